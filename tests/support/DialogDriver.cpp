/*
 * Lets a test operate dialogs that would otherwise wait for a user. whenShown polls by timer and
 * acts inside the dialog's own event loop, so it has to be called before that loop starts.
 * showAndAnswer instead makes a runner that shows the dialog, acts and returns a result, and
 * ScopedModalRunner keeps a runner installed for its lifetime.
 */
#include "DialogDriver.h"

#include "Dialogs.h"

#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace tarveno;

void whenShown(QDialog &dialog, std::function<void()> act)
{
    QPointer<QDialog> target(&dialog);
    auto *timer = new QTimer;
    timer->setInterval(10);
    auto action = std::make_shared<std::function<void()>>(std::move(act));
    QObject::connect(timer, &QTimer::timeout, [timer, target, action] {
        if (!target) {
            timer->deleteLater();
            return;
        }
        if (!target->isVisible())
            return;
        // Stopped before the action runs, since an event loop inside the action would let the next
        // tick start it again.
        timer->stop();
        timer->deleteLater();
        (*action)();
        // The action may have closed or deleted the dialog; one still open 20 seconds later is
        // ended with -1.
        if (target && target->isVisible())
            QTimer::singleShot(20000, target.data(), [target] {
                if (target && target->isVisible())
                    target->done(-1);
            });
    });
    timer->start();
}

ScopedModalRunner::ScopedModalRunner(TQiBModalRunner runner)
    : m_previous(QiBCommonDefs::SetModalRunner(std::move(runner)))
{
}

ScopedModalRunner::~ScopedModalRunner()
{
    QiBCommonDefs::SetModalRunner(std::move(m_previous));
}

TQiBModalRunner showAndAnswer(std::function<void(QDialog &dialog)> act)
{
    return [act = std::move(act)](QDialog &dialog) {
        // Clears the result of an earlier showing.
        dialog.setResult(0);
        dialog.show();
        dialog.activateWindow();
        (void)QTest::qWaitForWindowActive(&dialog);
        if (act)
            act(dialog);
        // Still visible means the action gave no answer, which counts as cancel.
        if (dialog.isVisible()) {
            dialog.hide();
            return int(mrCancel);
        }
        return dialog.result();
    };
}

void click(QWidget *widget, QPoint at)
{
    if (at.x() < 0) {
        // A check box or radio button takes clicks on its indicator and its
        // text only, which may be far narrower than the widget.
        if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget))
            at = QPoint(std::min(8, widget->width() / 2), widget->height() / 2);
        else
            at = widget->rect().center();
    }
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}
