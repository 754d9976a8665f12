// The print job on a real printer (a PDF file printer), checked with
// poppler: every page printed with its expanded header and footer, page
// lists, Cancel during the first page, a printer that cannot start, a log
// that cannot be written, print to file, black and white; after each job the
// plan shows what it showed before.

#include "QiBPrintingForm.h"

#include "ChildProcess.h"
#include "PopplerTools.h"
#include "PrintFixture.h"
#include "QiBGraphPreview.h"
#include "QiBPageSetupForm.h"
#include "RecordingMessageService.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxLocalization.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// Skips the calling test when one of the three tools is not found. It has to be a macro:
// GTEST_SKIP returns from the function it stands in, so in a helper function it would only leave
// the helper and the test would run on. The do/while makes it one statement that takes a
// semicolon.
#define REQUIRE_POPPLER()                                                                  \
    do {                                                                                   \
        if (!popplerTool(QStringLiteral("pdfinfo")) || !popplerTool(QStringLiteral("pdftotext")) \
            || !popplerTool(QStringLiteral("pdftoppm")))                                   \
            GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext, pdftoppm) not installed";  \
    } while (false)

// Each test gets its own folder, PDF printer and plan. A test either calls DoPrintInstant, or puts
// BeginPrint and EndPrint around its own TQiBPrintThread in an inner block, so that the job is
// destroyed before EndPrint runs.
class PrintJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CreateDefaultRessources_GER();
        // LogFile is shared by the whole process. Without putting the old value back in TearDown,
        // later tests would log into a folder that is already deleted.
        savedLog = QiBCommonDefs::LogFile;
        QiBCommonDefs::LogFile = dir.filePath(QStringLiteral("print.log"));
        pdf = dir.filePath(QStringLiteral("plan.pdf"));
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        f = std::make_unique<PrintFixture>();
        // The form gets a plain pointer and the fixture stays the owner, so the printer has to
        // live as long as the form may use it. TearDown therefore drops f first.
        f->pp->SetPrinter(printer.get());
        TQiBPrintOptions &o = f->pp->PrintOptions();
        // A fixed zoom of 100 spreads the plan over several pages, and tests on page order and
        // Cancel need at least three. A test that wants a single page sets SetFitToPage(true)
        // itself.
        o.SetFitToPage(false);
        o.SetManualZoom(100);
        o.SetBorderShow(true);
        o.SetBorderSize(2);
        o.SetBorderColor(clBlue);
        o.titleOptions().contents = QStringLiteral("Umzugsplan");
        // The bracketed parts are placeholders filled in for each page: on the first of four pages
        // this one has to read "Seite 1 von 4".
        o.HdrFtrOptions[3].contents = QStringLiteral("[Seite#von#]");
        o.HdrFtrOptions[3].halign = 1;
        o.HdrFtrOptions[5].contents = QStringLiteral("Gedruckt am [Datum]");
        o.HdrFtrOptions[5].halign = 2;
        // The job title is also the file name suggested when the printer has no file of its own:
        // "Office move.pdf".
        o.PrintJobTitle = QStringLiteral("Office move");
    }
    void TearDown() override
    {
        // The query is static, and the tests set lambdas that hold references to their local
        // variables. Left in place, it would be called by a later job after those variables are
        // gone.
        TQiBPrintThread::SetSaveFileQuery(nullptr);
        f.reset();
        QiBCommonDefs::LogFile = savedLog;
    }

    // The pages a print has, as the job's engine counts them.
    int pageCount()
    {
        // Counts without printing anything. The engine divides the plan by the metrics of the
        // test's printer and by the options as they are now, so a test has to set its options
        // before it calls this. The preview is ended before EndPrint, in reverse order of the
        // start.
        f->pp->BeginPrint();
        TQiBGraphPreview e(f->pp.get());
        e.startPagesPreview(QiBCommonDefs::DeviceMetrics(*printer));
        const int n = e.GetPagesCount();
        e.endPagesPreview();
        f->pp->EndPrint();
        return n;
    }

    // Members are destroyed in reverse order, so the folder, declared first, is removed last,
    // after the printer and the plan that use paths in it.
    QTemporaryDir dir;
    QString savedLog;
    QString pdf;
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<PrintFixture> f;
};

TEST_F(PrintJob, DoPrintInstantPrintsEveryPageWithItsHeaderAndFooter)
{
    REQUIRE_POPPLER();
    const int expected = pageCount();
    // With three pages or more, the first and the last page differ and there is one between them,
    // so the page numbers checked below say something.
    ASSERT_GE(expected, 3);
    // Taken before the print, because the comparison at the end needs the state that the job has
    // not touched yet.
    const PlanDisplayState before = capturePlanDisplayState(*f->ds);
    const int columnWidth = f->ds->root()->table()->GetColumnWidth();

    ASSERT_TRUE(f->pp->DoPrintInstant());

    EXPECT_EQ(pdfPageCount(pdf), expected);
    // A4 in points: 210 mm / 25.4 * 72 is about 595, and 297 mm gives about 842. Only the start is
    // compared, so whatever follows the numbers does not matter.
    EXPECT_TRUE(pdfPageSize(pdf).startsWith(QStringLiteral("595 x 842"))) << pdfPageSize(pdf).toStdString();
    const QString all = pdfText(pdf);
    EXPECT_TRUE(all.contains(QStringLiteral("Umzugsplan")));
    const QString first = pdfText(pdf, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("Seite 1 von %1").arg(expected))) << first.toStdString();
    // One arg() call replaces every %1, so with four pages this looks for "Seite 4 von 4" on the
    // last page.
    EXPECT_TRUE(pdfText(pdf, expected).contains(QStringLiteral("Seite %1 von %1").arg(expected)));
    EXPECT_TRUE(first.contains(QStringLiteral("Gedruckt am ") + FormatDateTime(QStringLiteral("ddddd"), Now())));
    // The task names of the table.
    TPMXTreeGrid *tree = f->ds->root()->tree();
    int found = 0;
    // Looks at no more than eight rows and is content with four names. Empty names are passed
    // over, because contains() is true for an empty string and would count them as found.
    for (int r = 0; r < std::min(8, tree->rowsCount()); ++r) {
        const QString name = tree->getCellStringValue(r, 1).trimmed();
        if (!name.isEmpty() && all.contains(name))
            ++found;
    }
    EXPECT_GE(found, 4) << all.toStdString();
    // Field by field as before, and the refit handler is gone.
    EXPECT_EQ(capturePlanDisplayState(*f->ds), before);
    EXPECT_EQ(f->ds->root()->table()->GetColumnWidth(), columnWidth);
    EXPECT_FALSE(f->pp->PrintOptions().OnSetFitToPage());
    // The job's steps in the log.
    QFile log(QiBCommonDefs::LogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The log has to hold the page count and the line written after EndDoc, which shows that the
    // job ran through to its end.
    EXPECT_TRUE(text.contains(QStringLiteral("TQiBPrintThread.Execute-Seiten=%1").arg(expected)));
    EXPECT_TRUE(text.contains(QStringLiteral("TQiBPrintThread.Execute-EndDoc (after)")));
}

TEST_F(PrintJob, PixelsOfThePrintedPage)
{
    REQUIRE_POPPLER();
    // One page: the whole chart with its frame.
    f->pp->PrintOptions().SetFitToPage(true);
    f->pp->PrintOptions().SetPrintTable(false);
    ASSERT_TRUE(f->pp->DoPrintInstant());
    ASSERT_EQ(pdfPageCount(pdf), 1);
    const QImage img = pdfPage(pdf, 1, 100);
    ASSERT_FALSE(img.isNull());
    // Adds up the pixels for which the predicate is true. The predicates take ranges instead of
    // exact colours, because drawn edges blend with their surroundings: pure blue (0, 0, 255)
    // passes the first one, and so does a slightly paler blue.
    auto count = [&](auto pred) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += pred(QColor(img.pixel(x, y)));
        return n;
    };
    // The frame in blue.
    EXPECT_GT(count([](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }), 200);
    // Weekend columns in the weekend colour (light yellow).
    EXPECT_GT(count([](QColor c) { return c.red() > 240 && c.green() > 240 && c.blue() > 100 && c.blue() < 160; }),
              500);
}

TEST_F(PrintJob, TaskBarsOverNonWorkingDaysAreEmphasizedOnPaper)
{
    REQUIRE_POPPLER();
    f->pp->PrintOptions().SetFitToPage(true);
    TPMXGanttTable *table = f->ds->root()->table();
    ASSERT_TRUE(table->EmphasizeTaskBarsInDayMode());
    // Both prints go to the same file, so the page is read into an image before the next print
    // replaces it. EXPECT is used because ASSERT returns without a value, which a lambda returning
    // an image does not allow.
    auto printWith = [&](TColor brighten) {
        table->setWeekendBrightenColor(brighten);
        EXPECT_TRUE(f->pp->DoPrintInstant());
        return pdfPage(pdf, 1, 100);
    };
    // The two prints differ only in the brighten colour, so a difference between the images comes
    // from it.
    const QImage plain = printWith(0);
    const QImage emphasized = printWith(0x404040);
    ASSERT_FALSE(plain.isNull());
    // The loop runs over the size of the first image and reads both, so the sizes have to be
    // equal.
    ASSERT_EQ(plain.size(), emphasized.size());
    int lighter = 0, darker = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QColor a(plain.pixel(x, y)), b(emphasized.pixel(x, y));
            // Compares the sums of the three channels. A pixel raised by 10 in each channel
            // differs by 30 and is not counted yet; raised by 11 it differs by 33 and is. Emphasis
            // may only lighten, hence no darker pixel at all.
            const int d = (b.red() + b.green() + b.blue()) - (a.red() + a.green() + a.blue());
            lighter += d > 30;
            darker += d < -30;
        }
    EXPECT_GT(lighter, 100);
    EXPECT_EQ(darker, 0);
}

TEST_F(PrintJob, PageListPrintsTheExistingPagesInOrder)
{
    REQUIRE_POPPLER();
    const int n = pageCount();
    ASSERT_GE(n, 3);
    f->pp->BeginPrint();
    QStringList statuses;
    {
        // Of the pages named here the plan has only 2 and 3. The numbers past the end and the
        // zeros are left out without making the job fail, so two pages with one page break between
        // them remain.
        TQiBPrintThread job(f->pp.get(), {2, 3, n + 1, n + 5, 0, 0}, TQiBPrintFlags());
        // Set before Start so that the first page is seen too. The label already shows the new
        // page when the hook runs, and it counts the pages of the job: "1 von 2" for what the
        // paper calls page 2 of the plan.
        job.OnBeforePage = [&](int) { statuses << job.PrintingForm->lblPrintStatus->text(); };
        job.Start();
        job.WaitFor();
        EXPECT_TRUE(job.Printed());
        EXPECT_EQ(job.PagesPrinted(), 2);
        EXPECT_EQ(job.NewPages(), 1);
        EXPECT_FALSE(job.PrintingForm->isVisible());
    }
    f->pp->EndPrint();
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Drucke Seite 1 von 2"), QStringLiteral("Drucke Seite 2 von 2")}));
    EXPECT_EQ(pdfPageCount(pdf), 2);
    // Page 2 of the plan came first.
    EXPECT_TRUE(pdfText(pdf, 1).contains(QStringLiteral("Seite 2 von %1").arg(n)));
}

TEST_F(PrintJob, CancelDuringTheFirstPageEndsTheJobAndGivesEverythingBack)
{
    ASSERT_GE(pageCount(), 3);
    const PlanDisplayState before = capturePlanDisplayState(*f->ds);
    // Colours are captured apart from the display state, because the job without background
    // changes them while it runs.
    const std::vector<unsigned> colors = capturePlanColors(*f->ds);
    f->pp->BeginPrint();
    {
        TQiBPrintThread job(f->pp.get(), {}, TQiBPrintFlag::qibpfNoBackground);
        job.OnBeforePage = [&](int page) {
            // Proves that the colours really were changed during the job. Otherwise the comparison
            // after EndPrint would pass without anything having been restored.
            EXPECT_NE(capturePlanColors(*f->ds), colors);
            if (page == 1)
                QTest::mouseClick(job.PrintingForm->btnCancel, Qt::LeftButton);
        };
        job.Start();
        job.WaitFor();
        EXPECT_TRUE(job.Cancelled());
        EXPECT_FALSE(job.Printed());
        // Cancel does not break off the page in hand: clicked before page 1, it still lets that
        // page count as printed, and the job ends after it.
        EXPECT_EQ(job.PagesPrinted(), 1);
        // A cancelled job is not a failed one, so no error is set.
        EXPECT_TRUE(job.Error().isEmpty());
    }
    f->pp->EndPrint();
    EXPECT_EQ(capturePlanDisplayState(*f->ds), before);
    EXPECT_EQ(capturePlanColors(*f->ds), colors);
    // The file printer could not discard the job: its file is gone.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintJob, APrinterThatCannotStartIsReportedAndNothingIsLeftChanged)
{
    const PlanDisplayState before = capturePlanDisplayState(*f->ds);
    const std::vector<unsigned> colors = capturePlanColors(*f->ds);
    // Two ways to fail: no file name at all, and a file in a folder that does not exist.
    for (const QString &target : {QString(), dir.filePath(QStringLiteral("missing/dir/plan.pdf"))}) {
        QPrinter bad(QPrinter::HighResolution);
        bad.setOutputFormat(QPrinter::PdfFormat);
        bad.setOutputFileName(target);
        f->pp->SetPrinter(&bad);
        // A new recorder for each target, so the count of one message holds for each failure by
        // itself.
        ScopedMessageRecorder rec;
        f->pp->BeginPrint();
        {
            TQiBPrintThread job(f->pp.get(), {}, TQiBPrintFlag::qibpfNoBackground);
            job.Start();
            job.WaitFor();
            EXPECT_FALSE(job.Printed());
            EXPECT_FALSE(job.Error().isEmpty()) << target.toStdString();
        }
        f->pp->EndPrint();
        EXPECT_EQ(rec->texts().size(), 1) << rec->describe();
        EXPECT_TRUE(rec->texts().value(0).startsWith(QStringLiteral("Printing failed: ")));
        EXPECT_EQ(capturePlanDisplayState(*f->ds), before);
        EXPECT_EQ(capturePlanColors(*f->ds), colors);
        // The printer can be used again.
        EXPECT_NE(bad.printerState(), QPrinter::Active);
        // The bad printer ends with this pass of the loop, so the form has to be given the lasting
        // one before that.
        f->pp->SetPrinter(printer.get());
    }
}

TEST_F(PrintJob, ALogThatCannotBeWrittenEndsTheJobAndRestores)
{
    const PlanDisplayState before = capturePlanDisplayState(*f->ds);
    // The folder does not exist, so the log cannot be created there. TearDown puts the old path
    // back.
    QiBCommonDefs::LogFile = dir.filePath(QStringLiteral("no/such/folder/print.log"));
    ScopedMessageRecorder rec;
    f->pp->BeginPrint();
    {
        TQiBPrintThread job(f->pp.get(), {}, TQiBPrintFlags());
        job.Start();
        job.WaitFor();
        EXPECT_FALSE(job.Printed());
        EXPECT_TRUE(job.Error().contains(QStringLiteral("log"))) << job.Error().toStdString();
    }
    f->pp->EndPrint();
    EXPECT_EQ(capturePlanDisplayState(*f->ds), before);
    // The job failed over its log, not over the PDF, and still no output file may be left.
    EXPECT_FALSE(QFile::exists(pdf));
}

// The question suggests the printer's own file, else the plan's name with
// ".pdf" in the documents folder. Cancelled, the print goes to the printer's
// own output (here its file); only a PDF file printer without a file of its
// own prints nothing, and says so.
TEST_F(PrintJob, PrintToFileAsksForTheFileAndACancelledQuestionPrintsWhereThePrinterPrints)
{
    REQUIRE_POPPLER();
    ScopedMessageRecorder rec;
    QStringList offered;
    // The name comes in as the suggestion and goes out as the answer. Returning false stands for a
    // cancelled question, and the suggestions are collected to be checked below.
    TQiBPrintThread::SetSaveFileQuery([&](QWidget *, QString &name) {
        offered << name;
        return false;
    });
    f->pp->BeginPrint();
    {
        TQiBPrintThread job(f->pp.get(), {1, 1}, TQiBPrintFlag::qibPrintToFile);
        job.Start();
        job.WaitFor();
        EXPECT_FALSE(job.Cancelled());
        EXPECT_TRUE(job.Printed());
    }
    EXPECT_EQ(offered, QStringList{pdf});
    EXPECT_EQ(pdfPageCount(pdf), 1);
    EXPECT_EQ(printer->outputFileName(), pdf);

    // The PDF file printer without a file.
    printer->setOutputFileName(QString());
    // The printer is handed over again whenever its file name has changed, here and further down.
    f->pp->SetPrinter(printer.get());
    {
        TQiBPrintThread job(f->pp.get(), {1, 1}, TQiBPrintFlag::qibPrintToFile);
        job.Start();
        job.WaitFor();
        EXPECT_TRUE(job.Cancelled());
        EXPECT_FALSE(job.Printed());
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Has to stop the test if the second question was not asked, as offered[1] is read next.
    ASSERT_EQ(offered.size(), 2);
    // Without a documents folder on the platform, the home folder takes its place.
    EXPECT_EQ(offered[1], QDir(documents.isEmpty() ? QDir::homePath() : documents)
                              .filePath(QStringLiteral("Office move.pdf")));
    EXPECT_TRUE(rec->saw(QStringLiteral("Es wurde keine Datei angegeben"))) << rec->describe();
    printer->setOutputFileName(pdf);
    f->pp->SetPrinter(printer.get());

    const QString other = dir.filePath(QStringLiteral("other.pdf"));
    TQiBPrintThread::SetSaveFileQuery([&](QWidget *, QString &name) {
        name = other;
        return true;
    });
    {
        TQiBPrintThread job(f->pp.get(), {1, 1}, TQiBPrintFlag::qibPrintToFile);
        job.Start();
        job.WaitFor();
        EXPECT_TRUE(job.Printed());
    }
    EXPECT_EQ(pdfPageCount(other), 1);
    // Without the flag the printer prints into its own file again.
    {
        // Two pages this time, so the new print in the printer's own file can be told from the
        // one-page print made at the start. The other file staying at one page shows that the
        // chosen name held for one job only.
        TQiBPrintThread job(f->pp.get(), {1, 2}, TQiBPrintFlags());
        job.Start();
        job.WaitFor();
        EXPECT_TRUE(job.Printed());
    }
    f->pp->EndPrint();
    EXPECT_EQ(pdfPageCount(pdf), 2);
    EXPECT_EQ(pdfPageCount(other), 1);
}

TEST_F(PrintJob, BlackAndWhiteIsForThisJobOnly)
{
    f->pp->BeginPrint();
    // Starts as Color, so GrayScale afterwards proves that the hook ran and the mode was changed.
    // The second job has to turn that GrayScale back into Color, so a hook that did not run would
    // show there as well.
    QPrinter::ColorMode during = QPrinter::Color;
    {
        TQiBPrintThread job(f->pp.get(), {1, 1}, TQiBPrintFlag::qibpfBlackWhite);
        job.OnBeforePage = [&](int) { during = printer->colorMode(); };
        job.Start();
        job.WaitFor();
    }
    EXPECT_EQ(during, QPrinter::GrayScale);
    {
        TQiBPrintThread job(f->pp.get(), {1, 1}, TQiBPrintFlags());
        job.OnBeforePage = [&](int) { during = printer->colorMode(); };
        job.Start();
        job.WaitFor();
    }
    f->pp->EndPrint();
    EXPECT_EQ(during, QPrinter::Color);
}

// Gives a marker text for a file that cannot be opened, so that a missing file is not mistaken for
// an empty one.
QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The files of a folder other than those named.
QStringList othersIn(const QString &folder, const QStringList &known)
{
    // Hidden and system files are listed too, otherwise a leftover temporary file with a leading
    // dot would go unnoticed.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeIf([&](const QString &n) { return known.contains(n); });
    return names;
}

TEST_F(PrintJob, CancelLeavesTheFilePrintedBeforeAsItWas)
{
    f->pp->BeginPrint();
    {
        TQiBPrintThread job(f->pp.get(), {1, 1}, TQiBPrintFlags());
        job.Start();
        job.WaitFor();
        ASSERT_TRUE(job.Printed());
    }
    const QByteArray earlier = contents(pdf);
    // Without this check, a file missing both before and after would give the same marker text
    // twice and the comparison would pass.
    ASSERT_TRUE(earlier.startsWith("%PDF"));
    {
        TQiBPrintThread job(f->pp.get(), {}, TQiBPrintFlags());
        // Cancels at the second page, when one page is already done and there is output to throw
        // away.
        job.OnBeforePage = [&](int page) {
            if (page == 2)
                QTest::mouseClick(job.PrintingForm->btnCancel, Qt::LeftButton);
        };
        job.Start();
        job.WaitFor();
        EXPECT_TRUE(job.Cancelled());
        EXPECT_EQ(job.PagesPrinted(), 2);
    }
    f->pp->EndPrint();
    EXPECT_EQ(contents(pdf), earlier);
    // Only the earlier print and the log may be in the folder, so the cancelled job has left no
    // partial file behind.
    EXPECT_EQ(othersIn(dir.path(), {QStringLiteral("plan.pdf"), QStringLiteral("print.log")}), QStringList());
    // The printer still names its own file.
    EXPECT_EQ(printer->outputFileName(), pdf);
}

// The child of the next test: every day from 1 January 1 to 31 December
// 9999 at 100 %, and the question answered No.
TEST_F(PrintJob, DISABLED_TooManyPagesInChild)
{
    {
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        // The block closes the file, so the text is on disk before the print starts.
        earlier.write("the print of yesterday");
    }
    TQiBPrintOptions &o = f->pp->PrintOptions();
    // The automatic range is off so that the two dates below count. They span 2958465 + 693593 + 1
    // = 3652059 days, far more than ten thousand pages can hold at 100 %.
    o.SetTimeRangeAuto(false);
    o.SetStartDate(-693593.0);
    o.SetEndDate(2958465.0);
    ScopedMessageRecorder rec;
    rec->answer(mrNo);
    EXPECT_FALSE(f->pp->DoPrintInstant());
    // DoPrintInstant only returns false, and there is no job object to ask here. The reason is
    // read from the outcome that the form keeps.
    const TQiBPrintOutcome &out = f->pp->LastPrint();
    EXPECT_TRUE(out.tooManyPages);
    EXPECT_TRUE(out.cancelled);
    EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    EXPECT_GT(out.pages, TQiBPrintThread::MaxPagesUnasked);
    // One question, through the confirmation seam, with the count.
    ASSERT_EQ(rec->calls().size(), 1u) << rec->describe();
    const RecordingMessageService::Call q = rec->calls()[0];
    EXPECT_EQ(q.type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(q.buttons, TMsgDlgButtons(mbYes | mbNo));
    EXPECT_EQ(q.text, QStringLiteral("Der Ausdruck hat %1 Seiten, mehr als 10000. Sollen alle gedruckt werden?")
                          .arg(out.pages));
    // Nothing began: the file printed before is as it was.
    EXPECT_EQ(contents(pdf), QByteArray("the print of yesterday"));
    QFile log(QiBCommonDefs::LogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("-Seiten=%1").arg(out.pages)));
    // The page count is in the log but no BeginDoc, so the question comes after the counting and
    // before the printer is started.
    EXPECT_FALSE(text.contains(QStringLiteral("-BeginDoc")));
}

TEST(PrintJobHostile, AJobOfMoreThanTenThousandPagesAsksBeforeItStarts)
{
    // The DISABLED_ prefix keeps the test out of a normal run, and only the child process runs it.
    // A killed child and a failed one are told apart, and the child's output is shown in both
    // cases.
    const ChildRun r = runTestInChild(QStringLiteral("PrintJob.DISABLED_TooManyPagesInChild"));
    EXPECT_FALSE(r.killed) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
}

const char *const kTargetVar = "PMX_PRINT_TARGET";

// The child of the next test, under a file-size limit far below the
// plan's PDF: a print into the printer's own file and a print to file.
TEST_F(PrintJob, DISABLED_FileSizeLimitInChild)
{
    // Set by the parent test. Run without it, this test stops here instead of printing to an empty
    // name.
    const QString target = qEnvironmentVariable(kTargetVar);
    ASSERT_FALSE(target.isEmpty());
    // The parent builds the same name with the same suffix, so the two places have to be changed
    // together.
    const QString other = target + QStringLiteral(".other.pdf");
    printer->setOutputFileName(target);
    f->pp->SetPrinter(printer.get());
    f->pp->PrintOptions().SetFitToPage(true); // one page, still far larger than the limit
    ScopedMessageRecorder rec;
    EXPECT_FALSE(f->pp->DoPrintInstant());
    const TQiBPrintOutcome &out = f->pp->LastPrint();
    EXPECT_FALSE(out.printed);
    // The message names the file the user asked for, followed by the system's text for a write
    // beyond the file-size limit.
    EXPECT_EQ(out.error, QStringLiteral("could not write \"%1\": File too large").arg(target));
    EXPECT_TRUE(rec->saw(QStringLiteral("Printing failed: could not write"))) << rec->describe();
    EXPECT_EQ(printer->outputFileName(), target);

    TQiBPrintThread::SetSaveFileQuery([&](QWidget *, QString &name) {
        name = other;
        return true;
    });
    f->pp->BeginPrint();
    {
        TQiBPrintThread job(f->pp.get(), {}, TQiBPrintFlag::qibPrintToFile);
        job.Start();
        job.WaitFor();
        EXPECT_FALSE(job.Printed());
        EXPECT_EQ(job.Error(), QStringLiteral("could not write \"%1\": File too large").arg(other));
    }
    f->pp->EndPrint();
}

TEST(PrintJobHostile, APrintThatCannotBeWrittenWholeFailsAndKeepsTheFile)
{
    // This folder belongs to the parent, so the files are still there to be checked after the
    // child has ended.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("plan.pdf"));
    const QString other = target + QStringLiteral(".other.pdf");
    // Both files exist beforehand with a known text. Only so can the test tell a file that was
    // kept from one that was replaced or cut short.
    for (const QString &file : {target, other}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the print of yesterday");
    }
    ChildLimits limits;
    // 16384 bytes, set for the child only.
    limits.fileSizeLimit = 16 * 1024;
    limits.environment.insert(QString::fromLatin1(kTargetVar), target);
    const ChildRun r = runTestInChild(QStringLiteral("PrintJob.DISABLED_FileSizeLimitInChild"), limits);
    EXPECT_FALSE(r.killed) << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_EQ(contents(target), QByteArray("the print of yesterday"));
    EXPECT_EQ(contents(other), QByteArray("the print of yesterday"));
    EXPECT_EQ(othersIn(dir.path(), {QStringLiteral("plan.pdf"), QStringLiteral("plan.pdf.other.pdf")}),
              QStringList());
}

TEST_F(PrintJob, AChartTallerThanAPageAtTheSmallestZoomIsPrintedWholeOnMorePages)
{
    REQUIRE_POPPLER();
    // Tall rows at the end of the plan until the chart is taller than a page
    // even at 1 % (a page holds some 88,000 units there).
    TPMXDataSource &ds = *f->ds;
    TPMXTreeGrid *tree = ds.Tree();
    TPMXGanttTable *table = ds.Table();
    TPMXTreeNode *root = tree->RootNode();
    // Each pass adds one row to the tree and one to the table, so both keep the same number of
    // rows. At 2000 units a row, 60 passes are enough even from nothing, and 120000 units against
    // some 88,000 a page make at least two pages.
    while (table->GetRowsTotalHeight() < 120000) {
        TPMXTreeRow *row = ds.objects().adopt(tree->makeBlankRow());
        root->addChild(ds.objects().make<TPMXTreeNode>(row), root->GetChildrenCount());
        table->addRow(table->MakeBlankRow());
        table->getRow(table->countRows() - 1)->setHeight(2000);
    }
    tree->updateNodes();
    const int rows = tree->rowsCount();
    // Rows of tree and table belong together by index, so unequal counts would make the checks
    // below meaningless.
    ASSERT_EQ(table->countRows(), rows);
    TQiBPrintOptions &o = f->pp->PrintOptions();
    o.SetFitToPage(true);
    const int expected = pageCount();
    // Read after the pages were counted with fit to page on. The zoom has gone down to its
    // smallest value and the chart still needs more than one page.
    EXPECT_DOUBLE_EQ(o.Zoom(), 1.0);
    ASSERT_GE(expected, 2);
    ASSERT_TRUE(f->pp->DoPrintInstant());
    ASSERT_EQ(pdfPageCount(pdf), expected);
    // Every row's number is on paper, the last row's on the last page.
    QSet<QString> words;
    // Collects whole words. In a search of the plain text, row 1 would be found inside "10" or
    // "12" even if its own number were missing.
    for (int page = 1; page <= expected; ++page)
        for (const QString &w : pdfText(pdf, page).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            words.insert(w);
    int missing = 0;
    QString firstMissing;
    for (int r = 0; r < rows; ++r) {
        const QString number = tree->getCellStringValue(r, 0).trimmed();
        // The count goes up only for a number that is not on paper, and the first such number is
        // kept for the message.
        if (!number.isEmpty() && !words.contains(number) && missing++ == 0)
            firstMissing = number;
    }
    EXPECT_EQ(missing, 0) << "first missing: " << firstMissing.toStdString() << " of " << rows << " rows";
    const QString last = tree->getCellStringValue(rows - 1, 0).trimmed();
    // An empty number would be found on any page, so the check of the last page needs a real one.
    ASSERT_FALSE(last.isEmpty());
    EXPECT_TRUE(pdfText(pdf, expected).contains(last)) << last.toStdString();
}

TEST(PrintingForm, ProgressStaysWithinItsRange)
{
    TQiBPrintingForm form;
    form.SetProgress(5, 10);
    EXPECT_EQ(form.ProgressBar1->maximum(), 10);
    EXPECT_EQ(form.ProgressBar1->value(), 5);
    // A maximum of 0 leaves the range as it was, at 10. The value is brought into that range: -3
    // becomes 0, and 50 becomes 10 in the next call.
    form.SetProgress(-3, 0);
    EXPECT_EQ(form.ProgressBar1->value(), 0);
    form.SetProgress(50, 0);
    EXPECT_EQ(form.ProgressBar1->value(), 10);
}

} // namespace
