/*
 * Provides text cells that are edited through a line edit with a button. The editor's edit runs
 * the base step, fills the control reached through the column's type and hooks the button. A click
 * then tells the document's events and the type's handler, and leaves the panel, which ends the
 * edit. Because the control is not the editor's own, the hook is tied to a token that
 * FinishEditing drops.
 */
#include "pmxTreeButtonEditCell.h"

// ---------------------------------------------------------------------------
// TPMXTreeButtonEditCell

PMX_PUBLISHED(TPMXTreeButtonEditCell, TPMXTreeSimpleTextCell)

TPMXTreeButtonEditCell::TPMXTreeButtonEditCell() = default;
TPMXTreeButtonEditCell::~TPMXTreeButtonEditCell() = default;

std::unique_ptr<TPMXObjectEditorIntf> TPMXTreeButtonEditCell::DefaultEditor() const
{
    return std::make_unique<TPMXTreeButtonEditCellEditor>();
}

TClassPMXTreeCellType TPMXTreeButtonEditCell::DataTypeClass() const
{
    return pmxTreeCellTypeClass<TPMXTreeButtonEditCellType>();
}

QString TPMXTreeButtonEditCell::cellTypeID() const
{
    return TPMXTreeButtonEditCellPersistence::typeId();
}

void TPMXTreeButtonEditCell::SetText(const QString &Value)
{
    TPMXTreeSimpleTextCell::SetText(Value);
    // The cell stores the text first and then has the type mirror it in the control; a cell
    // without a type just stores it.
    if (FDataType)
        FDataType->showCellText(Value);
}

// ---------------------------------------------------------------------------
// TPMXTreeButtonEditCellType

PMX_PUBLISHED(TPMXTreeButtonEditCellType, TPMXTreeSimpleTextCellType)

TPMXTreeButtonEditCellType::TPMXTreeButtonEditCellType() = default;

TPMXTreeButtonEditCellType::~TPMXTreeButtonEditCellType() = default;

std::unique_ptr<TPMXEditorControl> TPMXTreeButtonEditCellType::createControl(TPMXEditorFactory &factory) const
{
    return factory.createEditor(TPMXEditorRequest{ekButtonEdit});
}

TClassPMXTreeCell TPMXTreeButtonEditCellType::TreeCellClass() const
{
    return pmxTreeCellClass<TPMXTreeButtonEditCell>();
}

QString TPMXTreeButtonEditCellType::typeTypeID() const
{
    return TPMXTreeButtonEditCellTypePersistence::typeId();
}

QPushButton *TPMXTreeButtonEditCellType::Button() const
{
    TPMXEditorControl *control = editorControl();
    return control ? control->button() : nullptr;
}

QWidget *TPMXTreeButtonEditCellType::EditControl() const
{
    TPMXEditorControl *control = editorControl();
    return control ? control->textWidget() : nullptr;
}

void TPMXTreeButtonEditCellType::showCellText(const QString &text) const
{
    // Wraps the plain text in an editor value, the form the control takes; without a control
    // nothing happens.
    if (TPMXEditorControl *control = editorControl()) {
        TPMXEditorValue value;
        value.Text = text;
        control->setValue(value);
    }
}

// ---------------------------------------------------------------------------
// TPMXTreeButtonEditCellEditor

TPMXTreeButtonEditCellEditor::~TPMXTreeButtonEditCellEditor() = default;

std::unique_ptr<TPMXOperation> TPMXTreeButtonEditCellEditor::edit(TPMXPublishedObject *obj)
{
    // The base step only: the line edit is filled below, inside the panel.
    std::unique_ptr<TPMXOperation> op = TPMXTreeCellEditor::edit(obj);
    // Without a running edit there is no control to fill, but the operation from the base step
    // still goes back to the caller.
    if (!Cell || !Cell->Edited() || !cellType())
        return op;
    TPMXEditorControl *control = watchedControl();
    if (!control || !control->button())
        return op;
    // The text goes in before the focus, so the user starts from the cell's current value.
    control->setValue(pmxCellTextValue(Cell, Cell->Text()));
    control->focus();
    // Only the lifetime of this token matters, not the number in it. A new one for each edit also
    // expires the handler of an earlier edit.
    FAnswering = std::make_shared<int>(0);
    // The handler holds a bare pointer to this editor and may outlast it in the control, so it
    // checks the token before touching the editor. Capturing the shared pointer instead would keep
    // the token alive and make the check useless.
    control->OnButtonClick = [this, answering = std::weak_ptr<int>(FAnswering)] {
        if (!answering.expired())
            ButtonClick(nullptr);
    };
    return op;
}

void TPMXTreeButtonEditCellEditor::ButtonClick(QObject *)
{
    TPMXTreeButtonEditCell *cell = this->cell();
    if (!cell)
        return;
    // Fetched before any handler runs, and used afterwards both for OnClick and for finding the
    // panel to leave.
    TPMXTreeButtonEditCellType *type = cellType();
    if (TPMXDocumentSetup *doc = eventsDocument(cell))
        doc->events().treeCellButtonClicked(cell);
    if (type && type->OnClick)
        type->OnClick(cell);
    // As if the panel had been left: ends editing (and may free this
    // editor, so nothing follows).
    if (QWidget *panel = type ? type->Control() : nullptr)
        ControlExit(panel);
}

std::unique_ptr<TPMXOperation> TPMXTreeButtonEditCellEditor::FinishEditing()
{
    // The base hides the panel with the line edit and the button.
    std::unique_ptr<TPMXOperation> op = TPMXTreeSimpleTextCellEditor::FinishEditing();
    // From here on, clicks on the button find the token expired and do nothing.
    FAnswering.reset();
    return op;
}

// ---------------------------------------------------------------------------
// Persistence

void TPMXTreeButtonEditCellPersistence::readValues(TPMXTreeButtonEditCell &cell, const QString &objID, IPMXMedia &ds,
                                                   TPMXEntityFactory &)
{
    pmxReadCellText(cell, objID, ds);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeButtonEditCellTypePersistence::doLoad(const QString &, IPMXMedia &,
                                                                              TPMXEntityFactory &)
{
    // The column kind stores no keys of its own, so a default object is the complete result.
    return std::make_unique<TPMXTreeButtonEditCellType>();
}

PMX_DEFINE_PERSISTENCE(TPMXTreeButtonEditCellPersistence)
PMX_DEFINE_PERSISTENCE(TPMXTreeButtonEditCellTypePersistence)
