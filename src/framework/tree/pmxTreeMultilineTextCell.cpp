#include "pmxTreeMultilineTextCell.h"

#include <QPlainTextEdit>
#include <QTextCursor>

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
    return pmxTreeCellTypeClass<TPMXTreeMultilineTextCellType>();
}

bool TPMXTreeMultilineTextCell::lessThan(TPMXTreeCell *cell)
{
    return pmxTextCellLessThan(this, cell, dynamic_cast<TPMXTreeMultilineTextCell *>(cell) != nullptr);
}

void TPMXTreeMultilineTextCell::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    saveCommon(QStringLiteral("Tree Multiline Text Cell"), objID, ds, factory);
    ds.setStrProperty(objID, QStringLiteral("text"), FText);
}

// ---------------------------------------------------------------------------
// TPMXTreeMultilineTextCellType

PMX_PUBLISHED(TPMXTreeMultilineTextCellType, TPMXTreeCellType)

TPMXTreeMultilineTextCellType::TPMXTreeMultilineTextCellType()
{
    // Without a QApplication (a plan loaded by a tool) there is no editor.
    if (!pmxWidgetsAvailable())
        return;
    auto *memo = new QPlainTextEdit();
    memo->hide();
    setControl(memo);
}

TPMXTreeMultilineTextCellType::~TPMXTreeMultilineTextCellType() = default;

TClassPMXTreeCell TPMXTreeMultilineTextCellType::TreeCellClass() const
{
    return pmxTreeCellClass<TPMXTreeMultilineTextCell>();
}

void TPMXTreeMultilineTextCellType::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), QStringLiteral("Multiline Text Type"));
}

QPlainTextEdit *TPMXTreeMultilineTextCellType::memo() const
{
    return qobject_cast<QPlainTextEdit *>(Control());
}

// ---------------------------------------------------------------------------
// TPMXTreeMultilineTextCellEditor

namespace {
QPlainTextEdit *memoOf(TPMXTreeCell *cell)
{
    auto *type = cell ? dynamic_cast<TPMXTreeMultilineTextCellType *>(cell->DataType()) : nullptr;
    return type ? type->memo() : nullptr;
}
} // namespace

std::unique_ptr<TPMXOperation> TPMXTreeMultilineTextCellEditor::edit(TPMXPublishedObject *obj)
{
    std::unique_ptr<TPMXOperation> op = TPMXTreeCellEditor::edit(obj);
    if (!Cell || !Cell->Edited())
        return op;
    QPlainTextEdit *memo = memoOf(Cell);
    if (!memo)
        return op;
    installHandlers(memo);
    // The memo's lines are the text's CR LF separated lines.
    QString text = Cell->Text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memo->setPlainText(text);
    pmxApplyCellLook(memo, Cell);
    memo->setFocus(Qt::OtherFocusReason);
    memo->moveCursor(QTextCursor::End);
    return op;
}

std::unique_ptr<TPMXOperation> TPMXTreeMultilineTextCellEditor::FinishEditing()
{
    if (QPlainTextEdit *memo = memoOf(Cell)) {
        const QString t = memo->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
        Cell->SetText(t.isEmpty() ? QStringLiteral(" ") : t);
    }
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
    return key == QChar(27);
}

// ---------------------------------------------------------------------------
// Persistence

std::unique_ptr<TPMXTreeCell> TPMXTreeMultilineTextCellPersistence::newCell()
{
    return std::make_unique<TPMXTreeMultilineTextCell>();
}

void TPMXTreeMultilineTextCellPersistence::readValues(TPMXTreeCell &cell, const QString &objID, IPMXMedia &ds,
                                                      TPMXEntityFactory &)
{
    QString text;
    ds.getStrProperty(objID, QStringLiteral("text"), QString(), text);
    cell.TPMXCell::SetText(text);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeMultilineTextCellTypePersistence::doLoad(const QString &, IPMXMedia &,
                                                                                 TPMXEntityFactory &)
{
    return std::make_unique<TPMXTreeMultilineTextCellType>();
}

PMX_DEFINE_PERSISTENCE(TPMXTreeMultilineTextCellPersistence)
PMX_DEFINE_PERSISTENCE(TPMXTreeMultilineTextCellTypePersistence)
