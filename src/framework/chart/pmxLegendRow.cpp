#include "pmxLegendRow.h"

#include <algorithm>

#include "pmxLegend.h"
#include "pmxLegendCell.h"
#include "pmxMedia.h"
#include "pmxVisualContext.h"

using namespace tarveno;

PMX_PUBLISHED(TpmxLegendRow, TPMXGanttObject)

PMX_DEFINE_PERSISTENCE(TpmxLegendRowPersistence)

namespace {

[[noreturn]] void assertionFailed(int line)
{
    throw Exception(QStringLiteral("Assertion failed (pmxLegendRow.cpp, line %1)").arg(line));
}

} // namespace

// ---------------------------------------------------------------------------
// TpmxLegendRowDrawer

TpmxLegendRowDrawer::TpmxLegendRowDrawer(TpmxLegendRow *Row) : TPMXDrawer(Row), row(Row) {}

TRect TpmxLegendRowDrawer::getFirstRect()
{
    TPMXLegend &legend = row->requireLegend();
    const int top = legend.getRowStartY(row->getRowIndex());
    const int bottom = top + row->height();
    const int W = legend.legendDrawer()->getWidth();
    const int S = legend.getStartX();
    int x = S;
    switch (row->alignment()) {
    case raRight: {
        int sum = 0;
        for (int i = 0; i < row->cellsCount(); ++i)
            if (TPMXLegendCell *c = row->getCell(i))
                sum += c->width();
        x = W + S - sum;
        break;
    }
    case raCenter:
        x = S + (W - row->length(0)) / 2;
        break;
    case raStretch:
        if (row->splitAt() <= 0)
            x = W + S - row->length(0);
        break;
    default:
        break;
    }
    TPMXLegendCell *first = row->getCell(0);
    return TRect(x, top, x + (first ? first->width() : 0), bottom);
}

bool TpmxLegendRowDrawer::getNextRect(int startCell, TRect &rect)
{
    if (startCell < 0 || startCell >= row->cellsCount())
        return false;
    TPMXLegendCell *cell = row->getCell(startCell);
    const int width = cell ? cell->width() : 0;
    TPMXLegend &legend = row->requireLegend();
    if (row->alignment() == raStretch && startCell == row->splitAt()) {
        rect.Left = legend.legendDrawer()->getWidth() + legend.getStartX() - row->length(startCell);
        rect.Right = rect.Left + width;
    } else {
        // The gap comes off the cell's own width: the cell ends where the
        // previous one ended plus its width.
        rect.Left = rect.Right + legend.borderThickness();
        rect.Right = rect.Right + width;
    }
    return true;
}

bool TpmxLegendRowDrawer::Draw(TPMXVisualContext &vc)
{
    if (!row || !row->getParent())
        assertionFailed(__LINE__);
    TPMXLegend &legend = row->requireLegend();
    const int t = legend.borderThickness();
    const int rowIndex = row->getRowIndex();
    TRect rect = getFirstRect();
    for (int i = 0; i < row->cellsCount(); ++i) {
        if (i > 0)
            getNextRect(i, rect);
        TPMXLegendCell *cell = row->getCell(i);
        if (!cell)
            continue;
        TPMXCellDrawer *drawer = cell->cellDrawer();
        if (drawer)
            drawer->setLayout(rect);
        const bool painted = legend.onDrawCell && legend.onDrawCell(rowIndex, i, rect, vc);
        if (!painted && drawer)
            drawer->Draw(vc);
        if (t > 0)
            vc.fillBounds(TRect(rect.Left - t, rect.Top - t, rect.Right + t, rect.Bottom + t), rect,
                          legend.borderColor(), bsSolid);
    }
    return true;
}

// ---------------------------------------------------------------------------
// TpmxLegendRow

TpmxLegendRow::TpmxLegendRow() : TpmxLegendRow(-1) {}

TpmxLegendRow::TpmxLegendRow(int index)
    : FRowDrawer(installDrawer(std::make_unique<TpmxLegendRowDrawer>(this))), FIndex(index)
{
    setPersistence(std::make_unique<TpmxLegendRowPersistence>());
}

TpmxLegendRow::~TpmxLegendRow() = default;

TPMXLegendCell *TpmxLegendRow::getCell(int i) const
{
    if (i < 0 || i >= cellsCount())
        return nullptr;
    return FCells[std::size_t(i)];
}

void TpmxLegendRow::addCell(TPMXLegendCell *cell)
{
    if (!cell)
        return;
    cell->setParent(this);
    FCells.push_back(cell);
}

TPMXLegendCell *TpmxLegendRow::adoptCell(std::unique_ptr<TPMXLegendCell> cell)
{
    TPMXLegendCell *raw = cell.get();
    if (!raw)
        return nullptr;
    addCell(raw);
    FOwnedCells.push_back(std::move(cell));
    return raw;
}

int TpmxLegendRow::getRowIndex()
{
    TPMXLegend &legend = requireLegend();
    // A cached index is trusted only while it still names this row.
    if (FIndex < 0 || legend.getRow(FIndex) != this)
        FIndex = legend.getRowIndex(this);
    return FIndex;
}

int TpmxLegendRow::length(int startCell)
{
    const int t = requireLegend().borderThickness();
    int len = t;
    for (int i = std::max(startCell, 0); i < cellsCount(); ++i)
        len += (FCells[std::size_t(i)] ? FCells[std::size_t(i)]->width() : 0) + t;
    return len;
}

TRect TpmxLegendRow::getCellRect(int i)
{
    TpmxLegendRowDrawer *d = rowDrawer();
    TRect rect = d->getFirstRect();
    for (int k = 1; k <= i; ++k)
        d->getNextRect(k, rect);
    return rect;
}

TPMXLegend *TpmxLegendRow::legend() const
{
    return dynamic_cast<TPMXLegend *>(getParent());
}

TPMXLegend &TpmxLegendRow::requireLegend() const
{
    TPMXLegend *l = legend();
    if (!l)
        assertionFailed(__LINE__);
    return *l;
}

void TpmxLegendRow::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TpmxLegendRowPersistence::typeId());
    factory.saveObjectList(objID, QStringLiteral("cells"), ds, FCells);
    ds.setIntProperty(objID, QStringLiteral("height"), FHeight);
    ds.setIntProperty(objID, QStringLiteral("alignment"), int(FAlignment));
    ds.setIntProperty(objID, QStringLiteral("split at"), FSplitAt);
}

// ---------------------------------------------------------------------------
// TpmxLegendRowPersistence

std::unique_ptr<TPMXGanttObject> TpmxLegendRowPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                   TPMXEntityFactory &factory)
{
    auto row = std::make_unique<TpmxLegendRow>();
    for (TPMXLegendCell *cell :
         factory.loadOwnedObjectListAs<TPMXLegendCell>(objID, QStringLiteral("cells"), ds, row.get()))
        if (cell)
            row->addCell(cell);
    row->FHeight = ds.readBoundedInt(objID, QStringLiteral("height"), 20, 0, 32767);
    row->FAlignment = PMXRowAlignment(ds.readInt(objID, QStringLiteral("alignment"), int(raLeft)));
    row->FSplitAt = ds.readInt(objID, QStringLiteral("split at"), 0);
    return row;
}
