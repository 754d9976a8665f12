/*
 * Implements a tree column whose cells hold text of several lines, edited in a plain-text control
 * supplied by the column's type. The editor carries the text both ways: edit fills the control
 * from the cell with LF between the lines, and FinishEditing reads it back and stores it with CR
 * LF. Esc is passed to the controller as the end of editing, while other keys are left to the
 * control. The persistence classes store and read back the text of a cell and the bare kind of a
 * column.
 */
#include "pmxTreeMultilineTextCell.h"

#include "pmxTreeSimpleTextCell.h"

// ---------------------------------------------------------------------------
// TPMXTreeMultilineTextCell

PMX_PUBLISHED(TPMXTreeMultilineTextCell, TPMXTreeCell)

TPMXTreeMultilineTextCell::TPMXTreeMultilineTextCell()
{
    setDrawer(std::make_unique<TPMXTreeCellDrawer>(this));
}

TPMXTreeMultilineTextCell::~TPMXTreeMultilineTextCell() = default;

std::unique_ptr<TPMXObjectEditorIntf> TPMXTreeMultilineTextCell::DefaultEditor() const
{
    return std::make_unique<TPMXTreeMultilineTextCellEditor>();
}

TClassPMXTreeCellType TPMXTreeMultilineTextCell::DataTypeClass() const
{
    // Counterpart of TreeCellClass below: cell class and type class name each other, so both
    // answers have to change together.
    return pmxTreeCellTypeClass<TPMXTreeMultilineTextCellType>();
}

bool TPMXTreeMultilineTextCell::lessThan(TPMXTreeCell *cell)
{
    return pmxTextCellLessThan(this, cell);
}

void TPMXTreeMultilineTextCell::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    saveCommon(TPMXTreeMultilineTextCellPersistence::typeId(), objID, ds, factory);
    ds.setStrProperty(objID, QStringLiteral("text"), FText);
}

// ---------------------------------------------------------------------------
// TPMXTreeMultilineTextCellType

PMX_PUBLISHED(TPMXTreeMultilineTextCellType, TPMXTreeCellType)

TPMXTreeMultilineTextCellType::TPMXTreeMultilineTextCellType() = default;

std::unique_ptr<TPMXEditorControl> TPMXTreeMultilineTextCellType::createControl(TPMXEditorFactory &factory) const
{
    return factory.createEditor(TPMXEditorRequest{ekMultiLine});
}

TPMXTreeMultilineTextCellType::~TPMXTreeMultilineTextCellType() = default;

TClassPMXTreeCell TPMXTreeMultilineTextCellType::TreeCellClass() const
{
    return pmxTreeCellClass<TPMXTreeMultilineTextCell>();
}

void TPMXTreeMultilineTextCellType::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    // The id is the only value a column of this kind stores, which is why doLoad builds a fresh
    // type without looking at the media.
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTreeMultilineTextCellTypePersistence::typeId());
}

QPlainTextEdit *TPMXTreeMultilineTextCellType::memo() const
{
    TPMXEditorControl *control = editorControl();
    return control ? control->plainTextEdit() : nullptr;
}

// ---------------------------------------------------------------------------
// TPMXTreeMultilineTextCellEditor

std::unique_ptr<TPMXOperation> TPMXTreeMultilineTextCellEditor::edit(TPMXPublishedObject *obj)
{
    // The base class's operation is handed back on each path, also where the control is not
    // filled.
    std::unique_ptr<TPMXOperation> op = TPMXTreeCellEditor::edit(obj);
    if (!Cell || !Cell->Edited() || !cellType())
        return op;
    TPMXEditorControl *control = watchedControl();
    if (!control)
        return op;
    // The memo's lines are the text's CR LF separated lines.
    QString text = Cell->Text();
    // Only the pair CR LF is replaced: "a\r\nb" reaches the control as "a\nb", while a lone CR
    // stays in the text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    control->setValue(pmxCellTextValue(Cell, text));
    control->focus();
    return op;
}

std::unique_ptr<TPMXOperation> TPMXTreeMultilineTextCellEditor::FinishEditing()
{
    // Without a type or a control there is nothing to read back: the cell keeps its text and only
    // the base class's finishing runs.
    if (TPMXEditorControl *control = cellType() ? cellType()->existingControl() : nullptr) {
        const QString t = control->value().Text.split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
        // Only a text without any character becomes the blank. A single line break in the control
        // gives "\r\n", which is not empty and is stored as it is.
        Cell->SetText(t.isEmpty() ? QStringLiteral(" ") : t);
    }
    // Comes after SetText, so the cell already holds the new text when the base class finishes.
    return TPMXTreeCellEditor::FinishEditing();
}

void TPMXTreeMultilineTextCellEditor::ControlKeyPress(QWidget *, QChar &Key)
{
    TPMXControllerIntf *controller = FController;
    if (controller && Key == QChar(27))
        controller->editorStopped();
}

bool TPMXTreeMultilineTextCellEditor::consumesKey(QChar key) const
{
    // Has to name the same key that ControlKeyPress acts on.
    return key == QChar(27);
}

// ---------------------------------------------------------------------------
// Persistence

void TPMXTreeMultilineTextCellPersistence::readValues(TPMXTreeMultilineTextCell &cell, const QString &objID, IPMXMedia &ds,
                                                      TPMXEntityFactory &)
{
    pmxReadCellText(cell, objID, ds);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeMultilineTextCellTypePersistence::doLoad(const QString &, IPMXMedia &,
                                                                                 TPMXEntityFactory &)
{
    return std::make_unique<TPMXTreeMultilineTextCellType>();
}

PMX_DEFINE_PERSISTENCE(TPMXTreeMultilineTextCellPersistence)
PMX_DEFINE_PERSISTENCE(TPMXTreeMultilineTextCellTypePersistence)
