// The date-and-time column: the text follows the type's NoTime, the panel
// with its two pickers over the cell (the time picker in the right half
// unless NoTime), editing with real keys, sorting and the stored form.

#include "pmxTreeDateTimeCell.h"

#include "GermanShortDates.h"

#include "pmxPlanKinds.h"
#include "SpinEditCells.h"
#include "pmxTreeSpinCell.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

using Plan = KindPlan<TPMXTreeDateTimeCellType>;

// 3 March 2014, 14:30.
const TDateTime kDate = 41701 + 14.5 / 24;

TEST(DateTimeCell, TheTextFollowsNoTime)
{
    Plan p;
    auto *c = p.cellAs<TPMXTreeDateTimeCell>(0);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(p.type->NoTime()) << "a new type shows the time";
    // kDate is day 41701 plus 14.5 / 24 of a day, so the whole part gives 03.03.2014 and the
    // fraction gives 14:30.
    c->SetDate(kDate);
    EXPECT_EQ(c->Text(), QStringLiteral("03.03.2014 14:30"));
    EXPECT_FALSE(c->NoTime());
    p.type->setNoTime(true);
    // The date is set again after the switch so that the text is made anew under the type's new
    // setting.
    c->SetDate(kDate);
    EXPECT_EQ(c->Text(), QStringLiteral("03.03.2014"));
    EXPECT_TRUE(c->NoTime());
    // NoTime shortens the text only; the value still carries the fraction for 14:30.
    EXPECT_DOUBLE_EQ(c->Date(), kDate);
}

TEST(DateTimeCell, WithTimeThePickersShareTheCell)
{
    Plan p;
    p.paint();
    auto *c = p.cellAs<TPMXTreeDateTimeCell>(0);
    c->SetDate(kDate);
    EditChart chart;
    ASSERT_TRUE(chart.startEditing(c));
    QWidget *panel = p.type->Control();
    QDateTimeEdit *date = p.type->DateEditor();
    QDateTimeEdit *time = p.type->TimeEditor();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->parentWidget(), &chart);
    // Both halves use the integer w / 2, so with an odd width the last pixel column belongs to
    // neither picker: 101 gives two pickers of 50.
    const int w = panel->width();
    EXPECT_EQ(date->geometry(), QRect(0, 0, w / 2, panel->height()));
    EXPECT_EQ(time->geometry(), QRect(w / 2, 0, w / 2, panel->height()));
    EXPECT_TRUE(time->isVisible());
    EXPECT_EQ(date->date(), QDate(2014, 3, 3));
    EXPECT_EQ(time->time(), QTime(14, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return time->hasFocus(); })) << "the time picker is focused last";
    // Moving between the pickers is not leaving the panel.
    date->setFocus(Qt::TabFocusReason);
    // The date picker takes the focus from the time picker here. If that counted as leaving, the
    // edit would end before the new values below are set.
    EXPECT_TRUE(chart.editing());
    date->setDate(QDate(2015, 1, 2));
    time->setTime(QTime(8, 15));
    // Return in one picker ends the edit for both: the time set in the other picker is taken over
    // too.
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_FALSE(chart.editing());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(date->isVisible());
    EXPECT_EQ(c->Text(), QStringLiteral("02.01.2015 08:15"));
    // Date and time are recorded as one operation, so a single undo brings back both parts.
    EXPECT_EQ(chart.stack.UndoOperationCount(), 1);
    ASSERT_TRUE(chart.stack.undo());
    EXPECT_DOUBLE_EQ(c->Date(), kDate);
    EXPECT_EQ(c->Text(), QStringLiteral("03.03.2014 14:30"));
}

TEST(DateTimeCell, WithNoTimeOnlyTheDateIsEditedAndTheTimeKept)
{
    Plan p;
    p.type->setNoTime(true);
    p.paint();
    auto *c = p.cellAs<TPMXTreeDateTimeCell>(0);
    c->SetDate(kDate);
    EditChart chart;
    // A second widget on the chart, there to take the focus away from the panel. The chart is its
    // parent and deletes it.
    auto *other = new QLineEdit(&chart);
    other->setGeometry(300, 260, 80, 20);
    other->show();
    ASSERT_TRUE(chart.startEditing(c));
    QWidget *panel = p.type->Control();
    QDateTimeEdit *date = p.type->DateEditor();
    // Without a time picker the date picker takes the whole width instead of the left half.
    EXPECT_EQ(date->geometry(), QRect(0, 0, panel->width(), panel->height()));
    EXPECT_FALSE(p.type->TimeEditor()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return date->hasFocus(); }));
    date->setDate(QDate(2014, 3, 10));
    // Leaving the panel ends editing.
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chart.editing(); }));
    // 3 March to 10 March adds seven whole days. The fraction for 14:30 comes from the old value,
    // since no time picker was shown to supply it.
    EXPECT_DOUBLE_EQ(c->Date(), kDate + 7) << "the time part stays";
    EXPECT_EQ(c->Text(), QStringLiteral("10.03.2014"));
}

TEST(DateTimeCell, LessThan)
{
    TPMXTreeDateTimeCell a, b, a2;
    a.SetDate(10);
    b.SetDate(11);
    a2.SetDate(10);
    EXPECT_TRUE(a.lessThan(&b));
    EXPECT_FALSE(b.lessThan(&a));
    // For equal dates exactly one of the two directions answers true, so a caller cannot detect
    // equality by finding both of them false.
    EXPECT_NE(a.lessThan(&a2), a2.lessThan(&a));
    TPMXTreeSpinCell other;
    // A cell of another kind has no date to compare with, and the date cell then answers that it
    // comes first.
    EXPECT_TRUE(a.lessThan(&other));
    EXPECT_TRUE(TPMXTreeDateTimeCellType().canSort());
}

TEST(DateTimeCell, SaveAndLoadKeepNoTime)
{
    for (bool noTime : {false, true}) {
        Plan p({QString(), QString()});
        p.type->setNoTime(noTime);
        p.cellAs<TPMXTreeDateTimeCell>(0)->SetDate(kDate);
        RowsRoundTrip rt;
        TPMXTreeNode *root = rt.run(p.root);
        ASSERT_NE(root, nullptr);
        const QString id = p.cell(0)->getUID();
        EXPECT_EQ(rt.read(id, QStringLiteral("typeID")), QStringLiteral("Tree Date Time Cell"));
        // The cell's section names its type's section under "dataType", and the setting is stored
        // there, not with the cell.
        EXPECT_EQ(rt.read(rt.read(id, QStringLiteral("dataType")), QStringLiteral("noTime")),
                  noTime ? QStringLiteral("1") : QStringLiteral("0"));
        auto *c = dynamic_cast<TPMXTreeDateTimeCell *>(root->getRow(0)->getCell(0));
        ASSERT_NE(c, nullptr);
        EXPECT_DOUBLE_EQ(c->Date(), kDate);
        EXPECT_EQ(c->NoTime(), noTime);
        EXPECT_EQ(c->Text(), noTime ? QStringLiteral("03.03.2014") : QStringLiteral("03.03.2014 14:30"));
        // Both rows had one type before saving and must share one object after loading, or a later
        // setNoTime would reach only one of them.
        EXPECT_EQ(c->DataType(), root->getRow(1)->getCell(0)->DataType());
    }
}

TEST(DateTimeCell, ATypeStoredWithoutNoTimeShowsDatesOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    {
        // The writer lives in its own block, so it is gone before the same path is opened for
        // reading below.
        TPMXINIFIle out(path);
        out.beginSave();
        out.setStrProperty(QStringLiteral("c"), QStringLiteral("typeID"), QStringLiteral("Tree Date Time Cell"));
        out.setStrProperty(QStringLiteral("c"), QStringLiteral("dataType"), QStringLiteral("t"));
        out.setRealProperty(QStringLiteral("c"), QStringLiteral("date"), kDate);
        // The type's section gets no "noTime" value. Loading then takes true, whereas a type made
        // in code starts with false.
        out.setStrProperty(QStringLiteral("t"), QStringLiteral("typeID"), QStringLiteral("Date Time Type"));
        out.flush();
    }
    TPMXINIFIle media(path);
    TPMXEntityFactory f{pmxPlanKinds()};
    auto *c = dynamic_cast<TPMXTreeDateTimeCell *>(f.loadObject(QStringLiteral("c"), media, nullptr));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->NoTime());
    EXPECT_EQ(c->Text(), QStringLiteral("03.03.2014"));
}

// A plan file may give a column a type of another kind. The cell's editor
// then neither fills nor reads that kind's control, and an edit keeps the
// cell's value: a date cell under a spin type (its text, set again with the
// value, is the date alone, as without a date-time type), a spin cell under
// a date type.
TEST(DateTimeCell, UnderATypeOfAnotherKindAnEditLeavesTheCellAsItWas)
{
    {
        Plan p;
        auto *c = p.cellAs<TPMXTreeDateTimeCell>(0);
        c->SetDate(kDate);
        // Replaces only the data type; the row and column settings are handed back as they were.
        c->setLoadedParts(c->RowSettings(), c->ColSettings(), p.make<TPMXTreeSpinCellType>());
        p.paint();
        EditChart chart;
        // The result is not checked: whether or not an editor opens, stopping must leave the chart
        // idle and the value unchanged.
        chart.startEditing(c);
        chart.Notify(stopEditing, 0, 0);
        EXPECT_FALSE(chart.editing());
        EXPECT_DOUBLE_EQ(c->Date(), kDate);
        EXPECT_EQ(c->Text(), QStringLiteral("03.03.2014"));
    }
    {
        KindPlan<TPMXTreeSpinCellType> p;
        auto *c = p.cellAs<TPMXTreeSpinCell>(0);
        c->SetNumber(5);
        c->setLoadedParts(c->RowSettings(), c->ColSettings(), p.make<TPMXTreeDateTimeCellType>());
        p.paint();
        // Taken after the type was exchanged, so the comparison below covers the edit alone and
        // not the exchange.
        const QString shown = c->Text();
        EditChart chart;
        chart.startEditing(c);
        chart.Notify(stopEditing, 0, 0);
        EXPECT_FALSE(chart.editing());
        EXPECT_EQ(c->Number(), 5);
        EXPECT_EQ(c->Text(), shown);
    }
}

} // namespace
