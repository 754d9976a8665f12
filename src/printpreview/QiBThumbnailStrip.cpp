/*
 * Maps pages to cells in 64-bit strip coordinates and back, and paints the part of the strip that
 * the viewport shows. The scroll bar holds the position in steps of m_unit pixels; stripTop turns
 * it into a strip coordinate, on which painting, hit testing and scrolling to a page are based.
 * paintEvent works out the pages in view, has the cache draw the missing ones and composes
 * everything in m_band. The grid must be laid out before its cells are computed, which laidOut
 * checks.
 */
#include "QiBThumbnailStrip.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "QiBPreviewGrid.h"
#include "QiBPrintContext.h"
#include "QiBPrintOptions.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>
#include <vector>

using namespace tarveno;

namespace {

// A page's number stands above its cell, up to this far.
constexpr int kNumberRoom = 20;
// The most steps the scroll bar is given; a taller strip scrolls by more
// than a pixel a step.
constexpr qint64 kBarSteps = qint64(1) << 30;

// Allows only half the range of int, so that a cell's width or height can still be added to the
// coordinate without overflow.
bool fitsInt(qint64 v)
{
    return v >= std::numeric_limits<int>::min() / 2 && v <= std::numeric_limits<int>::max() / 2;
}

} // namespace

TQiBThumbnailStrip::TQiBThumbnailStrip(QWidget *parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setBackgroundRole(QPalette::Dark);
    // paintEvent fills the whole viewport itself, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

TQiBThumbnailStrip::~TQiBThumbnailStrip() = default;

void TQiBThumbnailStrip::setGrid(TQiBPreviewGrid *grid)
{
    // The cache holds the grid pointer that grid() returns, so it must be set before layoutChanged
    // computes the new range.
    m_cache.setGrid(grid);
    layoutChanged();
}

void TQiBThumbnailStrip::layoutChanged()
{
    m_cache.clear();
    m_failed = false;
    updateScrollRange();
    viewport()->update();
}

// Guards the divisions by pagesOnRow and the use of a null grid: rowHeight, rowCount and cellOf
// check neither, so their callers must ask here first.
bool TQiBThumbnailStrip::laidOut() const
{
    if (!grid())
        return false;
    const TQiBGridArrangement &a = grid()->arrangement();
    return a.numberShown() > 0 && a.pagesOnRow() > 0 && a.pageWidth() > 0 && a.pageHeight() > 0;
}

qint64 TQiBThumbnailStrip::rowHeight() const
{
    const TQiBGridArrangement &a = grid()->arrangement();
    return qint64(a.pageHeight()) + a.centerOffs();
}

qint64 TQiBThumbnailStrip::rowCount() const
{
    const TQiBGridArrangement &a = grid()->arrangement();
    // Rounds up so that a partly filled last row counts: 10 pages at 3 to a row give (10 + 2) / 3
    // = 4 rows.
    return (qint64(a.numberShown()) + a.pagesOnRow() - 1) / a.pagesOnRow();
}

qint64 TQiBThumbnailStrip::stripHeight() const
{
    return laidOut() ? rowCount() * rowHeight() + TQiBPreviewGrid::GridTop : 0;
}

qint64 TQiBThumbnailStrip::stripTop() const
{
    const qint64 maxTop = std::max<qint64>(0, stripHeight() - viewport()->height());
    // The bar's last step can lie beyond the end. For a maxTop of 1,073,741,825 the unit is 2 and
    // the bar ends at 536,870,913, which would be pixel 1,073,741,826; the minimum brings it back.
    return std::min(maxTop, qint64(verticalScrollBar()->value()) * m_unit);
}

TQiBThumbnailStrip::Cell TQiBThumbnailStrip::cellOf(int page) const
{
    const TQiBGridArrangement &a = grid()->arrangement();
    // k counts from 0 at the first page shown. With 3 pages to a row, width 100, offset 10 and
    // first page 1, page 5 has k = 4: column 1, left = 10 + 1 * 110 = 120, in the second row.
    const qint64 k = qint64(page) - a.firstShown();
    Cell c;
    c.left = a.centerOffs() + (k % a.pagesOnRow()) * (qint64(a.pageWidth()) + a.centerOffs());
    c.top = (k / a.pagesOnRow()) * rowHeight() + TQiBPreviewGrid::GridTop;
    return c;
}

void TQiBThumbnailStrip::updateScrollRange()
{
    const int visible = viewport()->height();
    const qint64 maxTop = std::max<qint64>(0, stripHeight() - visible);
    // Takes the smallest whole unit that keeps the range within kBarSteps. A maxTop of
    // 3,000,000,000 gives a unit of 3 and 1,000,000,000 steps, which fits the bar's int.
    m_unit = maxTop > kBarSteps ? (maxTop + kBarSteps - 1) / kBarSteps : 1;
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, int((maxTop + m_unit - 1) / m_unit));
    bar->setPageStep(int(std::max<qint64>(1, visible / m_unit)));
    bar->setSingleStep(int(std::max<qint64>(1, 20 / m_unit)));
}

void TQiBThumbnailStrip::scrollTo(qint64 top, bool roundUp)
{
    QScrollBar *bar = verticalScrollBar();
    const qint64 step = roundUp ? (top + m_unit - 1) / m_unit : top / m_unit;
    // The clamp also takes care of targets above the strip's start or past its end, which
    // ensurePageVisible can ask for near the first and last rows.
    bar->setValue(int(std::clamp<qint64>(step, bar->minimum(), bar->maximum())));
}

void TQiBThumbnailStrip::selectPage(int page)
{
    TQiBPreviewGrid *g = grid();
    if (!g)
        return;
    g->setSelectedPage(page);
    ensurePageVisible(page);
    // Needed even when the cell was already in view: nothing scrolls then, but the red frame and
    // margin lines must move.
    viewport()->update();
}

void TQiBThumbnailStrip::ensurePageVisible(int page)
{
    if (!laidOut() || !grid()->arrangement().shows(page))
        return;
    // As a scroll area shows a point with margins: the cell's middle, and
    // half the cell and 20 pixels above and below it.
    const int H = grid()->arrangement().pageHeight();
    const Cell c = cellOf(page);
    const qint64 middle = c.top + H / 2;
    const qint64 margin = H / 2 + 20;
    const qint64 top = stripTop();
    const int visible = viewport()->height();
    // The upper edge is tested first, so it wins when the viewport is too low for cell and
    // margins. Scrolling down, a cell at 1000 of height 200 in a viewport of 600 at top 0 gives
    // 1100 - 600 + 120 = 620, which shows the strip down to 1220, 20 pixels below the cell.
    if (middle - margin < top)
        scrollTo(middle - margin, false);
    else if (middle > top + visible - margin)
        scrollTo(middle - visible + margin, true);
}

int TQiBThumbnailStrip::pageAt(const QPoint &viewportPoint) const
{
    if (!laidOut())
        return -1;
    const TQiBGridArrangement &a = grid()->arrangement();
    const qint64 x = viewportPoint.x(), y = stripTop() + viewportPoint.y();
    const qint64 W = a.pageWidth(), H = a.pageHeight();
    // Must come before the divisions: they truncate towards zero, so a point slightly left of or
    // above the first cell would otherwise count as column or row 0.
    if (x < a.centerOffs() || y < TQiBPreviewGrid::GridTop)
        return -1;
    const qint64 column = (x - a.centerOffs()) / (W + a.centerOffs());
    const qint64 row = (y - TQiBPreviewGrid::GridTop) / rowHeight();
    if (column >= a.pagesOnRow())
        return -1;
    const qint64 page = a.firstShown() + row * a.pagesOnRow() + column;
    // The last row may be partly empty: with pages 1 to 10 at 3 to a row, the place after page 10
    // would be page 11.
    if (page > qint64(a.firstShown()) + a.numberShown() - 1)
        return -1;
    // Only a point on the page itself, not in the gap beside or below it.
    const Cell c = cellOf(int(page));
    return x < c.left + W && y < c.top + H ? int(page) : -1;
}

QRect TQiBThumbnailStrip::pageRect(int page) const
{
    if (!laidOut() || !grid()->arrangement().shows(page))
        return QRect();
    const TQiBGridArrangement &a = grid()->arrangement();
    const Cell c = cellOf(page);
    const qint64 top = c.top - stripTop();
    if (!fitsInt(top) || !fitsInt(c.left))
        return QRect();
    return QRect(int(c.left), int(top), a.pageWidth(), a.pageHeight());
}

void TQiBThumbnailStrip::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().dark());
    if (!laidOut())
        return;
    TQiBPreviewGrid &g = *grid();
    const TQiBGridArrangement &a = g.arrangement();
    const qint64 top = stripTop();
    const int width = a.width();
    // Near the end of a strip shorter than the viewport the band stops with the strip, and the
    // dark fill stays visible below it.
    const int height = int(std::min<qint64>(viewport()->height(), stripHeight() - top));
    if (width <= 0 || height <= 0)
        return;

    // The pages whose cells or numbers lie in view.
    const int W = a.pageWidth(), H = a.pageHeight();
    const qint64 rh = rowHeight();
    // Subtracting H keeps a row whose top has left the view while its lower part is still showing.
    const qint64 firstRow = std::max<qint64>(0, (top - TQiBPreviewGrid::GridTop - H) / rh);
    // kNumberRoom takes in the row whose cell begins just below the view, since its page numbers
    // may already show.
    const qint64 lastRow = std::min(rowCount() - 1, (top + height + kNumberRoom - TQiBPreviewGrid::GridTop) / rh);
    const qint64 lastPage = qint64(a.firstShown()) + a.numberShown() - 1;
    std::vector<int> pages;
    for (qint64 row = firstRow; row <= lastRow; ++row)
        for (int column = 0; column < a.pagesOnRow(); ++column)
            if (const qint64 page = a.firstShown() + row * a.pagesOnRow() + column; page <= lastPage)
                pages.push_back(int(page));
    // After a failure MayDraw is no longer asked, and the view is still composed from the images
    // held.
    if (!m_failed && (!MayDraw || MayDraw())) {
        try {
            m_cache.draw(pages);
        } catch (...) {
            // Set before the handler runs, so a repaint that the handler causes does not try the
            // drawing again. The exception ends here because Qt's event handling does not let
            // exceptions pass through it.
            m_failed = true;
            if (OnDrawFailed)
                OnDrawFailed(ExceptionMessage(std::current_exception()));
        }
    }

    m_band.SetPixelFormat(g.engine().PrintPreview()->PrintOptions().PixelFormat());
    m_band.SetSize(width, height);
    TCanvas &canvas = m_band.Canvas();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clGray;
    canvas.FillRect(TRect(0, 0, width, height));
    for (int page : pages) {
        const Cell c = cellOf(page);
        // Fits an int although strip coordinates may not, because the pages listed lie in or next
        // to the view.
        const int y = int(c.top - top);
        const TRect cell(int(c.left), y, int(c.left) + W, y + H);
        TQiBPreviewGrid::drawPageNumber(canvas, page, cell);
        if (const TBitmap *image = m_cache.image(page))
            canvas.Draw(cell.Left, cell.Top, *image);
        if (page == g.selectedPage()) {
            TQiBPreviewGrid::highlight(canvas, cell, clRed);
            // displayMarginLines is given no cell, so the lines must be set to this one first.
            g.initMarginLines(cell);
            g.displayMarginLines(canvas);
        }
    }
    canvas.Release();
    p.drawImage(0, 0, m_band.Image());
}

void TQiBThumbnailStrip::mousePressEvent(QMouseEvent *event)
{
    // A press beside the pages is reported too, as -1. The selection is left to the handler.
    if (event->button() == Qt::LeftButton && OnPagePressed)
        OnPagePressed(pageAt(event->position().toPoint()));
}

void TQiBThumbnailStrip::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The range depends on the viewport's height, so it must follow each resize.
    updateScrollRange();
}

void TQiBThumbnailStrip::scrollContentsBy(int, int)
{
    // The distances are not needed, as paintEvent reads the position afresh through stripTop.
    viewport()->update();
}
