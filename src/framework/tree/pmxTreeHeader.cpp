/*
 * Lays out, draws and hit-tests the tree's column header and turns mouse gestures on it into
 * requests to sort, move or resize columns. The header keeps an ordered list of plain column
 * pointers; each column owns a resize grip and a filter button, and takes its width from a
 * settings object. Drawing comes before hit testing: a draw pass stores each visible column's
 * origin, places its grip and button and rebuilds the click areas that the hit tests then search.
 * The filter button offers the distinct texts of its column and writes the chosen ones into the
 * tree grid's filter.
 */
#include "pmxTreeHeader.h"
#include "pmxTreeHeaderFilterEditor.h"

#include "Canvas.h"
#include "pmxGanttTable.h"
#include "pmxLocalization.h"
#include "pmxMedia.h"
#include "pmxTreeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "pmxTreeRowsResizePane.h"
#include "pmxVisualContext.h"

#include <QSet>

#include <algorithm>

using namespace tarveno;

namespace {

// x where the first column starts: document start x + pane + tree start x.
int columnsStartX(TPMXDocumentSetup *doc)
{
    if (!doc)
        return 0;
    return doc->getDocStartX() + doc->getVerticalResizePaneSize() + doc->getTreeStartX();
}

// The Gantt table's start y of row 0 (the header's bottom line).
int headerBaseY(TPMXDocumentSetup *doc)
{
    if (!doc)
        return 0;
    // With a table, the base follows the start of row 0; the document's table start is only the
    // fallback while there is no table.
    if (auto *t = doc->GetTable())
        return t->getRowStartY(0);
    return doc->GetTableStartY();
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXHeaderHalo

PMX_PUBLISHED(TPMXHeaderHalo, TPMXHaloEntity)

TPMXHeaderHalo::TPMXHeaderHalo(TPMXTreeHeader *h) : header(h)
{
    setDrawer(std::make_unique<TPMXHeaderHaloDrawer>(this));
    setParent(h);
}

TPMXHeaderHalo::~TPMXHeaderHalo() = default;

// A new drag must start without the movement held back by an earlier one, otherwise the first
// accepted step in nextOutline would jump by that amount.
bool TPMXHeaderHalo::processDragging()
{
    skipShift = 0;
    return true;
}

// Finds the click area under x. The test height is taken from this halo's own top edge, so the
// pointer may leave the header vertically during a drag and still hit a column. The result belongs
// to the header and lasts until rebuildClickers runs again.
TPMXHeaderHalo *TPMXHeaderHalo::dropTarget(int x) const
{
    if (!header)
        return nullptr;
    for (const auto &h : header->clickers())
        if (PtInRect(h->myRect, TPoint(x, myRect.Top + 1)))
            return h.get();
    return nullptr;
}

TPMXHandleRequest TPMXHeaderHalo::clickRequest(int x, int, int)
{
    if (!header)
        return {};
    return pmxhandle::SortColumn{header, x};
}

// Ends a drag. Released over its own column it counts as a click and sorts; over another column it
// asks for a move to that column's index, and outside all columns the index is -1. Nothing is
// changed here, the caller gets a request.
TPMXHandleRequest TPMXHeaderHalo::moveRequest(int, int, int keys, int x, int y)
{
    if (!header)
        return {};
    TPMXHeaderHalo *under = dropTarget(x);
    if (under && under->myCell == myCell)
        return clickRequest(x, y, keys);
    TPMXTreeGrid *tree = header->treeGrid();
    if (!tree)
        return {};
    return pmxhandle::MoveColumn{tree, myCell, under ? under->myCell : -1};
}

// Moves the drag outline sideways while keeping it between the indicator pane (P) and the tree's
// right edge (W). The vertical shift is ignored. Without a document W is 0, so an outline with a
// positive right edge stays where it is.
TRect TPMXHeaderHalo::nextOutline(const TRect &oldRect, int shiftX, int)
{
    TPMXDocumentSetup *doc = header ? header->document() : nullptr;
    const int W = doc ? doc->getTreeWidth() : 0;
    const int P = doc ? doc->getVerticalResizePaneSize() : 0;
    TRect r = oldRect;
    // A step that would cross a limit is saved up instead of being lost, so the outline stays in
    // line with the pointer. With W = 300 and the right edge at 290, a step of +15 gives 305 and
    // is held back; a following -10 gives 290 - 10 + 15 = 295, and the outline moves by 5.
    if (oldRect.Right + shiftX + skipShift > W || oldRect.Left + shiftX + skipShift < P) {
        skipShift += shiftX;
        return r;
    }
    r.Left += shiftX + skipShift;
    r.Right += shiftX + skipShift;
    skipShift = 0;
    return r;
}

TPMXGanttObject *TPMXHeaderHaloDrawer::locateObject(int x, int y)
{
    auto *h = element();
    if (h && PtInRect(h->myRect, TPoint(x, y)))
        return target;
    return nullptr;
}

// ---------------------------------------------------------------------------
// TPMXTreeHeaderCellResizer

PMX_PUBLISHED(TPMXTreeHeaderCellResizer, TPMXHorizontalResizer)

TPMXTreeHeaderCellResizer::TPMXTreeHeaderCellResizer(TPMXTreeHeaderCell *cell) : targetCell(cell)
{
    setDrawer(std::make_unique<TPMXTreeHeaderCellResizerDrawer>(this));
    setParent(cell);
}

TPMXTreeHeaderCellResizer::~TPMXTreeHeaderCellResizer() = default;

// Columns cannot be dragged narrower than 6 pixels: from a width of 50, a change of -44 asks for
// 6, while -45 gives 5 and returns an empty request, so the width stays as it was.
TPMXHandleRequest TPMXTreeHeaderCellResizer::moveRequest(int changeX, int, int, int, int)
{
    if (!targetCell)
        return {};
    const int w = targetCell->getWidth() + changeX;
    if (w < 6)
        return {};
    return pmxhandle::ResizeColumn{targetCell, w};
}

// ---------------------------------------------------------------------------
// TPMXTreeHeaderFilterArea

PMX_PUBLISHED(TPMXTreeHeaderFilterArea, TPMXGanttObject,
              pmxProperty("VisibleState", &TPMXTreeHeaderFilterArea::VisibleState,
                          &TPMXTreeHeaderFilterArea::setVisibleState))

TPMXTreeHeaderFilterArea::TPMXTreeHeaderFilterArea(TPMXTreeHeaderCell *target) : FTarget(target)
{
    // The drawer gets a typed pointer to this area besides its general target, since its hit test
    // and highlighting need the visible state and the rectangle. It has to be set before ownership
    // passes to setDrawer.
    auto d = std::make_unique<TPMXTreeHeaderFilterAreaDrawer>(this);
    d->FTarget = this;
    setDrawer(std::move(d));
    setParent(target);
}

TPMXTreeHeaderFilterArea::~TPMXTreeHeaderFilterArea() = default;

// The same drawer serves every view type, so the argument is ignored.
TPMXDrawer *TPMXTreeHeaderFilterArea::getDrawer(TPMXViewType) const
{
    return FDrawer.get();
}

std::unique_ptr<TPMXObjectEditorIntf> TPMXTreeHeaderFilterArea::DefaultEditor() const
{
    return std::make_unique<TPMXTreeHeaderFilterAreaEditor>();
}

QObject *TPMXTreeHeaderFilterArea::filterBox() const
{
    return FFilterList ? FFilterList->object() : nullptr;
}

void TPMXTreeHeaderFilterArea::setFilterList(std::unique_ptr<TPMXEditorControl> list)
{
    FFilterList = std::move(list);
}

// Collects the column's distinct texts in row order. Texts are trimmed and compared without case,
// and the first spelling met is kept: "Open ", "open", "Done" gives "Open", "Done". An empty text
// counts as an entry like any other. Without a tree the list is empty.
TStringArr TPMXTreeHeaderFilterArea::GetContentStrings() const
{
    TStringArr out;
    TPMXTreeHeader *header = FTarget ? FTarget->header() : nullptr;
    TPMXTreeGrid *tree = header ? header->treeGrid() : nullptr;
    if (!tree)
        return out;
    const int col = header->getHeaderCellIndex(FTarget);
    // Case-insensitive set of what is in already, so the walk stays linear.
    QSet<QString> seen;
    const int n = tree->rowsCount();
    for (int i = 0; i < n; ++i) {
        const QString text = tree->getCellStringValue(i, col).trimmed();
        const QString key = text.toUpper();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(text);
    }
    return out;
}

// The entry for all rows must stay at position 0, because OnClickContent recognises it by position
// as well as by text.
TStringArr TPMXTreeHeaderFilterArea::checkListItems() const
{
    TStringArr items;
    items.append(pmxFilterAllText());
    items.append(GetContentStrings());
    return items;
}

// Returns one flag per item, in the same order. Flags are set only when the tree's current filter
// belongs to this column; the comparison trims and ignores case just as GetContentStrings does, so
// a stored value finds its entry even where the spelling differs.
std::vector<bool> TPMXTreeHeaderFilterArea::initialChecks(const TStringArr &items) const
{
    std::vector<bool> checks(std::size_t(items.size()), false);
    TPMXTreeHeader *header = FTarget ? FTarget->header() : nullptr;
    TPMXTreeGrid *tree = header ? header->treeGrid() : nullptr;
    if (!tree || tree->TreeFilter.ColID != header->getHeaderCellIndex(FTarget))
        return checks;
    for (int i = 0; i < items.size(); ++i) {
        const QString item = items[i].trimmed().toUpper();
        for (const QString &v : tree->TreeFilter.Values)
            if (v.trimmed().toUpper() == item) {
                checks[std::size_t(i)] = true;
                break;
            }
    }
    return checks;
}

// Replaces the tree's filter with the checked items. Items and flags are paired by position, and
// the loop ends with the shorter of the two lists.
void TPMXTreeHeaderFilterArea::OnClickContent(const TStringArr &items, const std::vector<bool> &checked)
{
    TPMXTreeHeader *header = FTarget ? FTarget->header() : nullptr;
    TPMXTreeGrid *tree = header ? header->treeGrid() : nullptr;
    if (!tree)
        return;
    // The old filter goes first because the loop below appends to Values; otherwise earlier
    // choices, possibly of another column, would remain in the new filter. The argument false
    // leaves the event to the TreeFilterChanged call at the end.
    tree->ClearFilter(false);
    const int col = header->getHeaderCellIndex(FTarget);
    for (int i = 0; i < items.size() && std::size_t(i) < checked.size(); ++i) {
        if (!checked[std::size_t(i)])
            continue;
        // Only the first item stands for every row: a column may hold the
        // text "Alles" itself, and checking that must filter on it.
        if (i == 0 && items[i] == pmxFilterAllText()) {
            tree->ClearFilter(false);
            break;
        }
        tree->TreeFilter.Active = true;
        tree->TreeFilter.ColID = col;
        tree->TreeFilter.Values.append(items[i]);
    }
    // Runs after every choice, also when no item or the entry for all rows was checked, so that
    // removing a filter reaches the rows too.
    tree->ApplyFilter();
    tree->TreeFilterChanged();
}

TPMXTreeHeaderFilterAreaDrawer::TPMXTreeHeaderFilterAreaDrawer(TPMXGanttObject *Target) : TPMXDrawer(Target) {}

TPMXGanttObject *TPMXTreeHeaderFilterAreaDrawer::locateObject(int x, int y)
{
    if (FTarget && FTarget->VisibleState() != 0 && PtInRect(FTarget->rect(), TPoint(x, y)))
        return target;
    return nullptr;
}

// The visible state follows the highlight: 2 while highlighted, 1 afterwards. It does not drop
// back to 0, which would hide the button and make locateObject pass over it.
void TPMXTreeHeaderFilterAreaDrawer::setHighlighted(bool highlighted)
{
    TPMXDrawer::setHighlighted(highlighted);
    if (FTarget)
        FTarget->setVisibleState(highlighted ? 2 : 1);
}

// ---------------------------------------------------------------------------
// TPMXTreeHeaderCell

PMX_PUBLISHED(TPMXTreeHeaderCell, TPMXGanttObject,
              pmxProperty("guid", &TPMXTreeHeaderCell::guid, &TPMXTreeHeaderCell::guid),
              pmxProperty("temp1", &TPMXTreeHeaderCell::temp1, &TPMXTreeHeaderCell::temp1),
              pmxProperty("temp2", &TPMXTreeHeaderCell::temp2, &TPMXTreeHeaderCell::temp2),
              pmxProperty("title", &TPMXTreeHeaderCell::title, &TPMXTreeHeaderCell::setTitle),
              pmxProperty("width", &TPMXTreeHeaderCell::getWidth, &TPMXTreeHeaderCell::setWidth),
              pmxProperty("DataType", &TPMXTreeHeaderCell::DataType, &TPMXTreeHeaderCell::SetDataType),
              pmxProperty("color", &TPMXTreeHeaderCell::color, &TPMXTreeHeaderCell::setColor),
              pmxProperty("fontName", &TPMXTreeHeaderCell::fontName, &TPMXTreeHeaderCell::setFontName),
              pmxProperty("fontSize", &TPMXTreeHeaderCell::fontSize, &TPMXTreeHeaderCell::setFontSize),
              pmxProperty("sortOrder", &TPMXTreeHeaderCell::sortOrder, &TPMXTreeHeaderCell::setSortOrder)
                  .withEnumNames({QStringLiteral("sortNone"), QStringLiteral("sortAscending"),
                                  QStringLiteral("sortDescending")}),
              pmxProperty("visible", &TPMXTreeHeaderCell::visible, &TPMXTreeHeaderCell::setVisible))

TPMXTreeHeaderCell::TPMXTreeHeaderCell()
{
    setDrawer(std::make_unique<TPMXTreeHeaderCellDrawer>(this));
    setPersistence(std::make_unique<TPMXTreeHeaderCellPersistence>());
    // The grip and the filter area are owned by the column and point back to it, so neither may
    // outlive it. HeaderFilterArea is a plain pointer to the same area that FFilterArea owns.
    FResizer = std::make_unique<TPMXTreeHeaderCellResizer>(this);
    FFilterArea = std::make_unique<TPMXTreeHeaderFilterArea>(this);
    HeaderFilterArea = FFilterArea.get();
}

TPMXTreeHeaderCell::~TPMXTreeHeaderCell() = default;

// Called by the header's drawer just before it draws this column; the column's own drawer takes
// its position and height from here.
void TPMXTreeHeaderCell::setOrigin(int x, int y, int h)
{
    FOriginX = x;
    FOriginY = y;
    FOriginHeight = h;
}

// The width lives in the column settings, not in the column. Without settings it is 0 and setWidth
// has no effect; with them, setWidth accepts only positive values.
int TPMXTreeHeaderCell::getWidth() const
{
    return FSettings ? FSettings->width() : 0;
}

void TPMXTreeHeaderCell::setWidth(int a)
{
    if (FSettings && a > 0)
        FSettings->setWidth(a);
}

// Changing an existing type replaces this column's cell in each row by a new one of the new type,
// and no content is copied from the old cells here. Setting the first type or clearing the type
// leaves the cells alone, as does a column that is not yet in a header with a tree.
void TPMXTreeHeaderCell::SetDataType(TPMXTreeCellType *value)
{
    if (value == FDataType)
        return;
    const bool hadType = FDataType != nullptr;
    FDataType = value;
    if (!hadType || !value)
        return;
    TPMXTreeHeader *h = header();
    TPMXTreeGrid *tree = h ? h->treeGrid() : nullptr;
    if (!tree)
        return;
    const int col = h->getHeaderCellIndex(this);
    const int n = tree->rowsCount();
    for (int i = 0; i < n; ++i) {
        TPMXTreeRow *row = tree->getRow(i);
        // Rows can have fewer cells than the header has columns, and col is -1 when the header
        // does not list this column; such rows are skipped.
        if (!row || col < 0 || col >= row->cellsCount())
            continue;
        auto cell = TPMXTreeCell::Create(value->TreeCellClass(), row->settings(), FSettings, value, row);
        row->setCell(col, cell.get());
        // The row is handed a plain pointer, so the column keeps the new cell alive. The heap
        // object stays at its address when the unique_ptr is moved into the list.
        FMadeCells.push_back(std::move(cell));
    }
}

// Width of the title in the column's font, with one extra "W" as room around it. Without a font
// name nothing can be measured and the result is 0.
int TPMXTreeHeaderCell::getMaxWidth() const
{
    if (FFontName.isEmpty())
        return 0;
    TFont f;
    f.Name = FFontName;
    f.SetSize(FFontSize);
    return MeasureText(f, QStringLiteral("W") + FTitle).cx;
}

// Writes into the section objID, unlike the header, which opens a section under its own id.
// Settings and data type are stored as ids, and the factory saves the objects themselves. Missing
// settings leave out the "settings" key, while a missing type is written as an empty id.
void TPMXTreeHeaderCell::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTreeHeaderCellPersistence::typeId());
    ds.setStrProperty(objID, QStringLiteral("title"), FTitle);
    if (FSettings) {
        const QString sid = FSettings->getUID();
        ds.setStrProperty(objID, QStringLiteral("settings"), sid);
        factory.saveObject(sid, ds, FSettings);
    }
    ds.setStrProperty(objID, QStringLiteral("fontColor"), ColorToString(FColor));
    ds.setStrProperty(objID, QStringLiteral("fontName"), FFontName);
    ds.setIntProperty(objID, QStringLiteral("fontSize"), FFontSize);
    ds.setBoolProperty(objID, QStringLiteral("visible"), FVisible);
    const QString tid = FDataType ? FDataType->getUID() : QString();
    ds.setStrProperty(objID, QStringLiteral("dataType"), tid);
    if (FDataType)
        factory.saveObject(tid, ds, FDataType);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeHeaderCellPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                       TPMXEntityFactory &factory)
{
    auto cell = std::make_unique<TPMXTreeHeaderCell>();
    cell->setTitle(ds.readStr(objID, QStringLiteral("title"), GetRessourceValue(QStringLiteral("autonumbercolumn"))));
    cell->setSettings(loadChildAs<TPMXTreeColSettings>(QStringLiteral("settings"), ds, factory, cell.get()));
    cell->setColor(ds.readColor(objID, QStringLiteral("fontColor"), clBlack));
    cell->setFontName(ds.readStr(objID, QStringLiteral("fontName"), QStringLiteral("Arial")));
    cell->setFontSize(ds.readInt(objID, QStringLiteral("fontSize"), 10));
    cell->setVisible(ds.readBool(objID, QStringLiteral("visible"), true));
    const int so = ds.readInt(objID, QStringLiteral("sortOrder"), 0);
    // A number outside 0 to 2 is no valid order and must not be cast to the enum; a stored 3, for
    // instance, gives sortNone.
    cell->setSortOrder(so >= 0 && so <= 2 ? TPMXSortOrder(so) : sortNone);
    // At this point the column has neither an earlier type nor a header, so SetDataType only
    // stores the pointer and makes no cells.
    cell->SetDataType(loadChildAs<TPMXTreeCellType>(QStringLiteral("dataType"), ds, factory, cell.get()));
    return cell;
}

PMX_DEFINE_PERSISTENCE(TPMXTreeHeaderCellPersistence)

// ---- column drawing ---------------------------------------------------------

TPMXTreeHeaderCellDrawer::TPMXTreeHeaderCellDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

// Paints one column at the origin stored by setOrigin, and records where the filter button and the
// resize grip ended up so that the hit test can find them.
bool TPMXTreeHeaderCellDrawer::Draw(TPMXVisualContext &vc)
{
    auto *cell = element();
    if (!cell)
        return true;
    const int x0 = cell->originX();
    const int y0 = cell->originY();
    const int height = cell->originHeight();
    const TRect R(x0, y0, x0 + cell->getWidth(), y0 + height - 1);
    TPMXTreeHeader *header = cell->header();
    const TColor line = header ? header->lineColor() : clBlack;
    TPMXTreeHeaderFilterArea *area = cell->HeaderFilterArea;
    const int state = area ? area->VisibleState() : 0;

    vc.drawRect(R, psSolid, line);
    vc.setFont(cell->fontName(), cell->fontSize(), cell->color(), false, false, false, 0);
    vc.SetClipRect(R);
    TRect textArea = R;
    // Keeps 20 pixels on the right free for the filter button, so the title is centred in what
    // remains. The max stops the area from turning inside out in a column narrower than 20 pixels.
    if (state != 0)
        textArea.Right = std::max(R.Left, R.Right - 20);
    const TRect T = vc.centerText(textArea, cell->title(), false);
    vc.setDrawingColor(line);
    vc.setPenStyle(psSolid);
    const int mid = (R.Top + R.Bottom) / 2;
    const int size = (T.Bottom - T.Top) / 2;
    // The sort mark stands 6 pixels right of the title and is half as large as the text is high.
    // It is drawn while the clip is still set, so in a narrow column it is cut off rather than
    // running into the next one.
    if (cell->sortOrder() == sortAscending)
        vc.drawTriangle(T.Right + 6, mid - 3, size, 0);
    else if (cell->sortOrder() == sortDescending)
        vc.drawTriangle(T.Right + 6, mid + 3, size, 2);
    vc.setDrawingColor(clBlack);
    vc.ResetClipRect();

    // The button is 20 pixels wide and 16 high, so smaller columns go without it. R is one pixel
    // lower than the header: a header height of 17 gives R a height of 16 and shows the button, a
    // height of 16 gives 15 and does not.
    if (area && state != 0 && R.Width() > 50 && R.Height() > 15) {
        const int m = (R.Bottom - R.Top) / 2 + R.Top;
        const TRect B(R.Right - 24, m - 8, R.Right - 4, m + 8);
        area->setRect(B);
        if (state == 3) {
            vc.FillArea(B, 0x42C0FD, bsSolid);
            vc.drawRect(B, psSolid, 0x800000);
            vc.setDrawingColor(0x800000);
        } else if (state == 2) {
            vc.FillArea(B, clWhite, bsSolid);
            vc.drawRect(B, psSolid, 0x800000);
            vc.setDrawingColor(0x800000);
        } else {
            vc.drawRect(B, psSolid, cell->color());
        }
        vc.drawTriangle(B.Right - 10, B.Top + 12, 9, 2);
    }

    if (TPMXTreeHeaderCellResizer *r = cell->resizer()) {
        // The grip is centred on the column's right edge line, x0 plus the width, and is placed
        // before its drawer runs. The clip has been lifted by then, so parts beyond the column are
        // not cut off.
        r->setPosition(x0 + cell->getWidth(), y0, height);
        if (TPMXDrawer *d = r->getDrawer(vtGanttGraph))
            d->Draw(vc);
    }
    return true;
}

// The grip is asked before the filter button. A point on neither gives nullptr even inside the
// column, which lets the header's drawer go on to the click areas.
TPMXGanttObject *TPMXTreeHeaderCellDrawer::locateObject(int x, int y)
{
    auto *cell = element();
    if (!cell)
        return nullptr;
    if (TPMXTreeHeaderCellResizer *r = cell->resizer())
        if (TPMXDrawer *d = r->getDrawer(vtGanttGraph))
            if (TPMXGanttObject *o = d->locateObject(x, y))
                return o;
    if (TPMXTreeHeaderFilterArea *a = cell->HeaderFilterArea)
        if (TPMXDrawer *d = a->getDrawer(vtGanttGraph))
            return d->locateObject(x, y);
    return nullptr;
}

// ---------------------------------------------------------------------------
// TPMXTreeHeader

PMX_PUBLISHED(TPMXTreeHeader, TPMXGanttObject,
              pmxProperty("height", &TPMXTreeHeader::height, &TPMXTreeHeader::setHeight),
              pmxProperty("bkColor", &TPMXTreeHeader::bkColor, &TPMXTreeHeader::setBkColor),
              pmxProperty("lineColor", &TPMXTreeHeader::lineColor, &TPMXTreeHeader::setLineColor))

TPMXTreeHeader::TPMXTreeHeader()
{
    setDrawer(std::make_unique<TPMXTreeHeaderDrawer>(this));
    setPersistence(std::make_unique<TPMXTreeHeaderPersistence>());
}

TPMXTreeHeader::~TPMXTreeHeader() = default;

TPMXDocumentSetup *TPMXTreeHeader::document() const
{
    return pmxTopDocument(this);
}

TPMXTreeHeaderCell *TPMXTreeHeader::getHeaderCell(int i) const
{
    return (i >= 0 && i < countCells()) ? FCells[std::size_t(i)] : nullptr;
}

int TPMXTreeHeader::getHeaderCellIndex(const TPMXTreeHeaderCell *cell) const
{
    auto it = std::find(FCells.begin(), FCells.end(), cell);
    return it == FCells.end() ? -1 : int(it - FCells.begin());
}

int TPMXTreeHeader::getCellWidth(int index) const
{
    TPMXTreeHeaderCell *c = getHeaderCell(index);
    return c ? c->getWidth() : 0;
}

// Position of column i among the visible columns, or -1 when it is hidden. With columns shown,
// hidden, shown, index 2 gives 1. An index out of range raises the assertion.
int TPMXTreeHeader::visibleIndex(int i) const
{
    PMX_TREE_ASSERT(i >= 0 && i < countCells(), "pmxTreeHeader");
    if (!FCells[std::size_t(i)]->visible())
        return -1;
    int n = 0;
    for (int k = 0; k < i; ++k)
        if (FCells[std::size_t(k)]->visible())
            ++n;
    return n;
}

// The first column with an order wins; setSortOrder keeps it to one at most.
int TPMXTreeHeader::getSortColumn() const
{
    for (int i = 0; i < countCells(); ++i)
        if (FCells[std::size_t(i)]->sortOrder() != sortNone)
            return i;
    return -1;
}

TPMXSortOrder TPMXTreeHeader::getSortOrder() const
{
    const int c = getSortColumn();
    return c < 0 ? sortNone : FCells[std::size_t(c)]->sortOrder();
}

TPMXSortOrder TPMXTreeHeader::getSortOrder(int column) const
{
    PMX_TREE_ASSERT(column >= 0 && column < countCells(), "pmxTreeHeader");
    return FCells[std::size_t(column)]->sortOrder();
}

// Resets every other column, so at most one column is sorted afterwards. A column index that
// matches none, such as -1, clears the sorting altogether.
void TPMXTreeHeader::setSortOrder(int column, TPMXSortOrder order)
{
    for (int i = 0; i < countCells(); ++i)
        FCells[std::size_t(i)]->setSortOrder(i == column ? order : sortNone);
}

// An index equal to the number of columns appends. The header does not take ownership of the
// column. Both the parent and FHeader are set, since the column finds its tree through its header.
bool TPMXTreeHeader::insertHeaderCell(int index, TPMXTreeHeaderCell *cell)
{
    if (!cell || index < 0 || index > countCells())
        return false;
    FCells.insert(FCells.begin() + index, cell);
    cell->setParent(this);
    cell->FHeader = this;
    return true;
}

bool TPMXTreeHeader::deleteHeaderCell(int index)
{
    if (index < 0 || index >= countCells())
        return false;
    // Only the list entry goes; the column object is not destroyed.
    FCells.erase(FCells.begin() + index);
    return true;
}

// Walks the visible columns, using up the distance from the first column's start. With widths 50
// and 80, a distance of 60 exceeds 50, leaves 10 and ends in the second column. Hidden columns
// take no room but still count in the returned index. Past the last column the result is -1.
int TPMXTreeHeader::clickedColumn(int x)
{
    PMX_TREE_ASSERT(Parent() != nullptr, "pmxTreeHeader");
    int d = x - columnsStartX(document());
    int clicked = -1;
    for (int i = 0; i < countCells(); ++i) {
        TPMXTreeHeaderCell *c = FCells[std::size_t(i)];
        if (!c->visible())
            continue;
        if (d > c->getWidth()) {
            d -= c->getWidth();
            continue;
        }
        clicked = i;
        break;
    }
    return clicked;
}

// Accepts 1 to 199; other values are ignored and the height stays as it was.
void TPMXTreeHeader::setHeight(int a)
{
    if (a > 0 && a < 200)
        FHeight = a;
}

// Null entries are dropped, so later columns move up and an index into the given list may differ
// from the index in the header.
void TPMXTreeHeader::setCells(const std::vector<TPMXTreeHeaderCell *> &cells)
{
    FCells.clear();
    for (TPMXTreeHeaderCell *c : cells)
        if (c) {
            FCells.push_back(c);
            c->setParent(this);
            c->FHeader = this;
        }
}

// Drops all halos and makes one per visible column. Pointers to earlier halos, from locateObject
// or dropTarget, are no longer valid after this.
void TPMXTreeHeader::rebuildClickers(int startX, int top, int h)
{
    FClickers.clear();
    int x = startX;
    for (int i = 0; i < countCells(); ++i) {
        TPMXTreeHeaderCell *c = FCells[std::size_t(i)];
        if (!c->visible())
            continue;
        auto halo = std::make_unique<TPMXHeaderHalo>(this);
        halo->setRect(TRect(x, top, x + c->getWidth() - 1, top + h));
        // The halo carries the index in the full column list, hidden ones included: with column 1
        // hidden, the second halo carries 2.
        halo->setCell(i);
        FClickers.push_back(std::move(halo));
        // Neighbouring columns share one border line, hence the step of width - 1, which must
        // match the step in the header's Draw. From x = 20 with widths 50 and 80, the halos span
        // 20 to 69 and 69 to 148.
        x += c->getWidth() - 1;
    }
}

// Puts a reference under "header" into the caller's section and everything else into a section
// named by the header's own id. The cells are saved as a list in column order.
void TPMXTreeHeader::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    const QString id = getUID();
    ds.setStrProperty(objID, QStringLiteral("header"), id);
    ds.setStrProperty(id, QStringLiteral("typeID"), TPMXTreeHeaderPersistence::typeId());
    ds.setIntProperty(id, QStringLiteral("height"), FHeight);
    factory.saveObjectList(id, QStringLiteral("cells"), ds, FCells);
    ds.setStrProperty(id, QStringLiteral("background color"), ColorToString(FbkColor));
}

std::unique_ptr<TPMXGanttObject> TPMXTreeHeaderPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                   TPMXEntityFactory &factory)
{
    auto header = std::make_unique<TPMXTreeHeader>();
    // The read lets through values that setHeight refuses: a stored 0 or 500 leaves the height a
    // new header starts with, while a missing value gives 16.
    header->setHeight(ds.readBoundedInt(objID, QStringLiteral("height"), 16, 0, 32767));
    header->setCells(
        factory.loadOwnedObjectListAs<TPMXTreeHeaderCell>(objID, QStringLiteral("cells"), ds, header.get()));
    header->setBkColor(ds.readColor(objID, QStringLiteral("background color"), TColor(0x02C56A31)));
    return header;
}

PMX_DEFINE_PERSISTENCE(TPMXTreeHeaderPersistence)

// ---- header drawing -------------------------------------------------------------

TPMXTreeHeaderDrawer::TPMXTreeHeaderDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXTreeHeaderDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXTreeHeader *h = element();
    TPMXDocumentSetup *doc = h ? h->document() : nullptr;
    if (!doc)
        return true;
    const int y0 = headerBaseY(doc);
    const int H = h->height();
    // The band is H pixels high and ends on the base line: with y0 = 60 and H = 16 it runs from 45
    // up to the exclusive bottom 61.
    const int top = y0 - H + 1;
    const TRect band(0, top, doc->getTreeWidth(), y0 + 1);
    vc.FillArea(band, h->bkColor(), bsSolid);
    TPMXTreeGrid *tree = h->treeGrid();
    // The gradient covers the top third of the band. It comes after the plain fill and before the
    // frame and columns, which would otherwise be painted over.
    if (tree && tree->Draw3D())
        vc.gradientFill(TRect(0, top, doc->getTreeWidth(), top + H / 3), clWhite, h->bkColor(), false);
    vc.drawRect(band, psSolid, h->lineColor());

    const int startX = columnsStartX(doc);
    int x = startX;
    for (TPMXTreeHeaderCell *c : h->cells()) {
        if (!c->visible())
            continue;
        // Must precede the column's Draw, which reads its place from the stored origin.
        c->setOrigin(x, top, H);
        if (TPMXDrawer *d = c->getDrawer(vtGanttGraph))
            d->Draw(vc);
        x += c->getWidth() - 1;
    }
    // Takes the three start offsets off again, leaving the sum of width - 1 over the visible
    // columns: widths 50 and 80 give 49 + 79 = 128.
    h->setActualWidth(x - doc->getVerticalResizePaneSize() - doc->getDocStartX() - doc->getTreeStartX());
    // Uses the same start, top and height as the drawing above, so that the click areas cover what
    // is on screen.
    h->rebuildClickers(startX, top, H);
    return true;
}

// Grips and filter buttons are asked first because a halo spans its whole column and would
// otherwise take every click meant for them.
TPMXGanttObject *TPMXTreeHeaderDrawer::locateObject(int x, int y)
{
    TPMXTreeHeader *h = element();
    TPMXDocumentSetup *doc = h ? h->document() : nullptr;
    if (!doc)
        return nullptr;
    for (TPMXTreeHeaderCell *c : h->cells()) {
        if (!c->visible())
            continue;
        if (TPMXDrawer *d = c->getDrawer(vtGanttGraph))
            if (TPMXGanttObject *o = d->locateObject(x, y))
                return o;
    }
    // Left of this line lies the indicator pane, which is not the header's to answer for.
    if (x < doc->getDocStartX() + doc->getVerticalResizePaneSize())
        return nullptr;
    const int y0 = headerBaseY(doc);
    // Columns may reach beyond the tree's right edge; the part out there is clipped from view and
    // must not react to the mouse.
    if (x <= doc->getTreeWidth() && y0 - h->height() <= y && y <= y0) {
        for (const auto &halo : h->clickers())
            if (PtInRect(halo->myRect, TPoint(x, y)))
                return halo.get();
    }
    return nullptr;
}
