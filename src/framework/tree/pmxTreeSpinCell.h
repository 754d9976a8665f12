#pragma once

#include "tarveno_export.h"
// The integer column: the control is a spin edit (TpmxSpinEdit). The kind installs only
// the exit handler, so Enter and Esc do not end editing; leaving the spin
// edit does. The spin edit takes the column's Min and Max as its limits
// (Min = Max: no limit) after the cell's number is put in, and the number
// stored at the end is the spin edit's value within those limits.
//
// Type ids: "Tree Spin Cell" (cell, key "number"), "Spin Type" (type, keys
// "min", "max"). The type does not sort; cells compare by number.

#include "pmxTreeCell.h"
#include "pmxCellEditorOf.h"

class TpmxSpinEdit;

// Published: "Number" (through SetNumber).
class TARVENO_EXPORT TPMXTreeSpinCell : public TPMXTreeCell {
    PMX_CLASS(TPMXTreeSpinCell)
public:
    TPMXTreeSpinCell();
    ~TPMXTreeSpinCell() override;

    std::unique_ptr<TPMXObjectEditorIntf> DefaultEditor() const override;
    TClassPMXTreeCellType DataTypeClass() const override;
    // False for a cell of another kind; else the smaller number, equal
    // numbers by address.
    bool lessThan(TPMXTreeCell *cell) override;
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    int Number() const { return FNumber; }
    // Stores the number and sets the text to its decimal form.
    void SetNumber(int Value);

private:
    std::int32_t FNumber = 0;
};

// Published: "Min", "Max".
class TARVENO_EXPORT TPMXTreeSpinCellType : public TPMXTreeCellType {
    PMX_CLASS(TPMXTreeSpinCellType)
public:
    // Min = Max = 0; a hidden spin edit without parent as the control, once
    // it is asked for.
    TPMXTreeSpinCellType();
    ~TPMXTreeSpinCellType() override;

    TClassPMXTreeCell TreeCellClass() const override;
    bool canSort() const override { return false; }
    // "typeID", "min", "max".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    int Min() const { return FMin; }
    void setMin(int v) { FMin = v; }
    int Max() const { return FMax; }
    void setMax(int v) { FMax = v; }
    TpmxSpinEdit *spinEdit() const;

protected:
    std::unique_ptr<TPMXEditorControl> createControl(TPMXEditorFactory &factory) const override;

private:
    std::int32_t FMin = 0;
    std::int32_t FMax = 0;
};

// The in-place editor of an integer cell.
class TARVENO_EXPORT TPMXTreeSpinCellEditor : public TPMXCellEditorOf<TPMXTreeSpinCell, TPMXTreeSpinCellType> {
public:
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override;
    std::unique_ptr<TPMXOperation> FinishEditing() override;
};

// The stored form of an integer cell.
class TARVENO_EXPORT TPMXTreeSpinCellPersistence : public TPMXTreeCellPersistenceOf<TPMXTreeSpinCell> {
public:
    PMX_TYPE_ID("Tree Spin Cell")

protected:
    void readValues(TPMXTreeSpinCell &cell, const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
};

// The stored form of the integer column kind.
class TARVENO_EXPORT TPMXTreeSpinCellTypePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Spin Type")
};
