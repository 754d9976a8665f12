#pragma once
// A data source with its default plan grown to a few chart rows, for the
// tests of the bar, row and PERT operations, and a recorder of the data
// source's bar, connection and row events.
//
// The extra rows are chart rows only (the tree keeps its one row), so no
// row is a group unless a test makes one with makeGroupRow. Elements the plan
// makes belong to the data source's store.
//
// The recorder writes one line per event: "beforeAdd a", "afterMove b",
// "ganttMove a 2", "beforeConnDelete a>b", "rowInsert 3", ... with the
// names given to bars through name(); `refuse` names the one event
// ("beforeAdd", "ganttMove", "beforeConnAdd", ...) that refuses, for every
// bar or, when `refuseBar` is set, for that bar only.

#include "pmxBarConnection.h"
#include "pmxDataSource.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxPertBar.h"
#include "pmxTaskBar.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

class RowopsPlan {
public:
    explicit RowopsPlan(int rows = 4) : ds(std::make_unique<TPMXDataSource>())
    {
        TPMXGanttTable &t = table();
        while (t.countRows() < rows)
            t.addRow(t.MakeBlankRow());
        for (int i = 0; i < t.countRows(); ++i)
            rowIds[t.getRow(i)] = i;
        record();
    }

    TPMXGanttTable &table() { return *ds->Table(); }
    TPMXGanttDocument &doc() { return *ds->root(); }
    TPMXGanttRow *row(int i) { return table().getRow(i); }
    TPMXUndoRedoStack &stack() { return ds->UndoRedoStack(); }

    // A task bar named `n`, put straight into row `r` (no operation) unless
    // r is negative.
    TPMXTaskBar *task(const QString &n, int r, tarveno::TDateTime s, tarveno::TDateTime e)
    {
        auto *b = ds->objects().make<TPMXTaskBar>(s, e, r < 0 ? 0 : r);
        names[b] = n;
        if (r >= 0)
            row(r)->AddBar(b);
        return b;
    }
    // A finish-to-start connection listed in the document (no operation).
    TPMXBarConnection *link(TPMXGanttBar *a, TPMXGanttBar *b)
    {
        auto *c = makeLink(a, b);
        doc().addConnection(c);
        return c;
    }
    TPMXBarConnection *makeLink(TPMXGanttBar *a, TPMXGanttBar *b, int type = pmxConnFS)
    {
        return ds->objects().make<TPMXBarConnection>(a, b, type, &doc());
    }
    // A PERT node for row `r` (no operation).
    TPMXPertBar *node(int r, int x = 0, int y = 0)
    {
        auto *n = ds->objects().make<TPMXPertBar>(x, y, table().defaultPertSettingsObject());
        row(r)->setPertNode(n);
        table().setZOrder(row(r), 0);
        return n;
    }
    QString name(TPMXGanttBar *b) const
    {
        auto it = names.find(b);
        return it == names.end() ? QStringLiteral("?") : it->second;
    }
    QString linkName(TPMXBarConnection *c) const { return name(c->barFrom) + ">" + name(c->barTo); }
    int entries() { return stack().UndoOperationCount(); }

    std::unique_ptr<TPMXDataSource> ds;
    std::map<const TPMXGanttBar *, QString> names;
    std::map<const TPMXGanttRow *, int> rowIds;
    QStringList log;
    QString refuse;
    QString refuseBar;

private:
    void record()
    {
        TPMXDataSource &d = *ds;
        auto before = [this](const char *what) {
            return [this, what](TPMXGanttBar *b, bool &Cancel) {
                log << QString::fromLatin1(what) + " " + name(b);
                Cancel = refuse == QLatin1String(what) && (refuseBar.isEmpty() || refuseBar == name(b));
            };
        };
        auto after = [this](const char *what) {
            return [this, what](TPMXGanttBar *b) { log << QString::fromLatin1(what) + " " + name(b); };
        };
        d.OnBeforeBarAdd = before("beforeAdd");
        d.OnBeforeBarDelete = before("beforeDelete");
        d.OnBeforeBarMove = before("beforeMove");
        d.OnAfterBarAdd = after("afterAdd");
        d.OnAfterBarDelete = after("afterDelete");
        d.OnAfterBarMove = after("afterMove");
        d.OnGanttBarMove = [this](TPMXGanttBar *b, int r, tarveno::TDateTime, bool &Allowed) {
            log << QStringLiteral("ganttMove %1 %2").arg(name(b)).arg(r);
            Allowed = refuse != QLatin1String("ganttMove");
        };
        d.OnBeforeConnectionAdd = [this](TPMXBarConnection *c, bool &Cancel) {
            log << "beforeConnAdd " + linkName(c);
            Cancel = refuse == QLatin1String("beforeConnAdd");
        };
        d.OnBeforeConnectionDelete = [this](TPMXBarConnection *c, bool &Cancel) {
            log << "beforeConnDelete " + linkName(c);
            Cancel = refuse == QLatin1String("beforeConnDelete");
        };
        d.OnAfterConnectionAdd = [this](TPMXBarConnection *c) { log << "afterConnAdd " + linkName(c); };
        d.OnAfterConnectionDelete = [this](TPMXBarConnection *c) { log << "afterConnDelete " + linkName(c); };
        d.OnRowInsert = [this](TPMXGanttRow *r) { log << QStringLiteral("rowInsert %1").arg(r->order()); };
        d.OnRowDelete = [this](TPMXGanttRow *r) { log << QStringLiteral("rowDelete %1").arg(rowTag(r)); };
    }
    // Rows are named by their index when the plan was made.
    QString rowTag(TPMXGanttRow *r) const
    {
        auto it = rowIds.find(r);
        return it == rowIds.end() ? QStringLiteral("new") : QString::number(it->second);
    }
};

// Makes chart row `r` a group row: tree rows are added (straight into the
// tree, no operation) up to row r, and row r + 1 becomes its child. The
// chart rows stay as they are.
inline void makeGroupRow(RowopsPlan &p, int r)
{
    TPMXTreeGrid *grid = p.ds->Tree();
    TPMXTreeNode *root = grid->RootNode();
    auto newNode = [&]() {
        auto *row = p.ds->objects().make<TPMXTreeRow>(grid->header(), grid->defaultRowSettings(), nullptr);
        return p.ds->objects().make<TPMXTreeNode>(row);
    };
    for (int have = root->rowsCount(); have <= r; ++have)
        root->addChild(newNode(), -1);
    root->setIndexes(0);
    root->findNodeByIndex(r)->addChild(newNode(), -1);
    root->setIndexes(0);
}
