// The page engine on the example plan: paging (fit to page, row and column
// breaks, repeated columns), pages drawn into images at fixed zoom factors
// (title once or on every page, the frame across pages, repeated columns),
// the clamping of unusable settings, and what a page far down a long plan
// draws.

#include "QiBGraphPreview.h"

#include "PrintFixture.h"
#include "QiBPageSetupForm.h"
#include "pmxBarConnection.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxGanttView.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

#include <climits>

#include <QFile>
#include <QImage>
#include <QPaintEngine>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QPrinter>

#include <gtest/gtest.h>

using namespace tarveno;

namespace {

class Engine : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = std::make_unique<PrintFixture>();
        f->usePlainPages(printer);
        ASSERT_TRUE(f->pp->BeginPrint());
        table = f->ds->root()->table();
    }
    void TearDown() override
    {
        f->pp->EndPrint();
        f.reset();
    }

    TQiBPrintOptions &options() { return f->pp->PrintOptions(); }

    // Page `n` drawn into an image of the page's size at zoom factor `zf`.
    QImage page(TQiBGraphPreview &e, int n)
    {
        QImage img(std::max(1, e.layout().PageSize().X), std::max(1, e.layout().PageSize().Y), QImage::Format_RGB32);
        img.fill(qRgb(128, 128, 128));
        TCanvas canvas(&img);
        e.GetSinglePagePreview(n, canvas, 0, 0);
        canvas.Release();
        return img;
    }

    QPrinter printer{QPrinter::HighResolution};
    std::unique_ptr<PrintFixture> f;
    TPMXGanttTable *table = nullptr;
};

TEST_F(Engine, FitToPageIsOnePageWhateverTheSize)
{
    options().SetFitToPage(true);
    TQiBGraphPreview e(f->pp.get());
    e.startPagesPreview(QiBScreenMetrics());
    EXPECT_EQ(e.layout().PagesH(), 1);
    EXPECT_EQ(e.layout().PagesV(), 1);
    // The zoom was fitted so the whole chart fits the printable area.
    const TPoint r = f->pp->GetPrintRange();
    const TPoint a = QiBPrintableSizeMM(options());
    EXPECT_LE(r.X / 3.2 * options().Zoom() / 100.0, a.X + 0.5);
    EXPECT_LE(r.Y / 3.2 * options().Zoom() / 100.0, a.Y + 0.5);
}

TEST_F(Engine, RowBreaksNeverSplitARow)
{
    options().SetZoom(100);
    options().SetPageBreak(true);
    options().SetColumnBreak(false);
    TQiBGraphPreview e(f->pp.get());
    e.startPagesPreview(QiBScreenMetrics());
    ASSERT_GE(e.layout().PagesV(), 2);
    ASSERT_GE(e.layout().PageSumRowOffsets().size(), 2u);
    // The row starts in chart units from the chart's top, as paging sees them.
    std::vector<int> starts;
    for (int r = 0; r <= table->countRows(); ++r)
        starts.push_back(table->getRowStartY(r) + e.layout().GraphOffset().Y);
    const int By = e.layout().GraphPrintAreaSize().Y;
    int breaksInRows = 0;
    for (std::size_t q = 0; q + 1 < e.layout().PageSumRowOffsets().size(); ++q) {
        // Where page row q ends and page row q + 1 begins.
        const int end = int(q + 1) * By - e.layout().PageSumRowOffsets()[q] - e.layout().PageVClipCuts()[q];
        EXPECT_EQ(end, int(q + 1) * By - e.layout().PageSumRowOffsets()[q + 1]);
        if (end > starts.front() && end < starts.back()) {
            ++breaksInRows;
            EXPECT_TRUE(std::find(starts.begin(), starts.end(), end) != starts.end()) << "break at " << end;
        }
    }
    EXPECT_GE(breaksInRows, 1);
    EXPECT_EQ(e.layout().PagesV(), (f->pp->GetPrintRange().Y + e.layout().PageSumRowOffsets().back() + By - 1) / By);
}

TEST_F(Engine, ColumnBreaksNeverSplitATimeColumnOrATableColumn)
{
    options().SetZoom(100);
    options().SetPageBreak(false);
    options().SetColumnBreak(true);
    TQiBGraphPreview e(f->pp.get());
    e.startPagesPreview(QiBScreenMetrics());
    ASSERT_GE(e.layout().PagesH(), 3);
    const int Bx = e.layout().GraphPrintAreaSize().X;
    const int cw = table->GetColumnWidth();
    // Where the chart begins as the view prints it: after the table's
    // row-indicator pane and its columns.
    TPMXView *view = f->pp->View();
    const int tw = view->GetGraphPrintRange().Left - view->GetPrintRange().Left;
    // The whole table is printed: the row-indicator pane's width, then
    // its columns.
    EXPECT_GE(tw, options().TableWidth);
    for (std::size_t p = 0; p + 1 < e.layout().PageSumColumnOffsets().size(); ++p) {
        const int end = int(p + 1) * Bx - e.layout().PageSumColumnOffsets()[p] - e.layout().PageHClipCuts()[p] - e.layout().GraphOffset().X;
        if (end > tw) {
            EXPECT_EQ((end - tw) % cw, 0) << "page column " << p << " ends at " << end;
        } else {
            // Inside the table: on a column's left grid line, where the
            // tree's header draws it (each column shares its right grid
            // line with the next).
            int x = 0;
            bool edge = end == 0;
            TPMXTreeHeader *header = f->ds->root()->tree()->header();
            for (int c = 0; c < header->countCells(); ++c) {
                if (!header->getHeaderCell(c)->visible())
                    continue;
                x += header->getHeaderCell(c)->getWidth() - 1;
                edge = edge || x == end;
            }
            EXPECT_TRUE(edge) << "page column " << p << " ends at " << end;
        }
    }
}

TEST_F(Engine, RepeatedColumnsAsWideAsAPageStillEndPaging)
{
    for (bool columnBreak : {false, true}) {
        options().SetColumnBreak(columnBreak);
        TQiBGraphPreview e(f->pp.get());
        e.startPagesPreview(QiBScreenMetrics());
        options().SetDisplayColumnsWidth(e.layout().GraphPrintAreaSize().X + 5);
        e.startPagesPreview(QiBScreenMetrics());
        EXPECT_GE(e.layout().PagesH(), 1);
        EXPECT_LT(e.layout().PagesH(), 100);
        EXPECT_EQ(e.layout().RepeatedOffset(), 0);
        EXPECT_EQ(options().DisplayColumnsPagesCount, 0);
        options().SetDisplayColumnsWidth(0);
    }
}

TEST_F(Engine, UnusableZoomAndMarginsAreClamped)
{
    QTemporaryDir dir;
    const QString savedLog = QiBCommonDefs::LogFile;
    QiBCommonDefs::LogFile = dir.filePath(QStringLiteral("print.log"));
    options().SetPageMarginLeft(150);
    options().SetPageMarginRight(150);
    options().SetPageMarginBottom(400);
    options().SetZoom(0);
    TQiBGraphPreview e(f->pp.get());
    e.startPagesPreview(QiBScreenMetrics());
    EXPECT_DOUBLE_EQ(e.layout().PrintZoom(), 0.01);
    EXPECT_GE(e.layout().GraphPrintAreaSize().X, 1);
    EXPECT_GE(e.layout().GraphPrintAreaSize().Y, 1);
    EXPECT_GE(e.GetPagesCount(), 1);
    options().SetZoom(100000);
    e.startPagesPreview(QiBScreenMetrics());
    EXPECT_DOUBLE_EQ(e.layout().PrintZoom(), 5.0);
    // A zoom from a profile is clamped when the print refits.
    options().SetManualZoom(0);
    options().SetPageMarginTop(options().PageMarginTop());
    EXPECT_EQ(options().Zoom(), 1.0);
    QFile log(QiBCommonDefs::LogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Zoom 0 out of range"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("too small"))) << text.toStdString();
    QiBCommonDefs::LogFile = savedLog;
}

TEST_F(Engine, TitleOnceAcrossTheFirstRowOrOnEveryPage)
{
    options().SetZoom(150);
    options().SetTitleShow(true);
    options().titleOptions().color = clYellow;
    options().titleOptions().contents = QStringLiteral("Office move");
    for (bool eachPage : {false, true}) {
        options().SetTitleEachPage(eachPage);
        TQiBGraphPreview e(f->pp.get());
        e.setZoomFactor(0.5);
        e.startPagesPreview(QiBScreenMetrics());
        ASSERT_GE(e.layout().PagesV(), 2);
        const TRect ta = e.layout().PageTitlePrintArea();
        // The band's colour right of the title's text.
        const QPoint probe(ta.Right - 3, ta.Top + 1);
        // First row: the title band on each page; second row only with
        // every page.
        EXPECT_EQ(page(e, 1).pixel(probe), qRgb(255, 255, 0));
        EXPECT_EQ(page(e, 2).pixel(probe), qRgb(255, 255, 0));
        EXPECT_EQ(page(e, e.layout().PagesH() + 1).pixel(probe), eachPage ? qRgb(255, 255, 0) : qRgb(255, 255, 255))
            << "each page " << eachPage;
    }
}

TEST_F(Engine, TheFrameIsOneRectangleAroundTheWholeChart)
{
    options().SetZoom(150);
    options().SetBorderShow(true);
    options().SetBorderSize(3);
    options().SetBorderColor(clBlue);
    options().SetPageBreak(false);
    options().SetColumnBreak(false);
    TQiBGraphPreview e(f->pp.get());
    e.startPagesPreview(QiBScreenMetrics());
    ASSERT_GE(e.layout().PagesH(), 2);
    ASSERT_GE(e.layout().PagesV(), 2);
    auto blueIn = [](const QImage &img, const TRect &r) {
        int n = 0;
        for (int y = std::max(0, r.Top); y < std::min(img.height(), r.Bottom); ++y)
            for (int x = std::max(0, r.Left); x < std::min(img.width(), r.Right); ++x)
                n += img.pixel(x, y) == qRgb(0, 0, 255);
        return n;
    };
    const TRect pa = e.layout().PrintArea();
    const QImage first = page(e, 1);
    // Left edge and top edge on the first page.
    EXPECT_GT(blueIn(first, TRect(pa.Left, pa.Top + 20, pa.Left + 6, pa.Top + 40)), 20);
    EXPECT_GT(blueIn(first, TRect(pa.Left + 20, pa.Top, pa.Left + 40, pa.Top + 6)), 20);
    // No right edge on the first page of several across.
    EXPECT_EQ(blueIn(first, TRect(pa.Right - 6, pa.Top + 20, pa.Right, pa.Bottom - 20)), 0);
    // The last page has the right and bottom edges, not the left one.
    const QImage last = page(e, e.GetPagesCount());
    EXPECT_EQ(blueIn(last, TRect(pa.Left, pa.Top + 20, pa.Left + 6, pa.Top + 40)), 0);
    int rightEdge = 0;
    for (int x = pa.Left; x < pa.Right; ++x)
        rightEdge = std::max(rightEdge, blueIn(last, TRect(x, pa.Top, x + 1, pa.Bottom)));
    EXPECT_GT(rightEdge, 20);
    // Nothing of the frame outside the chart area.
    EXPECT_EQ(blueIn(first, TRect(0, 0, e.layout().PageSize().X, pa.Top - 1)), 0);
}

TEST_F(Engine, RepeatedColumnsShowOnEveryLaterPageColumn)
{
    TPMXTreeHeader *h = f->ds->root()->tree()->header();
    options().SetZoom(150);
    options().SetPageBreak(false);
    options().SetColumnBreak(false);
    options().SetDisplayColumns({h->getHeaderCell(0)->title()});
    PageSetupForm->readPrintOptions();
    ASSERT_EQ(options().selectedColumns, std::vector<int>{0});
    ASSERT_GT(options().DisplayColumnsWidth(), 0);
    TQiBGraphPreview e(f->pp.get());
    e.startPagesPreview(QiBScreenMetrics());
    ASSERT_GE(e.layout().PagesH(), e.layout().GraphFirstPage() + 3);
    ASSERT_GT(e.layout().RepeatedOffset(), 0);
    const TRect pa = e.layout().PrintArea();
    const QImage first = page(e, 1);
    // Page columns after the chart began start with the same column strip
    // that the first page shows at its left.
    for (int p = e.layout().GraphFirstPage() + 2; p <= e.layout().PagesH(); ++p) {
        const QImage later = page(e, p);
        int differ = 0;
        for (int y = pa.Top; y < pa.Bottom; y += 3)
            for (int x = pa.Left + 1; x < pa.Left + e.layout().RepeatedOffset() - 1; x += 2)
                differ += first.pixel(x, y) != later.pixel(x, y);
        EXPECT_EQ(differ, 0) << "page " << p;
    }
}

TEST_F(Engine, AnyPageOnAnyZoomFactorKeepsItsLayout)
{
    options().SetZoom(100);
    options().SetBorderShow(true);
    options().SetBorderColor(clBlue);
    options().SetBorderSize(2);
    TQiBGraphPreview full(f->pp.get());
    full.startPagesPreview(QiBScreenMetrics());
    TQiBGraphPreview half(f->pp.get());
    half.setZoomFactor(0.5);
    half.startPagesPreview(QiBScreenMetrics());
    EXPECT_EQ(full.GetPagesCount(), half.GetPagesCount());
    EXPECT_NEAR(half.layout().PageSize().X * 2, full.layout().PageSize().X, 2);
    // The frame's top-left corner is at the same place relative to the page.
    auto corner = [](const QImage &img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == qRgb(0, 0, 255))
                    return QPoint(x, y);
        return QPoint(-1, -1);
    };
    const QPoint a = corner(page(full, 1)), b = corner(page(half, 1));
    ASSERT_NE(a, QPoint(-1, -1));
    EXPECT_NEAR(b.x() * 2, a.x(), 3);
    EXPECT_NEAR(b.y() * 2, a.y(), 3);
}

// The title and the boxes a page shows are the print options', taken when
// the engine's span begins: what the page-setup dialog holds while it edits
// them changes no page.
TEST_F(Engine, TitleAndBoxesComeFromTheOptionsNotFromTheDialog)
{
    options().SetZoom(100);
    TQiBGraphPreview e(f->pp.get());
    e.startPagesPreview(QiBScreenMetrics());
    const QImage bare = page(e, 1);
    e.endPagesPreview();

    options().SetTitleShow(true);
    options().titleOptions().contents = QStringLiteral("Umzug");
    options().HdrFtrOptions[2].contents = QStringLiteral("Kopf [Seite]");
    options().HdrFtrOptions[5].contents = QStringLiteral("Fuss");
    e.startPagesPreview(QiBScreenMetrics());
    const QImage decorated = page(e, 1);
    EXPECT_NE(decorated, bare);

    // The dialog edits its own copy.
    TQiBPageSetupForm &dialog = *f->pp->pageSetupForm();
    dialog.HdrFtrTextContents[2] = QStringLiteral("Anders");
    dialog.HdrFtrLabelColors[5] = clRed;
    dialog.TitleText->setPlainText(QStringLiteral("Anderer Titel"));
    EXPECT_EQ(page(e, 1), decorated);
    e.endPagesPreview();
    e.startPagesPreview(QiBScreenMetrics());
    EXPECT_EQ(page(e, 1), decorated);
    e.endPagesPreview();

    // A change of the options shows from the next span on.
    options().HdrFtrOptions[2].contents.clear();
    options().HdrFtrOptions[5].contents.clear();
    options().SetTitleShow(false);
    e.startPagesPreview(QiBScreenMetrics());
    EXPECT_EQ(page(e, 1), bare);
}

// A row taller than a page: printed as far as the page reaches, and the next
// page row begins with the next row, not with the rest of the tall one.
TEST_F(Engine, ARowTallerThanAPageEndsItsPageAndTheNextPageBeginsWithTheNextRow)
{
    options().SetZoom(100);
    options().SetPageBreak(true);
    options().SetColumnBreak(false);
    TQiBGraphPreview probe(f->pp.get());
    probe.startPagesPreview(QiBScreenMetrics());
    const int By = probe.layout().GraphPrintAreaSize().Y;
    probe.endPagesPreview();
    const int tall = 2;
    table->getRow(tall)->setHeight(By + By / 2);
    TQiBGraphPreview e(f->pp.get());
    e.startPagesPreview(QiBScreenMetrics());
    ASSERT_GE(e.layout().PageSumRowOffsets().size(), 2u);
    // The tall row does not fit below the rows before it: it moves whole to
    // a page row of its own, which shows as much of it as a page holds, and
    // the page row after that begins with the next row.
    const int tallStart = table->getRowStartY(tall) + e.layout().GraphOffset().Y;
    const int nextRow = table->getRowStartY(tall + 1) + e.layout().GraphOffset().Y;
    ASSERT_GT(nextRow - tallStart, By);
    std::vector<int> tops;
    for (std::size_t q = 0; q < e.layout().PageSumRowOffsets().size(); ++q)
        tops.push_back(int(q) * By - e.layout().PageSumRowOffsets()[q]);
    const auto own = std::find(tops.begin(), tops.end(), tallStart);
    ASSERT_NE(own, tops.end());
    ASSERT_NE(own + 1, tops.end());
    EXPECT_EQ(*(own + 1), nextRow);
    // Every page draws.
    for (int n = 1; n <= std::min(e.GetPagesCount(), 4); ++n)
        EXPECT_FALSE(page(e, n).isNull());
}

// The page background: its colour fills the page outside the chart, as far
// as the page goes, on every page.
TEST_F(Engine, ThePageBackgroundColourFillsEveryPage)
{
    options().SetZoom(100);
    options().bkIsImage = false;
    options().bkColor = clYellow;
    TQiBGraphPreview e(f->pp.get());
    e.setZoomFactor(0.25);
    e.startPagesPreview(QiBScreenMetrics());
    ASSERT_GE(e.GetPagesCount(), 2);
    for (int n : {1, e.GetPagesCount()}) {
        const QImage img = page(e, n);
        // The paper's corners lie outside every band.
        EXPECT_EQ(img.pixel(1, 1), qRgb(255, 255, 0)) << "page " << n;
        EXPECT_EQ(img.pixel(img.width() - 2, img.height() - 2), qRgb(255, 255, 0)) << "page " << n;
    }
}

// A PERT chart larger than a page is paged too: more than one page, each
// with the part of the chart that falls on it.
TEST_F(Engine, APertChartOfMoreThanOnePage)
{
    f->pp->EndPrint();
    options().SetGraphKind(qibgkPert);
    options().SetManualZoom(400);
    ASSERT_TRUE(f->pp->BeginPrint());
    ASSERT_FALSE(f->pp->isGantt());
    TQiBGraphPreview e(f->pp.get());
    e.setZoomFactor(0.25);
    e.startPagesPreview(QiBScreenMetrics());
    ASSERT_GE(e.GetPagesCount(), 2);
    int drawn = 0;
    for (int n = 1; n <= e.GetPagesCount(); ++n) {
        const QImage img = page(e, n);
        int ink = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                ink += qGray(img.pixel(x, y)) < 200;
        drawn += ink > 20;
    }
    EXPECT_GE(drawn, 2);
}

// ---- a page's cost -----------------------------------------------------------

// A paint device of a printer's metrics whose engine only counts what it is
// asked to draw (each rectangle, line, path, polygon, text, image).
class CountingEngine : public QPaintEngine {
public:
    CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawRects(const QRect *, int n) override { drawn += n; }
    void drawRects(const QRectF *, int n) override { drawn += n; }
    void drawLines(const QLine *, int n) override { drawn += n; }
    void drawLines(const QLineF *, int n) override { drawn += n; }
    void drawEllipse(const QRectF &) override { ++drawn; }
    void drawEllipse(const QRect &) override { ++drawn; }
    void drawPath(const QPainterPath &) override { ++drawn; }
    void drawPoints(const QPointF *, int n) override { drawn += n; }
    void drawPoints(const QPoint *, int n) override { drawn += n; }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { ++drawn; }
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override { ++drawn; }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { ++drawn; }
    void drawTextItem(const QPointF &, const QTextItem &) override { ++drawn; }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { ++drawn; }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { ++drawn; }
    Type type() const override { return QPaintEngine::User; }
    long drawn = 0;
};

class CountingDevice : public QPaintDevice {
public:
    explicit CountingDevice(const QPrinter &printer) : m_printer(printer) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    long drawn() const { return m_engine.drawn; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_printer.width();
        case PdmHeight: return m_printer.height();
        case PdmWidthMM: return m_printer.widthMM();
        case PdmHeightMM: return m_printer.heightMM();
        case PdmDpiX: return m_printer.logicalDpiX();
        case PdmDpiY: return m_printer.logicalDpiY();
        case PdmPhysicalDpiX: return m_printer.physicalDpiX();
        case PdmPhysicalDpiY: return m_printer.physicalDpiY();
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    const QPrinter &m_printer;
    mutable CountingEngine m_engine;
};

// Rows in groups of ten (a group row, nine task rows with a bar each), each
// task linked to the next of its group.
void addRows(TPMXDataSource &ds, int rows)
{
    TPMXTreeGrid *tree = ds.Tree();
    TPMXGanttTable *table = ds.Table();
    TPMXObjectStore &store = ds.objects();
    table->setAutoUpdateCriticalPath(false);
    auto addRow = [&](TPMXTreeNode *parent) {
        TPMXTreeRow *row = store.adopt(tree->makeBlankRow());
        auto *node = store.make<TPMXTreeNode>(row);
        parent->addChild(node, parent->GetChildrenCount());
        table->addRow(table->MakeBlankRow());
        return node;
    };
    TPMXTreeNode *root = tree->RootNode();
    TPMXTreeNode *group = nullptr;
    TPMXGanttBar *previous = nullptr;
    for (int i = 0; i < rows; ++i) {
        if (i % 10 == 0) {
            group = addRow(root);
            previous = nullptr;
            continue;
        }
        TPMXTreeNode *node = addRow(group);
        if (TPMXTreeCell *cell = node->row()->getCell(0))
            cell->SetText(QStringLiteral("Task %1").arg(i));
        const TDateTime s = 46023.0 + i % 20;
        auto *bar = store.make<TPMXTaskBar>(s, s + 2, table->countRows() - 1);
        table->getRow(table->countRows() - 1)->AddBar(bar);
        if (previous)
            ds.root()->addConnection(store.make<TPMXBarConnection>(previous, bar, 1, ds.root()));
        previous = bar;
    }
    tree->updateNodes();
}

TEST(PageCost, APageFarDownALongPlanDrawsNoMoreThanOneNearItsTop)
{
    PrintFixture f{QString()};
    addRows(*f.ds, 1000);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    f.pp->SetPrinter(&printer);
    TQiBPrintOptions &o = f.pp->PrintOptions();
    o.SetFitToPage(false);
    o.SetManualZoom(100);
    o.SetPageBreak(true);
    o.SetColumnBreak(true);
    ASSERT_TRUE(f.pp->BeginPrint());
    CountingDevice device(printer);
    {
        TQiBGraphPreview e(f.pp.get());
        e.startPagesPreview(QiBCommonDefs::DeviceMetrics(device));
        ASSERT_GE(e.layout().PagesV(), 30);
        auto drawn = [&](int pageRow, int pageColumn) {
            const long before = device.drawn();
            TCanvas canvas(&device);
            e.GetSinglePagePreview(pageRow * e.layout().PagesH() + pageColumn + 1, canvas, 0, 0);
            canvas.Release();
            return device.drawn() - before;
        };
        // The second page row against the last full one, at the table's
        // column and at one of the chart's: each costs its own rows, not
        // those of the pages above it.
        for (int column : {0, e.layout().PagesH() / 2}) {
            SCOPED_TRACE(column);
            const long nearTop = drawn(1, column);
            const long farDown = drawn(e.layout().PagesV() - 2, column);
            EXPECT_GT(nearTop, 0);
            EXPECT_LE(farDown, nearTop + nearTop / 5);
        }
    }
    f.pp->EndPrint();
    f.pp->SetPrinter(nullptr);
}

} // namespace
