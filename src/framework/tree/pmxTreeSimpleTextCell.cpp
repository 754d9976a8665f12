/*
 * Provides the single-line text column: a cell that stores and sorts by its text, a column type
 * that supplies the line edit, and an editor that carries the text between the two. edit copies
 * the cell's text into the control and focuses it; FinishEditing copies it back before the base
 * class ends the edit. Type ids are fetched through virtual methods, so derived kinds can reuse
 * the saving code under ids of their own.
 */
#include "pmxTreeSimpleTextCell.h"

#include "pmxTreeRow.h"

bool pmxTextCellLessThan(const TPMXTreeCell *self, const TPMXTreeCell *other)
{
    if (!other || other->sortKind() != self->sortKind())
        return true;
    // Ordinal comparison goes by character code, so "Zeta" sorts before "alpha". Equal texts fall
    // through to the address, for which std::less gives a consistent order even between unrelated
    // objects; a cell is never less than itself.
    const int c = QString::compare(self->Text(), other->Text(), Qt::CaseSensitive);
    if (c != 0)
        return c < 0;
    // A fixed, arbitrary tie-break.
    return std::less<const TPMXTreeCell *>()(self, other);
}

TPMXEditorValue pmxCellTextValue(const TPMXTreeCell *cell, const QString &text)
{
    TPMXEditorValue value;
    value.Text = text;
    value.Look = pmxCellLook(cell);
    return value;
}

// ---------------------------------------------------------------------------
// TPMXTreeSimpleTextCell

PMX_PUBLISHED(TPMXTreeSimpleTextCell, TPMXTreeCell)

TPMXTreeSimpleTextCell::TPMXTreeSimpleTextCell() = default;
TPMXTreeSimpleTextCell::~TPMXTreeSimpleTextCell() = default;

std::unique_ptr<TPMXObjectEditorIntf> TPMXTreeSimpleTextCell::DefaultEditor() const
{
    return std::make_unique<TPMXTreeSimpleTextCellEditor>();
}

TClassPMXTreeCellType TPMXTreeSimpleTextCell::DataTypeClass() const
{
    return pmxTreeCellTypeClass<TPMXTreeSimpleTextCellType>();
}

bool TPMXTreeSimpleTextCell::lessThan(TPMXTreeCell *cell)
{
    return pmxTextCellLessThan(this, cell);
}

const TPMXClassInfo *TPMXTreeSimpleTextCell::sortKind() const
{
    // Names this class explicitly instead of the object's actual class, so a derived cell that
    // does not override the method still shares this sort kind.
    return &TPMXTreeSimpleTextCell::staticClassInfo();
}

QString TPMXTreeSimpleTextCell::cellTypeID() const
{
    return TPMXTreeSimpleTextCellPersistence::typeId();
}

void TPMXTreeSimpleTextCell::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    // cellTypeID() is virtual: a derived cell that overrides it is stored under its own id, with
    // the text written by the same code.
    saveCommon(cellTypeID(), objID, ds, factory);
    ds.setStrProperty(objID, QStringLiteral("text"), FText);
}

// ---------------------------------------------------------------------------
// TPMXTreeSimpleTextCellType

PMX_PUBLISHED(TPMXTreeSimpleTextCellType, TPMXTreeCellType)

TPMXTreeSimpleTextCellType::TPMXTreeSimpleTextCellType() = default;

TPMXTreeSimpleTextCellType::~TPMXTreeSimpleTextCellType() = default;

std::unique_ptr<TPMXEditorControl> TPMXTreeSimpleTextCellType::createControl(TPMXEditorFactory &factory) const
{
    return factory.createEditor(TPMXEditorRequest{ekLine});
}

TClassPMXTreeCell TPMXTreeSimpleTextCellType::TreeCellClass() const
{
    return pmxTreeCellClass<TPMXTreeSimpleTextCell>();
}

QString TPMXTreeSimpleTextCellType::typeTypeID() const
{
    return TPMXTreeSimpleTextCellTypePersistence::typeId();
}

void TPMXTreeSimpleTextCellType::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), typeTypeID());
}

QLineEdit *TPMXTreeSimpleTextCellType::lineEdit() const
{
    TPMXEditorControl *control = editorControl();
    return control ? control->lineEdit() : nullptr;
}

// ---------------------------------------------------------------------------
// TPMXTreeSimpleTextCellEditor

std::unique_ptr<TPMXOperation> TPMXTreeSimpleTextCellEditor::edit(TPMXPublishedObject *obj)
{
    // The base class goes first, and its operation is returned on every path, even when the
    // control cannot be filled. Whether the cell is being edited is tested only after that call.
    std::unique_ptr<TPMXOperation> op = TPMXTreeCellEditor::edit(obj);
    if (!Cell || !Cell->Edited() || !cellType())
        return op;
    TPMXEditorControl *control = watchedControl();
    if (!control)
        return op;
    // The value goes in before the focus, so the user never types into the text of a previously
    // edited cell.
    control->setValue(pmxCellTextValue(Cell, Cell->Text()));
    control->focus();
    return op;
}

std::unique_ptr<TPMXOperation> TPMXTreeSimpleTextCellEditor::FinishEditing()
{
    // Uses only a control that already exists; without one there is nothing to copy and the cell
    // keeps its text.
    if (TPMXEditorControl *control = cellType() ? cellType()->existingControl() : nullptr) {
        const QString t = control->value().Text;
        Cell->SetText(t.isEmpty() ? QStringLiteral(" ") : t);
    }
    // Must come last, so that the new text is already in the cell when the base class finishes the
    // edit.
    return TPMXTreeCellEditor::FinishEditing();
}

// ---------------------------------------------------------------------------
// Persistence

void TPMXTreeSimpleTextCellPersistence::readValues(TPMXTreeSimpleTextCell &cell, const QString &objID, IPMXMedia &ds,
                                                   TPMXEntityFactory &)
{
    // Straight into the text, no setter runs.
    pmxReadCellText(cell, objID, ds);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeSimpleTextCellTypePersistence::doLoad(const QString &, IPMXMedia &,
                                                                              TPMXEntityFactory &)
{
    // This kind stores nothing beyond its type id, so a new object is already complete and neither
    // the id nor the media is read.
    return std::make_unique<TPMXTreeSimpleTextCellType>();
}

PMX_DEFINE_PERSISTENCE(TPMXTreeSimpleTextCellPersistence)
PMX_DEFINE_PERSISTENCE(TPMXTreeSimpleTextCellTypePersistence)
