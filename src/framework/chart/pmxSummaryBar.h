#pragma once

#include "tarveno_export.h"
// Summary bars: the bar of a group row (a row whose tree row has children),
// spanning from the earliest start to the latest end of the summarizable
// bars in the rows of its group (the rows below it down to the group's last
// descendant). Moving the whole group by a whole number of periods and
// ungrouping its rows are operations (pmxBarOperations.h).
//
// The range is derived, never stored: UpdateRange recomputes it from the
// tree and the rows below, and the table calls it for every row from the
// last row up (TPMXGanttTable::UpdateSummaryBars, which calls each summary
// bar's UpdateRange directly), so a nested group's bar is current before the
// enclosing group reads its row. A group without summarizable bars keeps
// start and end 0, which puts the bar before every chart start (not drawn).
//
// Hits: the drawer paints the highlight over the whole group but remembers
// only the band of the summary row itself, so a click on the rows below
// never finds the summary bar.
//
// OWNERSHIP: like every bar, a summary bar belongs to an object store; its
// parent is its chart row.

#include "Color.h"
#include "pmxGanttBar.h"

#include <memory>
#include <vector>

class TPMXSummaryBar;

// ---------------------------------------------------------------------------
class TARVENO_EXPORT TPMXSummaryBar : public TPMXGanttBar {
    PMX_CLASS(TPMXSummaryBar)
public:
    // The bar base constructor with start 0, end 0 (so the end becomes 1.0)
    // and row 0, a text halo, a TPMXSummaryBarDrawer, a
    // TPMXSummaryBarPersistence, colour clBlack, not read-only.
    TPMXSummaryBar();
    // For class references (pmxBarClass): the same bar; the arguments are
    // ignored, since the range is always derived.
    TPMXSummaryBar(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row);
    ~TPMXSummaryBar() override;

    // ---- overrides, in slot order ------------------------------------------
    // "typeID" "Summary Bar" and "read only". Dates, row range and colour
    // are derived after loading and not stored.
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    // Accepts every resize and changes nothing (true).
    bool Resize(double dc, int dr, bool right) override;
    // row = FRow (the stored number, not re-read).
    bool inRow(int row) override;
    // With no candidate, or while the data source does not allow bars on
    // summary rows: true exactly when row = FRow, whatever the dates.
    // Otherwise the base test when start or end differs from 0, else false.
    bool overlap(tarveno::TDateTime startDate, tarveno::TDateTime endDate, int row, TPMXGanttBar *candidate) override;
    // Its row is the stored number, which may differ from the row it is in.
    bool overlapsOwnRowOnly() const override { return false; }
    bool isSummarizable() override { return true; }
    // Whether the group holds summarizable bars (UpdateRange): without, its
    // start and end stay 0 and are no dates.
    bool hasDates() const override { return FHasDates; }
    // The table's SummaryBarConnectable (false without a table).
    bool acceptConnections() override;
    bool canMoveVertically() override { return false; }

    // ---- non-virtual ---------------------------------------------------------
    // Start and end from the summarizable bars of rows getRow + 1 .. FEndRow,
    // where FEndRow = getRow + the tree's DescendantsCount(getRow) (a plan
    // without a tree, or a row the tree does not know, gives no rows below).
    void UpdateRange() override;
    // A new list of every bar of rows StartRow .. FEndRow (the table's
    // allBarsIn); empty without a table.
    std::vector<TPMXGanttBar *> getChildList();
    // FRow + 1: the first row below the summary row.
    int GetStartRow() const { return FRow + 1; }

    // ---- properties ----------------------------------------------------------
    int StartRow() const { return GetStartRow(); }
    int EndRow() const { return FEndRow; }
    // FEndRow.
    int lastSpannedRow() const override { return FEndRow; }
    bool rdOnly() const { return FReadOnly; }
    void setRdOnly(bool value) { FReadOnly = value; }
    std::vector<TPMXGanttBar *> childList() { return getChildList(); }
    tarveno::TColor Color() const { return FColor; }
    void setColor(tarveno::TColor value) { FColor = value; }

    tarveno::TColor FColor = tarveno::clBlack;
    std::int32_t FEndRow = 0;
    bool FReadOnly = false;
    bool FHasDates = false;

private:
    void updateRangeFromRows();
};

// ---------------------------------------------------------------------------
// The summary bar's look: a thin body at the top of its own row with a
// downward triangle at each end, and, while highlighted, the whole group
// hatched. lastRect is the summary row's band only.
class TARVENO_EXPORT TPMXSummaryBarDrawer : public TPMXDrawerOf<TPMXSummaryBar, TPMXGanttBarDrawer> {
public:
    explicit TPMXSummaryBarDrawer(TPMXGanttObject *Target = nullptr);
    using TPMXGanttBarDrawer::getRect;

    // False (and not hittable) when the bar ends before the document's
    // start date, starts after its end date, or its row is not visible.
    bool Draw(TPMXVisualContext &vc) override;
    // The base band with Bottom = the bottom of the group's last row
    // (getRowStartY(FEndRow) + its visible height).
    tarveno::TRect getRect(tarveno::TDateTime relativeStart) override;
    bool supportsHighlighting() override { return true; }
    // The base frame, then, when highlighted, rect hatched in white
    // (diagonal cross).
    void highlight(TPMXVisualContext &vc, const tarveno::TRect &rect) override;

};

// ---------------------------------------------------------------------------
// Type id "Summary Bar". Derives from TPMXPersistence, not from the bar
// persistence: no text halo is loaded for a summary bar.
class TARVENO_EXPORT TPMXSummaryBarPersistence : public TPMXPersistence {
public:
    // A new summary bar; "read only" [false].
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Summary Bar")
};
