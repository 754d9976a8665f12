/*
 * Gives tree columns a drop-down list: the cell holds the text, its column type holds the items
 * and the style, and the editor moves data between them and one combo control. An edit copies the
 * items and the cell's text into the control; finishing writes the control's text back before the
 * base class ends the edit. The style reaches the control in two ways, at its creation or through
 * a later style change. Saving covers the text and the items but not the style.
 */
#include "pmxTreeComboCell.h"

#include "pmxTreeSimpleTextCell.h"

// True for csDropDown and csSimple; the three excluded styles allow only a pick from the list.
bool pmxComboStyleEditable(TComboBoxStyle style)
{
    // Only a pick from the list, or free text as well.
    return style != csDropDownList && style != csOwnerDrawFixed && style != csOwnerDrawVariable;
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
    saveCommon(TPMXTreeComboCellPersistence::typeId(), objID, ds, factory);
    ds.setStrProperty(objID, QStringLiteral("text"), FText);
}

// ---------------------------------------------------------------------------
// TPMXTreeComboCellType

PMX_PUBLISHED(TPMXTreeComboCellType, TPMXTreeCellType)

TPMXTreeComboCellType::TPMXTreeComboCellType()
{
    SetStyle(csDropDown);
}

TPMXTreeComboCellType::~TPMXTreeComboCellType() = default;

TClassPMXTreeCell TPMXTreeComboCellType::TreeCellClass() const
{
    return pmxTreeCellClass<TPMXTreeComboCell>();
}

// A style set before the control exists reaches it here, through the request.
std::unique_ptr<TPMXEditorControl> TPMXTreeComboCellType::createControl(TPMXEditorFactory &factory) const
{
    TPMXEditorRequest request{ekCombo};
    request.Editable = pmxComboStyleEditable(FStyle);
    return factory.createEditor(request);
}

void TPMXTreeComboCellType::SetStyle(TComboBoxStyle Value)
{
    FStyle = Value;
    // With no control yet, storing the style is enough, as createControl reads FStyle later.
    if (TPMXEditorControl *control = existingControl())
        control->setEditable(pmxComboStyleEditable(Value));
}

QComboBox *TPMXTreeComboCellType::comboBox() const
{
    TPMXEditorControl *control = editorControl();
    return control ? control->comboBox() : nullptr;
}

void TPMXTreeComboCellType::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTreeComboCellTypePersistence::typeId());
    ds.setStrArrayProperty(objID, QStringLiteral("items"), FItems);
}

// ---------------------------------------------------------------------------
// TPMXTreeComboCellEditor

std::unique_ptr<TPMXOperation> TPMXTreeComboCellEditor::edit(TPMXPublishedObject *obj)
{
    // The base class runs first, and its operation is returned on every path, even when there is
    // no control to fill.
    std::unique_ptr<TPMXOperation> op = TPMXTreeCellEditor::edit(obj);
    if (!Cell || !Cell->Edited())
        return op;
    TPMXTreeComboCellType *type = cellType();
    TPMXEditorControl *control = type ? watchedControl() : nullptr;
    if (!control)
        return op;
    TPMXEditorValue value = pmxCellTextValue(Cell, Cell->Text());
    // Items are taken afresh at each edit, so changes to the type's list show up the next time a
    // cell is edited.
    value.Items = type->Items();
    // An exact, case-sensitive match, the first one if the list has duplicates. With items "Low"
    // and "High", the text "High" gives 1, while a typed "Mid" gives -1 and is still passed on as
    // text.
    value.ItemIndex = int(value.Items.indexOf(Cell->Text()));
    control->setValue(value);
    control->focus();
    return op;
}

std::unique_ptr<TPMXOperation> TPMXTreeComboCellEditor::FinishEditing()
{
    if (TPMXEditorControl *control = cellType() ? cellType()->existingControl() : nullptr) {
        const QString t = control->value().Text;
        // An entry left empty is stored as a single blank, so this editor does not give the cell
        // an empty text.
        Cell->SetText(t.isEmpty() ? QStringLiteral(" ") : t);
    }
    return TPMXTreeCellEditor::FinishEditing();
}

// ---------------------------------------------------------------------------
// Persistence

void TPMXTreeComboCellPersistence::readValues(TPMXTreeComboCell &cell, const QString &objID, IPMXMedia &ds,
                                              TPMXEntityFactory &)
{
    pmxReadCellText(cell, objID, ds);
}

// Only the items are restored. The style stays at the constructor's csDropDown, so a caller
// wanting another one has to set it after loading.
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
