/*
 * Keeps the legend's rows and borders, works out where rows and cells lie, paints the box and
 * stores or restores the whole. The drawer's LayoutRect is the shared base of the geometry: row
 * tops and the left start are measured from it, so it has to be set before those methods or Draw
 * are used. The working lists hold plain pointers, while separate lists keep alive the elements
 * that the legend made or adopted.
 */
#include "pmxLegend.h"

#include <algorithm>

#include "pmxLegendBorder.h"
#include "pmxLegendRow.h"
#include "pmxMedia.h"
#include "pmxTextSettings.h"
#include "pmxVisualContext.h"

using namespace tarveno;

PMX_PUBLISHED(TPMXLegend, TPMXGanttObject)

PMX_DEFINE_PERSISTENCE(TPMXLegendPersistence)

namespace {

// Being noreturn, it lets the callers go straight on to the indexing after their range check. They
// pass their own __LINE__, so the message points at the failed check.
[[noreturn]] void assertionFailed(int line)
{
    throw Exception(QStringLiteral("Assertion failed (pmxLegend.cpp, line %1)").arg(line));
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXLegendDrawer

TPMXLegendDrawer::TPMXLegendDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXLegendDrawer::Draw(TPMXVisualContext &vc)
{
    auto *legend = element();
    if (!legend)
        return false;
    const TRect &R = LayoutRect;
    vc.FillArea(R, legend->backGroungColor(), bsSolid);
    vc.drawRect(R, psSolid, clBlack);
    // Shadow: what lies inside (L, T, R, B + 1) but outside (L - 1, T - 1,
    // R - 2, B - 1), i.e. a 2-pixel band along the right edge and one along
    // the bottom edge. Filled as the two bands, because the inner rectangle
    // sticks out of the outer one on the left and at the top.
    vc.FillArea(TRect(R.Right - 2, R.Top, R.Right, R.Bottom + 1), clBlack, bsSolid);
    // For R = (0, 0, 100, 50) the first band is (98, 0, 100, 51) and this one (0, 49, 98, 51).
    // They meet at x = 98 without overlapping, and both reach one pixel below R.
    vc.FillArea(TRect(R.Left, R.Bottom - 1, R.Right - 2, R.Bottom + 1), clBlack, bsSolid);
    for (int i = 0; i < legend->rowsCount(); ++i)
        if (TpmxLegendRow *row = legend->getRow(i))
            if (TPMXDrawer *d = row->getDrawer(vtGanttGraph))
                d->Draw(vc);
    // Borders are painted after all rows, since they frame ranges of cells and would otherwise be
    // covered by cells drawn later.
    for (int i = 0; i < legend->bordersCount(); ++i)
        if (TPMXLegendBorder *border = legend->getBorder(i))
            if (TPMXDrawer *d = border->getDrawer(vtGanttGraph))
                d->Draw(vc);
    return true;
}

// ---------------------------------------------------------------------------
// TPMXLegend

TPMXLegend::TPMXLegend() : FLegendDrawer(installDrawer(std::make_unique<TPMXLegendDrawer>(this))) {}

// The row, border and text settings classes are only forward-declared in the header, so the owning
// members can be destroyed only here, where the types are complete.
TPMXLegend::~TPMXLegend() = default;

void TPMXLegend::setStoredDefaults()
{
    FBackGroungColor = TColor(0xE0E0E0);
    FBorderColor = TColor(0x808080);
    FBorderThickness = 1;
}

void TPMXLegend::addBlankRow(int height, int n)
{
    for (int i = 0; i < n; ++i) {
        // The row count is read again on each turn, after the previous row was added: a legend
        // with 3 rows and n = 2 gives the new ones the indexes 3 and 4.
        auto row = std::make_unique<TpmxLegendRow>(rowsCount());
        row->setHeight(height);
        // The list takes the plain pointer before the unique_ptr is moved from. The move does not
        // change the row's address, so the entry stays valid.
        addRow(row.get());
        FOwnedRows.push_back(std::move(row));
    }
}

void TPMXLegend::addRow(TpmxLegendRow *row)
{
    if (!row)
        return;
    row->setParent(this);
    FRows.push_back(row);
}

void TPMXLegend::addBorder(TPMXLegendBorder *border)
{
    if (!border)
        return;
    border->setParent(this);
    FBorders.push_back(border);
}

TPMXLegendBorder *TPMXLegend::adoptBorder(std::unique_ptr<TPMXLegendBorder> border)
{
    TPMXLegendBorder *raw = border.get();
    if (!raw)
        return nullptr;
    // A null border has already been turned away, so the list and the owning vector both receive
    // the border.
    addBorder(raw);
    FOwnedBorders.push_back(std::move(border));
    return raw;
}

void TPMXLegend::clearRows()
{
    // Rows added by addBlankRow after this are numbered from 0 again, because the index comes from
    // this list's size.
    FRows.clear();
}

void TPMXLegend::clearborders()
{
    FBorders.clear();
}

TpmxLegendRow *TPMXLegend::getRow(int i) const
{
    if (i < 0 || i >= rowsCount())
        return nullptr;
    return FRows[std::size_t(i)];
}

TPMXLegendBorder *TPMXLegend::getBorder(int i) const
{
    if (i < 0 || i >= bordersCount())
        assertionFailed(__LINE__);
    return FBorders[std::size_t(i)];
}

int TPMXLegend::getRowIndex(const TpmxLegendRow *row) const
{
    const auto it = std::find(FRows.begin(), FRows.end(), row);
    return it == FRows.end() ? -1 : int(it - FRows.begin());
}

int TPMXLegend::getRowStartY(int row) const
{
    const TRect &R = legendDrawer()->LayoutRect;
    int y = R.Top + FBorderThickness;
    // With Top 10, thickness 1 and rows of 20 and 30, row 0 starts at 11, row 1 at 32 and row 2 at
    // 63. Any index above 2 also gives 63, the end of the last row; a negative one gives 11, as
    // the loop does not run.
    const int before = std::min(row, rowsCount());
    for (int i = 0; i < before; ++i)
        if (const TpmxLegendRow *r = FRows[std::size_t(i)])
            y += r->height() + FBorderThickness;
    return y;
}

int TPMXLegend::getStartX() const
{
    return legendDrawer()->LayoutRect.Left + FBorderThickness;
}

void TPMXLegend::SetOffsetX(int ofs)
{
    TRect &R = legendDrawer()->LayoutRect;
    // The width has to be taken before Left changes. Top and Bottom are left alone.
    const int width = R.Right - R.Left;
    R.Left = ofs;
    R.Right = ofs + width;
}

TRect TPMXLegend::getCellRect(int row, int cell) const
{
    // In a legend of 3 rows, index 7 becomes 2. An empty legend skips this step and is caught by
    // the check below, which also covers negative indexes and null entries.
    if (row >= rowsCount() && rowsCount() > 0)
        row = rowsCount() - 1;
    if (row < 0 || row >= rowsCount() || !FRows[std::size_t(row)])
        assertionFailed(__LINE__);
    return FRows[std::size_t(row)]->getCellRect(cell);
}

int TPMXLegend::GetHeight() const
{
    // Two rows of 20 and 30 give 50. The box that getRowStartY implies needs one thickness above
    // the first row and one after each row as well, so 53 with a thickness of 1.
    int h = 0;
    for (const TpmxLegendRow *r : FRows)
        if (r)
            h += r->height();
    return h;
}

int TPMXLegend::GetMinWidth() const
{
    int w = 0;
    for (TpmxLegendRow *r : FRows)
        if (r)
            w = std::max(w, r->length(0));
    return w;
}

TPMXTextSettings *TPMXLegend::fallbackTextSettings()
{
    if (!FFallbackTextSettings)
        FFallbackTextSettings = std::make_unique<TPMXTextSettings>();
    // The colour is set on every call because the background may have changed since the object was
    // made. The same object is returned each time, so pointers handed out earlier see the new
    // colour too.
    FFallbackTextSettings->SetColor(FBackGroungColor);
    return FFallbackTextSettings.get();
}

void TPMXLegend::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXLegendPersistence::typeId());
    ds.setColorProperty(objID, QStringLiteral("background color"), FBackGroungColor);
    // Saving goes by the working lists, so elements that were cleared but are still held by the
    // legend are not written.
    factory.saveObjectList(objID, QStringLiteral("rows"), ds, FRows);
    factory.saveObjectList(objID, QStringLiteral("borders"), ds, FBorders);
    if (FDefaultTextSettings) {
        const QString id = FDefaultTextSettings->getUID();
        ds.setStrProperty(objID, QStringLiteral("default cell settings"), id);
        FDefaultTextSettings->doSave(id, ds, factory);
    }
    ds.setColorProperty(objID, QStringLiteral("border color"), FBorderColor);
    ds.setIntProperty(objID, QStringLiteral("border thickness"), FBorderThickness);
}

// ---------------------------------------------------------------------------
// TPMXLegendPersistence

std::unique_ptr<TPMXGanttObject> TPMXLegendPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                TPMXEntityFactory &factory)
{
    auto legend = std::make_unique<TPMXLegend>();
    // Must come before the reads: each of them passes the field's current value as its default,
    // and without this call a missing key would load as 0.
    legend->setStoredDefaults();
    legend->FBackGroungColor = ds.readColor(objID, QStringLiteral("background color"), legend->FBackGroungColor);
    // Going through addRow keeps the stored order and makes the legend the parent of each row.
    for (TpmxLegendRow *row :
         factory.loadOwnedObjectListAs<TpmxLegendRow>(objID, QStringLiteral("rows"), ds, legend.get()))
        if (row)
            legend->addRow(row);
    for (TPMXLegendBorder *border :
         factory.loadOwnedObjectListAs<TPMXLegendBorder>(objID, QStringLiteral("borders"), ds, legend.get()))
        if (border)
            legend->addBorder(border);
    legend->FDefaultTextSettings =
        loadChildAs<TPMXTextSettings>(QStringLiteral("default cell settings"), ds, factory, legend.get());
    legend->FBorderColor = ds.readColor(objID, QStringLiteral("border color"), legend->FBorderColor);
    legend->FBorderThickness = ds.readInt(objID, QStringLiteral("border thickness"), legend->FBorderThickness);
    return legend;
}
