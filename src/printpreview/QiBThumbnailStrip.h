#pragma once

#include "tarveno_export.h"
// The preview window's column of thumbnails: the strip of every page that a
// page grid lays out (TQiBPreviewGrid::layOutStrip), scrolled
// vertically. Only the pages in view are drawn, each once into a bounded
// cache (TQiBThumbnailCache), and the view is put together from them when
// it is painted: what the strip holds does not grow with the page count,
// and a strip taller than any widget can be (strip coordinates are 64-bit)
// scrolls all the same.
//
// Each page shows its number above its top-left corner; the grid's
// selected page is framed red and carries its margin lines.
//
// The grid is not owned; the window gives it before it lays the strip out
// and takes it back (setGrid(nullptr)) before the grid goes.
// User-interface thread only.

#include "QiBThumbnailCache.h"

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>

#include <functional>

class TQiBPreviewGrid;

class TARVENO_EXPORT TQiBThumbnailStrip : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TQiBThumbnailStrip(QWidget *parent = nullptr);
    ~TQiBThumbnailStrip() override;

    // The grid whose strip is shown; nullptr shows none. Drops the pages
    // drawn.
    void setGrid(TQiBPreviewGrid *grid);
    TQiBPreviewGrid *grid() const { return m_cache.grid(); }
    // The grid has laid its strip out again: the pages drawn are dropped
    // (they may have changed) and the scroll range follows the strip.
    void layoutChanged();
    // Selects the page in the grid and scrolls its cell into view.
    void selectPage(int page);

    // The page under a point of the viewport; -1 for none (a gap, or beside
    // every page).
    int pageAt(const QPoint &viewportPoint) const;
    // A page's cell in viewport coordinates, wherever it lies; empty for a
    // page not in the strip or a cell too far away to be told in int.
    QRect pageRect(int page) const;
    // Scrolls as little as needs be to show the page's cell and 20 pixels
    // above and below it.
    void ensurePageVisible(int page);
    // The strip's height, and its row shown at the top of the viewport.
    qint64 stripHeight() const;
    qint64 stripTop() const;
    const TQiBThumbnailCache &cache() const { return m_cache; }

    // Asked before missing pages are drawn; while it answers false (the
    // window builds pages or prints) they stay grey and are drawn when the
    // strip is next painted.
    std::function<bool()> MayDraw;
    // A left press on the strip: the page under it, or -1.
    std::function<void(int page)> OnPagePressed;
    // Drawing a page failed (with the reason); no page is drawn again until
    // the strip is laid out again.
    std::function<void(const QString &reason)> OnDrawFailed;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Cell {
        qint64 left = 0, top = 0;
    };
    bool laidOut() const;
    qint64 rowHeight() const;
    qint64 rowCount() const;
    Cell cellOf(int page) const;
    void updateScrollRange();
    // Rounded to a step of the bar: up when scrolling down, so that what is
    // to be shown at the bottom is.
    void scrollTo(qint64 top, bool roundUp);

    TQiBThumbnailCache m_cache;
    // The view put together: the viewport's size.
    tarveno::TBitmap m_band;
    // Strip pixels to a step of the scroll bar (1 unless the strip is
    // taller than the bar counts).
    qint64 m_unit = 1;
    bool m_failed = false;
};
