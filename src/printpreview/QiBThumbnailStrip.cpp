#include "QiBThumbnailStrip.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "QiBGraphPreview.h"
#include "QiBPrintContext.h"
#include "QiBPrintOptions.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// A page's number stands above its cell, up to this far.
constexpr int kNumberRoom = 20;
// The most steps the scroll bar is given; a taller strip scrolls by more
// than a pixel a step.
constexpr qint64 kBarSteps = qint64(1) << 30;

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
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

TQiBThumbnailStrip::~TQiBThumbnailStrip() = default;

void TQiBThumbnailStrip::setEngine(TQiBGraphPreview *engine)
{
    m_cache.setEngine(engine);
    layoutChanged();
}

void TQiBThumbnailStrip::layoutChanged()
{
    m_cache.clear();
    m_failed = false;
    updateScrollRange();
    viewport()->update();
}

bool TQiBThumbnailStrip::laidOut() const
{
    const TQiBGraphPreview *e = engine();
    return e && e->numberShown > 0 && e->pagesOnRow > 0 && e->sourceRect.Right > 0 && e->sourceRect.Bottom > 0;
}

qint64 TQiBThumbnailStrip::rowHeight() const
{
    return qint64(engine()->sourceRect.Bottom) + engine()->centerOffs;
}

qint64 TQiBThumbnailStrip::rowCount() const
{
    const TQiBGraphPreview *e = engine();
    return (qint64(e->numberShown) + e->pagesOnRow - 1) / e->pagesOnRow;
}

qint64 TQiBThumbnailStrip::stripHeight() const
{
    return laidOut() ? rowCount() * rowHeight() + TQiBGraphPreview::GridTop : 0;
}

qint64 TQiBThumbnailStrip::stripTop() const
{
    const qint64 maxTop = std::max<qint64>(0, stripHeight() - viewport()->height());
    return std::min(maxTop, qint64(verticalScrollBar()->value()) * m_unit);
}

TQiBThumbnailStrip::Cell TQiBThumbnailStrip::cellOf(int page) const
{
    const TQiBGraphPreview *e = engine();
    const qint64 k = qint64(page) - e->firstShown;
    Cell c;
    c.left = e->centerOffs + (k % e->pagesOnRow) * (qint64(e->sourceRect.Right) + e->centerOffs);
    c.top = (k / e->pagesOnRow) * rowHeight() + TQiBGraphPreview::GridTop;
    return c;
}

void TQiBThumbnailStrip::updateScrollRange()
{
    const int visible = viewport()->height();
    const qint64 maxTop = std::max<qint64>(0, stripHeight() - visible);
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
    bar->setValue(int(std::clamp<qint64>(step, bar->minimum(), bar->maximum())));
}

void TQiBThumbnailStrip::selectPage(int page)
{
    TQiBGraphPreview *e = engine();
    if (!e)
        return;
    e->selectedPage = page;
    ensurePageVisible(page);
    viewport()->update();
}

void TQiBThumbnailStrip::ensurePageVisible(int page)
{
    const TQiBGraphPreview *e = engine();
    if (!laidOut() || page < e->firstShown || page > e->firstShown + e->numberShown - 1)
        return;
    // As a scroll area shows a point with margins: the cell's middle, and
    // half the cell and 20 pixels above and below it.
    const int H = e->sourceRect.Bottom;
    const Cell c = cellOf(page);
    const qint64 middle = c.top + H / 2;
    const qint64 margin = H / 2 + 20;
    const qint64 top = stripTop();
    const int visible = viewport()->height();
    if (middle - margin < top)
        scrollTo(middle - margin, false);
    else if (middle > top + visible - margin)
        scrollTo(middle - visible + margin, true);
}

int TQiBThumbnailStrip::pageAt(const QPoint &viewportPoint) const
{
    if (!laidOut())
        return -1;
    const TQiBGraphPreview *e = engine();
    const qint64 x = viewportPoint.x(), y = stripTop() + viewportPoint.y();
    const qint64 W = e->sourceRect.Right, H = e->sourceRect.Bottom;
    if (x < e->centerOffs || y < TQiBGraphPreview::GridTop)
        return -1;
    const qint64 column = (x - e->centerOffs) / (W + e->centerOffs);
    const qint64 row = (y - TQiBGraphPreview::GridTop) / rowHeight();
    if (column >= e->pagesOnRow)
        return -1;
    const qint64 page = e->firstShown + row * e->pagesOnRow + column;
    if (page > qint64(e->firstShown) + e->numberShown - 1)
        return -1;
    // Only a point on the page itself, not in the gap beside or below it.
    const Cell c = cellOf(int(page));
    return x < c.left + W && y < c.top + H ? int(page) : -1;
}

QRect TQiBThumbnailStrip::pageRect(int page) const
{
    const TQiBGraphPreview *e = engine();
    if (!laidOut() || page < e->firstShown || page > e->firstShown + e->numberShown - 1)
        return QRect();
    const Cell c = cellOf(page);
    const qint64 top = c.top - stripTop();
    if (!fitsInt(top) || !fitsInt(c.left))
        return QRect();
    return QRect(int(c.left), int(top), e->sourceRect.Right, e->sourceRect.Bottom);
}

void TQiBThumbnailStrip::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().dark());
    if (!laidOut())
        return;
    TQiBGraphPreview &e = *engine();
    const qint64 top = stripTop();
    const int width = e.allRect.Right;
    const int height = int(std::min<qint64>(viewport()->height(), stripHeight() - top));
    if (width <= 0 || height <= 0)
        return;

    // The pages whose cells or numbers lie in view.
    const int W = e.sourceRect.Right, H = e.sourceRect.Bottom;
    const qint64 rh = rowHeight();
    const qint64 firstRow = std::max<qint64>(0, (top - TQiBGraphPreview::GridTop - H) / rh);
    const qint64 lastRow = std::min(rowCount() - 1, (top + height + kNumberRoom - TQiBGraphPreview::GridTop) / rh);
    const qint64 lastPage = qint64(e.firstShown) + e.numberShown - 1;
    std::vector<int> pages;
    for (qint64 row = firstRow; row <= lastRow; ++row)
        for (int column = 0; column < e.pagesOnRow; ++column)
            if (const qint64 page = e.firstShown + row * e.pagesOnRow + column; page <= lastPage)
                pages.push_back(int(page));
    if (!m_failed && (!MayDraw || MayDraw())) {
        try {
            m_cache.draw(pages);
        } catch (...) {
            m_failed = true;
            if (OnDrawFailed)
                OnDrawFailed(ExceptionMessage(std::current_exception()));
        }
    }

    m_band.SetPixelFormat(e.PrintPreview->PrintOptions().PixelFormat());
    m_band.SetSize(width, height);
    TCanvas &canvas = m_band.Canvas();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clGray;
    canvas.FillRect(TRect(0, 0, width, height));
    for (int page : pages) {
        const Cell c = cellOf(page);
        const int y = int(c.top - top);
        const TRect cell(int(c.left), y, int(c.left) + W, y + H);
        e.drawPageNumber(canvas, page, cell);
        if (const TBitmap *image = m_cache.image(page))
            canvas.Draw(cell.Left, cell.Top, *image);
        if (page == e.selectedPage) {
            e.highlight(canvas, cell, clRed);
            e.initMarginLines(canvas, cell);
            e.displayMarginLines(canvas);
        }
    }
    canvas.Release();
    p.drawImage(0, 0, m_band.Image());
}

void TQiBThumbnailStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && OnPagePressed)
        OnPagePressed(pageAt(event->position().toPoint()));
}

void TQiBThumbnailStrip::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void TQiBThumbnailStrip::scrollContentsBy(int, int)
{
    viewport()->update();
}
