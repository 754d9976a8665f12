#include "pmxTreeNode.h"

// The drawers of the tree's nodes: the plus/minus box, and the node with its
// rows and the lines of the hierarchy.

#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeRow.h"
#include "pmxVisualContext.h"

#include <algorithm>

using namespace tarveno;

namespace {

constexpr TColor kLineColor = 0x808080;

TPMXTreeGrid *treeGridOf(TPMXDocumentSetup *doc)
{
    return doc ? doc->GetTree() : nullptr;
}

bool chartRowShown(const TPMXGanttRow *r)
{
    return r && r->IsVisible();
}

int drawSubtree(TPMXTreeNode &node, TPMXVisualContext &vc, int line, int level, int &shownBelow);

} // namespace

// ---------------------------------------------------------------------------
// TPMXExpanderDrawer

TPMXExpanderDrawer::TPMXExpanderDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXExpanderDrawer::Draw(TPMXVisualContext &vc)
{
    auto *ex = element();
    TPMXTreeNode *node = ex ? ex->targetNode : nullptr;
    if (centerX == -1 && centerY == -1)
        return true;
    if (!node || node->isTreeRoot() || !node->hasChildren() || !chartRowShown(node->ganttRow()))
        return true;
    const int cx = centerX;
    const int cy = centerY;
    const TRect box{cx - 4, cy - 4, cx + 5, cy + 5};
    vc.FillArea(box, clWhite, bsSolid);
    vc.drawRect(box, psSolid, kLineColor);
    vc.setDrawingColor(kLineColor);
    vc.setPenStyle(psSolid);
    vc.drawLine(cx - 2, cy, cx + 3, cy);
    if (node->collapsed())
        vc.drawLine(cx, cy - 2, cx, cy + 3);
    return true;
}

TPMXGanttObject *TPMXExpanderDrawer::locateObject(int x, int y)
{
    if (centerX == -1 && centerY == -1)
        return nullptr;
    if (std::abs(x - centerX) <= 3 && std::abs(y - centerY) <= 3)
        return target;
    return nullptr;
}

// ---------------------------------------------------------------------------
// TPMXTreeNodeDrawer

TPMXTreeNodeDrawer::TPMXTreeNodeDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXTreeNodeDrawer::Draw(TPMXVisualContext &vc)
{
    descendDrawing(vc, 0, 0);
    return true;
}

int TPMXTreeNodeDrawer::descendDrawing(TPMXVisualContext &vc, int line, int level)
{
    TPMXTreeNode *n = element();
    int shownBelow = 0;
    return n ? drawSubtree(*n, vc, line, level, shownBelow) : line;
}

namespace {

// The walk of descendDrawing over the subtree of `node`; shownBelow: the
// shown lines drawn below the node's own row (0 for a collapsed node).
int drawSubtree(TPMXTreeNode &node, TPMXVisualContext &vc, int line, int level, int &shownBelow)
{
    shownBelow = 0;
    TPMXTreeNode *n = &node;
    TPMXDocumentSetup *doc = n->document();
    TPMXGanttTable *T = n->table();
    if (!doc || !T)
        return line;
    TPMXTreeGrid *grid = treeGridOf(doc);
    const bool lines = grid ? grid->DrawTreeNodeLines() : true;
    const TRect V = vc.getVisibleArea();
    const int x = doc->getVerticalResizePaneSize() + doc->getDocStartX() + doc->getTreeStartX() + (level + 1) * 7 + 4;
    TPMXTreeRow *row = n->row();

    // 1. The own row on the next shown line.
    if (row && chartRowShown(n->ganttRow())) {
        row->setOrder(line);
        row->setNestingOffset(x);
        if (!row->Hidden())
            if (TPMXDrawer *d = row->getDrawer(vtGanttGraph))
                d->Draw(vc);
        ++line;
        if (T->getVisibleRowStartY(line - 1) > V.Bottom)
            return line;
    }
    // 2. The middle of the node's own line.
    const int mid = (T->getVisibleRowStartY(line) + T->getVisibleRowStartY(line - 1)) / 2 - 1;
    TPMXNodeExpander *ex = n->expander();
    // 3. Collapsed: only the box.
    if (n->collapsed()) {
        ex->setPosition(x - 7, mid + 1);
        if (TPMXDrawer *d = ex->getDrawer(vtGanttGraph))
            d->Draw(vc);
        return line;
    }
    // 4. The children. Those whose rows all lie above the scroll position
    // have no shown line: they are skipped without a visit (found by
    // bisection, the children being in index order), so a drawing costs
    // the shown rows, not the rows scrolled past.
    vc.setDrawingColor(kLineColor);
    const int first = n->GetChildrenCount();
    const auto &kids = n->children();
    int begin = 0;
    const int scrolled = T->scrolledLines();
    if (scrolled > 0 && !kids.empty()) {
        int lo = 0;
        int hi = first;
        while (lo < hi) {
            const int m = (lo + hi) / 2;
            if (kids[std::size_t(m)]->getLastIndex() < scrolled)
                lo = m + 1;
            else
                hi = m;
        }
        begin = lo;
    }
    // Children before the last whose rows all end above the row above the
    // visible area's top (a printed page far down the chart) are skipped
    // too, found the same way; their shown lines still count, so the rows
    // below keep their lines. The last child is always walked: its lines
    // end the vertical line drawn below.
    const int topRow = T->firstRowReaching(V.Top) - 1;
    if (topRow > 0 && begin + 1 < first && kids[std::size_t(begin)]->getLastIndex() < topRow) {
        int lo = begin;
        int hi = first - 1;
        while (lo < hi) {
            const int m = (lo + hi) / 2;
            if (kids[std::size_t(m)]->getLastIndex() < topRow)
                lo = m + 1;
            else
                hi = m;
        }
        if (lo > begin && kids[std::size_t(begin)]->row() && kids[std::size_t(lo)]->row()) {
            line += T->visibleRowsBefore(kids[std::size_t(lo)]->row()->rowIndex())
                    - T->visibleRowsBefore(kids[std::size_t(begin)]->row()->rowIndex());
            begin = lo;
        }
    }
    const int startLine = line;
    bool reachedLast = begin >= first;
    // The shown lines below the last child's own row, when it was walked.
    int lastBelow = 0;
    for (int i = begin; i < first; ++i) {
        TPMXTreeNode *c = kids[std::size_t(i)];
        if (T->getVisibleRowStartY(line) >= V.Bottom)
            break;
        if (lines && c->row() && !c->row()->Hidden() && chartRowShown(c->ganttRow())) {
            const int cy = (T->getVisibleRowStartY(line) + T->getVisibleRowStartY(line + 1)) / 2;
            vc.setPenStyle(psDot);
            vc.setDrawingColor(kLineColor);
            vc.drawLine(x - 7, cy, x + 7, cy);
        }
        int childBelow = 0;
        line = drawSubtree(*c, vc, line, level + 1, childBelow);
        if (i == first - 1) {
            reachedLast = true;
            lastBelow = childBelow;
        }
    }
    // 5. The vertical line down to the last child's line, and the box.
    shownBelow = line - startLine;
    if (n->hasChildren()) {
        if (lines) {
            int endY = V.Bottom;
            if (reachedLast) {
                const int g = lastBelow;
                endY = (T->getVisibleRowStartY(line - g) + T->getVisibleRowStartY(line - g - 1)) / 2;
            }
            vc.setPenStyle(psDot);
            vc.setDrawingColor(kLineColor);
            vc.drawLine(x - 7, mid, x - 7, endY);
        }
        if (!row || !row->Hidden()) {
            ex->setPosition(x - 7, mid + 1);
            if (TPMXDrawer *d = ex->getDrawer(vtGanttGraph))
                d->Draw(vc);
        }
    }
    // 6.
    vc.setPenStyle(psSolid);
    return line;
}

} // namespace

TPMXGanttObject *TPMXTreeNodeDrawer::locateObject(int x, int y)
{
    TPMXTreeNode *n = element();
    if (!n)
        return nullptr;
    // On the whole tree only the rows around y can answer (a cell's
    // rectangle reaches one pixel into the next row), so they are found
    // through the table's row offsets instead of a walk; rows stay in
    // index order, cells before expanders, as in the walk.
    if (n->isTreeRoot()) {
        if (TPMXGanttTable *T = n->table()) {
            const int off = y - T->tableStartY();
            std::vector<TPMXTreeRow *> near;
            for (int d : {-1, 0, 1})
                if (TPMXTreeRow *r = n->findRow(off + d))
                    if (std::find(near.begin(), near.end(), r) == near.end())
                        near.push_back(r);
            std::sort(near.begin(), near.end(),
                      [](TPMXTreeRow *a, TPMXTreeRow *b) { return a->rowIndex() < b->rowIndex(); });
            for (TPMXTreeRow *r : near)
                if (TPMXDrawer *d = r->getDrawer(vtGanttGraph))
                    if (TPMXGanttObject *o = d->locateObject(x, y))
                        return o;
            for (TPMXTreeRow *r : near)
                if (TPMXTreeNode *rn = r->node())
                    if (TPMXDrawer *d = rn->expander()->getDrawer(vtGanttGraph))
                        if (TPMXGanttObject *o = d->locateObject(x, y))
                            return o;
            return nullptr;
        }
    }
    if (TPMXTreeRow *r = n->row())
        if (chartRowShown(n->ganttRow()) && !r->Hidden())
            if (TPMXDrawer *d = r->getDrawer(vtGanttGraph))
                if (TPMXGanttObject *o = d->locateObject(x, y))
                    return o;
    for (TPMXTreeNode *c : n->children())
        if (TPMXDrawer *d = c->getDrawer(vtGanttGraph))
            if (TPMXGanttObject *o = d->locateObject(x, y))
                return o;
    if (TPMXDrawer *d = n->expander()->getDrawer(vtGanttGraph))
        return d->locateObject(x, y);
    return nullptr;
}
