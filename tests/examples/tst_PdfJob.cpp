// The planner's --pdf as a user runs it, with print settings that a
// damaged or hostile settings file gives, on a disk that fills up, and on a
// plan taller than a page, and with the window's last settings or without
// any: each run is a child process with an alarm, on a copy of the planner
// whose configuration folder (XDG_CONFIG_HOME) is the test's own, where its
// last settings ("drucken.ini") lie.

#include "PdfJob.h"

#include "ChildProcess.h"
#include "HostilePlanTools.h"
#include "PopplerTools.h"
#include "TestFiles.h"
#include "UnreadableFiles.h"
#include "pmxDataSource.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A plain path: pdfOf hands it to --plan as it stands, while a data source gets it through
// fileStorage.
const QString kExamplePlan = QStringLiteral(PMX_EXAMPLES_DIR "/plans/office-move.ini");

// Each test has a temporary folder of its own with bin, out and, once settings are written,
// config. Settings go in first, then pdfOf runs the planner, then the output text and the PDF are
// looked at.
class PlannerPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../examples/tarveno-planner");
        // A build without the examples has no planner; skipping in SetUp keeps the test's body
        // from running with an empty planner path.
        if (!QFileInfo(built).isExecutable())
            GTEST_SKIP() << "the example planner is not built";
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
        planner = dir.filePath(QStringLiteral("bin/tarveno-planner"));
        ASSERT_TRUE(QFile::copy(built, planner));
        // Only the folder is made, not the PDF. A test that needs an earlier print writes one
        // itself.
        pdf = dir.filePath(QStringLiteral("out/plan.pdf"));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("out"))));
    }

    // The planner's print settings file, the window's and --pdf's.
    QString settingsFile() const { return dir.filePath(QStringLiteral("config/tarveno-planner/drucken.ini")); }
    // The last settings the planner finds there.
    void settings(const QByteArray &lines) const
    {
        // The folder does not exist until the first call, so a test that never calls this runs the
        // planner without any last settings.
        QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
        // The lines given come right after the section's heading and so belong to it, until they
        // open a section themselves, as the case with the long profile name does.
        writeAll(settingsFile(), "[defaultsection]\r\n" + lines);
    }

    // The limits are taken by value, so the variable added here does not show in the caller's
    // copy. The language is fixed to English because the tests compare the planner's messages word
    // for word.
    ChildRun pdfOf(const QString &plan, ChildLimits limits = {}) const
    {
        // Points the planner at the test's folder, so that the settings of whoever runs the tests
        // cannot change the result.
        limits.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        return runChild(planner, {QStringLiteral("--plan"), plan, QStringLiteral("--pdf"), pdf, QStringLiteral("--lang"),
                                  QStringLiteral("en")},
                        limits);
    }

    QStringList filesBesidePdf() const
    {
        // Hidden and system entries are listed as well, so a leftover temporary file shows up even
        // when its name starts with a dot.
        return QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // Removes the folder with all its content when the fixture goes, the planner's copy included.
    QTemporaryDir dir;
    QString planner;
    QString pdf;
};

TEST_F(PlannerPdf, HostileSettingsEndWithinABoundAndSayWhatTheyReplaced)
{
    if (!popplerTool(QStringLiteral("pdfinfo")))
        GTEST_SKIP() << "poppler-utils not installed";
    struct Case {
        const char *why;
        QByteArray settings;
        const char *warning;
    };
    // 1024 * 1024 is 1048576, the number of characters that two of the warnings below must name.
    const QByteArray megabyte(1024 * 1024, 'T');
    // Each setting is followed by the exact words of its warning. In the first case 2147483647
    // lies above 4659 and is brought down to that nearest bound; the long title is cut, while the
    // profile with the long name is dropped as a whole.
    const Case cases[] = {
        {"time-range offsets of 2^31 - 1 periods",
         "Gantt options-Left offset=2147483647\r\nGantt options-Right offset=2147483647\r\n",
         "[defaultsection] Gantt options-Left offset: 2147483647 is outside -4659 .. 4659; 4659 is used instead"},
        {"a title of a megabyte", "Page Title-title_contents=" + megabyte + "\r\n",
         "[defaultsection] Page Title-title_contents: a text of 1048576 characters is cut to 65536"},
        {"a profile name of a megabyte", "[" + megabyte + "]\r\nPage Margins-Left=40\r\n",
         "a profile name of 1048576 characters is longer than 65536: the profile is left out"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        settings(c.settings);
        // Without this, the PDF of the case before would satisfy the page count even if this run
        // wrote nothing.
        QFile::remove(pdf);
        const ChildRun r = pdfOf(kExamplePlan);
        ASSERT_FALSE(r.killed) << r.output.toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(QStringLiteral("printed to ") + pdf)) << r.output.toStdString();
        // The warning must name the settings file as well as the setting. Only the first 2000
        // characters are shown on a failure, since a megabyte of text may have found its way into
        // the output.
        EXPECT_TRUE(r.output.contains(QStringLiteral("tarveno-planner: warning: ") + settingsFile()
                                      + QStringLiteral(": ") + QString::fromLatin1(c.warning)))
            << r.output.left(2000).toStdString();
        EXPECT_GE(pdfPageCount(pdf), 1);
    }
}

TEST_F(PlannerPdf, EveryDateFromTheYear1To9999IsRefusedWithItsPageCount)
{
    // Day numbers count from 30 December 1899, so these two are 1 January of the year 1 and 31
    // December 9999, a span of 3652059 days. The automatic range is off so that they are used, and
    // fitting to a page is off so that the pages are not reduced to one.
    settings("Gantt options-Time range auto=0\r\nGantt options-StartDate=-693593\r\n"
             "Gantt options-EndDate=2958465\r\nZoom-FitToPage=0\r\n");
    // Any recognisable content will do: the last check reads it back to show that the refused
    // print did not touch the file.
    writeAll(pdf, "the print of yesterday");
    const ChildRun r = pdfOf(kExamplePlan);
    ASSERT_FALSE(r.killed) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 1) << r.output.toStdString();
    const QRegularExpression refused(
        QStringLiteral("tarveno-planner: the print has (\\d+) pages, more than 10000: nothing was printed"));
    // The page count is captured rather than written down, as it depends on the layout. The
    // question must then name the same number as the refusal.
    const QRegularExpressionMatch m = refused.match(r.output);
    ASSERT_TRUE(m.hasMatch()) << r.output.toStdString();
    EXPECT_GT(m.captured(1).toInt(), 10000);
    // The question was asked in the planner's language and answered no.
    EXPECT_TRUE(r.output.contains(QStringLiteral("The print has %1 pages, more than 10000. Print them all?")
                                      .arg(m.captured(1))))
        << r.output.toStdString();
    EXPECT_EQ(readAll(pdf), QByteArray("the print of yesterday"));
}

TEST_F(PlannerPdf, AFullDiskFailsWithTheSystemsReasonAndKeepsTheFile)
{
    writeAll(pdf, "the print of yesterday");
    ChildLimits limits;
    // A limit of 16384 bytes on the file's size plays the full disk, which is why the reason
    // expected is "File too large" and not one about space.
    limits.fileSizeLimit = 16 * 1024;
    const ChildRun r = pdfOf(kExamplePlan, limits);
    ASSERT_FALSE(r.killed) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 1) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("tarveno-planner: could not write \"%1\": File too large").arg(pdf)))
        << r.output.toStdString();
    EXPECT_FALSE(r.output.contains(QStringLiteral("printed to"))) << r.output.toStdString();
    EXPECT_EQ(readAll(pdf), QByteArray("the print of yesterday"));
    // The earlier print must be the only entry, so a partly written file under another name would
    // fail here.
    EXPECT_EQ(filesBesidePdf(), QStringList{QStringLiteral("plan.pdf")});
}

TEST_F(PlannerPdf, AnUnwritablePlaceFailsWithItsReasonOnOneLine)
{
    struct Case {
        const char *why;
        QString target;
        qint64 fileSizeLimit;
        QString reason;
    };
    // 300 letters and ".pdf" make a name of 304 bytes, above the 255 that common Linux file
    // systems allow.
    const QString tooLong = dir.filePath(QStringLiteral("out/") + QString(300, QLatin1Char('p')) + QStringLiteral(".pdf"));
    const Case cases[] = {
        {"a folder", dir.filePath(QStringLiteral("out")), 0, QStringLiteral("not a file")},
        {"a name too long for the file system", tooLong, 0, QStringLiteral("File name too long")},
        {"a full disk", pdf, 16 * 1024, QStringLiteral("File too large")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ChildLimits limits;
        limits.fileSizeLimit = c.fileSizeLimit;
        // Spelled out because pdfOf prints to the fixture's one PDF path, while here the target
        // changes with each case.
        const ChildRun r = runChild(planner, {QStringLiteral("--plan"), kExamplePlan, QStringLiteral("--pdf"), c.target},
                                    limits);
        ASSERT_FALSE(r.killed) << r.output.toStdString();
        EXPECT_EQ(r.exitCode, 1) << r.output.toStdString();
        // The output is cut into lines and only those with the reason are kept. Exactly one may
        // remain, and it must start with the message itself, so a reason told twice or on a line
        // of its own fails.
        const QStringList told = r.output.split(QLatin1Char('\n')).filter(c.reason);
        ASSERT_EQ(told.size(), 1) << r.output.toStdString();
        EXPECT_TRUE(told[0].startsWith(QStringLiteral("tarveno-planner: could not write \"%1\"").arg(c.target)))
            << told[0].toStdString();
    }
}

TEST_F(PlannerPdf, APlanTallerThanAPageIsPrintedWholeOnAsManyPagesAsItTakes)
{
    if (!popplerTool(QStringLiteral("pdfinfo")) || !popplerTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils not installed";
    // The example plan and tall rows after it, until even at 1 % (the
    // smallest zoom that fits it onto a page) it is taller than a page.
    QStringList numbers;
    const QString plan = dir.filePath(QStringLiteral("tall.ini"));
    {
        // The block ends the data source before the planner starts, so the child works from the
        // saved file alone. Only the row numbers are carried out of it for the comparison.
        TPMXDataSource ds;
        ds.setStorage(fileStorage(kExamplePlan));
        TPMXTreeGrid *tree = ds.Tree();
        TPMXGanttTable *table = ds.Table();
        TPMXTreeNode *root = tree->RootNode();
        // Rows of height 2000 are added until the total reaches 120000, which at 1 % is still
        // 1200. That takes at most 60 passes, fewer by what the example's own rows already fill.
        while (table->GetRowsTotalHeight() < 120000) {
            // Each pass adds one row to the tree and one to the table, in step, because both are
            // addressed by the same row index. The tree's row and node are handed to the data
            // source's object store rather than deleted here.
            TPMXTreeRow *row = ds.objects().adopt(tree->makeBlankRow());
            root->addChild(ds.objects().make<TPMXTreeNode>(row), root->GetChildrenCount());
            table->addRow(table->MakeBlankRow());
            table->getRow(table->countRows() - 1)->setHeight(2000);
        }
        tree->updateNodes();
        // Read after updateNodes, when all added rows are in the tree, and trimmed so that they
        // can match the words cut from the page text.
        for (int r = 0; r < tree->rowsCount(); ++r)
            numbers << tree->getCellStringValue(r, 0).trimmed();
        ASSERT_TRUE(ds.SaveToMedia(fileStorage(plan)));
    }
    settings("Zoom-FitToPage=1\r\n");
    const ChildRun r = pdfOf(plan);
    ASSERT_FALSE(r.killed) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    const int pages = pdfPageCount(pdf);
    // With a single page the rest would not show that rows carry on across a page edge.
    ASSERT_GE(pages, 2);
    QSet<QString> words;
    // The words of all pages go into one set, so a row may be printed on any page and more than
    // once. Whole words are compared later, so "1" is not found merely because "12" was printed.
    for (int page = 1; page <= pages; ++page)
        for (const QString &w : pdfText(pdf, page).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            words.insert(w);
    QStringList missing;
    // A row without a number has nothing to look for and is passed over.
    for (const QString &n : numbers)
        if (!n.isEmpty() && !words.contains(n))
            missing << n;
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " of " << numbers.size() << " rows missing, the first "
                                   << missing.value(0).toStdString();
    // Shows that the last page really carries the end of the plan and is not an empty one after
    // it.
    EXPECT_TRUE(pdfText(pdf, pages).contains(numbers.last())) << numbers.last().toStdString();
}

TEST_F(PlannerPdf, ASettingsFileThatCannotBeReadIsNamedWithItsReasonAndTheDefaultsPrint)
{
    // A path beside the settings file, in the folder that is cleared for each case, so whatever a
    // case puts there does not outlast it.
    const QString loop = dir.filePath(QStringLiteral("config/tarveno-planner/loop.ini"));
    for (const UnreadableFile &c : unreadableFiles(loop)) {
        SCOPED_TRACE(c.why);
        // The whole configuration folder goes, not just the settings file, so that each case
        // starts from an empty place whatever the one before left there.
        QDir(dir.filePath(QStringLiteral("config"))).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile()).absolutePath()));
        ASSERT_TRUE(c.make(settingsFile()));
        QFile::remove(pdf);
        ChildLimits limits;
        limits.seconds = 120;
        // 1536 shifted left by 20 is 1610612736 bytes, or 1.5 GiB. With the time limit it makes a
        // read that never ends fail in this run instead of using up the machine's memory.
        limits.addressSpaceLimit = qint64(1536) << 20;
        const ChildRun r = pdfOf(kExamplePlan, limits);
        ASSERT_FALSE(r.killed) << r.output.toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(QStringLiteral("printed to ") + pdf)) << r.output.toStdString();
        // Lines naming the settings file are picked out, and there must be exactly one. It is then
        // compared as a whole, so the reason and the note about the defaults stand on that same
        // line.
        const QStringList told = r.output.split(QLatin1Char('\n')).filter(settingsFile());
        ASSERT_EQ(told.size(), 1) << r.output.toStdString();
        EXPECT_EQ(told[0], QStringLiteral("tarveno-planner: warning: ") + settingsFile()
                               + QStringLiteral(": the print settings could not be read (") + c.reason
                               + QStringLiteral("); the defaults are used"));
        EXPECT_TRUE(QFileInfo(pdf).isFile());
    }
}

// The last settings the window keeps in the user's configuration folder
// print through --pdf too; without any, the default profile prints the
// plan's legend below the chart.
TEST_F(PlannerPdf, TheWindowsLastSettingsPrintAndWithoutThemTheDefaultProfileWithItsLegend)
{
    if (!popplerTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils not installed";
    // No settings have been written yet, so this run has to come first: it shows the default
    // profile with its page number and the legend's texts.
    ChildRun r = pdfOf(kExamplePlan);
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of"))) << text.left(500).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Critical path")));
    EXPECT_TRUE(text.contains(QStringLiteral("Public holiday")));

    // Replaces the text of one box and asks for a single page. The new text must appear and "Page
    // 1 of" must be gone, which shows that the file was used and not merely read.
    settings("Header and Footer-box2_contents=Set in the window\r\nZoom-FitToPage=1\r\n");
    r = pdfOf(kExamplePlan);
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_EQ(pdfPageCount(pdf), 1);
    text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Set in the window"))) << text.left(500).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Page 1 of")));
}

// The default profile prints the legend under the chart, which runs across
// page columns: no page's edge splits a cell's text, so each of its words
// lies whole inside a page's chart area (between the margins of 10 mm) on
// a page, and on no page across that area's edge.
TEST_F(PlannerPdf, NoPageEdgeSplitsALegendCellsText)
{
    if (!popplerTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils not installed";
    const ChildRun r = pdfOf(kExamplePlan);
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    // One list of words for each page, each word with its box in points.
    const QList<QList<PdfWord>> pages = pdfWordsOfPages(pdf);
    ASSERT_GE(pages.size(), 2);
    // The legend's two rows, the lines of "Bars" and of "Calendar".
    QList<double> rows;
    // A row is known by the top of its first word. The same word at the same height on another
    // page adds nothing, so two rows give two entries.
    for (const QList<PdfWord> &words : pages)
        for (const PdfWord &w : words)
            if ((w.text == QLatin1String("Bars") || w.text == QLatin1String("Calendar")) && !rows.contains(w.box.top()))
                rows << w.box.top();
    ASSERT_EQ(rows.size(), 2);
    // A millimetre is 72 / 25.4, about 2.835 pt, and A4 is 595.276 pt wide. The chart area
    // therefore runs from about 28.35 to 566.93 pt.
    const double mm = 72.0 / 25.4, left = 10 * mm, right = 595.276 - 10 * mm;
    QSet<QString> whole;
    for (int page = 0; page < pages.size(); ++page)
        for (const PdfWord &w : pages[page]) {
            // Words more than half a point away from both legend rows belong to something else and
            // are passed over.
            if (std::none_of(rows.begin(), rows.end(), [&](double top) { return std::abs(w.box.top() - top) < 0.5; }))
                continue;
            // Half a point is allowed on either side for rounding. A word from 560 to 572 pt
            // crosses the right edge at 566.93, while one that ends at 567 pt does not.
            const bool acrossLeft = w.box.left() < left - 0.5 && w.box.right() > left + 0.5;
            const bool acrossRight = w.box.left() < right - 0.5 && w.box.right() > right + 0.5;
            EXPECT_FALSE(acrossLeft || acrossRight)
                << "page " << page + 1 << ": " << w.text.toStdString() << " from " << w.box.left() << " to "
                << w.box.right() << " pt";
            // A word lying wholly beyond an edge is no error but does not count as whole either;
            // it has to appear inside the area on some page.
            if (w.box.left() >= left - 0.5 && w.box.right() <= right + 0.5)
                whole << w.text;
        }
    // Spelled as the page text is cut at spaces, so the comma stays with "Progress,".
    for (const char *word : {"Bars", "Task", "Progress,", "group", "Critical", "path", "Calendar", "Weekend", "Public",
                             "holiday"})
        EXPECT_TRUE(whole.contains(QLatin1String(word))) << word;
}

// The paper and the orientation the window printed on last, as its settings
// file records them: --pdf prints on them too, and a paper no printer knows
// leaves A4.
TEST_F(PlannerPdf, ThePaperAndOrientationOfTheWindowsLastPrintAreKept)
{
    if (!popplerTool(QStringLiteral("pdfinfo")))
        GTEST_SKIP() << "poppler-utils not installed";
    struct Case {
        QByteArray lines;
        const char *size;
    };
    // Sizes are width by height in points. Orientation 1 swaps the sides, so A5 turns from 420 x
    // 595 into 595 x 420; the unknown name falls back to A4 upright.
    const Case cases[] = {
        {"Page Size-paperformatname=A4\r\nPage Size-Orientation=1\r\n", "842 x 595"},
        {"Page Size-paperformatname=A5\r\nPage Size-Orientation=0\r\n", "420 x 595"},
        {"Page Size-paperformatname=A5\r\nPage Size-Orientation=1\r\n", "595 x 420"},
        {"Page Size-paperformatname=No such paper\r\nPage Size-Orientation=0\r\n", "595 x 842"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.toStdString());
        settings(c.lines);
        const ChildRun r = pdfOf(kExamplePlan);
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        // Only the beginning is compared, which leaves open what the tool writes after the size.
        EXPECT_TRUE(pdfPageSize(pdf).startsWith(QLatin1String(c.size))) << pdfPageSize(pdf).toStdString();
    }
}

// The start and finish printed in the row of the plan's first group
// ("1. Planning <start> <finish>", M/d/yyyy), as days of the calendar.
std::pair<qint64, qint64> firstGroupDates(const QString &text)
{
    // In multiline mode the pattern may start at any line of the page text. Groups 1 to 3 hold the
    // start and 4 to 6 the finish, each as month, day and year.
    static const QRegularExpression row(
        QStringLiteral("^\\s*1\\.\\s+Planning\\s+(\\d+)/(\\d+)/(\\d+)\\s+(\\d+)/(\\d+)/(\\d+)"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = row.match(text);
    // Two equal zeros stand for a row that was not found; the caller's check that the start lies
    // before the finish then fails.
    if (!m.hasMatch())
        return {0, 0};
    const auto day = [&m](int at) {
        // QDate takes year, month and day, so the groups are reordered: "3/9/1850" becomes
        // QDate(1850, 3, 9). A day number lets the caller add a shift in days without regard to
        // months or years.
        return QDate(m.captured(at + 2).toInt(), m.captured(at).toInt(), m.captured(at + 1).toInt()).toJulianDay();
    };
    return {day(1), day(4)};
}

// Dates before 30 December 1899 are dates like later ones: the example plan
// moved to 1850, to the year 1 or to just before 1900 prints on as many
// pages as in its own years, and its first group spans its tasks there.
TEST_F(PlannerPdf, APlanDatedBefore1900PrintsAsInItsOwnYears)
{
    if (!popplerTool(QStringLiteral("pdfinfo")) || !popplerTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils not installed";
    // The plan in its own years is printed first, as the measure for all moved ones: its page
    // count and the dates of its first group.
    ChildRun r = pdfOf(kExamplePlan);
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    const int pages = pdfPageCount(pdf);
    const std::pair<qint64, qint64> group = firstGroupDates(pdfText(pdf));
    ASSERT_GT(pages, 1);
    ASSERT_LT(group.first, group.second);
    for (const PlanMove &c : movesBefore1900()) {
        SCOPED_TRACE(c.why);
        const QString moved = dir.filePath(QStringLiteral("moved.ini"));
        writeAll(moved, movedPlan(c.days));
        QFile::remove(pdf);
        r = pdfOf(fileStorage(moved));
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_EQ(pdfPageCount(pdf), pages);
        // Both dates must have moved by exactly the days the plan was moved. With a move of -10, a
        // group from day 2460000 to 2460005 has to print as 2459990 to 2459995.
        EXPECT_EQ(firstGroupDates(pdfText(pdf)), std::pair(group.first + c.days, group.second + c.days));
    }
}

} // namespace
