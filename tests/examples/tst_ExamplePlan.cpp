// The example plan "Office move": the checked-in file is what the program
// writes, and as loaded from it the plan keeps all its links, starts every
// task on a working day and reads as a plan (scales, columns, legend, PERT
// names).

#include "ExamplePlan.h"

#include "pmxTableOperations.h"
#include "TestFiles.h"
#include "pmxBarConnection.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxLegend.h"
#include "pmxLegendCell.h"
#include "pmxLegendRow.h"
#include "pmxPertBar.h"
#include "pmxPertBarSection.h"
#include "pmxTaskBar.h"
#include "pmxTextArranger.h"
#include "pmxTextSettings.h"
#include "pmxTimeScale.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// The fixture loads this file and the first test compares it byte for byte, so a change to the
// plan has to reach both the writing code and this file.
const QString kCheckedIn = QStringLiteral(PMX_EXAMPLES_DIR "/plans/office-move.ini");

// The checked-in plan, loaded as the planner loads it.
class ExamplePlanTest : public ::testing::Test {
protected:
    // The pointers are taken only after the load is known to have worked. A failed ASSERT here
    // returns at once, and gtest then does not run the test's body, so no test sees them null for
    // that reason.
    void SetUp() override
    {
        ds.setStorage(QStringLiteral("file://") + kCheckedIn);
        ASSERT_FALSE(ds.storage().isEmpty()) << "the checked-in plan does not load";
        doc = ds.root();
        tree = ds.Tree();
        table = ds.Table();
        calendar = ds.Calendar();
    }

    // Task bars with their rows.
    std::vector<std::pair<int, TPMXTaskBar *>> taskBars() const
    {
        // The row index is kept beside each bar because the tree, the table and the calendar are
        // all asked by it. Bars of another kind fail the cast and are left out.
        std::vector<std::pair<int, TPMXTaskBar *>> out;
        for (int r = 0; r < table->countRows(); ++r)
            for (TPMXGanttBar *b : table->getRow(r)->BarList())
                if (auto *t = dynamic_cast<TPMXTaskBar *>(b))
                    out.emplace_back(r, t);
        return out;
    }

    // The pointers below are obtained from this data source and are not deleted here; gtest makes
    // a new fixture, and so a new load, for each test.
    TPMXDataSource ds;
    TPMXGanttDocument *doc = nullptr;
    TPMXTreeGrid *tree = nullptr;
    TPMXGanttTable *table = nullptr;
    TPMXDocumentCalendar *calendar = nullptr;
};

} // namespace

// Two writes to different names must give equal bytes, so neither the file name nor an earlier run
// may leak into the content. Only then does comparing one of them with the checked-in file mean
// anything.
TEST(ExamplePlanFile, IsWhatTheProgramWritesAndWritingIsRepeatable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.ini"));
    const QString b = dir.filePath(QStringLiteral("b.ini"));
    ASSERT_EQ(writeExamplePlan(QStringLiteral("file://") + a), QString());
    ASSERT_EQ(writeExamplePlan(QStringLiteral("file://") + b), QString());
    EXPECT_EQ(readAll(a), readAll(b));
    EXPECT_TRUE(readAll(a) == readAll(kCheckedIn))
        << "examples/plans/office-move.ini is not what tarveno-example-plan writes: write it anew";
    // The draft's name is the whole target name with a suffix, here "a.ini.draft.ini"; it must be
    // gone once the write has returned.
    EXPECT_FALSE(QFile::exists(a + QStringLiteral(".draft.ini")));
}

TEST(ExamplePlanFile, AStorageThatKeepsNothingIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty answer means success and a text means failure, so the ".txt" target has to give a
    // text. The folder check after it shows that a refusal leaves neither the target nor a draft
    // behind.
    EXPECT_FALSE(writeExamplePlan(QStringLiteral("file://") + dir.filePath(QStringLiteral("plan.txt"))).isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ExamplePlanTest, EveryTaskStartsOnAWorkingDayAndMeetsAllItsLinks)
{
    const auto bars = taskBars();
    // The exact count also guards the loop below, which would pass without checking a thing if no
    // bars were found.
    ASSERT_EQ(bars.size(), 34u);
    for (const auto &[row, bar] : bars) {
        SCOPED_TRACE(tree->getCellStringValue(row, 1).toStdString());
        EXPECT_TRUE(calendar->isWorking(bar->getStartDate(), row, tmDay));
        // The calendar gives back the date it was asked about when work can start right then, so
        // equality means the start needs no shift.
        EXPECT_DOUBLE_EQ(calendar->findFirstEffective(bar->getStartDate()), bar->getStartDate());
        EXPECT_GT(bar->getEndDate(), bar->getStartDate());
    }
    ASSERT_GT(doc->countConnections(), 30);
    for (int i = 0; i < doc->countConnections(); ++i) {
        TPMXBarConnection *c = doc->getConnection(i);
        EXPECT_EQ(c->findViolationOffset(), 0.0) << "link " << i;
        // Checked apart from the violation offset: the bar a link comes from ends no later than
        // the bar it goes to starts, and touching is allowed.
        EXPECT_LE(c->getFromBar()->getEndDate(), c->getToBar()->getStartDate()) << "link " << i;
    }

    // Nothing to repair: an edit moves only what it touches.
    std::vector<TDateTime> starts;
    // The starts are copied before the repair runs, since the bars are held by pointer and a moved
    // bar would otherwise be compared with itself.
    for (const auto &[row, bar] : bars)
        starts.push_back(bar->getStartDate());
    auto repairs = pmxops::resolveDistanceViolations(doc, nullptr);
    // No result and an empty one both count as nothing to repair. The loop after it also catches a
    // bar that was moved without being reported.
    EXPECT_TRUE(!repairs || repairs->empty());
    for (std::size_t i = 0; i < bars.size(); ++i)
        EXPECT_DOUBLE_EQ(bars[i].second->getStartDate(), starts[i]);
}

TEST_F(ExamplePlanTest, ReadsAsAPlan)
{
    // Weeks above days, high enough to read.
    ASSERT_EQ(doc->getScalesCount(), 2);
    EXPECT_EQ(doc->getTimeScale(0)->getRelativeTM(), 1);
    EXPECT_EQ(doc->getTimeScale(0)->getTimeMode(), tmWeek);
    EXPECT_EQ(doc->getTimeScale(1)->getTimeMode(), tmDay);
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(doc->getTimeScale(i)->getHeight(), 16);
        EXPECT_GE(doc->getTimeScale(i)->getFontSize(), 8);
    }

    // Number, name, start and finish; every name fits its column.
    ASSERT_EQ(tree->colsCount(), 4);
    const char *titles[] = {"No.", "Task", "Start", "Finish"};
    int columns = 0;
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(tree->header()->getHeaderCell(c)->title(), QString::fromLatin1(titles[c]));
        columns += tree->getCellWidth(c);
    }
    // The four column widths together may not exceed the tree's width, or the last column would be
    // cut off.
    EXPECT_GE(tree->width(), columns);
    ASSERT_EQ(tree->rowsCount(), 39);
    for (int r = 0; r < tree->rowsCount(); ++r) {
        TPMXTreeCell *name = tree->getCell(r, 1);
        ASSERT_NE(name->TextArranger(), nullptr);
        EXPECT_LE(name->TextArranger()->getTextWidth(name->Text()), tree->getCellWidth(1)) << r;
    }

    // The PERT nodes carry the task names, and no two share a place.
    QSet<QPair<int, int>> places;
    for (const auto &[row, bar] : taskBars()) {
        auto *node = dynamic_cast<TPMXPertBar *>(table->getRow(row)->pertNode());
        ASSERT_NE(node, nullptr) << row;
        ASSERT_NE(node->MainSection(), nullptr);
        EXPECT_EQ(node->MainSection()->Text(), tree->getCellStringValue(row, 1));
        // Looked up before the insert, because afterwards each node would find its own place. Both
        // coordinates count: (10, 20) and (10, 60) are two places.
        EXPECT_FALSE(places.contains({node->X(), node->Y()})) << row;
        places.insert({node->X(), node->Y()});
    }

    // The legend names the bar kinds and shows the calendar's colours.
    TPMXLegend *legend = ds.Legend();
    ASSERT_NE(legend, nullptr);
    ASSERT_EQ(legend->rowsCount(), 2);
    QStringList texts;
    QList<TColor> swatches;
    for (int r = 0; r < legend->rowsCount(); ++r)
        for (int c = 0; c < legend->getRow(r)->cellsCount(); ++c) {
            TPMXLegendCell *cell = legend->getRow(r)->getCell(c);
            // A legend cell without text is taken as a colour swatch, any other as a label.
            if (cell->Text().isEmpty())
                swatches << cell->getTextSettings()->GetColor();
            else
                texts << cell->Text();
        }
    for (const char *t : {"Task", "Critical path", "Weekend", "Public holiday"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(t))) << t;
    for (const char *category : {"Weekends", "Holidays"}) {
        // The expected colour is read from the calendar by category name, so a new colour there
        // must show in the legend too, with no colour value repeated in this test.
        IPMXDateCategory *cat = calendar->getDateCategory(calendar->getCategoryIndexByName(QString::fromLatin1(category)));
        ASSERT_NE(cat, nullptr);
        EXPECT_TRUE(swatches.contains(cat->getColor())) << category;
    }
}
