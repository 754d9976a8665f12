#pragma once
// Driving the print preview's modal dialogs from a test with real mouse and
// key events.
//
//  * whenShown(dialog, act): once `dialog` is visible (its exec has begun),
//    `act` runs from the dialog's event loop; it answers the dialog with
//    QTest clicks and keys. A dialog still open 20 s after `act` ran is
//    closed with the code -1, so a test that fails to answer it ends.
//  * ScopedModalRunner: installs a runner for QiBCommonDefs::ShowModal for
//    its lifetime (the previous one comes back afterwards). The runner gets
//    the real dialog and answers with its result; `showAndAnswer` builds one
//    that shows the dialog, lets `act` work on it with events, and answers
//    what the dialog gave to done() (or mrCancel when it is still open).
//  * click(widget): a left click in the middle of the widget (on the
//    indicator of a check box or radio button).

#include "QiBCommonDefs.h"

#include <QDialog>
#include <QPoint>

#include <functional>

class QWidget;

void whenShown(QDialog &dialog, std::function<void()> act);

class ScopedModalRunner {
public:
    explicit ScopedModalRunner(TQiBModalRunner runner);
    ~ScopedModalRunner();
    ScopedModalRunner(const ScopedModalRunner &) = delete;
    ScopedModalRunner &operator=(const ScopedModalRunner &) = delete;

private:
    TQiBModalRunner m_previous;
};

// Shows the dialog (waiting until it is active), calls act(dialog), and
// answers the dialog's result once it is hidden, or mrCancel (closing it)
// when act left it open.
TQiBModalRunner showAndAnswer(std::function<void(QDialog &dialog)> act);

void click(QWidget *widget, QPoint at = QPoint(-1, -1));
