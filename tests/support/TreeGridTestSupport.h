#pragma once
// Stand-ins for what the tree grid reaches through its document, for tests
// of the grid on its own: a data source token with an undo/redo stack; an
// operation that only changes the header's sort orders, and a move-cells
// operation that moves one cell in every row, for tests that need a
// recordable tree change of their own.

#include "PlanFixture.h"
#include "pmxGanttBar.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "pmxUndoRedoStack.h"

#include <algorithm>
#include <vector>

// Records the header's sort orders and puts them back.
class TTestSortOperation : public TPMXOperation {
public:
    TTestSortOperation(TPMXTreeGrid *tree, int column, TPMXSortOrder order)
        : tree(tree), column(column), newOrder(order), prevOrder(tree->header()->getSortOrder(column))
    {
    }
    bool perform() override
    {
        tree->header()->setSortOrder(column, newOrder);
        ++performed;
        return true;
    }
    bool undo() override
    {
        tree->header()->setSortOrder(column, prevOrder);
        return true;
    }
    TPMXTreeGrid *tree;
    int column;
    TPMXSortOrder newOrder;
    TPMXSortOrder prevOrder;
    static inline int performed = 0;
};

// Moves the cell at `from` before the cell at `before` (-1: the end) in
// every row of the tree; undo moves it back.
class TTestMoveCellsOperation : public TPMXOperation {
public:
    TTestMoveCellsOperation(TPMXTreeNode *root, int from, int before) : root(root), from(from), before(before) {}
    static void move(TPMXTreeRow *row, TPMXTreeCell *cell, int beforePos)
    {
        std::vector<TPMXTreeCell *> cells = row->cells();
        auto it = std::find(cells.begin(), cells.end(), cell);
        const int c = int(it - cells.begin());
        if (beforePos < 0 || beforePos >= int(cells.size())) {
            cells.erase(it);
            cells.push_back(cell);
        } else if (beforePos < c) {
            cells.erase(it);
            cells.insert(cells.begin() + beforePos, cell);
        } else if (beforePos > c) {
            cells.insert(cells.begin() + beforePos, cell);
            cells.erase(cells.begin() + c);
        }
        row->setCells(cells);
    }
    bool perform() override
    {
        moved.clear();
        TPMXTreeRowList rows;
        root->collectChildren(rows);
        for (TPMXTreeRow *r : rows) {
            TPMXTreeCell *cell = r->getCell(from);
            TPMXTreeCell *next = r->getCell(from + 1);
            moved.push_back({r, cell, next});
            move(r, cell, before);
        }
        return true;
    }
    bool undo() override
    {
        for (const Moved &m : moved)
            move(m.row, m.cell, m.next ? m.row->getCellIndex(m.next) : -1);
        return true;
    }
    struct Moved {
        TPMXTreeRow *row;
        TPMXTreeCell *cell;
        TPMXTreeCell *next;
    };
    TPMXTreeNode *root;
    int from;
    int before;
    std::vector<Moved> moved;
};

// The owner a plan's tree grid records its changes with: an undo/redo
// stack and a token that stands for the data source. attach() hands both
// to the test document.
struct TreeGridSeams {
    void attach(TPMXTestDocument &doc)
    {
        doc.setUndoRedoStack(&stack);
        doc.dataSource = dataSource();
    }
    // Stands for the data source; only compared, never used.
    TPMXDataSource *dataSource() { return reinterpret_cast<TPMXDataSource *>(&token); }

    int token = 0;
    TPMXUndoRedoStack stack;
};
