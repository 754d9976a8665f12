#include "pmxView.h"

#include <QCursor>
#include <QGuiApplication>

using namespace tarveno;

TPMXScreenCursor &pmxScreenCursor()
{
    static TPMXScreenCursor cursor;
    return cursor;
}

void pmxSetScreenCursor(TCursor cursor)
{
    TPMXScreenCursor &s = pmxScreenCursor();
    s.value = cursor;
    // One override of our own at a time, taken back by crDefault: calls
    // that repeat a value or restore twice leave other overrides alone.
    static bool overriding = false;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (cursor == crDefault) {
            if (overriding)
                QGuiApplication::restoreOverrideCursor();
            overriding = false;
        } else if (overriding) {
            QGuiApplication::changeOverrideCursor(QCursor(QtCursorShape(cursor)));
        } else {
            QGuiApplication::setOverrideCursor(QCursor(QtCursorShape(cursor)));
            overriding = true;
        }
    }
    if (s.onChange)
        s.onChange(cursor);
}

TPMXView::TPMXView(QObject *parent) : QObject(parent) {}

TPMXView::~TPMXView() = default;

bool TPMXView::getSnapToCell() { return false; }

void TPMXView::setSnapToCell(bool) {}
