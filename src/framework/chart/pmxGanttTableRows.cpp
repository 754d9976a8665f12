/*
 * Keeps the ordered row list FRows and answers where each row lies. Positions come from prefix
 * sums over displayed heights and visible flags in FGeometry, built by the first query after a
 * change and patched by rowGeometryChanged when a single row changes. Edits of the list call
 * rowsChanged, which marks the sums stale and raises FRowsRevision; barsChanged raises it too and
 * logs the bar, so that barsMovedSince can tell a reader which bars changed. Scrolling hides the
 * rows above the first shown one, whose index is FScrolledLines.
 */
#include "pmxGanttTable.h"

// The table's rows: their geometry, order, insertion and removal, and the
// scrolling over them.

#include "pmxCommon.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttBar.h"
#include "pmxGanttTableSupport.h"

using namespace tarveno;

bool TPMXGanttTable::rowGeometryDue() const
{
    // The count test catches a list that grew or shrank without a call to rowsChanged.
    return FGeometry->dirty || FGeometry->n != countRows();
}

void TPMXGanttTable::prepareRowGeometry() const
{
    (void)geometry();
}

TPMXGanttTable::TGeometry &TPMXGanttTable::geometry() const
{
    if (rowGeometryDue())
        FGeometry->build(*this);
    return *FGeometry;
}

int TPMXGanttTable::rowDisplayedHeight(int i) const
{
    const TPMXGanttRow *r = FRows[std::size_t(i)];
    const int h = r->GetVisibleHeight();
    if (h == 0)
        return 0;
    if (TPMXDocumentSetup *doc = document())
        if (IPMXTreeRows *tree = doc->treeRows(); tree && tree->treeRowHidden(i))
            return 0;
    return h;
}

// ---- rows ------------------------------------------------------------------

TPMXGanttRow *TPMXGanttTable::getRow(int I) const
{
    if (I >= countRows()) {
        addlog(QStringLiteral("stop. List index %1 out of bounds (%2) in TPMXGanttTable.getRow")
                   .arg(I)
                   .arg(countRows()));
        return nullptr;
    }
    if (I < 0)
        return nullptr;
    return FRows[std::size_t(I)];
}

int TPMXGanttTable::getRowHeight(int row) const
{
    if (row < 0 || row >= countRows())
        return 0;
    return FRows[std::size_t(row)]->Height();
}

// Measured from the first shown row, so the rows above it cancel out whether or not they still
// have a height. With heights 20, 30, 25, a table start of 40 and FScrolledLines = 1, row 2 starts
// at 40 + 50 - 20 = 70. A row past the end gives the bottom of the last row.
int TPMXGanttTable::getRowStartY(int row) const
{
    const int start = tableStartY();
    if (row <= FScrolledLines || countRows() == 0)
        return start;
    const TGeometry &g = geometry();
    const int first = std::max(FScrolledLines, 0);
    return start + int(g.heightPrefix(row) - g.heightPrefix(first));
}

int TPMXGanttTable::getVisibleRowStartY(int n) const
{
    const int start = tableStartY();
    if (n <= 0 || countRows() == 0)
        return start;
    const TGeometry &g = geometry();
    // k is the end of the n-th visible row. With flags 1, 0, 1 and heights 20, 0, 30, n = 1 gives
    // k = 1 and an offset of 20. When fewer than n rows are visible the search yields g.n + 1, cut
    // here to the row count.
    const int k = std::min(g.visFirstReaching(n), g.n);
    return start + int(g.heightPrefix(k));
}

int TPMXGanttTable::getVisibleRowHeight(int n) const
{
    if (n < 0 || countRows() == 0)
        return 0;
    const TGeometry &g = geometry();
    if (n >= g.visTotal())
        return 0;
    // Here n counts visible rows from 0, the search from 1. With flags 1, 0, 1, n = 1 looks for
    // the second visible row, finds prefix length 3, and so row 2.
    const int r = g.visFirstReaching(n + 1) - 1;
    return FRows[std::size_t(r)]->GetVisibleHeight();
}

int TPMXGanttTable::GetFirstVisibleRowIndex() const
{
    if (countRows() == 0)
        return -1;
    const TGeometry &g = geometry();
    return g.visTotal() == 0 ? -1 : g.visFirstReaching(1) - 1;
}

int TPMXGanttTable::GetLastVisibleRowIndex() const
{
    if (countRows() == 0)
        return -1;
    const TGeometry &g = geometry();
    const int total = g.visTotal();
    return total == 0 ? -1 : g.visFirstReaching(total) - 1;
}

int TPMXGanttTable::rowAtY(int y) const
{
    if (countRows() == 0)
        return -1;
    const TGeometry &g = geometry();
    const qint64 offset = qint64(y) - tableStartY();
    if (offset < 0)
        return -1;
    const int first = std::max(FScrolledLines, 0);
    // Among equal prefixes the search takes the largest, which passes over rows of no height: with
    // heights 20, 0, 30 and no scrolling, offset 20 gives row 2, not row 1. Offset 50 gives k = 3,
    // past the end, hence -1.
    const int k = g.heightLastAtMost(offset + g.heightPrefix(first));
    return (k >= 0 && k < g.n) ? k : -1;
}

int TPMXGanttTable::firstRowStartingAtOrBelow(int y) const
{
    const int n = countRows();
    if (n == 0)
        return -1;
    const int start = tableStartY();
    if (start >= y)
        return 0;
    // Rows after the first shown row start at start + prefix(r) - base.
    const TGeometry &g = geometry();
    const int first = std::max(FScrolledLines, 0);
    const qint64 need = qint64(y) - start + g.heightPrefix(first);
    // The smallest prefix length whose sum reaches `need`. With heights 20, 30, 25, a table start
    // of 0 and y = 35, the search for 34 gives 1, so row 2, which starts at 50. The clamp below
    // makes the last row the answer for a y beyond all starts.
    const int r = g.heightLastAtMost(need - 1) + 1;
    return std::min(std::max(r, first + 1), n - 1);
}

int TPMXGanttTable::firstRowReaching(int y) const
{
    const int n = countRows();
    const qint64 offset = qint64(y) - tableStartY();
    if (n == 0 || offset < 0)
        return 0;
    const TGeometry &g = geometry();
    const int first = std::max(FScrolledLines, 0);
    // The last k whose start is at or above y: row k holds y (its height is
    // positive), or k is countRows().
    return std::min(g.heightLastAtMost(offset + g.heightPrefix(first)), n);
}

int TPMXGanttTable::visibleRowsBefore(int row) const
{
    if (countRows() == 0 || row <= 0)
        return 0;
    return geometry().visPrefix(row);
}

TPMXChartGrid TPMXGanttTable::chartGrid(TPMXDocumentSetup &doc, const TPMXTimeModeObjectIntf &calendar) const
{
    return TPMXChartGrid(doc.getColStartX(0), FColWidth, doc.getStartDate(), &calendar);
}

TPMXChartGrid pmxChartGridOf(TPMXDocumentSetup *doc)
{
    if (!doc)
        return TPMXChartGrid();
    const TPMXGanttTable *table = doc->GetTable();
    const TPMXTimeModeObjectIntf *calendar = doc->getCalendar();
    return TPMXChartGrid(doc->getColStartX(0), table ? table->GetColumnWidth() : 0, doc->getStartDate(), calendar);
}

void TPMXGanttTable::SetColumnWidth(int Value)
{
    // A divisor of the date arithmetic: never below 1.
    FColWidth = std::max(1, Value);
}

void TPMXGanttTable::setPertGridSize(TPoint v)
{
    FPertGridSize = TPoint{std::max(1, v.X), std::max(1, v.Y)};
}

std::vector<TPMXGanttBar *> TPMXGanttTable::allBarsIn(int startRow, int endRow) const
{
    std::vector<TPMXGanttBar *> out;
    const int last = std::min(endRow, countRows() - 1);
    for (int i = std::max(startRow, 0); i <= last; ++i)
        for (TPMXGanttBar *b : FRows[std::size_t(i)]->BarList())
            out.push_back(b);
    return out;
}

TPMXGanttRow *TPMXGanttTable::MakeBlankRow()
{
    auto row = std::make_unique<TPMXGanttRow>();
    row->setParent(this);
    row->setHeight(FDefaultRowHeight);
    // The table owns the row through FMadeRows, while FRows holds plain pointers. The caller still
    // has to put the row into the list.
    FMadeRows.push_back(std::move(row));
    return FMadeRows.back().get();
}

int TPMXGanttTable::findEmptyRow() const
{
    for (int i = 0; i < countRows(); ++i)
        if (!FRows[std::size_t(i)]->pertNode())
            return i;
    return -1;
}

void TPMXGanttTable::swapRows(int i, int j)
{
    if (i < 0 || j < 0 || i >= countRows() || j >= countRows())
        return;
    std::swap(FRows[std::size_t(i)], FRows[std::size_t(j)]);
    rowsChanged();
}

// Exchanges two ranges of rows, ends included, and returns where the lower range now starts. For A
// B C D E, ranges 0..0 and 2..3 give C D B A E and the result 3. With an empty second range at 4
// (e2 = 3), range 1..1 moves there: A C D B E, again 3. Two non-empty ranges must not overlap.
int TPMXGanttTable::swapSequences(int s1, int e1, int s2, int e2)
{
    if (s1 > s2) {
        std::swap(s1, s2);
        std::swap(e1, e2);
    }
    // An empty range (e = s - 1) stands for a position: the other range
    // moves there. A block moved to its own place stays where it is.
    const bool empty1 = e1 == s1 - 1;
    const bool empty2 = e2 == s2 - 1;
    if (empty1 || empty2) {
        const int n = countRows();
        PMX_TABLE_ASSERT(s1 >= 0 && e1 < n && s2 >= 0 && e2 < n && (empty1 || s1 <= e1) && (empty2 || s2 <= e2),
                         "pmxGanttTable");
        if (empty1 && empty2)
            return s1 + e2 - e1;
        if (empty2 && s2 <= e1 + 1)
            return s1;
    } else {
        PMX_TABLE_ASSERT(s1 >= 0 && s1 <= e1 && e1 < s2 && s2 <= e2 && e2 < countRows(), "pmxGanttTable");
    }
    std::vector<TPMXGanttRow *> out;
    out.reserve(FRows.size());
    auto append = [&](int a, int b) {
        for (int i = a; i <= b; ++i)
            out.push_back(FRows[std::size_t(i)]);
    };
    append(0, s1 - 1);
    append(s2, e2);
    append(e1 + 1, s2 - 1);
    append(s1, e1);
    append(e2 + 1, countRows() - 1);
    FRows = std::move(out);
    renumberRows();
    rowsChanged();
    return s1 + e2 - e1;
}

void TPMXGanttTable::saveOrder()
{
    if (!FSavedOrder)
        FSavedOrder = std::make_unique<std::vector<TPMXGanttRow *>>();
    *FSavedOrder = FRows;
}

void TPMXGanttTable::restoreOrder()
{
    if (!FSavedOrder || FSavedOrder->size() != FRows.size())
        return;
    // Sorted copies compare the rows regardless of order: if a row has been added, removed or
    // replaced since saveOrder, nothing is restored. The saved order is kept and can be restored
    // again.
    std::vector<TPMXGanttRow *> a = *FSavedOrder;
    std::vector<TPMXGanttRow *> b = FRows;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b)
        return;
    FRows = *FSavedOrder;
    renumberRows();
    rowsChanged();
}

void TPMXGanttTable::applyOrder(const std::vector<TPMXGanttRow *> &order)
{
    PMX_TABLE_ASSERT(order.size() == FRows.size(), "pmxGanttTable");
    FRows = order;
    renumberRows();
    rowsChanged();
    // The order may name other rows than the list did.
    pertNodesChanged();
}

std::vector<TPMXGanttRow *> TPMXGanttTable::getOrder()
{
    // Besides returning a copy of the list, this leaves each row's index in its PMXTag.
    for (int i = 0; i < countRows(); ++i)
        FRows[std::size_t(i)]->PMXTag = i;
    return FRows;
}

bool TPMXGanttTable::InsertRow(int Index, TPMXGanttRow *row)
{
    if (!row || Index < 0 || Index > countRows())
        return false;
    row->setParent(this);
    FRows.insert(FRows.begin() + Index, row);
    for (int i = Index; i < countRows(); ++i)
        FRows[std::size_t(i)]->setOrder(i);
    rowsChanged();
    addPertPlace(row);
    return true;
}

TPMXGanttRow *TPMXGanttTable::takeRow(int Index)
{
    if (Index < 0 || Index >= countRows())
        return nullptr;
    TPMXGanttRow *row = FRows[std::size_t(Index)];
    FRows.erase(FRows.begin() + Index);
    for (int i = Index; i < countRows(); ++i)
        FRows[std::size_t(i)]->setOrder(i);
    rowsChanged();
    removePertPlace(row);
    return row;
}

void TPMXGanttTable::addRow(TPMXGanttRow *row)
{
    InsertRow(countRows(), row);
}

void TPMXGanttTable::renumberRows()
{
    for (int i = 0; i < countRows(); ++i)
        FRows[std::size_t(i)]->setOrder(i);
}

// Places are indexes into the list as it was before the call and must ascend; equal ones give
// several blank rows. For A B C, places 1, 1, 3 give A, two blanks, B, C, blank. A place beyond
// the row count is not reached and adds nothing.
void TPMXGanttTable::insertBlankRows(const std::vector<int> &places)
{
    if (places.empty())
        return;
    std::vector<TPMXGanttRow *> rows;
    rows.reserve(FRows.size() + places.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i <= FRows.size(); ++i) {
        for (; next < places.size() && places[next] <= int(i); ++next)
            rows.push_back(MakeBlankRow());
        if (i < FRows.size())
            rows.push_back(FRows[i]);
    }
    FRows = std::move(rows);
    renumberRows();
    pertNodesChanged();
    rowsChanged();
}

// Clearing the bar log and moving FMovedSince up to the new revision makes barsMovedSince fail for
// earlier revisions, so a reader cannot mistake a changed list for a few moved bars.
void TPMXGanttTable::rowsChanged()
{
    FAnyPertNode = -1;
    FGeometry->dirty = true;
    ++FRowsRevision;
    FClaimingKnown = false;
    FMovedBars.clear();
    FMovedSince = FRowsRevision;
}

// Each logged bar matches one step of FRowsRevision, so FMovedSince plus the log's length stays
// equal to the revision. A null bar means the change cannot be pinned to one bar; like a full log,
// it empties the log and starts it anew from the current revision.
void TPMXGanttTable::barsChanged(const TPMXGanttBar *bar)
{
    ++FRowsRevision;
    if (!bar || !bar->overlapsOwnRowOnly())
        FClaimingKnown = false;
    if (bar && !bar->durationDerived())
        taskBarUnderived(const_cast<TPMXGanttBar *>(bar));
    // Enough for the changes between two paints; beyond that, readers look
    // at every row anyway.
    constexpr std::size_t kKept = 4096;
    if (!bar || FMovedBars.size() >= kKept) {
        FMovedBars.clear();
        FMovedSince = FRowsRevision;
        return;
    }
    FMovedBars.push_back(bar);
}

bool TPMXGanttTable::barsMovedSince(quint64 since, std::vector<const TPMXGanttBar *> &bars) const
{
    // False tells the caller that the log does not reach back to `since`. With FMovedSince = 10
    // and three bars logged, the revision is 13 and since = 11 appends the last two. A bar changed
    // twice appears twice.
    if (since < FMovedSince || since > FRowsRevision)
        return false;
    bars.insert(bars.end(), FMovedBars.begin() + std::ptrdiff_t(since - FMovedSince), FMovedBars.end());
    return true;
}

void TPMXGanttTable::rowGeometryChanged(TPMXGanttRow *row)
{
    TGeometry &g = *FGeometry;
    if (g.dirty)
        return;
    // The row's own order() saves a search but is trusted only if the list has the row at that
    // index; otherwise the sums are marked for a full rebuild.
    const int i = row ? row->order() : -1;
    if (i < 0 || i >= g.n || i >= countRows() || FRows[std::size_t(i)] != row) {
        g.dirty = true;
        return;
    }
    g.update(i, rowDisplayedHeight(i), row->IsVisible());
}

// ---- scrolling ---------------------------------------------------------------

void TPMXGanttTable::SetScrolledLines(int Value)
{
    const int n = countRows();
    // An empty list leaves -1 here, which is why readers of FScrolledLines raise it to 0 first.
    if (FScrolledLines >= n)
        FScrolledLines = n - 1;
    if (n == 0)
        return;
    if (Value == FScrolledLines)
        return;
    auto collapsed = [&](int i) { return FRows[std::size_t(i)]->Collapsed(); };
    auto firstFree = [&]() {
        for (int i = 0; i < n; ++i)
            if (!collapsed(i))
                return i;
        return 0;
    };
    auto lastFree = [&]() {
        for (int i = n - 1; i >= 0; --i)
            if (!collapsed(i))
                return i;
        return n - 1;
    };
    // Collapsed rows are stepped over in the direction of travel. With row 2 collapsed, going from
    // 1 to 2 lands on 3, and from 3 to 2 lands on 1. Running off an end falls back to the nearest
    // row there that is not collapsed.
    const int dir = Value > FScrolledLines ? 1 : -1;
    while (Value >= 0 && Value < n && collapsed(Value))
        Value += dir;
    if (Value < 0)
        Value = firstFree();
    else if (Value >= n)
        Value = lastFree();

    // Compared afresh, since the fallback may have moved Value to the other side. Collapsed rows
    // keep their visible flag, so scrolling back does not reveal them.
    if (Value > FScrolledLines) {
        for (int i = std::max(FScrolledLines, 0); i < Value; ++i)
            if (!collapsed(i))
                FRows[std::size_t(i)]->setVisible(false);
    } else {
        for (int i = std::min(FScrolledLines, n - 1); i >= Value; --i)
            if (!collapsed(i))
                FRows[std::size_t(i)]->setVisible(true);
    }
    FScrolledLines = Value;
    lastScrolledLines = -1;
}
