// The currency column: the value's text in the currency format, the mask
// built from the locale, the value in cents as eleven digits in the masked
// edit, confirmed unchanged it stays exactly, letters refused, text that is
// no number leaves the value; the stored form.

#include "pmxTreeCurrencyCell.h"

#include "SpinEditCells.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// German conventions for the duration of a test.
struct GermanCurrency {
    // The initializers copy both global settings before the body overwrites them, and the
    // destructor needs these copies. Code that sets German conventions ahead of this object would
    // have them saved as the old state.
    GermanCurrency() : fs(FormatSettings()), cs(pmxCurrencySettings())
    {
        FormatSettings() = TFormatSettings::German();
        pmxCurrencySettings().CurrencyString = QStringLiteral("\u20AC");
        pmxCurrencySettings().CurrencyFormat = 3;
    }
    // Runs as well when a failed ASSERT leaves the test early, so the German settings do not leak
    // into the tests that follow.
    ~GermanCurrency()
    {
        FormatSettings() = fs;
        pmxCurrencySettings() = cs;
    }
    TFormatSettings fs;
    TPMXCurrencySettings cs;
};

TEST(CurrencyCell, FormatAndMaskFollowTheLocale)
{
    GermanCurrency de;
    EXPECT_EQ(pmxFormatCurrency(1234567.5), QStringLiteral("1.234.567,50 \u20AC"));
    // 0.125 lies exactly between 12 and 13 cents and gives 12, while 0.135 below gives 14. A
    // rounding that always goes away from zero would print -0,13 here.
    EXPECT_EQ(pmxFormatCurrency(-0.125), QStringLiteral("-0,12 \u20AC"));
    EXPECT_EQ(pmxFormatCurrency(0), QStringLiteral("0,00 \u20AC"));
    EXPECT_EQ(pmxFormatCurrency(0.135), QStringLiteral("0,14 \u20AC"));
    EXPECT_EQ(pmxFormatCurrency(1e15), QStringLiteral("1.000.000.000.000.000,00 \u20AC"));
    // Nine digit places before the decimal separator and two after it make the eleven digits of
    // the edit. The backslash marks the grouping separator as a literal character.
    EXPECT_EQ(pmxCurrencyEditMask(), QStringLiteral("999\\.999\\.999,99 \u20AC;0;"));
    pmxCurrencySettings().CurrencyFormat = 0;
    pmxCurrencySettings().CurrencyString = QStringLiteral("$");
    FormatSettings() = TFormatSettings::English();
    EXPECT_EQ(pmxFormatCurrency(12.5), QStringLiteral("$12.50"));
    // The currency string stands behind the number in the mask even with CurrencyFormat 0, where
    // the formatted text above has it in front.
    EXPECT_EQ(pmxCurrencyEditMask(), QStringLiteral("999\\,999\\,999.99 $;0;"));
}

TEST(CurrencyCell, OpensAsElevenDigitsAndConfirmedUnchangedKeepsTheValue)
{
    GermanCurrency de;
    KindPlan<TPMXTreeCurrencyCellType> p({QString(), QString()});
    p.paint();
    auto *c = p.cellAs<TPMXTreeCurrencyCell>(0);
    c->SetValue(12.5);
    EXPECT_EQ(c->Text(), QStringLiteral("12,50 \u20AC"));
    EditChart chart;
    ASSERT_TRUE(chart.startEditing(c));
    QLineEdit *edit = p.type->maskEdit();
    // 12.5 is 1250 cents, filled up with zeros on the left to eleven digits. The separators and
    // the currency string show in displayText but are not part of these digits.
    EXPECT_EQ(p.type->editDigits(), QStringLiteral("00000001250"));
    EXPECT_EQ(edit->displayText(), QStringLiteral("000.000.012,50 \u20AC"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(chart.editing());
    EXPECT_DOUBLE_EQ(c->Value(), 12.5);
    EXPECT_EQ(chart.stack.UndoOperationCount(), 0) << "an edit that changes nothing records nothing";
    // A value the mask cannot show (more cents digits, a sign) is kept when
    // the digits are left alone.
    auto *d = p.cellAs<TPMXTreeCurrencyCell>(1);
    // The mask has no place for a minus sign or a third decimal, so reading the digits back could
    // not give -3.125. The value survives only because untouched digits are not written to the
    // cell.
    d->SetValue(-3.125);
    ASSERT_TRUE(chart.startEditing(d));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(d->Value(), -3.125);
}

TEST(CurrencyCell, TypedDigitsAreCentsAndLettersAreRefused)
{
    GermanCurrency de;
    KindPlan<TPMXTreeCurrencyCellType> p({QString()});
    p.paint();
    auto *c = p.cellAs<TPMXTreeCurrencyCell>(0);
    c->SetValue(1);
    EditChart chart;
    ASSERT_TRUE(chart.startEditing(c));
    QLineEdit *edit = p.type->maskEdit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    edit->home(false);
    // The edit opens with 00000000100 for the value 1. From the first place, the ten digits
    // overwrite 0000123456 and the old last zero stays, giving 00001234560, which is 12345.60.
    QTest::keyClicks(edit, QStringLiteral("0000abc123456"));
    EXPECT_EQ(p.type->editDigits(), QStringLiteral("00001234560")) << "the letters were refused";
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(c->Value(), 12345.6);
    EXPECT_EQ(c->Text(), QStringLiteral("12.345,60 \u20AC"));
    // Nothing left that reads as a number: the value stays, editing ends.
    ASSERT_TRUE(chart.startEditing(c));
    edit->selectAll();
    // Deleting the whole selection leaves no digits at all, not eleven zeros, so Return has no
    // number to take over and the cell is not set to 0.
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_TRUE(p.type->editDigits().isEmpty());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(chart.editing());
    EXPECT_DOUBLE_EQ(c->Value(), 12345.6);
}

TEST(CurrencyCell, NeitherSortsNorCompares)
{
    TPMXTreeCurrencyCellType type;
    EXPECT_FALSE(type.canSort());
    TPMXTreeCurrencyCell a, b;
    a.SetValue(1);
    b.SetValue(2);
    // The values differ, yet neither direction answers true, so the result does not depend on the
    // amounts.
    EXPECT_FALSE(a.lessThan(&b));
    EXPECT_FALSE(b.lessThan(&a));
}

TEST(CurrencyCell, SaveAndLoadFormatTheValueAgain)
{
    GermanCurrency de;
    KindPlan<TPMXTreeCurrencyCellType> p({QString()});
    p.cellAs<TPMXTreeCurrencyCell>(0)->SetValue(99.99);
    RowsRoundTrip rt;
    TPMXTreeNode *root = rt.run(p.root);
    ASSERT_NE(root, nullptr);
    const QString id = p.cell(0)->getUID();
    EXPECT_EQ(rt.read(id, QStringLiteral("typeID")), QStringLiteral("Tree Currency Cell"));
    EXPECT_EQ(rt.read(id, QStringLiteral("text")), QStringLiteral("99,99 \u20AC"));
    auto *c = dynamic_cast<TPMXTreeCurrencyCell *>(root->getRow(0)->getCell(0));
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(c->Value(), 99.99);
    // The symbol changes after the value was set, so the loaded text can end in EUR only if it is
    // made from the value with the settings in force at loading.
    pmxCurrencySettings().CurrencyString = QStringLiteral("EUR");
    RowsRoundTrip again;
    root = again.run(p.root);
    c = dynamic_cast<TPMXTreeCurrencyCell *>(root->getRow(0)->getCell(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text(), QStringLiteral("99,99 EUR")) << "the stored text is not read";
    EXPECT_NE(dynamic_cast<TPMXTreeCurrencyCellType *>(c->DataType()), nullptr);
}

} // namespace
