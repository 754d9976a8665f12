/*
 * Shows the number of the tree node belonging to a chart row, found by way of the row's document
 * and tree grid.
 */
#include "pmxTreeAutoCellNumber.h"

#include "pmxGanttRow.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

QString TPMXTreeAutoCellNumber::typeID() const
{
    return TPMXTreeAutoCellNumberPersistence::typeId();
}

PMX_PUBLISHED(TPMXTreeAutoCellNumber, TPMXTreeAutoCellType)

QString TPMXTreeAutoCellNumber::calculateValue(TPMXGanttRow *row)
{
    if (!row)
        return QString();
    TPMXDocumentSetup *doc = row->document();
    auto *grid = doc ? doc->GetTree() : nullptr;
    TPMXTreeNode *root = grid ? grid->RootNode() : nullptr;
    // The row's order() serves as the node index, so chart rows and tree nodes have to run in
    // step; an index without a node gives empty text.
    TPMXTreeNode *node = root ? root->findNodeByIndex(row->order()) : nullptr;
    if (!node)
        return QString();
    return grid->continuousNumbering() ? node->numberCont() : node->numberHierchy();
}

bool TPMXTreeAutoCellNumber::lessThan(TPMXGanttRow *row1, TPMXGanttRow *row2)
{
    // A missing row gives false both ways and so ties with every other.
    return row1 && row2 && row1->order() < row2->order();
}

std::unique_ptr<TPMXGanttObject> TPMXTreeAutoCellNumberPersistence::doLoad(const QString &, IPMXMedia &,
                                                                          TPMXEntityFactory &)
{
    return std::make_unique<TPMXTreeAutoCellNumber>();
}

PMX_DEFINE_PERSISTENCE(TPMXTreeAutoCellNumberPersistence)
