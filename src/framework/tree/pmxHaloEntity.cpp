#include "pmxHaloEntity.h"

#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxUndoRedoStack.h"
#include "pmxVisualContext.h"

using namespace tarveno;

PMX_PUBLISHED(TPMXHaloEntity, TPMXGanttObject)

TPMXHaloEntity::TPMXHaloEntity() = default;
TPMXHaloEntity::~TPMXHaloEntity() = default;

bool TPMXHaloEntity::processMouseClick() { return false; }
void TPMXHaloEntity::handleClick(int, int, int) {}
bool TPMXHaloEntity::processDragging() { return false; }
void TPMXHaloEntity::handleMove(int, int, int, int, int) {}

TPMXHandleRequest TPMXHaloEntity::clickRequest(int x, int y, int keys)
{
    handleClick(x, y, keys);
    return {};
}

TPMXHandleRequest TPMXHaloEntity::moveRequest(int changeX, int changeY, int keys, int x, int y)
{
    handleMove(changeX, changeY, keys, x, y);
    return {};
}
TRect TPMXHaloEntity::getOutline() { return TRect(0, 0, 0, 0); }
TRect TPMXHaloEntity::nextOutline(const TRect &, int, int) { return getOutline(); }
bool TPMXHaloEntity::changeCursorDragging() { return false; }
TCursor TPMXHaloEntity::cursorDragging() { return crDefault; }
TCursor TPMXHaloEntity::cursorOver() { return crDefault; }
bool TPMXHaloEntity::IsTreeGridResizer() { return false; }

// ---------------------------------------------------------------------------

PMX_PUBLISHED(TPMXHorizontalResizer, TPMXHaloEntity)

TPMXHorizontalResizer::TPMXHorizontalResizer()
{
    setDrawer(std::make_unique<TPMXHorizontalResizerDrawer>(this));
}

TPMXHorizontalResizer::~TPMXHorizontalResizer() = default;

TPMXHorizontalResizerDrawer *TPMXHorizontalResizer::resizerDrawer() const
{
    return dynamic_cast<TPMXHorizontalResizerDrawer *>(FDrawer.get());
}

TRect TPMXHorizontalResizer::getOutline()
{
    return TRect(topX() - 1, topY(), topX() + 1, topY() + height());
}

TRect TPMXHorizontalResizer::nextOutline(const TRect &oldRect, int shiftX, int)
{
    return TRect(oldRect.Left + shiftX, topY(), oldRect.Right + shiftX, topY() + height());
}

void TPMXHorizontalResizer::setPosition(int x, int y, int h)
{
    if (auto *d = resizerDrawer())
        d->setPosition(x, y, h);
}

int TPMXHorizontalResizer::topX() const
{
    auto *d = resizerDrawer();
    return d ? d->topX : 0;
}

int TPMXHorizontalResizer::topY() const
{
    auto *d = resizerDrawer();
    return d ? d->topY : 0;
}

int TPMXHorizontalResizer::height() const
{
    auto *d = resizerDrawer();
    return d ? d->height : 0;
}

// ---------------------------------------------------------------------------

TPMXHorizontalResizerDrawer::TPMXHorizontalResizerDrawer(TPMXGanttObject *Target) : TPMXDrawer(Target) {}

void TPMXHorizontalResizerDrawer::setPosition(int x, int y, int h)
{
    topX = x;
    topY = y;
    height = h;
}

bool TPMXHorizontalResizerDrawer::Draw(TPMXVisualContext &vc)
{
    TColor line = clBlack;
    if (TPMXTreeGrid *tree = pmxTreeGridOf(target))
        if (tree->header())
            line = tree->header()->lineColor();
    vc.setDrawingColor(line);
    vc.setPenStyle(psSolid);
    vc.drawLine(topX - 1, topY, topX - 1, topY + height);
    return true;
}

TPMXGanttObject *TPMXHorizontalResizerDrawer::locateObject(int x, int y)
{
    if (topX - 3 <= x && x <= topX + 3 && topY <= y && y <= topY + height)
        return target;
    return nullptr;
}
