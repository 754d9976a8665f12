#pragma once

#include "tarveno_export.h"
// The hierarchy of tree rows.
//
// A TPMXTreeNode (type id "Tree Node") holds at most one tree row and an
// ordered list of child nodes; the root node (the tree grid's) holds no row.
//
// PAIRING RULE. The tree rows are numbered in pre-order from 0 (a node's row
// before the rows of its children, children in list order) and tree row i
// goes with the Gantt table's row i. setIndexes assigns the numbers; every
// change of the node tree ends with setIndexes(0) on the root, and every
// reorder in this unit (swapChildren, sort, restoreOrder, applyOrder) moves
// the table's rows in the same step, so tree row i and chart row i stay
// together.
//
// INDEX LOOKUP. setIndexes keeps, in the root node, the list of nodes by
// row index, so findNodeByIndex, getRow and the tree grid's lookups by index
// cost O(1) on the root and O(depth) below it. addChild and deleteChild mark
// the list stale; until the next setIndexes(0) the lookups walk the tree as
// before (the answers are those of the walk in either case).
//
// SAVED ORDERS are the children's order before a sort; addChild, deleteChild
// and a row move discard them in the whole tree (clearSavedOrder on the
// root).
//
// OWNERSHIP: child lists, rows and saved lists name nodes with plain
// pointers. The node owns its expander, its drawer and its persistence
// object. Loaded nodes and rows belong to the loader's store, run-time ones
// to whoever made them (the row operations, or the plan's store).
//
// The undoable node operations are tree operations (pmxTreeOperations.h).

#include "Geometry.h"
#include "pmxDrawerOf.h"
#include "pmxGanttEntities.h"
#include "pmxHaloEntity.h"
#include "pmxTreeHeader.h"

#include <functional>
#include <memory>
#include <vector>

class TPMXGanttBar;
class TPMXGanttRow;
class TPMXGanttTable;
class TPMXTreeGrid;
class TPMXTreeNode;
class TPMXTreeRow;

using TPMXTreeNodeList = std::vector<TPMXTreeNode *>;
using TPMXTreeRowList = std::vector<TPMXTreeRow *>;

class TPMXClassInfo;
class TPMXTreeCell;

// ---------------------------------------------------------------------------
// The ascending order in which a sort by one column puts sibling nodes: the
// nodes whose row's cell in the column is of the column's sort kind
// (TPMXTreeCell::sortKind) come first, ordered by the cells' lessThan; every
// other node (a cell of another kind, no cell, no row) follows them, and
// those compare equal among themselves. A strict weak order, so
// std::stable_sort with it keeps equal nodes, and all the others, in their
// current order. Holds plain pointers; valid while the nodes and the
// column's cells are.
class TARVENO_EXPORT TPMXTreeSortOrder {
public:
    // columnKind: the sort kind of the cells the column's type makes; none
    // takes the kind of the first cell among `siblings` instead.
    TPMXTreeSortOrder(const TPMXTreeNodeList &siblings, int column, const TPMXClassInfo *columnKind);

    bool operator()(TPMXTreeNode *a, TPMXTreeNode *b) const;
    // The node's cell when it is of the column's kind, else none.
    TPMXTreeCell *comparableCell(TPMXTreeNode *node) const;
    int column() const { return FColumn; }
    const TPMXClassInfo *columnKind() const { return FKind; }

private:
    int FColumn;
    const TPMXClassInfo *FKind;
};

// ---------------------------------------------------------------------------
// The plus/minus box of a node. Never stored; its parent is the node.
class TARVENO_EXPORT TPMXNodeExpander : public TPMXHaloEntity {
    PMX_CLASS(TPMXNodeExpander)
public:
    explicit TPMXNodeExpander(TPMXTreeNode *node = nullptr);
    ~TPMXNodeExpander() override;

    // A click, and a drag of the box as well, collapses or expands the node
    // (nothing without one).
    bool processMouseClick() override { return true; }
    bool processDragging() override { return true; }
    TPMXHandleRequest clickRequest(int x, int y, int keys) override;
    TPMXHandleRequest moveRequest(int changeX, int changeY, int keys, int x, int y) override;
    // Places the box when centerX + 4 >= the document's start x plus the
    // indicator pane's size; otherwise it is unplaced (-1, -1).
    void setPosition(int centerX, int centerY);
    int centerX() const;
    int centerY() const;

    TPMXTreeNode *targetNode = nullptr;
};

// Draws nothing when unplaced, for the root, without children or when the
// node's chart row is not shown; otherwise a white box (cx-4, cy-4, cx+5,
// cy+5) framed in $808080 with a minus, and a plus when collapsed. Hit test:
// placed and |x - cx| <= 3 and |y - cy| <= 3.
class TARVENO_EXPORT TPMXExpanderDrawer : public TPMXDrawerOf<TPMXNodeExpander> {
public:
    explicit TPMXExpanderDrawer(TPMXGanttObject *Target = nullptr);
    bool Draw(TPMXVisualContext &vc) override;
    TPMXGanttObject *locateObject(int x, int y) override;

    std::int32_t centerX = -1;
    std::int32_t centerY = -1;
};

// ---------------------------------------------------------------------------
// Published: "collapsed", "numberCont", "numberHierchy" (read only),
// "childrenCount" (read only), "ParentIndex" (read only).
class TARVENO_EXPORT TPMXTreeNode : public TPMXGanttObject {
    PMX_CLASS(TPMXTreeNode)
    PMX_DRAWERS_WHEN_WANTED
    PMX_OWN_PERSISTENCE
public:
    // For the loader: drawer, persistence object, expander; no row, no
    // children (the loader supplies them).
    TPMXTreeNode();
    // A node for `row` (none: a root): empty child list, not collapsed, the
    // node becomes the row's parent.
    explicit TPMXTreeNode(TPMXTreeRow *row);
    ~TPMXTreeNode() override;

    // "typeID", "row" (the row's id then its section, or "empty"),
    // "children" (only with at least one child, each child's section
    // following), "collapsed".
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;

    // ---- numbering and lookups ----------------------------------------------
    // Numbers the subtree from startingIndex (see the pairing rule) and the
    // running and hierarchical numbers; answers the next free index.
    int setIndexes(int startingIndex);
    // Index of the last row of the subtree (the own row's without
    // children; -1 for a root without rows). O(1) on a root whose numbering
    // is current, otherwise a walk down the last children.
    int getLastIndex() const;
    // On a root: whether the numbering is current (setIndexes(0) since the
    // last addChild or deleteChild anywhere in the tree); then every node's
    // numberedLastIndex is its getLastIndex.
    bool indexesCurrent() const;
    // The last index of the subtree as the last numbering of the node left
    // it; O(1), and right while the tree root's indexesCurrent().
    int numberedLastIndex() const { return FLast; }
    // The node whose row is the i-th row of the subtree in pre-order (0:
    // the own row when there is one); none for a negative i or when the
    // count runs out.
    TPMXTreeNode *findNodeByIndex(int i);
    // That node's row.
    TPMXTreeRow *getRow(int distance);
    // Depth of that row below this node: 0 for the own row, 1 for a child's
    // row, ...; -1 when not found.
    int getRowLevel(int i);
    // The row whose band holds y (measured from the table's start y): rows
    // count with their chart row's height when the chart row is shown and
    // the row is not filtered, with 0 otherwise; a row is hit when y falls
    // in (start, start + height]. None for y <= 0 or below the last row.
    TPMXTreeRow *findRow(int y);

    // ---- depth --------------------------------------------------------------------
    // The deepest tree, in levels of rows, that a plan can hold: the one the
    // loader reads back whole. Its loads nest the document, the tree grid
    // and the root node above the first level, one node a level (a node
    // loads its children), and below the deepest node its row, the row's
    // cells and their settings; none may nest TPMXEntityFactory::
    // maxLoadDepth deep. The operations that make a tree deeper refuse to go
    // past it.
    static constexpr int kLoadsAboveRows = 3;
    static constexpr int kLoadsPerLevel = 1;
    static constexpr int kLoadsBelowNode = 3;
    static constexpr int maxDepth =
        (TPMXEntityFactory::maxLoadDepth - kLoadsAboveRows - kLoadsBelowNode) / kLoadsPerLevel;
    // Levels of rows from the top down to this node's row: 0 for a root, 1
    // for a top-level row. O(depth).
    int level() const;
    // Levels of rows in the subtree: 1 for a row without children, 0 for a
    // root without rows. O(rows of the subtree), without recursion.
    int height() const;
    // Whether `node`'s subtree can hang below this node without the tree
    // getting deeper than maxDepth.
    bool hasRoomFor(const TPMXTreeNode *node) const;

    bool hasChildren() const { return !Fchildren.empty(); }
    bool isTreeRoot() const { return FRow == nullptr; }
    // -1 when `child` is not a child.
    int childIndex(const TPMXTreeNode *child) const;
    // None outside 0..count-1.
    TPMXTreeNode *GetChild(int i) const;
    int GetChildrenCount() const { return int(Fchildren.size()); }
    int childrenCount() const { return GetChildrenCount(); }
    // Index of the parent node's row; -1 for top-level rows and the root.
    int GetParentIndex() const;
    int ParentIndex() const { return GetParentIndex(); }
    // Appends the own row (when there is one) and the rows of all
    // descendants in pre-order.
    void collectChildren(TPMXTreeRowList &list);

    // ---- collapsing and visibility ----------------------------------------------
    bool collapsed() const { return FCollapsed; }
    // The flag alone (the loader; the chart rows are brought in line later).
    void setCollapsedFlag(bool value) { FCollapsed = value; }
    // Sets the flag, then setVisible(True) on the node.
    void setCollapsed(bool value);
    // The chart row's collapsed flag becomes not visible; its visible flag
    // whether its index lies between the table's first and last shown row;
    // a shown row above the scroll position scrolls the table to it; a
    // hidden node's expander becomes unplaced. Then each child gets
    // setVisible(visible and not collapsed).
    void setVisible(bool visible);

    // ---- structure ------------------------------------------------------------------
    // index > count: count; negative: append; else insert at index. Discards
    // all saved orders of the tree; the node's parent becomes this node.
    // True (false for nullptr).
    bool addChild(TPMXTreeNode *node, int index);
    // Removes the child; discards all saved orders; whether it was a child.
    bool deleteChild(TPMXTreeNode *node);
    // Exchanges children a and b (positions) with their subtrees, chart rows
    // included, and renumbers the subtree. Nothing for positions outside the
    // list or equal positions.
    void swapChildren(int a, int b);
    // The same by node; nothing unless both are children of this node.
    void swapChildren(TPMXTreeNode *child1, TPMXTreeNode *child2);

    // ---- sorting and saved orders --------------------------------------------------
    // Sorts the children of every node of the subtree by their rows' cells
    // in `column` (order: a TPMXSortOrder value; nothing for sortNone), the
    // chart rows following, then renumbers and refreshes the table's
    // critical path and summary bars. The order is sortOrder(column):
    // stable, so ascending keeps equal siblings in their order; descending
    // reverses the sorted siblings exactly (the later of equal siblings
    // first). Siblings whose cell is of another kind than the column's
    // follow the sorted ones in their current order in both directions.
    void sort(int column, int order);
    // The ascending order sort(column, ...) gives this node's children.
    TPMXTreeSortOrder sortOrder(int column) const;
    // The sort kind of the cells the type of `column` makes (the tree
    // grid's header); none when there is no such column or type.
    const TPMXClassInfo *columnSortKind(int column) const;
    // Copies each node's child list into its saved order, whole subtree.
    void saveOrder();
    // Puts a node's children back into its saved order when that holds the
    // same nodes (listEqual), then restores their subtrees; a node whose
    // children changed keeps its order and its subtree is left alone. The
    // chart rows follow the tree: call it instead of, not together with,
    // the table's restoreOrder.
    void restoreOrder();
    // Appends all descendant nodes in pre-order (not this node).
    void flatten(TPMXTreeNodeList &list);
    // Rebuilds the subtree from a flatten list: each node keeps its number
    // of children and takes that many from `list` at `position`, each
    // followed at once by its own subtree. The chart rows follow the tree.
    void applyOrder(const TPMXTreeNodeList &list, int &position);
    // Frees the saved list of the node and of every descendant that has one
    // (stops at a node without one).
    void clearSavedOrder();
    bool hasSavedOrder() const { return FSavedOrder != nullptr; }

    // Runs `change`, which may reorder child lists anywhere in this node's
    // subtree (not add or remove nodes), and then puts the Gantt table's
    // rows of the subtree into the tree's new order, renumbers from the
    // root and brings the chart rows' visible and collapsed flags into line
    // (visible: not above the scroll position; collapsed: under a collapsed
    // ancestor). Linear in the rows.
    void rearrange(const std::function<void()> &change);
    // Brings the chart rows of the subtree into line with the tree without
    // moving anything: collapsed under a collapsed ancestor, visible unless
    // above the scroll position, selection, focus and filter mirrored.
    void syncChartRowFlags();

    // ---- access -----------------------------------------------------------------------
    TPMXTreeRow *row() const { return FRow; }
    void setRow(TPMXTreeRow *row);
    const TPMXTreeNodeList &children() const { return Fchildren; }
    // For the loader: the whole list (entries may be nullptr and are
    // dropped); each child's parent becomes this node.
    void setChildren(const TPMXTreeNodeList &list);
    // For the loader: the node's stored row did not load, or the node
    // stands in for a child that did not. The tree grid's reader gives such
    // a node a blank row, so that the tree rows below stay beside their
    // chart rows.
    bool rowLost() const { return FRowLost; }
    void setRowLost(bool value) { FRowLost = value; }
    // Made when first asked for (by the node's first paint or hit test): a
    // node that was never on screen has an unplaced box, as a new one is.
    TPMXNodeExpander *expander() const;
    // The running number ("7.") and the hierarchical one ("2.1.") that the
    // last numbering gave the node; empty when it had no row then. Written
    // out when asked for: a plan keeps two numbers a node, not two strings.
    QString numberCont() const;
    QString numberHierchy() const;
    // The node that lists this one among its children (nullptr for the
    // root). O(1): kept by the parent's child lists (setChildren, addChild,
    // a saved order applied); a parent set from outside them (the tree
    // grid's root, a loader) is no parent node.
    TPMXTreeNode *parentNode() const { return FParentNode; }
    void setParent(TPMXGanttObject *Value) override;
    // The topmost node above (this node for the root).
    TPMXTreeNode *treeRoot() const;
    // Rows numbered in the whole tree (the root's last index + 1).
    int rowsCount() const;
    // The document at the top of the parent chain; nullptr when none.
    TPMXDocumentSetup *document() const;
    TPMXGanttTable *table() const;
    // The chart row of the own row (nullptr without row or table).
    TPMXGanttRow *ganttRow() const;

    std::int32_t preCalculatedIndexOfValue = -1;

private:
    // `child` becomes this node's: its parent and parent node.
    void adopt(TPMXTreeNode *child);
    void renumberFrom(int start, int &s);
    void invalidateIndexCache();
    bool indexCacheValid() const;
    TPMXTreeNode *walkFind(int &i);
    TPMXTreeRow *walkFindRow(int &y);
    void sortChildrenLists(int column, int order, const TPMXClassInfo *columnKind);
    void restoreLists();
    void applyLists(const TPMXTreeNodeList &list, int &position);
    void refreshChartRowFlags(bool underCollapsed, int scrolled);

    TPMXTreeRow *FRow = nullptr;
    // FParent when it is a node: the tree is walked up a lot.
    TPMXTreeNode *FParentNode = nullptr;
    TPMXTreeNodeList Fchildren;
    bool FCollapsed = false;
    bool FRowLost = false;
    // Whether the last numbering reached the node with a row; then its
    // running number and its 1-based place among its parent's children.
    bool FNumbered = false;
    // Root only: whether FByIndex is current.
    bool FByIndexValid = false;
    std::int32_t FNumber = 0;
    std::int32_t FPosition = 0;
    // The last index of the subtree at the last numbering.
    std::int32_t FLast = -1;
    mutable std::unique_ptr<TPMXNodeExpander> FExpander;
    std::unique_ptr<TPMXTreeNodeList> FSavedOrder;

    // Root only: the nodes by row index (made by the first numbering from
    // the node as a root; the other nodes hold none).
    const TPMXTreeNodeList &byIndex() const;
    std::unique_ptr<TPMXTreeNodeList> FByIndex;
};

// Creates the node, reads "row" ("empty": none; else that child with the
// node as parent), the list "children" and "collapsed" (False). The row and
// the children are the node's own (TPMXEntityFactory::loadOwnedObjectList):
// one met before is left out. A row that does not load marks the node
// rowLost; a child that does not load leaves a new node marked so in its
// place, and when its section lists children of its own, they are lost with
// it: the load is not whole (TPMXEntityFactory::noteLostHolders).
class TARVENO_EXPORT TPMXTreeNodePersistence : public TPMXPersistence {
public:
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override;
    PMX_TYPE_ID("Tree Node")
};

// Draws the rows, hierarchy lines and expanders of the subtree on the
// table's shown lines (descendDrawing); locateObject: the own row (when
// shown and not filtered), the children, then the expander.
class TARVENO_EXPORT TPMXTreeNodeDrawer : public TPMXDrawerOf<TPMXTreeNode> {
public:
    explicit TPMXTreeNodeDrawer(TPMXGanttObject *Target = nullptr);
    // descendDrawing(0, 0); true.
    bool Draw(TPMXVisualContext &vc) override;
    TPMXGanttObject *locateObject(int x, int y) override;
    // Draws the subtree from shown line `line` at depth `level`, walking
    // the nodes themselves (not their drawers); answers the next free line.
    int descendDrawing(TPMXVisualContext &vc, int line, int level);
};
