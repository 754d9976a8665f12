/*
 * Gives tree grid handles their inert default behaviour and adds a draggable vertical line with
 * its drawer. A gesture enters through clickRequest or moveRequest, whose base versions run the
 * direct change and then ask for no operation. The line's outline, drawing and hit test all read
 * the place last set by setPosition, so they stay together when it moves.
 */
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

// The empty braces build the variant's first alternative, std::monostate. An override that returns
// a request skips handleClick unless it calls it itself.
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
// Goes through the virtual getOutline, so a handle that overrides only that one shows an outline
// that ignores the pointer shift.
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

TRect TPMXHorizontalResizer::getOutline()
{
    return TRect(topX() - 1, topY(), topX() + 1, topY() + height());
}

// Builds on oldRect so that successive shifts add up: with topX 100 the outline starts at 99 ..
// 101, and shifts of 5 and 3 bring it to 107 .. 109.
TRect TPMXHorizontalResizer::nextOutline(const TRect &oldRect, int shiftX, int)
{
    return TRect(oldRect.Left + shiftX, topY(), oldRect.Right + shiftX, topY() + height());
}

void TPMXHorizontalResizer::setPosition(int x, int y, int h)
{
    FTopX = x;
    FTopY = y;
    FHeight = h;
}

// ---------------------------------------------------------------------------

TPMXHorizontalResizerDrawer::TPMXHorizontalResizerDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXHorizontalResizerDrawer::Draw(TPMXVisualContext &vc)
{
    const TPMXHorizontalResizer *r = element();
    if (!r)
        return true;
    TColor line = clBlack;
    if (TPMXTreeGrid *tree = pmxTreeGridOf(target))
        if (tree->header())
            line = tree->header()->lineColor();
    vc.setDrawingColor(line);
    vc.setPenStyle(psSolid);
    vc.drawLine(r->topX() - 1, r->topY(), r->topX() - 1, r->topY() + r->height());
    return true;
}

// The zone is wider than the drawn line so that it is easier to grab: with topX 100 the line is at
// 99 and x from 97 to 103 hits.
TPMXGanttObject *TPMXHorizontalResizerDrawer::locateObject(int x, int y)
{
    const TPMXHorizontalResizer *r = element();
    if (r && r->topX() - 3 <= x && x <= r->topX() + 3 && r->topY() <= y && y <= r->topY() + r->height())
        return target;
    return nullptr;
}
