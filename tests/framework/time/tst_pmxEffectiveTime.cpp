// Effective-time arithmetic: the answers of every operation, to the last
// bit, through every route that reaches them (the fast route, the stepwise
// walk, the walk a row with blocked days takes, the overloads without a
// row), on small calendars whose answers can be worked out by hand.

#include <gtest/gtest.h>

#include "BlockedRows.h"
#include "DateTime.h"
#include "pmxDocumentCalendar.h"

#include <string>
#include <vector>

using namespace tarveno;

namespace {

TDateTime D(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

// Monday 3 March 2014 and the days around it.
const TDateTime Mon = D(2014, 3, 3);
// A TDateTime counts days, so whole numbers step through the week and fractions give the time of
// day: Wed + 7 is Wednesday 12 March, Mon - 2 is Saturday 1 March and Fri + 0.5 is Friday noon.
// Mon has to stand above this line, because these constants are initialised in the order they are
// written.
const TDateTime Tue = Mon + 1, Wed = Mon + 2, Thu = Mon + 3, Fri = Mon + 4, Sat = Mon + 5, Sun = Mon + 6;

// 0 is Saturday 30 December 1899 and 1, the first valid day, a Sunday; the
// Monday after is 2, the Mondays before it 2 - 7k.
constexpr TDateTime FirstMonday = 2;
// Weeks far enough back that the fast route skips them a cycle at a time,
// near enough that the stepwise walk still walks them all.
constexpr double ManyWeeks = 5000;

enum class TKind {
    Weekends,           // the weekend only
    // The week from Mon + 7 to Mon + 14 then holds 4 working days, but 5 for row 5, since a
    // holiday that a row blocks counts as working time for that row.
    HolidayOnWednesday, // and Wednesday 12 March 2014, which row 5 marks as blocked
    // The two closures touch and act as one from 7 to 10 March: a day added to Thursday ends on
    // Friday at 00:00, or on Monday 10 March when the answer must be working time.
    HolidayOnFriday,    // and Friday 7 March 2014, next to the weekend
    // The three weeks from -47 to -26 still give 15 working days here, as if the holiday were not
    // there.
    HolidayBefore1900,  // and 20 to 29 November 1899, behind the weekend in priority
    // The same three weeks give 9: the seven days from -47 to -40, where the weekend at -42 counts
    // as working because the holiday hides it, and the two from -30 to the weekend at -28.
    HolidayBefore1900First, // the same holidays ahead of the weekend
    // Half of Friday still counts, so a week from Monday to Monday holds 4.5 working days.
    FridayNoonClosure,  // every week from Friday 12:00 to Monday 00:00, instead of the weekend
};

// Row 5 blocks the Wednesday holiday; row 7 blocks a day far from every
// question, so it walks stepwise through the same intervals as row -1.
constexpr int BlockedRow = 5;
constexpr int FarBlockedRow = 7;

// One calendar of the wanted kind together with the blocked rows it consults. The calendar is
// handed the address of its sibling member rows, so the two must live together and the struct
// should not be copied or moved.
struct Calendar {
    explicit Calendar(TKind kind)
    {
        // Both categories are built first and handed over at the end, when std::move gives them to
        // the calendar; dates therefore have to be put in before that point. The holidays category
        // is added even when it stays empty.
        auto weekends = std::make_unique<TPMXWeekendsDateCategory>();
        auto holidays = std::make_unique<TPMXHolidaysDateCategory>();
        switch (kind) {
        case TKind::Weekends:
            break;
        case TKind::HolidayOnWednesday:
            holidays->addDate(std::make_unique<TPMXFixedDateException>(Wed + 7, QString()));
            break;
        case TKind::HolidayOnFriday:
            holidays->addDate(std::make_unique<TPMXFixedDateException>(Fri, QString()));
            break;
        case TKind::HolidayBefore1900:
        case TKind::HolidayBefore1900First:
            // The end is exclusive: the closure covers the ten days from -40 (20 November 1899) up
            // to, but not including, -30, which is why -30 is the first working instant after it.
            holidays->addDate(std::make_unique<TPMXFixedDateException>(-40.0, -30.0, QString()));
            break;
        case TKind::FridayNoonClosure:
            // The category comes with the ordinary weekend as its entry 0. It has to go, or
            // Saturday and Sunday would be closed by two entries and the cases would not show that
            // the recurring closure alone does it.
            weekends->removeDate(0);
            // 5 and 1 are the weekdays, 12 and 0 the hours: closed from Friday 12:00, open again
            // on Monday at 00:00. The closure recurs only between the two dates given, so a case
            // asked of this calendar has to stay within 2014.
            weekends->addDate(std::make_unique<TPMXRecurringDateException>(tmWeek, 1, 5, 1, 12, 0, QString(),
                                                                           D(2014, 1, 1), D(2015, 1, 1)));
            break;
        }
        // The order of adding is the priority: the category added first is the one found first. It
        // matters for the cases before 1900, where the exception found first hides the others.
        if (kind == TKind::HolidayBefore1900First) {
            cal.addDateCategory(std::move(holidays));
            cal.addDateCategory(std::move(weekends));
        } else {
            cal.addDateCategory(std::move(weekends));
            cal.addDateCategory(std::move(holidays));
        }
        // Rows are blocked for every kind, but only HolidayOnWednesday has a holiday on the day
        // that row 5 blocks, so the cases that ask for row 5 use that kind.
        rows.block(BlockedRow, Wed + 7);
        rows.block(FarBlockedRow, D(2090, 1, 2));
        cal.setBlockedDays(&rows);
    }
    TPMXDocumentCalendar cal;
    BlockedRows rows;
};

// AddToWorking is Add with the last argument true. They differ when the sum ends where a closure
// begins: Friday plus 1 gives Saturday 00:00 with Add and Monday with AddToWorking. A new
// operation needs a branch in each of the three functions below.
enum class TOp { Add, AddToWorking, Substr, Diff, FirstEffective };

// One question and its answer. The answer is compared exactly, so dates and periods should be
// fractions that binary holds exactly, such as quarters or eighths of a day.
struct TCase {
    const char *what;
    TKind calendar;
    TOp op;
    TDateTime a;
    TDateTime b; // the period, the later date of a difference, unused for FirstEffective
    TDateTime expected;
    int row = -1; // -1: asked for no row, a row without blocked days and a far-blocked row
};

// Google Test finds this through the namespace of TCase and prints the description instead of the
// raw bytes of the struct.
void PrintTo(const TCase &k, std::ostream *os)
{
    *os << k.what;
}

// Asks through the ordinary entry points, which take the route that setFastEffective and the row
// allow. Each enumerator returns from the switch, so the final return only serves a value outside
// the enum.
TDateTime ask(IPMXCalendar &cal, TOp op, int row, TDateTime a, TDateTime b)
{
    switch (op) {
    case TOp::Add: return cal.addEffective(row, a, b, false);
    case TOp::AddToWorking: return cal.addEffective(row, a, b, true);
    case TOp::Substr: return cal.substrEffective(row, a, b);
    case TOp::Diff: return cal.diffEffective(row, a, b);
    case TOp::FirstEffective: return cal.findFirstEffective(row, a);
    }
    return 0;
}

// The overloads without a row cannot name a row with blocked days, so their answers have to match
// those for row -1.
TDateTime askWithoutRow(IPMXCalendar &cal, TOp op, TDateTime a, TDateTime b)
{
    switch (op) {
    case TOp::Add: return cal.addEffective(a, b, false);
    case TOp::AddToWorking: return cal.addEffective(a, b, true);
    case TOp::Substr: return cal.substrEffective(a, b);
    case TOp::Diff: return cal.diffEffective(a, b);
    case TOp::FirstEffective: return cal.findFirstEffective(a);
    }
    return 0;
}

// Names the stepwise walk directly, so it is compared with the table even while the fast route is
// switched on.
TDateTime askStepwise(IPMXCalendar &cal, TOp op, int row, TDateTime a, TDateTime b)
{
    switch (op) {
    case TOp::Add: return cal.addEffectiveStepwise(row, a, b, false);
    case TOp::AddToWorking: return cal.addEffectiveStepwise(row, a, b, true);
    case TOp::Substr: return cal.substrEffectiveStepwise(row, a, b);
    case TOp::Diff: return cal.diffEffectiveStepwise(row, a, b);
    case TOp::FirstEffective: return cal.findFirstEffectiveStepwise(row, a);
    }
    return 0;
}

// Each expected date is worked out by hand. Three days from Friday 7 March: Friday is the first,
// the weekend is skipped, Monday and Tuesday are the second and third, so the sum ends on
// Wednesday 12 March at 00:00, Wed + 7. Going back, a period of nothing from Monday 00:00 gives
// Saturday 00:00, the start of the closure just passed. Test names carry the index in this table,
// so a case put in the middle renames those after it.
const TCase cases[] = {
    // Over the weekend.
    {"three days from a Friday", TKind::Weekends, TOp::Add, Fri, 3, Wed + 7},
    {"a day from a Friday ends where the weekend begins", TKind::Weekends, TOp::Add, Fri, 1, Sat},
    {"... or after it", TKind::Weekends, TOp::AddToWorking, Fri, 1, Mon + 7},
    {"from inside the weekend its rest is skipped first", TKind::Weekends, TOp::Add, Sat + 0.5, 1, Tue + 7},
    {"nothing added inside the weekend", TKind::Weekends, TOp::Add, Sat + 0.5, 0, Sat + 0.5},
    {"nothing added, to working time", TKind::Weekends, TOp::AddToWorking, Sat + 0.5, 0, Mon + 7},
    {"nothing added on a working day", TKind::Weekends, TOp::AddToWorking, Tue + 0.25, 0, Tue + 0.25},
    {"a quarter of a day", TKind::Weekends, TOp::Add, Mon, 0.25, Mon + 0.25},
    {"a day and a half across the weekend", TKind::Weekends, TOp::Add, Thu + 0.75, 1.5, Mon + 7.25},
    {"a working week", TKind::Weekends, TOp::Add, Mon, 5, Sat},
    {"a working week, to working time", TKind::Weekends, TOp::AddToWorking, Mon, 5, Mon + 7},
    {"a negative period goes back", TKind::Weekends, TOp::Add, Mon + 7, -1, Fri},
    {"... whatever the flag says", TKind::Weekends, TOp::AddToWorking, Mon + 7, -1, Fri},
    {"half a day back from Monday", TKind::Weekends, TOp::Add, Mon + 7, -0.5, Fri + 0.5},
    {"a day back from Monday", TKind::Weekends, TOp::Substr, Mon + 7, 1, Fri},
    {"a day back from Tuesday ends at the weekend's start", TKind::Weekends, TOp::Substr, Tue + 7, 1, Sat},
    {"nothing back from the weekend's end", TKind::Weekends, TOp::Substr, Mon + 7, 0, Sat},
    {"a negative period goes forward", TKind::Weekends, TOp::Substr, Fri, -1, Sat},
    {"half a day back", TKind::Weekends, TOp::Substr, Wed, 0.5, Tue + 0.5},
    {"three quarters back across the weekend", TKind::Weekends, TOp::Substr, Mon + 7.5, 0.75, Fri + 0.75},
    {"back from inside the weekend", TKind::Weekends, TOp::Substr, Sun + 0.5, 1, Fri},
    {"a working week back from Monday", TKind::Weekends, TOp::Substr, Mon + 7, 5, Mon - 2},
    {"Monday to Saturday noon", TKind::Weekends, TOp::Diff, Mon, Sat + 0.5, 5},
    {"inside the weekend", TKind::Weekends, TOp::Diff, Sat, Sat + 0.5, 0},
    {"the weekend's rest", TKind::Weekends, TOp::Diff, Sat + 0.5, Mon + 7, 0},
    {"Thursday to Tuesday", TKind::Weekends, TOp::Diff, Thu, Tue + 7, 3},
    {"equal dates", TKind::Weekends, TOp::Diff, Wed, Wed, 0},
    {"Friday noon to Monday 06:00", TKind::Weekends, TOp::Diff, Fri + 0.5, Mon + 7.25, 0.75},
    {"the first working instant after Sunday morning", TKind::Weekends, TOp::FirstEffective, Sun + 0.375, 0,
     Mon + 7},
    {"... after Saturday's start", TKind::Weekends, TOp::FirstEffective, Sat, 0, Mon + 7},
    {"a working instant is its own", TKind::Weekends, TOp::FirstEffective, Mon + 0.375, 0, Mon + 0.375},
    {"... late on Friday too", TKind::Weekends, TOp::FirstEffective, Fri + 0.75, 0, Fri + 0.75},

    // A holiday on a working day.
    {"a day ends at the holiday's start", TKind::HolidayOnWednesday, TOp::Add, Tue + 7, 1, Wed + 7},
    {"... or after it", TKind::HolidayOnWednesday, TOp::AddToWorking, Tue + 7, 1, Thu + 7},
    {"a day and a half over the holiday", TKind::HolidayOnWednesday, TOp::Add, Tue + 7, 1.5, Thu + 7.5},
    {"a week holding the holiday", TKind::HolidayOnWednesday, TOp::Diff, Mon + 7, Mon + 14, 4},
    {"a day back over the holiday", TKind::HolidayOnWednesday, TOp::Substr, Thu + 7, 1, Tue + 7},
    {"the first instant after the holiday", TKind::HolidayOnWednesday, TOp::FirstEffective, Wed + 7.5, 0, Thu + 7},
    {"the row that blocks the holiday works on it", TKind::HolidayOnWednesday, TOp::Add, Tue + 7, 2, Thu + 7,
     BlockedRow},
    {"... a row without blocked days does not", TKind::HolidayOnWednesday, TOp::Add, Tue + 7, 2, Fri + 7},
    {"the blocked row's week", TKind::HolidayOnWednesday, TOp::Diff, Mon + 7, Mon + 14, 5, BlockedRow},
    {"back over the blocked holiday", TKind::HolidayOnWednesday, TOp::Substr, Thu + 7, 1, Wed + 7, BlockedRow},
    {"the blocked holiday is working time", TKind::HolidayOnWednesday, TOp::FirstEffective, Wed + 7.5, 0,
     Wed + 7.5, BlockedRow},

    // A holiday next to the weekend.
    {"a day ends at the holiday", TKind::HolidayOnFriday, TOp::Add, Thu, 1, Fri},
    {"... or after the holiday and the weekend", TKind::HolidayOnFriday, TOp::AddToWorking, Thu, 1, Mon + 7},
    {"Thursday to Monday", TKind::HolidayOnFriday, TOp::Diff, Thu, Mon + 7, 1},
    {"a day back over both", TKind::HolidayOnFriday, TOp::Substr, Mon + 7, 1, Thu},
    {"the first instant after both", TKind::HolidayOnFriday, TOp::FirstEffective, Fri + 0.5, 0, Mon + 7},

    // A closure that begins at noon and recurs.
    {"a day before the closure", TKind::FridayNoonClosure, TOp::Add, Thu, 1, Fri},
    {"a day and a half ends at the closure", TKind::FridayNoonClosure, TOp::Add, Thu, 1.5, Fri + 0.5},
    {"... or after it", TKind::FridayNoonClosure, TOp::AddToWorking, Thu, 1.5, Mon + 7},
    {"a week holding the closure", TKind::FridayNoonClosure, TOp::Diff, Mon, Mon + 7, 4.5},
    {"a day back over the closure", TKind::FridayNoonClosure, TOp::Substr, Mon + 7, 1, Thu + 0.5},
    {"the first instant after the closure", TKind::FridayNoonClosure, TOp::FirstEffective, Sat, 0, Mon + 7},

    // Around the first valid day, a Sunday.
    {"a working week up to the first Monday", TKind::Weekends, TOp::Diff, FirstMonday - 7, FirstMonday, 5},
    {"the weekend holding the first day", TKind::Weekends, TOp::Diff, 0, FirstMonday, 0},
    {"two days end where the first weekend begins", TKind::Weekends, TOp::Add, -2, 2, 0},
    {"... or on the first Monday", TKind::Weekends, TOp::AddToWorking, -2, 2, FirstMonday},
    {"a day back from the first Monday", TKind::Weekends, TOp::Substr, FirstMonday, 1, -1},
    {"a working week back from the first Monday", TKind::Weekends, TOp::Substr, FirstMonday, 5, -7},
    {"the first day is not working", TKind::Weekends, TOp::FirstEffective, 1, 0, FirstMonday},
    {"nor is the day before it", TKind::Weekends, TOp::FirstEffective, 0.5, 0, FirstMonday},
    {"many weeks up to the first Monday", TKind::Weekends, TOp::Diff, FirstMonday - 7 * ManyWeeks, FirstMonday,
     5 * ManyWeeks},
    {"many weeks from long before it", TKind::Weekends, TOp::Add, FirstMonday - 7 * ManyWeeks, 5 * ManyWeeks, 0},
    {"... to working time", TKind::Weekends, TOp::AddToWorking, FirstMonday - 7 * ManyWeeks, 5 * ManyWeeks,
     FirstMonday},
    {"many weeks back from the first Monday", TKind::Weekends, TOp::Substr, FirstMonday, 5 * ManyWeeks,
     -7 * ManyWeeks},
    {"many weeks back from 1900", TKind::Weekends, TOp::Substr, FirstMonday + 7 * 52, 5 * (ManyWeeks + 52),
     -7 * ManyWeeks},
    {"many weeks into 1900", TKind::Weekends, TOp::Diff, FirstMonday - 7 * ManyWeeks, FirstMonday + 7 * 52,
     5 * (ManyWeeks + 52)},
    {"many weeks into 1900, added", TKind::Weekends, TOp::AddToWorking, FirstMonday - 7 * ManyWeeks,
     5 * (ManyWeeks + 52), FirstMonday + 7 * 52},

    // Before it the interval found first is kept once it begins (or ends)
    // at 0 or earlier: the exception found first hides the others.
    {"a holiday before 1900 behind the weekend is hidden going forward", TKind::HolidayBefore1900, TOp::Diff, -47,
     -26, 15},
    {"... adding too", TKind::HolidayBefore1900, TOp::Add, -47, 6, -39},
    {"... and going back", TKind::HolidayBefore1900, TOp::Substr, -26, 2, -30},
    {"... where it is not the first working instant", TKind::HolidayBefore1900, TOp::FirstEffective, -40, 0, -40},
    {"ahead of the weekend it hides the weekend before it", TKind::HolidayBefore1900First, TOp::Diff, -47, -26, 9},
    {"... adding", TKind::HolidayBefore1900First, TOp::Add, -47, 6, -41},
    {"... going back", TKind::HolidayBefore1900First, TOp::Substr, -26, 4, -42},
    {"... and to the first working instant", TKind::HolidayBefore1900First, TOp::FirstEffective, -35, 0, -30},
};

class Characterisation : public ::testing::TestWithParam<TCase> {};

TEST_P(Characterisation, EveryRouteGivesTheSameAnswer)
{
    const TCase &k = GetParam();
    SCOPED_TRACE(k.what);
    // A case without a row of its own must hold for row -1, for row 0, which has no blocked days,
    // and for row 7, whose far block forces the walk. A case with its own row is asked for that
    // row alone, because others may differ: Tue + 7 plus 2 is Thu + 7 for row 5 but Fri + 7 for
    // row 0.
    const std::vector<int> rows = k.row == -1 ? std::vector<int>{-1, 0, FarBlockedRow} : std::vector<int>{k.row};
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast route" : "stepwise");
        // Built anew for each setting, so that nothing the first pass may have left in the
        // calendar can serve the second.
        Calendar c(k.calendar);
        c.cal.setFastEffective(fast);
        for (int row : rows) {
            EXPECT_EQ(ask(c.cal, k.op, row, k.a, k.b), k.expected) << "row " << row;
            EXPECT_EQ(askStepwise(c.cal, k.op, row, k.a, k.b), k.expected) << "row " << row << ", stepwise";
            if (k.op == TOp::Diff) {
                // Swapped dates must give the same number with the opposite sign: Thursday to
                // Tuesday is 3, Tuesday to Thursday -3. Where the answer is 0 the negation yields
                // -0.0, which still compares equal.
                EXPECT_EQ(ask(c.cal, k.op, row, k.b, k.a), -k.expected) << "row " << row << ", swapped";
            }
        }
        if (k.row == -1) {
            EXPECT_EQ(askWithoutRow(c.cal, k.op, k.a, k.b), k.expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Effective, Characterisation, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<TCase> &info) {
                             // Google Test allows only letters, digits and underscores in these
                             // names, so the descriptions cannot be used; the trace set in the
                             // test shows them when a case fails.
                             return "case" + std::to_string(info.index);
                         });

} // namespace
