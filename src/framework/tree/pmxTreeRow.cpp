/*
 * Keeps the rows of a tree shown beside a Gantt chart: their cells, settings, selection, focus and
 * filter state, plus saving, loading, drawing and hit-testing. A row stores no link to its chart
 * row; it climbs its parents to the document, takes the Gantt table there and picks the row at its
 * own index, so parent and index must be set before a change can reach the chart. Drawing starts
 * in the row drawer, which lays out visible cells and hands over to their own drawers. The key
 * strings written by doSave are the ones the matching doLoad reads, so both must change together.
 */
#include "pmxTreeRow.h"

#include <algorithm>

#include "pmxCommon.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTextSettings.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxVisualContext.h"

using namespace tarveno;

[[noreturn]] void pmxTreeAssertionFailed(const char *unit, int line)
{
    // The check fails by throwing, so code after PMX_TREE_ASSERT can rely on its condition. The
    // macro has no build switch, so the checks also run in release builds.
    throw EPMXTreeAssertion(QStringLiteral("Assertion failure (%1, line %2)").arg(QLatin1String(unit)).arg(line));
}

namespace {

TPMXTreeHeader *headerOf(TPMXDocumentSetup *doc)
{
    auto *grid = doc ? doc->GetTree() : nullptr;
    return grid ? grid->header() : nullptr;
}

bool columnVisible(TPMXTreeHeader *header, int i)
{
    // Without a header nothing can be hidden, so every column counts as visible. With a header, a
    // column that has no header cell counts as hidden.
    if (!header)
        return true;
    TPMXTreeHeaderCell *hc = header->getHeaderCell(i);
    return hc && hc->visible();
}


} // namespace

// ---------------------------------------------------------------------------
// TPMXTreeTextSettings (declared with the other text settings; defined here,
// beside the row and column settings it reads)

namespace {

TPMXTreeSelectionColors selectionColorsOf(TPMXTreeRowSettings *row)
{
    TPMXTreeSelectionColors c;
    // Without row settings or a tree above them, the colours keep the defaults of the struct.
    if (TPMXTreeGrid *tree = row ? pmxTreeGridOf(row) : nullptr) {
        c.FSelectedRowColor = tree->selectedRowColor();
        c.FSelectedRowFontColor = tree->selectedRowFontColor();
        c.FFocusedRowColor = tree->focusedRowColor();
        c.FFocusedRowFontColor = tree->focusedRowFontColor();
    }
    return c;
}

} // namespace

TPMXTreeTextSettings::TPMXTreeTextSettings(TPMXTreeRowSettings *RowSettings, TPMXTreeColSettings *ColSettings)
    : RowSettings(RowSettings), ColSettings(ColSettings)
{
}

TPMXTreeTextSettings::~TPMXTreeTextSettings() = default;

TColor TPMXTreeTextSettings::GetColor()
{
    // Focus wins over selection, and both win over the row's own colours. A focused group row
    // therefore shows the focus colour, not groupColor.
    if (FFocused || FSelected) {
        const TPMXTreeSelectionColors colors = selectionColorsOf(RowSettings);
        return FFocused ? colors.FFocusedRowColor : colors.FSelectedRowColor;
    }
    if (!RowSettings)
        return clWhite;
    return FGroupRow ? RowSettings->groupColor() : RowSettings->Color();
}

TFont *TPMXTreeTextSettings::GetFont()
{
    // The row's font is copied before it is recoloured, so highlighting never changes the font
    // kept in the settings. The returned pointer refers to this one copy, which the next call may
    // overwrite.
    if (RowSettings)
        if (const TFont *f = RowSettings->Font())
            FLocalFont.Assign(*f);
    if (FFocused || FSelected) {
        const TPMXTreeSelectionColors colors = selectionColorsOf(RowSettings);
        FLocalFont.Color = FFocused ? colors.FFocusedRowFontColor : colors.FSelectedRowFontColor;
    }
    return &FLocalFont;
}

int TPMXTreeTextSettings::GetHAlign()
{
    return ColSettings ? ColSettings->halign() : 0;
}

int TPMXTreeTextSettings::GetVAlign()
{
    return ColSettings ? ColSettings->valign() : 0;
}

void TPMXTreeTextSettings::SetHAlign(int Value)
{
    if (ColSettings)
        ColSettings->setHalign(Value);
}

void TPMXTreeTextSettings::SetVAlign(int Value)
{
    if (ColSettings)
        ColSettings->setValign(Value);
}

void TPMXTreeTextSettings::SetColor(TColor Value)
{
    // Sets the plain row colour, whatever GetColor returns at that moment for a focused, selected
    // or group row.
    if (RowSettings)
        RowSettings->setColor(Value);
}

void TPMXTreeTextSettings::SetFont(const TFont &Value)
{
    if (RowSettings)
        RowSettings->setFont(Value);
}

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
    // An existing font object is assigned into, not replaced, so pointers handed out earlier by
    // Font() stay valid and see the new values.
    if (!FFont)
        FFont = std::make_unique<TFont>();
    FFont->Assign(f);
}

void TPMXTreeRowSettings::Assign(const TPMXTreeRowSettings *from)
{
    if (!from)
        return;
    FColor = from->FColor;
    // A source without a font leaves the font of this object as it is.
    if (from->FFont)
        setFont(*from->FFont);
    FAutoHeight = from->FAutoHeight;
}

void TPMXTreeRowSettings::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTreeRowSettingsPersistence::typeId());
    // With no font the three font keys are left out; loading then fills in the reader's defaults,
    // so a row saved without a font comes back with one.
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
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTreeColSettingsPersistence::typeId());
    ds.setIntProperty(objID, QStringLiteral("alignHorizontal"), FHAlign);
    ds.setIntProperty(objID, QStringLiteral("alignVertical"), FVAlign);
    ds.setIntProperty(objID, QStringLiteral("width"), FWidth);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeColSettingsPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                       TPMXEntityFactory &)
{
    auto s = std::make_unique<TPMXTreeColSettings>();
    s->setHalign(ds.readInt(objID, QStringLiteral("alignHorizontal"), 0));
    // A column loaded without a stored vertical alignment is centred (2), while one made by the
    // constructor starts at the top (0).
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

std::unique_ptr<TPMXDrawer> TPMXTreeRow::newDrawer(TPMXViewType view) const
{
    // The method is const but the drawer takes a non-const target, hence the cast. A PERT view
    // gets no drawer, so callers must expect nullptr.
    auto *self = const_cast<TPMXTreeRow *>(this);
    if (view == vtPertGraph)
        return nullptr;
    return std::make_unique<TPMXTreeRowDrawer>(self);
}

TPMXTreeRow::TPMXTreeRow()
{
    setDrawerWhenWanted(vtGanttGraph);
    setPersistence(std::make_unique<TPMXTreeRowPersistence>());
    FSelected = false;
}

TPMXTreeRow::TPMXTreeRow(TPMXTreeHeader *header, TPMXTreeRowSettings *rowSettings, TPMXGanttObject *parent)
    : TPMXTreeRow()
{
    // The delegated constructor has already set the drawer, the persistence object and FSelected.
    FFocused = false;
    FHidden = false;
    setParent(parent);
    FOwnSettings = std::make_unique<TPMXTreeRowSettings>();
    FOwnSettings->setParent(this);
    if (rowSettings) {
        FOwnSettings->Assign(rowSettings);
        // Assign leaves out the group colour, so it has to be copied separately or a new group row
        // would have colour 0.
        FOwnSettings->setGroupColor(rowSettings->groupColor());
        FOwnSettings->setColor(rowSettings->Color());
    }
    // Must be set before the cell loop, because each cell is created with this pointer.
    Fsettings = FOwnSettings.get();
    if (!header)
        return;
    for (int i = 0; i < header->countCells(); ++i) {
        TPMXTreeHeaderCell *hc = header->getHeaderCell(i);
        TPMXTreeCellType *type = hc ? hc->DataType() : nullptr;
        // A missing header cell or column type still yields a plain TPMXTreeCell, so cell i always
        // belongs to column i.
        TClassPMXTreeCell cls = type ? type->TreeCellClass() : pmxTreeCellClass<TPMXTreeCell>();
        std::unique_ptr<TPMXTreeCell> cell =
            TPMXTreeCell::Create(cls, Fsettings, hc ? hc->settings() : nullptr, type, this);
        // The plain pointer is taken before the move, which leaves the local unique_ptr empty.
        FCells.push_back(cell.get());
        FOwnCells.push_back(std::move(cell));
    }
}

// Defined here because the header only forward-declares TPMXTreeCell, and freeing the held cells
// needs the full type. Members are destroyed in reverse order of declaration, so FOwnCells goes
// before FOwnSettings and the cells never outlive the settings they were built on.
TPMXTreeRow::~TPMXTreeRow() = default;

void TPMXTreeRow::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTreeRowPersistence::typeId());
    factory.saveObjectList(objID, QStringLiteral("cells"), ds, FCells);
    if (Fsettings) {
        const QString id = Fsettings->getUID();
        ds.setStrProperty(objID, QStringLiteral("settings"), id);
        factory.saveObject(id, ds, Fsettings);
    }
}

TPMXDocumentSetup *TPMXTreeRow::document() const
{
    return pmxTopDocument(this);
}

TPMXGanttTable *TPMXTreeRow::table() const
{
    TPMXDocumentSetup *doc = document();
    return doc ? doc->GetTable() : nullptr;
}

TPMXGanttRow *TPMXTreeRow::getRow() const
{
    TPMXGanttTable *t = table();
    // A row that has not been numbered has index -1 and so no chart row. In a table of 5 rows,
    // indexes 0 to 4 are found and 5 gives nullptr.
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
    // The own flag is set even when there is no chart row to mirror it.
    FSelected = selected;
}

void TPMXTreeRow::focus(bool focused)
{
    TPMXTreeNode *n = node();
    // A row without a node gets a count of 0, so the range check below turns the call into a
    // no-op.
    const int count = n ? n->rowsCount() : 0;
    if (FIndex < 0 || FIndex >= count)
        return;
    // Removing the focus does not bring the earlier selection back.
    if (focused)
        select(false);
    if (TPMXGanttRow *gr = getRow())
        gr->setFocused(focused);
    FFocused = focused;
}

void TPMXTreeRow::setHidden(bool v)
{
    // Setting the same value again stops here, which spares the table a needless rowsChanged.
    if (FHidden == v)
        return;
    FHidden = v;
    // The chart row carries the flag along when rows move.
    if (TPMXGanttRow *gr = getRow())
        gr->setHidden(v);
    // The table is told last, when the row and its chart row both hold the new flag.
    if (TPMXGanttTable *t = table())
        t->rowsChanged();
}

TPMXTreeCell *TPMXTreeRow::getCell(int i) const
{
    if (i < 0 || i >= int(FCells.size()))
        return nullptr;
    // The entry itself may be empty, for instance after a failed load, so callers must check for
    // nullptr even with a valid index.
    return FCells[std::size_t(i)];
}

int TPMXTreeRow::getCellIndex(const TPMXTreeCell *cell) const
{
    // Searching for nullptr finds the first empty entry, not -1, when the row has one.
    auto it = std::find(FCells.begin(), FCells.end(), cell);
    return it == FCells.end() ? -1 : int(it - FCells.begin());
}

void TPMXTreeRow::setCell(int i, TPMXTreeCell *cell)
{
    if (i < 0 || i >= int(FCells.size()))
        return;
    // The replaced cell is not freed and keeps its parent pointer.
    FCells[std::size_t(i)] = cell;
    if (cell)
        cell->setParent(this);
}

bool TPMXTreeRow::insertCell(int index, TPMXTreeCell *cell)
{
    // An index equal to the count appends: with 3 cells, 3 is accepted and 4 is refused.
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
    // Later cells move down by one, so the same column must be removed from every row and the
    // header to keep them in line.
    FCells.erase(FCells.begin() + index);
    return true;
}

void TPMXTreeRow::setCells(std::vector<TPMXTreeCell *> cells)
{
    // Cells the row made itself stay in FOwnCells even when the new list no longer names them.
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
    // With widths 50, 80 and 100, cellStart(2) is 130. An index past the end gives the total of
    // 230, and a negative one gives 0.
    const int n = std::min(cell, cellsCount());
    for (int i = 0; i < n; ++i)
        sum += doc ? doc->getTreeCellWidth(i) : 0;
    return sum;
}

bool TPMXTreeRow::lessThan(TPMXTreeRow *row, int column) const
{
    TPMXTreeCell *mine = getCell(column);
    TPMXTreeCell *other = row ? row->getCell(column) : nullptr;
    // A missing cell gives false in both directions, so neither row sorts before the other.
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
    // Cell 0 counts even if its column is hidden. With fitted heights 18, 30 and 24 and column 1
    // hidden, the row becomes 24 high.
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
    // The row has to exist before its cells are loaded, since it is passed to the loader as their
    // parent.
    auto row = std::make_unique<TPMXTreeRow>();
    std::vector<TPMXTreeCell *> cells;
    // A cell that failed to load, or that a row listed first, keeps its
    // place (an empty entry), so the row's cells stay in line with the
    // columns.
    for (TPMXTreeCell *c : factory.loadOwnedObjectListAs<TPMXTreeCell>(objID, QStringLiteral("cells"), ds, row.get(),
                                                                       TPMXEntityFactory::Places::EmptyPlace))
        cells.push_back(c);
    row->setCells(std::move(cells));
    // Sets only the plain pointer. FOwnSettings and FOwnCells stay empty in a loaded row, so
    // destroying it frees neither settings nor cells.
    row->setSettings(loadChildAs<TPMXTreeRowSettings>(QStringLiteral("settings"), ds, factory, row.get()));
    return row;
}

// ---------------------------------------------------------------------------
// TPMXTreeRowDrawer

TPMXTreeRowDrawer::TPMXTreeRowDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXTreeRowDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXTreeRow *r = element();
    TPMXDocumentSetup *doc = r ? r->document() : nullptr;
    TPMXGanttTable *T = r ? r->table() : nullptr;
    if (!doc || !T)
        return true;
    TPMXTreeHeader *header = headerOf(doc);
    // The position on screen comes from order, while getRow uses rowIndex; the two are not
    // interchangeable.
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
            // The first visible cell is indented but keeps its right edge. With x 20, w 100 and
            // nestingOffset 36 it starts at 36 and is 84 wide, ending at 120 as it would without
            // indentation.
            if (first)
                cd->setLayout(r->nestingOffset(), y, w + x - r->nestingOffset(), h + 1);
            else
                cd->setLayout(x, y, w, h + 1);
            cd->Draw(vc);
        }
        // Reached even when the cell has no drawer: it still uses up its width and its turn as
        // first cell.
        first = false;
        // Stepping one pixel less than the width lets neighbours share a border: after a cell from
        // 20 with width 100, the next starts at 119.
        x += w - 1;
    }
    return true;
}

TPMXGanttObject *TPMXTreeRowDrawer::locateObject(int x, int y)
{
    TPMXTreeRow *r = element();
    if (!r)
        return nullptr;
    TPMXTreeHeader *header = headerOf(r->document());
    for (int i = 0; i < r->cellsCount(); ++i) {
        TPMXTreeCell *c = r->getCell(i);
        if (!c || !columnVisible(header, i))
            continue;
        // The first cell that reports an object wins, so where two cells both claim a point, the
        // one in the earlier column answers.
        if (TPMXDrawer *d = c->getDrawer(vtGanttGraph))
            if (TPMXGanttObject *o = d->locateObject(x, y))
                return o;
    }
    return nullptr;
}

PMX_DEFINE_PERSISTENCE(TPMXTreeRowPersistence)
PMX_DEFINE_OWN_PERSISTENCE(TPMXTreeRow, TPMXTreeRowPersistence)
PMX_DEFINE_PERSISTENCE(TPMXTreeRowSettingsPersistence)
PMX_DEFINE_OWN_PERSISTENCE(TPMXTreeRowSettings, TPMXTreeRowSettingsPersistence)
PMX_DEFINE_PERSISTENCE(TPMXTreeColSettingsPersistence)
PMX_DEFINE_OWN_PERSISTENCE(TPMXTreeColSettings, TPMXTreeColSettingsPersistence)
