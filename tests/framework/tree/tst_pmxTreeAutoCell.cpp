// Automatic cells: the values each kind derives from the chart row at a
// paint, their comparisons, the header-click rule, the default editor, and
// the stored form of cells and kinds in a save and load round trip.

#include "pmxTreeAutoCell.h"

#include "GermanShortDates.h"

#include "IniFile.h"
#include "pmxPlanKinds.h"
#include "TreeInvariants.h"
#include "pmxCanvasVC.h"
#include "pmxFakeBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxMedia.h"
#include "pmxTextSettings.h"
#include "pmxTreeAutoCellEndDate.h"
#include "pmxTreeAutoCellNumber.h"
#include "pmxTreeAutoCellStartDate.h"
#include "pmxPertBar.h"
#include "pmxPertBarSection.h"
#include "pmxTreeAutoCellTaskName.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

constexpr TDateTime kMar3 = 41701.0; // Monday 3 March 2014

// Columns: number, start date, end date, task name.
struct AutoPlan : TreePlan {
    AutoPlan()
    {
        number = make<TPMXTreeAutoCellNumber>();
        start = make<TPMXTreeAutoCellStartDate>();
        end = make<TPMXTreeAutoCellEndDate>();
        name = make<TPMXTreeAutoCellTaskNameType>();
        addColumn(number, QStringLiteral("No"));
        addColumn(start, QStringLiteral("Start"));
        addColumn(end, QStringLiteral("End"));
        addColumn(name, QStringLiteral("Task"));
    }
    void paint()
    {
        QImage img(600, 400, QImage::Format_RGB32);
        TCanvas canvas(&img);
        TPMXCanvasVC vc(&canvas);
        vc.setVisibleArea(TRect{0, 0, 600, 400});
        root->getDrawer(vtGanttGraph)->Draw(vc);
    }
    QString text(int r, int c) { return row(r)->getCell(c)->Text(); }
    // The tree saved to an INI file.
    void save(const QString &path)
    {
        TPMXINIFIle media(path);
        media.beginSave();
        TPMXEntityFactory f{pmxPlanKinds()};
        f.saveObject(QStringLiteral("root"), media, root);
        media.flush();
    }
    TPMXFakeBar *bar(int r, TDateTime s, TDateTime e)
    {
        auto *b = make<TPMXFakeBar>(s, e, r);
        chartRow(r)->AddBar(b);
        return b;
    }
    TPMXTreeAutoCellNumber *number;
    TPMXTreeAutoCellStartDate *start;
    TPMXTreeAutoCellEndDate *end;
    TPMXTreeAutoCellTaskNameType *name;
};

TEST(AutoCell, EveryColumnMakesAutomaticCells)
{
    AutoPlan p;
    p.addRow(nullptr);
    for (int c = 0; c < 4; ++c)
        EXPECT_NE(dynamic_cast<TPMXTreeAutoCell *>(p.row(0)->getCell(c)), nullptr) << c;
    EXPECT_EQ(p.row(0)->getCell(0)->DataTypeClass(), nullptr);
}

TEST(AutoCell, DatesOfTheRowsBars)
{
    AutoPlan p;
    for (int i = 0; i < 3; ++i)
        p.addRow(nullptr);
    p.bar(1, kMar3, kMar3 + 2);          // 3 to 5 March
    p.bar(2, kMar3 + 4, kMar3 + 7);      // ends on 10 March
    p.bar(2, kMar3 + 1, kMar3 + 6);      // ends on 9 March, starts 4 March
    p.paint();
    EXPECT_EQ(p.text(0, 1), QString()) << "a row without bars shows no dates";
    EXPECT_EQ(p.text(0, 2), QString());
    EXPECT_EQ(p.text(1, 1), QStringLiteral("03.03.2014"));
    EXPECT_EQ(p.text(1, 2), QStringLiteral("04.03.2014"));
    EXPECT_EQ(p.text(2, 1), QStringLiteral("04.03.2014"));
    EXPECT_EQ(p.text(2, 2), QStringLiteral("09.03.2014"));
    // A row without bars (value 0) sorts before every row with bars.
    EXPECT_TRUE(p.start->lessThan(p.chartRow(0), p.chartRow(1)));
    EXPECT_FALSE(p.start->lessThan(p.chartRow(1), p.chartRow(0)));
    EXPECT_TRUE(p.end->lessThan(p.chartRow(1), p.chartRow(2)));
    // Equal values compare neither way (the sort keeps their order).
    p.bar(0, kMar3, kMar3 + 2);
    EXPECT_FALSE(p.start->lessThan(p.chartRow(0), p.chartRow(1)));
    EXPECT_FALSE(p.start->lessThan(p.chartRow(1), p.chartRow(0)));
    // The cell's comparison goes through its type and chart rows.
    EXPECT_TRUE(p.row(1)->getCell(2)->lessThan(p.row(2)->getCell(2)));
    EXPECT_FALSE(p.row(1)->getCell(2)->lessThan(nullptr));
}

TEST(AutoCell, NumbersFollowTheTreesNumberingMode)
{
    AutoPlan p;
    TPMXTreeNode *a = p.addRow(nullptr);
    p.addRow(a);
    p.addRow(a);
    p.addRow(nullptr);
    p.paint();
    EXPECT_EQ(p.text(2, 0), QStringLiteral("1.2."));
    EXPECT_EQ(p.text(3, 0), QStringLiteral("2."));
    p.grid->setContinuousNumbering(true);
    p.paint();
    EXPECT_EQ(p.text(2, 0), QStringLiteral("3."));
    EXPECT_EQ(p.text(3, 0), QStringLiteral("4."));
    EXPECT_TRUE(p.number->lessThan(p.chartRow(0), p.chartRow(3)));
    EXPECT_FALSE(p.number->lessThan(p.chartRow(3), p.chartRow(3)));
}

TEST(AutoCell, OnlyTheNumberColumnCannotBeSortedByAClick)
{
    AutoPlan p;
    EXPECT_FALSE(p.number->canSort());
    EXPECT_TRUE(p.start->canSort());
    EXPECT_TRUE(p.end->canSort());
    EXPECT_TRUE(p.name->canSort());
    EXPECT_EQ(p.number->Control(), nullptr);
    EXPECT_FALSE(p.start->ReadOnly());
}

TEST(AutoCell, TaskNamesComeFromThePertNodes)
{
    AutoPlan p;
    for (int i = 0; i < 3; ++i)
        p.addRow(nullptr);
    p.paint();
    EXPECT_EQ(p.text(0, 3), QString()) << "no node: no name";
    // Rows without a node first, then the nodes' main-section texts by code
    // units.
    auto node = [&](const char *name) {
        auto *n = p.make<TPMXPertBar>(0, 0, nullptr);
        n->MainSection()->setText(QString::fromLatin1(name));
        return n;
    };
    p.chartRow(1)->setPertNode(node("beta"));
    p.chartRow(2)->setPertNode(node("Alpha"));
    p.paint();
    EXPECT_EQ(p.text(1, 3), QStringLiteral("beta"));
    EXPECT_EQ(p.text(2, 3), QStringLiteral("Alpha"));
    EXPECT_TRUE(p.name->lessThan(p.chartRow(0), p.chartRow(1)));
    EXPECT_FALSE(p.name->lessThan(p.chartRow(1), p.chartRow(0)));
    EXPECT_TRUE(p.name->lessThan(p.chartRow(2), p.chartRow(1))) << "'A' before 'b'";
    EXPECT_FALSE(p.name->lessThan(p.chartRow(0), p.chartRow(0)));
}

TEST(AutoCell, TheDefaultEditorOpensNothing)
{
    AutoPlan p;
    p.addRow(nullptr);
    std::unique_ptr<TPMXObjectEditorIntf> e = p.row(0)->getCell(1)->CreateEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->edit(p.row(0)->getCell(1)), nullptr);
    EXPECT_TRUE(e->IsModal());
    EXPECT_FALSE(p.row(0)->getCell(1)->Edited());
}

// Sorting by the end-date column moves the chart rows (with their bars)
// along, and equal dates keep their order.
TEST(AutoCell, SortByEndDateMovesChartRowsAlong)
{
    AutoPlan p;
    for (int i = 0; i < 4; ++i)
        p.addRow(nullptr);
    const TDateTime ends[] = {kMar3 + 9, kMar3 + 3, kMar3 + 9, kMar3 + 5};
    std::vector<TPMXGanttRow *> chart;
    for (int i = 0; i < 4; ++i) {
        p.bar(i, kMar3, ends[i]);
        chart.push_back(p.chartRow(i));
    }
    p.root->sort(2, sortAscending);
    EXPECT_TREE_OK(*p.grid);
    EXPECT_EQ(p.chartRow(0), chart[1]);
    EXPECT_EQ(p.chartRow(1), chart[3]);
    EXPECT_EQ(p.chartRow(2), chart[0]) << "equal ends keep their order";
    EXPECT_EQ(p.chartRow(3), chart[2]);
    p.paint();
    EXPECT_EQ(p.text(0, 2), QStringLiteral("05.03.2014"));
    EXPECT_EQ(p.text(0, 0), QStringLiteral("1."));
}

// ---------------------------------------------------------------------------
TEST(AutoCell, SaveAndLoadRoundTrip)
{
    AutoPlan p;
    TPMXTreeNode *a = p.addRow(nullptr);
    p.addRow(a);
    p.bar(1, kMar3, kMar3 + 2);
    p.paint();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cells.ini"));
    p.save(path);
    TPMXINIFIle media(path);
    // The stored keys of a cell and its kind.
    TPMXTreeCell *saved = p.row(1)->getCell(1);
    const QString id = saved->getUID();
    EXPECT_EQ(media.readStr(id, QStringLiteral("typeID"), QString()), QStringLiteral("Tree Auto Cell"));
    EXPECT_EQ(media.readStr(id, QStringLiteral("text"), QString()), QStringLiteral("03.03.2014"));
    const QString typeId = media.readStr(id, QStringLiteral("dataType"), QString());
    EXPECT_EQ(media.readStr(typeId, QStringLiteral("typeID"), QString()), QStringLiteral("Tree AutoCellType.StartDate"));
    EXPECT_FALSE(media.readStr(id, QStringLiteral("rowSettings"), QString()).isEmpty());
    const QString ids[] = {p.number->getUID(), p.end->getUID(), p.name->getUID()};
    const char *kinds[] = {"Tree AutoCellType.Number", "Tree AutoCellType.EndDate", "AutoCellType.TaskName"};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(media.readStr(ids[k], QStringLiteral("typeID"), QString()), QString::fromLatin1(kinds[k]));

    TPMXEntityFactory f{pmxPlanKinds()};
    auto *loaded = dynamic_cast<TPMXTreeNode *>(f.loadObject(QStringLiteral("root"), media, nullptr));
    ASSERT_NE(loaded, nullptr);
    loaded->setIndexes(0);
    ASSERT_TREE_OK(loaded, nullptr);
    TPMXTreeRow *r0 = loaded->getRow(0);
    TPMXTreeRow *r1 = loaded->getRow(1);
    ASSERT_EQ(r1->cellsCount(), 4);
    auto *c = dynamic_cast<TPMXTreeAutoCell *>(r1->getCell(1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text(), QString()) << "the stored text is computed again at the next paint";
    EXPECT_NE(dynamic_cast<TPMXTreeAutoCellStartDate *>(c->DataType()), nullptr);
    EXPECT_EQ(r0->getCell(1)->DataType(), c->DataType()) << "a column's cells share one loaded type";
    EXPECT_NE(dynamic_cast<TPMXTreeAutoCellTaskNameType *>(r1->getCell(3)->DataType()), nullptr);
    EXPECT_TRUE(c->WordWrap());
    ASSERT_NE(c->RowSettings(), nullptr);
    ASSERT_NE(c->ColSettings(), nullptr);
    EXPECT_EQ(c->ColSettings()->width(), 100);
    // A loaded cell draws with its own loaded settings: the row's settings
    // no longer change it.
    ASSERT_NE(c->treeTextSettings(), nullptr);
    EXPECT_EQ(c->treeTextSettings()->RowSettings, c->RowSettings());
    r1->settings()->setColor(0x00FF00);
    EXPECT_EQ(c->treeTextSettings()->GetColor(), TColor(0xEFDAC5));
}

} // namespace

// A save writes what the cells show now, as their next paint draws it, not
// what they showed at their last paint (or nothing for a row never drawn):
// a plan changed, undone or sorted saves its dates as it stands.
TEST(AutoCell, ASaveWritesWhatTheCellsShowNow)
{
    AutoPlan p;
    for (int i = 0; i < 2; ++i)
        p.addRow(nullptr);
    TPMXFakeBar *b = p.bar(1, kMar3, kMar3 + 2);
    QTemporaryDir dir;
    int n = 0;
    const auto savedText = [&](int r, int c) {
        const QString path = dir.filePath(QStringLiteral("cells%1.ini").arg(n++));
        p.save(path);
        TPMXINIFIle media(path);
        return media.readStr(p.row(r)->getCell(c)->getUID(), QStringLiteral("text"), QStringLiteral("-"));
    };
    EXPECT_EQ(savedText(1, 1), QStringLiteral("03.03.2014")) << "never drawn";
    EXPECT_EQ(savedText(1, 2), QStringLiteral("04.03.2014"));
    EXPECT_EQ(savedText(0, 1), QString()) << "a row without bars shows no dates";
    p.paint();
    b->setStartDate(kMar3 + 1);
    b->setEndDate(kMar3 + 4);
    EXPECT_EQ(savedText(1, 1), QStringLiteral("04.03.2014")) << "the save wrote the last paint's text";
    EXPECT_EQ(savedText(1, 2), QStringLiteral("06.03.2014"));
}
