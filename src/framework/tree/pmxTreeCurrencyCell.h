#pragma once

#include "tarveno_export.h"
// The currency column. A cell holds a double and shows it in the user's
// currency format with two decimals. The control is a masked line edit
// taking eleven digits (the value in cents) with the locale's thousands and
// decimal separators and currency symbol as literals; text that is no
// number leaves the value as it was.
//
// Type ids: "Tree Currency Cell" (cell, keys "text" (written, not read) and
// "value"), "Currency Type" (type, no keys). Neither sorts nor compares.

#include "pmxTreeCell.h"
#include "pmxCellEditorOf.h"

class QLineEdit;

// The user's currency conventions (the platform's format settings carry
// the separators): the symbol and where it goes.
struct TARVENO_EXPORT TPMXCurrencySettings {
    QString CurrencyString;
    // 0: "$1", 1: "1$", 2: "$ 1", 3: "1 $".
    int CurrencyFormat = 3;
    // From the system locale.
    static TPMXCurrencySettings FromSystemLocale();
};
// Process-wide; user-interface thread only.
TARVENO_EXPORT TPMXCurrencySettings &pmxCurrencySettings();

// `value` with two decimals, thousands grouping, the format settings'
// separators and the currency symbol placed as CurrencyFormat says; a
// minus sign leads.
TARVENO_EXPORT QString pmxFormatCurrency(double value);
// The edit mask of the control, in the platform's notation: "999", twice
// "\T999", "D99 C;0;" (T, D: the first characters of the thousands and
// decimal separators, "," and "." when there are none; C: the currency
// symbol).
TARVENO_EXPORT QString pmxCurrencyEditMask();

// Published: "Value" (through SetValue).
class TARVENO_EXPORT TPMXTreeCurrencyCell : public TPMXTreeCell {
    PMX_CLASS(TPMXTreeCurrencyCell)
public:
    TPMXTreeCurrencyCell();
    ~TPMXTreeCurrencyCell() override;

    std::unique_ptr<TPMXObjectEditorIntf> DefaultEditor() const override;
    TClassPMXTreeCellType DataTypeClass() const override;
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    double Value() const { return FValue; }
    // Stores the value and sets the text to pmxFormatCurrency(Value).
    void SetValue(double Value);

private:
    double FValue = 0;
};

// The currency column kind: its control is a masked line edit.
class TARVENO_EXPORT TPMXTreeCurrencyCellType : public TPMXTreeCellType {
    PMX_CLASS(TPMXTreeCurrencyCellType)
public:
    // Its mask built from the locale now; a hidden masked line edit
    // without parent as the control, once it is asked for.
    TPMXTreeCurrencyCellType();
    ~TPMXTreeCurrencyCellType() override;

    TClassPMXTreeCell TreeCellClass() const override;
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    QLineEdit *maskEdit() const;
    // The mask in the platform's notation (pmxCurrencyEditMask at creation).
    const QString &EditMask() const { return FEditMask; }
    // The digits entered (the literals and blanks left out).
    QString editDigits() const;
    // Fills the digit positions from the left with `digits`.
    void setEditDigits(const QString &digits);

protected:
    std::unique_ptr<TPMXEditorControl> createControl(TPMXEditorFactory &factory) const override;

private:
    QString FEditMask;
    // The same mask in Qt's notation.
    QString FInputMask;
};

// Digits left as they were shown keep the cell's value exactly (the mask
// has no sign and shows whole cents only); changed digits are read as cents.
class TARVENO_EXPORT TPMXTreeCurrencyCellEditor : public TPMXCellEditorOf<TPMXTreeCurrencyCell, TPMXTreeCurrencyCellType> {
public:
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override;
    std::unique_ptr<TPMXOperation> FinishEditing() override;

private:
    QString FShownDigits;
};

// The stored form of a currency cell.
class TARVENO_EXPORT TPMXTreeCurrencyCellPersistence : public TPMXTreeCellPersistenceOf<TPMXTreeCurrencyCell> {
public:
    PMX_TYPE_ID("Tree Currency Cell")

protected:
    // "value" through SetValue (the stored text is formatted again).
    void readValues(TPMXTreeCurrencyCell &cell, const QString &objID, IPMXMedia &ds,
                    TPMXEntityFactory &factory) override;
};

// The stored form of the currency column kind.
class TARVENO_EXPORT TPMXTreeCurrencyCellTypePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Currency Type")
};
