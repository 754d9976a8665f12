/*
 * Makes altered copies of plan texts and runs the planner program on them as a separate process,
 * so that a crash or a hang there does not take the test down. The text helpers change just the
 * values concerned and keep the other bytes of the lines, including their CR. runPlanner folds the
 * outcome into an exit code and one merged output, which linesOf puts into a stable order for
 * comparing.
 */
#include "HostilePlanTools.h"

#include "TestFiles.h"

#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <algorithm>

QString examplePlanPath()
{
    return QStringLiteral(PMX_EXAMPLES_DIR "/plans/office-move.ini");
}

QString plannerPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../examples/tarveno-planner");
}

QByteArray withValue(const QByteArray &plan, const QString &section, const QString &key, const QByteArray &value)
{
    QList<QByteArray> lines = plan.split('\n');
    const QByteArray head = '[' + section.toUtf8() + ']';
    const QByteArray prefix = key.toUtf8() + '=';
    // Index of the wanted section's header while the loop is inside that section, -1 elsewhere. If
    // the section never turns up, the text comes back unchanged.
    qsizetype inSection = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.startsWith('[')) {
            if (inSection >= 0) {
                lines.insert(i - 1, prefix + value + '\r');
                return lines.join('\n');
            }
            inSection = line == head ? i : -1;
            continue;
        }
        // The prefix includes the '=', so the key "end" does not match a line "end date=...".
        if (inSection >= 0 && line.startsWith(prefix)) {
            // The split took away just the '\n', so the '\r' has to be put back by hand.
            lines[i] = prefix + value + '\r';
            return lines.join('\n');
        }
    }
    // The wanted section was the last one, so no following header triggered the insertion.
    if (inSection >= 0)
        lines.append(prefix + value + '\r');
    return lines.join('\n');
}

QByteArray movedPlan(int days)
{
    // Group 2 holds the number alone. The optional '\r' stays outside it and is copied along with
    // the text that follows.
    static const QRegularExpression date(
        QStringLiteral("^(start date|end date|startDate|DateFrom|DateTo)=(-?[0-9.]+)\r?$"),
        QRegularExpression::MultilineOption);
    const QString text = QString::fromUtf8(readAll(examplePlanPath()));
    QString out;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = date.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).sliced(at, m.capturedStart(2) - at);
        // 17 significant digits are enough to bring back the same double, so the time of day in
        // the fraction is not cut short.
        out += QString::number(m.captured(2).toDouble() + days, 'g', 17);
        at = m.capturedEnd(2);
    }
    out += QStringView(text).sliced(at);
    return out.toUtf8();
}

std::vector<PlanMove> movesBefore1900()
{
    // Each shift is written as a multiple of 7, which keeps the weekdays.
    return {{"in 1850", -7 * 9236}, {"in the year 1", -7 * 105706}, {"from December 1899 on", -7 * 6636}};
}

PlannerRun runPlanner(const QStringList &args, const QString &workDir, int seconds)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(plannerPath(), args);
    PlannerRun r;
    if (!p.waitForFinished(seconds * 1000)) {
        p.kill();
        // Gives the killed process time to end before the QProcess object is destroyed.
        p.waitForFinished(5000);
        r.output = QStringLiteral("(no end: a hang)");
        return r;
    }
    // A crash gives -1, the same code as a killed run, so a test can tell both from an ordinary
    // exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(p.readAll());
    return r;
}

std::string linesOf(const QString &output)
{
    QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Stable, so the order inside each group survives: "tarveno-planner: x", "a", "b" becomes "a",
    // "b", "tarveno-planner: x".
    std::stable_partition(lines.begin(), lines.end(),
                          [](const QString &l) { return !l.startsWith(QLatin1String("tarveno-planner:")); });
    return lines.join(QLatin1Char('\n')).toStdString();
}
