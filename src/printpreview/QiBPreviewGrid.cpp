/*
 * Lays out numbered pages in rows, draws them into one bitmap, and lets the mouse pick a page or
 * drag its margin lines. A build starts the engine's page run, works out the arrangement from the
 * zoom factor and the area, draws the pages shown, then saves the pixels under the margin strips
 * before drawing the lines over them. Later selection and dragging work on that finished bitmap,
 * so arrangement, picture and strips must belong together. The pane turns mouse events into grid
 * calls and reports clicks and finished drags through callbacks.
 */
#include "QiBPreviewGrid.h"

#include "Canvas.h"
#include "Conversions.h"
#include "QiBPrintContext.h"
#include "QiBPrintOptions.h"
#include "pmxView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tarveno;

namespace {

constexpr int kGridSide = 10;  // gap beside a single page column
constexpr int kGridMinGap = 5; // least gap between pages when counting
constexpr int kNumberInset = 2; // least room left of a page's number

} // namespace

// ---- the arrangement ----------------------------------------------------------------

TQiBGridArrangement::TQiBGridArrangement(const TPoint &page, int pagesOnRow, int rows, int centerOffs,
                                         int firstShown, int numberShown, const TPoint &picture)
    : FPageWidth(page.X), FPageHeight(page.Y), FPagesOnRow(std::max(1, pagesOnRow)), FRows(rows),
      FCenterOffs(centerOffs), FFirstShown(firstShown), FNumberShown(numberShown), FWidth(picture.X),
      FHeight(picture.Y)
{
}

// With pages of 200 x 280, 4 to a row and a gap of 39, cell 6 is column 1 of row 1: left 39 + 239
// = 278, top 319 + 15 = 334. k is not checked against the pages shown.
TRect TQiBGridArrangement::cell(int k) const
{
    const int left = FCenterOffs + ((k - 1) % FPagesOnRow) * (FPageWidth + FCenterOffs);
    const int top = ((k - 1) / FPagesOnRow) * (FPageHeight + FCenterOffs) + GridTop;
    return TRect(left, top, left + FPageWidth, top + FPageHeight);
}

// ---- the image ---------------------------------------------------------------------

TQiBPreviewImage::TQiBPreviewImage() : FPicture(std::make_unique<TBitmap>()) {}

TQiBPreviewImage::~TQiBPreviewImage() = default;

// ---- margin lines ------------------------------------------------------------------

TQiBMarginLines::TQiBMarginLines() = default;

TQiBMarginLines::~TQiBMarginLines() = default;

// Values are whole pixels from the line's own edge of the cell, and the line runs through the
// middle of its 3-pixel strip. In a cell from y 15 to 415, a top margin of 40 gives strip rows 54
// to 56 with the line at 55; a bottom margin of 40 gives 374 to 376 with the line at 375. Index 0
// of the arrays stays unused.
void TQiBMarginLines::initMarginLines(const TQiBPrintOptions &o, double f, const TRect &c)
{
    using namespace QiBCommonDefs;
    const TQiBDeviceMetrics screen = QiBScreenMetrics();
    FValues[1] = TruncToInt(MMtoPixelsY(screen, o.PageMarginTop()) * f);
    FValues[2] = TruncToInt(MMtoPixelsX(screen, o.PageMarginRight()) * f);
    FValues[3] = TruncToInt(MMtoPixelsY(screen, o.PageMarginBottom()) * f);
    FValues[4] = TruncToInt(MMtoPixelsX(screen, o.PageMarginLeft()) * f);
    FValues[5] = TruncToInt(MMtoPixelsY(screen, o.PageMarginHeader()) * f);
    FValues[6] = TruncToInt(MMtoPixelsY(screen, o.PageMarginFooter()) * f);
    FValues[7] = TruncToInt(MMtoPixelsY(screen, o.PageMarginTitle()) * f);
    const int W = c.Width(), H = c.Height();
    for (int line = 1; line <= 7; ++line) {
        const int v = FValues[std::size_t(line)];
        TRect r;
        switch (line) {
        case 1: case 5: case 7: r = Bounds(c.Left, c.Top + v - 1, W, 3); break;
        case 3: case 6: r = Bounds(c.Left, c.Top + H - v - 1, W, 3); break;
        case 4: r = Bounds(c.Left + v - 1, c.Top, 3, H); break;
        default: r = Bounds(c.Left + W - v - 1, c.Top, 3, H); break;
        }
        FStrips[std::size_t(line)] = r;
        // The new bitmap does not hold the page yet: saveMarginUnderlying must fill it before a
        // restore copies it back.
        FSaved[std::size_t(line)] = std::make_unique<TBitmap>(r.Width(), r.Height(), pf24bit);
    }
}

// Emptying the strips is enough, because whichMargin skips empty rectangles; the values and saved
// bitmaps stay.
void TQiBMarginLines::clear()
{
    for (TRect &r : FStrips)
        r = TRect();
}

void TQiBMarginLines::saveMarginUnderlying(TCanvas &canvas, int line)
{
    if (auto &b = FSaved[std::size_t(line)]) {
        const TRect &r = FStrips[std::size_t(line)];
        b->Canvas().CopyRect(TRect(0, 0, r.Width(), r.Height()), canvas, r);
        b->Canvas().Release();
    }
}

// Must run before any of the lines is drawn, or a strip would save a line as if it were part of
// the page.
void TQiBMarginLines::saveMarginsUnderlying(TCanvas &canvas)
{
    for (int line = 1; line <= 7; ++line)
        saveMarginUnderlying(canvas, line);
}

void TQiBMarginLines::restoreUnderlying(TCanvas &canvas, int line)
{
    if (auto &b = FSaved[std::size_t(line)]) {
        const TRect &r = FStrips[std::size_t(line)];
        canvas.CopyRect(r, b->Canvas(), TRect(0, 0, b->Width(), b->Height()));
    }
}

void TQiBMarginLines::restoreUnderlying(TCanvas &canvas)
{
    // In reverse: where two strips cross, the first saved holds the page.
    for (int line = 7; line >= 1; --line)
        restoreUnderlying(canvas, line);
}

void TQiBMarginLines::displayMarginLine(TCanvas &canvas, int line)
{
    if (!FSaved[std::size_t(line)])
        return;
    QPainter *p = canvas.Painter();
    if (!p)
        return;
    // The line is drawn with the painter itself and not through the canvas, so the strip is first
    // converted to device coordinates.
    const TRect r = canvas.LPtoDP(FStrips[std::size_t(line)]);
    const bool dragged = line == FDragged;
    QPen pen(dragged ? QColor(255, 0, 0) : QColor(255, 255, 255));
    pen.setWidth(1);
    pen.setDashPattern({18, 6});
    p->setPen(pen);
    // RasterOp_NotDestination inverts what is there and ignores the pen's colour; the XOR of the
    // dragged line does use it.
    p->setCompositionMode(dragged ? QPainter::RasterOp_SourceXorDestination : QPainter::RasterOp_NotDestination);
    // Right and Bottom lie just outside the strip while drawLine includes its end point, hence the
    // - 1.
    if (horizontal(line))
        p->drawLine(r.Left, r.Top + 1, r.Right - 1, r.Top + 1);
    else
        p->drawLine(r.Left + 1, r.Top, r.Left + 1, r.Bottom - 1);
    // The painter belongs to the canvas, so later drawing would be combined with the page if the
    // mode were left on.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TQiBMarginLines::displayMarginLines(TCanvas &canvas)
{
    for (int line = 1; line <= 7; ++line)
        displayMarginLine(canvas, line);
}

int TQiBMarginLines::whichMargin(int x, int y) const
{
    for (int line = 1; line <= 7; ++line) {
        const TRect &r = FStrips[std::size_t(line)];
        // inRect counts the edges as inside, so without the empty test a cleared strip would still
        // be hit at (0, 0). Where strips cross, the lowest line number wins.
        if (!r.IsEmpty() && QiBCommonDefs::inRect(r, x, y))
            return line;
    }
    return -1;
}

TCursor TQiBMarginLines::getCursor(int x, int y) const
{
    const int line = whichMargin(x, y);
    if (line == -1)
        return crDefault;
    return horizontal(line) ? crSizeNS : crSizeWE;
}

// Works out FAllowed, the range the pointer is later clamped to. From top to bottom the horizontal
// lines are 5, 7, 1, 3, 6, and each is bounded by the ones next to it. With the title line at 40
// and the bottom line at 375, the top line's range is 43 to 372.
bool TQiBMarginLines::startDragMargin(int x, int y, const TRect &cell)
{
    const int line = whichMargin(x, y);
    if (line == -1)
        return false;
    FDragged = line;
    auto at = [&](int l) {
        const TRect &r = FStrips[std::size_t(l)];
        return horizontal(l) ? r.Top + 1 : r.Left + 1;
    };
    TRect a = cell;
    InflateRect(a, -3, -3);
    switch (line) {
    case 1: a.Top = std::max(a.Top, at(7) + 3); a.Bottom = std::min(a.Bottom, at(3) - 3); break;
    case 2: a.Left = std::max(a.Left, at(4) + 3); break;
    case 3: a.Top = std::max(a.Top, at(1) + 3); a.Bottom = std::min(a.Bottom, at(6) - 3); break;
    case 4: a.Right = std::min(a.Right, at(2) - 3); break;
    case 5: a.Bottom = std::min(a.Bottom, at(7) - 3); break;
    case 6: a.Top = std::max(a.Top, at(3) + 3); break;
    default: a.Top = std::max(a.Top, at(5) + 3); a.Bottom = std::min(a.Bottom, at(1) - 3); break;
    }
    FAllowed = a;
    FOldX = x;
    FOldY = y;
    return true;
}

void TQiBMarginLines::doDragMargin(TCanvas &canvas, int x, int y)
{
    const int line = FDragged;
    if (line < 1)
        return;
    const TRect &a = FAllowed;
    // std::clamp is undefined when the upper bound is below the lower, which happens when the
    // neighbours are less than 6 pixels apart; the inner std::max then pins the pointer to the
    // lower bound.
    x = std::clamp(x, a.Left, std::max(a.Left, a.Right));
    y = std::clamp(y, a.Top, std::max(a.Top, a.Bottom));
    const bool across = horizontal(line);
    // The dragged line comes off first because it was drawn last and its saved strip may contain
    // pieces of the crossing lines. Those are then restored too, leaving plain page where the
    // strips meet. Parallel lines are not touched.
    restoreUnderlying(canvas, line);
    for (int other = 1; other <= 7; ++other)
        if (other != line && horizontal(other) != across)
            restoreUnderlying(canvas, other);
    const int d = across ? y - FOldY : x - FOldX;
    // These three are measured from the bottom or right edge, so their value shrinks as the
    // coordinate grows: a bottom line at 375 with value 40, moved down by 5, lies at 380 with
    // value 35.
    const bool fromFarEdge = line == 3 || line == 6 || line == 2;
    FValues[std::size_t(line)] += fromFarEdge ? -d : d;
    TRect &r = FStrips[std::size_t(line)];
    if (across)
        OffsetRect(r, 0, d);
    else
        OffsetRect(r, d, 0);
    for (int other = 1; other <= 7; ++other)
        if (other != line && horizontal(other) != across)
            displayMarginLine(canvas, other);
    // Saved after the crossing lines are back and before the dragged line is drawn, so the next
    // restore removes just the dragged line.
    saveMarginUnderlying(canvas, line);
    displayMarginLine(canvas, line);
    // Stores the clamped position, so movement beyond the limit does not add up and the line
    // follows again once the pointer is back in range.
    FOldX = x;
    FOldY = y;
}

bool TQiBMarginLines::stopDragMargin(TCanvas &canvas, TQiBPrintOptions &o, double f)
{
    const int line = FDragged;
    if (line < 1)
        return false;
    restoreUnderlying(canvas, line);
    // Cleared before the redraw, so that displayMarginLine draws the line inverted like the
    // others.
    FDragged = -1;
    displayMarginLine(canvas, line);
    using namespace QiBCommonDefs;
    const TQiBDeviceMetrics screen = QiBScreenMetrics();
    // Written this way round so that NaN is caught as well as zero and negative factors; the
    // divisions below need a positive f.
    if (!(f > 0))
        f = 1.0;
    // Undoes the zoom before converting: 30 pixels at f = 0.5 are 60 screen pixels. The values
    // come from FValues and not from the options, so a refit by one setter does not change what
    // the next one is given.
    auto mmY = [&](int l) { return PixelsToMMY(screen, TruncToInt(FValues[std::size_t(l)] / f)); };
    auto mmX = [&](int l) { return PixelsToMMX(screen, TruncToInt(FValues[std::size_t(l)] / f)); };
    o.SetPageMarginTop(mmY(1));
    o.SetPageMarginRight(mmX(2));
    o.SetPageMarginBottom(mmY(3));
    o.SetPageMarginLeft(mmX(4));
    o.SetPageMarginHeader(mmY(5));
    o.SetPageMarginFooter(mmY(6));
    o.SetPageMarginTitle(mmY(7));
    return true;
}

// ---- the grid --------------------------------------------------------------------------

TQiBPreviewGrid::TQiBPreviewGrid(TQiBPrintContext *context)
    : FContext(context), FEngine(context)
{
}

// Does nothing if CreatePreview never ran, since there is then no picture to give back.
TQiBPreviewGrid::~TQiBPreviewGrid()
{
    if (FImage && FFirstPicture)
        FImage->setPicture(std::move(FFirstPicture));
}

double TQiBPreviewGrid::zoomFactor() const
{
    return FEngine.zoomFactor();
}

void TQiBPreviewGrid::setZoomFactor(double f)
{
    FEngine.setZoomFactor(f);
}

int TQiBPreviewGrid::pagesCount() const
{
    return FEngine.GetPagesCount();
}

TRect TQiBPreviewGrid::selectedCell() const
{
    return FArrangement.cell(FSelectedPage - FArrangement.firstShown() + 1);
}

// The frame lies in the gap and not on the page, so drawing it again in the background's clGray
// removes it.
void TQiBPreviewGrid::highlight(TCanvas &canvas, const TRect &cell, TColor color)
{
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = color;
    canvas.FrameRect(TRect(cell.Left - 1, cell.Top - 1, cell.Right + 1, cell.Bottom + 1));
}

void TQiBPreviewGrid::drawPageNumber(TCanvas &canvas, int page, const TRect &cell)
{
    const QString number = QString::number(page);
    canvas.SetBkMode(TRANSPARENT);
    canvas.Font.Color = clBlack;
    // A number wider than the room beside the cell begins at the picture's
    // left edge instead, above the cell, so it is never cut.
    const int x = std::max(kNumberInset, cell.Left - 2 - canvas.TextWidth(number));
    // The text is centred 10 pixels above the cell, which is y = 5 in the first row.
    canvas.TextOut(x, cell.Top - 10 - canvas.TextHeight(number) / 2, number);
}

// Needs the engine's page run to be started, as both callers do, because it asks for the page
// count. It keeps the selected page and first page shown where the count still allows, and
// replaces FArrangement as a whole.
void TQiBPreviewGrid::layOutGrid(int parentWidth, int parentHeight, bool thumbNails)
{
    const TPoint paper = FContext->GetPageDimensions(QiBScreenMetrics());
    const double f = FEngine.zoomFactor();
    const int W = TruncToInt(paper.X * f), H = TruncToInt(paper.Y * f);
    const int count = FEngine.GetPagesCount();
    int firstShown = FArrangement.firstShown();
    if (count < firstShown) {
        firstShown = 1;
        FSelectedPage = 1;
    }
    if (count < FSelectedPage)
        FSelectedPage = 1;

    // With W = 200, an area 1000 wide gives bw 998 and 978 / 205 = 4 pages, with gaps of 198 / 5 =
    // 39. An area of 150 is too narrow, so the picture becomes 220 wide with one page and gaps of
    // 10. The std::max covers areas barely wide enough, where the division gives 0.
    int bw = 0;
    int pagesOnRow = 1;
    if (parentWidth < W + 2 * kGridSide) {
        bw = W + 2 * kGridSide;
    } else {
        bw = parentWidth - 2;
        pagesOnRow = std::max(1, (bw - 2 * kGridSide) / (W + kGridMinGap));
    }
    const int centerOffs = (bw - pagesOnRow * W) / (pagesOnRow + 1);
    qint64 bh = 0;
    int rows = 1;
    if (thumbNails) {
        // Rounds up: 10 pages from page 1 at 4 to a row give 13 / 4 = 3 rows. The height is
        // computed in 64 bits because a long strip can exceed an int.
        rows = std::max(1, (count - firstShown + pagesOnRow) / pagesOnRow);
        bh = qint64(H + centerOffs) * rows + GridTop;
    } else {
        // At least one whole page high, even if the area is lower. With H = 280, a gap of 39 and
        // an area 700 high, 683 / 319 gives 2 rows. Selected page 7 at 4 to a row makes page 5 the
        // first shown.
        bh = std::max(parentHeight - 2, centerOffs + H + GridTop);
        rows = std::max(1, int((bh - GridTop) / (H + centerOffs)));
        firstShown = pagesOnRow * ((FSelectedPage - 1) / pagesOnRow) + 1;
    }
    // The last row may be part empty: 10 pages from page 5 in 2 rows of 4 end at 10, not 12.
    // Without pages the number shown is 0.
    const int last = int(std::min<qint64>(count, qint64(firstShown) + qint64(rows) * pagesOnRow - 1));
    FArrangement = TQiBGridArrangement(TPoint(W, H), pagesOnRow, rows, centerOffs, firstShown,
                                       std::max(0, last - firstShown + 1),
                                       TPoint(bw, int(std::min<qint64>(bh, std::numeric_limits<int>::max()))));
}

void TQiBPreviewGrid::layOutStrip(int parentWidth)
{
    FEngine.startPagesPreview(QiBScreenMetrics());
    // Ends the page run on every way out, exceptions included.
    struct End {
        TQiBGraphPreview &e;
        ~End() { e.endPagesPreview(); }
    } end{FEngine};
    layOutGrid(parentWidth, 0, true);
}

void TQiBPreviewGrid::CreatePreview(TQiBPreviewImage &image, bool thumbNails)
{
    pmxSetScreenCursor(crHourGlass);
    QCoreApplication::processEvents();
    // The copy is taken once per image, before its picture is first replaced, so rebuilding does
    // not overwrite it. The image must hold a picture here, as it is dereferenced.
    if (FImage != &image) {
        FImage = &image;
        FFirstPicture = std::make_unique<TBitmap>(*image.picture());
    }
    auto bitmap = std::make_unique<TBitmap>(1, 1, FContext->PrintOptions().PixelFormat());
    FEngine.startPagesPreview(QiBScreenMetrics());
    // Ends the page run, reports (0, 0) and resets the cursor even if drawing a page throws.
    struct End {
        TQiBPreviewGrid &g;
        ~End()
        {
            g.FEngine.endPagesPreview();
            if (g.OnProgress)
                g.OnProgress(0, 0);
            pmxSetScreenCursor(crDefault);
        }
    } end{*this};
    layOutGrid(image.areaWidth(), image.areaHeight(), thumbNails);
    const TQiBGridArrangement &a = FArrangement;
    bitmap->SetSize(a.width(), a.height());
    TCanvas &canvas = bitmap->Canvas();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clGray;
    canvas.FillRect(TRect(0, 0, a.width(), a.height()));

    const int last = a.lastShown();
    for (int i = a.firstShown(); i <= last; ++i) {
        const TRect cell = a.cell(i - a.firstShown() + 1);
        drawPageNumber(canvas, i, cell);
        FEngine.GetSinglePagePreview(i, canvas, cell.Left, cell.Top);
        if (i == FSelectedPage)
            highlight(canvas, cell, clRed);
        if (OnProgress)
            OnProgress(i - a.firstShown() + 1, a.numberShown());
        QCoreApplication::processEvents();
    }
    // The page view alone gets margin lines; a thumbnail strip clears them so that the pointer
    // finds no lines left from an earlier build.
    if (!thumbNails && FSelectedPage >= a.firstShown() && FSelectedPage <= last) {
        initMarginLines();
        FLines.saveMarginsUnderlying(canvas);
        FLines.displayMarginLines(canvas);
    } else {
        FLines.clear();
    }
    canvas.Release();
    // The image keeps its former picture until this point, so repaints during the build show that
    // one, and a build that throws leaves it in place.
    image.setPicture(std::move(bitmap));
}

// Returns per cent, while layOutGrid uses the engine's factor as a plain multiplier. For 2 pages
// across and rect.Right = 1000, each has (1000 - 30) / 2 = 485 pixels; a page 970 wide then gives
// 50. rect.Right serves as the width, so rect should start at x = 0.
double TQiBPreviewGrid::getBestZoomFactor(const TQiBDeviceMetrics &device, const TRect &rect) const
{
    const int W = FContext->GetPageDimensions(device).X;
    const int pages = std::max(FEngine.layout().PagesH(), 1);
    const double room = double(rect.Right - (pages + 1) * kGridSide) / pages;
    if (W <= 0 || room <= 0)
        return 100.0;
    return 100.0 / (W / room);
}

TRect TQiBPreviewGrid::pageCell(int page) const
{
    if (!FArrangement.shows(page))
        return TRect();
    return FArrangement.cell(page - FArrangement.firstShown() + 1);
}

// Inverts cell(): with pages of 200 x 280, gaps of 39, 4 to a row and page 5 first, the point
// (300, 100) is column 1 of row 0, hence page 6, whose cell spans x 278 to 478.
int TQiBPreviewGrid::pagePointed(int x, int y) const
{
    const TQiBGridArrangement &a = FArrangement;
    if (x < a.centerOffs() || y < GridTop)
        return -1;
    const int column = (x - a.centerOffs()) / (a.pageWidth() + a.centerOffs());
    const int row = (y - GridTop) / (a.pageHeight() + a.centerOffs());
    if (column >= a.pagesOnRow())
        return -1;
    const int page = a.firstShown() + row * a.pagesOnRow() + column;
    // Only a point on the page itself, not in the gap beside it.
    if (!PtInRect(a.cell(page - a.firstShown() + 1), TPoint(x, y)))
        return -1;
    // The point may lie on an empty place after the last page of an unfilled row.
    return page <= a.lastShown() ? page : -1;
}

int TQiBPreviewGrid::pageClick(int x, int y) const
{
    const int page = pagePointed(x, y);
    return page == -1 ? FSelectedPage : page;
}

bool TQiBPreviewGrid::focusOnPage(TCanvas &canvas, int page)
{
    if (!FArrangement.shows(page)) {
        FSelectedPage = page;
        // From here the arrangement no longer matches the picture, so the caller must build it
        // again, as selectPage does.
        FArrangement.startRowAt(page);
        return false;
    }
    changeSelected(canvas, page);
    return true;
}

void TQiBPreviewGrid::selectPage(TQiBPreviewImage &image, int page)
{
    TCanvas &canvas = image.picture()->Canvas();
    const bool shown = focusOnPage(canvas, page);
    canvas.Release();
    // CreatePreview replaces the picture that owns canvas, so canvas must not be used after this.
    if (!shown)
        CreatePreview(image, false);
}

// The old lines must come off first, because initMarginLines replaces the strips and saved bitmaps
// needed to remove them. The page has to be one laid out on this canvas.
void TQiBPreviewGrid::changeSelected(TCanvas &canvas, int page)
{
    FLines.restoreUnderlying(canvas);
    highlight(canvas, selectedCell(), clGray);
    FSelectedPage = page;
    highlight(canvas, selectedCell(), clRed);
    initMarginLines();
    FLines.saveMarginsUnderlying(canvas);
    FLines.displayMarginLines(canvas);
}

void TQiBPreviewGrid::initMarginLines()
{
    initMarginLines(selectedCell());
}

void TQiBPreviewGrid::initMarginLines(const TRect &cell)
{
    FLines.initMarginLines(FContext->PrintOptions(), FEngine.zoomFactor(), cell);
}

bool TQiBPreviewGrid::startDragMargin(int x, int y)
{
    return FLines.startDragMargin(x, y, selectedCell());
}

void TQiBPreviewGrid::doDragMargin(TCanvas &canvas, int x, int y)
{
    FLines.doDragMargin(canvas, x, y);
}

bool TQiBPreviewGrid::stopDragMargin(TCanvas &canvas)
{
    // The zoom factor must be the one the lines were placed with, or the pixels convert to wrong
    // millimetres.
    return FLines.stopDragMargin(canvas, FContext->PrintOptions(), FEngine.zoomFactor());
}

// ---- the pane ------------------------------------------------------------------------

TQiBPreviewPane::TQiBPreviewPane(TQiBPreviewImage &image, QWidget *parent) : QWidget(parent), FImage(image)
{
    // Without tracking, moves would arrive only while a button is held, and the cursor could not
    // change over a margin line.
    setMouseTracking(true);
    // Qt then does not clear the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(1, 1);
}

void TQiBPreviewPane::setGrid(TQiBPreviewGrid *grid)
{
    FGrid = grid;
    FDragging = false;
}

void TQiBPreviewPane::pictureChanged()
{
    const QSize size = FImage.picture() ? QSize(FImage.picture()->Width(), FImage.picture()->Height()) : QSize(1, 1);
    if (size != this->size())
        resize(size.expandedTo(QSize(1, 1)));
    // A picture of unchanged size causes no resize, so the repaint is requested explicitly.
    update();
}

void TQiBPreviewPane::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    if (FImage.picture())
        p.drawImage(0, 0, FImage.picture()->Image());
}

void TQiBPreviewPane::mousePressEvent(QMouseEvent *event)
{
    if (!mayInteract() || event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // Margin lines are tried first because they lie over the page, where the press would otherwise
    // count as a click on it.
    if (FGrid->startDragMargin(p.x(), p.y()))
        FDragging = true;
    else if (OnPageClicked)
        OnPageClicked(FGrid->pageClick(p.x(), p.y()));
}

void TQiBPreviewPane::mouseMoveEvent(QMouseEvent *event)
{
    if (!mayInteract())
        return;
    const QPoint p = event->position().toPoint();
    if (FDragging) {
        // A move changes the picture itself, not an overlay, so the following repaint just shows
        // the bitmap again.
        TCanvas &canvas = FImage.picture()->Canvas();
        FGrid->doDragMargin(canvas, p.x(), p.y());
        canvas.Release();
        update();
    } else {
        setCursor(QtCursorShape(FGrid->getCursor(p.x(), p.y())));
    }
}

// The button is not checked: releasing any of them ends the drag.
void TQiBPreviewPane::mouseReleaseEvent(QMouseEvent *)
{
    if (!mayInteract() || !FDragging)
        return;
    TCanvas &canvas = FImage.picture()->Canvas();
    FGrid->stopDragMargin(canvas);
    canvas.Release();
    setCursor(Qt::ArrowCursor);
    // Cleared before the callback, so the handler sees marginDragging() false and may have the
    // picture rebuilt.
    FDragging = false;
    if (OnMarginsDragged)
        OnMarginsDragged();
}
