/*
 * Provides the integer column: a cell that keeps a number together with its text form, a column
 * type that holds the limits, and an editor that moves the number to a spin edit and back.
 * SetNumber ties the cell together, as the published property, the end of an edit and loading all
 * pass through it. The limits belong to the column and are handed to the control anew at each
 * edit.
 */
#include "pmxTreeSpinCell.h"

#include "Conversions.h"

using namespace tarveno;

// ---------------------------------------------------------------------------
// TPMXTreeSpinCell

PMX_PUBLISHED(TPMXTreeSpinCell, TPMXTreeCell,
              pmxProperty("Number", &TPMXTreeSpinCell::Number, &TPMXTreeSpinCell::SetNumber))

TPMXTreeSpinCell::TPMXTreeSpinCell() = default;
TPMXTreeSpinCell::~TPMXTreeSpinCell() = default;

std::unique_ptr<TPMXObjectEditorIntf> TPMXTreeSpinCell::DefaultEditor() const
{
    return std::make_unique<TPMXTreeSpinCellEditor>();
}

TClassPMXTreeCellType TPMXTreeSpinCell::DataTypeClass() const
{
    return pmxTreeCellTypeClass<TPMXTreeSpinCellType>();
}

void TPMXTreeSpinCell::SetNumber(int Value)
{
    // The column's limits are not applied here, so a number that is loaded or set through the
    // property may lie outside Min and Max. Write FNumber only through this method, or the
    // displayed text no longer matches it.
    FNumber = Value;
    SetText(IntToStr(Value));
}

bool TPMXTreeSpinCell::lessThan(TPMXTreeCell *cell)
{
    auto *other = dynamic_cast<TPMXTreeSpinCell *>(cell);
    if (!other)
        return false;
    // Compares the numbers, not the texts: 9 comes before 10, although "10" would come before "9"
    // as text.
    if (FNumber != other->FNumber)
        return FNumber < other->FNumber;
    return std::less<const TPMXTreeCell *>()(this, other);
}

void TPMXTreeSpinCell::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    saveCommon(TPMXTreeSpinCellPersistence::typeId(), objID, ds, factory);
    // The number is the value that readValues takes back; it derives the text from it again.
    ds.setIntProperty(objID, QStringLiteral("number"), FNumber);
}

// ---------------------------------------------------------------------------
// TPMXTreeSpinCellType

PMX_PUBLISHED(TPMXTreeSpinCellType, TPMXTreeCellType,
              pmxProperty("Min", &TPMXTreeSpinCellType::Min, &TPMXTreeSpinCellType::setMin),
              pmxProperty("Max", &TPMXTreeSpinCellType::Max, &TPMXTreeSpinCellType::setMax))

TPMXTreeSpinCellType::TPMXTreeSpinCellType() = default;

std::unique_ptr<TPMXEditorControl> TPMXTreeSpinCellType::createControl(TPMXEditorFactory &factory) const
{
    return factory.createEditor(TPMXEditorRequest{ekSpin});
}

TPMXTreeSpinCellType::~TPMXTreeSpinCellType() = default;

TClassPMXTreeCell TPMXTreeSpinCellType::TreeCellClass() const
{
    return pmxTreeCellClass<TPMXTreeSpinCell>();
}

void TPMXTreeSpinCellType::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTreeSpinCellTypePersistence::typeId());
    ds.setIntProperty(objID, QStringLiteral("min"), FMin);
    ds.setIntProperty(objID, QStringLiteral("max"), FMax);
}

TpmxSpinEdit *TPMXTreeSpinCellType::spinEdit() const
{
    TPMXEditorControl *control = editorControl();
    return control ? control->spinEdit() : nullptr;
}

// ---------------------------------------------------------------------------
// TPMXTreeSpinCellEditor

std::unique_ptr<TPMXOperation> TPMXTreeSpinCellEditor::edit(TPMXPublishedObject *obj)
{
    // The base class runs first, and its operation is returned whether or not the spin edit can be
    // filled.
    std::unique_ptr<TPMXOperation> op = TPMXTreeCellEditor::edit(obj);
    if (!Cell || !Cell->Edited())
        return op;
    // Cell and cell() are tested separately: the first is the general tree cell, the second the
    // same cell as a spin cell, which is needed for Number().
    TPMXTreeSpinCell *cell = this->cell();
    TPMXTreeSpinCellType *type = cellType();
    // Only leaving the spin edit ends editing (the kind watches no keys).
    TPMXEditorControl *control = cell && type ? watchedControl() : nullptr;
    if (!control)
        return op;
    TPMXEditorValue value;
    // The column's limits, so that the number is not clamped to the limits
    // of the column's previous edit.
    value.Min = type->Min();
    value.Max = type->Max();
    value.Number = cell->Number();
    value.Look = pmxCellLook(Cell);
    // Limits, number and look travel in one value, and the focus follows only when the control
    // shows this cell's data.
    control->setValue(value);
    control->focus();
    return op;
}

std::unique_ptr<TPMXOperation> TPMXTreeSpinCellEditor::FinishEditing()
{
    TPMXTreeSpinCell *cell = this->cell();
    TPMXTreeSpinCellType *type = cellType();
    // Both the cell and an already existing control are needed; if either is missing, the number
    // stays as it was. SetNumber also renews the text, so the cell shows the new number once the
    // base class has ended the edit.
    if (TPMXEditorControl *control = type ? type->existingControl() : nullptr; cell && control)
        // Within the column's limits, as the spin edit shows it after exit.
        cell->SetNumber(control->value().Number);
    return TPMXTreeCellEditor::FinishEditing();
}

// ---------------------------------------------------------------------------
// Persistence

void TPMXTreeSpinCellPersistence::readValues(TPMXTreeSpinCell &cell, const QString &objID, IPMXMedia &ds,
                                             TPMXEntityFactory &)
{
    int number = 0;
    ds.getIntProperty(objID, QStringLiteral("number"), 0, number);
    // Goes through the setter so that the text is rebuilt with the number; a cell stored without
    // the key becomes 0 with the text "0".
    cell.SetNumber(number);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeSpinCellTypePersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                        TPMXEntityFactory &)
{
    auto type = std::make_unique<TPMXTreeSpinCellType>();
    int v = 0;
    ds.getIntProperty(objID, QStringLiteral("min"), 0, v);
    type->setMin(v);
    // Reset between the two reads so that the lower limit cannot carry over: with a min of 5, a
    // read of max that left v untouched gives 0, not 5.
    v = 0;
    ds.getIntProperty(objID, QStringLiteral("max"), 0, v);
    type->setMax(v);
    return type;
}

PMX_DEFINE_PERSISTENCE(TPMXTreeSpinCellPersistence)
PMX_DEFINE_PERSISTENCE(TPMXTreeSpinCellTypePersistence)
