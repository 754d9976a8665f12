/*
 * Keeps the outline of a plan as a tree of nodes, each with at most one row and an ordered list of
 * children, in step with the chart's flat table, where chart row i belongs to the tree row
 * numbered i in depth-first order. The root holds a flat list of the nodes by row index; setRow,
 * setChildren, addChild and deleteChild mark it invalid, and setIndexes(0) on the root makes it
 * current again. Lookups use that list while it is valid and otherwise walk the tree. Sorting,
 * restoring and applying an order go through rearrange, which moves the chart rows along,
 * renumbers and refreshes their flags.
 */
#include "pmxTreeNode.h"

#include <algorithm>
#include <unordered_map>

#include <QVarLengthArray>

#include "pmxCommon.h"
#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeRow.h"
#include "pmxVisualContext.h"

using namespace tarveno;

namespace {

bool chartRowShown(const TPMXGanttRow *r)
{
    return r && r->IsVisible();
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXNodeExpander

PMX_PUBLISHED(TPMXNodeExpander, TPMXHaloEntity)

TPMXNodeExpander::TPMXNodeExpander(TPMXTreeNode *node) : targetNode(node)
{
    setDrawer(std::make_unique<TPMXExpanderDrawer>(this));
    setParent(node);
}

TPMXNodeExpander::~TPMXNodeExpander() = default;

TPMXHandleRequest TPMXNodeExpander::clickRequest(int, int, int)
{
    if (!targetNode)
        return {};
    return pmxhandle::Collapse{targetNode};
}

TPMXHandleRequest TPMXNodeExpander::moveRequest(int, int, int keys, int x, int y)
{
    // The arguments go over in another order, which has no effect because clickRequest uses none
    // of them.
    return clickRequest(x, y, keys);
}

void TPMXNodeExpander::setPosition(int cx, int cy)
{
    auto *d = static_cast<TPMXExpanderDrawer *>(FDrawer.get());
    int limit = 0;
    if (TPMXDocumentSetup *doc = targetNode ? targetNode->document() : nullptr)
        limit = doc->getDocStartX() + doc->getVerticalResizePaneSize();
    // The centre may lie up to 4 left of the limit: with a limit of 50, cx 46 is kept, while cx 45
    // sets the centre to (-1, -1). Without a document the limit is 0.
    if (cx + 4 >= limit) {
        d->centerX = cx;
        d->centerY = cy;
    } else {
        d->centerX = -1;
        d->centerY = -1;
    }
}

int TPMXNodeExpander::centerX() const
{
    return static_cast<TPMXExpanderDrawer *>(FDrawer.get())->centerX;
}

int TPMXNodeExpander::centerY() const
{
    return static_cast<TPMXExpanderDrawer *>(FDrawer.get())->centerY;
}

// ---------------------------------------------------------------------------
// TPMXTreeNode

PMX_PUBLISHED(TPMXTreeNode, TPMXGanttObject,
              pmxProperty("collapsed", &TPMXTreeNode::collapsed, &TPMXTreeNode::setCollapsed),
              pmxProperty("numberCont", &TPMXTreeNode::numberCont),
              pmxProperty("numberHierchy", &TPMXTreeNode::numberHierchy),
              pmxProperty("childrenCount", &TPMXTreeNode::childrenCount),
              pmxProperty("ParentIndex", &TPMXTreeNode::ParentIndex))

std::unique_ptr<TPMXDrawer> TPMXTreeNode::newDrawer(TPMXViewType view) const
{
    auto *self = const_cast<TPMXTreeNode *>(this);
    if (view == vtPertGraph)
        return nullptr;
    return std::make_unique<TPMXTreeNodeDrawer>(self);
}

TPMXTreeNode::TPMXTreeNode()
{
    setDrawerWhenWanted(vtGanttGraph);
    setPersistence(std::make_unique<TPMXTreeNodePersistence>());
}

TPMXTreeNode::TPMXTreeNode(TPMXTreeRow *row) : TPMXTreeNode()
{
    FCollapsed = false;
    setRow(row);
}

TPMXTreeNode::~TPMXTreeNode() = default;

void TPMXTreeNode::setRow(TPMXTreeRow *row)
{
    FRow = row;
    if (row)
        row->setParent(this);
    // Gaining or losing a row shifts the index of each row after this node, so the root's list no
    // longer fits.
    invalidateIndexCache();
}

// Replaces the whole list. Null entries are left out, so later ones move up: {a, null, b} puts a
// at 0 and b at 1.
void TPMXTreeNode::setChildren(const TPMXTreeNodeList &list)
{
    Fchildren.clear();
    for (TPMXTreeNode *n : list) {
        if (!n)
            continue;
        adopt(n);
        Fchildren.push_back(n);
    }
    invalidateIndexCache();
}

void TPMXTreeNode::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTreeNodePersistence::typeId());
    if (FRow) {
        const QString id = FRow->getUID();
        ds.setStrProperty(objID, QStringLiteral("row"), id);
        factory.saveObject(id, ds, FRow);
    } else {
        // doLoad takes this same word as "no row", and a missing key reads as it too.
        ds.setStrProperty(objID, QStringLiteral("row"), QStringLiteral("empty"));
    }
    if (!Fchildren.empty())
        factory.saveObjectList(objID, QStringLiteral("children"), ds, Fchildren);
    ds.setBoolProperty(objID, QStringLiteral("collapsed"), FCollapsed);
}

// ---- numbering and lookups ----------------------------------------------------

void TPMXTreeNode::setParent(TPMXGanttObject *Value)
{
    TPMXGanttObject::setParent(Value);
    // Value may be an object of another class, so the typed pointer is dropped here; adopt, which
    // knows that the parent is a node, sets both.
    FParentNode = nullptr;
}

void TPMXTreeNode::adopt(TPMXTreeNode *child)
{
    child->TPMXGanttObject::setParent(this);
    child->FParentNode = this;
}

TPMXTreeNode *TPMXTreeNode::treeRoot() const
{
    const TPMXTreeNode *n = this;
    while (TPMXTreeNode *p = n->parentNode())
        n = p;
    return const_cast<TPMXTreeNode *>(n);
}

TPMXNodeExpander *TPMXTreeNode::expander() const
{
    // Made on first use and then kept, which is why a const method can create it.
    if (!FExpander)
        FExpander = std::make_unique<TPMXNodeExpander>(const_cast<TPMXTreeNode *>(this));
    return FExpander.get();
}

const TPMXTreeNodeList &TPMXTreeNode::byIndex() const
{
    static const TPMXTreeNodeList none;
    return FByIndex ? *FByIndex : none;
}

void TPMXTreeNode::invalidateIndexCache()
{
    // Only the flag falls. The list keeps its old pointers until the root is numbered again, so
    // code that reads byIndex has to check the flag first.
    treeRoot()->FByIndexValid = false;
}

bool TPMXTreeNode::indexCacheValid() const
{
    return treeRoot()->FByIndexValid;
}

// Numbers this node's subtree in depth-first order and answers the index after its last row: three
// rows numbered from 0 give 3. Called on the root it rebuilds the flat list, called further down
// it leaves the list's valid flag as it was.
int TPMXTreeNode::setIndexes(int startingIndex)
{
    int s = startingIndex;
    TPMXTreeNode *root = treeRoot();
    const bool fromRoot = root == this;
    if (fromRoot) {
        if (!FByIndex)
            FByIndex = std::make_unique<TPMXTreeNodeList>();
        FByIndex->clear();
    }
    renumberFrom(startingIndex, s);
    // List position and row index agree only when counting starts at 0. Started at 5, the first
    // row has index 5 but sits at position 0, so the lookups must not use the list.
    if (fromRoot)
        FByIndexValid = startingIndex == 0;
    return s;
}

// Numbers this node (its position among its parent's children is found
// once here) and its subtree. The hierarchical number of a child is its
// parent's followed by its 1-based position.
void TPMXTreeNode::renumberFrom(int, int &s)
{
    TPMXTreeNode *root = treeRoot();
    const bool rootCache = root == this || root->FByIndexValid;
    struct Walker {
        TPMXTreeNode *root;
        bool rebuild;
        bool patch;
        void visit(TPMXTreeNode *n, int position, int &s)
        {
            if (n->FRow) {
                n->FRow->setRowIndex(s);
                if (rebuild) {
                    root->FByIndex->push_back(n);
                } else if (patch && s >= 0 && std::size_t(s) < root->byIndex().size()) {
                    (*root->FByIndex)[std::size_t(s)] = n;
                }
                // Counting up between the two assignments makes the row index 0-based and the
                // shown number 1-based: the row with index 4 gets number 5.
                ++s;
                n->FNumbered = true;
                n->FNumber = s;
                n->FPosition = position + 1;
            } else {
                n->FNumbered = false;
            }
            for (std::size_t i = 0; i < n->Fchildren.size(); ++i)
                visit(n->Fchildren[i], int(i), s);
            // By now s is one past the last row of the subtree. If the subtree has no row, FLast
            // ends up one below the index it started with.
            n->FLast = s - 1;
        }
    };
    const bool rebuild = root == this;
    // Rebuilding appends to the list that setIndexes has just cleared. Patching overwrites entries
    // of a list that is still valid, which is right only while the subtree holds as many rows as
    // before, as after a swap. With neither, only the nodes' and rows' own numbers change.
    Walker w{root, rebuild, !rebuild && rootCache};
    TPMXTreeNode *p = parentNode();
    // A root counts as the first at its level, so a root with a row gets place 1.
    const int position = p ? p->childIndex(this) : 0;
    w.visit(this, position, s);
}

QString TPMXTreeNode::numberCont() const
{
    if (!FNumbered)
        return QString();
    return QString::number(FNumber) + QLatin1Char('.');
}

// The parent's hierarchical number followed by the node's place. A parent
// renumbered renumbers its subtree, so the parent's current number is the
// one the node was given; a parent without one (no row, or none) adds
// nothing, and nor do the nodes above it.
QString TPMXTreeNode::numberHierchy() const
{
    if (!FNumbered)
        return QString();
    QVarLengthArray<std::int32_t, 16> places;
    // Places are gathered from the node upwards and read backwards below. The third child of a
    // second child, under a root without a row, gathers 3, 2 and gives "2.3.".
    for (const TPMXTreeNode *n = this; n && n->FNumbered; n = n->parentNode())
        places.push_back(n->FPosition);
    QString out;
    out.reserve(places.size() * 4);
    for (qsizetype i = places.size(); i-- > 0;) {
        out += QString::number(places[i]);
        out += QLatin1Char('.');
    }
    return out;
}

bool TPMXTreeNode::indexesCurrent() const
{
    // A node numbered as a root and attached below another since keeps the
    // flag: only a root's counts.
    return FByIndexValid && !parentNode();
}

int TPMXTreeNode::getLastIndex() const
{
    // The root's list holds every row: its last is the last index.
    if (indexesCurrent())
        return int(byIndex().size()) - 1;
    const TPMXTreeNode *n = this;
    while (!n->Fchildren.empty())
        n = n->Fchildren.back();
    if (n->FRow)
        return n->FRow->rowIndex();
    return -1;
}

int TPMXTreeNode::rowsCount() const
{
    // An empty root without a row has last index -1, which gives 0 rows here.
    return treeRoot()->getLastIndex() + 1;
}

// i counts the rows still to pass, and being a reference it carries on from one sibling to the
// next. With i = 2 on a node with a row and two leaves with rows, the node leaves 1, the first
// leaf leaves 0 and the second leaf is the answer.
TPMXTreeNode *TPMXTreeNode::walkFind(int &i)
{
    if (FRow) {
        if (i == 0)
            return this;
        --i;
    }
    for (TPMXTreeNode *c : Fchildren) {
        if (TPMXTreeNode *r = c->walkFind(i))
            return r;
    }
    return nullptr;
}

TPMXTreeNode *TPMXTreeNode::findNodeByIndex(int i)
{
    if (i < 0)
        return nullptr;
    TPMXTreeNode *root = treeRoot();
    if (root->FByIndexValid) {
        const int base = FRow ? FRow->rowIndex() : 0;
        const int last = getLastIndex();
        // i is relative to this node, and the last index keeps the answer inside its subtree. For
        // a node whose row is 5 and whose last index is 8, i = 3 gives row 8 and i = 4 gives
        // nullptr.
        const int g = base + i;
        if (g > last || g < 0 || std::size_t(g) >= root->byIndex().size())
            return nullptr;
        return root->byIndex()[std::size_t(g)];
    }
    return walkFind(i);
}

TPMXTreeRow *TPMXTreeNode::getRow(int distance)
{
    TPMXTreeNode *n = findNodeByIndex(distance);
    return n ? n->FRow : nullptr;
}

int TPMXTreeNode::getRowLevel(int i)
{
    TPMXTreeNode *n = findNodeByIndex(i);
    if (!n)
        return -1;
    int level = 0;
    // Each step up counts, also over nodes without a row, unlike in level(). The node itself is
    // level 0, its child 1, its grandchild 2.
    while (n && n != this) {
        n = n->parentNode();
        ++level;
    }
    return n ? level : -1;
}

TPMXTreeRow *TPMXTreeNode::walkFindRow(int &y)
{
    if (FRow) {
        int h = 0;
        TPMXGanttRow *gr = ganttRow();
        if (chartRowShown(gr) && !FRow->Hidden())
            h = gr->Height();
        y -= h;
        // y is what is left after taking off the heights so far. With rows of 20 and 30, y = 20
        // ends at the first row, and y = 25 leaves 5 and ends at the second. A row that is not
        // shown takes off nothing, so it cannot be the answer while y is above 0.
        if (y <= 0)
            return FRow;
    }
    for (TPMXTreeNode *c : Fchildren)
        if (TPMXTreeRow *r = c->walkFindRow(y))
            return r;
    return nullptr;
}

TPMXTreeRow *TPMXTreeNode::findRow(int y)
{
    if (y <= 0)
        return nullptr;
    // On the whole tree the table's cumulative heights answer in log time:
    // rows above the scroll position are not shown (the table and this unit
    // keep their visible flags so) and take no height, and
    // filtered rows take none either (the table asks the chart rows' hidden
    // flags, which the tree rows keep), so band (start, start + h] of the
    // walk is band [start, start + h) of the table at y - 1.
    TPMXGanttTable *t = table();
    // The table answers with a position of its own, which is a tree row index only while the
    // numbers are current and both sides have equally many rows. Otherwise the walk decides.
    if (t && isTreeRoot() && indexCacheValid() && t->countRows() == rowsCount()) {
        const int k = t->rowAtY(t->tableStartY() + y - 1);
        return k < 0 ? nullptr : getRow(k);
    }
    return walkFindRow(y);
}

// Counts the nodes with a row from this one up to the root, this one included: a node with a row
// directly below a root without one is at level 1.
int TPMXTreeNode::level() const
{
    int n = 0;
    for (const TPMXTreeNode *p = this; p; p = p->parentNode())
        if (p->FRow)
            ++n;
    return n;
}

int TPMXTreeNode::height() const
{
    int deepest = 0;
    // Each entry pairs a node with the number of rows above it inside this subtree. A list of its
    // own replaces recursion, so the call depth does not grow with the depth of the tree.
    std::vector<std::pair<const TPMXTreeNode *, int>> pending{{this, 0}};
    while (!pending.empty()) {
        const auto [n, above] = pending.back();
        pending.pop_back();
        const int here = above + (n->FRow ? 1 : 0);
        deepest = std::max(deepest, here);
        for (const TPMXTreeNode *c : n->Fchildren)
            if (c)
                pending.emplace_back(c, here);
    }
    return deepest;
}

bool TPMXTreeNode::hasRoomFor(const TPMXTreeNode *node) const
{
    // Both counts leave out nodes without a row, so they add up to the level of the deepest new
    // row. A node at level 3 takes a subtree of height maxDepth - 3 at most.
    return !node || level() + node->height() <= maxDepth;
}

int TPMXTreeNode::childIndex(const TPMXTreeNode *child) const
{
    auto it = std::find(Fchildren.begin(), Fchildren.end(), child);
    return it == Fchildren.end() ? -1 : int(it - Fchildren.begin());
}

TPMXTreeNode *TPMXTreeNode::GetChild(int i) const
{
    if (i < 0 || i >= int(Fchildren.size()))
        return nullptr;
    return Fchildren[std::size_t(i)];
}

int TPMXTreeNode::GetParentIndex() const
{
    // The answer is the row index of the parent, not a position among siblings; -1 also when the
    // parent has no row.
    TPMXTreeNode *p = parentNode();
    if (!p || !p->FRow)
        return -1;
    return p->FRow->rowIndex();
}

void TPMXTreeNode::collectChildren(TPMXTreeRowList &list)
{
    // The node's own row comes first, then the children's, the same depth-first order in which
    // renumberFrom gives out the indexes. rearrange relies on this to match rows by position.
    if (FRow)
        list.push_back(FRow);
    for (TPMXTreeNode *c : Fchildren)
        c->collectChildren(list);
}

// ---- collapsing and visibility ----------------------------------------------------

void TPMXTreeNode::setCollapsed(bool value)
{
    FCollapsed = value;
    // A node under a collapsed ancestor stays hidden: its own flag only
    // decides what its children show once the ancestors are expanded.
    bool shown = true;
    for (TPMXTreeNode *p = parentNode(); p; p = p->parentNode())
        if (p->FCollapsed) {
            shown = false;
            break;
        }
    setVisible(shown);
}

void TPMXTreeNode::setVisible(bool visible)
{
    if (FRow) {
        TPMXGanttTable *t = table();
        TPMXGanttRow *gr = ganttRow();
        if (gr && t) {
            const int idx = FRow->rowIndex();
            gr->setCollapsed(!visible);
            // Visible means "not scrolled away": a row below the last shown
            // one must show again when its group opens.
            gr->setVisible(idx >= t->scrolledLines());
            // A row shown above the scroll position pulls the scroll back to itself: with 10 lines
            // scrolled away, showing row 7 scrolls to 7.
            if (visible && idx < t->scrolledLines())
                t->SetScrolledLines(idx);
        }
        // At (0, 0) setPosition puts the centre at (-1, -1) whenever its limit is above 4.
        if (!visible)
            expander()->setPosition(0, 0);
    }
    // A node's own flag affects only what is below it. Opening an outer group therefore leaves the
    // rows of a still collapsed inner group hidden.
    for (TPMXTreeNode *c : Fchildren)
        c->setVisible(visible && !FCollapsed);
}

// ---- structure ---------------------------------------------------------------------

bool TPMXTreeNode::addChild(TPMXTreeNode *node, int index)
{
    if (!node)
        return false;
    const int count = int(Fchildren.size());
    // An index past the end is cut back and a negative one appends: with three children, both 9
    // and -1 put the node at position 3.
    if (index > count)
        index = count;
    if (index < 0)
        Fchildren.push_back(node);
    else
        Fchildren.insert(Fchildren.begin() + index, node);
    // A saved order lists the children as they were before this change, so it is given up.
    treeRoot()->clearSavedOrder();
    adopt(node);
    // Only the tree side changes here: the chart's table is not touched, and the rows keep their
    // old indexes until setIndexes runs.
    invalidateIndexCache();
    return true;
}

bool TPMXTreeNode::deleteChild(TPMXTreeNode *node)
{
    auto it = std::find(Fchildren.begin(), Fchildren.end(), node);
    treeRoot()->clearSavedOrder();
    if (it == Fchildren.end())
        return false;
    // The node only leaves the list; it is neither destroyed nor given another parent here.
    Fchildren.erase(it);
    invalidateIndexCache();
    return true;
}

void TPMXTreeNode::swapChildren(int a, int b)
{
    const int count = int(Fchildren.size());
    if (a == b || a < 0 || b < 0 || a >= count || b >= count)
        return;
    // Read before the swap, so that the renumbering below starts where this node started.
    const int restart = FRow ? FRow->rowIndex() : 0;
    TPMXTreeNode *c1 = Fchildren[std::size_t(a)];
    TPMXTreeNode *c2 = Fchildren[std::size_t(b)];
    TPMXGanttTable *t = table();
    if (t && c1->FRow && c2->FRow) {
        const int s1 = c1->FRow->rowIndex();
        const int e1 = c1->getLastIndex();
        const int s2 = c2->FRow->rowIndex();
        const int e2 = c2->getLastIndex();
        // Has to run before the renumbering, since the ranges are in the old indexes. Each range
        // covers a child with its whole subtree: a child at 2 with two rows below it is 2 to 4. A
        // range outside the table leaves the chart as it is.
        if (s1 >= 0 && s2 >= 0 && std::max(e1, e2) < t->countRows())
            t->swapSequences(s1, e1, s2, e2);
    }
    swapListElements(Fchildren, a, b);
    // A swap does not change how many rows the subtree has, so the indexes after it still hold and
    // renumbering from here is enough.
    setIndexes(restart);
}

void TPMXTreeNode::swapChildren(TPMXTreeNode *child1, TPMXTreeNode *child2)
{
    const int a = childIndex(child1);
    const int b = childIndex(child2);
    if (a < 0 || b < 0)
        return;
    swapChildren(a, b);
}

// ---- sorting and saved orders ----------------------------------------------------------

TPMXTreeSortOrder::TPMXTreeSortOrder(const TPMXTreeNodeList &siblings, int column, const TPMXClassInfo *columnKind)
    : FColumn(column), FKind(columnKind)
{
    // Without a kind from the column, the first sibling that has a cell there decides it, and
    // cells of other kinds then count as not comparable.
    if (FKind)
        return;
    for (TPMXTreeNode *n : siblings)
        if (TPMXTreeCell *c = n && n->row() ? n->row()->getCell(column) : nullptr) {
            FKind = c->sortKind();
            return;
        }
}

TPMXTreeCell *TPMXTreeSortOrder::comparableCell(TPMXTreeNode *node) const
{
    TPMXTreeCell *c = node && node->row() ? node->row()->getCell(FColumn) : nullptr;
    // nullptr stands for a missing cell as well as for one of another kind; the sort treats both
    // alike.
    return c && FKind && c->sortKind() == FKind ? c : nullptr;
}

bool TPMXTreeSortOrder::operator()(TPMXTreeNode *a, TPMXTreeNode *b) const
{
    TPMXTreeCell *ca = comparableCell(a);
    if (!ca)
        return false;
    TPMXTreeCell *cb = comparableCell(b);
    // A comparable cell comes before a node without one, and a node without one is less than
    // nothing. Such nodes thus gather at the end and count as equal among themselves, as the sort
    // needs for a consistent order.
    return !cb || ca->lessThan(cb);
}

void TPMXTreeNode::sortChildrenLists(int column, int order, const TPMXClassInfo *columnKind)
{
    if (Fchildren.size() > 1) {
        const TPMXTreeSortOrder less(Fchildren, column, columnKind);
        // Stable, so siblings without a comparable cell keep their relative order at the end.
        std::stable_sort(Fchildren.begin(), Fchildren.end(), less);
        if (order == sortDescending) {
            // Only the sorted siblings turn round; the others stay after
            // them in their order.
            auto end = std::find_if(Fchildren.begin(), Fchildren.end(),
                                    [&](TPMXTreeNode *n) { return !less.comparableCell(n); });
            // With x lacking a comparable cell, the ascending a, b, c, x becomes c, b, a, x.
            std::reverse(Fchildren.begin(), end);
        }
    }
    // Each child list is sorted by itself, so no node changes its parent.
    for (TPMXTreeNode *c : Fchildren)
        c->sortChildrenLists(column, order, columnKind);
}

TPMXTreeSortOrder TPMXTreeNode::sortOrder(int column) const
{
    return TPMXTreeSortOrder(Fchildren, column, columnSortKind(column));
}

const TPMXClassInfo *TPMXTreeNode::columnSortKind(int column) const
{
    TPMXDocumentSetup *doc = document();
    auto *grid = doc ? doc->GetTree() : nullptr;
    TPMXTreeHeader *header = grid ? grid->header() : nullptr;
    TPMXTreeHeaderCell *col = header ? header->getHeaderCell(column) : nullptr;
    TPMXTreeCellType *type = col ? col->DataType() : nullptr;
    TClassPMXTreeCell make = type ? type->TreeCellClass() : nullptr;
    // With nullptr, TPMXTreeSortOrder takes the kind from the siblings' own cells.
    if (!make)
        return nullptr;
    // A cell of the column's type tells its kind.
    const std::unique_ptr<TPMXTreeCell> probe = make();
    return probe ? probe->sortKind() : nullptr;
}

void TPMXTreeNode::sort(int column, int order)
{
    if (order != sortAscending && order != sortDescending)
        return;
    const TPMXClassInfo *kind = columnSortKind(column);
    rearrange([&] { sortChildrenLists(column, order, kind); });
    // After rearrange, so that both updates see the rows in their new order.
    if (TPMXGanttTable *t = table()) {
        t->updateCriticalPath();
        t->UpdateSummaryBars();
    }
}

// Remembers the child lists of this node and the whole subtree; a second call overwrites the
// first.
void TPMXTreeNode::saveOrder()
{
    if (!FSavedOrder)
        FSavedOrder = std::make_unique<TPMXTreeNodeList>();
    *FSavedOrder = Fchildren;
    for (TPMXTreeNode *c : Fchildren)
        c->saveOrder();
}

void TPMXTreeNode::restoreLists()
{
    // A refusal ends the descent at this node, so the lists below it keep their current order too.
    if (!FSavedOrder || !listEqual(*FSavedOrder, Fchildren))
        return;
    Fchildren = *FSavedOrder;
    for (TPMXTreeNode *c : Fchildren)
        c->restoreLists();
}

void TPMXTreeNode::restoreOrder()
{
    rearrange([&] { restoreLists(); });
}

// Lists the subtree without this node, each child directly followed by its own subtree; applyLists
// reads entries in that same order.
void TPMXTreeNode::flatten(TPMXTreeNodeList &list)
{
    for (TPMXTreeNode *c : Fchildren) {
        list.push_back(c);
        c->flatten(list);
    }
}

// position runs on through all levels, and each node takes as many entries as it has children now.
// With a leaf b and a node a holding a1, the list b, a, a1 puts b in the first place, then a in
// the second, and a takes a1. The numbers of children must therefore be those the list was made
// with.
void TPMXTreeNode::applyLists(const TPMXTreeNodeList &list, int &position)
{
    for (std::size_t j = 0; j < Fchildren.size(); ++j) {
        if (position < 0 || std::size_t(position) >= list.size() || !list[std::size_t(position)])
            return;
        TPMXTreeNode *n = list[std::size_t(position++)];
        Fchildren[j] = n;
        adopt(n);
        n->applyLists(list, position);
    }
}

void TPMXTreeNode::applyOrder(const TPMXTreeNodeList &list, int &position)
{
    rearrange([&] { applyLists(list, position); });
}

void TPMXTreeNode::clearSavedOrder()
{
    // A node without a saved order ends the descent, so the call costs little when no order was
    // saved.
    if (!FSavedOrder)
        return;
    FSavedOrder.reset();
    for (TPMXTreeNode *c : Fchildren)
        c->clearSavedOrder();
}

void TPMXTreeNode::refreshChartRowFlags(bool underCollapsed, int scrolled)
{
    if (FRow) {
        // The chart row is found through the row index, so the tree has to be numbered and the
        // table in matching order before this runs.
        if (TPMXGanttRow *gr = ganttRow()) {
            gr->setCollapsed(underCollapsed);
            gr->setVisible(FRow->rowIndex() >= scrolled);
            gr->setSelected(FRow->selected());
            gr->setFocused(FRow->focused());
            gr->setHidden(FRow->Hidden());
        }
    }
    // The node's own flag joins in only for its children: the row of a collapsed group itself
    // stays in view.
    for (TPMXTreeNode *c : Fchildren)
        c->refreshChartRowFlags(underCollapsed || FCollapsed, scrolled);
}

// Runs a change that reorders nodes below this one and makes the chart follow. Which chart row
// belongs to which tree row is recorded first, because the pairing rests on indexes that the
// change makes stale.
void TPMXTreeNode::rearrange(const std::function<void()> &change)
{
    TPMXGanttTable *t = table();
    TPMXTreeNode *root = treeRoot();
    TPMXTreeRowList before;
    collectChildren(before);
    const int start = before.empty() ? 0 : before.front()->rowIndex();
    // Rows can be matched by index only if tree and table have equally many and this subtree's
    // range lies inside the table. Otherwise the change and the renumbering still run, but the
    // chart is left alone.
    const bool paired = t && t->countRows() == root->rowsCount() && start >= 0 &&
                        start + int(before.size()) <= t->countRows();
    std::unordered_map<TPMXTreeRow *, TPMXGanttRow *> chartRowOf;
    if (paired) {
        chartRowOf.reserve(before.size());
        for (std::size_t k = 0; k < before.size(); ++k)
            chartRowOf[before[k]] = t->getRow(start + int(k));
    }
    change();
    if (paired) {
        TPMXTreeRowList after;
        collectChildren(after);
        // Starts as the table's present order, so rows outside the subtree stay put. With start 2
        // and rows A, B, C turned into C, A, B, places 2, 3 and 4 get the chart rows of C, A and
        // B.
        std::vector<TPMXGanttRow *> order = t->rowList();
        bool complete = after.size() == before.size();
        for (std::size_t k = 0; complete && k < after.size(); ++k) {
            auto it = chartRowOf.find(after[k]);
            // A row that was not there before has no recorded chart row, and the table then keeps
            // its old order as a whole.
            if (it == chartRowOf.end())
                complete = false;
            else
                order[std::size_t(start) + k] = it->second;
        }
        if (complete)
            t->applyOrder(order);
    }
    // Numbering from the root at 0 leaves its flat list valid. It has to come before the flags are
    // refreshed, since they reach the chart rows by the new indexes.
    root->setIndexes(0);
    if (paired) {
        bool underCollapsed = false;
        for (TPMXTreeNode *p = parentNode(); p; p = p->parentNode())
            underCollapsed = underCollapsed || p->FCollapsed;
        refreshChartRowFlags(underCollapsed, std::max(t->scrolledLines(), 0));
        t->rowsChanged();
    }
}

void TPMXTreeNode::syncChartRowFlags()
{
    TPMXGanttTable *t = table();
    if (!t)
        return;
    // Only the ancestors are looked at here; refreshChartRowFlags brings in this node's own flag
    // for its children.
    bool underCollapsed = false;
    for (TPMXTreeNode *p = parentNode(); p; p = p->parentNode())
        underCollapsed = underCollapsed || p->FCollapsed;
    refreshChartRowFlags(underCollapsed, std::max(t->scrolledLines(), 0));
}

// ---- access ------------------------------------------------------------------------------

TPMXDocumentSetup *TPMXTreeNode::document() const
{
    return pmxTopDocument(this);
}

TPMXGanttTable *TPMXTreeNode::table() const
{
    TPMXDocumentSetup *doc = document();
    return doc ? doc->GetTable() : nullptr;
}

TPMXGanttRow *TPMXTreeNode::ganttRow() const
{
    if (!FRow)
        return nullptr;
    TPMXGanttTable *t = table();
    const int i = FRow->rowIndex();
    // An index outside the table answers nullptr, so callers can ask before tree and chart have
    // been brought in line.
    if (!t || i < 0 || i >= t->countRows())
        return nullptr;
    return t->getRow(i);
}

// ---------------------------------------------------------------------------
// TPMXTreeNodePersistence

std::unique_ptr<TPMXGanttObject> TPMXTreeNodePersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                TPMXEntityFactory &factory)
{
    auto node = std::make_unique<TPMXTreeNode>();
    const QString rowID = ds.readStr(objID, QStringLiteral("row"), QStringLiteral("empty"));
    if (rowID != QLatin1String("empty")) {
        TPMXGanttObject *obj = factory.loadOwnedObject(rowID, ds, node.get(), objID, QStringLiteral("row"));
        if (auto *row = dynamic_cast<TPMXTreeRow *>(obj))
            node->setRow(row);
        else
            node->setRowLost(true);
    }
    TPMXTreeNodeList children;
    const std::vector<TPMXTreeNode *> loaded =
        factory.loadOwnedObjectListAs<TPMXTreeNode>(objID, QStringLiteral("children"), ds, node.get());
    // A child that is no node leaves the rows under it out of the tree, so
    // the tree holds fewer rows than the chart: the plan is not whole.
    if (std::find(loaded.begin(), loaded.end(), nullptr) != loaded.end())
        factory.noteLostHolders(objID, QStringLiteral("children"), ds,
                                [](const TPMXGanttObject *o) { return dynamic_cast<const TPMXTreeNode *>(o) != nullptr; });
    for (TPMXTreeNode *c : loaded) {
        if (!c) {
            // An empty node takes the lost child's place, so the children after it keep their
            // positions.
            c = factory.objects().make<TPMXTreeNode>();
            c->setRowLost(true);
        }
        children.push_back(c);
    }
    node->setChildren(children);
    bool collapsed = false;
    ds.getBoolProperty(objID, QStringLiteral("collapsed"), false, collapsed);
    // The plain flag: the chart rows are brought in line once the tree is
    // numbered.
    node->setCollapsedFlag(collapsed);
    return node;
}

PMX_DEFINE_PERSISTENCE(TPMXTreeNodePersistence)
PMX_DEFINE_OWN_PERSISTENCE(TPMXTreeNode, TPMXTreeNodePersistence)
