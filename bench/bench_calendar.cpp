// Effective-time arithmetic over a plan's calendar: a weekend category and
// 1,000 holidays, spans of one day to ten years, with the cached route and
// with the interval-by-interval walk; and an hour-mode recurring exception
// that starts in 1970.
//
// Run: bench_calendar [iterations]   (default 20000; the walk runs fewer)

#include "DateTime.h"
#include "pmxDocumentCalendar.h"
#include "ProgramStart.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace tarveno;

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double nsPerCall(int n, F &&f)
{
    volatile double sink = 0;
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i)
        sink = sink + f(i);
    const auto t1 = Clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / n;
}

struct Plan {
    Plan()
    {
        cal.addDateCategory(std::make_unique<TPMXWeekendsDateCategory>());
        auto h = std::make_unique<TPMXHolidaysDateCategory>();
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> day(0, 12 * 365);
        const double base = EncodeDate(2010, 1, 1);
        for (int i = 0; i < 1000; ++i)
            h->addDate(std::make_unique<TPMXFixedDateException>(base + day(rng), QStringLiteral("holiday")));
        cal.addDateCategory(std::move(h));
    }
    TPMXDocumentCalendar cal;
};

} // namespace

int main(int argc, char **argv)
{
    pmxPrepareProgramStart();
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    Plan plan;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> start(EncodeDate(2011, 1, 1), EncodeDate(2012, 1, 1));
    std::vector<double> starts(static_cast<size_t>(n));
    for (double &s : starts)
        s = std::floor(start(rng) * 24) / 24;

    const struct {
        const char *name;
        double days;
    } spans[] = {{"1 day", 1}, {"1 week", 5}, {"1 month", 21}, {"1 year", 250}, {"10 years", 2500}};

    std::printf("%-10s %14s %14s %14s %14s\n", "span", "add ns", "diff ns", "add walk ns", "diff walk ns");
    for (const auto &sp : spans) {
        plan.cal.setFastEffective(true);
        plan.cal.addEffective(starts[0], sp.days, true); // builds the cache once
        const double addFast =
            nsPerCall(n, [&](int i) { return plan.cal.addEffective(starts[size_t(i)], sp.days, true); });
        const double diffFast = nsPerCall(n, [&](int i) {
            const double a = starts[size_t(i)];
            return plan.cal.diffEffective(a, a + sp.days * 1.4);
        });
        plan.cal.setFastEffective(false);
        const int nw = std::max(10, int(n / (10 + sp.days)));
        const double addWalk =
            nsPerCall(nw, [&](int i) { return plan.cal.addEffective(starts[size_t(i)], sp.days, true); });
        const double diffWalk = nsPerCall(nw, [&](int i) {
            const double a = starts[size_t(i)];
            return plan.cal.diffEffective(a, a + sp.days * 1.4);
        });
        std::printf("%-10s %14.0f %14.0f %14.0f %14.0f\n", sp.name, addFast, diffFast, addWalk, diffWalk);
    }

    // Lunch break every day from 1970 on, in hour mode.
    TPMXDocumentCalendar hours;
    auto cat = std::make_unique<TPMXDateCategory>(QStringLiteral("Breaks"), clGray);
    auto *lunch = new TPMXRecurringDateException(tmHour, 1, 0, 0, 12, 13, QStringLiteral("lunch"),
                                                 EncodeDate(1970, 1, 1), EncodeDate(2100, 1, 1));
    cat->addDate(std::unique_ptr<IPMXDateException>(lunch));
    hours.addDateCategory(std::move(cat));
    const double findNs = nsPerCall(n, [&](int i) {
        double s, d;
        lunch->findNextOccurence(starts[size_t(i)], s, d, -1);
        return s;
    });
    hours.setFastEffective(true);
    const double addHours = nsPerCall(n, [&](int i) { return hours.addEffective(starts[size_t(i)], 30, false); });
    hours.setFastEffective(false);
    const double addHoursWalk =
        nsPerCall(std::max(10, n / 50), [&](int i) { return hours.addEffective(starts[size_t(i)], 30, false); });
    std::printf("hour-mode recurring from 1970: find %.0f ns, add 30 days %.0f ns (walk %.0f ns)\n", findNs,
                addHours, addHoursWalk);
    return 0;
}
