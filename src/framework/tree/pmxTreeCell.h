#pragma once

#include "tarveno_export.h"
// The cell layer of the tree grid.
//
//  * TPMXTreeCellType: the kind of a column, one object per column, shared
//    by the column's cells and held by the column's header cell as its data
//    type. It may own an editing control (made hidden by the editor factory
//    for the kind when it is first asked for, and reused for every cell of
//    the column).
//  * TPMXTreeCell: one cell of a tree row (its parent is the row).
//  * TPMXTreeCellDrawer: paints a cell after offering it to the data
//    source's custom-draw event.
//  * TPMXTreeCellPersistence (type id "Tree Cell"): the base kind's loader,
//    and the reader of the keys common to every cell kind.
//  * TPMXTreeCellEditor: the in-place editor base. edit() lays the column's
//    control over the cell and shows it on the chart control; Enter and Esc
//    (through the key handler) and leaving the control (the exit handler)
//    send stopEditing to the controller, which calls FinishEditing and
//    performs the returned operation through the undo/redo stack: one
//    undoable edit per editing session.
//
// Cell classes and type classes are referred to through TClassPMXTreeCell
// and TClassPMXTreeCellType (function pointers that make a new object with
// the parameterless constructor); pmxTreeCellClass<T>() and
// pmxTreeCellTypeClass<T>() give them.
//
// SETTINGS. A cell made at run time (TPMXTreeCell::Create with four
// arguments) keeps its own copies of the row and column settings it was
// given (held by the cell; what the editors use and what the cell stores),
// while its text arranger reads the given objects themselves (the row's and
// the column's), so later changes of those show in the cell. A loaded
// cell's arranger reads the cell's own loaded settings.
//
// OWNERSHIP: the cell owns its text arranger, the tree text settings view
// the arranger reads, and the settings copies it made; loaded settings and
// the column's type belong to the loader's store (or to whoever made the
// type). A type frees its control when it is destroyed, unless Qt freed it
// already with a parent it was given.
//
// The application may paint a cell itself: the drawer asks the plan's
// events (drawCell) first.

#include "Color.h"
#include "Geometry.h"
#include "pmxDrawerOf.h"
#include "pmxCell.h"
#include "pmxEditorFactory.h"
#include "pmxObjectEditor.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QWidget;
class TPMXTreeCell;
class TPMXTreeCellType;
class TPMXTreeColSettings;
class TPMXTreeGrid;
class TPMXTreeRow;
class TPMXTreeRowSettings;
class TPMXTreeTextSettings;

using TClassPMXTreeCell = std::unique_ptr<TPMXTreeCell> (*)();
using TClassPMXTreeCellType = std::unique_ptr<TPMXTreeCellType> (*)();

template <class T>
TClassPMXTreeCell pmxTreeCellClass()
{
    return []() -> std::unique_ptr<TPMXTreeCell> { return std::make_unique<T>(); };
}
template <class T>
TClassPMXTreeCellType pmxTreeCellTypeClass()
{
    return []() -> std::unique_ptr<TPMXTreeCellType> { return std::make_unique<T>(); };
}

// The data source of the document that `obj` belongs to; nullptr without
// one.
TARVENO_EXPORT TPMXDataSource *pmxDataSourceOfElement(const TPMXGanttObject *obj);

// ---------------------------------------------------------------------------
// Published: "ReadOnly".
class TARVENO_EXPORT TPMXTreeCellType : public TPMXGanttObject {
    PMX_CLASS(TPMXTreeCellType)
public:
    // No control, ReadOnly False.
    TPMXTreeCellType();
    // Frees the control if it still exists.
    ~TPMXTreeCellType() override;

    // The cell class that the column's rows create: TPMXTreeCell here.
    virtual TClassPMXTreeCell TreeCellClass() const;
    // Whether a header click may sort by the column: False here.
    virtual bool canSort() const;

    // The editing control's widget (nullptr in the base and the computed
    // kinds, without an editor factory, and once Qt freed it).
    QWidget *Control() const;
    // The editing control, made by the editor factory on the first call
    // (none while there is no factory, and for the kinds without a
    // control).
    TPMXEditorControl *editorControl() const;
    // The control if it was made; none otherwise.
    TPMXEditorControl *existingControl() const { return FControl.get(); }
    // A cell of a kind that keeps its column's control showing its text
    // (the text-with-button cell) was given `text`: a column kind whose
    // control shows it puts it there. Nothing here.
    virtual void showCellText(const QString &text) const { (void)text; }
    bool ReadOnly() const { return FReadOnly; }
    void setReadOnly(bool v) { FReadOnly = v; }

protected:
    // What the kind edits with: the control the factory makes for it; none
    // here.
    virtual std::unique_ptr<TPMXEditorControl> createControl(TPMXEditorFactory &factory) const;
    // For a kind with a widget of its own: the type owns the control from
    // now on (a control set before is freed). Needs the editor factory;
    // without one the widget is not taken.
    void setControl(QWidget *control);

private:
    mutable std::unique_ptr<TPMXEditorControl> FControl;
    bool FReadOnly = false;
};

// ---------------------------------------------------------------------------
// Published: "Text" (from TPMXCell), "DataType", "RowSettings",
// "ColSettings", "ColumnIndex" (read only), "Focused" (through FocusCell),
// "WordWrap".
class TARVENO_EXPORT TPMXTreeCell : public TPMXCell {
    PMX_CLASS(TPMXTreeCell)
    PMX_DRAWERS_WHEN_WANTED
public:
    TPMXTreeCell *asTreeCell() override { return this; }
    // The cell that numbers its row (its press drags the row). False.
    virtual bool isAutoCell() const { return false; }
    // The loader's constructor: a TPMXTreeCellDrawer, Focused False,
    // WordWrap True; no settings, type, arranger or persistence object.
    TPMXTreeCell();
    ~TPMXTreeCell() override;

    // The run-time constructor: a new cell of class `cls` (parameterless
    // constructor, so the kind's defaults and drawer are in place), then
    // Init with the other arguments.
    static std::unique_ptr<TPMXTreeCell> Create(TClassPMXTreeCell cls, TPMXTreeRowSettings *rowSettings,
                                                TPMXTreeColSettings *colSettings, TPMXTreeCellType *dataType,
                                                TPMXGanttObject *parent);
    // A TPMXTreeCellPersistence, copies of both settings (held by the cell),
    // the type and the parent link stored, and a text arranger on a tree
    // text settings view of rowSettings and colSettings themselves.
    void Init(TPMXTreeRowSettings *rowSettings, TPMXTreeColSettings *colSettings, TPMXTreeCellType *dataType,
              TPMXGanttObject *parent);

    // The type class pairing with the cell class: TPMXTreeCellType here.
    virtual TClassPMXTreeCellType DataTypeClass() const;
    // Told by the data source once the plan the cell is in was read: a kind
    // that shows what it computes from the plan remembers what it shows
    // then. Nothing here.
    virtual void noteLoaded() {}
    // Sort comparison of two cells of one column: False here.
    virtual bool lessThan(TPMXTreeCell *cell);
    // The kind of cell this one compares with by value: among cells of one
    // sort kind lessThan is a strict weak order; across kinds its answer
    // means nothing, and a sort does not ask it (TPMXTreeSortOrder). Here
    // the cell's own class.
    virtual const TPMXClassInfo *sortKind() const;
    // 0 without an arranger; else the text ("A" when empty) wrapped at the
    // full width of the header cell of the cell's column, the arranger's
    // fit height. Asserts a parent row.
    virtual int fitHeight();
    // 0 without an arranger; 10 for an empty text; else the width of the
    // longest line (lines split at CR LF, other LFs dropped). Asserts a
    // parent row.
    int getMaxWidth();
    // Position in the parent row's cell list; -1 without one.
    int GetColumnIndex() const;
    // Stores the mark; a mark set is told to the tree grid of the cell's
    // plan (TPMXTreeGrid::noteCellFocused).
    void FocusCell(bool value);

    // The base kind writes nothing (each kind writes the common keys with
    // saveCommon and then its value keys).
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    bool Edited() const { return FEdited; }
    void setEdited(bool v) { FEdited = v; }
    TPMXTreeRowSettings *RowSettings() const { return FRowSettings; }
    TPMXTreeColSettings *ColSettings() const { return FColSettings; }
    TPMXTreeCellType *DataType() const { return FDataType; }
    bool Focused() const { return FFocused; }
    bool WordWrap() const { return FWordWrap; }
    void setWordWrap(bool v) { FWordWrap = v; }
    // The parent as a tree row (nullptr when it is not one).
    TPMXTreeRow *row() const;
    // The view the arranger reads (nullptr before Init or loading).
    TPMXTreeTextSettings *treeTextSettings() const
    {
        if (FArrangerDue)
            arrangerWanted();
        return FTextSettings.get();
    }
    // The tree grid of the document (nullptr without one).
    TPMXTreeGrid *tree() const;
    // The part of the cell its last paint showed (inset and clipped), where
    // its editor lays the column's control; (0, 0, 0, 0) before that. The
    // drawer sets it.
    const tarveno::TRect &controlArea() const { return FControlArea; }
    void setControlArea(const tarveno::TRect &area) { FControlArea = area; }

    // For the loader and the column type change: the fields as loaded.
    void setLoadedParts(TPMXTreeRowSettings *rowSettings, TPMXTreeColSettings *colSettings,
                        TPMXTreeCellType *dataType);
    // A new arranger on a new tree text settings view of (rowSettings,
    // colSettings), given to the cell through SetTextArranger.
    void buildArranger(TPMXTreeRowSettings *rowSettings, TPMXTreeColSettings *colSettings);
    // As buildArranger on the settings the cell holds, made when the
    // arranger or its view is first asked for: the cells of a large plan
    // are mostly never painted, and the two take more than the cell does.
    // A kind whose arranger must be there at once makes it now.
    virtual void buildArrangerWhenWanted();
    void SetTextArranger(std::unique_ptr<TPMXTextArranger> Value) override;

protected:
    // "typeID" = typeID, "rowSettings" and "colSettings" (id, then the
    // object's section; when present), "dataType" (id, then the type's
    // section; always, the key empty without a type).
    void saveCommon(const QString &typeID, const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory);
    void arrangerWanted() const override;

    bool FEdited = false;
    // buildArrangerWhenWanted was called and the arranger is not made yet.
    mutable bool FArrangerDue = false;
    TPMXTreeRowSettings *FRowSettings = nullptr;
    TPMXTreeColSettings *FColSettings = nullptr;
    TPMXTreeCellType *FDataType = nullptr;
    bool FFocused = false;
    bool FWordWrap = true;

private:
    tarveno::TRect FControlArea{0, 0, 0, 0};
    std::unique_ptr<TPMXTreeTextSettings> FTextSettings;
    std::unique_ptr<TPMXTreeRowSettings> FOwnRowSettings;
    std::unique_ptr<TPMXTreeColSettings> FOwnColSettings;
};

// ---------------------------------------------------------------------------
// The drawer of a tree cell: its background, text and grid lines in the row's
// look.
class TARVENO_EXPORT TPMXTreeCellDrawer : public TPMXDrawerOf<TPMXTreeCell, TPMXCellDrawer> {
public:
    explicit TPMXTreeCellDrawer(TPMXGanttObject *Target = nullptr);
    // Paints the cell in its layout rectangle (see the unit's source for
    // the steps); always true. A cell with no corner inside the visible
    // area is neither painted nor given a control area (its controlArea).
    bool Draw(TPMXVisualContext &vc) override;
};

// True when one of the corners (Right, Bottom), (Left, Top), (Left,
// Bottom), (Right, Top) lies in `area` (left and top edges inside, right
// and bottom outside).
TARVENO_EXPORT bool pmxCellCornerVisible(const tarveno::TRect &r, const tarveno::TRect &area);

// ---------------------------------------------------------------------------
// The stored form of a tree cell: the keys every cell kind shares.
class TARVENO_EXPORT TPMXTreeCellPersistence : public TPMXPersistence {
public:
    // readCell, then the common keys: "rowSettings", "colSettings" and
    // "dataType" as children (parent: the cell), and a new arranger on the
    // loaded settings (buildArrangerWhenWanted).
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Tree Cell")

protected:
    // The kind's cell, made with its parameterless constructor and given
    // its value keys from section objID; a TPMXTreeCell with none here.
    // Kinds derive from TPMXTreeCellPersistenceOf, which makes their class.
    virtual std::unique_ptr<TPMXTreeCell> readCell(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory);
};

// The stored form of the cell kind C: readCell makes a C and reads its value
// keys into it as a C (readValues), so a kind's reader uses its own setters.
template <class C>
class TARVENO_EXPORT TPMXTreeCellPersistenceOf : public TPMXTreeCellPersistence {
    static_assert(std::is_base_of_v<TPMXTreeCell, C>);

protected:
    std::unique_ptr<TPMXTreeCell> readCell(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override
    {
        auto cell = std::make_unique<C>();
        readValues(*cell, objID, ds, factory);
        return cell;
    }
    // The kind's value keys; none here.
    virtual void readValues(C &cell, const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
    {
        (void)cell, (void)objID, (void)ds, (void)factory;
    }
};

// Reads "text" of section objID straight into the cell's text (no setter of
// the kind runs): the value key of the text kinds.
// Not exported: for the library's own units.
void pmxReadCellText(TPMXTreeCell &cell, const QString &objID, IPMXMedia &ds);

// The look of the cell's own row settings (its colour, and its font with the
// font's colour) for an editing control; none without row settings.
// Not exported: for the library's own units.
std::optional<TPMXEditorLook> pmxCellLook(const TPMXTreeCell *cell);

// ---------------------------------------------------------------------------
// The in-place editor base. Kinds (the editable cell kinds) derive from it:
// their edit runs this edit, then has the control watched (installHandlers
// or TPMXEditorControl::watchWith), fills it with the cell's value and
// focuses it; their FinishEditing copies the control's value into the cell
// and then runs this one.
class TARVENO_EXPORT TPMXTreeCellEditor : public TPMXObjectEditor {
public:
    TPMXTreeCellEditor();
    ~TPMXTreeCellEditor() override;

    // Answers no operation. For a cell of a read-only column only remembers
    // the cell. Otherwise: focuses the cell in the tree, marks it edited,
    // places the control over the cell's control area A (A.Left - 2,
    // A.Top - 2, width + 2, height + 2), takes the snapshot before editing,
    // turns an empty text into " " and shows the control on the chart
    // control (the controller's getControl).
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override;
    // Detaches the handlers, clears the edited mark, hides the control,
    // takes the snapshot after editing (putting the cell back as before)
    // and answers the operation; none when edit made none. An edit that
    // leaves the cell as it was answers an operation that changes nothing
    // (TPMXEditObjectOperation::changesNothing), which the undo stack does
    // not record; an empty cell keeps the blank it was edited with, a
    // change that an undo takes back.
    // When the text changed and the row's PERT node was named after the
    // cell (its main text was the cell's text), the answer renames the node
    // too: one operation, so that the network keeps showing the task's name
    // and one undo takes both back.
    std::unique_ptr<TPMXOperation> FinishEditing() override;
    // True while the cell is not edited. Asserts a cell.
    bool IsModal() override;

    TPMXTreeCell *Cell = nullptr;
    std::unique_ptr<TPMXEditObjectOperation> FEditObjectOperation;
    // The cell's text when editing began.
    QString FTextBefore;

protected:
    // The edited cell's column control, watched by this editor's handlers
    // (the parts its kind is edited with); none without one.
    TPMXEditorControl *watchedControl();
};
