#pragma once

#include "tarveno_export.h"
// The drop-down list column: the control is a combo box filled with a copy
// of the type's items at each edit; the cell keeps the chosen or typed text.
// The style (csDropDown: the text may be typed, csDropDownList: only an
// item may be chosen) is applied to the control and not stored.
//
// Type ids: "Tree Combo Cell" (cell, key "text"), "Combo Type" (type, key
// "items"). Neither sorts nor compares.

#include "pmxTreeCell.h"
#include "pmxCellEditorOf.h"

#include <QStringList>

class QComboBox;

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TARVENO_EXPORT TPMXTreeComboCell : public TPMXTreeCell {
    PMX_CLASS(TPMXTreeComboCell)
public:
    TPMXTreeComboCell();
    ~TPMXTreeComboCell() override;

    std::unique_ptr<TPMXObjectEditorIntf> DefaultEditor() const override;
    TClassPMXTreeCellType DataTypeClass() const override;
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
};

// The drop-down list column kind: its items and its combo box.
class TARVENO_EXPORT TPMXTreeComboCellType : public TPMXTreeCellType {
    PMX_CLASS(TPMXTreeComboCellType)
public:
    // Style csDropDown; a hidden combo box without parent as the control,
    // once it is asked for.
    TPMXTreeComboCellType();
    ~TPMXTreeComboCellType() override;

    TClassPMXTreeCell TreeCellClass() const override;
    // "typeID", "items".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    QStringList &Items() { return FItems; }
    const QStringList &Items() const { return FItems; }
    TComboBoxStyle Style() const { return FStyle; }
    // Stores the style and applies it to the control.
    void SetStyle(TComboBoxStyle Value);
    QComboBox *comboBox() const;

protected:
    std::unique_ptr<TPMXEditorControl> createControl(TPMXEditorFactory &factory) const override;

private:
    QStringList FItems;
    TComboBoxStyle FStyle = csDropDown;
};

// The in-place editor of a drop-down list cell.
class TARVENO_EXPORT TPMXTreeComboCellEditor : public TPMXCellEditorOf<TPMXTreeCell, TPMXTreeComboCellType> {
public:
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override;
    std::unique_ptr<TPMXOperation> FinishEditing() override;
};

// The stored form of a drop-down list cell.
class TARVENO_EXPORT TPMXTreeComboCellPersistence : public TPMXTreeCellPersistenceOf<TPMXTreeComboCell> {
public:
    PMX_TYPE_ID("Tree Combo Cell")

protected:
    void readValues(TPMXTreeComboCell &cell, const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
};

// The stored form of the drop-down list column kind.
class TARVENO_EXPORT TPMXTreeComboCellTypePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Combo Type")
};

// Whether a combo box of the style takes free text besides its items.
// Not exported: for the library's own units.
bool pmxComboStyleEditable(TComboBoxStyle style);
