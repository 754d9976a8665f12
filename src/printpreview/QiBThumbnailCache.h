#pragma once

#include "tarveno_export.h"
// The thumbnails of a page grid, drawn a page at a time and kept in a
// bounded cache, so that what a strip of thumbnails holds does not grow
// with the page count: at most about MaxBytes of page images, and never
// fewer than the pages of the latest draw (the pages in view), the page
// asked for least recently going first.
//
// A page is drawn by the grid's engine (GetSinglePagePreview) at its zoom,
// into an image of the grid's cell size (the grid has been laid out) in the
// options' pixel format. The pages missing from one draw are drawn in one
// span of the engine (print state), or in the engine's span when one is
// open.
//
// Nothing here is owned but the images. User-interface thread only.

#include "Graphics.h"

#include <QtGlobal>

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class TQiBPreviewGrid;

class TARVENO_EXPORT TQiBThumbnailCache {
public:
    static constexpr qsizetype DefaultMaxBytes = qsizetype(64) << 20;

    explicit TQiBThumbnailCache(qsizetype maxBytes = DefaultMaxBytes);
    ~TQiBThumbnailCache();
    TQiBThumbnailCache(const TQiBThumbnailCache &) = delete;
    TQiBThumbnailCache &operator=(const TQiBThumbnailCache &) = delete;

    // The grid whose pages are drawn (not owned; nullptr for none); drops
    // every image.
    void setGrid(TQiBPreviewGrid *grid);
    TQiBPreviewGrid *grid() const { return m_grid; }
    // Drops every image (the pages or their layout have changed).
    void clear();

    // Makes sure these pages are held, drawing those that are not; then
    // drops images beyond the bound, never one of these. An error of the
    // drawing reaches the caller; the pages drawn before it are kept.
    void draw(const std::vector<int> &pages);
    // The page's image; nullptr when it is not held.
    const tarveno::TBitmap *image(int page) const;

    int count() const { return int(m_images.size()); }
    qsizetype bytes() const;
    qsizetype maxBytes() const { return m_maxBytes; }

private:
    struct Entry {
        std::unique_ptr<tarveno::TBitmap> image;
        std::list<int>::iterator use;
    };
    void touch(int page);
    void trim(std::size_t keep);

    TQiBPreviewGrid *m_grid = nullptr;
    qsizetype m_maxBytes;
    std::unordered_map<int, Entry> m_images;
    // The pages held, the one asked for most recently first.
    std::list<int> m_uses;
};
