#include "pmxWidgetEditors.h"

#include "pmxEditorControls.h"
#include "pmxObjectEditorDrawer.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>

#include <algorithm>
#include <vector>

using namespace tarveno;

namespace {

QColor toQColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// Turns the watched controls' Qt events into the handlers. Installed on
// each control and on the widgets inside it. The watch that made it lets it
// go when it is freed, which may happen inside a handler: the filter keeps
// the handlers until the event is done and calls none after that.
class THandlerFilter : public QObject {
public:
    explicit THandlerFilter(TPMXEditorHandlers handlers) : FHandlers(std::move(handlers)) {}

    bool active = true;

    void watch(QWidget *control, bool keys, bool exits)
    {
        auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.control == control; });
        if (it == entries.end())
            it = entries.insert(entries.end(), Entry{control, false, false});
        it->keys = it->keys || keys;
        it->exits = it->exits || exits;
        QList<QWidget *> widgets = control->findChildren<QWidget *>();
        widgets.prepend(control);
        for (QWidget *w : widgets) {
            w->removeEventFilter(this);
            w->installEventFilter(this);
            if (!isWatched(w))
                FWatched.push_back(w);
        }
    }

protected:
    // The control's own popups count as inside it: Qt parents a combo's list
    // or a picker's calendar to the widget it drops from, in a window of its
    // own, and the first drop-down gives that list the focus.
    static bool inside(const QWidget *control, const QWidget *w)
    {
        if (!control)
            return false;
        for (const QWidget *p = w; p; p = p->parentWidget())
            if (p == control)
                return true;
        return false;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!active || !w)
            return false;
        if (event->type() == QEvent::KeyPress) {
            // A key that a watched child did not take comes to its parent
            // as well: only the first widget on the way handles it.
            if (QWidget *focus = QApplication::focusWidget(); focus && focus != w && w->isAncestorOf(focus) &&
                                                             isWatched(focus))
                return false;
            auto it = std::find_if(entries.begin(), entries.end(),
                                   [&](const Entry &e) { return e.keys && inside(e.control, w); });
            if (it == entries.end())
                return false;
            QWidget *control = it->control;
            auto *ke = static_cast<QKeyEvent *>(event);
            QChar key;
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
                key = QChar(13);
            else if (ke->key() == Qt::Key_Escape)
                key = QChar(27);
            else if (!ke->text().isEmpty())
                key = ke->text().at(0);
            else
                return false;
            const bool consumed = FHandlers.Consumes && FHandlers.Consumes(key);
            QChar k = key;
            if (FHandlers.KeyPress)
                FHandlers.KeyPress(control, k);
            return consumed || k.isNull();
        }
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Focus going to the control's own popup or to another window is
            // not leaving the control.
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
                return false;
            QWidget *now = QApplication::focusWidget();
            for (const Entry &e : entries) {
                if (!e.exits || !inside(e.control, w) || inside(e.control, now))
                    continue;
                if (FHandlers.Exit)
                    FHandlers.Exit(e.control);
                break;
            }
        }
        return false;
    }

private:
    struct Entry {
        QPointer<QWidget> control;
        bool keys = false;
        bool exits = false;
    };
    bool isWatched(const QWidget *w) const
    {
        return std::any_of(FWatched.begin(), FWatched.end(), [&](const QPointer<QWidget> &p) { return p == w; });
    }
    TPMXEditorHandlers FHandlers;
    std::vector<Entry> entries;
    std::vector<QPointer<QWidget>> FWatched;
};

class TWidgetWatch : public TPMXEditorWatch {
public:
    explicit TWidgetWatch(TPMXEditorHandlers handlers) : FFilter(new THandlerFilter(std::move(handlers))) {}
    ~TWidgetWatch() override
    {
        // May run inside a handler: the filter goes once the event is done.
        if (FFilter) {
            FFilter->active = false;
            FFilter->deleteLater();
        }
    }
    void watch(QWidget *control, bool keys, bool exits) override
    {
        if (control && FFilter)
            FFilter->watch(control, keys, exits);
    }

private:
    QPointer<THandlerFilter> FFilter;
};

} // namespace

void pmxApplyEditorLook(QWidget *widget, const std::optional<TPMXEditorLook> &look)
{
    if (!widget || !look)
        return;
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Base, toQColor(look->Color));
    if (look->Window)
        pal.setColor(QPalette::Window, toQColor(look->Color));
    if (look->Font) {
        pal.setColor(QPalette::Text, toQColor(look->Font->Color));
        widget->setFont(look->Font->ToQFont());
    }
    widget->setPalette(pal);
}

// ---------------------------------------------------------------------------
// TPMXWidgetControl

TPMXWidgetControl::TPMXWidgetControl(QWidget *widget, TPMXEditorKind kind) : FWidget(widget), FKind(kind) {}

TPMXWidgetControl::~TPMXWidgetControl()
{
    // Qt frees the widget with a parent it was given; otherwise it is ours.
    delete FWidget.data();
}

void TPMXWidgetControl::setValue(const TPMXEditorValue &value)
{
    pmxApplyEditorLook(widget(), value.Look);
}

TPMXEditorValue TPMXWidgetControl::value() const
{
    return {};
}

void TPMXWidgetControl::setParentWidget(QWidget *parent)
{
    if (FWidget && parent && FWidget->parentWidget() != parent)
        FWidget->setParent(parent);
}

void TPMXWidgetControl::setBounds(const TRect &r)
{
    if (FWidget)
        FWidget->setGeometry(r.Left, r.Top, r.Width(), r.Height());
}

TRect TPMXWidgetControl::bounds() const
{
    if (!FWidget)
        return TRect{0, 0, 0, 0};
    const QRect g = FWidget->geometry();
    return TRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void TPMXWidgetControl::show()
{
    if (!FWidget)
        return;
    FWidget->show();
    FWidget->raise();
}

void TPMXWidgetControl::hide()
{
    if (FWidget)
        FWidget->hide();
}

bool TPMXWidgetControl::isVisible() const
{
    return FWidget && FWidget->isVisible();
}

bool TPMXWidgetControl::isHidden() const
{
    return !FWidget || FWidget->isHidden();
}

void TPMXWidgetControl::repaint()
{
    if (FWidget)
        FWidget->update();
}

void TPMXWidgetControl::focus()
{
    if (FWidget)
        FWidget->setFocus(Qt::OtherFocusReason);
}

void TPMXWidgetControl::watchWith(TPMXEditorWatch &watch)
{
    watch.watch(widget(), true, true);
}

// ---------------------------------------------------------------------------
// TPMXWidgetEditorFactory

std::unique_ptr<TPMXEditorControl> TPMXWidgetEditorFactory::createEditor(const TPMXEditorRequest &request)
{
    // Plans also load in programs without a QApplication: no widget there.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    return pmxCreateEditorControl(request);
}

std::unique_ptr<TPMXEditorControl> TPMXWidgetEditorFactory::adoptEditor(QWidget *widget)
{
    return std::make_unique<TPMXWidgetControl>(widget, ekWidget);
}

std::unique_ptr<TPMXEditorWatch> TPMXWidgetEditorFactory::createWatch(TPMXEditorHandlers handlers)
{
    return std::make_unique<TWidgetWatch>(std::move(handlers));
}

bool TPMXWidgetEditorFactory::isVisible(const QWidget *widget) const
{
    return widget && widget->isVisible();
}

std::unique_ptr<TPMXPropertySheet> TPMXWidgetEditorFactory::createPropertySheet(const std::vector<TPMXTypeEditor *> &editors)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    return std::make_unique<TPMXGanttObjectEditorDrawer>(editors);
}

TPMXEditorFactory &pmxWidgetEditors()
{
    static TPMXWidgetEditorFactory factory;
    return factory;
}

void pmxInstallWidgetEditors()
{
    if (!pmxEditorFactory())
        pmxSetEditorFactory(&pmxWidgetEditors());
}
