/*
 * Holds page images in a map and the order of their use in a list. draw moves the held pages to
 * the front of the list, has the grid's engine draw the others, and then trims from the back. The
 * map and the list must name the same pages at every step, as each map entry keeps an iterator to
 * its list node.
 */
#include "QiBThumbnailCache.h"

#include "Canvas.h"
#include "QiBPreviewGrid.h"
#include "QiBPrintContext.h"
#include "QiBPrintOptions.h"

#include <algorithm>

using namespace tarveno;

TQiBThumbnailCache::TQiBThumbnailCache(qsizetype maxBytes) : m_maxBytes(std::max<qsizetype>(maxBytes, 0)) {}

TQiBThumbnailCache::~TQiBThumbnailCache() = default;

void TQiBThumbnailCache::setGrid(TQiBPreviewGrid *grid)
{
    m_grid = grid;
    clear();
}

void TQiBThumbnailCache::clear()
{
    m_images.clear();
    m_uses.clear();
}

const TBitmap *TQiBThumbnailCache::image(int page) const
{
    const auto it = m_images.find(page);
    return it == m_images.end() ? nullptr : it->second.image.get();
}

qsizetype TQiBThumbnailCache::bytes() const
{
    qsizetype sum = 0;
    for (const auto &[page, entry] : m_images)
        sum += entry.image->Image().sizeInBytes();
    return sum;
}

void TQiBThumbnailCache::touch(int page)
{
    Entry &e = m_images.at(page);
    // splice relinks the node without invalidating iterators, so e.use stays valid after the move.
    m_uses.splice(m_uses.begin(), m_uses, e.use);
}

void TQiBThumbnailCache::draw(const std::vector<int> &pages)
{
    if (!m_grid)
        return;
    std::vector<int> missing;
    for (int page : pages) {
        if (m_images.count(page))
            touch(page);
        else if (std::find(missing.begin(), missing.end(), page) == missing.end())
            missing.push_back(page);
    }
    if (!missing.empty()) {
        TQiBGraphPreview &e = m_grid->engine();
        const int W = std::max(1, m_grid->arrangement().pageWidth()), H = std::max(1, m_grid->arrangement().pageHeight());
        const TPixelFormat format = e.PrintPreview()->PrintOptions().PixelFormat();
        const bool ownSpan = !e.inPagesPreview();
        if (ownSpan)
            e.startPagesPreview(QiBScreenMetrics());
        // Closes the span on leaving the block, also when drawing a page throws. It closes only a
        // span opened here; one that the engine already had open is left to its opener.
        struct End {
            TQiBGraphPreview &e;
            bool own;
            ~End()
            {
                if (own)
                    e.endPagesPreview();
            }
        } end{e, ownSpan};
        for (int page : missing) {
            if (page < 1 || page > e.GetPagesCount())
                continue;
            auto image = std::make_unique<TBitmap>(W, H, format);
            e.GetSinglePagePreview(page, image->Canvas(), 0, 0);
            image->Canvas().Release();
            // The list node comes first because the entry stores the iterator to it.
            m_uses.push_front(page);
            m_images.emplace(page, Entry{std::move(image), m_uses.begin()});
        }
    }
    trim(pages.size());
}

void TQiBThumbnailCache::trim(std::size_t keep)
{
    if (m_images.empty())
        return;
    // One image's size stands for all, so clear must be called when the cell size changes. With 64
    // MiB and images of 224,000 bytes the bound is 299 images, unless the draw asked for more
    // pages than that. The latest pages are at the front of the list, so erasing from the back
    // does not reach them.
    const qsizetype each = std::max<qsizetype>(1, m_images.begin()->second.image->Image().sizeInBytes());
    const std::size_t bound = std::max<std::size_t>(keep, std::size_t(m_maxBytes / each));
    while (m_images.size() > bound) {
        m_images.erase(m_uses.back());
        m_uses.pop_back();
    }
}
