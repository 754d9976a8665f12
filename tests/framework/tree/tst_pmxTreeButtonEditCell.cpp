// The text-with-button column: the panel with the line edit and the "..."
// button over the cell, a click on the button firing the data source's
// event, then the type's, then ending editing as one undo entry; Enter and
// Esc in the line edit; the stored kind.

#include "pmxTreeButtonEditCell.h"

#include "SpinEditCells.h"
#include "pmxDataSource.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using Plan = KindPlan<TPMXTreeButtonEditCellType>;

// Control() is the panel that editing lays over the cell, while EditControl() names the widget
// inside it that takes the focus, here the line edit. The panel exists before any edit but stays
// hidden until one starts.
TEST(ButtonEditCell, TheControlIsAPanelWithTheEditAndTheButton)
{
    Plan p({QStringLiteral("text")});
    p.paint();
    EXPECT_NE(p.cellAs<TPMXTreeButtonEditCell>(0), nullptr);
    QWidget *panel = p.type->Control();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(p.type->EditControl(), p.type->lineEdit());
    EXPECT_EQ(p.type->Button()->text(), QStringLiteral("..."));
    EXPECT_FALSE(panel->isVisible());
    EditChart chart;
    ASSERT_TRUE(chart.startEditing(p.cell(0)));
    EXPECT_EQ(panel->parentWidget(), &chart);
    QLineEdit *edit = p.type->lineEdit();
    QPushButton *button = p.type->Button();
    EXPECT_EQ(edit->parentWidget(), panel);
    // The button takes the last 20 pixels of the width and the edit takes the rest: in a panel 100
    // wide the edit covers x 0 to 79 and the button x 80 to 99.
    EXPECT_EQ(edit->geometry(), QRect(0, 0, panel->width() - 20, panel->height()));
    EXPECT_EQ(button->geometry(), QRect(panel->width() - 20, 0, 20, panel->height()));
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("text"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    QTest::keyClicks(edit, QStringLiteral("!"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(chart.editing());
    EXPECT_FALSE(panel->isVisible());
    // Typing appends, since opening the edit leaves the cursor behind the text with nothing
    // selected, and Esc keeps the value: "text" plus "!" gives "text!".
    EXPECT_EQ(p.cell(0)->Text(), QStringLiteral("text!"));
    EXPECT_EQ(chart.stack.UndoOperationCount(), 1);
}

TEST(ButtonEditCell, AClickFiresTheDataSourceThenTheTypeThenEndsEditing)
{
    Plan p({QStringLiteral("before")});
    p.paint();
    TPMXDataSource ds;
    EditChart chart;
    chart.dataSource = &ds;
    std::vector<QString> order;
    ds.onTreeCellButtonClicked = [&](TPMXGanttObject *sender) {
        EXPECT_EQ(sender, p.cell(0));
        EXPECT_TRUE(chart.editing()) << "still editing";
        order.push_back(QStringLiteral("data source"));
    };
    // This handler still runs inside the edit, so the text it puts into the line edit is what
    // finishing the edit stores in the cell.
    p.type->OnClick = [&](TPMXTreeButtonEditCell *target) {
        EXPECT_EQ(target, p.cell(0));
        order.push_back(QStringLiteral("type"));
        // What an application does: put a chosen value into the cell.
        p.type->lineEdit()->setText(QStringLiteral("chosen"));
    };
    ASSERT_TRUE(chart.startEditing(p.cell(0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.type->lineEdit()->hasFocus(); }));
    QTest::mouseClick(p.type->Button(), Qt::LeftButton);
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("data source"), QStringLiteral("type")}));
    EXPECT_FALSE(chart.editing());
    EXPECT_FALSE(p.type->Control()->isVisible());
    EXPECT_EQ(p.cell(0)->Text(), QStringLiteral("chosen"));
    EXPECT_EQ(chart.stack.UndoOperationCount(), 1);
    // One undo leads from "chosen" straight back to "before": the text set by the handler and the
    // end of the edit form a single entry.
    ASSERT_TRUE(chart.stack.undo());
    EXPECT_EQ(p.cell(0)->Text(), QStringLiteral("before"));
    // The next edit's click fires once, not once per edit so far.
    order.clear();
    ASSERT_TRUE(chart.startEditing(p.cell(0)));
    QTest::mouseClick(p.type->Button(), Qt::LeftButton);
    // One call for each of the two handlers. Had the second edit connected the button a second
    // time, one click would run both twice and leave 4.
    EXPECT_EQ(order.size(), 2u);
}

TEST(ButtonEditCell, SetTextFillsTheLineEditAndTheKindIsStored)
{
    Plan p({QStringLiteral("a"), QStringLiteral("b")});
    // The text reaches the type's line edit even when no edit is open. The cell now holds "shown"
    // in place of "b", which the comparison and the stored text below rely on.
    p.cellAs<TPMXTreeButtonEditCell>(1)->SetText(QStringLiteral("shown"));
    EXPECT_EQ(p.type->lineEdit()->text(), QStringLiteral("shown"));
    EXPECT_TRUE(p.type->canSort());
    EXPECT_TRUE(p.cell(0)->lessThan(p.cell(1)));
    RowsRoundTrip rt;
    TPMXTreeNode *root = rt.run(p.root);
    ASSERT_NE(root, nullptr);
    const QString id = p.cell(1)->getUID();
    EXPECT_EQ(rt.read(id, QStringLiteral("typeID")), QStringLiteral("Tree Button Edit Cell"));
    // The cell's section holds the identifier of its type's section under dataType, so reading the
    // kind's typeID takes two steps.
    EXPECT_EQ(rt.read(rt.read(id, QStringLiteral("dataType")), QStringLiteral("typeID")),
              QStringLiteral("Button Edit Type"));
    auto *c = dynamic_cast<TPMXTreeButtonEditCell *>(root->getRow(1)->getCell(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text(), QStringLiteral("shown"));
    EXPECT_NE(dynamic_cast<TPMXTreeButtonEditCellType *>(c->DataType()), nullptr);
}

} // namespace
