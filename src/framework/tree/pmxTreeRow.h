#pragma once

#include "tarveno_export.h"
// Tree rows and the settings objects of rows and columns.
//
//  * TPMXTreeRowSettings (type id "Tree Row Settings"): background colour,
//    group-row colour, font, automatic height. Every row has its own copy.
//  * TPMXTreeColSettings (type id "Tree Column Settings"): alignments and
//    width of a column (held by the column's header cell).
//  * TPMXTreeRow (type id "Tree Row"): one cell per column in header order,
//    the row settings, the row index and the selection, focus and filter
//    flags (selection and focus are mirrored into the chart row). Its parent
//    is its tree node (pmxTreeNode.h); its chart row is the Gantt table's row
//    with the same index.
//
// OWNERSHIP: the cell list names its cells with plain pointers; removing an
// entry frees nothing. Cells and the settings object that a row makes in its
// run-time constructor are held by the row for the row's life (so that an
// operation that took a cell out can put it back); loaded cells and settings
// belong to the loader's store.
//
// Programming errors raise EPMXTreeAssertion naming the unit and line:
// "Assertion failure (pmxTreeRow, line 42)".

#include "Canvas.h"
#include "Color.h"
#include "Geometry.h"
#include "pmxDrawerOf.h"
#include "pmxGanttEntities.h"

#include <memory>
#include <vector>

class TPMXGanttRow;
class TPMXGanttTable;
class TPMXTreeCell;
class TPMXTreeCellType;
class TPMXTreeGrid;
class TPMXTreeHeader;
class TPMXTreeHeaderCell;
class TPMXTreeNode;

// Raised by PMX_TREE_ASSERT: a broken precondition of the tree, naming unit and
// line.
class TARVENO_EXPORT EPMXTreeAssertion : public tarveno::Exception {
    using tarveno::Exception::Exception;
};
[[noreturn]] TARVENO_EXPORT void pmxTreeAssertionFailed(const char *unit, int line);
#define PMX_TREE_ASSERT(cond, unit)                                                      \
    do {                                                                                 \
        if (!(cond))                                                                     \
            pmxTreeAssertionFailed(unit, __LINE__);                                      \
    } while (false)

// ---------------------------------------------------------------------------
// Published: "Color", "groupColor", "autoHeight".
class TARVENO_EXPORT TPMXTreeRowSettings : public TPMXGanttObject {
    PMX_CLASS(TPMXTreeRowSettings)
    PMX_OWN_PERSISTENCE
public:
    // Colours 0, no font, autoHeight False (a loaded one gets the reader's
    // defaults).
    TPMXTreeRowSettings();
    ~TPMXTreeRowSettings() override;

    // Copies Color, the font (created when missing; none when `from` has
    // none) and autoHeight; not groupColor. Nothing for nullptr.
    void Assign(const TPMXTreeRowSettings *from);

    // "typeID", then when a font exists "fontColor", "fontName", "fontSize";
    // "backgroundColor", "group color", "auto height".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    tarveno::TColor Color() const { return FColor; }
    void setColor(tarveno::TColor v) { FColor = v; }
    tarveno::TColor groupColor() const { return FGroupColor; }
    void setGroupColor(tarveno::TColor v) { FGroupColor = v; }
    bool autoHeight() const { return FAutoHeight; }
    void setAutoHeight(bool v) { FAutoHeight = v; }
    // nullptr when there is none.
    tarveno::TFont *Font() const { return FFont.get(); }
    // Creates the font when missing and copies `f` into it.
    void setFont(const tarveno::TFont &f);

private:
    tarveno::TColor FColor = 0;
    tarveno::TColor FGroupColor = 0;
    std::unique_ptr<tarveno::TFont> FFont;
    bool FAutoHeight = false;
};

// Reads "fontColor" (clBlack), "fontName" (Arial), "fontSize" (10),
// "backgroundColor" ($EFDAC5), "group color" ($FFBAB5), "auto height"
// (False); the font always exists afterwards.
class TARVENO_EXPORT TPMXTreeRowSettingsPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Tree Row Settings")
};

// ---------------------------------------------------------------------------
// Published: "halign", "valign", "width". Alignments: horizontal 0 left,
// 1 right, 2 centre; vertical 0 top, 1 bottom, 2 centre.
class TARVENO_EXPORT TPMXTreeColSettings : public TPMXGanttObject {
    PMX_CLASS(TPMXTreeColSettings)
    PMX_OWN_PERSISTENCE
public:
    TPMXTreeColSettings();
    ~TPMXTreeColSettings() override;

    // Copies all three values. Nothing for nullptr.
    void Assign(const TPMXTreeColSettings *from);
    // "typeID", "alignHorizontal", "alignVertical", "width".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    int halign() const { return FHAlign; }
    void setHalign(int v) { FHAlign = v; }
    int valign() const { return FVAlign; }
    void setValign(int v) { FVAlign = v; }
    int width() const { return FWidth; }
    void setWidth(int v) { FWidth = v; }

private:
    std::int32_t FHAlign = 0;
    std::int32_t FVAlign = 0;
    std::int32_t FWidth = 0;
};

// Reads "alignHorizontal" (0), "alignVertical" (2), "width" (200).
class TARVENO_EXPORT TPMXTreeColSettingsPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Tree Column Settings")
};

// ---------------------------------------------------------------------------
// Published: "order", "nestingOffset", "rowIndex", "selected", "focused"
// (read only), "Hidden".
class TARVENO_EXPORT TPMXTreeRow : public TPMXGanttObject {
    PMX_CLASS(TPMXTreeRow)
    PMX_DRAWERS_WHEN_WANTED
    PMX_OWN_PERSISTENCE
public:
    TPMXTreeRow *asTreeRow() override { return this; }
    // For the loader: drawer and persistence object, not selected; no cells,
    // no settings.
    TPMXTreeRow();
    // A row for `header`'s columns: own settings (parent: the row) copied
    // from rowSettings (Assign, then groupColor and Color copied), one cell
    // per header cell in header order, of the column type's TreeCellClass,
    // built on the row's own settings and the column's settings. Not
    // focused, not hidden; the index means nothing until the rows are
    // renumbered. header and rowSettings may be nullptr (no cells / default
    // settings).
    TPMXTreeRow(TPMXTreeHeader *header, TPMXTreeRowSettings *rowSettings, TPMXGanttObject *parent);
    ~TPMXTreeRow() override;

    // "typeID", "cells" (the cells' ids, each cell's section following),
    // "settings" (id, then the settings' section).
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    // The chart row: the Gantt table's row at rowIndex; nullptr without a
    // document, a table or such a row.
    TPMXGanttRow *getRow() const;
    TPMXGanttRow *GanttRow() const { return getRow(); }
    // Sets the chart row's selection flag and the own one.
    void select(bool selected);
    // Nothing unless 0 <= rowIndex < the tree's row count; focusing clears
    // the selection first; sets the chart row's focus flag and the own one.
    void focus(bool focused);

    int cellsCount() const { return int(FCells.size()); }
    // nullptr outside 0..count-1.
    TPMXTreeCell *getCell(int i) const;
    // -1 when the cell is not in the row.
    int getCellIndex(const TPMXTreeCell *cell) const;
    // Replaces entry i (nothing outside the list); the cell's parent becomes
    // the row.
    void setCell(int i, TPMXTreeCell *cell);
    // 0 <= index <= count: inserts (the cell's parent becomes the row).
    bool insertCell(int index, TPMXTreeCell *cell);
    // 0 <= index < count: removes without freeing.
    bool deleteCell(int index);
    const std::vector<TPMXTreeCell *> &cells() const { return FCells; }
    // For the loader and the column operations: the whole list.
    void setCells(std::vector<TPMXTreeCell *> cells);

    // Sum of the document's tree cell widths of columns 0 .. min(cell,
    // cellsCount) - 1. Asserts a parent.
    int cellStart(int cell);
    // This row's cell in `column` lessThan `row`'s cell in `column`; false
    // when either cell is missing.
    bool lessThan(TPMXTreeRow *row, int column) const;
    // The chart row's height becomes the fitted height of cell 0 and grows
    // to the largest fitted height of the other cells of visible columns.
    // Asserts a chart row and at least one cell.
    void setFitHeight();

    // The parent node's row (nullptr for a top-level row or without node).
    TPMXTreeRow *getParentRow() const;
    TPMXTreeRow *parentRow() const { return getParentRow(); }
    // The parent as a node (nullptr when the parent is not one).
    TPMXTreeNode *node() const;
    // The document at the top of the parent chain; nullptr when none.
    TPMXDocumentSetup *document() const;
    // The document's Gantt table; nullptr when none.
    TPMXGanttTable *table() const;

    int order() const { return FOrder; }
    void setOrder(int v) { FOrder = v; }
    int nestingOffset() const { return FNestingOffset; }
    void setNestingOffset(int v) { FNestingOffset = v; }
    int rowIndex() const { return FIndex; }
    void setRowIndex(int v) { FIndex = v; }
    TPMXTreeRowSettings *settings() const { return Fsettings; }
    void setSettings(TPMXTreeRowSettings *s) { Fsettings = s; }
    bool selected() const { return FSelected; }
    bool focused() const { return FFocused; }
    bool Hidden() const { return FHidden; }
    // Also tells the Gantt table that row positions changed when the flag
    // changes (filtered rows take no height).
    void setHidden(bool v);

private:
    std::int32_t FOrder = 0;
    std::int32_t FNestingOffset = 0;
    std::vector<TPMXTreeCell *> FCells;
    std::int32_t FIndex = -1;
    TPMXTreeRowSettings *Fsettings = nullptr;
    bool FSelected = false;
    bool FFocused = false;
    bool FHidden = false;

    std::unique_ptr<TPMXTreeRowSettings> FOwnSettings;
    std::vector<std::unique_ptr<TPMXTreeCell>> FOwnCells;
};

// Creates the row, loads the list "cells" (parent: the row; the row's own,
// TPMXEntityFactory::loadOwnedObjectList, each entry in its place: a cell
// that fails, or that a row listed first, leaves an empty entry) and the
// child "settings".
class TARVENO_EXPORT TPMXTreeRowPersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Tree Row")
};

// Draws the cells of visible columns from x = document start x + indicator
// pane size + tree start x, on the line `order` of the table's shown lines:
// the first visible cell from nestingOffset, neighbouring cells sharing
// their border line. locateObject: the cells of visible columns in order.
class TARVENO_EXPORT TPMXTreeRowDrawer : public TPMXDrawerOf<TPMXTreeRow> {
public:
    explicit TPMXTreeRowDrawer(TPMXGanttObject *Target = nullptr);
    bool Draw(TPMXVisualContext &vc) override;
    TPMXGanttObject *locateObject(int x, int y) override;
};
