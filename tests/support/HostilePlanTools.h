#pragma once
// What the tests of damaged and hostile plans share: the example plan, a
// plan text with one value changed, and the example planner run as a user
// runs it (offscreen, its output merged, a hang ended).

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The checked-in example plan, and the planner built beside the tests.
QString examplePlanPath();
QString plannerPath();

// The plan text with `key` of `section` set to `value` (the key is added at
// the end of the section when it is absent). Lines end in CR LF, as the
// library writes them.
QByteArray withValue(const QByteArray &plan, const QString &section, const QString &key, const QByteArray &value);

// The example plan's text with every date moved by `days` (a whole number
// of weeks keeps each date's weekday, so working days stay working).
QByteArray movedPlan(int days);

// The moves the tests of early dates give the example plan: to 1850, to
// the year 1, and to December 1899 (its first dates before 30 December
// 1899, its last after).
struct PlanMove {
    const char *why;
    int days;
};
std::vector<PlanMove> movesBefore1900();

struct PlannerRun {
    int exitCode = -1;
    QString output;
};

// Runs the planner with `args` (in `workDir` when given); a run that does
// not end within `seconds` is killed, its output "(no end: a hang)".
PlannerRun runPlanner(const QStringList &args, const QString &workDir = QString(), int seconds = 60);

// The lines of a program's merged output, standard output first (it is
// flushed at the end, after the error lines), one a line.
std::string linesOf(const QString &output);
