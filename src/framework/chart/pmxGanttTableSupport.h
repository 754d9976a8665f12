#pragma once

// What the units of the Gantt table share (pmxGanttTable.cpp,
// pmxGanttTableRows.cpp, pmxGanttTablePert.cpp): the row geometry, the PERT
// placement and a few lookups of PERT nodes and connections. Internal to
// them.

#include "PageMapping.h"
#include "pmxBarConnection.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxPertBarSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace pmxtable {

// (width, height) of PERT settings; (0, 0) for none.
inline tarveno::TPoint pertSettingsSize(const TPMXGanttObject *settings)
{
    const auto *s = dynamic_cast<const TPMXPertBarSettings *>(settings);
    return s ? tarveno::TPoint{s->width(), s->height()} : tarveno::TPoint{0, 0};
}

// The ends and the direction flag of a connection between PERT nodes.
inline TPMXGanttBar *fromNode(TPMXBarConnection *c) { return c->getFromBar(); }
inline TPMXGanttBar *toNode(TPMXBarConnection *c) { return c->getToBar(); }
inline bool twoWay(TPMXBarConnection *c) { return c->getConnType() != 0; }
inline void setTwoWay(TPMXBarConnection *c, bool on) { c->setConnType(on ? 1 : 0); }
inline void setEnds(TPMXBarConnection *c, TPMXGanttBar *from, TPMXGanttBar *to)
{
    c->setFromBar(from);
    c->setToBar(to);
}

inline TPMXGanttObject *asObject(TPMXBarConnection *c)
{
    return c;
}


} // namespace pmxtable

// ---------------------------------------------------------------------------
// Row geometry: Fenwick trees over the displayed heights (visible height, 0
// for a tree-hidden row) and over the visible flags.
struct TPMXGanttTable::TGeometry {
    bool dirty = true;
    int n = 0;
    std::vector<qint64> heightTree;  // 1-based
    std::vector<int> visTree;        // 1-based
    std::vector<int> height;         // per row
    std::vector<char> vis;           // per row

    static int lowbit(int i) { return i & -i; }

    void build(const TPMXGanttTable &t)
    {
        n = t.countRows();
        // Mapped in one step: after a load the tables are fresh memory
        // (PageMapping.h).
        tarveno::AssignMapped(height, std::size_t(n), 0);
        tarveno::AssignMapped(vis, std::size_t(n), char(0));
        tarveno::AssignMapped(heightTree, std::size_t(n) + 1, qint64(0));
        tarveno::AssignMapped(visTree, std::size_t(n) + 1, 0);
        for (int i = 0; i < n; ++i) {
            height[std::size_t(i)] = t.rowDisplayedHeight(i);
            vis[std::size_t(i)] = t.FRows[std::size_t(i)]->IsVisible() ? 1 : 0;
            heightTree[std::size_t(i) + 1] += height[std::size_t(i)];
            visTree[std::size_t(i) + 1] += vis[std::size_t(i)];
        }
        for (int i = 1; i <= n; ++i) {
            const int j = i + lowbit(i);
            if (j <= n) {
                heightTree[std::size_t(j)] += heightTree[std::size_t(i)];
                visTree[std::size_t(j)] += visTree[std::size_t(i)];
            }
        }
        dirty = false;
    }

    void update(int row, int newHeight, bool newVis)
    {
        const qint64 dh = qint64(newHeight) - height[std::size_t(row)];
        const int dv = (newVis ? 1 : 0) - vis[std::size_t(row)];
        height[std::size_t(row)] = newHeight;
        vis[std::size_t(row)] = newVis ? 1 : 0;
        for (int i = row + 1; i <= n; i += lowbit(i)) {
            heightTree[std::size_t(i)] += dh;
            visTree[std::size_t(i)] += dv;
        }
    }

    // Sum over rows 0 .. k - 1.
    qint64 heightPrefix(int k) const
    {
        k = std::clamp(k, 0, n);
        qint64 s = 0;
        for (int i = k; i > 0; i -= lowbit(i))
            s += heightTree[std::size_t(i)];
        return s;
    }
    int visPrefix(int k) const
    {
        k = std::clamp(k, 0, n);
        int s = 0;
        for (int i = k; i > 0; i -= lowbit(i))
            s += visTree[std::size_t(i)];
        return s;
    }
    int visTotal() const { return visPrefix(n); }

    // The largest k in 0 .. n with prefix(k) <= target (values are >= 0).
    template <class V>
    static int lastAtMost(const std::vector<V> &tree, int n, qint64 target)
    {
        if (target < 0)
            return -1;
        int pos = 0;
        int step = 1;
        while (step * 2 <= n)
            step *= 2;
        for (; step > 0; step /= 2) {
            const int next = pos + step;
            if (next <= n && qint64(tree[std::size_t(next)]) <= target) {
                pos = next;
                target -= tree[std::size_t(next)];
            }
        }
        return pos;
    }
    int heightLastAtMost(qint64 target) const { return lastAtMost(heightTree, n, target); }
    // The smallest k with visPrefix(k) >= m (m >= 1); n + 1 when none.
    int visFirstReaching(int m) const { return lastAtMost(visTree, n, m - 1) + 1; }
};

// ---------------------------------------------------------------------------
// PERT placement: every listed row's node box in one array (a row finds its
// entry through FPertSlot), and over it the cell grid of the search: for
// each cell of shells 0 .. B - 1 the number of boxes meeting it, and for
// each shell the number of its cells met, so that the first shell with a
// free cell is found without reading the full ones. The answer does not
// depend on B (it is the first free cell in shell order), so the grid
// grows only when a search finds its square full.
struct TPMXGanttTable::TPertPlaces {
    // A row's place in the network: its node's box, or a free entry.
    struct Entry {
        TPMXGanttRow *row = nullptr;  // none: a free entry
        tarveno::TRect box;                    // empty: meets no cell
        bool tracked = true;
    };
    // A new table lists no rows, and so mirrors them.
    bool valid = true;
    std::vector<Entry> entries;
    std::vector<std::int32_t> freeEntries;
    qint64 rows = 0;       // entries with a row
    qint64 boxes = 0;      // non-empty boxes
    qint64 untracked = 0;  // entries whose changes may miss the table

    bool gridValid = false;
    int w = 1;
    int h = 1;
    int B = 0;
    // Boxes meeting each cell, B x B, row-major; a byte a cell keeps the
    // grid small (few fresh pages), and the rare count from 255 on is kept
    // in `deepCover`.
    std::vector<std::uint8_t> cover;
    std::unordered_map<std::size_t, std::uint32_t> deepCover;
    std::vector<std::uint32_t> shellUsed;  // B

    static qint64 floorDiv(qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

    // Adds or removes a non-empty box's cells: c with c*w < Right and
    // c*w + w > Left, likewise for the rows, within the square.
    void mark(const tarveno::TRect &b, bool add)
    {
        const qint64 c0 = std::max<qint64>(0, floorDiv(b.Left, w));
        const qint64 c1 = std::min<qint64>(B - 1, floorDiv(qint64(b.Right) - 1, w));
        const qint64 r0 = std::max<qint64>(0, floorDiv(b.Top, h));
        const qint64 r1 = std::min<qint64>(B - 1, floorDiv(qint64(b.Bottom) - 1, h));
        for (qint64 r = r0; r <= r1; ++r) {
            const std::size_t line = std::size_t(r) * std::size_t(B);
            for (qint64 c = c0; c <= c1; ++c) {
                std::uint8_t &n = cover[line + std::size_t(c)];
                if (add) {
                    if (n == 0)
                        ++shellUsed[std::size_t(std::max(r, c))];
                    if (n < kDeep)
                        ++n;
                    else
                        ++deepCover[line + std::size_t(c)];
                } else if (n == kDeep) {
                    auto it = deepCover.find(line + std::size_t(c));
                    if (it == deepCover.end())
                        --n;
                    else if (--it->second == 0)
                        deepCover.erase(it);
                } else if (--n == 0) {
                    --shellUsed[std::size_t(std::max(r, c))];
                }
            }
        }
    }
    static constexpr std::uint8_t kDeep = 255;

    void buildGrid(int cw, int ch, int side)
    {
        w = cw;
        h = ch;
        B = side;
        cover.assign(std::size_t(B) * std::size_t(B), 0);
        deepCover.clear();
        shellUsed.assign(std::size_t(B), 0);
        for (const Entry &s : entries)
            if (!s.box.IsEmpty())
                mark(s.box, true);
        gridValid = true;
    }

    void setBox(Entry &s, const tarveno::TRect &box, bool tracked)
    {
        if (!s.box.IsEmpty()) {
            --boxes;
            if (gridValid)
                mark(s.box, false);
        }
        if (!s.tracked)
            --untracked;
        s.box = box;
        s.tracked = tracked;
        if (!box.IsEmpty()) {
            ++boxes;
            if (gridValid)
                mark(box, true);
        }
        if (!tracked)
            ++untracked;
    }

    bool holds(const TPMXGanttRow *row, std::int32_t k) const
    {
        return k >= 0 && std::size_t(k) < entries.size() && entries[std::size_t(k)].row == row;
    }
};
