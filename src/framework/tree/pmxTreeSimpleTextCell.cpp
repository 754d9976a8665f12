#include "pmxTreeSimpleTextCell.h"

#include <QLineEdit>
#include <QWidget>

#include "Canvas.h"
#include "pmxTreeRow.h"

namespace {

QColor toQColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

} // namespace

bool pmxTextCellLessThan(const TPMXTreeCell *self, const TPMXTreeCell *other, bool otherIsSameKind)
{
    if (!otherIsSameKind || !other)
        return true;
    const int c = QString::compare(self->Text(), other->Text(), Qt::CaseSensitive);
    if (c != 0)
        return c < 0;
    // A fixed, arbitrary tie-break.
    return std::less<const TPMXTreeCell *>()(self, other);
}

void pmxApplyCellLook(QWidget *control, const TPMXTreeCell *cell)
{
    if (!control || !cell)
        return;
    TPMXTreeRowSettings *rs = cell->RowSettings();
    if (!rs)
        return;
    QPalette pal = control->palette();
    pal.setColor(QPalette::Base, toQColor(rs->Color()));
    pal.setColor(QPalette::Window, toQColor(rs->Color()));
    if (TFont *f = rs->Font()) {
        pal.setColor(QPalette::Text, toQColor(f->Color));
        control->setFont(f->ToQFont());
    }
    control->setPalette(pal);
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
    return pmxTextCellLessThan(this, cell, dynamic_cast<TPMXTreeSimpleTextCell *>(cell) != nullptr);
}

const TPMXClassInfo *TPMXTreeSimpleTextCell::sortKind() const
{
    return &TPMXTreeSimpleTextCell::staticClassInfo();
}

QString TPMXTreeSimpleTextCell::cellTypeID() const
{
    return QStringLiteral("Tree Simple Text Cell");
}

void TPMXTreeSimpleTextCell::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    saveCommon(cellTypeID(), objID, ds, factory);
    ds.setStrProperty(objID, QStringLiteral("text"), FText);
}

// ---------------------------------------------------------------------------
// TPMXTreeSimpleTextCellType

PMX_PUBLISHED(TPMXTreeSimpleTextCellType, TPMXTreeCellType)

TPMXTreeSimpleTextCellType::TPMXTreeSimpleTextCellType()
{
    // Without a QApplication (a plan loaded by a tool) there is no editor.
    if (!pmxWidgetsAvailable())
        return;
    auto *edit = new QLineEdit();
    edit->hide();
    FLineEdit = edit;
    setControl(edit);
}

TPMXTreeSimpleTextCellType::~TPMXTreeSimpleTextCellType()
{
    // The line edit may be the child of a panel that the base frees; free
    // it here when it is not the control.
    if (FLineEdit && FLineEdit.data() != Control() && !FLineEdit->parent())
        delete FLineEdit.data();
}

TClassPMXTreeCell TPMXTreeSimpleTextCellType::TreeCellClass() const
{
    return pmxTreeCellClass<TPMXTreeSimpleTextCell>();
}

QString TPMXTreeSimpleTextCellType::typeTypeID() const
{
    return QStringLiteral("Simple Text Type");
}

void TPMXTreeSimpleTextCellType::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), typeTypeID());
}

QLineEdit *TPMXTreeSimpleTextCellType::lineEdit() const
{
    return FLineEdit.data();
}

// ---------------------------------------------------------------------------
// TPMXTreeSimpleTextCellEditor

std::unique_ptr<TPMXOperation> TPMXTreeSimpleTextCellEditor::edit(TPMXPublishedObject *obj)
{
    std::unique_ptr<TPMXOperation> op = TPMXTreeCellEditor::edit(obj);
    if (!Cell || !Cell->Edited())
        return op;
    auto *type = dynamic_cast<TPMXTreeSimpleTextCellType *>(Cell->DataType());
    QLineEdit *edit = type ? type->lineEdit() : nullptr;
    if (!edit)
        return op;
    installHandlers(edit);
    edit->setText(Cell->Text());
    pmxApplyCellLook(edit, Cell);
    edit->setFocus(Qt::OtherFocusReason);
    edit->setCursorPosition(int(edit->text().size()));
    return op;
}

std::unique_ptr<TPMXOperation> TPMXTreeSimpleTextCellEditor::FinishEditing()
{
    if (Cell) {
        auto *type = dynamic_cast<TPMXTreeSimpleTextCellType *>(Cell->DataType());
        if (QLineEdit *edit = type ? type->lineEdit() : nullptr) {
            const QString t = edit->text();
            Cell->SetText(t.isEmpty() ? QStringLiteral(" ") : t);
        }
    }
    return TPMXTreeCellEditor::FinishEditing();
}

// ---------------------------------------------------------------------------
// Persistence

std::unique_ptr<TPMXTreeCell> TPMXTreeSimpleTextCellPersistence::newCell()
{
    return std::make_unique<TPMXTreeSimpleTextCell>();
}

void TPMXTreeSimpleTextCellPersistence::readValues(TPMXTreeCell &cell, const QString &objID, IPMXMedia &ds,
                                                   TPMXEntityFactory &)
{
    QString text;
    ds.getStrProperty(objID, QStringLiteral("text"), QString(), text);
    // Straight into the text, no setter runs.
    cell.TPMXCell::SetText(text);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeSimpleTextCellTypePersistence::doLoad(const QString &, IPMXMedia &,
                                                                              TPMXEntityFactory &)
{
    return std::make_unique<TPMXTreeSimpleTextCellType>();
}

PMX_DEFINE_PERSISTENCE(TPMXTreeSimpleTextCellPersistence)
PMX_DEFINE_PERSISTENCE(TPMXTreeSimpleTextCellTypePersistence)
