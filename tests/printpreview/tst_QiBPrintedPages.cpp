// Printed pages read back from the PDF file they were printed to: the header
// and footer text whole inside its bands, the paper and orientation chosen in
// the printer's set-up, table columns never cut inside their text, the
// margins measured on paper as the dialog gives them, a print without
// background, the legend, the repeated table columns whatever chart control
// drew the plan last, no band text under the chart, and table rows whole at
// every page break of long plans.

#include "QiBPrintPreview.h"

#include "Canvas.h"
#include "Color.h"
#include "DialogDriver.h"
#include "PopplerTools.h"
#include "PrintFixture.h"
#include "QiBCommonDefs.h"
#include "QiBPageSetupForm.h"
#include "QiBPrintForm.h"
#include "QiBPrintOptions.h"
#include "QiBGraphPreview.h"
#include "QiBHdrFtrBoxes.h"
#include "QiBPrintingForm.h"
#include "RecordingMessageService.h"
#include "pmxGanttDocument.h"
#include "pmxGanttGraph.h"
#include "pmxGanttTable.h"
#include "pmxPertGraph.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"

#include "../../bench/BenchPlan.h"

#include <QCheckBox>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

using namespace tarveno;

namespace {

constexpr double kPointsPerMM = 72.0 / 25.4;

class PrintedPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        pdf = dir.filePath(QStringLiteral("plan.pdf"));
        printer.setOutputFileName(pdf);
        f.pp->SetPrinter(&printer);
        for (int i = 1; i <= 6; ++i)
            options().HdrFtrOptions[i].contents.clear();
    }
    TQiBPrintOptions &options() { return f.pp->PrintOptions(); }
    const PdfWord *find(const QList<PdfWord> &words, const QString &text) const
    {
        auto it = std::find_if(words.begin(), words.end(), [&](const PdfWord &w) { return w.text == text; });
        return it == words.end() ? nullptr : &*it;
    }
    // Whether the page image has ink (a dark pixel) in the rows between the
    // fractions `from` and `to` of the word's box height.
    static bool inkIn(const QImage &page, const QRectF &box, double dpi, double from, double to)
    {
        const double s = dpi / 72.0;
        const int x0 = int(box.left() * s), x1 = int(box.right() * s);
        const int y0 = int((box.top() + box.height() * from) * s), y1 = int((box.top() + box.height() * to) * s);
        for (int y = std::max(0, y0); y <= std::min(page.height() - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(page.width() - 1, x1); ++x)
                if (qGray(page.pixel(x, y)) < 100)
                    return true;
        return false;
    }

    QTemporaryDir dir;
    QString pdf;
    QPrinter printer{QPrinter::HighResolution};
    PrintFixture f;
};

// The pages as the print job lays them out on `printer`.
TQiBPageLayout printedLayout(TQiBPrintPreview &pp, QPrinter &printer)
{
    TQiBPageLayout l;
    if (!pp.BeginPrint())
        return l;
    {
        TQiBGraphPreview e(&pp);
        e.startPagesPreview(QiBCommonDefs::DeviceMetrics(printer));
        l = e.layout();
    }
    pp.EndPrint();
    return l;
}

// A rectangle of a layout's target pixels on `printer`, in points.
QRectF inPoints(const TRect &r, const QPrinter &printer)
{
    const double s = 72.0 / printer.resolution();
    return QRectF(QPointF(r.Left * s, r.Top * s), QPointF(r.Right * s, r.Bottom * s));
}

// One line of header and footer text, in the profile's own margins (header
// 10 to 13 mm, bottom 10 and footer 13 mm: bands of 3 mm, lower than a line
// of 10 pt) and in roomy ones: both texts lie whole inside their bands, the
// header below its margin and above the chart, the footer below the chart
// and above the margin nearer the paper's edge, and show their lower halves
// on the page.
TEST_F(PrintedPages, HeaderAndFooterTextFitsWholeInItsBands)
{
    if (!popplerTool(QStringLiteral("pdftotext")) || !popplerTool(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "poppler-utils not installed";
    struct Margins {
        int header, title, top, bottom, footer;
    };
    for (const Margins m : {Margins{10, 13, 16, 10, 13}, Margins{5, 20, 25, 20, 5}, Margins{2, 5, 16, 5, 2}}) {
        SCOPED_TRACE(testing::Message() << "header " << m.header << " title " << m.title << " bottom " << m.bottom
                                        << " footer " << m.footer);
        TQiBPrintOptions &o = options();
        o.SetPageMarginHeader(m.header);
        o.SetPageMarginTitle(m.title);
        o.SetPageMarginTop(m.top);
        o.SetPageMarginBottom(m.bottom);
        o.SetPageMarginFooter(m.footer);
        o.SetTitleShow(false);
        o.SetFitToPage(true);
        o.HdrFtrOptions[1].contents = QStringLiteral("Headline");
        o.HdrFtrOptions[6].contents = QStringLiteral("Pageline [Seite]");
        ASSERT_TRUE(f.pp->DoPrintInstant());
        const QList<PdfWord> words = pdfWords(pdf, 1);
        const PdfWord *head = find(words, QStringLiteral("Headline"));
        const PdfWord *foot = find(words, QStringLiteral("Pageline"));
        ASSERT_TRUE(head && foot);
        const double paperH = o.PageHeight() * kPointsPerMM;
        const double slack = 0.5; // points: pdftotext's rounding
        // A band lower than its text grows towards the chart, never past the
        // margin nearer the paper's edge.
        const QRectF chart = inPoints(printedLayout(*f.pp, printer).PrintArea(), printer);
        EXPECT_GE(head->box.top(), m.header * kPointsPerMM - slack);
        EXPECT_LE(head->box.bottom(), chart.top() + slack);
        EXPECT_GE(foot->box.top(), chart.bottom() - slack);
        EXPECT_LE(foot->box.bottom(), paperH - std::min(m.bottom, m.footer) * kPointsPerMM + slack);
        const QImage page = pdfPage(pdf, 1, 150);
        ASSERT_FALSE(page.isNull());
        EXPECT_TRUE(inkIn(page, head->box, 150, 0.55, 0.75));
        EXPECT_TRUE(inkIn(page, foot->box, 150, 0.55, 0.75));
    }
}

// A table wider than a page, at a zoom that puts a page edge into its
// columns: with column breaks each column is printed whole on one page, so
// every date the table holds reads whole, to its last digit, on the page
// (pdftotext finds clipped text too: the page image shows what is cut).
TEST_F(PrintedPages, TableColumnsAreNeverCutInsideTheirText)
{
    if (!popplerTool(QStringLiteral("pdftotext")) || !popplerTool(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "poppler-utils not installed";
    const QRegularExpression date(QStringLiteral("^(\\d{1,2})[./](\\d{1,2})[./](\\d+)$"));
    TQiBPrintOptions &o = options();
    o.SetFitToPage(false);
    o.SetManualZoom(150);
    o.SetColumnBreak(true);
    o.SetPageBreak(true);
    o.SetTimeRangeAuto(false);
    // A short range: the table's pages are what is looked at.
    o.SetStartDate(f.ds->root()->table()->CalculateStartDate());
    o.SetEndDate(f.ds->root()->table()->CalculateStartDate() + 2);
    ASSERT_TRUE(f.pp->DoPrintInstant());
    const int pages = pdfPageCount(pdf);
    ASSERT_GE(pages, 2);
    QStringList dates, cut;
    for (int page = 1; page <= pages; ++page) {
        QImage image;
        for (const PdfWord &w : pdfWords(pdf, page)) {
            if (!date.match(w.text).hasMatch())
                continue;
            dates << w.text;
            if (image.isNull())
                image = pdfPage(pdf, page, 150);
            // The last digit: the right eighth of the word.
            const QRectF digit(w.box.right() - w.box.width() / 8, w.box.top(), w.box.width() / 8, w.box.height());
            if (!inkIn(image, digit, 150, 0.3, 0.8))
                cut << QStringLiteral("%1 on page %2").arg(w.text).arg(page);
        }
    }
    EXPECT_GE(dates.size(), 10);
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " of " << dates.size() << ": " << cut.join(QStringLiteral(", ")).toStdString();
}

bool nearColor(QRgb c, QRgb rgb)
{
    return std::abs(qRed(c) - qRed(rgb)) + std::abs(qGreen(c) - qGreen(rgb)) + std::abs(qBlue(c) - qBlue(rgb)) < 40;
}

// The bounding box, in millimetres from the page's top-left corner, of the
// pixels of a page image that `take` takes.
template<typename Take>
QRectF extentMM(const QImage &page, double dpi, Take take)
{
    int x0 = page.width(), y0 = page.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            if (!take(page.pixel(x, y)))
                continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x + 1);
            y1 = std::max(y1, y + 1);
        }
    const double mm = 25.4 / dpi;
    return x1 < 0 ? QRectF() : QRectF(QPointF(x0 * mm, y0 * mm), QPointF(x1 * mm, y1 * mm));
}

// The chart framed at 300 %, without a title, breaks or fitting, on a green
// page background, so that a render shows where the chart and the
// background begin and end.
void framedOnGreen(TQiBPrintOptions &o)
{
    o.SetTitleShow(false);
    o.SetBorderShow(true);
    o.SetFitToPage(false);
    o.SetManualZoom(300);
    o.SetPageBreak(false);
    o.SetColumnBreak(false);
    o.bkIsImage = false;
    o.bkColor = RGB(0, 255, 0);
}

// The PDF file printer as Qt makes it (its default page margins, which a
// file has no use for), margins of 10 mm all round on A4, breaks off so
// that the chart runs to the margins of the first page: on paper the chart
// begins and ends 10 mm from each edge, and the page background covers the
// whole paper, without strips at the right or the bottom.
TEST_F(PrintedPages, MarginsOnPaperAreTheDialogsOnAPrinterWithoutBorder)
{
    if (!popplerTool(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "poppler-utils not installed";
    QPrinter plain(QPrinter::HighResolution);
    plain.setOutputFormat(QPrinter::PdfFormat);
    plain.setPageSize(QPageSize(QPageSize::A4));
    plain.setOutputFileName(pdf);
    f.pp->SetPrinter(&plain);
    TQiBPrintOptions &o = options();
    EXPECT_EQ(o.PageWidth(), 210);
    EXPECT_EQ(o.PageHeight(), 297);
    o.SetPageMarginHeader(2);
    o.SetPageMarginTitle(5);
    o.SetPageMarginTop(10);
    o.SetPageMarginLeft(10);
    o.SetPageMarginRight(10);
    o.SetPageMarginBottom(10);
    o.SetPageMarginFooter(5);
    framedOnGreen(o);
    ASSERT_TRUE(f.pp->DoPrintInstant());
    constexpr double dpi = 150;
    const QImage page = pdfPage(pdf, 1, dpi);
    ASSERT_FALSE(page.isNull());
    const QRectF paper(0, 0, 210, 297);
    const QRgb green = qRgb(0, 255, 0);
    const QRectF background = extentMM(page, dpi, [&](QRgb c) { return nearColor(c, green); });
    // The chart's colours: neither the background nor the paper's white.
    const QRectF chart = extentMM(
        page, dpi, [&](QRgb c) { return !nearColor(c, green) && !nearColor(c, qRgb(255, 255, 255)); });
    const double slack = 0.5;
    EXPECT_NEAR(background.left(), paper.left(), slack);
    EXPECT_NEAR(background.top(), paper.top(), slack);
    EXPECT_NEAR(background.right(), paper.right(), slack);
    EXPECT_NEAR(background.bottom(), paper.bottom(), slack);
    EXPECT_NEAR(chart.left(), 10, slack);
    EXPECT_NEAR(chart.top(), 10, slack);
    EXPECT_NEAR(chart.right(), 200, slack);
    EXPECT_NEAR(chart.bottom(), 287, slack);
}

// A picture of every kind the platform reads is the page's background on
// paper, PNG as JPEG and bitmap; a file of a kind it does not read is named
// in a message box, and the page prints on the paper's white.
TEST_F(PrintedPages, APngBackgroundPrintsAndOneOfAKindNotReadIsNamed)
{
    if (!popplerTool(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "poppler-utils not installed";
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    QImage magenta(40, 40, QImage::Format_RGB32);
    magenta.fill(qRgb(255, 0, 255));
    ASSERT_TRUE(magenta.save(pictures.filePath(QStringLiteral("paper.png")), "PNG"));
    ASSERT_TRUE(magenta.save(pictures.filePath(QStringLiteral("paper.jpg")), "JPEG"));
    ASSERT_TRUE(magenta.save(pictures.filePath(QStringLiteral("paper.bmp")), "BMP"));
    ASSERT_TRUE(magenta.save(pictures.filePath(QStringLiteral("paper.gif")), "PNG"));
    ScopedMessageRecorder messages;
    TQiBPrintOptions &o = options();
    o.SetFitToPage(true);
    o.bkIsImage = true;
    o.bkStyle = 0;
    for (const char *name : {"paper.png", "paper.jpg", "paper.bmp", "paper.gif"}) {
        SCOPED_TRACE(name);
        const QString file = pictures.filePath(QLatin1String(name));
        o.bkFileName = file;
        ASSERT_TRUE(f.pp->DoPrintInstant());
        const QImage page = pdfPage(pdf, 1, 30);
        ASSERT_FALSE(page.isNull());
        // The paper's corner, outside every margin.
        const QRgb corner = page.pixel(2, 2);
        if (QLatin1String(name) == QLatin1String("paper.gif")) {
            EXPECT_TRUE(nearColor(corner, qRgb(255, 255, 255))) << std::hex << corner;
            ASSERT_EQ(messages->texts().size(), 1) << messages->describe();
            EXPECT_TRUE(messages->texts().front().contains(file)) << messages->describe();
        } else {
            EXPECT_TRUE(nearColor(corner, qRgb(255, 0, 255))) << std::hex << corner;
            EXPECT_TRUE(messages->texts().isEmpty()) << messages->describe();
        }
    }
}

// A printer whose printable area is smaller than the paper, as a queue's is:
// its page layout keeps margins (Qt's default of 10 points, a border of 15
// mm all round), so the painter begins at the printable area's corner. The
// pages are the paper's: on paper the chart begins and ends at the dialog's
// margins from each edge, 10 and 15 mm alike, the page background reaches
// the printable area's edges on every side, and the preview shows a page of
// the paper's own size.
TEST_F(PrintedPages, MarginsOnPaperAreTheDialogsOnAPrinterWithABorder)
{
    if (!popplerTool(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "poppler-utils not installed";
    struct Case {
        double border; // mm, the printer's
        int margin;    // mm, the dialog's, on every side
    };
    const double tenPoints = 10 / kPointsPerMM;
    for (const Case c : {Case{tenPoints, 10}, Case{tenPoints, 15}, Case{15, 15}}) {
        SCOPED_TRACE(testing::Message() << "border " << c.border << " mm, margins " << c.margin << " mm");
        printer.setPageMargins(QMarginsF(c.border, c.border, c.border, c.border), QPageLayout::Millimeter);
        ASSERT_LT(printer.width(), printer.pageLayout().fullRectPixels(printer.resolution()).width());
        TQiBPrintOptions &o = options();
        o.SetPageMarginHeader(c.margin - 3);
        o.SetPageMarginTitle(c.margin - 1);
        o.SetPageMarginTop(c.margin);
        o.SetPageMarginLeft(c.margin);
        o.SetPageMarginRight(c.margin);
        o.SetPageMarginBottom(c.margin);
        o.SetPageMarginFooter(c.margin - 3);
        framedOnGreen(o);
        ASSERT_TRUE(f.pp->DoPrintInstant());
        EXPECT_EQ(o.PageWidth(), 210);
        EXPECT_EQ(o.PageHeight(), 297);
        constexpr double dpi = 150;
        const QImage page = pdfPage(pdf, 1, dpi);
        ASSERT_FALSE(page.isNull());
        const QRgb green = qRgb(0, 255, 0);
        const QRectF background = extentMM(page, dpi, [&](QRgb px) { return nearColor(px, green); });
        // The chart's colours: neither the background's nor the white of the
        // empty boxes, nor the two blended at the edge of a box.
        const QRectF chart = extentMM(page, dpi, [&](QRgb px) {
            return !(qGreen(px) > 240 && std::abs(qRed(px) - qBlue(px)) < 24);
        });
        const double slack = 0.5;
        EXPECT_NEAR(chart.left(), c.margin, slack);
        EXPECT_NEAR(chart.top(), c.margin, slack);
        EXPECT_NEAR(210 - chart.right(), c.margin, slack);
        EXPECT_NEAR(297 - chart.bottom(), c.margin, slack);
        EXPECT_LE(background.left(), c.border + slack);
        EXPECT_LE(background.top(), c.border + slack);
        EXPECT_GE(background.right(), 210 - c.border - slack);
        EXPECT_GE(background.bottom(), 297 - c.border - slack);

        // The preview's page is A4 on the screen.
        ASSERT_TRUE(f.pp->BeginPrint());
        {
            TQiBGraphPreview e(f.pp.get());
            e.startPagesPreview(QiBScreenMetrics());
            EXPECT_EQ(e.layout().FullPageSize(), QiBCommonDefs::MMtoPixels(QiBScreenMetrics(), TPoint(210, 297)));
        }
        f.pp->EndPrint();
    }
}

// A print without background, as the print dialog starts it: the page's
// background and the table's row colours are gone, and the table reads in
// black and white (the bars keep their colours); the plan's colours are as
// before afterwards.
TEST_F(PrintedPages, APrintWithoutBackgroundShowsNoBackgroundColour)
{
    if (!popplerTool(QStringLiteral("pdftoppm")) || !popplerTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils not installed";
    TQiBPrintOptions &o = options();
    o.SetFitToPage(false);
    o.SetManualZoom(100);
    o.bkIsImage = false;
    o.bkColor = RGB(0, 255, 0);
    const std::vector<unsigned> colors = capturePlanColors(*f.ds);
    ASSERT_TRUE(f.pp->BeginPrint());
    {
        TQiBPrintThread job(f.pp.get(), {1, 1}, TQiBPrintFlag::qibpfNoBackground);
        job.Start();
        job.WaitFor();
        ASSERT_TRUE(job.Printed()) << job.Error().toStdString();
    }
    f.pp->EndPrint();
    EXPECT_EQ(capturePlanColors(*f.ds), colors);
    constexpr double dpi = 100;
    const QImage page = pdfPage(pdf, 1, dpi);
    ASSERT_FALSE(page.isNull());
    // The table: from the chart area's left edge to the right of the last
    // column's title.
    const QList<PdfWord> words = pdfWords(pdf, 1);
    const PdfWord *finish = find(words, QStringLiteral("Finish"));
    ASSERT_TRUE(finish);
    const double s = dpi / 72.0;
    const QRect table(QPoint(int(o.PageMarginLeft() * kPointsPerMM * s), int(o.PageMarginTop() * kPointsPerMM * s)),
                      QPoint(int((finish->box.right() + 10) * s), int((page.height() - o.PageMarginBottom() * kPointsPerMM * s))));
    int coloured = 0, green = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            if (nearColor(c, qRgb(0, 255, 0)))
                ++green;
            const int spread = std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)});
            if (table.contains(x, y) && spread > 24)
                ++coloured;
        }
    EXPECT_EQ(green, 0);
    EXPECT_EQ(coloured, 0) << "of " << table.width() * table.height() << " pixels of the table";
}

// The plan's legend: a print that does not ask for it shows none; ticked
// on the page-setup dialog's chart page it prints below the chart, and the
// last settings keep it for the next session.
TEST_F(PrintedPages, TheLegendTickedInThePageSetupPrintsAndIsKept)
{
    if (!popplerTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils not installed";
    TQiBPrintOptions &o = options();
    o.SetFitToPage(true);
    ASSERT_TRUE(f.pp->DoPrintInstant());
    EXPECT_FALSE(pdfText(pdf).contains(QStringLiteral("Critical path")));

    f.pp->CreateView();
    ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
        ASSERT_TRUE(PageSetupForm->PageControl->isTabVisible(pstChart));
        EXPECT_TRUE(PageSetupForm->cbPrintLegend->isVisible());
        EXPECT_FALSE(PageSetupForm->cbPrintLegend->isChecked());
        click(PageSetupForm->cbPrintLegend);
        click(PageSetupForm->OKBtn);
    }));
    EXPECT_EQ(PageSetupForm->execute(pstChart), mrOk);
    EXPECT_TRUE(o.PrintLegend());
    ASSERT_TRUE(f.pp->DoPrintInstant());
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Critical path"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Public holiday")));

    {
        TQiBIniSerializer store(f.settingsFile);
        store.Store(o, QString());
    }
    EXPECT_TRUE(TQiBPrintOptions(f.settingsFile).PrintLegend());
}


// A pixel of a colour (the chart's and the table's backgrounds, bars, the
// time scale), not of the black, grey and white of text and paper.
bool coloured(QRgb c)
{
    return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 24;
}

// The coloured pixels of an image inside a rectangle of its pixels.
int colouredIn(const QImage &image, const QRect &r)
{
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            n += coloured(image.pixel(x, y));
    return n;
}

// The same for a word's box in points of a page rendered at `dpi`, short
// of its top and bottom rows of pixels: the box is the font's, from its
// ascent down, and a band of text begins where the chart ends, on the row of
// pixels they share.
int colouredIn(const QImage &page, const QRectF &box, double dpi)
{
    const double s = dpi / 72.0;
    return colouredIn(page, QRect(QPoint(int(box.left() * s), int(box.top() * s) + 1),
                                  QPoint(int(box.right() * s), int(box.bottom() * s) - 1)));
}

// The table columns repeated on every later page column (No. and Task, as
// the page-setup dialog's chart page ticks them) carry the texts of the
// table on the first page, at the same places, and show them, whatever
// chart control drew the plan last and whichever way the print began: the
// PERT chart puts the table beside its scroller, and draws again while the
// pages print.
TEST_F(PrintedPages, RepeatedColumnsCarryTheirTextsOnEveryPage)
{
    if (!popplerTool(QStringLiteral("pdftotext")) || !popplerTool(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "poppler-utils not installed";
    TQiBPrintOptions &o = options();
    o.SetFitToPage(false);
    o.SetManualZoom(100);
    o.SetTitleShow(false);
    o.SetPageBreak(true);
    o.SetColumnBreak(true);
    TPMXTreeHeader *header = f.ds->root()->tree()->header();
    o.SetDisplayColumns({header->getHeaderCell(0)->title(), header->getHeaderCell(1)->title()});
    const TQiBPageLayout l = printedLayout(*f.pp, printer);
    ASSERT_GT(l.RepeatedOffset(), 0);
    ASSERT_GE(l.PagesH(), l.GraphFirstPage() + 3);
    const QRectF area = inPoints(l.PrintArea(), printer);

    enum class Drawn { nothing, gantt, pert, pertWhilePrinting };
    struct Case {
        const char *name;
        Drawn drawn;
        bool dialog;
    };
    const Case cases[] = {
        {"no chart control drew the plan, printed at once", Drawn::nothing, false},
        {"the Gantt chart control drew it, through the print dialog", Drawn::gantt, true},
        {"the PERT chart control drew it, through the print dialog", Drawn::pert, true},
        {"the PERT chart control draws while the pages print", Drawn::pertWhilePrinting, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(900, 500);
        TPMXController *control = nullptr;
        if (c.drawn == Drawn::gantt)
            control = new TPMXGanttGraph(&window);
        else if (c.drawn != Drawn::nothing)
            control = new TPMXPertGraph(&window);
        QTimer redraw;
        if (control) {
            control->setGeometry(0, 0, 900, 500);
            control->setDataSource(f.ds.get());
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            control->Paint();
            if (c.drawn == Drawn::pertWhilePrinting) {
                QObject::connect(&redraw, &QTimer::timeout, control, [control] { control->Paint(); });
                redraw.start(0);
            }
        }
        if (c.dialog) {
            ScopedModalRunner runner(showAndAnswer([&](QDialog &d) {
                ASSERT_EQ(&d, PrintForm);
                click(PrintForm->btnOK);
            }));
            ASSERT_EQ(f.pp->DoPrint(false, false), mrOk);
        } else {
            ASSERT_TRUE(f.pp->DoPrintInstant());
        }
        redraw.stop();

        // The first page row.
        const QList<QList<PdfWord>> pages = pdfWordsOfPages(pdf, 1, l.PagesH());
        ASSERT_EQ(pages.size(), l.PagesH());
        // The first page's table, left of its third column.
        const PdfWord *third = find(pages[0], header->getHeaderCell(2)->title());
        ASSERT_TRUE(third);
        auto strip = [&](const QList<PdfWord> &words) {
            QList<PdfWord> in;
            for (const PdfWord &w : words)
                if (w.box.left() >= area.left() - 1 && w.box.right() <= third->box.left()
                    && w.box.top() >= area.top() - 1 && w.box.bottom() <= area.bottom() + 1)
                    in << w;
            return in;
        };
        const QList<PdfWord> table = strip(pages[0]);
        ASSERT_GE(table.size(), 40);
        // The first page's table begins after the frame; the repeated
        // columns at the chart area's left edge.
        const double frame = l.GraphOffset().X * 72.0 / 25.4 / 3.2;
        // Every later page of the first page row; the ink on the first of
        // them, one in the middle and the last.
        const int firstLater = l.GraphFirstPage() + 2;
        for (int n = firstLater; n <= l.PagesH(); ++n) {
            const QList<PdfWord> repeated = strip(pages[n - 1]);
            QImage image;
            if (n == firstLater || n == (firstLater + l.PagesH()) / 2 || n == l.PagesH()) {
                image = pdfPage(pdf, n, 100);
                ASSERT_FALSE(image.isNull());
            }
            QStringList missing;
            for (const PdfWord &w : table) {
                auto same = std::find_if(repeated.begin(), repeated.end(), [&](const PdfWord &r) {
                    return r.text == w.text && std::abs(r.box.left() + frame - w.box.left()) < 0.75
                        && std::abs(r.box.top() - w.box.top()) < 0.75;
                });
                if (same == repeated.end() || (!image.isNull() && !inkIn(image, same->box, 100, 0.3, 0.7)))
                    missing << w.text;
            }
            EXPECT_TRUE(missing.isEmpty()) << "page " << n << ": " << missing.size() << " of " << table.size()
                                           << " missing: " << missing.join(QStringLiteral(" ")).toStdString();
        }
    }
}

// Header, title and footer text never lies under the chart or the table,
// and is whole, on paper and in the preview alike: with the margins of the
// default profile (header band 10 to 13 mm, title band 13 to 16 mm, the
// footer margin of 13 mm above the bottom margin of 10 mm), with bands of
// 2 mm, with a footer band inside the chart's margins, and with the chart
// fitted to the page. The chart runs down to the bottom of its area (no
// row breaks).
TEST_F(PrintedPages, BandTextNeverLiesUnderTheChart)
{
    if (!popplerTool(QStringLiteral("pdftotext")) || !popplerTool(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "poppler-utils not installed";
    struct Case {
        const char *name;
        int header, title, top, bottom, footer;
        bool fit;
    };
    const Case cases[] = {
        {"the default profile's margins", 10, 13, 16, 10, 13, false},
        {"bands of 2 mm", 4, 6, 8, 6, 4, false},
        {"a footer band inside the chart's margins", 10, 13, 16, 10, 20, false},
        {"fitted to the page", 10, 13, 16, 10, 13, true},
    };
    const QStringList texts{QStringLiteral("Headline"), QStringLiteral("Plantitle"), QStringLiteral("Pageline")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TQiBPrintOptions &o = options();
        o.SetPageMarginHeader(c.header);
        o.SetPageMarginTitle(c.title);
        o.SetPageMarginTop(c.top);
        o.SetPageMarginBottom(c.bottom);
        o.SetPageMarginFooter(c.footer);
        o.SetFitToPage(c.fit);
        o.SetManualZoom(100);
        o.SetPageBreak(false);
        o.SetColumnBreak(false);
        o.SetTitleShow(true);
        o.SetTitleEachPage(true);
        o.titleOptions().contents = texts[1];
        o.HdrFtrOptions[1].contents = texts[0];
        o.HdrFtrOptions[6].contents = texts[2] + QStringLiteral(" [Seite]");
        ASSERT_TRUE(f.pp->DoPrintInstant());
        const QList<PdfWord> words = pdfWords(pdf, 1);
        constexpr double dpi = 150;
        const QImage page = pdfPage(pdf, 1, dpi);
        ASSERT_FALSE(page.isNull());
        for (const QString &text : texts) {
            const PdfWord *w = find(words, text);
            ASSERT_TRUE(w) << text.toStdString();
            EXPECT_EQ(colouredIn(page, w->box, dpi), 0) << text.toStdString() << " under the chart";
            EXPECT_TRUE(inkIn(page, w->box, dpi, 0.25, 0.45)) << text.toStdString() << " cut at the top";
            EXPECT_TRUE(inkIn(page, w->box, dpi, 0.55, 0.75)) << text.toStdString() << " cut at the bottom";
        }

        // The preview's page: the chart area leaves the bands alone, and
        // nothing of the chart is drawn into them.
        ASSERT_TRUE(f.pp->BeginPrint());
        {
            TQiBGraphPreview e(f.pp.get());
            e.startPagesPreview(QiBScreenMetrics());
            const TQiBPageLayout &l = e.layout();
            QImage image(l.PageSize().X, l.PageSize().Y, QImage::Format_RGB32);
            TCanvas canvas(&image);
            e.GetSinglePagePreview(1, canvas, 0, 0);
            canvas.Release();
            for (const TRect &band : {l.HeaderPrintArea(), l.PageTitlePrintArea(), l.FooterPrintArea()}) {
                TRect both;
                EXPECT_FALSE(IntersectRect(both, band, l.PrintArea()));
                EXPECT_EQ(colouredIn(image, QRect(QPoint(band.Left, band.Top), QPoint(band.Right - 1, band.Bottom - 1))), 0)
                    << "band " << band.Top << " to " << band.Bottom;
            }
        }
        f.pp->EndPrint();
    }
}

// Header and footer boxes of several lines, and a footer line longer than
// its third of the page, in the default profile's margins (header 10 mm,
// title 13, top 16, bottom 10, footer 13): every word prints whole, inside
// its band, and the bands have grown towards the chart, never past the
// margin nearer the paper's edge: no header word above 10 mm from the top,
// no footer word below 10 mm from the bottom. None lies under the chart or
// the title.
TEST_F(PrintedPages, HeaderAndFooterBoxesOfSeveralLinesPrintWhole)
{
    if (!popplerTool(QStringLiteral("pdftotext")) || !popplerTool(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "poppler-utils not installed";
    TQiBPrintOptions &o = options();
    o.SetPageMarginHeader(10);
    o.SetPageMarginTitle(13);
    o.SetPageMarginTop(16);
    o.SetPageMarginBottom(10);
    o.SetPageMarginFooter(13);
    o.SetFitToPage(false);
    o.SetManualZoom(100);
    o.SetTitleShow(true);
    o.SetTitleEachPage(true);
    o.titleOptions().contents = QStringLiteral("Plantitle");
    o.HdrFtrOptions[1].contents = QStringLiteral("Project office\r\nRoom 4.12");
    o.HdrFtrOptions[4].contents = QStringLiteral("Prepared: J. Smith\r\nApproved: K. Jones");
    o.HdrFtrOptions[6].contents = QStringLiteral("Confidential - for the steering committee only [DatumZeit]");
    o.HdrFtrOptions[6].halign = 1;
    const TQiBPageLayout l = printedLayout(*f.pp, printer);
    ASSERT_TRUE(f.pp->DoPrintInstant());
    const QList<PdfWord> words = pdfWords(pdf, 1);
    constexpr double dpi = 150;
    const QImage page = pdfPage(pdf, 1, dpi);
    ASSERT_FALSE(page.isNull());
    const QRectF header = inPoints(l.HeaderPrintArea(), printer);
    const QRectF footer = inPoints(l.FooterPrintArea(), printer);
    const QRectF title = inPoints(l.PageTitlePrintArea(), printer);
    const QRectF chart = inPoints(l.PrintArea(), printer);
    const PdfWord *plantitle = find(words, QStringLiteral("Plantitle"));
    ASSERT_TRUE(plantitle);
    const double slack = 0.5;
    const double paperH = 297 * kPointsPerMM;
    struct Box {
        QStringList words;
        bool header;
    };
    const Box boxes[] = {
        {{"Project", "office", "Room", "4.12"}, true},
        {{"Prepared:", "J.", "Smith", "Approved:", "K.", "Jones"}, false},
        // The time of [DatumZeit] in the format of the language: 10:30 or
        // 10:30:00.
        {{"Confidential", "steering", "committee", "only", "10:30"}, false},
    };
    for (const Box &box : boxes) {
        const QRectF band = box.header ? header : footer;
        for (const QString &text : box.words) {
            SCOPED_TRACE(text.toStdString());
            auto it = std::find_if(words.begin(), words.end(), [&](const PdfWord &w) { return w.text.startsWith(text); });
            ASSERT_NE(it, words.end());
            const PdfWord *w = &*it;
            EXPECT_GE(w->box.top(), band.top() - slack);
            EXPECT_LE(w->box.bottom(), band.bottom() + slack);
            if (box.header) {
                EXPECT_GE(w->box.top(), 10 * kPointsPerMM - slack);
                EXPECT_LE(w->box.bottom(), plantitle->box.top() + slack);
            } else {
                EXPECT_LE(w->box.bottom(), paperH - 10 * kPointsPerMM + slack);
            }
            EXPECT_FALSE(w->box.intersects(chart.adjusted(slack, slack, -slack, -slack)));
            EXPECT_FALSE(w->box.intersects(title.adjusted(slack, slack, -slack, -slack)));
            EXPECT_EQ(colouredIn(page, w->box, dpi), 0) << "under the chart";
            EXPECT_TRUE(inkIn(page, w->box, dpi, 0.25, 0.45)) << "cut at the top";
            EXPECT_TRUE(inkIn(page, w->box, dpi, 0.55, 0.75)) << "cut at the bottom";
        }
    }
}

// The row of the numbering column's label ("12." the group row 110, "12.3."
// the task row 113, in the plans of the benchmarks: a group row and nine
// task rows), or -1.
int benchRowOf(const QString &label)
{
    static const QRegularExpression number(QStringLiteral("^(\\d+)\\.(?:(\\d)\\.)?$"));
    const QRegularExpressionMatch m = number.match(label);
    return m.hasMatch() ? (m.captured(1).toInt() - 1) * 10 + (m.captured(2).isEmpty() ? 0 : m.captured(2).toInt()) : -1;
}

// Long plans printed with row breaks in the planner's default profile (A4
// at 100 %, a header and a footer): every page row begins on a row's top
// edge and ends with a whole row, every row is printed once, and the footer
// lies below the chart, on the plans of 1,000 and 10,000 rows. The pages of
// the first page column hold the table, and so every row: only they are
// printed.
TEST(PrintedLongPlans, EveryPageRowBeginsOnARowsTopEdgeAndEndsWithAWholeRow)
{
    if (!popplerTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler-utils not installed";
    // The longer plan on a printer of the screen's resolution: a page of
    // dotted lines, each dot a rectangle of device pixels, is ten times
    // smaller there, and so is the time to print and read its pages.
    const std::pair<int, QPrinter::PrinterMode> plans[] = {{1000, QPrinter::HighResolution},
                                                            {10000, QPrinter::ScreenResolution}};
    for (const auto &[rows, resolution] : plans) {
        SCOPED_TRACE(testing::Message() << rows << " rows");
        PrintFixture f{QString()};
        buildBenchPlan(*f.ds, rows);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
        QPrinter printer(resolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        printer.setOutputFileName(pdf);
        f.pp->SetPrinter(&printer);
        TQiBPrintOptions &o = f.pp->PrintOptions();
        o.SetFitToPage(false);
        o.SetManualZoom(100);
        o.SetPageBreak(true);
        o.SetColumnBreak(true);
        for (int i = 1; i <= 6; ++i)
            o.HdrFtrOptions[i].contents.clear();
        o.HdrFtrOptions[1].contents = QStringLiteral("Long plan");
        o.HdrFtrOptions[5].contents = TQiBHdrFtrBoxes::HdrFtrToken(4);
        const TQiBPageLayout l = printedLayout(*f.pp, printer);
        ASSERT_GE(l.PagesV(), rows / 30);
        std::vector<int> firstColumn;
        for (int q = 0; q < l.PagesV(); ++q)
            firstColumn.insert(firstColumn.end(), {q * l.PagesH() + 1, q * l.PagesH() + 1});
        ASSERT_TRUE(f.pp->BeginPrint());
        {
            TQiBPrintThread job(f.pp.get(), firstColumn, {});
            job.Start();
            job.WaitFor();
            ASSERT_TRUE(job.Printed()) << job.Error().toStdString();
        }
        f.pp->EndPrint();
        const QList<QList<PdfWord>> pages = pdfWordsOfPages(pdf);
        ASSERT_EQ(pages.size(), l.PagesV());

        const QRectF area = inPoints(l.PrintArea(), printer);
        const double unit = 72.0 / 25.4 / 3.2; // points a chart unit at 100 %
        TPMXGanttTable *table = f.ds->root()->table();
        const int count = table->countRows();
        ASSERT_EQ(count, rows);
        // How far a label lies below its row's top edge, for group and task
        // rows: from the first page, whose rows begin under the time scale
        // and the frame (the plan's first row has a height of its own).
        std::map<bool, double> inRow;
        for (const PdfWord &w : pages[0])
            if (const int r = benchRowOf(w.text); r >= 10 && !inRow.count(r % 10 == 0))
                inRow[r % 10 == 0] = w.box.top() - (area.top() + (l.GraphOffset().Y + table->getRowStartY(r)) * unit);
        ASSERT_EQ(inRow.size(), 2u);
        std::vector<int> printed(std::size_t(count), 0);
        int broken = 0;
        for (int q = 0; q < int(pages.size()); ++q) {
            std::vector<std::pair<double, int>> labels; // row top, row
            for (const PdfWord &w : pages[q]) {
                if (const int r = benchRowOf(w.text); r >= 0 && r < count) {
                    labels.emplace_back(w.box.top() - inRow[r % 10 == 0], r);
                    ++printed[std::size_t(r)];
                }
                if (w.text == QStringLiteral("Page")) {
                    EXPECT_GE(w.box.top(), area.bottom() - 0.5) << "the footer on page row " << q;
                }
            }
            ASSERT_FALSE(labels.empty()) << "page row " << q;
            std::sort(labels.begin(), labels.end());
            const auto [firstTop, first] = labels.front();
            const auto [lastTop, last] = labels.back();
            const double lastBottom = lastTop + (table->getRowStartY(last + 1) - table->getRowStartY(last)) * unit;
            const bool begins = q == 0 || std::abs(firstTop - area.top()) < 0.5;
            const bool whole = firstTop >= area.top() - 0.5 && lastBottom <= area.bottom() + 0.5;
            if (!begins || !whole)
                ++broken;
            EXPECT_TRUE(begins && whole) << "page row " << q << ": row " << first << " at " << firstTop - area.top()
                                         << " pt below the chart area's top, row " << last << " ending "
                                         << area.bottom() - lastBottom << " pt above its bottom";
        }
        EXPECT_EQ(broken, 0) << "of " << pages.size() << " page rows";
        QStringList notOnce;
        for (int r = 0; r < count; ++r)
            if (printed[std::size_t(r)] != 1)
                notOnce << QStringLiteral("%1 (%2 times)").arg(r).arg(printed[std::size_t(r)]);
        EXPECT_TRUE(notOnce.isEmpty()) << notOnce.size() << " rows: " << notOnce.mid(0, 10).join(QStringLiteral(", ")).toStdString();
    }
}

} // namespace
