// The multi-line text column: Enter adds a line, only Esc or leaving the
// memo ends editing, the lines come back joined by CR LF; stored form.

#include "pmxTreeMultilineTextCell.h"

#include "SpinEditCells.h"
#include "pmxTreeSimpleTextCell.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

using Plan = KindPlan<TPMXTreeMultilineTextCellType>;

TEST(MultilineTextCell, EnterAddsALineAndOnlyEscEnds)
{
    Plan p({QStringLiteral("one\r\ntwo")});
    p.paint();
    EditChart chart;
    ASSERT_TRUE(chart.startEditing(p.cell(0)));
    QPlainTextEdit *memo = p.type->memo();
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isVisible());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("one\ntwo"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo->hasFocus(); }));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("three"));
    EXPECT_TRUE(chart.editing()) << "Enter stays in the memo";
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("one\ntwo\nthree"));
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_FALSE(chart.editing());
    EXPECT_FALSE(memo->isVisible());
    EXPECT_EQ(p.cell(0)->Text(), QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_EQ(chart.stack.UndoOperationCount(), 1);
    EXPECT_EQ(chart.count(treeCellExit), 0) << "nothing moves on";
}

TEST(MultilineTextCell, LeavingTheMemoEndsEditingAndKeepsTheText)
{
    Plan p({QString()});
    p.paint();
    EditChart chart;
    auto *other = new QLineEdit(&chart);
    other->setGeometry(300, 260, 80, 20);
    other->show();
    ASSERT_TRUE(chart.startEditing(p.cell(0)));
    QPlainTextEdit *memo = p.type->memo();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral(" "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo->hasFocus(); }));
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_Delete);
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chart.editing(); }));
    EXPECT_EQ(p.cell(0)->Text(), QStringLiteral(" ")) << "empty becomes a blank";
}

TEST(MultilineTextCell, SortsAndStoresAsText)
{
    TPMXTreeMultilineTextCell a, b;
    TPMXTreeSimpleTextCell s;
    a.SetText(QStringLiteral("a"));
    b.SetText(QStringLiteral("b"));
    EXPECT_TRUE(a.lessThan(&b));
    EXPECT_FALSE(b.lessThan(&a));
    EXPECT_TRUE(b.lessThan(&s)) << "another kind";
    TPMXTreeMultilineTextCellType type;
    EXPECT_TRUE(type.canSort());

    Plan p({QStringLiteral("l1\r\nl2")});
    RowsRoundTrip rt;
    TPMXTreeNode *root = rt.run(p.root);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(rt.read(p.cell(0)->getUID(), QStringLiteral("typeID")), QStringLiteral("Tree Multiline Text Cell"));
    auto *c = dynamic_cast<TPMXTreeMultilineTextCell *>(root->getRow(0)->getCell(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text(), QStringLiteral("l1\r\nl2"));
    EXPECT_NE(dynamic_cast<TPMXTreeMultilineTextCellType *>(c->DataType()), nullptr);
}

} // namespace
