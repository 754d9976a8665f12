#pragma once
// Builds a large plan inside a data source directly through the model (no
// operations, no undo), for the benchmarks: `rows` tree rows in groups of
// ten (a group row and nine task rows under it), one task bar in every task
// row, ten connections per group (each task to the next, and the first two
// to the task two further on, so about one connection per row while the
// paths stay as short as a real plan's), and a holiday every thirty days.
// Tree rows and chart rows stay in step.
//
// kChain instead links every task to the one before it, across groups, and
// starts each where the one before ends: one chain of finish-to-start links
// through the whole plan, whose dates run far beyond those of kShortChains.
// kChainOwnDates has the same links but the dates of kShortChains: the
// dates do not follow the links, so the chain's earliest and latest times
// reach centuries before and after the plan's dates.

#include "pmxBarConnection.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTaskBar.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

#include <QString>

#include <vector>

enum class BenchShape { kShortChains, kChain, kChainOwnDates, kShortChainsMet };

inline void buildBenchPlan(TPMXDataSource &ds, int rows, BenchShape shape = BenchShape::kShortChains)
{
    TPMXGanttDocument *doc = ds.root();
    TPMXTreeGrid *tree = ds.Tree();
    TPMXGanttTable *table = ds.Table();
    TPMXObjectStore &store = ds.objects();
    TPMXTreeNode *root = tree->RootNode();
    const tarveno::TDateTime start = 46023.0; // 2026-01-01
    // Every new connection would refresh the critical path of the whole plan.
    const bool autoCritical = table->autoUpdateCriticalPath();
    table->setAutoUpdateCriticalPath(false);

    // The default plan's single row becomes the first group.
    auto addRow = [&](TPMXTreeNode *parent) {
        TPMXTreeRow *row = store.adopt(tree->makeBlankRow());
        auto *node = store.make<TPMXTreeNode>(row);
        parent->addChild(node, parent->GetChildrenCount());
        table->addRow(table->MakeBlankRow());
        return node;
    };
    TPMXTreeNode *group = root->GetChildrenCount() > 0 ? root->GetChild(0) : addRow(root);
    std::vector<TPMXGanttBar *> groupBars;
    TPMXGanttBar *previous = nullptr;
    for (int i = 1; i < rows; ++i) {
        TPMXTreeNode *node = nullptr;
        if (i % 10 == 0) {
            node = addRow(root);
            group = node;
            groupBars.clear();
        } else {
            node = addRow(group);
        }
        if (TPMXTreeCell *cell = node->row()->getCell(0))
            cell->SetText(QStringLiteral("Task %1").arg(i));
        if (i % 10 == 0)
            continue;
        tarveno::TDateTime s = shape == BenchShape::kChain && previous ? previous->getEndDate() : start + (i % 200);
        if (shape == BenchShape::kShortChainsMet && !groupBars.empty())
            s = groupBars.back()->getEndDate();
        auto *bar = store.make<TPMXTaskBar>(s, s + 1 + i % 5, table->countRows() - 1);
        table->getRow(table->countRows() - 1)->AddBar(bar);
        // The end as the working calendar derives it (past the weekends and
        // holidays), which the next task of the group starts at.
        if (shape == BenchShape::kShortChainsMet)
            bar->getEffectiveDuration();
        const auto link = [&](TPMXGanttBar *from) {
            doc->addConnection(store.make<TPMXBarConnection>(from, bar, 1, doc));
        };
        if (shape == BenchShape::kChain || shape == BenchShape::kChainOwnDates) {
            if (previous)
                link(previous);
        } else {
            if (!groupBars.empty())
                link(groupBars.back());
            if (groupBars.size() == 2 || groupBars.size() == 3)
                link(groupBars[groupBars.size() - 2]);
        }
        groupBars.push_back(bar);
        previous = bar;
    }
    if (TPMXDocumentCalendar *cal = ds.Calendar()) {
        const int c = cal->getCategoryIndexByName(QStringLiteral("Holidays"));
        if (auto *cat = c >= 0 ? dynamic_cast<TPMXDateCategory *>(cal->getDateCategory(c)) : nullptr) {
            for (int d = 0; d < 400; d += 30)
                cat->addDate(std::make_unique<TPMXFixedDateException>(start + d, QStringLiteral("Holiday")));
        }
    }
    tree->updateNodes();
    table->setAutoUpdateCriticalPath(autoCritical);
}
