// The integer column: Enter and Esc do not end editing, leaving the spin
// edit does; the column's limits (none when Min = Max), the stored number
// within them, sorting refused, and the stored form.

#include "pmxTreeSpinCell.h"

#include "RecordingMessageService.h"
#include "SpinEditCells.h"
#include "pmxSpin.h"
#include "pmxTreeSimpleTextCell.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Two cells of the column, holding 5 and 50, and a plain line edit beside them that can take the
// focus away from the spin edit.
struct SpinPlan : KindPlan<TPMXTreeSpinCellType> {
    SpinPlan() : KindPlan({QString(), QString()})
    {
        cellAs<TPMXTreeSpinCell>(0)->SetNumber(5);
        cellAs<TPMXTreeSpinCell>(1)->SetNumber(50);
        paint();
        // Being a child of the chart, the line edit is deleted with it. It needs its own show(),
        // because a hidden widget cannot take the focus.
        other = new QLineEdit(&chart);
        other->setGeometry(300, 260, 80, 20);
        other->show();
    }
    TPMXTreeSpinCell *spinCell(int r) { return cellAs<TPMXTreeSpinCell>(r); }
    TpmxSpinEdit *spin() { return type->spinEdit(); }
    // Ends editing the one way this column allows, by moving the focus to the other edit. The
    // wait's result is dropped, so a test that depends on the end of editing must check it or the
    // stored number itself.
    void leave()
    {
        other->setFocus(Qt::MouseFocusReason);
        (void)QTest::qWaitFor([&] { return !chart.editing(); });
    }
    EditChart chart;
    QLineEdit *other = nullptr;
};

TEST(SpinCell, EnterAndEscStayLeavingEnds)
{
    ScopedMessageRecorder rec;
    SpinPlan p;
    ASSERT_TRUE(p.chart.startEditing(p.spinCell(0)));
    TpmxSpinEdit *spin = p.spin();
    EXPECT_TRUE(spin->isVisible());
    EXPECT_EQ(spin->Value(), 5);
    // The focus may arrive only through the event loop, and leave() needs an edit that really has
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spin->hasFocus(); }));
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Return);
    QTest::keyClick(spin, Qt::Key_Escape);
    EXPECT_TRUE(p.chart.editing()) << "the kind installs no key handler";
    // Neither Return nor Escape has fired the event, so the two steps from 5 to 7 are still only
    // in the spin edit.
    EXPECT_EQ(p.chart.count(stopEditing), 0);
    p.leave();
    EXPECT_FALSE(p.chart.editing());
    EXPECT_FALSE(spin->isVisible());
    EXPECT_EQ(p.spinCell(0)->Number(), 7);
    EXPECT_EQ(p.spinCell(0)->Text(), QStringLiteral("7"));
    // The number is stored once, on leaving, so two key steps make one undo operation, and undoing
    // it goes from 7 straight back to 5.
    EXPECT_EQ(p.chart.stack.UndoOperationCount(), 1);
    ASSERT_TRUE(p.chart.stack.undo());
    EXPECT_EQ(p.spinCell(0)->Number(), 5);
    EXPECT_EQ(p.spinCell(0)->Text(), QStringLiteral("5"));
}

TEST(SpinCell, TheColumnsLimitsHoldForTheNumberStored)
{
    SpinPlan p;
    p.type->setMin(1);
    p.type->setMax(10);
    ASSERT_TRUE(p.chart.startEditing(p.spinCell(0)));
    TpmxSpinEdit *spin = p.spin();
    EXPECT_EQ(spin->MinValue(), 1);
    EXPECT_EQ(spin->MaxValue(), 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spin->hasFocus(); }));
    // Selecting first makes the typed 25 replace the 5 instead of being added to it. Leaving then
    // limits 25 to 10, in the cell and in the edit's text.
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("25"));
    p.leave();
    EXPECT_EQ(p.spinCell(0)->Number(), 10);
    EXPECT_EQ(spin->text(), QStringLiteral("10"));
    // Wider limits for the next edit: the number is not clamped to the old.
    p.type->setMin(0);
    p.type->setMax(100);
    // The same spin edit serves both cells, so it must get the new limits before the number: under
    // the old 1 to 10, the 50 would turn into 10.
    ASSERT_TRUE(p.chart.startEditing(p.spinCell(1)));
    EXPECT_EQ(spin->Value(), 50);
    p.leave();
    EXPECT_EQ(p.spinCell(1)->Number(), 50);
}

TEST(SpinCell, EqualLimitsDoNotClampAndTextThatIsNoNumberIsTheMinimum)
{
    SpinPlan p;
    // No limits are set yet, so Min equals Max and a nine-digit number passes unchanged.
    ASSERT_TRUE(p.chart.startEditing(p.spinCell(0)));
    TpmxSpinEdit *spin = p.spin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spin->hasFocus(); }));
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("123456789"));
    p.leave();
    EXPECT_EQ(p.spinCell(0)->Number(), 123456789);
    p.type->setMin(-3);
    p.type->setMax(3);
    // The cell still holds 123456789, far outside the new limits of -3 to 3. The text "+-" has
    // only characters that the edit accepts but makes no number, so it reads as the minimum, -3.
    ASSERT_TRUE(p.chart.startEditing(p.spinCell(0)));
    spin->setText(QStringLiteral("+-"));
    p.leave();
    EXPECT_EQ(p.spinCell(0)->Number(), -3);
}

TEST(SpinCell, SortingIsRefusedButCellsCompareByNumber)
{
    TPMXTreeSpinCellType type;
    EXPECT_FALSE(type.canSort());
    TPMXTreeSpinCell a, b, a2;
    a.SetNumber(1);
    b.SetNumber(2);
    a2.SetNumber(1);
    EXPECT_TRUE(a.lessThan(&b));
    EXPECT_FALSE(b.lessThan(&a));
    // With equal numbers exactly one of the two directions is true, so two different cells never
    // count as equal.
    EXPECT_NE(a.lessThan(&a2), a2.lessThan(&a));
    TPMXTreeSimpleTextCell text;
    EXPECT_FALSE(a.lessThan(&text)) << "another kind never sorts after";
}

TEST(SpinCell, SaveAndLoadKeepTheLimitsAndNumbers)
{
    KindPlan<TPMXTreeSpinCellType> p({QString()});
    p.type->setMin(-4);
    p.type->setMax(40);
    p.cellAs<TPMXTreeSpinCell>(0)->SetNumber(-2);
    RowsRoundTrip rt;
    TPMXTreeNode *root = rt.run(p.root);
    ASSERT_NE(root, nullptr);
    // The saved values are looked up by the cell's UID, so this checks the written form apart from
    // what loading makes of it.
    const QString id = p.cell(0)->getUID();
    EXPECT_EQ(rt.read(id, QStringLiteral("typeID")), QStringLiteral("Tree Spin Cell"));
    EXPECT_EQ(rt.read(id, QStringLiteral("number")), QStringLiteral("-2"));
    auto *c = dynamic_cast<TPMXTreeSpinCell *>(root->getRow(0)->getCell(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Number(), -2);
    EXPECT_EQ(c->Text(), QStringLiteral("-2"));
    // The limits belong to the column type, so they are checked on the type that the loaded cell
    // refers to, not on the cell.
    auto *t = dynamic_cast<TPMXTreeSpinCellType *>(c->DataType());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Min(), -4);
    EXPECT_EQ(t->Max(), 40);
}

} // namespace
