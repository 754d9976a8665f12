// Dates at the edges of what a plan holds: the example plan moved before 30
// December 1899 (negative dates) keeps its groups' spans and its print
// range, and a change that would give a bar a date the file cannot keep
// (past 31 December 9999, before 1 January 1) is refused, so that what is
// saved loads back as it was.

#include "pmxDataSource.h"

#include "DataSourceFixture.h"
#include "HostilePlanTools.h"
#include "TestFiles.h"
#include "pmxBarConnection.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxSummaryBar.h"
#include "pmxTaskBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Compares plans before and after a shift in time, and asks for changes that cross either end of
// the range given here. The first fixture loads plan files and expects them to load whole and
// without warnings. The second builds on it with two linked tasks made in memory, the later one
// ending exactly on the last day. After a refusal the undo count, the bar's dates and the dates
// read back from a saved file are compared, so a change applied in part would show.
constexpr double kLastDay = 2958465.0;   // 31 December 9999
constexpr double kFirstDay = -693593.0;  // 1 January 1

struct Span {
    double start, end;
    friend bool operator==(const Span &, const Span &) = default;
};

// Rows without a summary bar are skipped, so an index into the result counts groups in row order
// and is not a row number.
std::vector<Span> groupSpans(TPMXDataSource &ds)
{
    std::vector<Span> spans;
    TPMXGanttTable &t = *ds.Table();
    for (int r = 0; r < t.countRows(); ++r)
        if (TPMXSummaryBar *s = t.getRow(r)->getBarOfKind<TPMXSummaryBar>(0))
            spans.push_back({s->getStartDate(), s->getEndDate()});
    return spans;
}

class DataSourceDates : public DataSourceTest {
protected:
    // The checks are EXPECT and not ASSERT because a fatal assertion needs a function that returns
    // void, and this one returns the plan.
    std::unique_ptr<TPMXDataSource> load(const QString &file)
    {
        auto ds = std::make_unique<TPMXDataSource>();
        ds->setStorage(fileStorage(file));
        EXPECT_TRUE(ds->lastLoad().whole());
        EXPECT_TRUE(ds->lastLoad().warnings.isEmpty()) << ds->lastLoad().warnings.join('\n').toStdString();
        return ds;
    }
};

TEST_F(DataSourceDates, GroupsAndThePrintRangeSpanTheirTasksBefore1900)
{
    writeAll(path("plan.ini"), movedPlan(0));
    std::unique_ptr<TPMXDataSource> original = load(path("plan.ini"));
    const std::vector<Span> spans = groupSpans(*original);
    // Without groups, or with a first group of no length, the comparisons below could pass while
    // showing nothing.
    ASSERT_GE(spans.size(), 2u);
    ASSERT_LT(spans[0].start, spans[0].end);
    const Span range{original->Table()->CalculateStartDate(), original->Table()->CalculateEndDate()};
    for (const PlanMove &c : movesBefore1900()) {
        SCOPED_TRACE(c.why);
        writeAll(path("moved.ini"), movedPlan(c.days));
        std::unique_ptr<TPMXDataSource> moved = load(path("moved.ini"));
        std::vector<Span> expected = spans;
        for (Span &s : expected)
            s = {s.start + c.days, s.end + c.days};
        EXPECT_EQ(groupSpans(*moved), expected);
        EXPECT_EQ(moved->Table()->CalculateStartDate(), range.start + c.days);
        EXPECT_EQ(moved->Table()->CalculateEndDate(), range.end + c.days);
    }
}

// Two tasks near the last day a file keeps, the second following the first.
class LastDays : public DataSourceDates {
protected:
    // The tasks start out two days apart, first ending at kLastDay - 7 and last starting at
    // kLastDay - 5. These steps go through the data source and its history, so the tests compare
    // entry counts with a value read beforehand.
    void SetUp() override
    {
        DataSourceDates::SetUp();
        TPMXGanttTable &t = *ds.Table();
        while (t.countRows() < 2)
            ASSERT_TRUE(ds.RowAppend());
        first = ds.objects().make<TPMXTaskBar>(kLastDay - 9, kLastDay - 7, 0);
        last = ds.objects().make<TPMXTaskBar>(kLastDay - 5, kLastDay, 0);
        ASSERT_TRUE(ds.BarAdd(first, 0));
        ASSERT_TRUE(ds.BarAdd(last, 1));
        ASSERT_TRUE(ds.ConnectionAdd(ds.objects().make<TPMXBarConnection>(first, last, pmxConnFS, ds.root())));
        ASSERT_EQ(last->getEndDate(), kLastDay);
    }

    // The dates of the second task after a save and a load.
    std::pair<double, double> reloaded()
    {
        EXPECT_TRUE(ds.SaveToMedia(fileStorage(path("saved.ini"))));
        std::unique_ptr<TPMXDataSource> again = load(path("saved.ini"));
        TPMXTaskBar *bar = again->Table()->getRow(1)->getBarOfKind<TPMXTaskBar>(0);
        EXPECT_NE(bar, nullptr);
        // A missing bar has already failed the test; the zeros let it go on without using a null
        // pointer.
        return bar ? std::pair{bar->getStartDate(), bar->getEndDate()} : std::pair{0.0, 0.0};
    }

public:
    // Public because the cases reach these through a LastDays reference, and a derived test class
    // may not use protected members through a reference to its base.
    TPMXDataSource ds;
    TPMXTaskBar *first = nullptr;
    TPMXTaskBar *last = nullptr;
};

TEST_F(LastDays, TheRepairOfADragLeavesATaskThatWouldEndPastTheLastDay)
{
    // The first task now ends at kLastDay - 2, three days after the second starts. Pushed behind
    // it with its five days kept, the second would end at kLastDay + 3, so the repair leaves it,
    // yet returns true and records an entry.
    ASSERT_TRUE(ds.BarAssignTime(first, kLastDay - 4, kLastDay - 2));
    const int entries = ds.UndoRedoStack().UndoOperationCount();
    ASSERT_TRUE(ds.ResolveDistanceViolations(first));
    EXPECT_EQ(ds.UndoRedoStack().UndoOperationCount(), entries + 1);
    EXPECT_EQ(last->getStartDate(), kLastDay - 5);
    EXPECT_EQ(last->getEndDate(), kLastDay);
    EXPECT_EQ(reloaded(), std::pair(kLastDay - 5, kLastDay));
}

TEST_F(LastDays, AChangeToADateTheFileCannotKeepIsRefused)
{
    struct Case {
        const char *why;
        std::function<bool(LastDays &)> change;
    };
    const Case cases[] = {
        {"BarAssignTime past the last day", [](LastDays &f) { return f.ds.BarAssignTime(f.last, kLastDay - 5, kLastDay + 1); }},
        {"BarAssignTime before the first day",
         [](LastDays &f) { return f.ds.BarAssignTime(f.last, kFirstDay - 1, kLastDay); }},
        {"BarMove past the last day", [](LastDays &f) { return f.ds.BarMove(f.last, kLastDay - 2, 1); }},
        {"BarMove before the first day", [](LastDays &f) { return f.ds.BarMove(f.last, kFirstDay - 2, 1); }},
        {"BarResize past the last day", [](LastDays &f) { return f.ds.BarResize(f.last, 2000, 0, true); }},
        {"BarAdd past the last day",
         [](LastDays &f) {
             return f.ds.BarAdd(f.ds.objects().make<TPMXTaskBar>(kLastDay - 1, kLastDay + 2, 0), 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const int entries = ds.UndoRedoStack().UndoOperationCount();
        EXPECT_FALSE(c.change(*this));
        EXPECT_EQ(ds.UndoRedoStack().UndoOperationCount(), entries);
        EXPECT_EQ(last->getStartDate(), kLastDay - 5);
        EXPECT_EQ(last->getEndDate(), kLastDay);
        EXPECT_EQ(reloaded(), std::pair(kLastDay - 5, kLastDay));
    }
    // The last day itself is kept.
    ASSERT_TRUE(ds.BarMove(last, kLastDay - 6, 1));
    // The exact end is left open; what counts is that it stays within the limit and that the file
    // gives back the same dates.
    EXPECT_LE(last->getEndDate(), kLastDay);
    EXPECT_EQ(reloaded(), std::pair(last->getStartDate(), last->getEndDate()));
}

} // namespace
