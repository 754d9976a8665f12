#pragma once

#include "tarveno_export.h"
// The single-line text column: cells hold a text, the column's control is a
// line edit laid over the cell while it is edited.
//
//  * TPMXTreeSimpleTextCell ("Tree Simple Text Cell"): published "Text";
//    sorts by text (ordinal, case-sensitive; equal texts by address).
//  * TPMXTreeSimpleTextCellType ("Simple Text Type"): owns the line edit
//    (hidden, parentless until an edit shows it on the chart control);
//    sortable; stores no keys of its own.
//  * TPMXTreeSimpleTextCellEditor: fills the line edit from the cell (text,
//    the row settings copy's colour and font) and focuses it with the caret
//    at the end; Enter and Esc end editing and keep the text, as does
//    leaving the control. An empty text is kept as a single blank " ".
//
// The text-with-button kind (pmxTreeButtonEditCell) derives from the cell,
// the type and the editor here.

#include "pmxTreeCell.h"
#include "pmxCellEditorOf.h"

class QLineEdit;

class TARVENO_EXPORT TPMXTreeSimpleTextCell : public TPMXTreeCell {
    PMX_CLASS(TPMXTreeSimpleTextCell)
public:
    TPMXTreeSimpleTextCell();
    ~TPMXTreeSimpleTextCell() override;

    std::unique_ptr<TPMXObjectEditorIntf> DefaultEditor() const override;
    TClassPMXTreeCellType DataTypeClass() const override;
    // True for a cell of another sort kind; else the texts in ordinal
    // order, equal texts by address.
    bool lessThan(TPMXTreeCell *cell) override;
    // Single-line text: the cells with a button derive from it and compare
    // with it by their texts.
    const TPMXClassInfo *sortKind() const override;
    // The common keys with cellTypeID(), then "text".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

protected:
    virtual QString cellTypeID() const;
};

// The single-line text column kind: its control is a line edit.
class TARVENO_EXPORT TPMXTreeSimpleTextCellType : public TPMXTreeCellType {
    PMX_CLASS(TPMXTreeSimpleTextCellType)
public:
    // A hidden line edit without parent as the control, once it is asked
    // for.
    TPMXTreeSimpleTextCellType();
    ~TPMXTreeSimpleTextCellType() override;

    TClassPMXTreeCell TreeCellClass() const override;
    bool canSort() const override { return true; }
    // "typeID" only.
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    // The line edit (the control of this kind; the edit part of the
    // text-with-button kind).
    QLineEdit *lineEdit() const;

protected:
    std::unique_ptr<TPMXEditorControl> createControl(TPMXEditorFactory &factory) const override;
    virtual QString typeTypeID() const;
};

// The in-place editor of a single-line text cell.
class TARVENO_EXPORT TPMXTreeSimpleTextCellEditor : public TPMXCellEditorOf<TPMXTreeCell, TPMXTreeSimpleTextCellType> {
public:
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override;
    std::unique_ptr<TPMXOperation> FinishEditing() override;
};

// The stored form of a single-line text cell.
class TARVENO_EXPORT TPMXTreeSimpleTextCellPersistence : public TPMXTreeCellPersistenceOf<TPMXTreeSimpleTextCell> {
public:
    PMX_TYPE_ID("Tree Simple Text Cell")

protected:
    // "text" straight into the text.
    void readValues(TPMXTreeSimpleTextCell &cell, const QString &objID, IPMXMedia &ds,
                    TPMXEntityFactory &factory) override;
};

// The stored form of the single-line text column kind.
class TARVENO_EXPORT TPMXTreeSimpleTextCellTypePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Simple Text Type")
};

// Shared by the text kinds: true when `other` is none or of another sort
// kind (TPMXTreeCell::sortKind); otherwise the ordinal order of the texts,
// equal texts by address.
// Not exported: for the library's own units.
bool pmxTextCellLessThan(const TPMXTreeCell *self, const TPMXTreeCell *other);
// The value a text cell edits: its text in the look of its own row
// settings.
// Not exported: for the library's own units.
TPMXEditorValue pmxCellTextValue(const TPMXTreeCell *cell, const QString &text);
