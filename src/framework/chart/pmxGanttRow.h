#pragma once

#include "tarveno_export.h"
// Chart rows: one row of the Gantt table (TPMXGanttRow), its Gantt and PERT
// drawers, its persistence class, and the resource-label selector (the hover
// frame the table owns and the row's hit test moves over a label).
//
// A row is the partner of the tree row with the same index. It holds an
// ordered bar list (list order is paint order and hit-test order), at most
// one PERT node, its height and display flags (set from the tree), two
// optional row labels, blocked dates and resource labels.
//
// OWNERSHIP: a row names its bars and its PERT node with plain pointers; it
// frees none of them (the object store owns them). A PERT node that
// createPertBar makes is held by the row that made it (FOwnNodes) for the
// row's life, so that an undo record or another row may still name it.
// The row's parent is its table (set by the table or the loader).
//
// GEOMETRY: setHeight, setVisible and setCollapsed tell the parent table,
// which keeps cumulative row offsets (TPMXGanttTable::rowGeometryChanged).
// Write the flags through these setters, never behind the table's back.
//
// Kinds that come with other units are recognised by class name
// (TPMXShadowTaskBar, TPMXShadowProgressBar, TPMXPertBar and whatever
// derives from them); the calls into the tree grid and the PERT node unit go
// through IPMXTreeRows below, held by the document.

#include "Color.h"
#include "DateTime.h"
#include "Geometry.h"
#include "pmxDrawerOf.h"
#include "pmxGanttEntities.h"

#include <functional>
#include <memory>
#include <vector>

class TPMXGanttBar;
class TPMXGanttRowDrawer;
class TPMXGanttTable;
class TPMXPertBar;
class TPMXTimeModeObjectIntf;

// One resource label of a row.
struct TARVENO_EXPORT TRessourceInformation {
    tarveno::TDateTime StartDate = 0.0;
    tarveno::TDateTime EndDate = 0.0;
    // clNone: no fill.
    tarveno::TColor BackGroundColor = tarveno::clNone;
    // Kept with the label; label texts are written in black.
    tarveno::TColor TextColor = tarveno::clBlack;
    QString Text1;
    QString Text2;
    // 0: one line (Text1); any other value: two lines.
    std::uint8_t Mode = 0;
    // Hit rectangle, set each time the label is painted.
    tarveno::TRect lastRect;
};

// Colours of a tree row as the row's background marks need them.
struct TARVENO_EXPORT TPMXTreeRowColors {
    tarveno::TColor Color = tarveno::clNone;       // the row settings' Color
    tarveno::TColor groupColor = tarveno::clNone;  // the row settings' groupColor
    tarveno::TColor selectedRowColor = tarveno::clNone;  // the tree grid's
    tarveno::TColor focusedRowColor = tarveno::clNone;   // the tree grid's
};

// What the chart asks of the tree rows that pair its rows. The tree grid
// answers it; a document reaches it through TPMXDocumentSetup::treeRows()
// (none without a tree: no group rows, nothing hidden, no colours).
class TARVENO_EXPORT IPMXTreeRows {
public:
    virtual ~IPMXTreeRows();
    // Does the tree node with pre-order index `index` exist and have children?
    virtual bool treeRowIsGroup(int index) = 0;
    // Is tree row `index` hidden (the header filter)? The tree calls
    // TPMXGanttTable::rowsChanged when the answer changes.
    virtual bool treeRowHidden(int index) = 0;
    // The colours of tree row `index`; false when there is no such row (the
    // row marks are then not filled).
    virtual bool treeRowColors(int index, TPMXTreeRowColors &colors) = 0;
    // The number of rows below tree row `index` in its branch; -1 when the
    // tree has no such row.
    virtual int treeRowDescendants(int index) = 0;
    // The row of the parent node of tree row `index`; -1 for a top-level
    // row or when the tree has no such row.
    virtual int treeRowParent(int index) = 0;
    // Every tree row takes its height and marks from the chart again.
    virtual void updateRows() = 0;
    // The same after the bars of tree row `index` changed and nothing else:
    // only the rows that can show it (the row and the rows above it in the
    // tree) need it. By default every row.
    virtual void updateBranch(int index);
};

// True when the object's class, or one of its bases, has the class name.
TARVENO_EXPORT bool pmxIsOfClassNamed(const TPMXPublishedObject *obj, const char *className);
// TPMXShadowTaskBar, TPMXShadowProgressBar or derived.
TARVENO_EXPORT bool pmxIsShadowBar(const TPMXGanttBar *bar);
// TPMXPertBar or derived.
TARVENO_EXPORT bool pmxIsPertNode(const TPMXGanttObject *obj);

// ---------------------------------------------------------------------------
class TARVENO_EXPORT TPMXGanttRow : public TPMXGanttObject {
    PMX_CLASS(TPMXGanttRow)
    PMX_DRAWERS_WHEN_WANTED
    PMX_OWN_PERSISTENCE
public:
    TPMXGanttRow *asGanttRow() override { return this; }
    // Empty bar list, height 0, the two drawers, visible, not hidden, not
    // collapsed, not focused, not selected, no PERT node, no labels, label
    // mode 0.
    TPMXGanttRow();
    ~TPMXGanttRow() override;
    // The Gantt drawer the constructor made (the row keeps no other).
    TPMXGanttRowDrawer *rowDrawer() const
    {
        if (!FRowDrawer)
            getDrawer(vtGanttGraph); // made when first wanted
        return FRowDrawer;
    }

    // "typeID" "Gantt Row", "height", the list "bars" (shadow bars left
    // out), and the PERT node's link "pert bar" with the node itself.
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    // ---- bars -------------------------------------------------------------
    // Appends and makes the row the bar's parent.
    void AddBar(TPMXGanttBar *bar);
    // Removes it from the list; the bar keeps its parent link.
    void RemoveBar(TPMXGanttBar *bar);
    int GetBarCount() const { return int(FBarList.size()); }
    // Asserts 0 <= Index < GetBarCount.
    TPMXGanttBar *GetBarInRow(int Index) const;
    int indexOf(const TPMXGanttBar *bar) const;
    // Bars whose class is `kind` or derives from it.
    int countBarsOfKind(const TPMXClassInfo &kind) const;
    // The i-th such bar in list order; none when there are fewer.
    TPMXGanttBar *getBarOfKind(const TPMXClassInfo &kind, int i) const;
    template <class T>
    int countBarsOfKind() const { return countBarsOfKind(T::staticClassInfo()); }
    template <class T>
    T *getBarOfKind(int i) const { return static_cast<T *>(getBarOfKind(T::staticClassInfo(), i)); }
    int GetSummarizableBarCount() const;
    // Earliest start (first in list order on ties); none without one.
    TPMXGanttBar *findFirstSummarizable() const;
    // Latest end (first in list order on ties); none without one.
    TPMXGanttBar *findLastSummarizable() const;
    // The earliest start and the latest end of the summarizable bars
    // (summarizedRange) or of all bars (barsRange) that have dates
    // (TPMXGanttBar::hasDates); false, both left as they are, when there
    // is none. Every date counts, also 0 and those before it.
    bool summarizedRange(tarveno::TDateTime &start, tarveno::TDateTime &end) const;
    bool barsRange(tarveno::TDateTime &start, tarveno::TDateTime &end) const;
    // The same dates one at a time, over the summarizable bars / over all
    // bars; 0 when none.
    tarveno::TDateTime FindStartDate() const;
    tarveno::TDateTime FindEndDate() const;
    tarveno::TDateTime FindFirstStartDate() const;
    tarveno::TDateTime FindLastEndDate() const;
    // Empties the bar list and the resource labels (blocked dates stay).
    void Clear();
    // Every task bar keeps its effective duration and drops its end cache.
    void RecalculateEffective();

    // ---- PERT node ----------------------------------------------------------
    // Makes a node at (x, y) with the table's default PERT settings when the
    // row has none; answers the node.
    TPMXGanttBar *createPertBar(int x, int y);
    // The row no longer names its node (the node is left alone).
    void removePertBar();
    // The node (none possible). pertBar<>() answers it as a TPMXPertBar
    // where that class is complete.
    TPMXGanttBar *pertNode() const { return FPertBar; }
    template <class P = TPMXPertBar>
    P *pertBar() const { return static_cast<P *>(FPertBar); }
    // Sets the node (none allowed) and makes the row its parent; for the
    // PERT node operations and the loader.
    void setPertNode(TPMXGanttBar *node);
    // createPertBar, removePertBar and setPertNode tell the table
    // (TPMXGanttTable::pertNodeChanged).

    // ---- blocked dates and resource labels ----------------------------------
    void AddBlockedDate(tarveno::TDateTime ADateTime);
    void ClearBlockedDates();
    // A blocked date on the same calendar day (equal integer parts).
    bool IsBlocked(tarveno::TDateTime ADateTime) const;
    bool hasBlockedDates() const { return !BlockedDates.empty(); }
    // Nothing when a label with exactly these start and end dates exists.
    void AddRessourceLabel(tarveno::TDateTime AStart, tarveno::TDateTime AEnde, tarveno::TColor BackGroundColor,
                           tarveno::TColor ForeGroundColor, const QString &AText1, const QString &AText2,
                           std::uint8_t AMode);
    void ClearRessourceLabels();
    int RessourceLabelsCount() const { return int(FRessourceInformations.size()); }
    // A copy; asserts a valid index.
    TRessourceInformation GetRessourceLabel(int i) const;

    // ---- state ----------------------------------------------------------------
    // FVisible and not FCollapsed (FHidden is not consulted).
    bool IsVisible() const { return FVisible && !FCollapsed; }
    int GetVisibleHeight() const { return IsVisible() ? FHeight : 0; }
    // The tree node of index FOrder has children (IPMXTreeRows).
    bool IsGroup();

    int Height() const { return FHeight; }
    void setHeight(int value);
    int VisibleHeight() const { return GetVisibleHeight(); }
    int BarCount() const { return GetBarCount(); }
    bool visible() const { return IsVisible(); }
    // Writes FVisible.
    void setVisible(bool value);
    bool hidden() const { return FHidden; }
    void setHidden(bool value) { FHidden = value; }
    bool Collapsed() const { return FCollapsed; }
    void setCollapsed(bool value);
    int order() const { return FOrder; }
    // Tells the table (TPMXGanttTable::rowOrderChanged).
    void setOrder(int value);
    bool focused() const { return FFocused; }
    void setFocused(bool value) { FFocused = value; }
    bool selected() const { return FSelected; }
    void setSelected(bool value) { FSelected = value; }
    bool group() { return IsGroup(); }
    tarveno::TDateTime StartDate() const { return FindStartDate(); }
    tarveno::TDateTime EndDate() const { return FindEndDate(); }
    const std::vector<TPMXGanttBar *> &BarList() const { return FBarList; }
    const QString &RowUpperLabel() const;
    void setRowUpperLabel(const QString &value);
    const QString &RowLowerLabel() const;
    void setRowLowerLabel(const QString &value);
    // 0: no row labels; 1: upper label only; 2: both.
    int RowLabelMode() const { return FRowLabelMode; }
    void setRowLabelMode(int value) { FRowLabelMode = value; }

    // The parent as a table; the document at the top of the parent chain
    // (nullptr when the row is not in a plan).
    TPMXGanttTable *table() const;
    TPMXDocumentSetup *document() const;

    // Days on which the row does not work (public, as the calendar and the
    // application use them). Change them through AddBlockedDate /
    // ClearBlockedDates so that the calendar's caches are dropped.
    std::vector<tarveno::TDateTime> BlockedDates;
    // Resource labels, in insertion order.
    std::vector<TRessourceInformation> FRessourceInformations;

private:
    friend class TPMXGanttTable;
    void geometryChanged();
    void pertNodeChanged();

    mutable TPMXGanttRowDrawer *FRowDrawer = nullptr;
    void drawerMade(TPMXViewType view, TPMXDrawer *drawer) const override;
    std::vector<TPMXGanttBar *> FBarList;
    TPMXGanttBar *FPertBar = nullptr;
    std::int32_t FHeight = 0;
    std::int32_t FOrder = 0;
    // The row's entry in its table's array of node boxes (-1: none).
    std::int32_t FPertSlot = -1;
    std::int32_t FRowLabelMode = 0;
    bool FVisible = true;
    bool FHidden = false;
    bool FCollapsed = false;
    bool FFocused = false;
    bool FSelected = false;
    // The row labels and the PERT nodes the row made, held apart and made
    // when first needed: few rows of a plan have either.
    struct Extras;
    Extras &extras();
    std::unique_ptr<Extras> FExtras;
};

// ---------------------------------------------------------------------------
// The stored form of a chart row: reads and writes its keys and its bars.
class TARVENO_EXPORT TPMXGanttRowPersistence : public TPMXPersistence {
public:
    // A new row: "height" [25], the list "bars" (row as parent; the row's
    // own: a bar that does not load, or that another row listed first, is
    // left out), the child "pert bar" (none when missing).
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Gantt Row")
};

// ---------------------------------------------------------------------------
// Gantt drawer of a row. Draw paints resource labels, row labels, shadow
// bars, then the other visible bars (asking the table's OnDrawBar first).
// Bars whose period lies wholly outside the visible area widened by its own
// width on each side (room for labels beside a bar) are not painted; their
// last painted rectangle is cleared so that they cannot be hit where they
// were painted before. locateObject asks the bars in list order (each
// against its last painted rectangle), then the resource labels.
class TARVENO_EXPORT TPMXGanttRowDrawer : public TPMXDrawerOf<TPMXGanttRow> {
public:
    explicit TPMXGanttRowDrawer(TPMXGanttObject *Target = nullptr);

    bool Draw(TPMXVisualContext &vc) override;
    TPMXGanttObject *locateObject(int x, int y) override;
    // The blocked days in the row colour (the table drawer calls it before
    // the rows).
    bool DrawBack(TPMXVisualContext &vc);
    bool DrawRessources(TPMXVisualContext &vc);
    bool DrawRowLabels(TPMXVisualContext &vc);
};

// PERT drawer of a row: its node (not for a group row).
class TARVENO_EXPORT TPMXGanttRowPertDrawer : public TPMXDrawerOf<TPMXGanttRow> {
public:
    explicit TPMXGanttRowPertDrawer(TPMXGanttObject *Target = nullptr);
    bool Draw(TPMXVisualContext &vc) override;
    TPMXGanttObject *locateObject(int x, int y) override;
};

// ---------------------------------------------------------------------------
// The hover frame over a resource label; the table holds one.
class TARVENO_EXPORT TPMXRessourceLabelSelector : public TPMXGanttObject {
    PMX_CLASS(TPMXRessourceLabelSelector)
public:
    // Inactive, a TPMXRessourceLabelSelectorDrawer, rectangle (-1,-1,-1,-1).
    TPMXRessourceLabelSelector();
    ~TPMXRessourceLabelSelector() override;

    // The frame's rectangle, which the drawer draws.
    void SetFRect(int ALeft, int ATop, int ARight, int ABottom);
    // A resource label was under the pointer at the last hit test.
    bool Active() const { return FActive; }
    void setActive(bool value) { FActive = value; }
    tarveno::TRect frameRect() const { return FFrame; }

private:
    bool FActive = false;
    tarveno::TRect FFrame{-1, -1, -1, -1};
};

// Draws the frame around the resource label the pointer is on.
class TARVENO_EXPORT TPMXRessourceLabelSelectorDrawer : public TPMXDrawerOf<TPMXRessourceLabelSelector> {
public:
    explicit TPMXRessourceLabelSelectorDrawer(TPMXGanttObject *Target = nullptr);
    // The selector's frame grown by 2 on every side, through
    // DrawRessourceLabelRect, in $666666.
    bool Draw(TPMXVisualContext &vc) override;
    bool supportsHighlighting() override { return true; }
};

// True when the bar is a TPMXSummaryBar or derives from one.
TARVENO_EXPORT bool pmxIsSummaryBar(const TPMXGanttBar *bar);
