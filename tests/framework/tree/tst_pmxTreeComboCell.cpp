// The drop-down list column: the combo box filled with a copy of the
// type's items at each edit, the chosen or typed text kept, the style
// applied to the control, and the stored items.

#include "pmxTreeComboCell.h"

#include "SpinEditCells.h"
#include "pmxEditorControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Checks the combo box column by driving real edits with key events and reading back the cell
// text. ComboPlan builds a column with one cell holding "two" and one empty cell, fills the type's
// list with three items and paints once, before any edit is opened. Each editing test then starts
// an edit on an EditChart, works on the type's combo box and ends with a key. The last test covers
// ordering and a save and load.
struct ComboPlan : KindPlan<TPMXTreeComboCellType> {
    ComboPlan() : KindPlan({QStringLiteral("two"), QString()})
    {
        type->Items() = QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
        paint();
    }
};

TEST(ComboCell, TheListIsFilledAndAChosenItemIsKept)
{
    ComboPlan p;
    EditChart chart;
    ASSERT_TRUE(chart.startEditing(p.cell(0)));
    QComboBox *combo = p.type->comboBox();
    EXPECT_TRUE(combo->isVisible());
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), QStringLiteral("three"));
    EXPECT_EQ(pmxComboText(combo), QStringLiteral("two"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->hasFocus() || combo->lineEdit()->hasFocus(); }));
    combo->setCurrentIndex(2);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(chart.editing());
    EXPECT_EQ(p.cell(0)->Text(), QStringLiteral("three"));
    EXPECT_EQ(combo->count(), 3) << "Enter inserts nothing into the list";
    // The list is a copy: changing the items shows at the next edit.
    p.type->Items().append(QStringLiteral("four"));
    // The second edit uses the other cell but the same type, so the list is filled again and the
    // item appended above brings the count from 3 to 4.
    ASSERT_TRUE(chart.startEditing(p.cell(1)));
    EXPECT_EQ(combo->count(), 4);
    // An empty cell opens with a single space in the combo box, so the text is selected before
    // typing to be replaced as a whole.
    EXPECT_EQ(pmxComboText(combo), QStringLiteral(" "));
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("typed"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(p.cell(1)->Text(), QStringLiteral("typed")) << "a typed text is kept";
    // Two edits each changed one cell, which makes two operations; Escape records its edit just as
    // Return does.
    EXPECT_EQ(chart.stack.UndoOperationCount(), 2);
}

TEST(ComboCell, AListOnlyStyleTakesItems)
{
    ComboPlan p;
    EXPECT_EQ(p.type->Style(), csDropDown);
    EXPECT_TRUE(p.type->comboBox()->isEditable());
    p.type->SetStyle(csDropDownList);
    EXPECT_FALSE(p.type->comboBox()->isEditable());
    EditChart chart;
    ASSERT_TRUE(chart.startEditing(p.cell(0)));
    QComboBox *combo = p.type->comboBox();
    // "two" is item 1, so one press of Down reaches item 2, "three".
    EXPECT_EQ(combo->currentIndex(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->hasFocus(); }));
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_FALSE(chart.editing());
    EXPECT_EQ(p.cell(0)->Text(), QStringLiteral("three"));
}

TEST(ComboCell, NeitherSortsNorComparesAndKeepsItsItems)
{
    ComboPlan p;
    EXPECT_FALSE(p.type->canSort());
    // False in both directions means that neither cell comes before the other, whatever their
    // texts are.
    EXPECT_FALSE(p.cell(0)->lessThan(p.cell(1)));
    EXPECT_FALSE(p.cell(1)->lessThan(p.cell(0)));
    RowsRoundTrip rt;
    TPMXTreeNode *root = rt.run(p.root);
    ASSERT_NE(root, nullptr);
    auto *c = dynamic_cast<TPMXTreeComboCell *>(root->getRow(0)->getCell(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text(), QStringLiteral("two"));
    auto *t = dynamic_cast<TPMXTreeComboCellType *>(c->DataType());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Items(), p.type->Items());
    EXPECT_EQ(t->Style(), csDropDown) << "the style is not stored";
}

} // namespace
