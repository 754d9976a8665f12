// The document calendar: categories and exceptions, rows with blocked days,
// effective-time arithmetic (checked against the stepwise walk), storage.

#include <gtest/gtest.h>

#include "BlockedRows.h"
#include "DateTime.h"
#include "IniFile.h"
#include "pmxCommon.h"
#include "pmxDocumentCalendar.h"
#include "pmxMedia.h"
#include "pmxPlanKinds.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <random>
#include <set>

using namespace tarveno;

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QString, outside the unnamed one below. It makes failed comparisons show readable text.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

TDateTime D(int y, int m, int d, int h = 0, int n = 0)
{
    // A TDateTime counts days in its whole part and the time of day in its fraction, so the two
    // encoded values can simply be added; n is the minutes.
    return EncodeDate(y, m, d) + EncodeTime(h, n, 0, 0);
}

std::string show(TDateTime t)
{
    // Fixed English settings keep the weekday names in failure messages independent of the
    // machine's locale.
    return FormatDateTime(QStringLiteral("ddd yyyy-mm-dd hh:nn:ss.zzz"), t, TFormatSettings::English()).toStdString();
}

// Monday 3 March 2014 and the days around it.
const TDateTime Mon = D(2014, 3, 3);
// One unit is one day, so Mon + 7 is the Monday after, and the tests write the following week as
// Mon + 7, Tue + 7 and so on.
const TDateTime Tue = Mon + 1, Wed = Mon + 2, Thu = Mon + 3, Fri = Mon + 4, Sat = Mon + 5, Sun = Mon + 6;

// The default plan's calendar: "Weekends" then "Holidays".
struct DefaultCalendar {
    // The raw pointers are taken before the categories are moved into the calendar, which owns
    // them from then on. Weekends is added first and therefore has priority over Holidays.
    DefaultCalendar()
    {
        auto w = std::make_unique<TPMXWeekendsDateCategory>();
        auto h = std::make_unique<TPMXHolidaysDateCategory>();
        weekends = w.get();
        holidays = h.get();
        cal.addDateCategory(std::move(w));
        cal.addDateCategory(std::move(h));
        cal.setBlockedDays(&rows);
    }
    // Adds a one-day exception from day up to the next midnight. The category owns it; the
    // returned pointer is for tests that question the exception itself.
    TPMXFixedDateException *holiday(TDateTime day, const QString &name = QStringLiteral("holiday"))
    {
        auto e = std::make_unique<TPMXFixedDateException>(day, name);
        auto *raw = e.get();
        holidays->addDate(std::move(e));
        return raw;
    }
    TPMXDocumentCalendar cal;
    TPMXDateCategory *weekends;
    TPMXDateCategory *holidays;
    BlockedRows rows;
};

// ---- Categories and matches -------------------------------------------------------

TEST(Calendar, WeekendIsNotWorkingInDayModeOnly)
{
    DefaultCalendar c;
    // Row -1 asks about the calendar as such, without the blocked days of a particular row.
    EXPECT_FALSE(c.cal.isWorking(Sat + 0.5, -1, tmDay));
    EXPECT_FALSE(c.cal.isWorking(Sun, -1, tmDay));
    // Friday shortly before midnight still counts as Friday: the weekend begins exactly at Sat.
    EXPECT_TRUE(c.cal.isWorking(Fri + 0.99, -1, tmDay));
    EXPECT_FALSE(c.cal.isWorking(Sat, -1, tmHour));
    // In columns of a week or longer a two-day weekend does not make the time non-working, in
    // contrast to the day and hour modes above.
    for (TPMXTimeMode tm : {tmWeek, tmMonth, tmQuarter, tmYear, tmDecade})
        EXPECT_TRUE(c.cal.isWorking(Sat, -1, tm)) << tm;
    // tmNone takes the calendar's own mode (day).
    EXPECT_FALSE(c.cal.isWorking(Sat, -1, tmNone));
    // With the calendar's own mode set to week, the same tmNone question gets the week's answer.
    // The two checks after it name tmDay and are not affected.
    c.cal.SetTimeMode(tmWeek);
    EXPECT_TRUE(c.cal.isWorking(Sat, -1, tmNone));
    EXPECT_EQ(c.cal.matchCategory(Sat, -1, tmDay), c.weekends);
    EXPECT_EQ(c.cal.getDateLabel(Sat, tmDay), QString()); // the weekend's empty name
}

TEST(Calendar, FixedExceptionVisibility)
{
    DefaultCalendar c;
    c.holiday(Wed, QStringLiteral("Ash Wednesday"));
    // Thirty days, 1 June up to but not including 1 July, which the class rates as a month.
    auto month = std::make_unique<TPMXFixedDateException>(D(2014, 6, 1), D(2014, 7, 1), QStringLiteral("June"));
    EXPECT_EQ(month->getVisibleTimeMode(), tmMonth);
    c.holidays->addDate(std::move(month));

    EXPECT_FALSE(c.cal.isWorking(Wed + 0.5, -1, tmDay));
    // The one-day holiday counts in day and hour mode, but a week column is not marked for a
    // single day.
    EXPECT_TRUE(c.cal.isWorking(Wed + 0.5, -1, tmWeek));
    EXPECT_FALSE(c.cal.isWorking(Wed + 0.5, -1, tmHour));
    EXPECT_EQ(c.cal.getDateLabel(Wed, tmDay), QStringLiteral("Ash Wednesday"));
    EXPECT_TRUE(c.cal.isWorking(Thu, -1, tmDay)); // half-open range
    // The month-long exception counts in month and year mode, but not in quarter mode.
    EXPECT_FALSE(c.cal.isWorking(D(2014, 6, 10), -1, tmMonth));
    EXPECT_FALSE(c.cal.isWorking(D(2014, 6, 10), -1, tmYear));
    EXPECT_TRUE(c.cal.isWorking(D(2014, 6, 10), -1, tmQuarter));

    // The visible mode follows from the length: 3 hours give hour, 1 day day, 7 days week, 100
    // days quarter and 400 days year. Even 5000 days, more than a decade, stay at year.
    const struct {
        TDateTime from, to;
        TPMXTimeMode visible;
    } ranges[] = {{Mon, Mon + OneHour * 3, tmHour}, {Mon, Tue, tmDay},   {Mon, Mon + 7, tmWeek},
                  {Mon, Mon + 100, tmQuarter},      {Mon, Mon + 400, tmYear}, {Mon, Mon + 5000, tmYear}};
    for (const auto &r : ranges)
        EXPECT_EQ(TPMXFixedDateException(r.from, r.to, QString()).getVisibleTimeMode(), r.visible);
}

TEST(Calendar, CategoryListOperations)
{
    TPMXDocumentCalendar cal;
    // The predefined pair is Weekends, non-working and with its one exception already in it, and
    // Vacations, which counts as working.
    cal.AddPredefinedCategories();
    ASSERT_EQ(cal.CategoriesCount(), 2);
    EXPECT_EQ(cal.getDateCategory(0)->getName(), QStringLiteral("Weekends"));
    EXPECT_FALSE(cal.getDateCategory(0)->getWorking());
    EXPECT_EQ(cal.getDateCategory(0)->getDatesCount(), 1);
    EXPECT_TRUE(cal.getDateCategory(1)->getWorking());
    // An index past the end or below zero gives null, so callers can probe without checking the
    // count.
    EXPECT_EQ(cal.getDateCategory(2), nullptr);
    EXPECT_EQ(cal.getDateCategory(-1), nullptr);
    // The cast picks the overload that takes a plain pointer. A null is ignored and leaves the
    // count as it was.
    cal.addDateCategory(static_cast<IPMXDateCategory *>(nullptr));
    EXPECT_EQ(cal.CategoriesCount(), 2);

    // Lists the names in calendar order, which is also the order of priority.
    auto names = [&] {
        QStringList l;
        for (int i = 0; i < cal.CategoriesCount(); ++i)
            l << cal.Categories(i)->getName();
        return l.join(',');
    };
    cal.addDateCategory(std::make_unique<TPMXDateCategory>(QStringLiteral("Extra"), clRed));
    cal.moveUp(QStringLiteral("Weekends")); // first: nothing
    cal.moveDown(QStringLiteral("Extra"));  // last: nothing
    cal.moveUp(QStringLiteral("nobody"));
    EXPECT_EQ(names(), QStringLiteral("Weekends,Vacations,Extra"));
    // A move exchanges the category with its neighbour: Extra passes Vacations, then Weekends
    // going down passes Extra, giving Extra, Weekends, Vacations.
    cal.moveUp(QStringLiteral("Extra"));
    EXPECT_EQ(names(), QStringLiteral("Weekends,Extra,Vacations"));
    cal.moveDown(QStringLiteral("Weekends"));
    EXPECT_EQ(names(), QStringLiteral("Extra,Weekends,Vacations"));
    EXPECT_EQ(cal.getCategoryIndexByName(QStringLiteral("Vacations")), 2);
    // Names are compared with regard to case, and -1 says that there is no such category.
    EXPECT_EQ(cal.getCategoryIndexByName(QStringLiteral("vacations")), -1);
    cal.removeDateCategory(QStringLiteral("Weekends"));
    cal.removeDateCategory(QStringLiteral("nobody"));
    EXPECT_EQ(names(), QStringLiteral("Extra,Vacations"));
}

TEST(Calendar, WorkingCategoryOfHigherPriorityWins)
{
    DefaultCalendar c;
    auto vac = std::make_unique<TPMXVacationsDateCategory>();
    // An exception in a category that counts as working can make a day working, here the Saturday.
    vac->addDate(std::make_unique<TPMXFixedDateException>(Sat, QStringLiteral("work")));
    auto *v = vac.get();
    c.cal.addDateCategory(std::move(vac));
    // The vacation category stands third, so Weekends is asked before it and decides.
    EXPECT_FALSE(c.cal.isWorking(Sat, -1, tmDay));
    // Two steps up, past Holidays and then past Weekends, bring it to index 0.
    c.cal.moveUp(v->getName());
    c.cal.moveUp(v->getName());
    EXPECT_TRUE(c.cal.isWorking(Sat, -1, tmDay));
    // The label comes from the deciding category too, so it is no longer the weekend's empty name.
    EXPECT_EQ(c.cal.getDateLabel(Sat, tmDay), QStringLiteral("work"));
}

TEST(Calendar, SanityOfExceptions)
{
    DefaultCalendar c;
    // Dates given the wrong way round are exchanged, so FDateFrom is not later than FDateTo.
    TPMXFixedDateException swapped(Wed, Mon, QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(swapped.FDateFrom, Mon);
    EXPECT_DOUBLE_EQ(swapped.FDateTo, Wed);
    // A range without length is refused with -1 and does not enter the list.
    EXPECT_EQ(c.holidays->addDate(std::make_unique<TPMXFixedDateException>(Mon, Mon, QStringLiteral("empty"))), -1);
    // From day 3 at 8 to day 3 at 8 is a recurrence of zero length and is refused as well.
    EXPECT_EQ(c.holidays->addDate(std::make_unique<TPMXRecurringDateException>(tmWeek, 1, 3, 3, 8, 8, QString(), Mon,
                                                                                 Mon + 70)),
              -1); // no length
    EXPECT_EQ(c.holidays->getDatesCount(), 0);
    EXPECT_EQ(c.holidays->addDate(static_cast<IPMXDateException *>(nullptr)), -1);
    EXPECT_EQ(c.holidays->getDateByIndex(0), nullptr);
    // Every effective operation still works on the remaining calendar.
    EXPECT_DOUBLE_EQ(c.cal.addEffective(Fri, 1, true), Mon + 7);
}

// ---- Weekend kinds -----------------------------------------------------------------

TEST(Exceptions, WeekendFinds)
{
    TPMXWeekend w;
    // s and d are output parameters: the start, or for the previous search the finish, and the
    // length in days.
    double s, d;
    const struct {
        // From inside a weekend the start is the date asked about and the length is what remains:
        // Saturday noon leaves 1.5 days, Sunday 18:00 leaves 0.25.
        TDateTime date, start, duration;
    } next[] = {{Mon, Sat, 2}, {Fri + 0.5, Sat, 2}, {Sat, Sat, 2}, {Sat + 0.5, Sat + 0.5, 1.5}, {Sun + 0.75, Sun + 0.75, 0.25}};
    for (const auto &c : next) {
        ASSERT_TRUE(w.findNextOccurence(c.date, s, d, -1));
        EXPECT_NEAR(s, c.start, 1e-9) << show(c.date);
        EXPECT_NEAR(d, c.duration, 1e-9) << show(c.date);
    }
    const struct {
        // The mirror image: finish is the end of the weekend at or before the date. From inside it
        // is the date itself with the time gone by, so Saturday noon gives 0.5. Exactly at
        // Saturday's start the weekend before is found, ending on Mon.
        TDateTime date, finish, duration;
    } prev[] = {{Mon + 7, Mon + 7, 2}, {Wed + 7, Mon + 7, 2}, {Sat, Mon, 2}, {Sat + 0.5, Sat + 0.5, 0.5},
                {Sun + 0.5, Sun + 0.5, 1.5}};
    for (const auto &c : prev) {
        ASSERT_TRUE(w.findPreviousOccurence(c.date, s, d, -1));
        EXPECT_NEAR(s, c.finish, 1e-9) << show(c.date);
        EXPECT_NEAR(d, c.duration, 1e-9) << show(c.date);
    }
    // The weekend takes no name; setting one has no effect.
    w.setName(QStringLiteral("ignored"));
    EXPECT_EQ(w.getName(), QString());
}

TEST(Exceptions, SaturdaySkipsBlockedDaysAndLogs)
{
    QTemporaryDir dir;
    // LogFile names the file the search operations write to. It points into the temporary
    // directory so that the lines can be counted at the end.
    LogFile = dir.filePath(QStringLiteral("log.txt"));
    DefaultCalendar c;
    auto sat = std::make_unique<TPMXSaturday>(QStringLiteral("sat"));
    auto *satp = sat.get();
    // The ready-made weekend at index 0 gives way to a lone Saturday, which makes Sunday a working
    // day. Inside the calendar's category the new exception can reach the blocked days set there.
    c.weekends->removeDate(0);
    c.weekends->addDate(std::move(sat));
    c.rows.block(2, Sat);
    double s, d;
    // For row 2 this Saturday is blocked, so the search goes on to the next one; without a row it
    // stops at this one.
    ASSERT_TRUE(satp->findNextOccurence(Mon, s, d, 2));
    EXPECT_DOUBLE_EQ(s, Sat + 7);
    ASSERT_TRUE(satp->findNextOccurence(Mon, s, d, -1));
    EXPECT_DOUBLE_EQ(s, Sat);
    ASSERT_TRUE(satp->findPreviousOccurence(Sat + 0.25, s, d, -1));
    EXPECT_DOUBLE_EQ(s, Sat + 0.25);
    EXPECT_NEAR(d, 0.25, 1e-9);
    EXPECT_FALSE(satp->Matches(Sat, 2, tmDay));
    EXPECT_TRUE(satp->Matches(Sat, -1, tmDay));
    EXPECT_TRUE(c.cal.isWorking(Sun, -1, tmDay));
    // Logging is switched off before the file is read and before the directory goes away.
    LogFile.clear();
    QFile f(dir.filePath(QStringLiteral("log.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    // Two next searches and one previous search were made through satp; Matches and isWorking must
    // not add lines of their own.
    EXPECT_EQ(log.count(QStringLiteral("SatFNO: ")), 2);
    EXPECT_EQ(log.count(QStringLiteral("SatFPO: ")), 1);
}

// ---- Rows with blocked days --------------------------------------------------------------

TEST(Rows, FixedHolidayOnABlockedDayIsWorkingForThatRow)
{
    DefaultCalendar c;
    // The pointer is kept to ask the exception directly, apart from the sums made by the calendar.
    auto *h = c.holiday(Wed);
    c.rows.block(1, Wed + 0.7); // any time of the day blocks it
    EXPECT_FALSE(c.cal.isWorking(Wed + 0.5, -1, tmDay));
    EXPECT_TRUE(c.cal.isWorking(Wed + 0.5, 1, tmDay));
    EXPECT_FALSE(c.cal.isWorking(Wed + 0.5, 0, tmDay));
    // Row 1 works on Tuesday and Wednesday and ends on Thursday. Without a row Wednesday is lost,
    // so Tuesday and Thursday are used and the end is Friday.
    EXPECT_DOUBLE_EQ(c.cal.addEffective(1, Tue, 2, false), Thu);
    EXPECT_DOUBLE_EQ(c.cal.addEffective(-1, Tue, 2, false), Fri);
    // Monday to Saturday has five weekdays; only the row with the blocked Wednesday gets to count
    // that holiday as a fifth working day.
    EXPECT_DOUBLE_EQ(c.cal.diffEffective(1, Mon, Sat), 5);
    EXPECT_DOUBLE_EQ(c.cal.diffEffective(Mon, Sat), 4);

    // The row's blocked days are tested on the holiday's own day, not on
    // the date a search starts from.
    c.rows.block(3, Mon);
    double s, d;
    ASSERT_TRUE(h->findNextOccurence(Mon, s, d, 3));
    EXPECT_DOUBLE_EQ(s, Wed);
    EXPECT_DOUBLE_EQ(d, 1);
    // Searching back from Friday gives the holiday's end, Thursday at midnight, not its start.
    ASSERT_TRUE(h->findPreviousOccurence(Fri, s, d, 3));
    EXPECT_DOUBLE_EQ(s, Thu);
    // Monday, Tuesday and Thursday make up the three days: the block on Monday does not turn
    // Wednesday into working time for row 3.
    EXPECT_DOUBLE_EQ(c.cal.addEffective(3, Mon, 3, false), Fri);
    // For row 1 the single day of the holiday is blocked, so there is no occurrence left and the
    // search reports false.
    EXPECT_FALSE(h->findNextOccurence(Mon, s, d, 1));
}

TEST(Rows, LongRangeIsCutAroundBlockedDays)
{
    DefaultCalendar c;
    // Five days, Monday to Friday of the next week. Blocking Wednesday, Mon + 9, for row 4 splits
    // them into two pieces of two days, 7 to 9 and 10 to 12.
    auto e = std::make_unique<TPMXFixedDateException>(Mon + 7, Mon + 12, QStringLiteral("closed"));
    auto *ex = e.get();
    c.holidays->addDate(std::move(e));
    c.rows.block(4, Mon + 9);
    double s, d;
    ASSERT_TRUE(ex->findNextOccurence(Mon, s, d, 4));
    EXPECT_DOUBLE_EQ(s, Mon + 7);
    EXPECT_DOUBLE_EQ(d, 2);
    // The date asked about lies in the gap, so the answer is the second piece from its beginning.
    ASSERT_TRUE(ex->findNextOccurence(Mon + 9.5, s, d, 4));
    EXPECT_DOUBLE_EQ(s, Mon + 10);
    EXPECT_DOUBLE_EQ(d, 2);
    // Going back from the end reaches only to the gap, so the length is 2 and not 5.
    ASSERT_TRUE(ex->findPreviousOccurence(Mon + 12, s, d, 4));
    EXPECT_DOUBLE_EQ(s, Mon + 12);
    EXPECT_DOUBLE_EQ(d, 2);
    // Working time of that week for row 4: only the blocked Wednesday.
    EXPECT_DOUBLE_EQ(c.cal.diffEffective(4, Mon + 7, Mon + 14), 1);
    // The closure covers the five weekdays and the weekend the other two, which leaves nothing
    // without a row.
    EXPECT_DOUBLE_EQ(c.cal.diffEffective(-1, Mon + 7, Mon + 14), 0);
}

// A document whose table answers the blocked days and that records time-scale updates.
class TableStub : public TPMXGanttObject, public BlockedRows {};

// Start date, row blocks and time-scale updates are real here; the other overrides answer with
// zero, false or null, or do nothing.
class DocumentStub : public TPMXDocumentSetup {
public:
    int scaleStartY(const TPMXGanttObject *) override { return 0; }
    int scaleStartUnderY(const TPMXGanttObject *) override { return 0; }
    bool getTimeScaleUnder() override { return false; }
    int getColStartX(int) override { return 0; }
    int getTreeCellWidth(int) override { return 0; }
    int getVerticalResizePaneSize() override { return 0; }
    int getTreeWidth() override { return 0; }
    void setTreeStartX(int) override {}
    int getTreeStartX() override { return 0; }
    TDateTime getStartDate() override { return start; }
    void setStartDate(const TDateTime &Value) override { start = Value; }
    TDateTime getEndDate() override { return 0; }
    void setEndDate(const TDateTime &) override {}
    int GetTableStartY() override { return 0; }
    int getDocStartX() override { return 0; }
    void setDocStartX(const int &) override {}
    TPMXGanttObject *getImageBarSettings() override { return nullptr; }
    TPMXGanttObject *getTextBarSettings() override { return nullptr; }
    TPMXGanttObject *getHintTextSettings() override { return nullptr; }
    void setHintTextSettings(TPMXGanttObject *) override {}
    TPMXLegend *GetLegend() override { return nullptr; }
    // No chart table below the chart: the stub answers for the rows.
    TPMXGanttTable *GetTable() override { return nullptr; }
    TPMXTreeGrid *GetTree() override { return nullptr; }
    TPMXDocumentCalendar *getCalendar() override { return nullptr; }
    TPMXTaskBarSettings *GetTaskBarSettings() override { return nullptr; }
    TPMXTextHaloSettings *GetTextHaloSettings() override { return nullptr; }
    TPMXProgressBarSettings *GetProgressBarSettings() override { return nullptr; }
    TPMXConnectionSettings *GetConnectionSettings() override { return nullptr; }
    // TableStub is also a BlockedRows, so its address converts to the interface the calendar asks
    // for.
    const IPMXRowBlockedDays *rowBlockedDays() override { return &table; }
    // Counts the calls, so that a test can see how often a mode change asks for new scales.
    void UpdateTimeScales() override { ++updates; }

    TableStub table;
    TDateTime start = 0;
    int updates = 0;
};

TEST(Rows, BlockedDaysComeFromTheDocumentsTable)
{
    DocumentStub doc;
    TPMXDocumentCalendar cal;
    // setBlockedDays is not called here: the calendar has to get at the rows through its parent
    // document.
    cal.setParent(&doc);
    auto hol = std::make_unique<TPMXHolidaysDateCategory>();
    hol->addDate(std::make_unique<TPMXFixedDateException>(Wed, QStringLiteral("h")));
    cal.addDateCategory(std::move(hol));
    doc.table.block(0, Wed);
    // The block belongs to row 0 alone, so the holiday still holds for row 1.
    EXPECT_TRUE(cal.isWorking(Wed, 0, tmDay));
    EXPECT_FALSE(cal.isWorking(Wed, 1, tmDay));

    // Changing to months moves the document's start from 19 March 10:00 back to 1 March at
    // midnight, and asks for exactly one update of the scales.
    doc.start = D(2014, 3, 19, 10);
    cal.SetTimeMode(tmMonth);
    EXPECT_DOUBLE_EQ(doc.start, D(2014, 3, 1));
    EXPECT_EQ(doc.updates, 1);
    EXPECT_EQ(cal.getTimeMode(), tmMonth);
}

// A run of mode changes snaps the date the chart began with each time, not
// the period start the change before made of it: day, quarter, week and day
// again come back to the day shown first (not to the Monday before the
// quarter, months before it). A scroll between changes starts a new run.
TEST(Calendar, ChangingTheTimeModeKeepsTheLeftEdgeDateInView)
{
    DocumentStub doc;
    TPMXDocumentCalendar cal;
    cal.setParent(&doc);
    const TDateTime wed = D(2027, 2, 24); // a Wednesday
    // The document holds the left edge of the chart; the calendar reads it and writes it back at a
    // mode change.
    doc.start = wed;
    struct Step {
        TPMXTimeMode mode;
        TDateTime start;
    };
    // Each start is the beginning of the period that contains 24 February 2027. If the week were
    // taken from the quarter's start, Friday 1 January, it would begin on 28 December 2026
    // instead.
    const Step run[] = {{tmQuarter, D(2027, 1, 1)}, {tmWeek, D(2027, 2, 22)}, {tmMonth, D(2027, 2, 1)},
                        {tmDay, wed},           {tmYear, D(2027, 1, 1)},   {tmDay, wed}};
    for (const Step &s : run) {
        cal.SetTimeMode(s.mode);
        EXPECT_DOUBLE_EQ(doc.start, s.start) << "mode " << s.mode;
        EXPECT_LE(doc.start, wed);
        // Together with the check before it this says that wed lies between the start and one
        // column further on.
        EXPECT_GT(Add(doc.start, 1, s.mode), wed) << "the day is in the first column";
    }
    // Scrolled in day mode: the next change snaps where the chart is now.
    doc.start = D(2027, 5, 12);
    cal.SetTimeMode(tmWeek);
    EXPECT_DOUBLE_EQ(doc.start, D(2027, 5, 10));
    cal.SetTimeMode(tmDay);
    EXPECT_DOUBLE_EQ(doc.start, D(2027, 5, 12));
}

// ---- Recurring intervals ------------------------------------------------------------------

TEST(Recurring, ConstructionRules)
{
    // The arguments are mode, period, first and last day, first and last hour, name and range. The
    // range runs backwards and is replaced by 1970 to 3000; the period 0 becomes 1.
    TPMXRecurringDateException backwards(tmWeek, 0, 6, 1, 0, 0, QString(), D(2014, 5, 1), D(2014, 1, 1));
    EXPECT_DOUBLE_EQ(backwards.FDateFrom, StartOfPeriod(D(1970, 1, 1), tmWeek));
    EXPECT_DOUBLE_EQ(backwards.FDateTo, StartOfPeriod(D(3000, 1, 1), tmWeek));
    EXPECT_EQ(backwards.FRecurringPeriod, 1);
    EXPECT_EQ(backwards.getVisibleTimeMode(), tmDay); // Saturday to Monday
    // Day 6 to day 1 runs over the end of the week, so the length is counted across it: Saturday
    // and Sunday, 2 days.
    EXPECT_TRUE(backwards.wraps());
    EXPECT_DOUBLE_EQ(backwards.occurrenceLength(), 2);

    // Both ends of the range go back to the start of their month, 17 March to the 1st and 5
    // September to the 1st, so September itself is no longer covered.
    TPMXRecurringDateException snapped(tmMonth, 1, 10, 20, 0, 0, QString(), D(2014, 3, 17), D(2014, 9, 5));
    EXPECT_DOUBLE_EQ(snapped.FDateFrom, D(2014, 3, 1));
    EXPECT_DOUBLE_EQ(snapped.FDateTo, D(2014, 9, 1));
    EXPECT_EQ(snapped.getVisibleTimeMode(), tmWeek); // 10 days
}

TEST(Recurring, WeeklyLikeTheWeekend)
{
    DefaultCalendar c;
    // The built-in weekend is replaced by a recurrence from Saturday to Monday, and ref keeps the
    // real weekend to compare with.
    c.weekends->removeDate(0);
    c.weekends->addDate(
        std::make_unique<TPMXRecurringDateException>(tmWeek, 1, 6, 1, 0, 0, QString(), D(2014, 1, 1), D(2016, 1, 1)));
    TPMXDocumentCalendar ref;
    ref.addDateCategory(std::make_unique<TPMXWeekendsDateCategory>());
    EXPECT_FALSE(c.cal.isWorking(Sun + 0.5, -1, tmDay));
    // Like the weekend it stands for, the recurrence has no effect on week columns.
    EXPECT_TRUE(c.cal.isWorking(Sun + 0.5, -1, tmWeek));
    // A fixed seed gives the same cases on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    // The dates end two months before the recurrence does: just under 40 working days take about
    // eight weeks, so even the longest addition stays inside its range.
    std::uniform_real_distribution<double> day(D(2014, 1, 10), D(2015, 11, 1));
    std::uniform_real_distribution<double> len(0, 40);
    for (int i = 0; i < 300; ++i) {
        // Starts are cut to whole hours and periods to quarter days, so the intervals are also
        // entered and left in the middle of a day.
        const double a = std::floor(day(rng) * 24) / 24, p = std::floor(len(rng) * 4) / 4;
        EXPECT_NEAR(c.cal.addEffective(a, p, true), ref.addEffective(a, p, true), 1e-6) << show(a) << " " << p;
        EXPECT_NEAR(c.cal.diffEffective(a, a + p), ref.diffEffective(a, a + p), 1e-6) << show(a);
        if (a - 2 * p > D(2014, 1, 1)) { // the recurrence starts with 2014
            EXPECT_NEAR(c.cal.substrEffective(a, p), ref.substrEffective(a, p), 1e-6) << show(a);
        }
    }
}

TEST(Recurring, MonthlyYearlyDailyAndHourly)
{
    double s, d;
    // Every second month, the 10th 08:00 to the 12th 08:00.
    TPMXRecurringDateException monthly(tmMonth, 2, 10, 12, 8, 8, QString(), D(2014, 1, 1), D(2015, 1, 1));
    // The question lies inside the January occurrence, so it starts at the date asked about, and
    // 32 of its 48 hours remain.
    ASSERT_TRUE(monthly.findNextOccurence(D(2014, 1, 11), s, d, -1));
    EXPECT_DOUBLE_EQ(s, D(2014, 1, 11));
    EXPECT_NEAR(d, 1 + 8.0 / 24, 1e-9);
    // January's occurrence is over and February is left out by the period of 2, so the next one is
    // in March.
    ASSERT_TRUE(monthly.findNextOccurence(D(2014, 1, 20), s, d, -1));
    EXPECT_NEAR(s, D(2014, 3, 10, 8), 1e-9);
    EXPECT_NEAR(d, 2, 1e-9);
    // Looking back from 1 May skips April and gives the end of the March occurrence with its full
    // length.
    ASSERT_TRUE(monthly.findPreviousOccurence(D(2014, 5, 1), s, d, -1));
    EXPECT_NEAR(s, D(2014, 3, 12, 8), 1e-9);
    // May is in step with January and April is not; on 10 May at 7:00 the occurrence has yet to
    // begin, at 8:00.
    EXPECT_TRUE(monthly.Matches(D(2014, 5, 11), -1, tmDay));
    EXPECT_FALSE(monthly.Matches(D(2014, 4, 11), -1, tmDay));
    EXPECT_FALSE(monthly.Matches(D(2014, 5, 10, 7), -1, tmDay));
    // November's occurrence is past and the next would fall in January 2015, after the end of the
    // range.
    EXPECT_FALSE(monthly.findNextOccurence(D(2014, 11, 20), s, d, -1)); // the range ends

    // Yearly on day 62 of the 2001 numbering (3 March): the same date in leap years.
    TPMXRecurringDateException yearly(tmYear, 1, 62, 63, 0, 0, QString(), D(2010, 1, 1), D(2020, 1, 1));
    // In 2012 and 2016 the 3rd of March is really day 63 of the year, so a plain day count would
    // land on the 2nd.
    for (int y : {2011, 2012, 2013, 2016}) {
        ASSERT_TRUE(yearly.findNextOccurence(D(y, 1, 5), s, d, -1));
        EXPECT_DOUBLE_EQ(s, D(y, 3, 3)) << y;
        EXPECT_DOUBLE_EQ(d, 1);
        EXPECT_TRUE(yearly.Matches(D(y, 3, 3, 12), -1, tmDay)) << y;
        EXPECT_FALSE(yearly.Matches(D(y, 3, 4), -1, tmDay)) << y;
    }

    // Every night 18:00 to 08:00.
    TPMXRecurringDateException nightly(tmDay, 1, 0, 0, 18, 8, QString(), D(2014, 1, 1), D(2015, 1, 1));
    // 18:00 to 8:00 runs over midnight: 6 hours of the evening and 8 of the morning.
    EXPECT_NEAR(nightly.occurrenceLength(), 14.0 / 24, 1e-12);
    // At 2:00 the night that began the evening before is still going on, with 6 hours left until
    // 8:00.
    ASSERT_TRUE(nightly.findNextOccurence(D(2014, 3, 3, 2), s, d, -1));
    EXPECT_NEAR(s, D(2014, 3, 3, 2), 1e-9);
    EXPECT_NEAR(d, 6.0 / 24, 1e-9);
    // At 9:00 that night is over, and the next one starts on the same day at 18:00.
    ASSERT_TRUE(nightly.findNextOccurence(D(2014, 3, 3, 9), s, d, -1));
    EXPECT_NEAR(s, D(2014, 3, 3, 18), 1e-9);
    EXPECT_TRUE(nightly.Matches(D(2014, 3, 3, 23), -1, tmHour));

    // Hour mode from an early start: answered directly, also from inside.
    TPMXRecurringDateException lunch(tmHour, 1, 0, 0, 12, 13, QString(), D(1970, 1, 1), D(2100, 1, 1));
    // Half of the hour from 12:00 to 13:00 is left at 12:30, which is 1/48 of a day.
    ASSERT_TRUE(lunch.findNextOccurence(D(2014, 3, 3, 12, 30), s, d, -1));
    EXPECT_NEAR(s, D(2014, 3, 3, 12, 30), 1e-9);
    EXPECT_NEAR(d, 1.0 / 48, 1e-9);
    // At 14:00 the next occurrence is noon of the following day, while the previous one, asked for
    // below, ended an hour ago with its full length.
    ASSERT_TRUE(lunch.findNextOccurence(D(2014, 3, 3, 14), s, d, -1));
    EXPECT_NEAR(s, D(2014, 3, 4, 12), 1e-9);
    ASSERT_TRUE(lunch.findPreviousOccurence(D(2014, 3, 3, 14), s, d, -1));
    EXPECT_NEAR(s, D(2014, 3, 3, 13), 1e-9);
    EXPECT_NEAR(d, 1.0 / 24, 1e-9);
}

// ---- Effective time -------------------------------------------------------------------------

TEST(Effective, DefaultCalendarCases)
{
    // The same table of cases runs through both routes, so the expected values hold for the fast
    // one and for the stepwise one.
    for (bool fast : {true, false}) {
        DefaultCalendar c;
        c.cal.setFastEffective(fast);
        auto &cal = c.cal;
        // Friday, Monday and Tuesday are used up, and the end is the midnight that begins
        // Wednesday.
        EXPECT_DOUBLE_EQ(cal.addEffective(Fri, 3, false), Wed + 7);
        // A period that ends exactly where the weekend begins stays there with false; true carries
        // it over to Monday.
        EXPECT_DOUBLE_EQ(cal.addEffective(Fri, 1, false), Sat);
        EXPECT_DOUBLE_EQ(cal.addEffective(Fri, 1, true), Mon + 7);
        // A start inside the weekend is first moved to Monday, and the day is counted from there.
        // With a period of 0, as in the next case, the date stays where it is.
        EXPECT_DOUBLE_EQ(cal.addEffective(Sat + 0.5, 1, false), Tue + 7);
        EXPECT_DOUBLE_EQ(cal.addEffective(Sat + 0.5, 0, false), Sat + 0.5);
        // A negative period goes back, with the same result as the subtraction after it.
        EXPECT_DOUBLE_EQ(cal.addEffective(Mon + 7, -1, false), Fri);
        EXPECT_DOUBLE_EQ(cal.substrEffective(Mon + 7, 1), Fri);
        // Monday is used up and the result would be Monday's midnight, the end of a weekend.
        // Subtraction steps back over it to Saturday, and it does so for a period of 0 as well.
        EXPECT_DOUBLE_EQ(cal.substrEffective(Tue + 7, 1), Sat);
        EXPECT_DOUBLE_EQ(cal.substrEffective(Mon + 7, 0), Sat);
        // Subtracting a negative period adds it: one day on from Friday ends at Saturday midnight.
        EXPECT_DOUBLE_EQ(cal.substrEffective(Fri, -1), Sat);
        EXPECT_DOUBLE_EQ(cal.diffEffective(Mon, Sat + 0.5), 5);
        EXPECT_DOUBLE_EQ(cal.diffEffective(Sat, Sat + 0.5), 0);
        EXPECT_DOUBLE_EQ(cal.diffEffective(Sat + 0.5, Mon + 7), 0);
        // With the ends exchanged the difference changes its sign; the part inside the weekend
        // adds nothing either way.
        EXPECT_DOUBLE_EQ(cal.diffEffective(Sat + 0.5, Mon), -5);
        EXPECT_DOUBLE_EQ(cal.diffEffective(Mon + 7, Sat + 0.5), 0);
        // Thursday, Friday and Monday are counted.
        EXPECT_DOUBLE_EQ(cal.diffEffective(Thu, Tue + 7), 3);
        EXPECT_DOUBLE_EQ(cal.diffEffective(Tue + 7, Thu), -3);
        EXPECT_DOUBLE_EQ(cal.diffEffective(Wed, Wed), 0);
        // Sunday 10:00 moves to Monday midnight, while a time that is already working comes back
        // unchanged.
        EXPECT_DOUBLE_EQ(cal.findFirstEffective(Sun + 10.0 / 24), Mon + 7);
        EXPECT_DOUBLE_EQ(cal.findFirstEffective(Mon + 9.0 / 24), Mon + 9.0 / 24);
    }
}

TEST(Effective, WithoutNonWorkingTime)
{
    TPMXDocumentCalendar cal;
    // This calendar has nothing but a category that counts as working, so effective time is plain
    // time, even on the Wednesday of its exception.
    auto vac = std::make_unique<TPMXVacationsDateCategory>();
    vac->addDate(std::make_unique<TPMXFixedDateException>(Wed, QString()));
    cal.addDateCategory(std::move(vac));
    for (bool fast : {true, false}) {
        cal.setFastEffective(fast);
        EXPECT_DOUBLE_EQ(cal.addEffective(Mon, 10.5, true), Mon + 10.5);
        EXPECT_DOUBLE_EQ(cal.diffEffective(Mon, Thu + 20), Thu + 20 - Mon);
        EXPECT_DOUBLE_EQ(cal.findFirstEffective(Wed), Wed);
        EXPECT_DOUBLE_EQ(cal.substrEffective(Sat, 2.5), Sat - 2.5);
    }
    double s, dur;
    // When there is nothing to find, the start is the far value 9999999 going forward and 0 going
    // back, both with length 0. The functions return no flag, so callers have to know these
    // values.
    cal.findNextNonWorkingException(Mon, s, dur, -1);
    EXPECT_EQ(s, 9999999.0);
    EXPECT_EQ(dur, 0.0);
    cal.findPreviousNonWorkingException(Mon, s, dur, -1);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(dur, 0.0);
}

TEST(Effective, TiesKeepThePriorityOrder)
{
    DefaultCalendar c;
    // Starts with the weekend, one day only: the weekend (first category) decides.
    c.holiday(Sat, QStringLiteral("short"));
    double s, d;
    c.cal.findNextNonWorkingException(Thu, s, d, -1);
    EXPECT_DOUBLE_EQ(s, Sat);
    EXPECT_DOUBLE_EQ(d, 2);
    // With Holidays in front, the one-day holiday decides the tie although the weekend lasts
    // longer.
    c.cal.moveUp(QStringLiteral("Holidays"));
    c.cal.findNextNonWorkingException(Thu, s, d, -1);
    EXPECT_DOUBLE_EQ(s, Sat);
    EXPECT_DOUBLE_EQ(d, 1);
    // A holiday on Friday joins the weekend.
    c.holiday(Fri);
    c.cal.findNextNonWorkingException(Thu, s, d, -1);
    EXPECT_DOUBLE_EQ(s, Fri);
    // Thursday is used up, then the holiday and the weekend are crossed in one go, up to Monday.
    EXPECT_DOUBLE_EQ(c.cal.addEffective(Thu, 1, true), Mon + 7);
    EXPECT_DOUBLE_EQ(c.cal.diffEffective(Thu, Mon + 7), 1);
    // Going back, the latest end decides first. The Saturday holiday ends on Sunday, so the
    // weekend, which ends on Monday, is found even with Holidays in front.
    c.cal.findPreviousNonWorkingException(Mon + 7, s, d, -1);
    EXPECT_DOUBLE_EQ(s, Mon + 7);
    EXPECT_DOUBLE_EQ(d, 2);
}

// A rich calendar: weekend, holidays (some on weekends and adjacent ones), a
// monthly recurring closure and a vacation category that works.
struct RichCalendar : DefaultCalendar {
    RichCalendar()
    {
        // The fixed seed makes two RichCalendar objects identical, which the comparison of a fresh
        // and a grown calendar below depends on.
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> day(0, 3 * 365);
        // Days are drawn from three years from 2013 on and may repeat, so the same day can carry
        // more than one exception.
        for (int i = 0; i < 120; ++i)
            holiday(D(2013, 1, 1) + day(rng));
        // Starts at noon, so the closure cuts a working day in half.
        holidays->addDate(std::make_unique<TPMXFixedDateException>(D(2014, 8, 4, 12), D(2014, 8, 20), QString()));
        auto closure = std::make_unique<TPMXDateCategory>(QStringLiteral("Closure"), clGray);
        // The 15th of the month from 8 to 17, an interval within a single day.
        closure->addDate(std::make_unique<TPMXRecurringDateException>(tmMonth, 1, 15, 15, 8, 17, QString(),
                                                                      D(2013, 1, 1), D(2016, 1, 1)));
        // Each third day from 20:00 to 6:00, from February to May 2014, so these intervals run
        // over midnight.
        closure->addDate(std::make_unique<TPMXRecurringDateException>(tmDay, 3, 0, 0, 20, 6, QString(),
                                                                      D(2014, 2, 1), D(2014, 6, 1)));
        cal.addDateCategory(std::move(closure));
        // Added last, so this working category has the lowest priority and does not win back days
        // that the others take.
        auto vac = std::make_unique<TPMXVacationsDateCategory>();
        vac->addDate(std::make_unique<TPMXFixedDateException>(D(2014, 1, 6), D(2014, 1, 20), QString()));
        cal.addDateCategory(std::move(vac));
        // Row 5 is blocked on a Wednesday, on a Saturday and on a day in the middle of the August
        // closure.
        rows.block(5, D(2014, 4, 2));
        rows.block(5, D(2014, 4, 5));
        rows.block(5, D(2014, 8, 6));
    }
};

TEST(Effective, FastRouteGivesTheStepwiseAnswers)
{
    RichCalendar c;
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> day(D(2013, 1, 1), D(2015, 6, 1));
    std::uniform_real_distribution<double> len(0, 200);
    // The two routes add up their doubles in different ways, so they are compared to within two
    // milliseconds and not bit by bit.
    const double tol = 2 * OneMillisecond;
    for (int i = 0; i < 400; ++i) {
        const double a = std::floor(day(rng) * 96) / 96; // quarter hours
        // Each fifth period is negative, so both operations are also tested in the direction they
        // pass on to the other.
        const double p = std::floor(len(rng) * 96) / 96 * (i % 5 == 0 ? -1 : 1);
        const double b = a + std::floor(len(rng) * 24) / 24;
        // Only row 5 has blocked days here. Row 0 therefore checks a question that names a row,
        // with the same intervals as -1.
        for (int row : {-1, 0}) {
            EXPECT_NEAR(c.cal.addEffective(row, a, p, false), c.cal.addEffectiveStepwise(row, a, p, false), tol)
                << show(a) << " " << p;
            EXPECT_NEAR(c.cal.addEffective(row, a, p, true), c.cal.addEffectiveStepwise(row, a, p, true), tol)
                << show(a) << " " << p;
            EXPECT_NEAR(c.cal.substrEffective(row, a, p), c.cal.substrEffectiveStepwise(row, a, p), tol)
                << show(a) << " " << p;
            EXPECT_NEAR(c.cal.diffEffective(row, a, b), c.cal.diffEffectiveStepwise(row, a, b), tol) << show(a);
            // The exchanged ends test the negative difference in its own right, not just as a
            // change of sign.
            EXPECT_NEAR(c.cal.diffEffective(row, b, a), c.cal.diffEffectiveStepwise(row, b, a), tol) << show(a);
            EXPECT_NEAR(c.cal.findFirstEffective(row, a), c.cal.findFirstEffectiveStepwise(row, a), tol) << show(a);
        }
    }
}

// Spans of centuries take the fast route too, whichever end the calendar
// was first asked about: a long chain of tasks asks at its end first and
// then goes back to its start. 600 years stay within the walk's bound, so
// the walk gives the exact answers to compare with.
TEST(Effective, FastRouteGivesTheStepwiseAnswersOverCenturies)
{
    const double early = D(2026, 1, 1), late = early + 600 * 365.25;
    // 600 years are 219,150 days. Five sevenths of them less 3 make about 156,533 working days, so
    // both the addition and the subtraction end near the other end of the span.
    const double working = 600 * 365.25 * 5 / 7 - 3;
    for (bool lateFirst : {true, false}) {
        SCOPED_TRACE(lateFirst);
        // A new calendar per round: what the first question builds is kept for those after it, so
        // a shared one would lose the difference between the two orders.
        DefaultCalendar c;
        (void)c.cal.findFirstEffective(lateFirst ? late : early);
        EXPECT_DOUBLE_EQ(c.cal.substrEffective(late, working), c.cal.substrEffectiveStepwise(-1, late, working));
        EXPECT_DOUBLE_EQ(c.cal.addEffective(early, working, false),
                         c.cal.addEffectiveStepwise(-1, early, working, false));
        EXPECT_DOUBLE_EQ(c.cal.diffEffective(early, late), c.cal.diffEffectiveStepwise(-1, early, late));
        EXPECT_DOUBLE_EQ(c.cal.diffEffective(late, early), c.cal.diffEffectiveStepwise(-1, late, early));
    }
}

// Calendars for questions that reach before the first valid day, where the
// find operations answer otherwise than after it: weekend kinds in either
// order, dated exceptions ahead of them or behind, none at all.
struct CalendarCase {
    // The name labels failures, and setUp turns a new DefaultCalendar into the case to be tested.
    const char *name;
    std::function<void(DefaultCalendar &)> setUp;
};

const std::vector<CalendarCase> &calendarsBeforeTheFirstDay()
{
    // Static, so the reference handed out stays valid and both tests that use the list share it.
    static const std::vector<CalendarCase> calendars = {
        {"weekend only", [](DefaultCalendar &) {}},
        {"holidays over a century, some of them several days",
         [](DefaultCalendar &c) {
             // The generator is made anew in each call, so both tests get the same holidays.
             std::mt19937 rng(5);
             // Plain day numbers, from 1 to 47,450, about 130 years.
             std::uniform_int_distribution<int> day(1, 130 * 365);
             for (int i = 0; i < 60; ++i)
                 c.holiday(day(rng));
             // An exception of eight days, longer than a week and so longer than the distance
             // between two weekends.
             c.holidays->addDate(std::make_unique<TPMXFixedDateException>(D(1950, 6, 1), D(1950, 6, 9), QString()));
         }},
        {"holidays before the weekend",
         [](DefaultCalendar &c) {
             c.holiday(D(1900, 1, 5));
             c.holiday(D(1950, 2, 3));
             // Puts the holidays in front of the weekend, so they are the ones to decide when both
             // start together.
             c.cal.moveUp(QStringLiteral("Holidays"));
         }},
        {"Saturday and Sunday apart, Sunday first",
         [](DefaultCalendar &c) {
             // The two-day weekend is taken apart into a Sunday and a Saturday in separate
             // categories, so that adjoining days come from different exceptions.
             c.weekends->removeDate(0);
             c.holidays->addDate(std::make_unique<TPMXSunday>());
             c.weekends->addDate(std::make_unique<TPMXSaturday>());
             c.cal.moveUp(QStringLiteral("Holidays"));
         }},
        {"Sunday only, a monthly closure from 1970",
         [](DefaultCalendar &c) {
             // Without the built-in weekend Saturday becomes a working day, and the week loses one
             // day instead of two.
             c.weekends->removeDate(0);
             c.weekends->addDate(std::make_unique<TPMXSunday>());
             c.holidays->addDate(std::make_unique<TPMXRecurringDateException>(tmMonth, 1, 15, 17, 0, 0, QString(),
                                                                              D(1970, 1, 1), D(2100, 1, 1)));
         }},
        {"a monthly closure from 1960 before the weekend",
         [](DefaultCalendar &c) {
             c.holidays->addDate(std::make_unique<TPMXRecurringDateException>(tmMonth, 1, 1, 3, 0, 0, QString(),
                                                                              D(1960, 1, 1), D(2100, 1, 1)));
             c.cal.moveUp(QStringLiteral("Holidays"));
         }},
        {"no weekend, holidays only",
         [](DefaultCalendar &c) {
             // Nothing that repeats is left, just two single dates with working time all around
             // them.
             c.weekends->removeDate(0);
             c.holiday(D(1920, 3, 2));
             c.holiday(D(2014, 3, 4));
         }},
        {"a holiday before 1900",
         [](DefaultCalendar &c) {
             // Negative day numbers place these ten days before day zero, in the very part of the
             // calendar these tests are about.
             c.holidays->addDate(std::make_unique<TPMXFixedDateException>(-40.0, -30.0, QString()));
             c.holiday(D(1901, 7, 1));
         }},
        {"a holiday before 1900, before the weekend",
         [](DefaultCalendar &c) {
             c.holidays->addDate(std::make_unique<TPMXFixedDateException>(-40.0, -30.0, QString()));
             c.holiday(D(1901, 7, 1));
             c.cal.moveUp(QStringLiteral("Holidays"));
         }},
    };
    return calendars;
}

// Subtractions whose answer lies before the first valid day (a chain of
// tasks whose latest finishes reach back centuries) take the fast route
// too: through the window's intervals, then a week at a time where the
// calendar repeats itself. Random dates, spans and calendars, against the
// stepwise walk; the spans stay within the walk's bound. Dates, spans and
// exceptions are whole days: before the first day the weekend does not
// answer for parts of days (its find operations assert there).
TEST(Effective, FastSubtractionBeforeTheFirstDayGivesTheStepwiseAnswers)
{
    std::mt19937 rng(11);
    // Whole days from 1900 to 2060 as starting points.
    std::uniform_int_distribution<int> day(int(D(1900, 1, 1)), int(D(2060, 1, 1)));
    // Despite its name this draws days, up to 100 years of them. Taking off five sevenths of a
    // uses up roughly the working days since day zero of a weekend calendar; the drawn number on
    // top of that carries the answer well before it.
    std::uniform_int_distribution<int> years(0, 100 * 365);
    const double tol = 2 * OneMillisecond;
    for (const CalendarCase &k : calendarsBeforeTheFirstDay()) {
        SCOPED_TRACE(k.name);
        DefaultCalendar c;
        k.setUp(c);
        for (int i = 0; i < 40; ++i) {
            const double a = day(rng);
            // Most answers before the first day, some just after it.
            const double p = i % 8 == 0 ? std::max(0.0, std::floor((a - 3.0) * 5 / 7) - years(rng) / 3650)
                                        : std::floor(a * 5 / 7) + years(rng);
            // These calendars block no days for a row, so row 0 must answer like -1.
            for (int row : {-1, 0}) {
                const double fast = c.cal.substrEffective(row, a, p);
                EXPECT_NEAR(fast, c.cal.substrEffectiveStepwise(row, a, p), tol)
                    << show(a) << " - " << p << " = " << fast << ", row " << row;
                // Adding a negative period has to agree with subtracting it, even with the request
                // for working time at the end.
                EXPECT_NEAR(c.cal.addEffective(row, a, -p, true), fast, tol) << show(a) << " - " << p;
            }
        }
    }
}

// Differences and additions that begin before the first valid day (a bar
// dated in the year 1 and the earliest times of a plan that starts there)
// take the fast route too: a week at a time where the calendar repeats
// itself, then through the window's intervals. Random dates and spans, both
// ends before the first day or one after it, against the stepwise walk
// within its bound; the start at quarter hours (forward the weekend answers
// for parts of days there too).
TEST(Effective, FastDifferenceAndAdditionFromBeforeTheFirstDayGiveTheStepwiseAnswers)
{
    std::mt19937 rng(13);
    // Counted in quarter hours: from 70 years before day zero to 30 days after it.
    std::uniform_int_distribution<int> quarters(-70 * 365 * 96, 30 * 96);
    // Spans of up to 80 years, long enough to cross day zero from most starts and to end well
    // behind it.
    std::uniform_int_distribution<int> days(0, 80 * 365);
    const double tol = 2 * OneMillisecond;
    for (const CalendarCase &k : calendarsBeforeTheFirstDay()) {
        SCOPED_TRACE(k.name);
        DefaultCalendar c;
        k.setUp(c);
        for (int i = 0; i < 20; ++i) {
            const double a = quarters(rng) / 96.0;
            // Some spans end before the first day too.
            const double b = i % 5 == 0 ? a + days(rng) % 3000 : a + days(rng) + days(rng) % 96 / 96.0;
            for (int row : {-1, 0}) {
                // The fast difference is checked against the walk first, because the additions
                // below take their period from it.
                const double fast = c.cal.diffEffective(row, a, b);
                EXPECT_NEAR(fast, c.cal.diffEffectiveStepwise(row, a, b), tol)
                    << show(a) << " to " << show(b) << " = " << fast << ", row " << row;
                EXPECT_NEAR(c.cal.diffEffective(row, b, a), -fast, tol) << show(a) << " to " << show(b);
                for (bool go : {false, true}) {
                    // Off the quarter hours, so that no sum ends exactly at
                    // the start of an interval, where rounding decides.
                    const double p = std::floor(fast * 96) / 96 + 0.001;
                    // The period is the difference cut to a quarter hour, plus 0.001 day, about 86
                    // seconds. The sum therefore ends close to b, on the far side of day zero
                    // whenever b is.
                    EXPECT_NEAR(c.cal.addEffective(row, a, p, go), c.cal.addEffectiveStepwise(row, a, p, go), tol)
                        << show(a) << " + " << p << (go ? ", to working time" : "") << ", row " << row;
                }
            }
        }
    }
    // From the year 1 to today, beyond the walk's bound: whole weeks of the
    // weekend calendar, five working days each.
    DefaultCalendar c;
    const double year1 = D(1, 1, 1), monday = D(2026, 1, 5);
    // Equal weekdays make the distance a whole number of weeks, without which five sevenths of it
    // would not be exact: 739,620 days are 105,660 weeks and 528,300 working days.
    ASSERT_EQ(DayOfWeek(year1), DayOfWeek(monday));
    EXPECT_DOUBLE_EQ(c.cal.diffEffective(year1, monday), (monday - year1) / 7 * 5);
    EXPECT_DOUBLE_EQ(c.cal.diffEffective(monday, year1), -(monday - year1) / 7 * 5);
    // The last working day ends at a weekend's start, and true carries the end across that weekend
    // to the Monday.
    EXPECT_DOUBLE_EQ(c.cal.addEffective(year1, (monday - year1) / 7 * 5, true), monday);
}

// The same question gets the same answer to the last bit, whatever was
// asked before it (the fast route's window grows with the questions: back
// by building it anew, forward by taking up where its end stopped).
TEST(Effective, AnswersDoNotDependOnEarlierQuestions)
{
    // ask puts a series of questions to one calendar before the comparison starts; the answers
    // themselves are thrown away.
    struct Growth {
        const char *name;
        std::function<void(TPMXDocumentCalendar &)> ask;
    } const growths[] = {
        {"far ahead, then far back",
         [](TPMXDocumentCalendar &cal) {
             (void)cal.findFirstEffective(D(2200, 1, 1));
             (void)cal.substrEffective(D(2014, 1, 1), 300 * 365.0);
         }},
        {"forward a few days at a time",
         [](TPMXDocumentCalendar &cal) {
             // Steps of 3.25 days stop at changing times of day, so the end of the window also
             // falls inside intervals and not just between them.
             for (double d = D(2012, 11, 20); d < D(2016, 1, 1); d += 3.25)
                 (void)cal.addEffective(d, 1.5, true);
         }},
        {"back a few days at a time",
         [](TPMXDocumentCalendar &cal) {
             for (double d = D(2016, 1, 1); d > D(2012, 11, 20); d -= 3.25)
                 (void)cal.substrEffective(d, 2.5);
         }},
        {"from the middle out, both ways in turn",
         [](TPMXDocumentCalendar &cal) {
             // Turn by turn the span reaches 2.5 days further back and 3.5 days further on, until
             // after 300 turns it covers about 1,790 days.
             for (int k = 0; k < 300; ++k)
                 (void)cal.diffEffective(D(2014, 3, 1) - 2.5 * k, D(2014, 3, 1) + 3.5 * k);
         }},
    };
    for (const Growth &g : growths) {
        SCOPED_TRACE(g.name);
        // Two equal calendars, of which only grown gets the series. Both then hear the same
        // questions, so a difference can come only from what was asked before.
        RichCalendar fresh, grown;
        g.ask(grown.cal);
        std::mt19937 rng(9);
        std::uniform_real_distribution<double> day(D(2013, 1, 1), D(2015, 6, 1));
        std::uniform_real_distribution<double> len(0, 400);
        for (int i = 0; i < 200; ++i) {
            // The values are not cut to quarter hours here, so rounding differences in the last
            // bits have a chance to show.
            const double a = day(rng), b = a + len(rng), p = len(rng);
            for (int row : {-1, 0}) {
                // EXPECT_EQ on purpose, not EXPECT_NEAR: the same sums have to be made in the same
                // order however the window came about.
                EXPECT_EQ(fresh.cal.addEffective(row, a, p, false), grown.cal.addEffective(row, a, p, false));
                EXPECT_EQ(fresh.cal.addEffective(row, a, p, true), grown.cal.addEffective(row, a, p, true));
                EXPECT_EQ(fresh.cal.substrEffective(row, b, p), grown.cal.substrEffective(row, b, p));
                EXPECT_EQ(fresh.cal.diffEffective(row, a, b), grown.cal.diffEffective(row, a, b));
                EXPECT_EQ(fresh.cal.findFirstEffective(row, a), grown.cal.findFirstEffective(row, a));
            }
        }
    }
}

TEST(Effective, WalksOverThousandsOfYearsAreBounded)
{
    // A damaged plan may ask across 5,000 years, beyond the fast route: the
    // walk stops after a bounded number of weekends and counts the rest as
    // working time, so the answer lies between the exact one and the span.
    DefaultCalendar c;
    const double from = D(2000, 1, 3), span = 5000 * 365.25;
    const double diff = c.cal.diffEffective(from, from + span);
    // The exact answer is five sevenths of the span, give or take part of a week, and the walk may
    // count too much working time but not too little.
    EXPECT_GT(diff, span * 5 / 7 - 7);
    EXPECT_LT(diff, span);
    // Asks for about as many working days as the span holds. An exact answer would lie near its
    // end; with the rest counted as working time the end comes earlier, but it still lies behind
    // the bare number of days.
    const double end = c.cal.addEffective(from, span * 5 / 7, false);
    EXPECT_GT(end, from + span * 5 / 7);
    EXPECT_LT(end, from + span + 7);
}

TEST(Effective, DiffOfAddGivesThePeriodBack)
{
    RichCalendar c;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> day(D(2013, 1, 1), D(2015, 6, 1));
    std::uniform_real_distribution<double> len(0, 300);
    for (int i = 0; i < 250; ++i) {
        const double a = std::floor(day(rng) * 48) / 48;
        const double p = std::floor(len(rng) * 48) / 48;
        // Row 5 brings in the blocked days: addition and difference have to leave out the same
        // intervals for it.
        for (int row : {-1, 5}) {
            // Going on to working time moves the end over non-working time only, so the difference
            // is p in both cases.
            for (bool go : {false, true}) {
                const double e = c.cal.addEffective(row, a, p, go);
                EXPECT_NEAR(c.cal.diffEffective(row, a, e), p, 1e-6) << show(a) << " " << p << " row " << row;
            }
            // The same in the other direction: from the start found by subtracting p, exactly p
            // must lead back to a.
            const double s = c.cal.substrEffective(row, a, p);
            EXPECT_NEAR(c.cal.diffEffective(row, s, a), p, 1e-6) << show(a) << " " << p << " row " << row;
        }
    }
}

TEST(Effective, ChangesAreSeen)
{
    DefaultCalendar c;
    // Asking before the first change matters: the calendar has now worked out its intervals and
    // has to notice on its own that they are out of date.
    EXPECT_DOUBLE_EQ(c.cal.addEffective(Mon, 3, false), Thu);
    c.holiday(Tue);
    // The holiday takes Tuesday away, so the three days are Monday, Wednesday and Thursday.
    EXPECT_DOUBLE_EQ(c.cal.addEffective(Mon, 3, false), Fri);
    // As a working category the holidays take no time, and Tuesday counts again although its
    // exception is still there.
    c.holidays->setWorking(true);
    EXPECT_DOUBLE_EQ(c.cal.addEffective(Mon, 3, false), Thu);
    c.holidays->setWorking(false);
    // With the category non-working once more, the answer stays at Thursday only if the removal of
    // the exception is noticed too.
    c.holidays->removeDate(0);
    EXPECT_DOUBLE_EQ(c.cal.addEffective(Mon, 3, false), Thu);
    c.cal.removeDateCategory(QStringLiteral("Weekends"));
    // Without weekends Friday, Saturday and Sunday are three ordinary days.
    EXPECT_DOUBLE_EQ(c.cal.addEffective(Fri, 3, false), Mon + 7);
}

// ---- Storage --------------------------------------------------------------------------------

class StorageTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("plan.ini")); }
    void save(TPMXDocumentCalendar &cal)
    {
        // A separate medium, local to this function, writes the file; load opens the path afresh
        // and so reads what really got to disk after flush.
        TPMXINIFIle media(path());
        TPMXEntityFactory factory{pmxPlanKinds()};
        media.beginSave();
        cal.doSave(QStringLiteral("root"), media, factory);
        media.flush();
    }
    TPMXDocumentCalendar *load()
    {
        media = std::make_unique<TPMXINIFIle>(path());
        // The calendar key of the root section holds the id of the section in which the calendar
        // itself is described.
        const QString id = media->readStr(QStringLiteral("root"), QStringLiteral("calendar"), QString());
        // Gives null when there is no object under the id or when it is not a calendar, so tests
        // check the result before using it.
        return dynamic_cast<TPMXDocumentCalendar *>(factory.loadObject(id, *media, nullptr));
    }
    void write(const QString &text)
    {
        // The file is closed when f goes out of scope, so the text is complete before a test calls
        // load.
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    QTemporaryDir dir;
    // Medium and factory are members, so they stay alive after load returns while the test works
    // with the calendar.
    std::unique_ptr<TPMXINIFIle> media;
    TPMXEntityFactory factory{pmxPlanKinds()};
};

TEST_F(StorageTest, RoundTrip)
{
    DefaultCalendar c;
    c.weekends->setColor(0x027FFFFF);
    c.holidays->setColor(0x023434FF);
    c.holiday(Wed, QStringLiteral("Easter"));
    c.holiday(Fri + 7, QStringLiteral("May day"));
    auto plain = std::make_unique<TPMXDateCategory>(QStringLiteral("Shutdown"), clGreen);
    // Working and not visible are the opposite of what a plain category gets when the keys are
    // absent, so a flag lost in storage would be noticed.
    plain->setWorking(true);
    plain->setVisible(false);
    // The range starts on 7 January and is moved back to the 1st on construction; that is the date
    // expected after loading.
    plain->addDate(std::make_unique<TPMXRecurringDateException>(tmMonth, 2, 10, 12, 8, 9, QStringLiteral("r"),
                                                                 D(2014, 1, 7), D(2015, 1, 1)));
    c.cal.addDateCategory(std::move(plain));
    c.cal.addDateCategory(std::make_unique<TPMXVacationsDateCategory>());
    save(c.cal);

    TPMXDocumentCalendar *cal = load();
    ASSERT_NE(cal, nullptr);
    ASSERT_EQ(cal->CategoriesCount(), 4);
    // The casts check that a predefined category comes back as its own class and not as a plain
    // category with the same name.
    auto *w = dynamic_cast<TPMXWeekendsDateCategory *>(cal->getDateCategory(0));
    auto *h = dynamic_cast<TPMXHolidaysDateCategory *>(cal->getDateCategory(1));
    ASSERT_TRUE(w && h);
    EXPECT_EQ(w->getColor(), 0x027FFFFF);
    EXPECT_EQ(w->getDatesCount(), 1); // the weekend is made again, not stored
    EXPECT_EQ(h->getColor(), 0x023434FF);
    ASSERT_EQ(h->getDatesCount(), 2); // holidays of a predefined category survive
    // Index 1 is the second holiday, so the order of the exceptions is tested along with their
    // content.
    auto *e = dynamic_cast<TPMXFixedDateException *>(h->getDateByIndex(1));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getName(), QStringLiteral("May day"));
    EXPECT_DOUBLE_EQ(e->FDateFrom, Fri + 7);
    EXPECT_DOUBLE_EQ(e->FDateTo, Fri + 8);

    IPMXDateCategory *p = cal->getDateCategory(2);
    EXPECT_EQ(p->getName(), QStringLiteral("Shutdown"));
    EXPECT_EQ(p->getColor(), clGreen);
    EXPECT_TRUE(p->getWorking());
    EXPECT_FALSE(p->getVisible());
    auto *r = dynamic_cast<TPMXRecurringDateException *>(p->getDateByIndex(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->FRecurringTimeMode, tmMonth);
    EXPECT_EQ(r->FRecurringPeriod, 2);
    EXPECT_EQ(r->FDayFrom, 10);
    EXPECT_EQ(r->FDayTo, 12);
    EXPECT_EQ(r->FHourFrom, 8);
    EXPECT_EQ(r->FHourTo, 9);
    EXPECT_DOUBLE_EQ(r->FDateFrom, D(2014, 1, 1));
    EXPECT_EQ(r->getName(), QStringLiteral("r"));
    EXPECT_TRUE(dynamic_cast<TPMXVacationsDateCategory *>(cal->getDateCategory(3)));
    EXPECT_TRUE(cal->getDateCategory(3)->getWorking());

    // The loaded calendar answers as the saved one.
    for (double t = Mon - 20; t < Mon + 60; t += 0.75)
        EXPECT_DOUBLE_EQ(cal->addEffective(t, 4.5, true), c.cal.addEffective(t, 4.5, true)) << show(t);
}

TEST_F(StorageTest, KeysAndDefaults)
{
    QTemporaryDir logDir;
    // The refused exceptions are reported in the log, which is read at the end of the test.
    LogFile = logDir.filePath(QStringLiteral("log.txt"));
    // Written by hand so that keys can be missing. Section names serve as ids, and a #count key
    // with numbered entries makes a list. f2 has no dates, and r2 starts and ends on the same day.
    write(QStringLiteral("[root]\ncalendar=cal\n"
                         "[cal]\ntypeID=Document Calendar\ncategories#count=5\ncategories#0=Weekends\n"
                         "categories#1=Holidays\ncategories#2=weekends2\ncategories#3=plain\ncategories#4=holiday\n"
                         "[Weekends]\ntypeID=Predefined Date Category\nColor=$027FFFFF\n"
                         "[Holidays]\ntypeID=Predefined Date Category\nColor=$023434FF\n"
                         "[weekends2]\ntypeID=Predefined Date Category\n"
                         "[holiday]\ntypeID=Predefined Date Category\n"
                         "[plain]\ntypeID=Date Category\nName=Plain\nexceptions#count=4\nexceptions#0=f1\n"
                         "exceptions#1=f2\nexceptions#2=r1\nexceptions#3=r2\n"
                         "[f1]\ntypeID=Fixed Date Exception\nDateFrom=41701\nDateTo=41702\nName=one\n"
                         "[f2]\ntypeID=Fixed Date Exception\nName=empty\n"
                         "[r1]\ntypeID=Recurring Date Exception\nDateFrom=41640\nDateTo=42000\n"
                         "[r2]\ntypeID=Recurring Date Exception\nDateFrom=41640\nDateTo=42000\nRecurringTimeMode=3\n"
                         "DayFrom=2\nDayTo=2\n"));
    TPMXDocumentCalendar *cal = load();
    // Switched off right after loading, so the file holds the messages of this one load.
    LogFile.clear();
    ASSERT_NE(cal, nullptr);
    ASSERT_EQ(cal->CategoriesCount(), 5);
    EXPECT_EQ(cal->getDateCategory(1)->getDatesCount(), 0); // no key: no exceptions
    EXPECT_FALSE(cal->getDateCategory(1)->getWorking());
    // Any id other than "Holidays" and "Vacations" gives the weekends kind
    // ("holidays" would name the section [Holidays] itself: one object).
    auto *w2 = dynamic_cast<TPMXWeekendsDateCategory *>(cal->getDateCategory(2));
    ASSERT_NE(w2, nullptr);
    // The section has no Color key, which gives black; its weekend exception is made by the class
    // and needs no key either.
    EXPECT_EQ(w2->getColor(), clBlack);
    EXPECT_EQ(w2->getDatesCount(), 1);
    EXPECT_TRUE(dynamic_cast<TPMXWeekendsDateCategory *>(cal->getDateCategory(4)));

    IPMXDateCategory *plain = cal->getDateCategory(3);
    EXPECT_EQ(plain->getName(), QStringLiteral("Plain"));
    EXPECT_EQ(plain->getColor(), clBlack);
    EXPECT_FALSE(plain->getWorking()); // today's defaults when the flags are absent
    EXPECT_TRUE(plain->getVisible());
    // f2 (empty range) and r2 (no length) are left out; r1 keeps its
    // defaults: weekly, Saturday to Monday.
    ASSERT_EQ(plain->getDatesCount(), 2);
    // f2 stood between f1 and r1 and was dropped, so r1 moves up to index 1.
    auto *r1 = dynamic_cast<TPMXRecurringDateException *>(plain->getDateByIndex(1));
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->FRecurringTimeMode, tmWeek);
    EXPECT_EQ(r1->FDayFrom, 6);
    EXPECT_EQ(r1->FDayTo, 1);
    EXPECT_EQ(r1->FRecurringPeriod, 1);
    QFile f(logDir.filePath(QStringLiteral("log.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    // The message names the refused exception by its Name, here the word "empty" from section f2.
    EXPECT_TRUE(log.contains(QStringLiteral("\"empty\""))) << log.toStdString();
    // One message each for f2 and r2.
    EXPECT_EQ(log.count(QStringLiteral("can never occur")), 2);
}

TEST_F(StorageTest, WrittenKeys)
{
    DefaultCalendar c;
    c.holiday(Wed, QStringLiteral("h"));
    save(c.cal);
    // Reads the file as plain keys, without the factory, so that a mistake shared by saving and
    // loading cannot hide.
    TIniFile ini(path());
    const QString calId = ini.ReadString(QStringLiteral("root"), QStringLiteral("calendar"), QString());
    ASSERT_FALSE(calId.isEmpty());
    EXPECT_EQ(ini.ReadString(calId, QStringLiteral("typeID"), QString()), QStringLiteral("Document Calendar"));
    EXPECT_EQ(ini.ReadInteger(calId, QStringLiteral("categories#count"), -1), 2);
    // The ids are not assumed: the test follows them from the root to the calendar, the category
    // and the exception.
    const QString hid = ini.ReadString(calId, QStringLiteral("categories#1"), QString());
    // Both the set of keys and their order are compared, so a new or renamed key shows up here.
    EXPECT_EQ(ini.ReadSection(hid), (QStringList{"typeID", "Name", "Color", "Working", "Visible", "exceptions#count",
                                                 "exceptions#0"}));
    const QString eid = ini.ReadString(hid, QStringLiteral("exceptions#0"), QString());
    EXPECT_EQ(ini.ReadSection(eid), (QStringList{"typeID", "DateFrom", "DateTo", "Name"}));
    EXPECT_EQ(ini.ReadString(eid, QStringLiteral("typeID"), QString()), QStringLiteral("Fixed Date Exception"));
    const QString wid = ini.ReadString(calId, QStringLiteral("categories#0"), QString());
    EXPECT_EQ(ini.ReadInteger(wid, QStringLiteral("exceptions#count"), -1), 0); // the weekend is not stored
}

} // namespace
