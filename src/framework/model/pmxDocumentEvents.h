#pragma once

#include "tarveno_export.h"
// IPMXDocumentEvents: the one route by which a plan tells its owner what
// happens to it. The data source implements it and hands it to every
// document it loads; elements and operations reach it through the document
// of the element they work on (TPMXDocumentSetup::events()), never through
// the data source directly, so each event fires exactly once whichever path
// made the change (a change method, the mouse, an editor, an undo).
//
// Every method has an empty default, so a document without an owner (one
// built by a test, a plan being loaded) fires into nothing. Before-events
// receive Cancel as false and may set it to refuse the change; ganttBarMove
// and barResize receive Allowed as true and may clear it.
//
// TPMXDocumentEventRoute is what a document holds: it forwards to the
// owner's events unless a TPMXQuietEvents scope has silenced that kind.

#include "DateTime.h"
#include "Geometry.h"

namespace tarveno { class TCanvas; }
class TPMXBarConnection;
class TPMXGanttBar;
class TPMXGanttObject;
class TPMXGanttRow;
class TPMXSummaryBar;
class TPMXTreeCell;
class TPMXTreeHeaderCell;
class TPMXVisualContext;

class TARVENO_EXPORT IPMXDocumentEvents {
public:
    virtual ~IPMXDocumentEvents();

    // ---- bars ----------------------------------------------------------------
    virtual void beforeBarAdd(TPMXGanttBar *Bar, bool &Cancel) {}
    virtual void afterBarAdd(TPMXGanttBar *Bar) {}
    virtual void beforeBarDelete(TPMXGanttBar *Bar, bool &Cancel) {}
    virtual void afterBarDelete(TPMXGanttBar *Bar) {}
    virtual void beforeBarMove(TPMXGanttBar *Bar, bool &Cancel) {}
    virtual void ganttBarMove(TPMXGanttBar *Bar, int NewRow, tarveno::TDateTime NewStartDate, bool &Allowed) {}
    virtual void afterBarMove(TPMXGanttBar *Bar) {}
    virtual void beforeBarResize(TPMXGanttBar *Bar, bool &Cancel) {}
    virtual void barResize(TPMXGanttBar *Bar, double changeX, int changeY, bool Right, bool &Allowed) {}
    virtual void afterBarResize(TPMXGanttBar *Bar) {}

    // ---- connections -----------------------------------------------------------
    virtual void beforeConnectionAdd(TPMXBarConnection *Connection, bool &Cancel) {}
    virtual void afterConnectionAdd(TPMXBarConnection *Connection) {}
    virtual void beforeConnectionDelete(TPMXBarConnection *Connection, bool &Cancel) {}
    virtual void afterConnectionDelete(TPMXBarConnection *Connection) {}

    // ---- rows and the tree -----------------------------------------------------
    virtual void rowInsert(TPMXGanttRow *Row) {}
    virtual void rowDelete(TPMXGanttRow *Row) {}
    virtual void rowCollapse(TPMXSummaryBar *SummaryBar) {}
    virtual void rowExpand(TPMXSummaryBar *SummaryBar) {}
    virtual void treeColumnResize(TPMXTreeHeaderCell *Column, int Width) {}
    virtual void treeCellButtonClicked(TPMXGanttObject *Sender) {}

    // ---- drawing ---------------------------------------------------------------
    // The owner paints the bar instead of its drawer: false when it does
    // not (the drawer paints). The handler may change Rect.
    virtual bool customDrawBar(TPMXGanttBar *Bar, tarveno::TCanvas *Canvas, tarveno::TRect &Rect) { return false; }
    // The owner is asked about a tree cell: false when it is not listening;
    // otherwise it has been called and UserDraw says whether it painted.
    virtual bool drawCell(int Row, int Col, const tarveno::TRect &Rect, TPMXTreeCell *Cell, TPMXVisualContext &vc,
                          bool &UserDraw)
    {
        return false;
    }

    // ---- what the plan asks its owner -----------------------------------------------
    // May task bars be put into group rows (and summary bars be overlapped)?
    virtual bool canCreateBarsOnSummaryRows() { return false; }
    // Does a row's first summarizable bar bring a PERT node of its own?
    virtual bool autoCreatePertBars() { return false; }
    // Is the owner in update mode (a bar insert leaves the refresh of the
    // tree rows, summary bars and critical path to its end)?
    virtual bool inUpdateMode() { return false; }
};

// The kinds of events a TPMXQuietEvents scope can silence. The drawing
// questions (customDrawBar, drawCell) and the owner's answers are never
// silenced.
enum TPMXQuietKind : unsigned {
    qkBarAddDelete = 1u << 0,    // before/after bar add and delete
    qkConnections = 1u << 1,     // every connection event
    qkAfterConnectionAdd = 1u << 2,
    qkBarMoveResize = 1u << 3,   // bar move and resize events
    qkRows = 1u << 4,            // row insert, delete, collapse, expand
    qkTree = 1u << 5,            // column resize, cell button
    qkAllChanges = qkBarAddDelete | qkConnections | qkAfterConnectionAdd | qkBarMoveResize | qkRows | qkTree,
};

// The events as a document fires them: forwarded to the owner's, unless
// silenced. Not copyable; lives inside its document.
class TARVENO_EXPORT TPMXDocumentEventRoute final : public IPMXDocumentEvents {
public:
    TPMXDocumentEventRoute() = default;
    TPMXDocumentEventRoute(const TPMXDocumentEventRoute &) = delete;
    TPMXDocumentEventRoute &operator=(const TPMXDocumentEventRoute &) = delete;

    // The owner's events (not owned); nullptr: none.
    void setTarget(IPMXDocumentEvents *target) { FTarget = target; }
    IPMXDocumentEvents *target() const { return FTarget; }
    unsigned quiet() const { return FQuiet; }

    void beforeBarAdd(TPMXGanttBar *Bar, bool &Cancel) override;
    void afterBarAdd(TPMXGanttBar *Bar) override;
    void beforeBarDelete(TPMXGanttBar *Bar, bool &Cancel) override;
    void afterBarDelete(TPMXGanttBar *Bar) override;
    void beforeBarMove(TPMXGanttBar *Bar, bool &Cancel) override;
    void ganttBarMove(TPMXGanttBar *Bar, int NewRow, tarveno::TDateTime NewStartDate, bool &Allowed) override;
    void afterBarMove(TPMXGanttBar *Bar) override;
    void beforeBarResize(TPMXGanttBar *Bar, bool &Cancel) override;
    void barResize(TPMXGanttBar *Bar, double changeX, int changeY, bool Right, bool &Allowed) override;
    void afterBarResize(TPMXGanttBar *Bar) override;
    void beforeConnectionAdd(TPMXBarConnection *Connection, bool &Cancel) override;
    void afterConnectionAdd(TPMXBarConnection *Connection) override;
    void beforeConnectionDelete(TPMXBarConnection *Connection, bool &Cancel) override;
    void afterConnectionDelete(TPMXBarConnection *Connection) override;
    void rowInsert(TPMXGanttRow *Row) override;
    void rowDelete(TPMXGanttRow *Row) override;
    void rowCollapse(TPMXSummaryBar *SummaryBar) override;
    void rowExpand(TPMXSummaryBar *SummaryBar) override;
    void treeColumnResize(TPMXTreeHeaderCell *Column, int Width) override;
    void treeCellButtonClicked(TPMXGanttObject *Sender) override;
    bool customDrawBar(TPMXGanttBar *Bar, tarveno::TCanvas *Canvas, tarveno::TRect &Rect) override;
    bool drawCell(int Row, int Col, const tarveno::TRect &Rect, TPMXTreeCell *Cell, TPMXVisualContext &vc,
                  bool &UserDraw) override;
    bool canCreateBarsOnSummaryRows() override;
    bool autoCreatePertBars() override;
    bool inUpdateMode() override;

private:
    friend class TPMXQuietEvents;
    bool on(unsigned kind) const { return FTarget && !(FQuiet & kind); }
    IPMXDocumentEvents *FTarget = nullptr;
    unsigned FQuiet = 0;
};

// Silences the given kinds of a document's events for the life of the
// scope. Used where a step the application has already seen is taken back
// (a refused move), and where a repair must not report the links it moves
// past. Scopes nest; a null route silences nothing.
class TARVENO_EXPORT TPMXQuietEvents {
public:
    TPMXQuietEvents(TPMXDocumentEventRoute *route, unsigned kinds);
    ~TPMXQuietEvents();
    TPMXQuietEvents(const TPMXQuietEvents &) = delete;
    TPMXQuietEvents &operator=(const TPMXQuietEvents &) = delete;

private:
    TPMXDocumentEventRoute *FRoute;
    unsigned FSaved = 0;
};
