#include "TreeInvariants.h"

#include <QLineEdit>

#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"

using namespace tarveno;

namespace {

struct Walk {
    TPMXGanttTable *table;
    TPMXTreeNode *root;
    TPMXTreeGrid *grid;
    int next = 0;
    QString error;

    void fail(const QString &what)
    {
        if (error.isEmpty())
            error = what;
    }

    void visit(TPMXTreeNode *n, const QString &parentHier, bool underCollapsed)
    {
        const auto &kids = n->children();
        for (std::size_t k = 0; k < kids.size() && error.isEmpty(); ++k) {
            TPMXTreeNode *c = kids[k];
            if (!c) {
                fail(QStringLiteral("empty child entry"));
                return;
            }
            if (c->parentNode() != n)
                fail(QStringLiteral("node of row %1 does not name its parent").arg(next));
            TPMXTreeRow *r = c->row();
            if (!r) {
                fail(QStringLiteral("a node below the root without row"));
                return;
            }
            const int i = next++;
            const QString hier = parentHier + QString::number(k + 1) + QLatin1Char('.');
            if (r->rowIndex() != i)
                fail(QStringLiteral("tree row %1 has index %2").arg(i).arg(r->rowIndex()));
            if (r->node() != c)
                fail(QStringLiteral("tree row %1 does not name its node").arg(i));
            if (root->findNodeByIndex(i) != c)
                fail(QStringLiteral("findNodeByIndex(%1) answers another node").arg(i));
            if (grid && grid->getRow(i) != r)
                fail(QStringLiteral("grid getRow(%1) answers another row").arg(i));
            if (c->numberCont() != QString::number(i + 1) + QLatin1Char('.'))
                fail(QStringLiteral("row %1 running number %2").arg(i).arg(c->numberCont()));
            if (c->numberHierchy() != hier)
                fail(QStringLiteral("row %1 hierarchical number %2, expected %3").arg(i).arg(c->numberHierchy(), hier));
            if (table && i < table->countRows()) {
                TPMXGanttRow *g = table->getRow(i);
                if (g->order() != i)
                    fail(QStringLiteral("chart row %1 has order %2").arg(i).arg(g->order()));
                if (g->Data && g->Data != r)
                    fail(QStringLiteral("chart row %1 belongs to another tree row").arg(i));
                if (g->Collapsed() != underCollapsed)
                    fail(QStringLiteral("chart row %1 collapsed %2, ancestors collapsed %3")
                             .arg(i)
                             .arg(g->Collapsed())
                             .arg(underCollapsed));
                if (g->selected() != r->selected())
                    fail(QStringLiteral("chart row %1 selection differs").arg(i));
                if (g->focused() != r->focused())
                    fail(QStringLiteral("chart row %1 focus differs").arg(i));
                if (g->hidden() != r->Hidden())
                    fail(QStringLiteral("chart row %1 hidden flag differs").arg(i));
            }
            visit(c, hier, underCollapsed || c->collapsed());
        }
    }
};

} // namespace

QString pmxCheckTreeInvariants(TPMXTreeNode *root, TPMXGanttTable *table, TPMXTreeGrid *grid)
{
    if (!root)
        return QStringLiteral("no root node");
    if (root->row())
        return QStringLiteral("the root holds a row");
    Walk w{table, root, grid, 0, QString()};
    w.visit(root, QString(), root->collapsed());
    if (!w.error.isEmpty())
        return w.error;
    if (root->rowsCount() != w.next)
        return QStringLiteral("rowsCount %1, pre-order count %2").arg(root->rowsCount()).arg(w.next);
    if (table && table->countRows() != w.next)
        return QStringLiteral("table has %1 rows, tree %2").arg(table->countRows()).arg(w.next);
    if (root->findNodeByIndex(w.next) != nullptr)
        return QStringLiteral("findNodeByIndex(rowsCount) answers a node");
    return QString();
}

QString pmxCheckTreeInvariants(TPMXTreeGrid &grid)
{
    return pmxCheckTreeInvariants(grid.RootNode(), grid.table(), &grid);
}

void pmxPairRows(TPMXTreeRow *treeRow, TPMXGanttRow *chartRow)
{
    if (chartRow)
        chartRow->Data = treeRow;
}

// ---------------------------------------------------------------------------
// The test text kind

PMX_PUBLISHED(TTestTextCell, TPMXTreeCell)
PMX_PUBLISHED(TTestTextCellType, TPMXTreeCellType)

bool TTestTextCell::lessThan(TPMXTreeCell *cell)
{
    return cell && Text() < cell->Text();
}

std::unique_ptr<TPMXObjectEditorIntf> TTestTextCell::DefaultEditor() const
{
    return std::make_unique<TTestTextCellEditor>();
}

TTestTextCellType::TTestTextCellType()
{
    auto *e = new QLineEdit();
    e->hide();
    setControl(e);
}

QLineEdit *TTestTextCellType::edit() const
{
    return qobject_cast<QLineEdit *>(Control());
}

std::unique_ptr<TPMXOperation> TTestTextCellEditor::edit(TPMXPublishedObject *obj)
{
    TPMXTreeCellEditor::edit(obj);
    if (!Cell || !Cell->Edited())
        return nullptr;
    auto *type = dynamic_cast<TTestTextCellType *>(Cell->DataType());
    QLineEdit *e = type ? type->edit() : nullptr;
    if (!e)
        return nullptr;
    installHandlers(e);
    e->setText(Cell->Text());
    e->setFocus(Qt::OtherFocusReason);
    e->setCursorPosition(int(e->text().size()));
    return nullptr;
}

std::unique_ptr<TPMXOperation> TTestTextCellEditor::FinishEditing()
{
    if (Cell)
        if (auto *type = dynamic_cast<TTestTextCellType *>(Cell->DataType()))
            if (QLineEdit *e = type->edit())
                Cell->SetText(e->text());
    return TPMXTreeCellEditor::FinishEditing();
}

// ---------------------------------------------------------------------------
// TreePlan

IPMXTreeRows *TPMXTreeTestDocument::treeRows()
{
    return tree;
}

TreePlan::TreePlan() : doc(std::make_unique<TPMXTreeTestDocument>())
{
    grid = make<TPMXTreeGrid>();
    grid->setParent(doc.get());
    doc->tree = grid;
    header = make<TPMXTreeHeader>();
    header->setParent(grid);
    grid->setHeader(header);
    root = make<TPMXTreeNode>(nullptr);
    root->setParent(grid);
    grid->setRootNode(root);
    rowSettings = make<TPMXTreeRowSettings>();
    rowSettings->setParent(grid);
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.SetSize(10);
    f.Color = clBlack;
    rowSettings->setFont(f);
    rowSettings->setColor(0xEFDAC5);
    rowSettings->setGroupColor(0xFFBAB5);
    grid->setDefaultRowSettings(rowSettings);
    colSettings = make<TPMXTreeColSettings>();
    colSettings->setParent(grid);
    colSettings->setValign(2);
    colSettings->setWidth(100);
    grid->setDefaultColSettings(colSettings);
    grid->setWidth(300);
    grid->setGridLineColor(0x808080);
}

TreePlan::~TreePlan() = default;

TPMXTreeHeaderCell *TreePlan::addColumn(TPMXTreeCellType *type, const QString &title, int width)
{
    auto *hc = make<TPMXTreeHeaderCell>();
    auto *s = make<TPMXTreeColSettings>();
    s->Assign(colSettings);
    s->setWidth(width);
    s->setParent(hc);
    hc->setSettings(s);
    hc->setTitle(title);
    hc->setFontName(QStringLiteral("Arial"));
    hc->setFontSize(10);
    hc->setParent(header);
    hc->SetDataType(type);
    header->insertHeaderCell(header->countCells(), hc);
    return hc;
}

TPMXTreeNode *TreePlan::addRow(TPMXTreeNode *parent, const QStringList &texts)
{
    if (!parent)
        parent = root;
    auto *row = make<TPMXTreeRow>(header, grid->defaultRowSettings(), nullptr);
    for (int i = 0; i < texts.size() && i < row->cellsCount(); ++i)
        row->getCell(i)->SetText(texts[i]);
    auto *node = make<TPMXTreeNode>(row);
    // The chart row goes right after the parent's subtree.
    const int at = parent->row() ? parent->getLastIndex() + 1 : root->rowsCount();
    TPMXGanttRow *g = table().MakeBlankRow();
    table().InsertRow(at, g);
    parent->addChild(node, -1);
    root->setIndexes(0);
    pmxPairRows(row, g);
    node->setCollapsed(false);
    return node;
}

TPMXTreeNode *TreePlan::node(int i) const
{
    return root->findNodeByIndex(i);
}

TPMXTreeRow *TreePlan::row(int i) const
{
    return root->getRow(i);
}

TPMXGanttRow *TreePlan::chartRow(int i) const
{
    return doc->table().getRow(i);
}

QString TreePlan::columnTexts(int col) const
{
    QStringList out;
    for (int i = 0; i < root->rowsCount(); ++i) {
        TPMXTreeCell *c = row(i)->getCell(col);
        out << (c ? c->Text() : QString());
    }
    return out.join(QLatin1Char(' '));
}

QString TreePlan::chartOrder(int col) const
{
    QStringList out;
    TPMXGanttTable &t = doc->table();
    for (int i = 0; i < t.countRows(); ++i) {
        auto *tr = static_cast<TPMXTreeRow *>(t.getRow(i)->Data);
        TPMXTreeCell *c = tr ? tr->getCell(col) : nullptr;
        out << (c ? c->Text() : QStringLiteral("?"));
    }
    return out.join(QLatin1Char(' '));
}
