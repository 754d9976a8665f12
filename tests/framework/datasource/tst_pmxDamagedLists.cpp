// Lists of a plan file that a hand edit or another tool damaged: a count
// that does not say how many entries its list holds, a chart row listed in
// another row's place, an id too long to be one. Each loads what the file
// holds and says once what it did; a plan that lost something on the way is
// not whole, and the planner writes nothing of it.

#include "pmxDataSource.h"

#include "HostilePlanTools.h"
#include "RecordingMessageService.h"
#include "TaskPlanText.h"
#include "TestFiles.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTreeGrid.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The plan text with list `key` of `section` replaced by `ids` (its count
// and entries written where the count stood).
QByteArray withList(const QByteArray &plan, const QByteArray &section, const QByteArray &key,
                    const QList<QByteArray> &ids)
{
    QList<QByteArray> lines = plan.split('\n');
    QList<QByteArray> out;
    bool inSection = false;
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('['))
            inSection = line == '[' + section + ']';
        if (inSection && line.startsWith(key + "#")) {
            if (line.startsWith(key + "#count=")) {
                out << key + "#count=" + QByteArray::number(ids.size()) + '\r';
                for (qsizetype i = 0; i < ids.size(); ++i)
                    out << key + '#' + QByteArray::number(i) + '=' + ids[i] + '\r';
            }
            continue;
        }
        out << raw;
    }
    return out.join('\n');
}

int countOf(const QStringList &lines, const QString &text)
{
    int n = 0;
    for (const QString &l : lines)
        n += l.contains(text) ? 1 : 0;
    return n;
}

class DamagedLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        example = readAll(examplePlanPath());
        ASSERT_FALSE(example.isEmpty());
        TPMXDataSource ds;
        ds.setStorage(fileStorage(examplePlanPath()));
        asWritten = rowPairing(ds);
        ASSERT_EQ(asWritten.size(), 39);
    }
    QString plan(const QString &name, const QByteArray &text) const
    {
        const QString p = dir.filePath(name);
        writeAll(p, text);
        return p;
    }
    void needPlanner() const
    {
        if (!QFileInfo(plannerPath()).isExecutable())
            GTEST_SKIP() << "the example planner is not built";
    }

    QTemporaryDir dir;
    QByteArray example;
    QStringList asWritten;
    ScopedMessageRecorder rec;
};

} // namespace

// A count that does not convert, is negative or is lower than the entries
// its list holds gives the entries that are there, with one warning: the
// plan is whole and saves as it was. A count higher than the entries gives
// them too, and the places it names beyond them are missing references.
TEST_F(DamagedLists, ACountThatDisagreesWithItsEntriesIsWarnedOnceAndTheEntriesLoad)
{
    struct Case {
        QString section;
        QString key;
        QByteArray count;
        QString warning;
        int missing;
    };
    const QString lists = QStringLiteral("is not the count of the %1 entries the section lists; all of them are read");
    const std::vector<Case> cases = {
        {QStringLiteral("root"), QStringLiteral("connections"), "-1", QStringLiteral("\"-1\" ") + lists.arg(44), 0},
        {QStringLiteral("root"), QStringLiteral("connections"), "0", QStringLiteral("\"0\" ") + lists.arg(44), 0},
        {QStringLiteral("root"), QStringLiteral("connections"), "", QStringLiteral("\"\" ") + lists.arg(44), 0},
        {QStringLiteral("Default Tree Root"), QStringLiteral("children"), "five", QStringLiteral("\"five\" ") + lists.arg(5), 0},
        {QStringLiteral("Default Table"), QStringLiteral("rows"), "-5", QStringLiteral("\"-5\" ") + lists.arg(39), 0},
        {QStringLiteral("Default Table"), QStringLiteral("rows"), "3", QStringLiteral("\"3\" ") + lists.arg(39), 0},
        {QStringLiteral("root"), QStringLiteral("connections"), "50",
         QStringLiteral("50, but the section lists 44 entries; the 6 it lacks are left empty, and the plan is not whole"),
         6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.section + QLatin1Char(' ') + c.key + QStringLiteral("#count=") + QString::fromUtf8(c.count))
                         .toStdString());
        const QString countKey = c.key + QStringLiteral("#count");
        const QString p = plan(QStringLiteral("counted.ini"), withValue(example, c.section, countKey, c.count));
        TPMXDataSource ds;
        ds.setStorage(fileStorage(p));
        const TPMXLoadResult &r = ds.lastLoad();
        ASSERT_EQ(ds.storage(), fileStorage(p)) << r.error.toStdString();
        const QString warning = p + QStringLiteral(": [%1] %2: %3").arg(c.section, countKey, c.warning);
        EXPECT_EQ(countOf(r.warnings, QStringLiteral("#count")), 1) << r.warnings.join('\n').toStdString();
        EXPECT_EQ(countOf(r.warnings, warning), 1) << r.warnings.join('\n').toStdString();
        EXPECT_EQ(r.missingReferences, c.missing);
        EXPECT_EQ(r.whole(), c.missing == 0);
        EXPECT_EQ(rowPairing(ds).join('\n').toStdString(), asWritten.join('\n').toStdString());
        EXPECT_EQ(ds.root()->countConnections(), 44);
        if (!r.whole())
            continue;
        // Saved, the list has its count again.
        const QString out = dir.filePath(QStringLiteral("saved.ini"));
        ASSERT_TRUE(ds.SaveToMedia(fileStorage(out)));
        TPMXDataSource back;
        back.setStorage(fileStorage(out));
        EXPECT_EQ(back.lastLoad().warnings.join('\n').toStdString(), "");
        EXPECT_EQ(rowPairing(back).join('\n').toStdString(), asWritten.join('\n').toStdString());
        EXPECT_EQ(back.root()->countConnections(), 44);
    }
}

// Tree row i goes with chart row i, and nothing else in the file pairs
// them. A chart row listed in another row's place keeps its first place
// only; the place it was listed in again is left blank, so that every task
// stays beside its own bars, and the plan is not whole (the row that
// belonged there is lost). A chart that lists fewer or more rows than the
// tree is not whole either, and the planner writes nothing of either.
TEST_F(DamagedLists, AChartRowListedInAnotherRowsPlaceLeavesItBlankAndThePlanIncomplete)
{
    const QString again = plan(QStringLiteral("again.ini"),
                               withValue(example, QStringLiteral("Default Table"), QStringLiteral("rows#2"), "Gantt Row#6"));
    {
        TPMXDataSource ds;
        ds.setStorage(fileStorage(again));
        const TPMXLoadResult &r = ds.lastLoad();
        ASSERT_EQ(ds.storage(), fileStorage(again)) << r.error.toStdString();
        QStringList expected = asWritten;
        expected[2] = asWritten[2].section(QStringLiteral(" | "), 0, 0) + QStringLiteral(" | ");
        EXPECT_EQ(rowPairing(ds).join('\n').toStdString(), expected.join('\n').toStdString());
        // The row listed nowhere else is lost, with its task's two links.
        EXPECT_EQ(ds.root()->countConnections(), 42);
        EXPECT_EQ(r.unpairedRows, 1);
        EXPECT_EQ(r.firstUnpairedRow, 2);
        EXPECT_FALSE(r.whole());
        EXPECT_EQ(countOf(r.warnings, again + QStringLiteral(": [Default Table] rows: \"Gantt Row#6\" is listed again")),
                  1);
        EXPECT_EQ(countOf(r.warnings, again + QStringLiteral(": [Default Table] rows: 1 of its places list a row that "
                                                             "has a place already; they are left blank")),
                  1)
            << r.warnings.join('\n').toStdString();
    }

    // Listed in every place: one row, against the tree's 39.
    QList<QByteArray> everywhere(50000, "Gantt Row#6");
    const QString fifty = plan(QStringLiteral("fifty.ini"),
                               withList(example, "Default Table", "rows", everywhere));
    {
        TPMXDataSource ds;
        ds.setStorage(fileStorage(fifty));
        const TPMXLoadResult &r = ds.lastLoad();
        ASSERT_EQ(ds.storage(), fileStorage(fifty)) << r.error.toStdString();
        EXPECT_EQ(ds.Tree()->rowsCount(), 39);
        EXPECT_EQ(ds.Table()->countRows(), 1);
        EXPECT_EQ(r.unpairedRows, 38);
        EXPECT_EQ(r.firstUnpairedRow, 1);
        EXPECT_FALSE(r.whole());
        EXPECT_EQ(countOf(r.warnings, fifty + QStringLiteral(": [Default Table] rows: the chart lists 1 rows and the "
                                                             "tree 39; the rows from 2 on are not paired")),
                  1)
            << r.warnings.join('\n').toStdString();
    }

    // Listed again at the end, beside the rows it should list: each row
    // keeps its place, and the plan is whole.
    {
        QList<QByteArray> ids;
        for (const QString &line : QString::fromUtf8(example).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("rows#")) && !line.startsWith(QLatin1String("rows#count")) &&
                ids.size() < 39)
                ids << line.section(QLatin1Char('='), 1).trimmed().toUtf8();
        ASSERT_EQ(ids.first(), "Default Gantt Row");
        ids << "Gantt Row#26";
        const QString atEnd = plan(QStringLiteral("end.ini"), withList(example, "Default Table", "rows", ids));
        TPMXDataSource ds;
        ds.setStorage(fileStorage(atEnd));
        EXPECT_TRUE(ds.lastLoad().whole());
        EXPECT_EQ(rowPairing(ds).join('\n').toStdString(), asWritten.join('\n').toStdString());
    }

    needPlanner();
    for (const QString &p : {again, fifty}) {
        const QString out = dir.filePath(QStringLiteral("out.ini"));
        const PlannerRun run = runPlanner({QStringLiteral("--plan"), fileStorage(p), QStringLiteral("--save"),
                                           fileStorage(out)});
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
        const bool one = p == again;
        EXPECT_EQ(run.output.toStdString(),
                  QStringLiteral("tarveno-planner: the plan \"%1\" is incomplete: %2 (the first: row %3 from the "
                                 "top); nothing is written\n")
                      .arg(fileStorage(p),
                           one ? QStringLiteral("1 row of the tree or the chart without its own row in the other")
                               : QStringLiteral("38 rows of the tree or the chart without their own rows in the other"),
                           one ? QStringLiteral("3") : QStringLiteral("2"))
                      .toStdString());
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// An id longer than any text a plan holds is cut when it is read, so it can
// name no object: the load says it is too long, and every line that names
// it, warning or report, stays short. A long id that can be one is named by
// its start and its length.
TEST_F(DamagedLists, AnIdTooLongToBeOneIsSaidToBeSoInShortLines)
{
    struct Case {
        const char *why;
        int length;
        QString named;
    };
    const QString x40(40, QLatin1Char('X'));
    const Case cases[] = {
        {"longer than a text", 70000,
         QStringLiteral("an id of 65536 characters or more, too long to name an object (\"%1...\")").arg(x40)},
        {"long", 1000, QStringLiteral("\"%1... (1000 characters)\"").arg(x40)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString p = plan(QStringLiteral("long.ini"), withValue(example, QStringLiteral("Default Table"),
                                                                     QStringLiteral("rows#2"), QByteArray(c.length, 'X')));
        TPMXDataSource ds;
        ds.setStorage(fileStorage(p));
        const TPMXLoadResult &r = ds.lastLoad();
        ASSERT_EQ(ds.storage(), fileStorage(p)) << r.error.toStdString();
        EXPECT_EQ(r.missingReferences, 1);
        EXPECT_FALSE(r.whole());
        for (const QString &w : r.warnings)
            EXPECT_LT(w.size(), 500) << w.left(300).toStdString();
        if (!QFileInfo(plannerPath()).isExecutable())
            continue;
        const PlannerRun run = runPlanner({QStringLiteral("--plan"), fileStorage(p), QStringLiteral("--save"),
                                           fileStorage(dir.filePath(QStringLiteral("out.ini")))});
        EXPECT_EQ(run.exitCode, 1);
        const QStringList lines = run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        for (const QString &l : lines)
            EXPECT_LT(l.size(), 500) << l.left(300).toStdString();
        EXPECT_TRUE(lines.last().contains(QStringLiteral("1 reference to an object the file does not hold (the first: ")
                                          + c.named + QLatin1Char(')')))
            << lines.last().left(600).toStdString();
    }
}
