#pragma once

#include "tarveno_export.h"
// PERT nodes: the box that stands for one chart row in the network view
// (TPMXPertBar), the placeholder node that follows the pointer while a new
// PERT connection is drawn (TPMXFakePertBar), their drawers and the node's
// persistence. The undoable node move is TPMXPertBarMoveOperation
// (pmxBarOperations.h), to the place movePosition answers.
//
// A node is a bar kind, but it is placed by pixel coordinates (X, Y, in PERT
// coordinates: the table's PERT origin is subtracted when it is drawn), not
// by dates. A row names at most one node in its PERT slot (pmxGanttRow.h);
// the row is the node's parent. UpdateRange aggregates the dates, progress
// and critical-path values of the row's task bars (the table calls it for
// every row's node whenever it refreshes its summary bars).
//
// Screen rectangle of a node: (L, T, L + width, T + height) with L = the
// document's getColStartX(0) + X - the table's pertStartX, T = Y - the
// table's pertStartY; width and height from the node's settings (0 without
// settings). Without a parent row or plan the origin counts as (0, 0).
//
// OWNERSHIP
//  * Settings: a node made with the constructor holds its own copy of the
//    given settings (never the given object). Loaded settings belong to the
//    loader's store. A fake node uses the given settings object itself.
//  * Sections: the main section the constructor makes, and sections handed
//    over as std::unique_ptr, are held by the node. Sections given as plain
//    pointers (loaded ones) belong to their store or caller. The list of
//    additional sections and the two connection lists name their elements
//    with plain pointers.
//  * The PERT drawer is owned by the node and replaced by SetPertType.
//
// Drawers report nothing; a node without settings draws with zero size.

#include "Color.h"
#include "DateTime.h"
#include "Geometry.h"
#include "pmxGanttBar.h"

#include <memory>
#include <vector>

class TPMXDataSource;
class TPMXGanttRow;
class TPMXGanttTable;
class TPMXPertBar;
class TPMXPertBarPertDrawer;
class TPMXPertBarSection;
class TPMXPertBarSettings;
class TPMXVisualContext;

// Layout of a node.
enum TPMXPertBarType { pmxpbtTimeSpan = 0, pmxpbtNoTimeSpan = 1 };

// The date format of the node texts, shared by every node: the short date
// of the format settings (FormatSettings, DateTime.h) without its year, so
// that the network writes day and month in the order and with the separator
// the rest of the window uses ("dd.mm.yyyy" gives "dd.mm", "m/d/yyyy" gives
// "m/d"); "dd.mm" when the short date holds no day or no month.
// Not exported: for the library's own units.
QString pmxPertBarDateFormat();

// Class reference of a PERT drawer: makes a drawer of the class for a
// target node.
using TClassPMXPertBarPertDrawer = std::unique_ptr<TPMXPertBarPertDrawer> (*)(TPMXGanttObject *Target);
// TPMXPertBarTimespanPertDrawer for pmxpbtTimeSpan, TPMXPertBarNoTimespanPertDrawer
// for pmxpbtNoTimeSpan, TPMXPertBarPertDrawer for any other value.
TARVENO_EXPORT TClassPMXPertBarPertDrawer DrawerType(int PertType);

// ---------------------------------------------------------------------------
// TPMXPertBar
//
// Rules (the bar rules table): no vertical resize, moves vertically,
// accepts connections, not summarizable, single row, inRow(r) = r = getRow,
// placeholder class TPMXFakeBar.
class TARVENO_EXPORT TPMXPertBar : public TPMXGanttBar {
    PMX_CLASS(TPMXPertBar)
public:
    TPMXPertBar *asPertNode() override { return this; }
    // The plain bar base, then position (x, y), the time-span layout,
    // detailed, a main section with new transparent text settings, empty
    // connection lists, and, when `settings` is a TPMXPertBarSettings, a new
    // settings object of the node's own assigned from it (none otherwise).
    TPMXPertBar(int x, int y, const TPMXGanttObject *settings);
    ~TPMXPertBar() override;

    // ---- overrides ------------------------------------------------------------
    // Writes "pert bar" = own id into the row's section objID, then under
    // the own id: "typeID" "Pert Bar", "x", "y", "type", "settings" (when
    // there are settings, then the settings' section), "MainSection",
    // "Top Section", "Bottom Section" (each when present, then the
    // section's section) and "Additional Sections" (when the list is not
    // empty, then each section).
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    // Where a move to (startDate, row) puts the node, in PERT view pixels:
    // the "date" is x and the "row" is y. The point (pertStartX +
    // Round(startDate), row + pertStartY) snapped to the PERT grid; without
    // a table the point as it is (negative results 0).
    tarveno::TPoint movePosition(tarveno::TDateTime startDate, int row);
    // The PERT drawer's getRect; (0, 0, 0, 0) without one.
    tarveno::TRect getRect(tarveno::TDateTime startDate) override;
    // False for a progress-bar candidate; otherwise the base test.
    bool overlap(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row, TPMXGanttBar *candidate) override;
    bool acceptConnections() override { return true; }

    // ---- node operations -------------------------------------------------------
    // Stores the layout and replaces the PERT drawer by one of DrawerType(t).
    void SetPertType(int t);
    // Makes own settings when there are none, then assigns from `settings`
    // (a TPMXPertBarSettings; anything else changes nothing).
    void applySettings(const TPMXGanttObject *settings);
    // Aggregates the row's bars (see the class comment); nothing without a
    // parent row.
    void UpdateRange() override;
    // The node's rectangle in the PERT view (see the top of this file).
    tarveno::TRect screenRect();

    // Connection lists (no duplicates are checked, as the lists are only
    // bookkeeping for the links the table mirrors).
    void newConnectionTo(TPMXGanttBar *bar);
    void newConnectionFrom(TPMXGanttBar *bar);
    void removeConnectionTo(TPMXGanttBar *bar);
    void removeConnectionFrom(TPMXGanttBar *bar);
    // The table has a PERT connection from this node's row to the bar's row.
    bool connectionTo(TPMXGanttBar *bar);
    // connectionTo(bar) or the bar's node has one to this node.
    bool connectedWith(TPMXGanttBar *bar);
    const std::vector<TPMXGanttBar *> &OutgoingConnections() const { return FOutgoingConnections; }
    const std::vector<TPMXGanttBar *> &IncomingConnections() const { return FIncomingConnections; }

    // ---- properties ------------------------------------------------------------
    TPMXPertBarSettings *Settings() const { return FSettings; }
    // For the loader: settings owned elsewhere (none allowed).
    void setSettingsRef(TPMXPertBarSettings *value);
    int PertType() const { return FPertBarType; }
    void setPertType(int t) { SetPertType(t); }
    bool Detailed() const { return FDetailed; }
    void setDetailed(bool value) { FDetailed = value; }
    // setX, setY, setSettingsRef and applySettings change the node's box:
    // they tell the table of the row that names the node (the node's
    // parent), which keeps the boxes for FindEmptyPertPlace. A subclass
    // that writes Fx or Fy itself calls placeChanged.
    int X() const { return Fx; }
    void setX(int value);
    int Y() const { return Fy; }
    void setY(int value);
    const QString &UserDefinedNumber() const { return FUserDefinedNumber; }
    void setUserDefinedNumber(const QString &value) { FUserDefinedNumber = value; }
    bool IsSummary() const { return FIsSummary; }
    bool HasTaskBar() const { return FHasTaskBar; }
    // The aggregated progress (FProgress of the bar base).
    int Progress() const { return FProgress; }

    // The sections. The plain-pointer setters name a section owned elsewhere;
    // the std::unique_ptr setters hand it to the node. Either way the node
    // becomes the section's parent; none is allowed.
    TPMXPertBarSection *MainSection() const { return FMainSection; }
    TPMXPertBarSection *TopSection() const { return FTopSection; }
    TPMXPertBarSection *BottomSection() const { return FBottomSection; }
    void setMainSection(TPMXPertBarSection *s);
    void setTopSection(TPMXPertBarSection *s);
    void setBottomSection(TPMXPertBarSection *s);
    void setMainSection(std::unique_ptr<TPMXPertBarSection> s);
    void setTopSection(std::unique_ptr<TPMXPertBarSection> s);
    void setBottomSection(std::unique_ptr<TPMXPertBarSection> s);
    const std::vector<TPMXPertBarSection *> &AdditionalSections() const { return FAdditionalSections; }
    void addAdditionalSection(TPMXPertBarSection *s);
    void addAdditionalSection(std::unique_ptr<TPMXPertBarSection> s);

    // The PERT drawer as its class.
    TPMXPertBarPertDrawer *pertDrawer() const;

    // Aggregated values (UpdateRange).
    tarveno::TDateTime FESTime = 0.0;
    tarveno::TDateTime FLFTime = 0.0;
    tarveno::TDateTime FLBTime = 0.0;
    tarveno::TDateTime FGBTime = 0.0;
    tarveno::TDateTime FEFTime = 0.0;
    tarveno::TDateTime FLSTime = 0.0;
    tarveno::TDateTime FEffectiveDuration = 0.0;

protected:
    // A section the node holds; answers the plain pointer.
    TPMXPertBarSection *keep(std::unique_ptr<TPMXPertBarSection> s);
    // The box changed: tells the parent row's table when that row names
    // this node.
    void placeChanged();

    TPMXPertBarSettings *FSettings = nullptr;
    std::unique_ptr<TPMXPertBarSettings> FOwnSettings;
    std::int32_t Fx = 0;
    std::int32_t Fy = 0;
    std::vector<TPMXGanttBar *> FOutgoingConnections;
    std::vector<TPMXGanttBar *> FIncomingConnections;
    bool FIsSummary = false;
    int FPertBarType = pmxpbtTimeSpan;
    TPMXPertBarSection *FTopSection = nullptr;
    TPMXPertBarSection *FMainSection = nullptr;
    TPMXPertBarSection *FBottomSection = nullptr;
    std::vector<TPMXPertBarSection *> FAdditionalSections;
    bool FDetailed = true;
    bool FHasTaskBar = false;
    QString FUserDefinedNumber;

private:
    friend class TPMXPertBarPersistence;
    friend class TPMXFakePertBar;
    friend class TPMXGanttTable;  // prefetches the box fields when it reads every node
    std::vector<std::unique_ptr<TPMXPertBarSection>> FOwnSections;
};

// ---------------------------------------------------------------------------
// TPMXPertBarPertDrawer: the base PERT drawer (no layout inside the box).
//
// Draw: lastRect = the node's screen rectangle; the box filled with the
// background colour (the summary background colour for a summary node),
// innerRect = the box shrunk by the border thickness, the band between
// filled with the border colour; the table told the top-left corner
// (registerPertCoords); a detailed time-span node's lastRect grows by 50
// pixels downward; the highlight around getRect when highlighted. True.
class TARVENO_EXPORT TPMXPertBarPertDrawer : public TPMXDrawerOf<TPMXPertBar, TPMXGanttBarDrawer> {
public:
    explicit TPMXPertBarPertDrawer(TPMXGanttObject *Target = nullptr);
    ~TPMXPertBarPertDrawer() override;

    bool Draw(TPMXVisualContext &vc) override;
    // The hit test against lastRect (the rectangle painted last).
    TPMXGanttObject *locateObject(int x, int y) override;
    // The node's screen rectangle; the layouts add what they draw below.
    tarveno::TRect getRect() override;
    // getRect(); the date is ignored.
    tarveno::TRect getRect(tarveno::TDateTime relativeStart) override;
    bool supportsHighlighting() override { return true; }

    // The node's rectangle inside its border, set by Draw.
    tarveno::TRect innerRect;

    static std::unique_ptr<TPMXPertBarPertDrawer> create(TPMXGanttObject *Target);

protected:
    // Steps of Draw before the highlight.
    void drawBase(TPMXVisualContext &vc);
    // The highlight around getRect when highlighted.
    void drawHighlight(TPMXVisualContext &vc);
};

// Number, dates, parent number, progress strip and detail grid.
// getRect: the base rectangle with half the node's height added below when
// the node is detailed and not a summary.
class TARVENO_EXPORT TPMXPertBarTimespanPertDrawer : public TPMXPertBarPertDrawer {
public:
    explicit TPMXPertBarTimespanPertDrawer(TPMXGanttObject *Target = nullptr);
    using TPMXPertBarPertDrawer::getRect;
    bool Draw(TPMXVisualContext &vc) override;
    tarveno::TRect getRect() override;

    static std::unique_ptr<TPMXPertBarPertDrawer> create(TPMXGanttObject *Target);

private:
    void drawNormal(TPMXVisualContext &vc, TPMXPertBar *node, const tarveno::TRect &I);
    void drawSummary(TPMXVisualContext &vc, TPMXPertBar *node, const tarveno::TRect &I);
    void drawDetails(TPMXVisualContext &vc, TPMXPertBar *node, const tarveno::TRect &I);
};

// Stacked sections: top (gradient), main, bottom, and the additional
// sections below the box when detailed. getRect: the base rectangle with
// (height x number of additional sections) div 5 added below when the node
// has additional sections and is detailed.
class TARVENO_EXPORT TPMXPertBarNoTimespanPertDrawer : public TPMXPertBarPertDrawer {
public:
    explicit TPMXPertBarNoTimespanPertDrawer(TPMXGanttObject *Target = nullptr);
    using TPMXPertBarPertDrawer::getRect;
    bool Draw(TPMXVisualContext &vc) override;
    tarveno::TRect getRect() override;

    static std::unique_ptr<TPMXPertBarPertDrawer> create(TPMXGanttObject *Target);
};

// ---------------------------------------------------------------------------
// TPMXFakePertBar: a node of zero size at a point, drawn by nothing. It
// uses the given settings object itself (not owned, none allowed).
class TARVENO_EXPORT TPMXFakePertBar : public TPMXPertBar {
    PMX_CLASS(TPMXFakePertBar)
public:
    TPMXFakePertBar(int x, int y, TPMXPertBarSettings *settings);
    ~TPMXFakePertBar() override;
};

// getRect: the zero-size rectangle at the node's screen position. Draw
// paints nothing (true); locateObject answers none.
class TARVENO_EXPORT TPMXFakePertBarPertDrawer : public TPMXDrawerOf<TPMXPertBar, TPMXGanttBarDrawer> {
public:
    explicit TPMXFakePertBarPertDrawer(TPMXGanttObject *Target = nullptr);
    bool Draw(TPMXVisualContext &vc) override;
    TPMXGanttObject *locateObject(int x, int y) override;
    tarveno::TRect getRect() override;
    tarveno::TRect getRect(tarveno::TDateTime relativeStart) override;
};

// ---------------------------------------------------------------------------
// Reads a node: built as TPMXPertBar(0, 0, none); "x", "y" [0], "settings"
// (missing: none), "MainSection", "Top Section", "Bottom Section" (missing:
// none), "Additional Sections" (missing: empty; the node's own: a section
// met before, as one of the others say, is left out), then "type" [0]
// applied with SetPertType.
class TARVENO_EXPORT TPMXPertBarPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Pert Bar")
};
