#pragma once

#include "tarveno_export.h"
// The text-with-button column: a single-line text cell whose control is a
// panel holding the line edit and a "..." button at its right (20 pixels
// wide). A click on the button fires the data source's
// onTreeCellButtonClicked, then the type's OnClick, then ends editing as if
// the panel had been left (one undoable edit).
//
// Type ids: "Tree Button Edit Cell" (cell, key "text"), "Button Edit Type"
// (type, no keys). Sorts by text like the single-line kind.

#include "pmxTreeSimpleTextCell.h"
#include "pmxCellEditorOf.h"

#include <functional>

class QPushButton;
class TPMXTreeButtonEditCell;

using TPMXTreeButtonEditClickEvent = std::function<void(TPMXTreeButtonEditCell *Target)>;

// Public "Text" through SetText, which also has the column's type show it
// (TPMXTreeCellType::showCellText: the text-with-button type fills its line
// edit).
class TARVENO_EXPORT TPMXTreeButtonEditCell : public TPMXTreeSimpleTextCell {
    PMX_CLASS(TPMXTreeButtonEditCell)
public:
    TPMXTreeButtonEditCell();
    ~TPMXTreeButtonEditCell() override;

    std::unique_ptr<TPMXObjectEditorIntf> DefaultEditor() const override;
    TClassPMXTreeCellType DataTypeClass() const override;
    void SetText(const QString &Value) override;

protected:
    QString cellTypeID() const override;
};

// The text-with-button column kind: its control is a line edit with a button.
class TARVENO_EXPORT TPMXTreeButtonEditCellType : public TPMXTreeSimpleTextCellType {
    PMX_CLASS(TPMXTreeButtonEditCellType)
public:
    // A hidden panel without parent as the control, once it is asked for:
    // a line edit (EditControl) and a hidden "..." button inside it.
    TPMXTreeButtonEditCellType();
    ~TPMXTreeButtonEditCellType() override;

    TClassPMXTreeCell TreeCellClass() const override;

    TPMXTreeButtonEditClickEvent OnClick;
    QPushButton *Button() const;
    QWidget *EditControl() const;
    // Into the line edit, which is made for it when it was not yet.
    void showCellText(const QString &text) const override;

protected:
    std::unique_ptr<TPMXEditorControl> createControl(TPMXEditorFactory &factory) const override;
    QString typeTypeID() const override;
};

// The in-place editor of a text-with-button cell.
class TARVENO_EXPORT TPMXTreeButtonEditCellEditor : public TPMXCellEditorOf<TPMXTreeButtonEditCell, TPMXTreeButtonEditCellType, TPMXTreeSimpleTextCellEditor> {
public:
    ~TPMXTreeButtonEditCellEditor() override;
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override;
    std::unique_ptr<TPMXOperation> FinishEditing() override;
    // The data source's onTreeCellButtonClicked, the type's OnClick, then
    // the exit handler on the panel (ends editing).
    void ButtonClick(QObject *Sender);

private:
    // Alive while this editor answers the button: a finished or freed
    // editor's press handler does nothing.
    std::shared_ptr<int> FAnswering;
};

// The stored form of a text-with-button cell: "text" straight into the
// text, as for the single-line text cell.
class TARVENO_EXPORT TPMXTreeButtonEditCellPersistence : public TPMXTreeCellPersistenceOf<TPMXTreeButtonEditCell> {
public:
    PMX_TYPE_ID("Tree Button Edit Cell")

protected:
    void readValues(TPMXTreeButtonEditCell &cell, const QString &objID, IPMXMedia &ds,
                    TPMXEntityFactory &factory) override;
};

// The stored form of the text-with-button column kind.
class TARVENO_EXPORT TPMXTreeButtonEditCellTypePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Button Edit Type")
};
