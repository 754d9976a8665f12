#pragma once

#include "tarveno_export.h"
// The multi-line text column: the control is a plain-text edit (the memo).
// Enter inserts a line break; only Esc or leaving the memo ends editing, and
// the entered lines, joined by CR LF, become the cell's text (empty becomes
// a single blank " "). Sorts by text like the single-line kind.
//
// Type ids: "Tree Multiline Text Cell" (cell, key "text"), "Multiline Text
// Type" (type, no keys).

#include "pmxTreeCell.h"
#include "pmxCellEditorOf.h"

class QPlainTextEdit;

class TARVENO_EXPORT TPMXTreeMultilineTextCell : public TPMXTreeCell {
    PMX_CLASS(TPMXTreeMultilineTextCell)
public:
    TPMXTreeMultilineTextCell();
    ~TPMXTreeMultilineTextCell() override;

    std::unique_ptr<TPMXObjectEditorIntf> DefaultEditor() const override;
    TClassPMXTreeCellType DataTypeClass() const override;
    // True for a cell of another sort kind; else the texts in ordinal
    // order, equal texts by address.
    bool lessThan(TPMXTreeCell *cell) override;
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
};

// The multi-line text column kind: its control is a plain-text edit.
class TARVENO_EXPORT TPMXTreeMultilineTextCellType : public TPMXTreeCellType {
    PMX_CLASS(TPMXTreeMultilineTextCellType)
public:
    // A hidden plain-text edit without parent as the control, once it is
    // asked for.
    TPMXTreeMultilineTextCellType();
    ~TPMXTreeMultilineTextCellType() override;

    TClassPMXTreeCell TreeCellClass() const override;
    bool canSort() const override { return true; }
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    QPlainTextEdit *memo() const;

protected:
    std::unique_ptr<TPMXEditorControl> createControl(TPMXEditorFactory &factory) const override;
};

// The in-place editor of a multi-line text cell.
class TARVENO_EXPORT TPMXTreeMultilineTextCellEditor : public TPMXCellEditorOf<TPMXTreeCell, TPMXTreeMultilineTextCellType> {
public:
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override;
    std::unique_ptr<TPMXOperation> FinishEditing() override;
    // Only Esc ends editing (stopEditing); Enter stays in the memo.
    void ControlKeyPress(QWidget *Sender, QChar &Key) override;

protected:
    bool consumesKey(QChar key) const override;
};

// The stored form of a multi-line text cell.
class TARVENO_EXPORT TPMXTreeMultilineTextCellPersistence : public TPMXTreeCellPersistenceOf<TPMXTreeMultilineTextCell> {
public:
    PMX_TYPE_ID("Tree Multiline Text Cell")

protected:
    void readValues(TPMXTreeMultilineTextCell &cell, const QString &objID, IPMXMedia &ds,
                    TPMXEntityFactory &factory) override;
};

// The stored form of the multi-line text column kind.
class TARVENO_EXPORT TPMXTreeMultilineTextCellTypePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Multiline Text Type")
};
