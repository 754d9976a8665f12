#include "pmxTreeRow.h"

#include <algorithm>

#include "pmxCommon.h"
#include "pmxDataSource.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTextSettings.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxVisualContext.h"

[[noreturn]] void pmxTreeAssertionFailed(const char *unit, int line)
{
    throw EPMXTreeAssertion(QStringLiteral("Assertion failure (%1, line %2)").arg(QLatin1String(unit)).arg(line));
}

namespace {

TPMXDocumentSetup *topDocument(const TPMXGanttObject *obj)
{
    const TPMXGanttObject *top = obj;
    while (top && top->getParent())
        top = top->getParent();
    return const_cast<TPMXDocumentSetup *>(dynamic_cast<const TPMXDocumentSetup *>(top));
}

TPMXTreeHeader *headerOf(TPMXDocumentSetup *doc)
{
    auto *grid = doc ? dynamic_cast<TPMXTreeGrid *>(doc->GetTree()) : nullptr;
    return grid ? grid->header() : nullptr;
}

bool columnVisible(TPMXTreeHeader *header, int i)
{
    if (!header)
        return true;
    TPMXTreeHeaderCell *hc = header->getHeaderCell(i);
    return hc && hc->visible();
}

// The tree text settings read the row and column settings through these.
[[maybe_unused]] const bool treeTextHooksInstalled = [] {
    TPMXTreeTextSettingsHooks &h = pmxTreeTextSettingsHooks();
    h.rowFont = [](TPMXTreeRowSettings &row) -> const TFont * { return row.Font(); };
    h.setRowFont = [](TPMXTreeRowSettings &row, const TFont &font) { row.setFont(font); };
    h.rowColor = [](TPMXTreeRowSettings &row) { return row.Color(); };
    h.rowGroupColor = [](TPMXTreeRowSettings &row) { return row.groupColor(); };
    h.setRowColor = [](TPMXTreeRowSettings &row, TColor color) { row.setColor(color); };
    h.colHAlign = [](TPMXTreeColSettings &col) { return col.halign(); };
    h.colVAlign = [](TPMXTreeColSettings &col) { return col.valign(); };
    h.setColHAlign = [](TPMXTreeColSettings &col, int align) { col.setHalign(align); };
    h.setColVAlign = [](TPMXTreeColSettings &col, int align) { col.setValign(align); };
    return true;
}();

} // namespace

// ---------------------------------------------------------------------------
// TPMXTreeRowSettings

PMX_PUBLISHED(TPMXTreeRowSettings, TPMXGanttObject,
              pmxProperty("Color", &TPMXTreeRowSettings::Color, &TPMXTreeRowSettings::setColor),
              pmxProperty("groupColor", &TPMXTreeRowSettings::groupColor, &TPMXTreeRowSettings::setGroupColor),
              pmxProperty("autoHeight", &TPMXTreeRowSettings::autoHeight, &TPMXTreeRowSettings::setAutoHeight))

TPMXTreeRowSettings::TPMXTreeRowSettings() = default;
TPMXTreeRowSettings::~TPMXTreeRowSettings() = default;

void TPMXTreeRowSettings::setFont(const TFont &f)
{
    if (!FFont)
        FFont = std::make_unique<TFont>();
    FFont->Assign(f);
}

void TPMXTreeRowSettings::Assign(const TPMXTreeRowSettings *from)
{
    if (!from)
        return;
    FColor = from->FColor;
    if (from->FFont)
        setFont(*from->FFont);
    FAutoHeight = from->FAutoHeight;
}

void TPMXTreeRowSettings::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), QStringLiteral("Tree Row Settings"));
    if (FFont) {
        ds.setStrProperty(objID, QStringLiteral("fontColor"), ColorToString(FFont->Color));
        ds.setStrProperty(objID, QStringLiteral("fontName"), FFont->Name);
        ds.setIntProperty(objID, QStringLiteral("fontSize"), FFont->Size());
    }
    ds.setStrProperty(objID, QStringLiteral("backgroundColor"), ColorToString(FColor));
    ds.setStrProperty(objID, QStringLiteral("group color"), ColorToString(FGroupColor));
    ds.setBoolProperty(objID, QStringLiteral("auto height"), FAutoHeight);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeRowSettingsPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                       TPMXEntityFactory &)
{
    auto s = std::make_unique<TPMXTreeRowSettings>();
    TFont font;
    font.Color = ds.readColorText(objID, QStringLiteral("fontColor"), QStringLiteral("clBlack"));
    font.Name = ds.readStr(objID, QStringLiteral("fontName"), QStringLiteral("Arial"));
    font.SetSize(ds.readInt(objID, QStringLiteral("fontSize"), 10));
    s->setFont(font);
    s->setColor(ds.readColorText(objID, QStringLiteral("backgroundColor"), QStringLiteral("$EFDAC5")));
    s->setGroupColor(ds.readColor(objID, QStringLiteral("group color"), TColor(0xFFBAB5)));
    s->setAutoHeight(ds.readBool(objID, QStringLiteral("auto height"), false));
    return s;
}

// ---------------------------------------------------------------------------
// TPMXTreeColSettings

PMX_PUBLISHED(TPMXTreeColSettings, TPMXGanttObject,
              pmxProperty("halign", &TPMXTreeColSettings::halign, &TPMXTreeColSettings::setHalign),
              pmxProperty("valign", &TPMXTreeColSettings::valign, &TPMXTreeColSettings::setValign),
              pmxProperty("width", &TPMXTreeColSettings::width, &TPMXTreeColSettings::setWidth))

TPMXTreeColSettings::TPMXTreeColSettings() = default;
TPMXTreeColSettings::~TPMXTreeColSettings() = default;

void TPMXTreeColSettings::Assign(const TPMXTreeColSettings *from)
{
    if (!from)
        return;
    FHAlign = from->FHAlign;
    FVAlign = from->FVAlign;
    FWidth = from->FWidth;
}

void TPMXTreeColSettings::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), QStringLiteral("Tree Column Settings"));
    ds.setIntProperty(objID, QStringLiteral("alignHorizontal"), FHAlign);
    ds.setIntProperty(objID, QStringLiteral("alignVertical"), FVAlign);
    ds.setIntProperty(objID, QStringLiteral("width"), FWidth);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeColSettingsPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                       TPMXEntityFactory &)
{
    auto s = std::make_unique<TPMXTreeColSettings>();
    s->setHalign(ds.readInt(objID, QStringLiteral("alignHorizontal"), 0));
    s->setValign(ds.readInt(objID, QStringLiteral("alignVertical"), 2));
    s->setWidth(ds.readBoundedInt(objID, QStringLiteral("width"), 200, 0, 32767));
    return s;
}

// ---------------------------------------------------------------------------
// TPMXTreeRow

PMX_PUBLISHED(TPMXTreeRow, TPMXGanttObject,
              pmxProperty("order", &TPMXTreeRow::order, &TPMXTreeRow::setOrder),
              pmxProperty("nestingOffset", &TPMXTreeRow::nestingOffset, &TPMXTreeRow::setNestingOffset),
              pmxProperty("rowIndex", &TPMXTreeRow::rowIndex, &TPMXTreeRow::setRowIndex),
              pmxProperty("selected", &TPMXTreeRow::selected),
              pmxProperty("focused", &TPMXTreeRow::focused),
              pmxProperty("Hidden", &TPMXTreeRow::Hidden, &TPMXTreeRow::setHidden))

TPMXTreeRow::TPMXTreeRow()
{
    setDrawer(std::make_unique<TPMXTreeRowDrawer>(this));
    setPersistence(std::make_unique<TPMXTreeRowPersistence>());
    FSelected = false;
}

TPMXTreeRow::TPMXTreeRow(TPMXTreeHeader *header, TPMXTreeRowSettings *rowSettings, TPMXGanttObject *parent)
    : TPMXTreeRow()
{
    FFocused = false;
    FHidden = false;
    setParent(parent);
    FOwnSettings = std::make_unique<TPMXTreeRowSettings>();
    FOwnSettings->setParent(this);
    if (rowSettings) {
        FOwnSettings->Assign(rowSettings);
        FOwnSettings->setGroupColor(rowSettings->groupColor());
        FOwnSettings->setColor(rowSettings->Color());
    }
    Fsettings = FOwnSettings.get();
    if (!header)
        return;
    for (int i = 0; i < header->countCells(); ++i) {
        TPMXTreeHeaderCell *hc = header->getHeaderCell(i);
        TPMXTreeCellType *type = hc ? hc->DataType() : nullptr;
        TClassPMXTreeCell cls = type ? type->TreeCellClass() : pmxTreeCellClass<TPMXTreeCell>();
        std::unique_ptr<TPMXTreeCell> cell =
            TPMXTreeCell::Create(cls, Fsettings, hc ? hc->settings() : nullptr, type, this);
        FCells.push_back(cell.get());
        FOwnCells.push_back(std::move(cell));
    }
}

TPMXTreeRow::~TPMXTreeRow() = default;

void TPMXTreeRow::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), QStringLiteral("Tree Row"));
    factory.saveObjectList(objID, QStringLiteral("cells"), ds, FCells);
    if (Fsettings) {
        const QString id = Fsettings->getUID();
        ds.setStrProperty(objID, QStringLiteral("settings"), id);
        factory.saveObject(id, ds, Fsettings);
    }
}

TPMXDocumentSetup *TPMXTreeRow::document() const
{
    return topDocument(this);
}

TPMXGanttTable *TPMXTreeRow::table() const
{
    TPMXDocumentSetup *doc = document();
    return doc ? dynamic_cast<TPMXGanttTable *>(doc->GetTable()) : nullptr;
}

TPMXGanttRow *TPMXTreeRow::getRow() const
{
    TPMXGanttTable *t = table();
    if (!t || FIndex < 0 || FIndex >= t->countRows())
        return nullptr;
    return t->getRow(FIndex);
}

TPMXTreeNode *TPMXTreeRow::node() const
{
    return dynamic_cast<TPMXTreeNode *>(FParent);
}

TPMXTreeRow *TPMXTreeRow::getParentRow() const
{
    TPMXTreeNode *n = node();
    TPMXTreeNode *p = n ? n->parentNode() : nullptr;
    return p ? p->row() : nullptr;
}

void TPMXTreeRow::select(bool selected)
{
    if (TPMXGanttRow *gr = getRow())
        gr->setSelected(selected);
    FSelected = selected;
}

void TPMXTreeRow::focus(bool focused)
{
    TPMXTreeNode *n = node();
    const int count = n ? n->rowsCount() : 0;
    if (FIndex < 0 || FIndex >= count)
        return;
    if (focused)
        select(false);
    if (TPMXGanttRow *gr = getRow())
        gr->setFocused(focused);
    FFocused = focused;
}

void TPMXTreeRow::setHidden(bool v)
{
    if (FHidden == v)
        return;
    FHidden = v;
    // The chart row carries the flag along when rows move.
    if (TPMXGanttRow *gr = getRow())
        gr->setHidden(v);
    if (TPMXGanttTable *t = table())
        t->rowsChanged();
}

TPMXTreeCell *TPMXTreeRow::getCell(int i) const
{
    if (i < 0 || i >= int(FCells.size()))
        return nullptr;
    return FCells[std::size_t(i)];
}

int TPMXTreeRow::getCellIndex(const TPMXTreeCell *cell) const
{
    auto it = std::find(FCells.begin(), FCells.end(), cell);
    return it == FCells.end() ? -1 : int(it - FCells.begin());
}

void TPMXTreeRow::setCell(int i, TPMXTreeCell *cell)
{
    if (i < 0 || i >= int(FCells.size()))
        return;
    FCells[std::size_t(i)] = cell;
    if (cell)
        cell->setParent(this);
}

bool TPMXTreeRow::insertCell(int index, TPMXTreeCell *cell)
{
    if (index < 0 || index > int(FCells.size()))
        return false;
    FCells.insert(FCells.begin() + index, cell);
    if (cell)
        cell->setParent(this);
    return true;
}

bool TPMXTreeRow::deleteCell(int index)
{
    if (index < 0 || index >= int(FCells.size()))
        return false;
    FCells.erase(FCells.begin() + index);
    return true;
}

void TPMXTreeRow::setCells(std::vector<TPMXTreeCell *> cells)
{
    FCells = std::move(cells);
    for (TPMXTreeCell *c : FCells)
        if (c)
            c->setParent(this);
}

int TPMXTreeRow::cellStart(int cell)
{
    PMX_TREE_ASSERT(FParent != nullptr, "pmxTreeRow");
    TPMXDocumentSetup *doc = document();
    int sum = 0;
    const int n = std::min(cell, cellsCount());
    for (int i = 0; i < n; ++i)
        sum += doc ? doc->getTreeCellWidth(i) : 0;
    return sum;
}

bool TPMXTreeRow::lessThan(TPMXTreeRow *row, int column) const
{
    TPMXTreeCell *mine = getCell(column);
    TPMXTreeCell *other = row ? row->getCell(column) : nullptr;
    if (!mine || !other)
        return false;
    return mine->lessThan(other);
}

void TPMXTreeRow::setFitHeight()
{
    TPMXGanttRow *gr = getRow();
    PMX_TREE_ASSERT(gr != nullptr, "pmxTreeRow");
    PMX_TREE_ASSERT(!FCells.empty(), "pmxTreeRow");
    TPMXTreeHeader *header = headerOf(document());
    int h = FCells[0] ? FCells[0]->fitHeight() : 0;
    for (int i = 1; i < int(FCells.size()); ++i)
        if (FCells[std::size_t(i)] && columnVisible(header, i))
            h = std::max(h, FCells[std::size_t(i)]->fitHeight());
    gr->setHeight(h);
}

// ---------------------------------------------------------------------------
// TPMXTreeRowPersistence

std::unique_ptr<TPMXGanttObject> TPMXTreeRowPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                               TPMXEntityFactory &factory)
{
    auto row = std::make_unique<TPMXTreeRow>();
    std::vector<TPMXTreeCell *> cells;
    for (TPMXTreeCell *c : factory.loadObjectListAs<TPMXTreeCell>(objID, QStringLiteral("cells"), ds, row.get()))
        cells.push_back(c);
    // A cell that failed to load keeps its place (an empty entry), so the
    // row's cells stay in line with the columns.
    row->setCells(std::move(cells));
    row->setSettings(loadChildAs<TPMXTreeRowSettings>(QStringLiteral("settings"), ds, factory, row.get()));
    return row;
}

// ---------------------------------------------------------------------------
// TPMXTreeRowDrawer

TPMXTreeRowDrawer::TPMXTreeRowDrawer(TPMXGanttObject *Target) : TPMXDrawer(Target) {}

TPMXTreeRow *TPMXTreeRowDrawer::row() const
{
    return dynamic_cast<TPMXTreeRow *>(target);
}

bool TPMXTreeRowDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXTreeRow *r = row();
    TPMXDocumentSetup *doc = r ? r->document() : nullptr;
    TPMXGanttTable *T = r ? r->table() : nullptr;
    if (!doc || !T)
        return true;
    TPMXTreeHeader *header = headerOf(doc);
    const int y = T->getVisibleRowStartY(r->order());
    const int h = T->getVisibleRowHeight(r->order());
    int x = doc->getDocStartX() + doc->getVerticalResizePaneSize() + doc->getTreeStartX();
    bool first = true;
    for (int i = 0; i < r->cellsCount(); ++i) {
        TPMXTreeCell *c = r->getCell(i);
        if (!c || !columnVisible(header, i))
            continue;
        const int w = doc->getTreeCellWidth(i);
        if (TPMXCellDrawer *cd = c->cellDrawer()) {
            if (first)
                cd->setLayout(r->nestingOffset(), y, w + x - r->nestingOffset(), h + 1);
            else
                cd->setLayout(x, y, w, h + 1);
            cd->Draw(vc);
        }
        first = false;
        x += w - 1;
    }
    return true;
}

TPMXGanttObject *TPMXTreeRowDrawer::locateObject(int x, int y)
{
    TPMXTreeRow *r = row();
    if (!r)
        return nullptr;
    TPMXTreeHeader *header = headerOf(r->document());
    for (int i = 0; i < r->cellsCount(); ++i) {
        TPMXTreeCell *c = r->getCell(i);
        if (!c || !columnVisible(header, i))
            continue;
        if (TPMXDrawer *d = c->getDrawer(vtGanttGraph))
            if (TPMXGanttObject *o = d->locateObject(x, y))
                return o;
    }
    return nullptr;
}

PMX_DEFINE_PERSISTENCE(TPMXTreeRowPersistence)
PMX_DEFINE_PERSISTENCE(TPMXTreeRowSettingsPersistence)
PMX_DEFINE_PERSISTENCE(TPMXTreeColSettingsPersistence)

// ===========================================================================
// Row and column operations

namespace {

TPMXGanttRow *chartRowAt(TPMXGanttTable *t, int i)
{
    return (t && i >= 0 && i < t->countRows()) ? t->getRow(i) : nullptr;
}

// A row with bars of its own cannot become a group: bars but no summary
// bar among them.
bool holdsPlainBars(TPMXGanttRow *row)
{
    if (!row || row->GetBarCount() == 0)
        return false;
    for (TPMXGanttBar *b : row->BarList())
        if (pmxIsSummaryBar(b))
            return false;
    return true;
}

// L(i): the last row of row i's subtree; -1 when there is no row i.
int lastIndexOf(TPMXTreeGrid *tree, int i)
{
    TPMXTreeNode *n = (tree && i >= 0) ? tree->findNodeByIndex(i) : nullptr;
    return n ? n->getLastIndex() : -1;
}

// Every row of first..last is the root of a subtree inside the range.
bool wholeSubtrees(TPMXTreeGrid *tree, int first, int last)
{
    for (int r = first; r <= last; ++r)
        if (lastIndexOf(tree, r) > last)
            return false;
    return true;
}

// A new bare chart row, owned by the plan's store.
TPMXGanttRow *newChartRow(TPMXDataSource *ds)
{
    TPMXObjectStore *store = pmxRuntimeStore(ds);
    return store ? store->make<TPMXGanttRow>() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXRowOperation

TPMXRowOperation::TPMXRowOperation(TPMXDataSource *DataSource) : TPMXMultipleOperations(DataSource) {}

TPMXTreeGrid *TPMXRowOperation::tree() const
{
    return FDataSource ? FDataSource->Tree() : nullptr;
}

TPMXGanttTable *TPMXRowOperation::ganttTable() const
{
    return FDataSource ? FDataSource->Table() : nullptr;
}

void TPMXRowOperation::refresh()
{
    if (TPMXTreeGrid *t = tree())
        if (TPMXTreeNode *root = t->RootNode())
            root->setIndexes(0);
    if (TPMXGanttTable *t = ganttTable()) {
        t->updateCriticalPath();
        t->UpdateSummaryBars();
    }
}

bool TPMXRowOperation::perform()
{
    if (isDisabled())
        return false;
    // A failing part takes back the parts before it (the group's perform),
    // so a refused change leaves the plan as it was.
    const bool ok = TPMXMultipleOperations::perform();
    if (!FDataSource || !FDataSource->IsInUpdateMode())
        refresh();
    FAfterOrder.reset();
    TPMXTreeGrid *t = tree();
    if (ok && t && t->RootNode() && t->header() && t->header()->getSortColumn() >= 0) {
        FAfterOrder = std::make_unique<std::vector<TPMXTreeNode *>>();
        t->RootNode()->flatten(*FAfterOrder);
    }
    return ok;
}

bool TPMXRowOperation::undo()
{
    if (isDisabled())
        return false;
    TPMXTreeGrid *t = tree();
    if (FAfterOrder && t && t->RootNode()) {
        std::vector<TPMXTreeNode *> now;
        t->RootNode()->flatten(now);
        if (now != *FAfterOrder && listEqual(now, *FAfterOrder)) {
            int position = 0;
            t->RootNode()->applyOrder(*FAfterOrder, position);
        }
    }
    const bool ok = TPMXMultipleOperations::undo();
    refresh();
    return ok;
}

// ---------------------------------------------------------------------------
// The composites

TPMXRowAppendOperation::TPMXRowAppendOperation(TPMXDataSource *ds) : TPMXRowOperation(ds)
{
    TPMXTreeGrid *t = tree();
    TPMXGanttRow *chartRow = newChartRow(ds);
    if (!t || !ganttTable() || !chartRow) {
        Disable();
        return;
    }
    const int at = t->rowsCount();
    addOperation(std::make_unique<TPMXTreeRowChildInsertOperation>(ds, -1, t->makeBlankRow(), -1));
    addOperation(std::make_unique<TPMXGanttRowInsertOperation>(ds, chartRow, at));
}

TPMXRowInsertOperation::TPMXRowInsertOperation(TPMXDataSource *ds, int Index, int ParentIndex) : TPMXRowOperation(ds)
{
    TPMXTreeGrid *t = tree();
    TPMXGanttTable *table = ganttTable();
    const int n = t ? t->rowsCount() : 0;
    if (!t || !table || Index < 0 || Index > n || ParentIndex < -1) {
        Disable();
        return;
    }
    if (ParentIndex >= Index) {
        // The same parent as the row the new one goes before.
        TPMXTreeNode *at = Index < n ? t->findNodeByIndex(Index) : nullptr;
        if (!at) {
            Disable();
            return;
        }
        ParentIndex = at->GetParentIndex();
    }
    TPMXTreeNode *parent = t->findNodeByIndex(ParentIndex);
    if (!parent || (ParentIndex >= 0 && holdsPlainBars(chartRowAt(table, ParentIndex)))) {
        Disable();
        return;
    }
    int childPosition = -1;
    TPMXTreeNode *at = Index < n ? t->findNodeByIndex(Index) : nullptr;
    if (at && at->parentNode() == parent) {
        childPosition = parent->childIndex(at);
    } else {
        const int after = ParentIndex < 0 ? n : lastIndexOf(t, ParentIndex) + 1;
        if (Index != after) {
            Disable();
            return;
        }
    }
    TPMXGanttRow *chartRow = newChartRow(ds);
    if (!chartRow) {
        Disable();
        return;
    }
    addOperation(std::make_unique<TPMXTreeRowChildInsertOperation>(ds, ParentIndex, t->makeBlankRow(), childPosition));
    addOperation(std::make_unique<TPMXGanttRowInsertOperation>(ds, chartRow, Index));
}

TPMXRowChildInsertOperation::TPMXRowChildInsertOperation(TPMXDataSource *ds, int Index) : TPMXRowOperation(ds)
{
    TPMXTreeGrid *t = tree();
    TPMXGanttTable *table = ganttTable();
    if (!t || !table || Index < 0 || Index >= t->rowsCount() || holdsPlainBars(chartRowAt(table, Index))) {
        Disable();
        return;
    }
    addOperation(std::make_unique<TPMXGanttRowInsertOperation>(ds, table->MakeBlankRow(), lastIndexOf(t, Index) + 1));
    addOperation(std::make_unique<TPMXTreeRowChildInsertOperation>(ds, Index, t->makeBlankRow(), -1));
}

TPMXRowDeleteOperation::TPMXRowDeleteOperation(TPMXDataSource *ds, int Index) : TPMXRowOperation(ds)
{
    TPMXTreeGrid *t = tree();
    TPMXGanttTable *table = ganttTable();
    if (!t || !table || Index < 0 || Index >= t->rowsCount() || table->countRows() == 1) {
        Disable();
        return;
    }
    TPMXTreeNode *node = t->findNodeByIndex(Index);
    TPMXTreeNode *parent = node ? node->parentNode() : nullptr;
    if (!parent) {
        Disable();
        return;
    }
    const int p = parent->childIndex(node);
    const int P = node->GetParentIndex();
    // The children, last first, each right after the row: they end up in
    // their old order where the row stood, one level up.
    for (int c = node->GetChildrenCount() - 1; c >= 0; --c) {
        TPMXTreeRow *cr = node->GetChild(c)->row();
        addOperation(std::make_unique<TPMXTreeRowSetParentOperation>(ds, cr ? cr->rowIndex() : -1, P, p + 1));
    }
    addOperation(std::make_unique<TPMXTreeRowDeleteOperation>(ds, Index));
    addOperation(std::make_unique<TPMXGanttRowsDeleteOperation>(ds, Index, Index));
}

TPMXBranchDeleteOperation::TPMXBranchDeleteOperation(TPMXDataSource *ds, int Index) : TPMXRowOperation(ds)
{
    TPMXTreeGrid *t = tree();
    TPMXGanttTable *table = ganttTable();
    const int n = t ? t->rowsCount() : 0;
    if (!t || !table || Index < 0 || Index >= n || table->countRows() == 1) {
        Disable();
        return;
    }
    const int last = lastIndexOf(t, Index);
    // The tree always keeps a row.
    if (Index == 0 && last == n - 1) {
        Disable();
        return;
    }
    addOperation(std::make_unique<TPMXTreeRowDeleteOperation>(ds, Index));
    addOperation(std::make_unique<TPMXGanttRowsDeleteOperation>(ds, Index, last));
}

TPMXRowsGroupOperation::TPMXRowsGroupOperation(TPMXDataSource *ds, int StartIndex, int EndIndex)
    : TPMXRowOperation(ds)
{
    TPMXTreeGrid *t = tree();
    const int n = t ? t->rowsCount() : 0;
    if (!t || StartIndex < 0 || StartIndex >= n || EndIndex >= n || !wholeSubtrees(t, StartIndex, EndIndex)) {
        Disable();
        return;
    }
    // The rows are taken now, before the new row shifts them.
    std::vector<std::unique_ptr<TPMXOperation>> moves;
    for (int i = StartIndex; i <= EndIndex; ++i)
        moves.push_back(std::make_unique<TPMXTreeRowSetParentOperation>(ds, i, StartIndex, i - StartIndex));
    auto insert = std::make_unique<TPMXRowInsertOperation>(ds, StartIndex, StartIndex);
    if (insert->isDisabled()) {
        Disable();
        return;
    }
    addOperation(std::move(insert));
    for (auto &m : moves)
        addOperation(std::move(m));
}

TPMXRowsChangeParentOperation::TPMXRowsChangeParentOperation(TPMXDataSource *ds, int StartIndex, int EndIndex,
                                                             int ParentIndex)
    : TPMXRowOperation(ds)
{
    TPMXTreeGrid *t = tree();
    const int n = t ? t->rowsCount() : 0;
    if (!t || ParentIndex < -1 || ParentIndex >= StartIndex || StartIndex >= n) {
        Disable();
        return;
    }
    EndIndex = std::min(EndIndex, n - 1);
    if ((ParentIndex >= 0 && lastIndexOf(t, ParentIndex) < StartIndex - 1) ||
        !wholeSubtrees(t, StartIndex, EndIndex)) {
        Disable();
        return;
    }
    TPMXTreeNode *parent = t->findNodeByIndex(ParentIndex);
    if (!parent) {
        Disable();
        return;
    }
    int i = parent->GetChildrenCount();
    for (int k = 0; k < parent->GetChildrenCount(); ++k) {
        TPMXTreeRow *r = parent->GetChild(k)->row();
        if (r && r->rowIndex() >= StartIndex) {
            i = k;
            break;
        }
    }
    for (int Index = StartIndex; Index <= EndIndex; ++Index)
        addOperation(std::make_unique<TPMXTreeRowSetParentOperation>(ds, Index, ParentIndex, i + Index - StartIndex));
}

// ---------------------------------------------------------------------------
// Cells and columns

bool TPMXCellOperation::AddCell()
{
    return Row && Row->insertCell(Index, Cell);
}

bool TPMXCellOperation::DeleteCell()
{
    return Row && Row->deleteCell(Index);
}

bool TPMXHeaderOperation::AddHeaderCell()
{
    return Header && Header->insertHeaderCell(Index, HeaderCell);
}

bool TPMXHeaderOperation::DeleteHeaderCell()
{
    return Header && Header->deleteHeaderCell(Index);
}

namespace {

// Takes the column's header cell and each row's cell out (by identity);
// at the first that is missing, what was taken out goes back and the answer
// is false.
bool takeColumnOut(TPMXColumnOperation &c)
{
    TPMXTreeHeader *header = c.Tree ? c.Tree->header() : nullptr;
    if (!header)
        return false;
    TPMXHeaderOperation h{header->getHeaderCellIndex(c.HeaderCell), header, c.HeaderCell};
    if (h.Index < 0 || !h.DeleteHeaderCell())
        return false;
    std::vector<int> taken;
    for (std::size_t k = 0; k < c.Rows.size(); ++k) {
        TPMXCellOperation op{c.Rows[k]->getCellIndex(c.Cells[k]), c.Rows[k], c.Cells[k]};
        if (op.Index < 0 || !op.DeleteCell()) {
            for (std::size_t j = k; j-- > 0;)
                TPMXCellOperation{taken[j], c.Rows[j], c.Cells[j]}.AddCell();
            h.AddHeaderCell();
            return false;
        }
        taken.push_back(op.Index);
    }
    return true;
}

// Puts the column back at c.Index, header cell first; on a step that does
// not act, what was put in goes out again.
bool putColumnIn(TPMXColumnOperation &c)
{
    TPMXTreeHeader *header = c.Tree ? c.Tree->header() : nullptr;
    if (!header)
        return false;
    TPMXHeaderOperation h{c.Index, header, c.HeaderCell};
    if (!h.AddHeaderCell())
        return false;
    for (std::size_t k = 0; k < c.Rows.size(); ++k) {
        TPMXCellOperation op{c.Index, c.Rows[k], c.Cells[k]};
        if (!op.AddCell()) {
            for (std::size_t j = k; j-- > 0;)
                TPMXCellOperation{c.Index, c.Rows[j], c.Cells[j]}.DeleteCell();
            h.DeleteHeaderCell();
            return false;
        }
    }
    return true;
}

template <class T>
T *keepNew(TPMXDataSource *ds, std::unique_ptr<T> obj)
{
    TPMXObjectStore *store = pmxRuntimeStore(ds);
    return store ? store->adopt(std::move(obj)) : nullptr;
}

} // namespace

TPMXColumnInsertOperation::TPMXColumnInsertOperation(TPMXDataSource *ds, int index, TPMXTreeCellType *DataType)
    : TPMXMultipleOperations(ds)
{
    TPMXTreeGrid *tree = ds ? ds->Tree() : nullptr;
    TPMXTreeHeader *header = tree ? tree->header() : nullptr;
    if (!header || !DataType || index < 0 || index > header->countCells() || !pmxRuntimeStore(ds))
        return;
    auto c = std::make_unique<TPMXColumnOperation>();
    c->Index = index;
    c->DataType = DataType;
    c->Tree = tree;
    TPMXTreeHeaderCell *hc = keepNew(ds, std::make_unique<TPMXTreeHeaderCell>());
    TPMXTreeColSettings *settings = keepNew(ds, std::make_unique<TPMXTreeColSettings>());
    settings->Assign(tree->defaultColSettings());
    settings->setParent(hc);
    hc->setSettings(settings);
    hc->setParent(header);
    // What a stored column without these keys reads.
    hc->setFontName(QStringLiteral("Arial"));
    hc->setFontSize(10);
    hc->SetDataType(DataType);
    c->HeaderCell = hc;
    const int rows = tree->rowsCount();
    for (int i = 0; i < rows; ++i) {
        TPMXTreeRow *row = tree->getRow(i);
        if (!row)
            continue;
        TPMXTreeCell *cell = keepNew(ds, TPMXTreeCell::Create(DataType->TreeCellClass(), tree->defaultRowSettings(),
                                                              tree->defaultColSettings(), DataType, row));
        c->Rows.push_back(row);
        c->Cells.push_back(cell);
    }
    ColumnOperation = std::move(c);
}

TPMXColumnInsertOperation::~TPMXColumnInsertOperation() = default;

bool TPMXColumnInsertOperation::perform()
{
    return ColumnOperation && putColumnIn(*ColumnOperation);
}

bool TPMXColumnInsertOperation::undo()
{
    return ColumnOperation && takeColumnOut(*ColumnOperation);
}

TPMXColumnDeleteOperation::TPMXColumnDeleteOperation(TPMXDataSource *ds, int index) : TPMXMultipleOperations(ds)
{
    TPMXTreeGrid *tree = ds ? ds->Tree() : nullptr;
    TPMXTreeHeader *header = tree ? tree->header() : nullptr;
    TPMXTreeHeaderCell *hc = header ? header->getHeaderCell(index) : nullptr;
    if (!hc)
        return;
    auto c = std::make_unique<TPMXColumnOperation>();
    c->Index = index;
    c->DataType = hc->DataType();
    c->Tree = tree;
    c->HeaderCell = hc;
    const int rows = tree->rowsCount();
    for (int i = 0; i < rows; ++i) {
        TPMXTreeRow *row = tree->getRow(i);
        TPMXTreeCell *cell = row ? row->getCell(index) : nullptr;
        if (!cell)
            continue;
        c->Rows.push_back(row);
        c->Cells.push_back(cell);
    }
    ColumnOperation = std::move(c);
}

TPMXColumnDeleteOperation::~TPMXColumnDeleteOperation() = default;

bool TPMXColumnDeleteOperation::perform()
{
    if (!ColumnOperation)
        return false;
    TPMXColumnOperation &c = *ColumnOperation;
    // Recorded where they stand now, so that undo puts each back there.
    TPMXTreeHeader *header = c.Tree->header();
    if (!header || header->getHeaderCellIndex(c.HeaderCell) < 0)
        return false;
    c.Index = header->getHeaderCellIndex(c.HeaderCell);
    return takeColumnOut(c);
}

bool TPMXColumnDeleteOperation::undo()
{
    return ColumnOperation && putColumnIn(*ColumnOperation);
}

// ---------------------------------------------------------------------------
// TPMXMoveCellsOperation

TPMXMoveCellsOperation::TPMXMoveCellsOperation(TPMXTreeNode *ARootNode, int ACellIndex, int ANewIndex)
    : TPMXOperation(nullptr), rootNode(ARootNode), cellIndex(ACellIndex), newIndex(ANewIndex)
{
}

namespace {

// From and to of one row: the cell's place before the move (c) and the
// place it is moved before (ni), both resolved against the row's cells.
void resolveMove(TPMXTreeRow *row, int cellIndex, int newIndex, int &c, int &ni)
{
    const int count = row->cellsCount();
    PMX_TREE_ASSERT(cellIndex >= -1 && cellIndex < count, "pmxTreeRow");
    PMX_TREE_ASSERT(newIndex >= -1 && newIndex <= count, "pmxTreeRow");
    c = cellIndex == -1 ? count - 1 : cellIndex;
    ni = newIndex == -1 ? count : newIndex;
}

} // namespace

bool TPMXMoveCellsOperation::perform()
{
    if (!rootNode)
        return true;
    TPMXTreeRowList rows;
    rootNode->collectChildren(rows);
    for (TPMXTreeRow *row : rows) {
        int c = 0;
        int ni = 0;
        resolveMove(row, cellIndex, newIndex, c, ni);
        TPMXTreeCell *cell = row->getCell(c);
        if (!cell)
            continue;
        if (ni < c) {
            row->deleteCell(c);
            row->insertCell(ni, cell);
        } else if (ni > c + 1) {
            row->insertCell(ni, cell);
            row->deleteCell(c);
        }
    }
    return true;
}

bool TPMXMoveCellsOperation::undo()
{
    if (!rootNode)
        return true;
    TPMXTreeRowList rows;
    rootNode->collectChildren(rows);
    for (TPMXTreeRow *row : rows) {
        int c = 0;
        int ni = 0;
        resolveMove(row, cellIndex, newIndex, c, ni);
        if (ni == c || ni == c + 1)
            continue;
        // Where perform put the cell; taking it out there and putting it in
        // at c gives the order before perform.
        const int now = ni < c ? ni : ni - 1;
        TPMXTreeCell *cell = row->getCell(now);
        if (!cell)
            continue;
        row->deleteCell(now);
        row->insertCell(c, cell);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Hooks

namespace {

[[maybe_unused]] const bool rowOperationHooksInstalled = [] {
    pmxTreeGridHooks().newMoveCellsOperation = [](TPMXTreeNode *root, int cellIndex, int newIndex) {
        return std::unique_ptr<TPMXOperation>(std::make_unique<TPMXMoveCellsOperation>(root, cellIndex, newIndex));
    };
    return true;
}();

} // namespace
