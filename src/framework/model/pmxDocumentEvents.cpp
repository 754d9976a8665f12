/*
 * Forwards a document's events to its owner and lets a scope object silence some kinds for a
 * while. Each change event first asks on(), which needs a target and no matching bit in FQuiet;
 * otherwise the call ends without effect. The drawing calls and the owner's answers need only a
 * target. TPMXQuietEvents adds bits to FQuiet and puts the former mask back at its end.
 */
#include "pmxDocumentEvents.h"

using namespace tarveno;

IPMXDocumentEvents::~IPMXDocumentEvents() = default;

// When silenced or without a target, Cancel keeps the value the caller gave it, so the caller must
// set it to false beforehand for the change to go ahead.
void TPMXDocumentEventRoute::beforeBarAdd(TPMXGanttBar *Bar, bool &Cancel)
{
    if (on(qkBarAddDelete))
        FTarget->beforeBarAdd(Bar, Cancel);
}

void TPMXDocumentEventRoute::afterBarAdd(TPMXGanttBar *Bar)
{
    if (on(qkBarAddDelete))
        FTarget->afterBarAdd(Bar);
}

void TPMXDocumentEventRoute::beforeBarDelete(TPMXGanttBar *Bar, bool &Cancel)
{
    if (on(qkBarAddDelete))
        FTarget->beforeBarDelete(Bar, Cancel);
}

void TPMXDocumentEventRoute::afterBarDelete(TPMXGanttBar *Bar)
{
    if (on(qkBarAddDelete))
        FTarget->afterBarDelete(Bar);
}

void TPMXDocumentEventRoute::beforeBarMove(TPMXGanttBar *Bar, bool &Cancel)
{
    if (on(qkBarMoveResize))
        FTarget->beforeBarMove(Bar, Cancel);
}

// Allowed is likewise left alone when nothing is forwarded; a caller that starts with true gets
// its move.
void TPMXDocumentEventRoute::ganttBarMove(TPMXGanttBar *Bar, int NewRow, TDateTime NewStartDate, bool &Allowed)
{
    if (on(qkBarMoveResize))
        FTarget->ganttBarMove(Bar, NewRow, NewStartDate, Allowed);
}

void TPMXDocumentEventRoute::afterBarMove(TPMXGanttBar *Bar)
{
    if (on(qkBarMoveResize))
        FTarget->afterBarMove(Bar);
}

void TPMXDocumentEventRoute::beforeBarResize(TPMXGanttBar *Bar, bool &Cancel)
{
    if (on(qkBarMoveResize))
        FTarget->beforeBarResize(Bar, Cancel);
}

void TPMXDocumentEventRoute::barResize(TPMXGanttBar *Bar, double changeX, int changeY, bool Right, bool &Allowed)
{
    if (on(qkBarMoveResize))
        FTarget->barResize(Bar, changeX, changeY, Right, Allowed);
}

void TPMXDocumentEventRoute::afterBarResize(TPMXGanttBar *Bar)
{
    if (on(qkBarMoveResize))
        FTarget->afterBarResize(Bar);
}

void TPMXDocumentEventRoute::beforeConnectionAdd(TPMXBarConnection *Connection, bool &Cancel)
{
    if (on(qkConnections))
        FTarget->beforeConnectionAdd(Connection, Cancel);
}

void TPMXDocumentEventRoute::afterConnectionAdd(TPMXBarConnection *Connection)
{
    // Either bit silences this event. With only qkAfterConnectionAdd set, FQuiet is 4 and 4 & (2 |
    // 4) is not 0, so it is held back, while beforeConnectionAdd tests 4 & 2 = 0 and still fires.
    if (on(qkConnections | qkAfterConnectionAdd))
        FTarget->afterConnectionAdd(Connection);
}

void TPMXDocumentEventRoute::beforeConnectionDelete(TPMXBarConnection *Connection, bool &Cancel)
{
    if (on(qkConnections))
        FTarget->beforeConnectionDelete(Connection, Cancel);
}

void TPMXDocumentEventRoute::afterConnectionDelete(TPMXBarConnection *Connection)
{
    if (on(qkConnections))
        FTarget->afterConnectionDelete(Connection);
}

void TPMXDocumentEventRoute::rowInsert(TPMXGanttRow *Row)
{
    if (on(qkRows))
        FTarget->rowInsert(Row);
}

void TPMXDocumentEventRoute::rowDelete(TPMXGanttRow *Row)
{
    if (on(qkRows))
        FTarget->rowDelete(Row);
}

void TPMXDocumentEventRoute::rowCollapse(TPMXSummaryBar *SummaryBar)
{
    if (on(qkRows))
        FTarget->rowCollapse(SummaryBar);
}

void TPMXDocumentEventRoute::rowExpand(TPMXSummaryBar *SummaryBar)
{
    if (on(qkRows))
        FTarget->rowExpand(SummaryBar);
}

void TPMXDocumentEventRoute::treeColumnResize(TPMXTreeHeaderCell *Column, int Width)
{
    if (on(qkTree))
        FTarget->treeColumnResize(Column, Width);
}

void TPMXDocumentEventRoute::treeCellButtonClicked(TPMXGanttObject *Sender)
{
    if (on(qkTree))
        FTarget->treeCellButtonClicked(Sender);
}

bool TPMXDocumentEventRoute::customDrawBar(TPMXGanttBar *Bar, TCanvas *Canvas, TRect &Rect)
{
    // Kind 0 matches no bit, so on(0) tests only the target and even qkAllChanges does not stop
    // the drawing. Without a target the answer is false and the drawer paints.
    return on(0) && FTarget->customDrawBar(Bar, Canvas, Rect);
}

bool TPMXDocumentEventRoute::drawCell(int Row, int Col, const TRect &Rect, TPMXTreeCell *Cell,
                                      TPMXVisualContext &vc, bool &UserDraw)
{
    // UserDraw is not written here when there is no target, so read it only after a true result.
    return on(0) && FTarget->drawCell(Row, Col, Rect, Cell, vc, UserDraw);
}

bool TPMXDocumentEventRoute::canCreateBarsOnSummaryRows()
{
    // A question, not an event: never silenced.
    return FTarget && FTarget->canCreateBarsOnSummaryRows();
}

bool TPMXDocumentEventRoute::autoCreatePertBars()
{
    return FTarget && FTarget->autoCreatePertBars();
}

bool TPMXDocumentEventRoute::inUpdateMode()
{
    return FTarget && FTarget->inUpdateMode();
}

TPMXQuietEvents::TPMXQuietEvents(TPMXDocumentEventRoute *route, unsigned kinds) : FRoute(route)
{
    if (FRoute) {
        // The whole mask is saved before the new bits go in. An outer scope with qkRows (16) and
        // an inner one with qkTree (32) give 48; the inner end restores 16, the outer end 0.
        FSaved = FRoute->FQuiet;
        FRoute->FQuiet |= kinds;
    }
}

TPMXQuietEvents::~TPMXQuietEvents()
{
    // Restoring the mask, rather than clearing this scope's bits, keeps a kind silent that an
    // outer scope also silenced. Scopes must therefore end in reverse order, and the route must
    // outlive them.
    if (FRoute)
        FRoute->FQuiet = FSaved;
}
