#include "pmxView.h"

TPMXScreenCursor &pmxScreenCursor()
{
    static TPMXScreenCursor cursor;
    return cursor;
}

void pmxSetScreenCursor(TCursor cursor)
{
    TPMXScreenCursor &s = pmxScreenCursor();
    s.value = cursor;
    if (s.onChange)
        s.onChange(cursor);
}

TPMXView::TPMXView(QObject *parent) : QObject(parent) {}

TPMXView::~TPMXView() = default;

bool TPMXView::getSnapToCell() { return false; }

void TPMXView::setSnapToCell(bool) {}
