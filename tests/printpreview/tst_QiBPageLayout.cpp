// The page layout from options, a device and a chart given as numbers, with
// no plan, no painter and no widget: margins, zoom and zoom factor, fitting
// to a page, row and column breaks, repeated columns, the frame and the page
// offsets, header, footer and title bands grown towards the chart for their
// text, never past the margin nearer the paper's edge, a PERT chart, one
// week a page, a legend under the chart laid out within a page. The chart is
// the example plan as the print preview measures it (its table of 39 rows of
// 28 units below a time scale of 34); each case's bands, page count and
// paging tables are those the page engine gives for that plan and those
// settings.

#include "QiBPageLayout.h"

#include "QiBPrintOptions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

using namespace tarveno;

std::ostream &operator<<(std::ostream &os, const TPoint &p)
{
    return os << '(' << p.X << ", " << p.Y << ')';
}

std::ostream &operator<<(std::ostream &os, const TRect &r)
{
    return os << '(' << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ')';
}

namespace {

struct Chart final : TQiBChartMeasures {
    bool gantt = true;
    TRect print{15, 0, 3034, 1126};
    TRect graph{484, 0, 3034, 1126};
    int firstRowTop = 34;
    std::vector<int> heights = std::vector<int>(39, 28);
    int column = 30;
    int boxText = 0;
    int title = 0;
    // A legend under the chart: the box it is drawn in across, and its
    // cells' widths.
    std::pair<int, int> box{484, 3034};
    std::vector<int> legendCellWidths;

    bool isGantt() const override { return gantt; }
    TRect printRange() const override { return print; }
    TRect graphPrintRange() const override { return graph; }
    bool hasTable() const override { return true; }
    int rowCount() const override { return int(heights.size()); }
    int rowStart(int row) const override
    {
        int y = firstRowTop;
        for (int r = 0; r < row && r < rowCount(); ++r)
            y += heights[std::size_t(r)];
        return y;
    }
    int columnWidth() const override { return column; }
    int boxTextHeight(bool, int) const override { return boxText; }
    int titleHeight(int) const override { return title; }
    std::pair<int, int> legendBox() const override { return legendCellWidths.empty() ? std::pair(0, 0) : box; }
    // The cells side by side from the box's left, each after its frame's
    // line.
    std::vector<std::pair<int, int>> legendCells(int left, int) const override
    {
        std::vector<std::pair<int, int>> cells;
        int x = left;
        for (int w : legendCellWidths) {
            cells.emplace_back(x, x + 1 + w);
            x += 1 + w;
        }
        return cells;
    }
};

Chart plan()
{
    return Chart();
}

// Row 2 taller than a page.
Chart tallRow()
{
    Chart c;
    c.heights[2] = 1130;
    c.print.Bottom = c.graph.Bottom = 2228;
    return c;
}

Chart pert()
{
    Chart c;
    c.gantt = false;
    c.print.Right = c.graph.Right = 4204;
    return c;
}

// One calendar week a page widens the time columns.
Chart weeks()
{
    Chart c;
    c.print.Right = c.graph.Right = 8037;
    c.column = 83;
    return c;
}

// Header and footer boxes with a line of text, or two.
Chart boxes(int lines = 1)
{
    Chart c;
    c.boxText = 15 * lines;
    return c;
}

// A plan title of one line of text.
Chart titled()
{
    Chart c;
    c.title = 15;
    return c;
}

// A 600 dpi printer with an unprintable border of about 4 mm.
TQiBDeviceMetrics printer()
{
    TQiBDeviceMetrics m;
    m.HORZRES = 4760;
    m.VERTRES = 6822;
    m.HORZSIZE = 202;
    m.VERTSIZE = 289;
    m.PHYSICALWIDTH = 4960;
    m.PHYSICALHEIGHT = 7016;
    m.PHYSICALOFFSETX = 100;
    m.PHYSICALOFFSETY = 97;
    return m;
}

// The example plan's print: its paper, margins and table columns, the chart
// at 100 % with no breaks, frame or offsets.
void planOptions(TQiBPrintOptions &o)
{
    o.SetPageWidth(203);
    o.SetPageHeight(290);
    o.SetPageMarginLeft(10);
    o.SetPageMarginRight(10);
    o.SetPageMarginTop(16);
    o.SetPageMarginBottom(10);
    o.SetPageMarginHeader(10);
    o.SetPageMarginFooter(13);
    o.SetPageMarginTitle(13);
    o.SetPageOffsetX(0);
    o.SetPageOffsetY(0);
    o.SetGraphKind(qibgkGantt);
    o.SetPrintTable(true);
    o.SetFitToPage(false);
    o.SetFitWeeks(false);
    o.SetFitWeeksOffset(0);
    o.SetBorderShow(false);
    o.SetBorderSize(1);
    o.SetPageBreak(false);
    o.SetColumnBreak(false);
    o.SetDisplayColumnsWidth(0);
    o.TableWidth = 454;
    o.TableColumnWidths = {63, 229, 79, 79};
    o.SetZoom(100);
}

struct Expected {
    TPoint pages;
    TPoint pageSize;
    // A page's capacity in chart units.
    TPoint capacity;
    TRect chart, header, title, footer;
    TPoint headerSize, footerSize;
    TPoint offset, graphOffset;
    int graphFirstPage;
    int repeatedOffset;
    int repeatedPages;
    std::vector<int> rowOffsets, rowCuts, columnOffsets, columnCuts;
};

struct Case {
    const char *name;
    Chart chart;
    TQiBDeviceMetrics device;
    double f;
    std::function<void(TQiBPrintOptions &)> set;
    Expected expected;
};

TEST(PageLayout, BandsPagesAndPagingTables)
{
    const TQiBDeviceMetrics screen = QiBScreenMetrics();
    const std::vector<Case> cases = {
        {"the plan as it is", plan(), screen, 1.0, [](TQiBPrintOptions &) {},
         {{6, 2}, {767, 1096}, {586, 845}, {38, 60, 729, 1058}, {38, 38, 729, 49}, {38, 49, 729, 60},
          {38, 1047, 729, 1058}, {585, 9}, {585, 9}, {0, 0}, {0, 0}, -1, 0, 0, {0}, {0}, {0}, {0}}},
        {"other margins", plan(), screen, 1.0,
         [](TQiBPrintOptions &o) {
             o.SetPageMarginLeft(30);
             o.SetPageMarginRight(5);
             o.SetPageMarginHeader(8);
             o.SetPageMarginTitle(20);
             o.SetPageMarginTop(40);
             o.SetPageMarginBottom(25);
             o.SetPageMarginFooter(12);
         },
         {{6, 2}, {767, 1096}, {538, 720}, {113, 151, 748, 1002}, {113, 30, 748, 76}, {113, 76, 748, 151},
          {113, 1002, 748, 1051}, {538, 39}, {538, 41}, {0, 0}, {0, 0}, -1, 0, 0, {0}, {0}, {0}, {0}}},
        {"150 % at half size", plan(), screen, 0.5, [](TQiBPrintOptions &o) { o.SetZoom(150); },
         {{8, 3}, {384, 548}, {390, 563}, {19, 30, 364, 529}, {19, 19, 364, 24}, {19, 24, 364, 30},
          {19, 524, 364, 529}, {585, 9}, {585, 9}, {0, 0}, {0, 0}, -1, 0, 0, {0}, {0}, {0}, {0}}},
        {"50 % on a printer", plan(), printer(), 1.0, [](TQiBPrintOptions &o) { o.SetZoom(50); },
         {{3, 1}, {4784, 6846}, {1171, 1690}, {236, 378, 4548, 6610}, {236, 236, 4548, 307}, {236, 307, 4548, 378},
          {236, 6539, 4548, 6610}, {586, 10}, {586, 10}, {0, 0}, {0, 0}, -1, 0, 0, {0}, {0}, {0}, {0}}},
        {"fitted to a page", plan(), screen, 0.25,
         [](TQiBPrintOptions &o) {
             o.SetFitToPage(true);
             o.SetZoom(19.390728476821192);
         },
         {{1, 1}, {192, 274}, {3020, 4357}, {10, 15, 182, 264}, {10, 10, 182, 12}, {10, 12, 182, 15},
          {10, 262, 182, 264}, {585, 9}, {585, 9}, {0, 0}, {0, 0}, -1, 0, 0, {0}, {0}, {0}, {0}}},
        {"fitted, but larger than a page at its zoom", plan(), screen, 0.25,
         [](TQiBPrintOptions &o) {
             o.SetFitToPage(true);
             o.SetZoom(100);
         },
         {{6, 2}, {192, 274}, {586, 845}, {10, 15, 182, 264}, {10, 10, 182, 12}, {10, 12, 182, 15},
          {10, 262, 182, 264}, {585, 9}, {585, 9}, {0, 0}, {0, 0}, -1, 0, 0, {0}, {0}, {0}, {0}}},
        {"row breaks", plan(), screen, 1.0,
         [](TQiBPrintOptions &o) {
             o.SetZoom(150);
             o.SetPageBreak(true);
         },
         {{8, 3}, {767, 1096}, {390, 563}, {38, 60, 729, 1058}, {38, 38, 729, 49}, {38, 49, 729, 60},
          {38, 1047, 729, 1058}, {585, 9}, {585, 9}, {0, 0}, {0, 0}, -1, 0, 0, {0, 25, 28}, {25, 3, 0}, {0}, {0}}},
        {"a row taller than a page", tallRow(), screen, 1.0, [](TQiBPrintOptions &o) { o.SetPageBreak(true); },
         {{6, 4}, {767, 1096}, {586, 845}, {38, 60, 729, 1058}, {38, 38, 729, 49}, {38, 49, 729, 60},
          {38, 1047, 729, 1058}, {585, 9}, {585, 9}, {0, 0}, {0, 0}, -1, 0, 0, {0, 755, 470, 475}, {755, 0, 5, 0},
          {0}, {0}}},
        {"column breaks", plan(), screen, 1.0,
         [](TQiBPrintOptions &o) {
             o.SetZoom(150);
             o.SetColumnBreak(true);
         },
         {{8, 3}, {767, 1096}, {390, 563}, {38, 60, 729, 1058}, {38, 38, 729, 49}, {38, 49, 729, 60},
          {38, 1047, 729, 1058}, {585, 9}, {585, 9}, {0, 0}, {0, 0}, 1, 0, 0, {0}, {0}, {0, 19, 41, 41, 41, 41, 41, 41},
          {19, 22, 0, 0, 0, 0, 0, 0}}},
        {"both breaks on a printer", plan(), printer(), 1.0,
         [](TQiBPrintOptions &o) {
             o.SetZoom(200);
             o.SetPageBreak(true);
             o.SetColumnBreak(true);
         },
         {{12, 3}, {4784, 6846}, {293, 422}, {236, 378, 4548, 6610}, {236, 236, 4548, 307}, {236, 307, 4548, 378},
          {236, 6539, 4548, 6610}, {586, 10}, {586, 10}, {0, 0}, {0, 0}, 1, 0, 0, {0, 24, 26}, {24, 2, 0},
          {0, 1, 27, 50, 73, 96, 119, 142, 165, 188, 211, 234},
          {1, 26, 23, 23, 23, 23, 23, 23, 23, 23, 23, 0}}},
        {"repeated columns", plan(), screen, 1.0,
         [](TQiBPrintOptions &o) {
             o.SetZoom(150);
             o.SetDisplayColumnsWidth(63);
         },
         {{10, 3}, {767, 1096}, {390, 563}, {38, 60, 729, 1058}, {38, 38, 729, 49}, {38, 49, 729, 60},
          {38, 1047, 729, 1058}, {585, 9}, {585, 9}, {0, 0}, {0, 0}, -1, 112, 10, {0}, {0}, {0}, {0}}},
        {"repeated columns with both breaks at half size", plan(), screen, 0.5,
         [](TQiBPrintOptions &o) {
             o.SetZoom(150);
             o.SetPageBreak(true);
             o.SetColumnBreak(true);
             o.SetDisplayColumnsWidth(63);
         },
         {{10, 3}, {384, 548}, {390, 563}, {19, 30, 364, 529}, {19, 19, 364, 24}, {19, 24, 364, 30},
          {19, 524, 364, 529}, {585, 9}, {585, 9}, {0, 0}, {0, 0}, 1, 56, 8, {0, 25, 28}, {25, 3, 0},
          {0, 19, 41, 68, 95, 122, 149, 176, 203, 230}, {19, 22, 27, 27, 27, 27, 27, 27, 27, 0}}},
        {"two repeated columns on a printer", plan(), printer(), 1.0,
         [](TQiBPrintOptions &o) {
             o.SetZoom(120);
             o.SetColumnBreak(true);
             o.SetDisplayColumnsWidth(292);
         },
         {{14, 2}, {4784, 6846}, {488, 704}, {236, 378, 4548, 6610}, {236, 236, 4548, 307}, {236, 307, 4548, 378},
          {236, 6539, 4548, 6610}, {586, 10}, {586, 10}, {0, 0}, {0, 0}, 1, 2580, 12, {0}, {0},
          {0, 19, 27, 43, 59, 75, 91, 107, 123, 139, 155, 171, 187, 203},
          {19, 8, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 0}}},
        {"repeated columns wider than a page are not repeated", plan(), screen, 1.0,
         [](TQiBPrintOptions &o) {
             o.SetZoom(150);
             o.SetColumnBreak(true);
             o.SetDisplayColumnsWidth(5000);
         },
         {{8, 3}, {767, 1096}, {390, 563}, {38, 60, 729, 1058}, {38, 38, 729, 49}, {38, 49, 729, 60},
          {38, 1047, 729, 1058}, {585, 9}, {585, 9}, {0, 0}, {0, 0}, 1, 0, 0, {0}, {0}, {0, 19, 41, 41, 41, 41, 41, 41},
          {19, 22, 0, 0, 0, 0, 0, 0}}},
        {"frame and page offsets", plan(), screen, 1.0,
         [](TQiBPrintOptions &o) {
             o.SetBorderShow(true);
             o.SetBorderSize(3);
             o.SetPageOffsetX(5);
             o.SetPageOffsetY(7);
         },
         {{6, 2}, {767, 1096}, {586, 845}, {38, 60, 729, 1058}, {38, 38, 729, 49}, {38, 49, 729, 60},
          {38, 1047, 729, 1058}, {585, 9}, {585, 9}, {23, 30}, {19, 25}, 0, 0, 0, {0}, {0}, {0}, {0}}},
        {"header and footer bands lower than their text", boxes(), screen, 1.0,
         [](TQiBPrintOptions &o) {
             o.SetPageMarginTitle(12);
             o.SetPageMarginFooter(12);
         },
         {{6, 2}, {767, 1096}, {586, 830}, {38, 60, 729, 1040}, {38, 38, 729, 56}, {38, 56, 729, 60},
          {38, 1040, 729, 1058}, {585, 15}, {585, 15}, {0, 0}, {0, 0}, -1, 0, 0, {0}, {0}, {0}, {0}}},
        {"a title lower than its text", titled(), screen, 1.0, [](TQiBPrintOptions &o) { o.SetTitleShow(true); },
         {{6, 2}, {767, 1096}, {586, 839}, {38, 67, 729, 1058}, {38, 38, 729, 49}, {38, 49, 729, 67},
          {38, 1047, 729, 1058}, {585, 9}, {585, 9}, {0, 0}, {0, 0}, -1, 0, 0, {0}, {0}, {0}, {0}}},
        {"footer text between the footer and bottom margins", boxes(), screen, 1.0, [](TQiBPrintOptions &) {},
         {{6, 2}, {767, 1096}, {586, 830}, {38, 60, 729, 1040}, {38, 38, 729, 56}, {38, 56, 729, 60},
          {38, 1040, 729, 1058}, {585, 15}, {585, 15}, {0, 0}, {0, 0}, -1, 0, 0, {0}, {0}, {0}, {0}}},
        {"header and footer text taller than the margins leave", boxes(2), screen, 1.0, [](TQiBPrintOptions &) {},
         {{6, 2}, {767, 1096}, {586, 804}, {38, 74, 729, 1022}, {38, 38, 729, 74}, {38, 74, 729, 74},
          {38, 1022, 729, 1058}, {585, 30}, {585, 30}, {0, 0}, {0, 0}, -1, 0, 0, {0}, {0}, {0}, {0}}},
        {"a PERT chart", pert(), screen, 0.25, [](TQiBPrintOptions &o) { o.SetZoom(400); },
         {{29, 6}, {192, 274}, {146, 211}, {10, 15, 182, 264}, {10, 10, 182, 12}, {10, 12, 182, 15},
          {10, 262, 182, 264}, {585, 9}, {585, 9}, {0, 0}, {0, 0}, -1, 0, 0, {0}, {0}, {0}, {0}}},
        {"a PERT chart has no breaks", pert(), screen, 0.25,
         [](TQiBPrintOptions &o) {
             o.SetZoom(400);
             o.SetPageBreak(true);
             o.SetColumnBreak(true);
         },
         {{29, 6}, {192, 274}, {146, 211}, {10, 15, 182, 264}, {10, 10, 182, 12}, {10, 12, 182, 15},
          {10, 262, 182, 264}, {585, 9}, {585, 9}, {0, 0}, {0, 0}, -1, 0, 0, {0}, {0}, {0}, {0}}},
        {"one week a page", weeks(), screen, 1.0,
         [](TQiBPrintOptions &o) {
             o.SetFitWeeks(true);
             o.SetFitWeeksOffset(23);
         },
         {{14, 2}, {767, 1096}, {586, 845}, {38, 60, 729, 1058}, {38, 38, 729, 49}, {38, 49, 729, 60},
          {38, 1047, 729, 1058}, {585, 9}, {585, 9}, {87, 0}, {74, 0}, 0, 0, 0, {0}, {0},
          {0, 43, 48, 53, 58, 63, 68, 73, 78, 83, 88, 93, 98, 103}, {43, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 0}}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TQiBPrintOptions o(dir.filePath(QStringLiteral("none.ini")));
        planOptions(o);
        c.set(o);
        const TQiBPageLayout l = TQiBPageLayout::compute(o, c.device, c.f, c.chart);
        const Expected &e = c.expected;
        EXPECT_EQ(TPoint(l.PagesH(), l.PagesV()), e.pages);
        EXPECT_EQ(l.pagesCount(), e.pages.X * e.pages.Y);
        EXPECT_EQ(l.PageSize(), e.pageSize);
        EXPECT_EQ(l.GraphPrintAreaSize(), e.capacity);
        EXPECT_EQ(l.PrintArea(), e.chart);
        EXPECT_EQ(l.HeaderPrintArea(), e.header);
        EXPECT_EQ(l.PageTitlePrintArea(), e.title);
        EXPECT_EQ(l.FooterPrintArea(), e.footer);
        EXPECT_EQ(l.HeaderPrintSize(), e.headerSize);
        EXPECT_EQ(l.FooterPrintSize(), e.footerSize);
        EXPECT_EQ(l.Offset(), e.offset);
        EXPECT_EQ(l.GraphOffset(), e.graphOffset);
        EXPECT_EQ(l.GraphFirstPage(), e.graphFirstPage);
        EXPECT_EQ(l.RepeatedOffset(), e.repeatedOffset);
        EXPECT_EQ(l.DisplayColumnsPagesCount(), e.repeatedPages);
        EXPECT_EQ(l.PageSumRowOffsets(), e.rowOffsets);
        EXPECT_EQ(l.PageVClipCuts(), e.rowCuts);
        EXPECT_EQ(l.PageSumColumnOffsets(), e.columnOffsets);
        EXPECT_EQ(l.PageHClipCuts(), e.columnCuts);
        // Only a chart that fits its page when fitted is not paged.
        EXPECT_EQ(l.paged(), !(o.FitToPage() && e.pages == TPoint(1, 1)));
    }
}

// A legend under the chart that a page's edge would split is laid out
// within the first page column that holds all its cells, from that page's
// part of its box to the page's edge; one that no page splits, or that no
// page holds, stays in its box.
TEST(PageLayout, ALegendThatAPageEdgeWouldSplitIsLaidOutWithinAPage)
{
    QTemporaryDir dir;
    TQiBPrintOptions o(dir.filePath(QStringLiteral("none.ini")));
    planOptions(o);
    o.SetZoom(150);
    o.SetColumnBreak(true);
    struct Case {
        const char *name;
        std::vector<int> widths;
        bool repeated;
        std::pair<int, int> across;
    };
    // With column breaks the second page column's chart runs from 386 to
    // 754 across, the third's from 754 to 1144; with repeated columns (and
    // no breaks) the second's from 342 to 669, the third's from 669 to 996.
    const Case cases[] = {
        {"no legend", {}, false, {0, 0}},
        {"a legend on the second page column", {50, 50}, false, {0, 0}},
        {"a legend split by the second page's edge", {100, 100, 100}, false, {754, 1143}},
        {"a legend wider than a page", {200, 200}, false, {0, 0}},
        {"after the repeated columns", {100, 100, 100}, true, {669, 995}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Chart chart = plan();
        chart.legendCellWidths = c.widths;
        o.SetColumnBreak(!c.repeated);
        o.SetDisplayColumnsWidth(c.repeated ? 63 : 0);
        const TQiBPageLayout l = TQiBPageLayout::compute(o, QiBScreenMetrics(), 1.0, chart);
        EXPECT_EQ(l.legendAcross(), c.across);
        EXPECT_EQ(l.chartAcross(1), c.repeated ? std::pair(342, 669) : std::pair(386, 754));
        EXPECT_EQ(l.chartAcross(2), c.repeated ? std::pair(669, 996) : std::pair(754, 1144));
    }
    // Fitted onto one page, nothing is split.
    Chart chart = plan();
    chart.legendCellWidths = {100, 100, 100};
    o.SetFitToPage(true);
    o.SetZoom(19.390728476821192);
    EXPECT_EQ(TQiBPageLayout::compute(o, QiBScreenMetrics(), 1.0, chart).legendAcross(), std::pair(0, 0));
}

// A page's place in the grid of pages, and its paging entries past the end
// of the tables.
TEST(PageLayout, PagesRunRowByRowAndTablesEndInTheirLastEntry)
{
    QTemporaryDir dir;
    TQiBPrintOptions o(dir.filePath(QStringLiteral("none.ini")));
    planOptions(o);
    o.SetZoom(150);
    o.SetPageBreak(true);
    const TQiBPageLayout l = TQiBPageLayout::compute(o, QiBScreenMetrics(), 1.0, plan());
    ASSERT_EQ(l.PagesH(), 8);
    struct Place {
        int page, column, row;
    } places[] = {{1, 0, 0}, {8, 7, 0}, {9, 0, 1}, {24, 7, 2}};
    for (const Place &p : places) {
        EXPECT_EQ(l.pageColumn(p.page), p.column) << p.page;
        EXPECT_EQ(l.pageRow(p.page), p.row) << p.page;
    }
    EXPECT_EQ(l.rowShift(1), 25);
    EXPECT_EQ(l.rowCut(0), 25);
    EXPECT_EQ(l.rowShift(9), 28);
    EXPECT_EQ(l.rowCut(9), 0);
    EXPECT_EQ(l.columnShift(5), 0);
    EXPECT_EQ(l.columnCut(5), 0);
    EXPECT_FALSE(l.columnBreaks());
    EXPECT_TRUE(l.rowBreaks());
}

// Counting again follows the options: fitted onto one page when the chart
// fits there at the zoom, split again when not.
TEST(PageLayout, CountingAgainFollowsTheOptions)
{
    QTemporaryDir dir;
    TQiBPrintOptions o(dir.filePath(QStringLiteral("none.ini")));
    planOptions(o);
    o.SetZoom(10);
    TQiBPageLayout l = TQiBPageLayout::compute(o, QiBScreenMetrics(), 1.0, plan());
    ASSERT_EQ(l.pagesCount(), 1);
    EXPECT_TRUE(l.paged());
    o.SetFitToPage(true);
    l.countPages(o, l.printedExtent());
    EXPECT_EQ(l.pagesCount(), 1);
    EXPECT_FALSE(l.paged());
    // A chart four times as wide does not fit the page at 10 %: three
    // pages of 183 mm across.
    l.countPages(o, TPoint(l.printedExtent().X * 4, l.printedExtent().Y));
    EXPECT_TRUE(l.paged());
    EXPECT_EQ(TPoint(l.PagesH(), l.PagesV()), TPoint(3, 1));
}

} // namespace
