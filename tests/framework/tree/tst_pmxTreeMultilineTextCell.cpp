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
    // The cell keeps CR LF between lines while the memo works with LF alone, so the breaks are
    // converted on the way in and again on the way out.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("one\ntwo"));
    // Focus arrives through the event loop, so the test waits for it before sending keys.
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo->hasFocus(); }));
    // The new line ends up after "two", which shows that the memo opens with its cursor at the end
    // of the text.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("three"));
    EXPECT_TRUE(chart.editing()) << "Enter stays in the memo";
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("one\ntwo\nthree"));
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_FALSE(chart.editing());
    EXPECT_FALSE(memo->isVisible());
    // Esc does not cancel: the typed line is stored, and the whole session counts as one undo
    // entry.
    EXPECT_EQ(p.cell(0)->Text(), QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_EQ(chart.stack.UndoOperationCount(), 1);
    EXPECT_EQ(chart.count(treeCellExit), 0) << "nothing moves on";
}

TEST(MultilineTextCell, LeavingTheMemoEndsEditingAndKeepsTheText)
{
    Plan p({QString()});
    p.paint();
    EditChart chart;
    // The chart is the parent and deletes this field; it is there only to take the focus away from
    // the memo.
    auto *other = new QLineEdit(&chart);
    other->setGeometry(300, 260, 80, 20);
    other->show();
    ASSERT_TRUE(chart.startEditing(p.cell(0)));
    QPlainTextEdit *memo = p.type->memo();
    // An empty cell opens with one blank, so the memo has to be emptied by hand to test what an
    // empty text becomes.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral(" "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo->hasFocus(); }));
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_Delete);
    other->setFocus(Qt::MouseFocusReason);
    // The edit need not be over when setFocus returns, so the test waits for the chart to report
    // it.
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
    // Against a cell of another kind the texts are not compared: s has no text set, yet "b" still
    // comes before it.
    EXPECT_TRUE(b.lessThan(&s)) << "another kind";
    TPMXTreeMultilineTextCellType type;
    EXPECT_TRUE(type.canSort());

    Plan p({QStringLiteral("l1\r\nl2")});
    RowsRoundTrip rt;
    TPMXTreeNode *root = rt.run(p.root);
    ASSERT_NE(root, nullptr);
    // The stored kind is looked up under the id of the original cell, since its section carries
    // that name.
    EXPECT_EQ(rt.read(p.cell(0)->getUID(), QStringLiteral("typeID")), QStringLiteral("Tree Multiline Text Cell"));
    auto *c = dynamic_cast<TPMXTreeMultilineTextCell *>(root->getRow(0)->getCell(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text(), QStringLiteral("l1\r\nl2"));
    EXPECT_NE(dynamic_cast<TPMXTreeMultilineTextCellType *>(c->DataType()), nullptr);
}

// A cell's text comes back from the plan file as it was: each kind of line
// break as it was typed or pasted, and a long text as the save cut it; only
// half of a character, which the file cannot hold, comes back as U+FFFD.
TEST(MultilineTextCell, TextsComeBackFromThePlanFileAsTheyWereSaved)
{
    const QChar lone(char16_t(0xDC00)), fffd(QChar::ReplacementCharacter);
    // The emoji takes two UTF-16 units, so the text has 65535 + 2 + 4463 = 70000. A cut after
    // 65536 would split the pair; the expected text stops at 65535 and keeps no half.
    const QString across = QString(65535, QLatin1Char('x')) + QStringLiteral("\U0001F600") + QString(4463, QLatin1Char('y'));
    struct Case {
        QString text, back;
    };
    // The fourth text mixes LF, LF CR, CR LF and a closing CR, so a reader that unified the breaks
    // would be noticed.
    const Case cases[] = {
        {QStringLiteral("l1\r\nl2"), QStringLiteral("l1\r\nl2")},
        {QStringLiteral("l1\nl2"), QStringLiteral("l1\nl2")},
        {QStringLiteral("l1\rl2"), QStringLiteral("l1\rl2")},
        {QStringLiteral("\nl1\n\rl2\r\n\r"), QStringLiteral("\nl1\n\rl2\r\n\r")},
        {QStringLiteral("half ") + lone, QStringLiteral("half ") + fffd},
        {across, across.left(65535)},
    };
    QStringList texts;
    // One row per case in the same order, because row r is compared with cases[r] after loading.
    for (const Case &c : cases)
        texts << c.text;
    Plan p(texts);
    RowsRoundTrip rt;
    TPMXTreeNode *root = rt.run(p.root);
    ASSERT_NE(root, nullptr);
    for (int r = 0; r < int(std::size(cases)); ++r) {
        SCOPED_TRACE(r);
        ASSERT_NE(root->getRow(r), nullptr);
        EXPECT_EQ(root->getRow(r)->getCell(0)->Text().toStdU16String(), cases[r].back.toStdU16String());
    }
    // Neither the shortened text nor the replaced half character counts as a warning.
    EXPECT_EQ(rt.media->warningCount(), 0) << rt.media->warnings().join('\n').toStdString();
}

} // namespace
