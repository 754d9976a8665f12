/*
 * Stores a cell's text and arranger, while a separate drawer holds the rectangle the cell
 * occupies. The cell's constructor requests the drawer for the Gantt view, and setLayout must
 * place it before locateObject can give a useful hit.
 */
#include "pmxCell.h"

#include "pmxTextArranger.h"

using namespace tarveno;

// ---------------------------------------------------------------------------
// TPMXCellDrawer

TPMXCellDrawer::TPMXCellDrawer(TPMXGanttObject *Target) : TPMXDrawer(Target) {}

TPMXCellDrawer::~TPMXCellDrawer() = default;

bool TPMXCellDrawer::Draw(TPMXVisualContext &)
{
    return true;
}

// With x0 = 10 and width = 20, x from 10 to 30 hits, so two cells that share an edge both claim
// it.
TPMXGanttObject *TPMXCellDrawer::locateObject(int x, int y)
{
    // All four edges belong to the cell.
    if (x >= x0 && x <= x0 + width && y >= y0 && y <= y0 + height)
        return target;
    return nullptr;
}

void TPMXCellDrawer::setLayout(int x, int y, int w, int h)
{
    x0 = x;
    y0 = y;
    width = w;
    height = h;
}

void TPMXCellDrawer::setLayout(const TRect &rect)
{
    setLayout(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

TRect TPMXCellDrawer::getLayout() const
{
    return TRect{x0, y0, x0 + width, y0 + height};
}

// ---------------------------------------------------------------------------
// TPMXCell

PMX_PUBLISHED(TPMXCell, TPMXGanttObject, pmxProperty("Text", &TPMXCell::Text, &TPMXCell::SetText))

std::unique_ptr<TPMXDrawer> TPMXCell::newDrawer(TPMXViewType view) const
{
    // The drawer keeps a non-const target because locateObject hands it out, hence the cast in
    // this const method.
    auto *self = const_cast<TPMXCell *>(this);
    if (view == vtPertGraph)
        return nullptr;
    return std::make_unique<TPMXCellDrawer>(self);
}

TPMXCell::TPMXCell()
{
    setDrawerWhenWanted(vtGanttGraph);
}

TPMXCell::~TPMXCell() = default;

void TPMXCell::SetTextArranger(std::unique_ptr<TPMXTextArranger> Value)
{
    FTextArranger = std::move(Value);
}

void TPMXCell::SetText(const QString &Value)
{
    FText = Value;
}

TPMXCellDrawer *TPMXCell::cellDrawer() const
{
    return dynamic_cast<TPMXCellDrawer *>(getDrawer(vtGanttGraph));
}
