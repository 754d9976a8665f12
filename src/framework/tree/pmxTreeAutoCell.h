#pragma once

#include "tarveno_export.h"
// Automatic cells: columns whose cells show a value derived, at every paint,
// from the chart row of the cell's tree row (the row with the same index):
// the row number, the earliest start or latest end of the row's bars, or
// the task name of the row's PERT node. Automatic cells are never edited
// (they keep the framework's default editor, which opens nothing).
//
// One cell class (TPMXTreeAutoCell, type id "Tree Auto Cell") serves every
// kind; the column's type (a TPMXTreeAutoCellType kind) decides what it
// shows and how it sorts. The kinds live in units of their own:
// pmxTreeAutoCellNumber, pmxTreeAutoCellStartDate, pmxTreeAutoCellEndDate,
// pmxTreeAutoCellTaskName.
//
// Comparisons are strict orders on the values; equal values compare
// neither way, so the tree's stable sort keeps equal rows in their order.

#include "DateTime.h"
#include "pmxDrawerOf.h"
#include "pmxTreeCell.h"

class TPMXGanttRow;

// No control, not read-only, sortable. Writes "typeID" of its kind only.
class TARVENO_EXPORT TPMXTreeAutoCellType : public TPMXTreeCellType {
    PMX_CLASS(TPMXTreeAutoCellType)
public:
    TPMXTreeAutoCellType();
    ~TPMXTreeAutoCellType() override;

    // TPMXTreeAutoCell.
    TClassPMXTreeCell TreeCellClass() const override;
    bool canSort() const override { return true; }
    // Writes "typeID" = typeID() (the row-number kind's id for the base).
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    // The text to show for a chart row: empty here.
    virtual QString calculateValue(TPMXGanttRow *row);
    // Sort order of two chart rows by the kind's value: False here.
    virtual bool lessThan(TPMXGanttRow *row1, TPMXGanttRow *row2);
    // The kind's type id.
    virtual QString typeID() const;

protected:
    // The earliest start and the latest end of the row's bars, leaving out
    // a chart control's placeholder passing through it (no date of the
    // plan); false when the row has no other bar.
    static bool barsSpan(const TPMXGanttRow *row, tarveno::TDateTime &start, tarveno::TDateTime &end);
};

// Published: "row" (read only: the row index of the cell's tree row).
class TARVENO_EXPORT TPMXTreeAutoCell : public TPMXTreeCell {
    PMX_CLASS(TPMXTreeAutoCell)
    PMX_DRAWERS_WHEN_WANTED
    PMX_OWN_PERSISTENCE
public:
    bool isAutoCell() const override { return true; }
    // The tree cell's constructor, then a TPMXTreeAutoCellDrawer.
    TPMXTreeAutoCell();
    ~TPMXTreeAutoCell() override;

    // None: an automatic column has no editable type class.
    TClassPMXTreeCellType DataTypeClass() const override;
    // False unless `cell` is an automatic cell; otherwise the type's
    // lessThan on the chart rows of both cells' tree rows.
    bool lessThan(TPMXTreeCell *cell) override;
    // The common keys with "Tree Auto Cell", then "text": what the cell
    // shows of the plan now, the type's calculateValue of the chart row,
    // whatever was painted last. While that is what it showed when the plan
    // was loaded (noteLoaded), the text read then is written again, so that
    // an unchanged plan, or one changed and undone, saves the bytes it was
    // read from in any locale. A cell that is not in one of the tree's rows,
    // or has no type, writes its text.
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    // The "text" a load read (the cell shows its own value all the same).
    void setLoadedText(const QString &text) { FLoadedText = text; }
    // Remembers what the cell shows of the plan just loaded.
    void noteLoaded() override;

    // The row index of the tree row; -1 without one.
    int rowIndex() const;
    // The chart row of the cell's tree row; nullptr without one.
    TPMXGanttRow *chartRow() const;
    // The type as an automatic kind (nullptr otherwise).
    TPMXTreeAutoCellType *autoType() const;

private:
    // The chart row whose value the cell shows: that of its tree row when
    // the row is one of the tree's; nullptr otherwise.
    TPMXGanttRow *shownRow() const;

    QString FLoadedText;
    QString FLoadedValue;
    bool FLoadedValueKnown = false;
};

// Sets the cell's text to its type's calculateValue of the chart row, then
// paints as a tree cell.
class TARVENO_EXPORT TPMXTreeAutoCellDrawer : public TPMXDrawerOf<TPMXTreeAutoCell, TPMXTreeCellDrawer> {
public:
    explicit TPMXTreeAutoCellDrawer(TPMXGanttObject *Target = nullptr);
    bool Draw(TPMXVisualContext &vc) override;
};

// Reads the stored "text" as the cell's loaded text, not as its text (that
// is computed again at the next paint); the common reader does the rest.
class TARVENO_EXPORT TPMXTreeAutoCellPersistence : public TPMXTreeCellPersistenceOf<TPMXTreeAutoCell> {
public:
    PMX_TYPE_ID("Tree Auto Cell")

protected:
    void readValues(TPMXTreeAutoCell &cell, const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
};
