// The single-line text column: editing with real keys (Enter and Esc keep
// the typed text, an emptied cell keeps a single blank, each edit is one
// undo entry), the sort order of text cells, and the stored form.

#include "pmxTreeSimpleTextCell.h"

#include "SpinEditCells.h"
#include "pmxTreeButtonEditCell.h"
#include "pmxTreeMultilineTextCell.h"
#include "pmxTreeSpinCell.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using Plan = KindPlan<TPMXTreeSimpleTextCellType>;

// Nothing is painted or edited here, so these checks describe the line edit as the column holds it
// before use: already created, hidden and without a parent. It gets a parent only when a chart
// starts an edit.
TEST(SimpleTextCell, TheColumnMakesTextCellsWithALineEdit)
{
    Plan p;
    EXPECT_NE(p.cellAs<TPMXTreeSimpleTextCell>(0), nullptr);
    QLineEdit *edit = p.type->lineEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(p.type->Control(), edit);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(edit->parent(), nullptr);
    EXPECT_TRUE(p.type->canSort());
    TPMXTreeSimpleTextCell cell;
    // DataTypeClass() returns something callable, and the second pair of parentheses calls it to
    // reach the class info. This ties a cell that belongs to no column to the column type it
    // needs.
    EXPECT_EQ(cell.DataTypeClass()()->getClassInfo().ClassName(), QStringLiteral("TPMXTreeSimpleTextCellType"));
}

// The parameter is the key that ends the edit, so both keys run through the same checks.
class SimpleTextKeys : public ::testing::TestWithParam<Qt::Key> {};

TEST_P(SimpleTextKeys, EnterAndEscKeepTheTypedTextAsOneEdit)
{
    Plan p({QStringLiteral("old"), QString()});
    p.paint();
    // The row colour changes after painting, so it now differs from what the cell holds. An editor
    // that took its background from the row would fail the palette check below.
    p.row(0)->settings()->setColor(0x00FFFF);
    EditChart chart;
    TPMXTreeCell *c = p.cell(0);
    ASSERT_TRUE(chart.startEditing(c));
    QLineEdit *edit = p.type->lineEdit();
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->parentWidget(), &chart);
    EXPECT_EQ(edit->text(), QStringLiteral("old"));
    EXPECT_EQ(edit->cursorPosition(), 3) << "caret after the last character";
    // Focus arrives through the event loop, so the test has to wait for it instead of checking at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0xC5, 0xDA, 0xEF))
        << "the colour of the cell's own settings copy";
    QTest::keyClicks(edit, QStringLiteral("er"));
    QTest::keyClick(edit, GetParam());
    EXPECT_FALSE(chart.editing());
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(c->Text(), QStringLiteral("older"));
    // Two characters were typed, yet the stack holds one entry, and a single undo goes from
    // "older" straight back to "old".
    EXPECT_EQ(chart.stack.UndoOperationCount(), 1);
    // The keys differ only here: Return reports one treeCellExit, Escape reports none, although
    // both store the text.
    EXPECT_EQ(chart.count(treeCellExit), GetParam() == Qt::Key_Escape ? 0 : 1);
    ASSERT_TRUE(chart.stack.undo());
    EXPECT_EQ(c->Text(), QStringLiteral("old"));
}

INSTANTIATE_TEST_SUITE_P(Keys, SimpleTextKeys, ::testing::Values(Qt::Key_Return, Qt::Key_Escape));

TEST(SimpleTextCell, AClearedCellKeepsASingleBlank)
{
    Plan p({QStringLiteral("abc"), QString()});
    p.paint();
    EditChart chart;
    ASSERT_TRUE(chart.startEditing(p.cell(1)));
    EXPECT_EQ(p.type->lineEdit()->text(), QStringLiteral(" ")) << "an empty cell shows a blank";
    QTest::keyClick(p.type->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(chart.startEditing(p.cell(0)));
    QLineEdit *edit = p.type->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // This proves the field was really empty before the closing key, so the blank found afterwards
    // comes from ending the edit, not from leftover text.
    ASSERT_TRUE(edit->text().isEmpty());
    // Key_Enter is the keypad key, distinct from the Key_Return used for the other cell.
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(p.cell(0)->Text(), QStringLiteral(" "));
    EXPECT_EQ(p.cell(1)->Text(), QStringLiteral(" "));
}

TEST(SimpleTextCell, WhatIsTypedIntoAnEmptyCellReplacesItsBlank)
{
    Plan p({QStringLiteral("abc"), QString()});
    p.paint();
    EditChart chart;
    ASSERT_TRUE(chart.startEditing(p.cell(1)));
    // The editor opens holding one blank, so plain appending would give " Design" with a leading
    // space.
    QTest::keyClicks(p.type->lineEdit(), QStringLiteral("Design"));
    QTest::keyClick(p.type->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(p.cell(1)->Text(), QStringLiteral("Design"));
    ASSERT_TRUE(chart.startEditing(p.cell(0)));
    QTest::keyClicks(p.type->lineEdit(), QStringLiteral("d"));
    QTest::keyClick(p.type->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(p.cell(0)->Text(), QStringLiteral("abcd")) << "a text of its own is appended to";
}

TEST(SimpleTextCell, AReadOnlyColumnIsLeftAlone)
{
    Plan p;
    p.paint();
    // The flag sits on the column, not on the cell. A refused edit must also leave no trace: the
    // line edit keeps no parent and the undo stack stays empty.
    p.type->setReadOnly(true);
    EditChart chart;
    EXPECT_FALSE(chart.startEditing(p.cell(0)));
    EXPECT_FALSE(p.type->lineEdit()->isVisible());
    EXPECT_EQ(p.type->lineEdit()->parent(), nullptr);
    EXPECT_EQ(chart.stack.UndoOperationCount(), 0);
}

// Text cells sort by ordinal order, equal texts by address; a cell of
// another kind always sorts after.
TEST(SimpleTextCell, LessThan)
{
    TPMXTreeSimpleTextCell a, b, a2;
    a.SetText(QStringLiteral("B"));
    b.SetText(QStringLiteral("a"));
    // "B" is code 66 and "a" is 97, so B comes first. A comparison that ignores case would reverse
    // this.
    EXPECT_TRUE(a.lessThan(&b)) << "ordinal: upper case first";
    EXPECT_FALSE(b.lessThan(&a));
    a2.SetText(QStringLiteral("B"));
    // Which cell comes first depends on their addresses, so the test only requires that exactly
    // one direction holds. Together with the next check this gives the strict order that sorting
    // needs.
    EXPECT_NE(a.lessThan(&a2), a2.lessThan(&a)) << "equal texts: a fixed order";
    EXPECT_FALSE(a.lessThan(&a));
    TPMXTreeSpinCell spin;
    TPMXTreeMultilineTextCell memo;
    EXPECT_TRUE(a.lessThan(&spin));
    EXPECT_TRUE(a.lessThan(&memo));
    TPMXTreeButtonEditCell button;
    button.SetText(QStringLiteral("A"));
    // "A" sorts before "B" only if the texts are compared. Treated as another kind, the button
    // cell would come after and both checks would fail.
    EXPECT_FALSE(a.lessThan(&button)) << "a text-with-button cell is a text cell";
    EXPECT_TRUE(button.lessThan(&a));
}

TEST(SimpleTextCell, SaveAndLoadKeepTheKindAndText)
{
    Plan p({QStringLiteral("x y"), QStringLiteral("z")});
    RowsRoundTrip rt;
    TPMXTreeNode *root = rt.run(p.root);
    ASSERT_NE(root, nullptr);
    // The id comes from the original cell and is used to look up its stored entry.
    const QString id = p.cell(0)->getUID();
    EXPECT_EQ(rt.read(id, QStringLiteral("typeID")), QStringLiteral("Tree Simple Text Cell"));
    EXPECT_EQ(rt.read(id, QStringLiteral("text")), QStringLiteral("x y"));
    // The inner read yields the id that the cell stores for its column type, and the outer read
    // looks up that entry's own typeID.
    EXPECT_EQ(rt.read(rt.read(id, QStringLiteral("dataType")), QStringLiteral("typeID")),
              QStringLiteral("Simple Text Type"));
    auto *c0 = dynamic_cast<TPMXTreeSimpleTextCell *>(root->getRow(0)->getCell(0));
    auto *c1 = dynamic_cast<TPMXTreeSimpleTextCell *>(root->getRow(1)->getCell(0));
    ASSERT_NE(c0, nullptr);
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c0->Text(), QStringLiteral("x y"));
    EXPECT_EQ(c1->Text(), QStringLiteral("z"));
    EXPECT_NE(dynamic_cast<TPMXTreeSimpleTextCellType *>(c0->DataType()), nullptr);
    // Both rows must point to one column type object after loading, not to a copy each.
    EXPECT_EQ(c0->DataType(), c1->DataType());
    EXPECT_NE(c0->TextArranger(), nullptr);
}

} // namespace
