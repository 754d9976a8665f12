/*
 * Shows a double as currency text and lets the user edit it as a row of digits counted in cents.
 * Setting a value formats it with the process-wide currency settings and the format settings;
 * editing spreads the cents over a masked line edit, and finishing joins the digits again and
 * divides by 100. The editor remembers the digits as the control first showed them, so an
 * untouched entry does not round the stored value. The column type builds its masks once, when it
 * is constructed, and only the value is read back from storage.
 */
#include "pmxTreeCurrencyCell.h"

#include <QLocale>

#include <cmath>

#include "Conversions.h"
#include "DateTime.h"
#include "pmxTreeSimpleTextCell.h"

using namespace tarveno;

// Finds the symbol's place by formatting 1.0 and looking at both ends of the result: "$1.00" gives
// 0 and "1,00 €" gives 3. A no-break space counts as a blank too. If the symbol is empty or stands
// at neither end, CurrencyFormat keeps its default of 3.
TPMXCurrencySettings TPMXCurrencySettings::FromSystemLocale()
{
    TPMXCurrencySettings s;
    const QLocale loc = QLocale::system();
    s.CurrencyString = loc.currencySymbol(QLocale::CurrencySymbol);
    const QString sample = loc.toCurrencyString(1.0);
    if (!s.CurrencyString.isEmpty() && sample.startsWith(s.CurrencyString))
        s.CurrencyFormat = sample.mid(s.CurrencyString.size()).startsWith(QLatin1Char(' ')) ||
                                   sample.mid(s.CurrencyString.size()).startsWith(QChar(0xA0))
                               ? 2
                               : 0;
    else if (!s.CurrencyString.isEmpty() && sample.endsWith(s.CurrencyString))
        s.CurrencyFormat = sample.chopped(s.CurrencyString.size()).endsWith(QLatin1Char(' ')) ||
                                   sample.chopped(s.CurrencyString.size()).endsWith(QChar(0xA0))
                               ? 3
                               : 1;
    return s;
}

TPMXCurrencySettings &pmxCurrencySettings()
{
    // Read from the system on the first call only. The reference is writable, and a change made
    // through it affects the texts formatted afterwards, not those already stored in cells.
    static TPMXCurrencySettings settings = TPMXCurrencySettings::FromSystemLocale();
    return settings;
}

QString pmxFormatCurrency(double value)
{
    const TFormatSettings &fs = FormatSettings();
    const TPMXCurrencySettings &cs = pmxCurrencySettings();
    // Whole cents, halves to the even neighbour (as the editor reads them).
    const long long cents = Round(std::fabs(value) * 100);
    // An amount that rounds to zero cents gets no minus sign: -0.004 shows as 0.00.
    const bool negative = value < 0 && cents != 0;
    const QString whole = IntToStr(cents / 100);
    // Padded to two places, so 5 cents read "05" and not "5".
    const QString fraction = IntToStr(cents % 100).rightJustified(2, QLatin1Char('0'));
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A separator goes before a digit when the count of digits from it to the end is a
        // multiple of three: "1234567" gets one at i = 1 (six left) and at i = 4 (three left). A
        // null separator turns grouping off.
        if (i > 0 && (whole.size() - i) % 3 == 0 && !fs.ThousandSeparator.isNull())
            grouped += fs.ThousandSeparator;
        grouped += whole.at(i);
    }
    const QString number = grouped + fs.DecimalSeparator + fraction;
    QString text;
    switch (cs.CurrencyFormat) {
    case 0: text = cs.CurrencyString + number; break;
    case 1: text = number + cs.CurrencyString; break;
    case 2: text = cs.CurrencyString + QLatin1Char(' ') + number; break;
    // Takes 3 and any value outside 0 to 2.
    default: text = number + QLatin1Char(' ') + cs.CurrencyString; break;
    }
    return negative ? QLatin1Char('-') + text : text;
}

namespace {

// The mask needs a character at this position even when the format settings have no separator,
// whereas pmxFormatCurrency then leaves it out.
QChar thousandsChar()
{
    const QChar t = FormatSettings().ThousandSeparator;
    return t.isNull() ? QLatin1Char(',') : t;
}

QChar decimalChar()
{
    const QChar d = FormatSettings().DecimalSeparator;
    return d.isNull() ? QLatin1Char('.') : d;
}

// The mask's positions: true for a digit, false for a literal, with the
// literal characters.
struct MaskLayout {
    QString literals; // the literal at each position, or a blank for a digit
    std::vector<bool> digit;
};

// Nine whole digits in groups of three, two decimals, a blank and the symbol. The digits stand at
// positions 0-2, 4-6, 8-10 and 12-13 whatever the settings are, because each separator is one
// character and the symbol comes last. So editDigits can build the layout anew and still match a
// mask made earlier.
MaskLayout currencyLayout()
{
    MaskLayout m;
    auto digits = [&](int n) {
        for (int i = 0; i < n; ++i) {
            m.literals += QLatin1Char(' ');
            m.digit.push_back(true);
        }
    };
    auto literal = [&](QChar c) {
        m.literals += c;
        m.digit.push_back(false);
    };
    const QChar t = thousandsChar();
    digits(3);
    literal(t);
    digits(3);
    literal(t);
    digits(3);
    literal(decimalChar());
    digits(2);
    literal(QLatin1Char(' '));
    for (QChar c : pmxCurrencySettings().CurrencyString)
        literal(c);
    return m;
}

constexpr QChar maskBlank = QLatin1Char('_');

// The layout in Qt's mask notation: optional digits, every literal escaped
// (a currency symbol may hold letters that are mask characters).
QString qtMask(const MaskLayout &m)
{
    QString mask;
    for (std::size_t i = 0; i < m.digit.size(); ++i) {
        if (m.digit[i]) {
            mask += QLatin1Char('0');
        } else {
            mask += QLatin1Char('\\');
            mask += m.literals.at(qsizetype(i));
        }
    }
    // The character after the semicolon is what Qt shows at an unfilled position; editDigits skips
    // the same one.
    return mask + QLatin1Char(';') + maskBlank;
}

} // namespace

// With ",", "." and "$" this gives 999\,999\,999.99 $;0; in full. The control does not use this
// form: createControl passes the one made by qtMask.
QString pmxCurrencyEditMask()
{
    const QChar t = thousandsChar();
    return QStringLiteral("999") + QLatin1Char('\\') + t + QStringLiteral("999") + QLatin1Char('\\') + t +
           QStringLiteral("999") + decimalChar() + QStringLiteral("99 ") + pmxCurrencySettings().CurrencyString +
           QStringLiteral(";0;");
}

// ---------------------------------------------------------------------------
// TPMXTreeCurrencyCell

PMX_PUBLISHED(TPMXTreeCurrencyCell, TPMXTreeCell,
              pmxProperty("Value", &TPMXTreeCurrencyCell::Value, &TPMXTreeCurrencyCell::SetValue))

TPMXTreeCurrencyCell::TPMXTreeCurrencyCell()
{
    setDrawer(std::make_unique<TPMXTreeCellDrawer>(this));
}

TPMXTreeCurrencyCell::~TPMXTreeCurrencyCell() = default;

std::unique_ptr<TPMXObjectEditorIntf> TPMXTreeCurrencyCell::DefaultEditor() const
{
    return std::make_unique<TPMXTreeCurrencyCellEditor>();
}

TClassPMXTreeCellType TPMXTreeCurrencyCell::DataTypeClass() const
{
    return pmxTreeCellTypeClass<TPMXTreeCurrencyCellType>();
}

// The value keeps its full precision and only the text is rounded: 12.344 is stored as it is and
// shown as 12.34.
void TPMXTreeCurrencyCell::SetValue(double Value)
{
    FValue = Value;
    SetText(pmxFormatCurrency(Value));
}

void TPMXTreeCurrencyCell::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    saveCommon(TPMXTreeCurrencyCellPersistence::typeId(), objID, ds, factory);
    ds.setStrProperty(objID, QStringLiteral("text"), FText);
    ds.setRealProperty(objID, QStringLiteral("value"), FValue);
}

// ---------------------------------------------------------------------------
// TPMXTreeCurrencyCellType

PMX_PUBLISHED(TPMXTreeCurrencyCellType, TPMXTreeCellType)

TPMXTreeCurrencyCellType::TPMXTreeCurrencyCellType()
{
    // Both masks are fixed here. A later change of the separators or the symbol reaches column
    // types created after it, not this one.
    FEditMask = pmxCurrencyEditMask();
    FInputMask = qtMask(currencyLayout());
}

std::unique_ptr<TPMXEditorControl> TPMXTreeCurrencyCellType::createControl(TPMXEditorFactory &factory) const
{
    TPMXEditorRequest request{ekCurrency};
    request.Format = FInputMask;
    return factory.createEditor(request);
}

TPMXTreeCurrencyCellType::~TPMXTreeCurrencyCellType() = default;

TClassPMXTreeCell TPMXTreeCurrencyCellType::TreeCellClass() const
{
    return pmxTreeCellClass<TPMXTreeCurrencyCell>();
}

void TPMXTreeCurrencyCellType::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    // The masks are not stored, as the constructor derives them from the current settings.
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTreeCurrencyCellTypePersistence::typeId());
}

QLineEdit *TPMXTreeCurrencyCellType::maskEdit() const
{
    TPMXEditorControl *control = editorControl();
    return control ? control->lineEdit() : nullptr;
}

// A control showing "000,012,345.67 $" gives "00001234567". Unfilled positions are dropped and not
// counted as zeros, so the remaining digits close up.
QString TPMXTreeCurrencyCellType::editDigits() const
{
    TPMXEditorControl *control = editorControl();
    if (!control)
        return QString();
    // Qt keeps the literals in the text: take the digit positions only.
    const MaskLayout m = currencyLayout();
    const QString shown = control->value().Text;
    QString digits;
    // The text may be shorter than the layout, so the loop stops at whichever ends first.
    for (std::size_t i = 0; i < m.digit.size() && qsizetype(i) < shown.size(); ++i)
        if (m.digit[i] && shown.at(qsizetype(i)) != maskBlank)
            digits += shown.at(qsizetype(i));
    return digits;
}

void TPMXTreeCurrencyCellType::setEditDigits(const QString &digits)
{
    if (TPMXEditorControl *control = editorControl()) {
        TPMXEditorValue value;
        value.Text = digits;
        control->setValue(value);
    }
}

// ---------------------------------------------------------------------------
// TPMXTreeCurrencyCellEditor

namespace {

// The digits of value x 100, halves to even; eleven at least.
QString centsDigits(double value)
{
    QString text = IntToStr(Round(value * 100));
    // The digits fill the mask from the left, so leading zeros are needed to bring the cents to
    // the last two positions: 12.5 gives "1250" and then "00000001250". Text of eleven or more
    // characters is left as it is.
    if (text.size() <= 10)
        text = text.rightJustified(11, QLatin1Char('0'));
    return text;
}

} // namespace

std::unique_ptr<TPMXOperation> TPMXTreeCurrencyCellEditor::edit(TPMXPublishedObject *obj)
{
    std::unique_ptr<TPMXOperation> op = TPMXTreeCellEditor::edit(obj);
    if (!Cell || !Cell->Edited())
        return op;
    TPMXTreeCurrencyCell *cell = this->cell();
    TPMXTreeCurrencyCellType *type = cellType();
    TPMXEditorControl *control = cell && type ? watchedControl() : nullptr;
    if (!control)
        return op;
    control->setValue(pmxCellTextValue(Cell, centsDigits(cell->Value())));
    control->focus();
    // Read back from the control, and only after setValue, because the mask may not take
    // everything in the string, such as the sign of a negative value. FinishEditing then compares
    // two results of the same method.
    FShownDigits = type->editDigits();
    return op;
}

std::unique_ptr<TPMXOperation> TPMXTreeCurrencyCellEditor::FinishEditing()
{
    TPMXTreeCurrencyCell *cell = this->cell();
    if (TPMXTreeCurrencyCellType *type = cellType(); cell && type && type->existingControl()) {
        const QString digits = type->editDigits();
        // Digits left as they were shown keep the value exactly: the mask
        // holds no sign, eleven digits and two decimals only.
        double cents = 0;
        // Changed digits such as "00000001999" are read as 1999 cents and stored as 19.99. With no
        // sign in the mask, a changed entry does not give a negative value. Digits that do not
        // parse leave the cell alone.
        if (digits != FShownDigits && TryStrToFloat(digits, cents))
            cell->SetValue(cents / 100);
    }
    // The base class ends the edit last, after the cell has its new value.
    return TPMXTreeCellEditor::FinishEditing();
}

// ---------------------------------------------------------------------------
// Persistence

void TPMXTreeCurrencyCellPersistence::readValues(TPMXTreeCurrencyCell &cell, const QString &objID, IPMXMedia &ds,
                                                 TPMXEntityFactory &)
{
    double value = 0;
    ds.getRealProperty(objID, QStringLiteral("value"), 0, value);
    // SetValue builds the text again, so a cell saved under other separators or another symbol
    // shows the current ones.
    cell.SetValue(value);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeCurrencyCellTypePersistence::doLoad(const QString &, IPMXMedia &,
                                                                            TPMXEntityFactory &)
{
    return std::make_unique<TPMXTreeCurrencyCellType>();
}

PMX_DEFINE_PERSISTENCE(TPMXTreeCurrencyCellPersistence)
PMX_DEFINE_PERSISTENCE(TPMXTreeCurrencyCellTypePersistence)
