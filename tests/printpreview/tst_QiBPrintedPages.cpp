// Printed pages read back from the PDF file they were printed to: the header
// and footer text whole inside its bands, the paper and orientation chosen in
// the printer's set-up, table columns never cut inside their text, the
// margins measured on paper as the dialog gives them, a print without
// background, and the legend.

#include "QiBPrintPreview.h"

#include "Color.h"
#include "DialogDriver.h"
#include "PopplerTools.h"
#include "PrintFixture.h"
#include "QiBCommonDefs.h"
#include "QiBPageSetupForm.h"
#include "QiBPrintOptions.h"
#include "QiBPrintingForm.h"
#include "pmxGanttDocument.h"
#include "pmxGanttTable.h"

#include <QCheckBox>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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

// One line of header and footer text, in the profile's own margins (header
// 10 to 13 mm, bottom 10 and footer 13 mm: bands of 3 mm, lower than a line
// of 10 pt) and in roomy ones: both texts lie whole inside their bands, the
// header above the title's line, the footer below the chart's, and show
// their lower halves on the page.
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
        EXPECT_GE(head->box.top(), -slack);
        EXPECT_LE(head->box.bottom(), m.title * kPointsPerMM + slack);
        EXPECT_GE(foot->box.top(), paperH - std::max(m.bottom, m.footer) * kPointsPerMM - slack);
        EXPECT_LE(foot->box.bottom(), paperH + slack);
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
    o.SetTitleShow(false);
    o.SetBorderShow(true);
    o.SetFitToPage(false);
    o.SetManualZoom(300);
    o.SetPageBreak(false);
    o.SetColumnBreak(false);
    o.bkIsImage = false;
    o.bkColor = RGB(0, 255, 0);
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

} // namespace
