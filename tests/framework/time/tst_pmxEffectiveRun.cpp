// A run of effective-time questions answers each as the calendar's own
// operation does, to the last bit: long runs of questions about nearby and
// about distant dates, in order and out of order, on calendars with weekends,
// single days, hours and recurring closures; dates before the first valid
// day and past the window; a calendar changed during the run; the faster
// route switched off; a calendar of another kind.

#include <gtest/gtest.h>

#include "DateTime.h"
#include "pmxDocumentCalendar.h"
#include "pmxEffectiveRun.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace tarveno;

namespace {

const TDateTime Mon = EncodeDate(2014, 3, 3);

std::uint64_t bits(double d)
{
    return std::bit_cast<std::uint64_t>(d);
}

// A calendar answers find operations of its own: no faster route.
class OwnCalendar : public TPMXDocumentCalendar {};

enum class TKind { Weekends, Holidays, HourClosures, NoFastRoute, OwnKind };

std::unique_ptr<TPMXDocumentCalendar> makeCalendar(TKind kind)
{
    std::unique_ptr<TPMXDocumentCalendar> cal =
        kind == TKind::OwnKind ? std::make_unique<OwnCalendar>() : std::make_unique<TPMXDocumentCalendar>();
    cal->addDateCategory(std::make_unique<TPMXWeekendsDateCategory>());
    auto holidays = std::make_unique<TPMXHolidaysDateCategory>();
    if (kind != TKind::Weekends) {
        for (int d = 0; d < 3000; d += 37)
            holidays->addDate(std::make_unique<TPMXFixedDateException>(Mon + d, QString()));
        holidays->addDate(std::make_unique<TPMXFixedDateException>(Mon + 9.25, Mon + 9.75, QString()));
    }
    if (kind == TKind::HourClosures)
        holidays->addDate(std::make_unique<TPMXRecurringDateException>(tmWeek, 1, 3, 3, 12, 14, QString(),
                                                                       Mon - 400, Mon + 4000));
    cal->addDateCategory(std::move(holidays));
    if (kind == TKind::NoFastRoute)
        cal->setFastEffective(false);
    return cal;
}

// One question of each kind about `date`, to the run and to the calendar.
struct Question {
    const char *name;
    std::function<double(TPMXEffectiveRun &, double, double)> run;
    std::function<double(IPMXCalendar &, double, double)> calendar;
};

const std::vector<Question> &questions()
{
    static const std::vector<Question> all = {
        {"add", [](TPMXEffectiveRun &r, double d, double p) { return r.add(d, p, false); },
         [](IPMXCalendar &c, double d, double p) { return c.addEffective(d, p, false); }},
        {"add to working", [](TPMXEffectiveRun &r, double d, double p) { return r.add(d, p, true); },
         [](IPMXCalendar &c, double d, double p) { return c.addEffective(d, p, true); }},
        {"subtract", [](TPMXEffectiveRun &r, double d, double p) { return r.substr(d, p); },
         [](IPMXCalendar &c, double d, double p) { return c.substrEffective(d, p); }},
        {"difference", [](TPMXEffectiveRun &r, double d, double p) { return r.diff(d, d + p * 1.4); },
         [](IPMXCalendar &c, double d, double p) { return c.diffEffective(d, d + p * 1.4); }},
        {"first working", [](TPMXEffectiveRun &r, double d, double) { return r.firstEffective(d); },
         [](IPMXCalendar &c, double d, double) { return c.findFirstEffective(d); }},
    };
    return all;
}

// Dates that walk forward by a few days (as a chain of bars does), that
// jump around a few years, that lie on and just around the ends of
// non-working days, and a few that the faster route does not take.
std::vector<std::pair<double, double>> askedDates(unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::pair<double, double>> out;
    double walking = Mon - 30;
    for (int i = 0; i < 600; ++i) {
        walking += double(rng() % 5) + double(rng() % 4) / 4;
        out.emplace_back(walking, double(1 + rng() % 6));
    }
    for (int i = 0; i < 600; ++i) {
        const double day = Mon - 700 + double(rng() % 4000);
        const double at[] = {0.0, 0.25, 0.5, 0.999, 1.0 - 0.5e-8, 0.5e-8};
        out.emplace_back(day + at[rng() % 6], double(rng() % 400) / 4 * (rng() % 8 == 0 ? 30 : 1));
    }
    for (double d : {-20.0, 0.5, 1.0, 2958460.0, 2958466.5})
        out.emplace_back(d, 3.0);
    out.emplace_back(Mon, -2.5);
    out.emplace_back(Mon, 0.0);
    out.emplace_back(std::numeric_limits<double>::quiet_NaN(), 1.0);
    out.emplace_back(Mon, std::numeric_limits<double>::infinity());
    return out;
}

class EffectiveRun : public testing::TestWithParam<TKind> {};

TEST_P(EffectiveRun, AnswersAsTheCalendarDoes)
{
    for (const Question &q : questions()) {
        SCOPED_TRACE(q.name);
        const std::unique_ptr<TPMXDocumentCalendar> asked = makeCalendar(GetParam());
        const std::unique_ptr<TPMXDocumentCalendar> reference = makeCalendar(GetParam());
        TPMXEffectiveRun run(*asked);
        const std::vector<std::pair<double, double>> dates = askedDates(7);
        for (std::size_t i = 0; i < dates.size(); ++i) {
            const auto [date, period] = dates[i];
            SCOPED_TRACE(testing::Message() << "question " << i << ": " << date << ", " << period);
            const double a = q.run(run, date, period), b = q.calendar(*reference, date, period);
            if (std::isnan(b)) {
                EXPECT_TRUE(std::isnan(a));
            } else {
                ASSERT_EQ(bits(a), bits(b)) << a << " against " << b;
            }
        }
    }
}

// The kinds of question mixed in one run, as the critical path asks them.
TEST_P(EffectiveRun, MixedQuestionsAnswerAsTheCalendarDoes)
{
    const std::unique_ptr<TPMXDocumentCalendar> asked = makeCalendar(GetParam());
    const std::unique_ptr<TPMXDocumentCalendar> reference = makeCalendar(GetParam());
    TPMXEffectiveRun run(*asked);
    std::mt19937 rng(11);
    const std::vector<std::pair<double, double>> dates = askedDates(3);
    for (int i = 0; i < 3000; ++i) {
        const auto [date, period] = dates[rng() % dates.size()];
        const Question &q = questions()[rng() % questions().size()];
        SCOPED_TRACE(testing::Message() << q.name << " " << date << ", " << period);
        const double a = q.run(run, date, period), b = q.calendar(*reference, date, period);
        if (!std::isnan(b)) {
            ASSERT_EQ(bits(a), bits(b)) << a << " against " << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Calendars, EffectiveRun,
                         testing::Values(TKind::Weekends, TKind::Holidays, TKind::HourClosures, TKind::NoFastRoute,
                                         TKind::OwnKind));

// A day made non-working during a run counts from the next question on.
TEST(EffectiveRunChanges, ACalendarChangedDuringTheRunAnswersAnew)
{
    const std::unique_ptr<TPMXDocumentCalendar> cal = makeCalendar(TKind::Weekends);
    TPMXEffectiveRun run(*cal);
    EXPECT_EQ(run.add(Mon, 3, false), Mon + 3);  // Monday to Thursday
    EXPECT_EQ(run.diff(Mon, Mon + 3), 3.0);
    auto *holidays = dynamic_cast<TPMXDateCategory *>(cal->getDateCategory(1));
    ASSERT_NE(holidays, nullptr);
    holidays->addDate(std::make_unique<TPMXFixedDateException>(Mon + 1, QString()));
    EXPECT_EQ(run.add(Mon, 3, false), Mon + 4);  // Tuesday off: Friday
    EXPECT_EQ(run.diff(Mon, Mon + 3), 2.0);
    EXPECT_EQ(run.firstEffective(Mon + 1.5), Mon + 2);
}

} // namespace
