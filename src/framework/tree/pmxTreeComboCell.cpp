#include "pmxTreeComboCell.h"

#include <QComboBox>
#include <QLineEdit>

#include "pmxTreeSimpleTextCell.h"

QString pmxComboText(const QComboBox *combo)
{
    if (!combo)
        return QString();
    if (combo->isEditable() && combo->lineEdit())
        return combo->lineEdit()->text();
    return combo->currentText();
}

// ---------------------------------------------------------------------------
// TPMXTreeComboCell

PMX_PUBLISHED(TPMXTreeComboCell, TPMXTreeCell)

TPMXTreeComboCell::TPMXTreeComboCell() = default;
TPMXTreeComboCell::~TPMXTreeComboCell() = default;

std::unique_ptr<TPMXObjectEditorIntf> TPMXTreeComboCell::DefaultEditor() const
{
    return std::make_unique<TPMXTreeComboCellEditor>();
}

TClassPMXTreeCellType TPMXTreeComboCell::DataTypeClass() const
{
    return pmxTreeCellTypeClass<TPMXTreeComboCellType>();
}

void TPMXTreeComboCell::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    saveCommon(QStringLiteral("Tree Combo Cell"), objID, ds, factory);
    ds.setStrProperty(objID, QStringLiteral("text"), FText);
}

// ---------------------------------------------------------------------------
// TPMXTreeComboCellType

PMX_PUBLISHED(TPMXTreeComboCellType, TPMXTreeCellType)

TPMXTreeComboCellType::TPMXTreeComboCellType()
{
    // Without a QApplication (a plan loaded by a tool) there is no editor.
    if (pmxWidgetsAvailable()) {
        auto *combo = new QComboBox();
        combo->hide();
        setControl(combo);
    }
    SetStyle(csDropDown);
}

TPMXTreeComboCellType::~TPMXTreeComboCellType() = default;

TClassPMXTreeCell TPMXTreeComboCellType::TreeCellClass() const
{
    return pmxTreeCellClass<TPMXTreeComboCell>();
}

void TPMXTreeComboCellType::SetStyle(TComboBoxStyle Value)
{
    FStyle = Value;
    if (QComboBox *combo = comboBox()) {
        // Only a pick from the list, or free text as well.
        combo->setEditable(Value != csDropDownList && Value != csOwnerDrawFixed && Value != csOwnerDrawVariable);
        // A typed text is the cell's, never a new item.
        combo->setInsertPolicy(QComboBox::NoInsert);
    }
}

QComboBox *TPMXTreeComboCellType::comboBox() const
{
    return qobject_cast<QComboBox *>(Control());
}

void TPMXTreeComboCellType::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), QStringLiteral("Combo Type"));
    ds.setStrArrayProperty(objID, QStringLiteral("items"), FItems);
}

// ---------------------------------------------------------------------------
// TPMXTreeComboCellEditor

namespace {
QComboBox *comboOf(TPMXTreeCell *cell)
{
    auto *type = cell ? dynamic_cast<TPMXTreeComboCellType *>(cell->DataType()) : nullptr;
    return type ? type->comboBox() : nullptr;
}
} // namespace

std::unique_ptr<TPMXOperation> TPMXTreeComboCellEditor::edit(TPMXPublishedObject *obj)
{
    std::unique_ptr<TPMXOperation> op = TPMXTreeCellEditor::edit(obj);
    if (!Cell || !Cell->Edited())
        return op;
    auto *type = dynamic_cast<TPMXTreeComboCellType *>(Cell->DataType());
    QComboBox *combo = comboOf(Cell);
    if (!type || !combo)
        return op;
    installHandlers(combo);
    // The items first: clearing the list would clear the text again.
    combo->clear();
    combo->addItems(type->Items());
    const int index = int(combo->findText(Cell->Text(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    combo->setCurrentIndex(index);
    if (combo->isEditable())
        combo->setEditText(Cell->Text());
    pmxApplyCellLook(combo, Cell);
    combo->setFocus(Qt::OtherFocusReason);
    if (QLineEdit *le = combo->lineEdit())
        le->setCursorPosition(int(le->text().size()));
    return op;
}

std::unique_ptr<TPMXOperation> TPMXTreeComboCellEditor::FinishEditing()
{
    if (QComboBox *combo = comboOf(Cell)) {
        const QString t = pmxComboText(combo);
        Cell->SetText(t.isEmpty() ? QStringLiteral(" ") : t);
    }
    return TPMXTreeCellEditor::FinishEditing();
}

// ---------------------------------------------------------------------------
// Persistence

std::unique_ptr<TPMXTreeCell> TPMXTreeComboCellPersistence::newCell()
{
    return std::make_unique<TPMXTreeComboCell>();
}

void TPMXTreeComboCellPersistence::readValues(TPMXTreeCell &cell, const QString &objID, IPMXMedia &ds,
                                              TPMXEntityFactory &)
{
    QString text;
    ds.getStrProperty(objID, QStringLiteral("text"), QString(), text);
    cell.TPMXCell::SetText(text);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeComboCellTypePersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                         TPMXEntityFactory &)
{
    auto type = std::make_unique<TPMXTreeComboCellType>();
    QStringList items;
    ds.getStrArrayProperty(objID, QStringLiteral("items"), items);
    type->Items() = items;
    return type;
}

PMX_DEFINE_PERSISTENCE(TPMXTreeComboCellPersistence)
PMX_DEFINE_PERSISTENCE(TPMXTreeComboCellTypePersistence)
