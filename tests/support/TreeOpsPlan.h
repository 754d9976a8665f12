#pragma once
// A data source whose plan is built from a compact text, for the tests of
// the tree and row operations: "A(A1,A2),B" gives top-level rows A and B,
// A with the children A1 and A2. The names go into a text column appended
// to the default plan's number column (column 1); the rows are made with
// the data source's own RowAppend / RowChildInsert, then the undo history
// is cleared and every tree row and its chart row are marked as a pair
// (pmxPairRows), so the invariant check sees chart rows that went astray.
//
// check() answers "" when tree and table agree (pmxCheckTreeInvariants)
// and the summary-bar rule holds (a row with children holds exactly one
// summary bar, a row without children none); otherwise what differs.
//
// PlanState is the structure of the plan as object identities (tree rows,
// parents, chart rows, bars, columns, cells, collapsed, selection, focus):
// an undo must give back an equal state. With `anySummaryBar` a summary bar
// compares equal to any other summary bar (operations that rebuild them).
//
// Header only: compiled into the test programs that include it.

#include "TreeInvariants.h"
#include "pmxDataSource.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

#include <QStringList>

#include <memory>
#include <vector>

struct TreeOpsPlan {
    explicit TreeOpsPlan(const QString &shapeText)
    {
        ds = std::make_unique<TPMXDataSource>();
        type = ds->objects().make<TTestTextCellType>();
        ds->ColumnAppend(type);
        // Rows in pre-order; a child is the new last child of its parent.
        QStringList names;
        std::vector<int> parents;
        parse(shapeText, names, parents);
        for (int i = 0; i < names.size(); ++i) {
            if (i > 0) {
                if (parents[std::size_t(i)] < 0)
                    ds->RowAppend();
                else
                    ds->RowChildInsert(parents[std::size_t(i)]);
            }
            tree().getRow(i)->getCell(nameCol)->SetText(names[i]);
        }
        ds->clearUndoRedoStack();
        markPairs();
    }

    TPMXTreeGrid &tree() const { return *ds->Tree(); }
    TPMXGanttTable &table() const { return *ds->Table(); }
    TPMXUndoRedoStack &stack() const { return ds->UndoRedoStack(); }
    TPMXTreeNode *root() const { return tree().RootNode(); }

    // Marks every current pair (new rows included).
    void markPairs()
    {
        for (int i = 0; i < tree().rowsCount(); ++i)
            pmxPairRows(tree().getRow(i), table().getRow(i));
    }

    QString name(int i) const
    {
        TPMXTreeRow *r = tree().getRow(i);
        TPMXTreeCell *c = r ? r->getCell(nameCol) : nullptr;
        const QString t = c ? c->Text() : QString();
        return t.isEmpty() ? QStringLiteral("_") : t;
    }
    int indexOf(const QString &n) const
    {
        for (int i = 0; i < tree().rowsCount(); ++i)
            if (name(i) == n)
                return i;
        return -1;
    }
    TPMXTreeNode *node(const QString &n) const { return tree().findNodeByIndex(indexOf(n)); }
    TPMXGanttRow *chartRow(const QString &n) const { return table().getRow(indexOf(n)); }

    // The tree in the compact text form; new rows without a name show "_".
    QString shape() const { return shapeOf(root()); }
    // Row names in row order.
    QString names() const
    {
        QStringList out;
        for (int i = 0; i < tree().rowsCount(); ++i)
            out << name(i);
        return out.join(QLatin1Char(' '));
    }

    static int summaryBars(TPMXGanttRow *row)
    {
        int n = 0;
        for (TPMXGanttBar *b : row->BarList())
            n += pmxIsSummaryBar(b) ? 1 : 0;
        return n;
    }
    static TPMXGanttBar *summaryBar(TPMXGanttRow *row)
    {
        for (TPMXGanttBar *b : row->BarList())
            if (pmxIsSummaryBar(b))
                return b;
        return nullptr;
    }

    QString check() const
    {
        QString e = pmxCheckTreeInvariants(tree());
        if (!e.isEmpty())
            return e;
        for (int i = 0; i < tree().rowsCount(); ++i) {
            const bool group = tree().findNodeByIndex(i)->hasChildren();
            const int n = summaryBars(table().getRow(i));
            if (n != (group ? 1 : 0))
                return QStringLiteral("row %1 (%2) holds %3 summary bars").arg(i).arg(name(i)).arg(n);
        }
        return QString();
    }

    std::unique_ptr<TPMXDataSource> ds;
    TTestTextCellType *type = nullptr;
    const int nameCol = 1;

private:
    QString shapeOf(TPMXTreeNode *n) const
    {
        QStringList parts;
        for (TPMXTreeNode *c : n->children()) {
            QString s = name(c->row()->rowIndex());
            if (c->hasChildren())
                s += QLatin1Char('(') + shapeOf(c) + QLatin1Char(')');
            parts << s;
        }
        return parts.join(QLatin1Char(','));
    }

    static void parse(const QString &s, QStringList &names, std::vector<int> &parents)
    {
        std::vector<int> stack;
        QString cur;
        auto flush = [&] {
            if (cur.isEmpty())
                return;
            names << cur;
            parents.push_back(stack.empty() ? -1 : stack.back());
            cur.clear();
        };
        for (QChar ch : s) {
            if (ch == QLatin1Char('(')) {
                flush();
                stack.push_back(int(names.size()) - 1);
            } else if (ch == QLatin1Char(')')) {
                flush();
                stack.pop_back();
            } else if (ch == QLatin1Char(',')) {
                flush();
            } else {
                cur += ch;
            }
        }
        flush();
    }
};

#define EXPECT_PLAN_OK(plan) EXPECT_EQ((plan).check().toStdString(), std::string())
#define ASSERT_PLAN_OK(plan) ASSERT_EQ((plan).check().toStdString(), std::string())

struct PlanState {
    std::vector<TPMXTreeRow *> rows;
    std::vector<TPMXTreeRow *> parents;
    std::vector<bool> collapsed;
    std::vector<TPMXGanttRow *> chartRows;
    std::vector<std::vector<TPMXGanttBar *>> bars;
    std::vector<TPMXTreeHeaderCell *> columns;
    std::vector<std::vector<TPMXTreeCell *>> cells;
    std::vector<bool> selected;
    TPMXTreeRow *focused = nullptr;

    static PlanState of(const TreeOpsPlan &p, bool anySummaryBar = false)
    {
        PlanState s;
        TPMXTreeGrid &t = p.tree();
        for (int i = 0; i < t.rowsCount(); ++i) {
            TPMXTreeRow *r = t.getRow(i);
            s.rows.push_back(r);
            s.parents.push_back(r->getParentRow());
            s.collapsed.push_back(r->node()->collapsed());
            s.cells.push_back(r->cells());
            s.selected.push_back(r->selected());
        }
        for (int i = 0; i < p.table().countRows(); ++i) {
            TPMXGanttRow *g = p.table().getRow(i);
            s.chartRows.push_back(g);
            std::vector<TPMXGanttBar *> b = g->BarList();
            if (anySummaryBar)
                for (TPMXGanttBar *&x : b)
                    if (pmxIsSummaryBar(x))
                        x = nullptr;
            s.bars.push_back(b);
        }
        for (int c = 0; c < t.colsCount(); ++c)
            s.columns.push_back(t.header()->getHeaderCell(c));
        s.focused = t.focusedRow();
        return s;
    }

    // The first difference, or "".
    QString diff(const PlanState &o) const
    {
        if (rows != o.rows)
            return QStringLiteral("tree rows differ");
        if (parents != o.parents)
            return QStringLiteral("parents differ");
        if (collapsed != o.collapsed)
            return QStringLiteral("collapsed flags differ");
        if (chartRows != o.chartRows)
            return QStringLiteral("chart rows differ");
        if (bars != o.bars)
            return QStringLiteral("bars differ");
        if (columns != o.columns)
            return QStringLiteral("columns differ");
        if (cells != o.cells)
            return QStringLiteral("cells differ");
        if (selected != o.selected)
            return QStringLiteral("selection differs");
        if (focused != o.focused)
            return QStringLiteral("focus differs");
        return QString();
    }
};

#define EXPECT_SAME_PLAN(a, b) EXPECT_EQ((a).diff(b).toStdString(), std::string())
