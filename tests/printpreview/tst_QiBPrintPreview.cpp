// The print-preview component: its forms, the data source going away, the
// log and settings files, the measuring operations, fitting one week per
// page without drift, printing the Gantt and the PERT chart through
// DoPrintInstant, the three paths of DoPrint and their results, and the
// profile calls.

#include "QiBPrintPreview.h"

#include "ComponentPalette.h"
#include "DialogDriver.h"
#include "IniFile.h"
#include "PopplerTools.h"
#include "PrintFixture.h"
#include "QiBFixMarginsForm.h"
#include "QiBPageSetupForm.h"
#include "QiBPageTitlePreview.h"
#include "QiBPrintForm.h"
#include "QiBPrintPreviewForm.h"
#include "QiBSaveLoadSettingsForm.h"
#include "RecordingMessageService.h"
#include "QiBGraphPreview.h"
#include "pmxTimeMode.h"
#include "pmxTreeHeader.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"
#include "pmxGanttView.h"
#include "pmxTreeGrid.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarveno;

namespace {

// Ties the six global form pointers to the component's lifetime. They must be set while a
// component lives and null once it is gone, so code that reaches a form through its global name
// has to run while a component exists.
TEST(PrintPreviewComponent, MakesAndFreesItsForms)
{
    {
        // The inner block ends the component's life before the checks below it, so the null checks
        // see the state its destructor leaves.
        TQiBPrintPreview pp;
        ASSERT_NE(PrintPreviewForm, nullptr);
        ASSERT_NE(PrintForm, nullptr);
        ASSERT_NE(SaveLoadSettingsForm, nullptr);
        ASSERT_NE(PageSetupForm, nullptr);
        ASSERT_NE(FixMarginsForm, nullptr);
        ASSERT_NE(PageTitlePreview, nullptr);
        // The forms reach the component through a back pointer. Without it a form would not know
        // whose options and document it works on.
        EXPECT_EQ(PageSetupForm->PrintPreview, &pp);
        EXPECT_EQ(PrintPreviewForm->PrintPreview, &pp);
        EXPECT_EQ(PrintForm->PrintPreview, &pp);
        EXPECT_EQ(pp.View(), nullptr);
        EXPECT_EQ(pp.SpecialProgramOptions(), poNone);
        EXPECT_FALSE(pp.HideTitleOptions());
        EXPECT_FALSE(pp.DoPrintPreviewStarted());
    }
    EXPECT_EQ(PrintPreviewForm, nullptr);
    EXPECT_EQ(PrintForm, nullptr);
    EXPECT_EQ(SaveLoadSettingsForm, nullptr);
    EXPECT_EQ(PageSetupForm, nullptr);
    EXPECT_EQ(FixMarginsForm, nullptr);
    EXPECT_EQ(PageTitlePreview, nullptr);
}

// The print preview is a non-visual component of the palette page
// "Tarveno", made on the window it is placed on.
TEST(PrintPreviewComponent, RegistersOnThePalettePage)
{
    // Registered twice on purpose: the count further down must still be 1, so a repeated call adds
    // no second palette entry.
    QiBPrintPreview::Register();
    QiBPrintPreview::Register();
    const TPMXPaletteEntry *e = pmxFindComponent(QStringLiteral("TQiBPrintPreview"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->page, QStringLiteral("Tarveno"));
    EXPECT_EQ(e->header, QStringLiteral("QiBPrintPreview.h"));
    EXPECT_FALSE(e->visual);
    EXPECT_EQ(std::count_if(pmxComponentPalette().begin(), pmxComponentPalette().end(),
                            [](const TPMXPaletteEntry &p) { return p.className == QLatin1String("TQiBPrintPreview"); }),
              1);
    // The window becomes the parent of the object that create() returns, and a QObject parent
    // deletes its children. The test therefore frees nothing itself.
    QWidget window;
    QObject *made = e->create(&window);
    EXPECT_NE(dynamic_cast<TQiBPrintPreview *>(made), nullptr);
    EXPECT_EQ(made->parent(), &window);
    EXPECT_FALSE(made->isWidgetType());
}

TEST(PrintPreviewComponent, ForgetsADataSourceThatGoes)
{
    TQiBPrintPreview pp;
    // The component gets a bare pointer and does not own the source. The source is held apart so
    // that it can be destroyed while the component is still alive.
    auto ds = std::make_unique<TPMXDataSource>();
    pp.SetDataSource(ds.get());
    EXPECT_EQ(pp.DataSource(), ds.get());
    // After this the stored pointer would dangle unless the component notices the destruction. It
    // must then answer null for the source and for the document derived from it.
    ds.reset();
    EXPECT_EQ(pp.DataSource(), nullptr);
    EXPECT_EQ(pp.document(), nullptr);
}

TEST(PrintPreviewComponent, LogAndSettingsFileNames)
{
    TQiBPrintPreview pp;
    // LogFile is shared by the whole program, so its value is kept here and put back after the
    // three cases, or later tests would log to the wrong place.
    const QString saved = QiBCommonDefs::LogFile;
    // A bare name is placed in the application's directory, an absolute path is taken as it
    // stands, and an empty name stays empty instead of turning into the directory itself.
    pp.SetLogFileName(QStringLiteral("print.log"));
    EXPECT_EQ(QiBCommonDefs::LogFile, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("print.log")));
    pp.SetLogFileName(QStringLiteral("/tmp/x/print.log"));
    EXPECT_EQ(QiBCommonDefs::LogFile, QStringLiteral("/tmp/x/print.log"));
    pp.SetLogFileName(QString());
    EXPECT_TRUE(QiBCommonDefs::LogFile.isEmpty());
    QiBCommonDefs::LogFile = saved;

    QTemporaryDir dir;
    // The file holds the last settings in "defaultsection" and one named profile, "Wochen". Both
    // give a left margin, 17 and 5, so the value read back tells which section was loaded.
    const QString ini = dir.filePath(QStringLiteral("drucken.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[defaultsection]\r\nZoom-ManualZoom=42\r\nPage Margins-Left=17\r\n");
    f.write("[Wochen]\r\nPage Margins-Left=5\r\n");
    // Closing flushes the text to disk. SetIniFileName reads the file by name and would otherwise
    // find it incomplete.
    f.close();
    pp.SetIniFileName(ini);
    // Naming the file is enough to load its default section; no profile has to be selected for
    // these values to arrive.
    EXPECT_EQ(pp.PrintOptions().ManualZoom(), 42.0);
    EXPECT_EQ(pp.PrintOptions().PageMarginLeft(), 17);
    EXPECT_FALSE(pp.PrintOptions().OnSetFitToPage());
    // The profile list of the new file.
    QStringList names;
    // The default section appears in the list too, first and under its display name "Letzte
    // Einstellungen", not under its section name.
    pp.getProfilesNames(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Letzte Einstellungen"), QStringLiteral("Wochen")}));
    EXPECT_EQ(PrintPreviewForm->IniFileName(), ini);
    // Loading the default section does not count as a selection. Selecting "Wochen" then replaces
    // the margin of 17 by 5 and makes it the selected name.
    EXPECT_TRUE(pp.getSelectedProfile().isEmpty());
    pp.selectProfile(QStringLiteral("Wochen"));
    EXPECT_EQ(pp.PrintOptions().PageMarginLeft(), 5);
    EXPECT_EQ(pp.getSelectedProfile(), QStringLiteral("Wochen"));
}

// Gives a test a plan with its component and a printer that writes into a temporary PDF file.
// Members are destroyed in reverse order of declaration: the component goes before the printer it
// points to, and the printer before the directory that holds its file. Keep that order when adding
// members.
class Component : public ::testing::Test {
protected:
    void SetUp() override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        pdf = dir.filePath(QStringLiteral("plan.pdf"));
        printer.setOutputFileName(pdf);
        f.pp->SetPrinter(&printer);
    }

    QTemporaryDir dir;
    QString pdf;
    QPrinter printer{QPrinter::HighResolution};
    PrintFixture f;
};

TEST_F(Component, PageDimensionsAndRanges)
{
    TQiBPrintOptions &o = f.pp->PrintOptions();
    // BeginPrint takes the paper size over from the printer, so the page dimensions below are read
    // after it. It is paired with EndPrint at the end.
    ASSERT_TRUE(f.pp->BeginPrint());
    // The paper size came from the printer.
    const TQiBDeviceMetrics m = QiBCommonDefs::DeviceMetrics(printer);
    EXPECT_EQ(o.PageWidth(), m.HORZSIZE);
    EXPECT_EQ(o.PageHeight(), m.VERTSIZE);
    EXPECT_EQ(f.pp->GetPageDimensions(m), QiBCommonDefs::MMtoPixels(m, TPoint(m.HORZSIZE, m.VERTSIZE)));

    // Border and offsets are first set to nothing, which leaves the bare size of the view's range
    // as the base for the sums further down.
    o.SetBorderShow(false);
    o.SetPageOffsetX(0);
    o.SetPageOffsetY(0);
    const TRect view = f.pp->View()->GetPrintRange();
    // The range counts both its edge pixels, hence one more than Width() and Height().
    EXPECT_EQ(f.pp->GetPrintRange(), TPoint(view.Width() + 1, view.Height() + 1));
    o.SetBorderShow(true);
    o.SetBorderSize(4);
    o.SetPageOffsetX(10);
    o.SetPageOffsetY(5);
    // The border counts on both sides, 2 * 4 = 8. The offsets are converted at 3.2 pixels per
    // unit: 10 gives 32 across and 5 gives 16 down.
    EXPECT_EQ(f.pp->GetPrintRange(), TPoint(view.Width() + 1 + 8 + 32, view.Height() + 1 + 8 + 16));
    // The graph range leaves border and offsets out. What does widen it is the space for repeated
    // columns: 3 pages at a width of 50 add 150, and the height does not enter into it.
    EXPECT_EQ(f.pp->GetGraphRange(), TPoint(view.Width() + 1, view.Height() + 1));
    o.SetDisplayColumnsWidth(50);
    o.DisplayColumnsPagesCount = 3;
    EXPECT_EQ(f.pp->GetGraphRange().X, view.Width() + 1 + 150);
    f.pp->EndPrint();
}

TEST_F(Component, OneWeekPerPageComputesFromTheSavedWidthWithoutDrift)
{
    // Fitting a week changes the column width of the table itself, which the plan also uses on
    // screen. The width is noted here so that its return can be checked.
    TPMXGanttTable *table = f.ds->root()->table();
    const int original = table->GetColumnWidth();
    TQiBPrintOptions &o = f.pp->PrintOptions();
    // Fit to page is switched off and the zoom fixed at 100, so the column width converts to paper
    // millimetres with the plain factor 3.2.
    o.SetFitToPage(false);
    o.SetManualZoom(100);
    ASSERT_TRUE(f.pp->BeginPrint());
    // Set between BeginPrint and EndPrint, the option acts at once: the new width and offset can
    // be read straight afterwards.
    o.SetFitWeeks(true);
    const int fitted = table->GetColumnWidth();
    const int offset = o.FitWeeksOffset();
    EXPECT_NE(fitted, original);
    // Seven columns fill the printable width.
    const double weekMM = 7.0 * fitted / 3.2;
    // The column width is a whole number of pixels. Rounding can cost up to one pixel in each of
    // the seven columns, so the week may miss the page width by 7 / 3.2, about 2.19 mm; the 0.01
    // covers floating-point error.
    EXPECT_NEAR(weekMM, QiBPrintableSizeMM(o).X, 7.0 / 3.2 + 0.01);
    // The offset shifts the chart within one page, so it has to lie from 0 up to, but not
    // including, the printable width.
    EXPECT_GE(offset, 0);
    EXPECT_LT(offset, QiBPrintableSizeMM(o).X);
    // Further refits land on the same width.
    for (int i = 0; i < 5; ++i)
        o.SetPageMarginTop(o.PageMarginTop());
    // Setting the margin to its own value still triggers a refit. If a refit started from the
    // fitted width instead of the saved one, rounding errors could add up over the five rounds.
    EXPECT_EQ(table->GetColumnWidth(), fitted);
    EXPECT_EQ(o.FitWeeksOffset(), offset);
    o.SetFitWeeks(false);
    o.SetPageMarginTop(o.PageMarginTop());
    EXPECT_EQ(table->GetColumnWidth(), original);
    // Switched on again so that EndPrint meets a fitted table and has to bring the original width
    // back itself.
    o.SetFitWeeks(true);
    f.pp->EndPrint();
    EXPECT_EQ(table->GetColumnWidth(), original);
}

// One calendar week per page: every page that shows the chart, but the
// last, holds exactly seven days from the first day of a week, the range
// beginning on the first day of the week that holds the plan's start; with
// and without repeated table columns, wherever the chart was scrolled on
// screen, on two plans. The days each page shows are read from the page
// engine's column paging, as it draws them.
TEST(OneWeekPerPage, EveryPageHoldsSevenDaysFromTheWeeksFirstDay)
{
    // Twelve combinations are run: two plans, with and without repeated columns, and three scroll
    // positions. An empty storage string selects the fixture's built-in plan.
    for (const QString &plan : {examplePlanStorage(), QString()}) {
        for (const bool repeated : {false, true}) {
            for (const int scroll : {0, 3, 11}) {
                SCOPED_TRACE(testing::Message() << (plan.isEmpty() ? "built-in plan" : "example plan")
                                                << (repeated ? ", repeated columns" : "") << ", scrolled " << scroll);
                PrintFixture f(plan);
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
                f.pp->SetPrinter(&printer);
                TPMXGanttDocument *doc = f.ds->root();
                // In day mode one table column is one day. The page arithmetic below relies on it
                // when it divides pixels by the column width to get days.
                doc->calendar()->SetTimeMode(tmDay);
                // Moves the displayed start by some days, as scrolling would. The printed range
                // must not depend on it.
                doc->setStartDate(doc->table()->CalculateStartDate() + scroll);
                TQiBPrintOptions &o = f.pp->PrintOptions();
                o.SetFitToPage(false);
                o.SetManualZoom(100);
                o.SetColumnBreak(true);
                o.SetPageBreak(false);
                // Cleared first, so that a column is repeated in the repeated case alone.
                o.DisplayColumns().clear();
                if (repeated) {
                    TPMXTreeHeader *header = doc->tree()->header();
                    ASSERT_GE(header->countCells(), 1);
                    // Takes the second header cell, or the first where the tree has just one.
                    o.DisplayColumns().append(header->getHeaderCell(std::min(1, header->countCells() - 1))->title());
                }
                ASSERT_TRUE(f.pp->BeginPrint());
                o.SetFitWeeks(true);
                TDateTime start = 0.0, end = 0.0;
                ASSERT_TRUE(f.pp->printedRange(start, end));
                // A date that is its own start of week is the first day of a week, so the equality
                // shows that the range begins there.
                EXPECT_EQ(StartOfPeriod(start, tmWeek), start);
                // The range may begin before the plan's start less the left offset, because it
                // goes back to the start of the week, but it may not begin later and cut days off.
                EXPECT_LE(start, doc->table()->CalculateStartDate() - o.TimeRangeLeftOffset());
                EXPECT_EQ(repeated, o.DisplayColumnsWidth() > 0);

                TQiBGraphPreview e(f.pp.get());
                e.startPagesPreview(QiBCommonDefs::DeviceMetrics(printer));
                // By now the document starts where the printed range does, whatever scroll
                // position was set above. Day 0 in the arithmetic below is this date.
                EXPECT_EQ(doc->getStartDate(), start);
                TPMXView *view = f.pp->View();
                // The pixels of the printed range that lie left of the chart. Subtracting them
                // turns a position in the range into a position in the chart, where day 0 begins
                // at 0.
                const int chartStart = view->GetGraphPrintRange().Left - view->GetPrintRange().Left;
                const int cw = doc->table()->GetColumnWidth();
                // Dates are floating-point days, so the difference is rounded; plain truncation
                // could lose a day to a tiny error.
                const int days = int(std::lround(end - start));
                const int Bx = e.layout().GraphPrintAreaSize().X;
                // Repeated columns take effect only if they leave room on the page. A width of
                // zero, or one that fills the page, counts as no repetition.
                const int dcw = o.DisplayColumnsWidth() > 0 && o.DisplayColumnsWidth() < Bx ? o.DisplayColumnsWidth() : 0;
                int pagesWithChart = 0;
                // Works out which whole days page column p shows. With pages 700 wide, days 100
                // wide and no offsets, page 1 covers pixels 700 to 1400: first is 7 and last is
                // 13, which makes seven days.
                for (int p = 0; p < e.layout().PagesH(); ++p) {
                    // Counts the pages after the first one with the chart. Each of them gives dcw
                    // pixels to repeated columns, so later pages begin that much earlier in the
                    // chart. With a page of 700 and dcw 50, pages 0, 1 and 2 begin at 0, 700 and
                    // 1350, without gap or overlap.
                    const int t = std::max(0, p - e.layout().GraphFirstPage());
                    // The page's accumulated shift from column breaks. A page beyond the end of
                    // the list uses the last entry.
                    const int shift = e.layout().PageSumColumnOffsets()[std::min<std::size_t>(std::size_t(p), e.layout().PageSumColumnOffsets().size() - 1)];
                    // The strip left blank at the right edge where the next column would have been
                    // split; a page without an entry has none.
                    const int cut = p < int(e.layout().PageHClipCuts().size()) ? e.layout().PageHClipCuts()[std::size_t(p)] : 0;
                    const int origin = p * Bx - e.layout().GraphOffset().X - shift - t * dcw;
                    const int left = origin + (p > e.layout().GraphFirstPage() ? dcw : 0) - chartStart;
                    const int right = origin + Bx - cut - chartStart;
                    // The page ends before the chart begins, so it shows table columns at most and
                    // is not counted.
                    if (right <= 0)
                        continue;
                    // Rounds up, because a day cut by the left edge is not a whole day on this
                    // page: with days 100 wide, a left edge at 350 gives day 4.
                    const int first = std::max(0, left) / cw + (std::max(0, left) % cw != 0);
                    // Rounds down for the same reason on the right: an edge at 1350 ends with day
                    // 12. The edge is first limited to the end of the range, so space after the
                    // last day adds no days.
                    const int last = std::min(right, days * cw) / cw - 1;
                    if (first >= days)
                        continue;
                    ++pagesWithChart;
                    SCOPED_TRACE(testing::Message() << "page column " << p << ": days " << first << " to " << last);
                    EXPECT_EQ(first % 7, 0);
                    // The page that holds the range's final day may show fewer than seven; the
                    // others must be full.
                    if (last < days - 1) {
                        EXPECT_EQ(last - first + 1, 7);
                    }
                    EXPECT_EQ(StartOfPeriod(start + first, tmWeek), start + first);
                }
                // Guards the loop itself: if the pages were skipped, the checks inside it would
                // not run and the test would pass without proving anything.
                EXPECT_GE(pagesWithChart, 2);
                // Closed in reverse order of opening: the engine's preview first, then the print
                // that BeginPrint opened.
                e.endPagesPreview();
                f.pp->EndPrint();
            }
        }
    }
}

TEST_F(Component, DoPrintInstantPrintsTheGanttAndThePertChart)
{
    if (!popplerTool(QStringLiteral("pdfinfo")))
        GTEST_SKIP() << "poppler-utils not installed";
    for (TQiBGraphKind kind : {qibgkGantt, qibgkPert}) {
        f.pp->PrintOptions().SetGraphKind(kind);
        // Printing works on the live plan, so its display state is taken before and compared
        // after. A difference would mean the user's screen changed because something was printed.
        const PlanDisplayState before = capturePlanDisplayState(*f.ds);
        ASSERT_TRUE(f.pp->DoPrintInstant());
        EXPECT_EQ(f.pp->View()->GetIsGantt(), kind == qibgkGantt);
        EXPECT_EQ(pdfPageCount(pdf), 1);
        EXPECT_EQ(capturePlanDisplayState(*f.ds), before);
        EXPECT_TRUE(f.pp->DoPrintPreviewStarted());
        // Removed so that the page count for the PERT chart cannot come from the Gantt's file.
        QFile::remove(pdf);
    }
}

TEST_F(Component, WithoutADataSourceNothingBreaks)
{
    f.pp->SetDataSource(nullptr);
    // Without a border nothing is added around the empty range, and counting both edges still
    // gives one pixel each way, hence (1, 1).
    f.pp->PrintOptions().SetBorderShow(false);
    f.pp->DoPrintInstant();
    EXPECT_EQ(f.pp->GetPrintRange(), TPoint(1, 1));
}

// ---- DoPrint and the profiles ---------------------------------------------------------

class DoPrintPaths : public Component {
protected:
    void SetUp() override
    {
        Component::SetUp();
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    }
    QByteArray settings() const
    {
        QFile file(f.settingsFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    ScopedMessageRecorder messages;
};

TEST_F(DoPrintPaths, TheSetupDialogAloneAnswersOkAndStoresTheLastSettings)
{
    TPMXGanttTable *table = f.ds->root()->table();
    const int width = table->GetColumnWidth();
    f.pp->PrintOptions().SetFitToPage(false);
    // With the week fit on, the call has a reason to change the column width. The width check at
    // the end then shows that it was put back.
    f.pp->PrintOptions().SetFitWeeks(true);
    bool shown = false;
    // DoPrint blocks while its dialog is open, so the answer has to be prepared beforehand. The
    // runner must stay in scope for the whole call.
    ScopedModalRunner runner(showAndAnswer([&](QDialog &d) {
        shown = &d == PageSetupForm;
        EXPECT_EQ(PageSetupForm->PageControl->currentIndex(), int(pstPrinter));
        click(PageSetupForm->CancelBtn);
    }));
    // The second argument asks for the setup dialog without a preview. Its answer is mrOk even
    // though the dialog was cancelled, and the settings are still stored in the default section.
    EXPECT_EQ(f.pp->DoPrint(true, true), mrOk);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(f.pp->DoPrintPreviewStarted());
    EXPECT_TRUE(TIniFile(f.settingsFile).SectionExists(QStringLiteral("defaultsection")));
    EXPECT_EQ(table->GetColumnWidth(), width);
    EXPECT_FALSE(f.pp->PrintOptions().OnSetFitToPage());
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(DoPrintPaths, ThePrintDialogAloneAnswersWhetherThisCallPrinted)
{
    if (!popplerTool(QStringLiteral("pdfinfo")))
        GTEST_SKIP() << "poppler-utils not installed";
    // Captured by reference, so one runner can confirm the first dialog and cancel the second.
    bool confirm = true;
    ScopedModalRunner runner(showAndAnswer([&](QDialog &d) {
        ASSERT_EQ(&d, PrintForm);
        click(confirm ? PrintForm->btnOK : PrintForm->btnCancel);
    }));
    EXPECT_EQ(f.pp->DoPrint(false, false), mrOk);
    EXPECT_EQ(pdfPageCount(pdf), 1);
    // Without this, the file from the first call would hide whether the cancelled call printed.
    QFile::remove(pdf);
    confirm = false;
    // The result belongs to this call: the successful print before it does not turn a cancel into
    // mrOk.
    EXPECT_EQ(f.pp->DoPrint(false, false), mrCancel);
    EXPECT_FALSE(QFile::exists(pdf));
    // With both arguments false the preview window stays out of it: it was not shown and keeps no
    // pages afterwards.
    EXPECT_FALSE(PrintPreviewForm->formShown);
    EXPECT_EQ(PrintPreviewForm->pagesCount(), 0);
}

TEST_F(DoPrintPaths, ThePreviewAnswersWhatItClosedWith)
{
    ScopedModalRunner runner(showAndAnswer([&](QDialog &d) {
        ASSERT_EQ(&d, PrintPreviewForm);
        // Counted while the window is open, since this is when the pages exist for display.
        EXPECT_GE(PrintPreviewForm->pagesCount(), 1);
        QTest::keyClick(&d, Qt::Key_Escape);
    }));
    // Escape rejects the dialog, and DoPrint passes that result on to its caller.
    EXPECT_EQ(f.pp->DoPrint(true, false), mrCancel);
    EXPECT_FALSE(PrintPreviewForm->isVisible());
}

// Two components, as on two plans in one program: each previews its own
// plan with its own profiles, and neither frees the other's forms.
TEST_F(DoPrintPaths, TwoComponentsKeepTheirOwnFormsAndProfiles)
{
    // Held by pointer so that this second component can be destroyed halfway through while the
    // first one goes on.
    auto other = std::make_unique<PrintFixture>();
    {
        TIniFile ini(other->settingsFile);
        // The profile goes into the other component's file alone. If the profile lists were
        // shared, the name would turn up in both.
        ini.WriteInteger(QStringLiteral("Nur hier"), QStringLiteral("Page Margins-Left"), 7);
        ini.UpdateFile();
    }
    // Names the same file again to have the list read anew, now with the added profile.
    other->pp->SetIniFileName(other->settingsFile);
    QStringList mine, theirs;
    f.pp->getProfilesNames(mine);
    other->pp->getProfilesNames(theirs);
    EXPECT_FALSE(mine.contains(QStringLiteral("Nur hier")));
    EXPECT_TRUE(theirs.contains(QStringLiteral("Nur hier")));

    const TQiBPrintContext *shownFor = nullptr;
    ScopedModalRunner runner(showAndAnswer([&](QDialog &d) {
        // The owner is found through the window's back pointer and not through the global form
        // names, which can refer to just one component's forms at a time.
        auto *window = dynamic_cast<TQiBPrintPreviewForm *>(&d);
        ASSERT_NE(window, nullptr);
        shownFor = window->PrintPreview;
        // Each component shows its own window.
        EXPECT_EQ(window, static_cast<TQiBPrintPreview *>(window->PrintPreview)->printPreviewForm());
        QTest::keyClick(&d, Qt::Key_Escape);
    }));
    EXPECT_EQ(f.pp->DoPrint(true, false), mrCancel);
    EXPECT_EQ(shownFor, f.pp.get());
    EXPECT_EQ(other->pp->DoPrint(true, false), mrCancel);
    EXPECT_EQ(shownFor, other->pp.get());
    // The other component goes; this one still previews.
    other.reset();
    // Reset so that the pointer left by an earlier preview cannot satisfy the last check.
    shownFor = nullptr;
    EXPECT_EQ(f.pp->DoPrint(true, false), mrCancel);
    EXPECT_EQ(shownFor, f.pp.get());
}

TEST_F(DoPrintPaths, ProfilesAreLoadedInTheProgramsModeOnceAPrintBegan)
{
    {
        TIniFile ini(f.settingsFile);
        ini.WriteString(QStringLiteral("Zentral"), QStringLiteral("Page Title-title_contents"), QStringLiteral("Profil"));
        ini.WriteInteger(QStringLiteral("Zentral"), QStringLiteral("Page Margins-Left"), 7);
        ini.UpdateFile();
    }
    f.pp->SetIniFileName(f.settingsFile);
    f.pp->SetSpecialProgramOptions(poZentoman);
    // The title as the program sets it. The profile carries a different one, so the text shows
    // which of the two won.
    f.pp->PrintOptions().titleOptions().contents = QStringLiteral("Programm");
    // Before the first print: every setting the general rules allow.
    f.pp->selectProfile(QStringLiteral("Zentral"));
    EXPECT_EQ(f.pp->PrintOptions().titleOptions().contents, QStringLiteral("Profil"));
    ScopedModalRunner runner(showAndAnswer([&](QDialog &) { click(PrintForm->btnCancel); }));
    // Cancelling does not matter here: a DoPrint call that was merely begun already changes how
    // later profiles are loaded.
    EXPECT_EQ(f.pp->DoPrint(false, false), mrCancel);
    // After it: the program keeps its title.
    f.pp->PrintOptions().titleOptions().contents = QStringLiteral("Programm");
    // The same call as before the print, yet the title in the profile is now passed over while the
    // program's own stays.
    f.pp->selectProfile(QStringLiteral("Zentral"));
    EXPECT_EQ(f.pp->PrintOptions().titleOptions().contents, QStringLiteral("Programm"));
    EXPECT_EQ(f.pp->PrintOptions().PageMarginLeft(), 7);
}

TEST_F(DoPrintPaths, ProfileInfoShowsTheProfilesOwnPrinterAndLayout)
{
    {
        // Sets just the values that should differ from the defaults. The right, top and bottom
        // margins stay at 10, 16 and 10 and appear so in the text. An orientation of 1 reads as
        // "Querformat", and the zoom of 87.5 is shown with two decimals and the program's decimal
        // separator.
        TQiBPrintOptions stored(f.settingsFile);
        stored.printerName = QStringLiteral("Büro");
        stored.paperformatName = QStringLiteral("A3");
        stored.paperOrientation = 1;
        stored.SetPageMarginLeft(12);
        stored.SetFitToPage(false);
        stored.SetZoom(87.5);
        TQiBIniSerializer(f.settingsFile).Store(stored, QStringLiteral("Quer"));
        // Opened after Store has written "Quer", so that "Alt" is added to a file that already
        // holds it.
        TIniFile ini(f.settingsFile);
        // A profile stored before the orientation was recorded.
        ini.WriteInteger(QStringLiteral("Alt"), QStringLiteral("Page Margins-Left"), 9);
        ini.WriteBool(QStringLiteral("Alt"), QStringLiteral("Zoom-FitToPage"), false);
        ini.WriteBool(QStringLiteral("Alt"), QStringLiteral("Zoom-FitWeeks"), true);
        ini.UpdateFile();
    }
    // The current printer is portrait and has another name.
    EXPECT_EQ(f.pp->getProfileInfo(QStringLiteral("Quer")),
              QStringLiteral("Büro\r\nQuerformat mit A3, Ränder (in mm): links 12, rechts 10, oben 16, unten 10\r\n"
                             "Zoom: ")
                  + QStringLiteral("87.50").replace(QLatin1Char('.'), FormatSettings().DecimalSeparator)
                  + QLatin1Char('%'));
    // What the profile does not hold is left out and not filled in from the current printer: the
    // first line is empty and the second starts with the margins. The week fit replaces the zoom
    // figure.
    EXPECT_EQ(f.pp->getProfileInfo(QStringLiteral("Alt")),
              QStringLiteral("\r\nRänder (in mm): links 9, rechts 10, oben 16, unten 10\r\nEine Kalenderwoche pro Seite"));
}

// Two components on two plans, each with its own title, boxes and printer.
// While A's preview window is open, B prints, B's profiles are used and B
// goes: A's pages keep A's title and boxes on the screen, and A still
// prints them.
TEST(PrintPreviewComponents, OneComponentsCallsLeaveTheOthersPagesAlone)
{
    if (!popplerTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils not installed";
    QTemporaryDir dir;
    // One component with its own printer and PDF path. The fixture sits behind a pointer so that
    // B's can be destroyed while A's preview is open.
    struct Side {
        std::unique_ptr<PrintFixture> f;
        QPrinter printer{QPrinter::HighResolution};
        QString pdf;
    };
    // Builds one side. The profile list alternates keys and values and is written as the section
    // "Nur B"; an empty list leaves the settings file alone.
    auto setUp = [&](Side &side, const QString &storage, const char *name, const QStringList &profile) {
        side.f = std::make_unique<PrintFixture>(storage);
        if (!profile.isEmpty()) {
            TIniFile ini(side.f->settingsFile);
            for (qsizetype i = 0; i + 1 < profile.size(); i += 2)
                ini.WriteString(QStringLiteral("Nur B"), profile[i], profile[i + 1]);
            ini.UpdateFile();
            side.f->pp->SetIniFileName(side.f->settingsFile);
        }
        side.pdf = dir.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(name)));
        side.printer.setOutputFormat(QPrinter::PdfFormat);
        side.printer.setOutputFileName(side.pdf);
        side.printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        side.f->pp->SetPrinter(&side.printer);
        // The options are set after the settings file was named, because naming it loads stored
        // values that would overwrite them.
        TQiBPrintOptions &o = side.f->pp->PrintOptions();
        o.SetPrintTable(true);
        o.SetPrintGraph(true);
        o.SetFitToPage(true);
        o.SetTitleShow(true);
        o.titleOptions().contents = QStringLiteral("Titel %1").arg(QLatin1String(name));
        o.HdrFtrOptions[2].contents = QStringLiteral("Kopf %1").arg(QLatin1String(name));
        // "[Seite]" is replaced by the page number when printing, which is why the PDF is searched
        // for "Fuss A 1".
        o.HdrFtrOptions[5].contents = QStringLiteral("Fuss %1 [Seite]").arg(QLatin1String(name));
    };
    Side a, b;
    setUp(a, examplePlanStorage(), "A", {});
    // B has a profile with a title and a box of its own.
    setUp(b, QString(), "B",
          {QStringLiteral("Page Title-title_contents"), QStringLiteral("Profil B"),
           QStringLiteral("Header and Footer-box2_contents"), QStringLiteral("Kopf Profil B")});
    // B prints before its profile is selected, so its PDF must carry "Titel B" and not the
    // profile's title.
    ASSERT_TRUE(b.f->pp->DoPrintInstant());

    TQiBPrintPreview &A = *a.f->pp;
    // Asked from A directly. The global form names may stand for B's forms at this point, as B was
    // made last.
    TQiBPrintPreviewForm *window = A.printPreviewForm();
    QImage before, afterCalls, afterGone;
    auto screen = [&] {
        // Repainting the old pages would hide a change in shared state. Building them again makes
        // leaked titles or boxes visible, and the event loop then has to run so that the window is
        // painted before it is grabbed.
        window->zoomChanged(); // the pages built again
        QCoreApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
    };
    QStringList bProfiles;
    bool printDialogShown = false;
    ScopedModalRunner runner(showAndAnswer([&](QDialog &d) {
        // The runner also answers the print dialog that opens from within the preview, so that
        // dialog is dealt with first; the rest of the function is for the preview window.
        if (&d == A.printForm()) {
            printDialogShown = true;
            click(A.printForm()->btnOK);
            return;
        }
        ASSERT_EQ(&d, window);
        before = screen();
        // B's profile calls.
        b.f->pp->getProfilesNames(bProfiles);
        // Loads B's title and box texts while A's pages are on screen, which is when options
        // shared between the two would show.
        b.f->pp->selectProfile(QStringLiteral("Nur B"));
        EXPECT_FALSE(b.f->pp->getProfileInfo(QStringLiteral("Nur B")).isEmpty());
        EXPECT_EQ(b.f->pp->getSelectedProfile(), QStringLiteral("Nur B"));
        afterCalls = screen();
        // B goes while A previews; the names the application has now name A's.
        b.f.reset();
        EXPECT_EQ(PrintPreviewForm, window);
        EXPECT_EQ(PrintForm, A.printForm());
        EXPECT_EQ(PageSetupForm, A.pageSetupForm());
        EXPECT_EQ(PageTitlePreview, A.pageTitlePreview());
        afterGone = screen();
        // Opens the print dialog from inside the preview; the branch at the top confirms it, and
        // DoPrint then answers mrOk.
        click(window->ToolBar->widgetForAction(window->actPrint));
    }));
    EXPECT_EQ(A.DoPrint(true, false), mrOk);
    EXPECT_TRUE(bProfiles.contains(QStringLiteral("Nur B")));
    EXPECT_TRUE(printDialogShown);
    // Two null images compare equal, so without this the comparisons would pass even if no picture
    // had been taken.
    ASSERT_FALSE(before.isNull());
    EXPECT_TRUE(afterCalls == before) << "B's profile calls changed A's pages";
    EXPECT_TRUE(afterGone == before) << "B's going changed A's pages";

    const QString textA = pdfText(a.pdf);
    // The first three texts were set for A above. The last one is not set in this test and comes
    // from the plan, so it shows that the plan itself was printed as well.
    for (const char *shown : {"Titel A", "Kopf A", "Fuss A 1", "Kick-off meeting"})
        EXPECT_TRUE(textA.contains(QLatin1String(shown))) << shown << "\n" << textA.toStdString();
    for (const char *notShown : {"Titel B", "Profil B", "Kopf B", "Fuss B"})
        EXPECT_FALSE(textA.contains(QLatin1String(notShown))) << notShown << "\n" << textA.toStdString();
    // B's file was written before B was destroyed and must still hold B's own texts, not A's.
    const QString textB = pdfText(b.pdf);
    for (const char *shown : {"Titel B", "Kopf B", "Fuss B 1"})
        EXPECT_TRUE(textB.contains(QLatin1String(shown))) << shown << "\n" << textB.toStdString();
}

} // namespace
