/*
 * Routes the free message functions through one shared, replaceable service. Each call takes its
 * own reference to the service under g_serviceMutex and runs after the lock is released. The
 * default service then decides, call by call, between Qt boxes run on the GUI thread and a line of
 * text with a fixed answer. Both ways share the MsgDlg helpers for captions and for the Esc
 * answer, so a change to those shows in both.
 */
#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <cstdio>
#include <mutex>

namespace tarveno {

namespace {

// Buttons are added, counted and, when OK, Yes and Retry are absent, tried as the default in this
// order. A button missing from the list would not appear in a box.
constexpr TMsgDlgBtn kButtonOrder[] = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll};

QString appTitle()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

// Runs `fn` on the GUI thread, blocking the caller when it is another one.
template <typename Fn>
void onGuiThread(Fn &&fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    // The GUI thread must call directly: a blocking queued call to its own thread would deadlock.
    // Without an application object there is no thread to send to, so `fn` runs where it is.
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    // The caller sleeps until `fn` has returned, which is why the lambdas below may capture its
    // locals by reference. The application's thread has to be processing events, or the wait does
    // not end.
    QMetaObject::invokeMethod(app, std::forward<Fn>(fn), Qt::BlockingQueuedConnection);
}

// Picks the widget or the console service at each call, so a program that
// creates its QApplication after the first message still gets boxes.
class TDefaultMessageService : public TMessageService {
public:
    void showMessage(const QString &text) override { pick().showMessage(text); }
    TModalResult messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override
    {
        return pick().messageDlg(text, type, buttons);
    }
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        return pick().inputQuery(caption, prompt, value);
    }
    void beep() override
    {
        // Asks for a QApplication and not for a display, so on the "offscreen" platform the beep
        // still takes the widget way while messages go to the console.
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            m_widgets.beep();
    }

private:
    TMessageService &pick()
    {
        if (HasInteractiveDisplay())
            return m_widgets;
        return m_console;
    }
    TWidgetMessageService m_widgets;
    TConsoleMessageService m_console;
};

std::mutex g_serviceMutex;
std::shared_ptr<TMessageService> g_service;

std::shared_ptr<TMessageService> currentService()
{
    // The lock covers creation too, so two threads making the first call get the same default
    // service. It is gone before the service is used, so an open box does not hold up
    // SetMessageService.
    std::lock_guard lock(g_serviceMutex);
    if (!g_service)
        g_service = std::make_shared<TDefaultMessageService>();
    return g_service;
}

} // namespace

std::shared_ptr<TMessageService> SetMessageService(std::shared_ptr<TMessageService> service)
{
    std::lock_guard lock(g_serviceMutex);
    std::shared_ptr<TMessageService> old = std::move(g_service);
    g_service = service ? std::move(service) : std::make_shared<TDefaultMessageService>();
    // Nothing was installed or used yet. The caller still gets a working default, so the result is
    // not null and can be passed back later to restore it.
    if (!old)
        old = std::make_shared<TDefaultMessageService>();
    return old;
}

// The temporary shared_ptr ends here; the object lives on through the reference that g_service
// holds.
TMessageService &MessageService() { return *currentService(); }

// The free functions hold the service for the length of the call, so that a
// service replaced meanwhile stays alive until its box is answered.
void ShowMessage(const QString &text) { currentService()->showMessage(text); }

TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return currentService()->messageDlg(text, type, buttons);
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    return currentService()->inputQuery(caption, prompt, value);
}

void MessageBeep() { currentService()->beep(); }

TModalResult MsgDlgBtnResult(TMsgDlgBtn button)
{
    // Expects a single bit. A combination such as mbYes | mbNo matches no case and gives mrNone.
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    }
    return mrNone;
}

TModalResult MsgDlgEscapeResult(TMsgDlgButtons buttons)
{
    // The order runs from the most to the least cautious answer: Yes and No give mrNo, OK alone
    // gives mrOk, and Abort, Retry and Ignore give mrCancel although no such button exists.
    if (buttons & mbCancel)
        return mrCancel;
    if (buttons & mbNo)
        return mrNo;
    if (buttons & mbOK)
        return mrOk;
    return mrCancel;
}

TModalResult MsgDlgDefaultResult(TMsgDlgButtons buttons)
{
    // The preferred buttons come first, so Yes, No and Cancel give mrYes. Abort with Ignore has
    // none of them and falls to the second loop, which gives mrAbort.
    for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry})
        if (buttons & b)
            return MsgDlgBtnResult(b);
    for (TMsgDlgBtn b : kButtonOrder)
        if (buttons & b)
            return MsgDlgBtnResult(b);
    return mrNone;
}

QString MsgDlgCaption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Warning");
    case TMsgDlgType::mtError: return QStringLiteral("Error");
    case TMsgDlgType::mtInformation: return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom: break;
    }
    return appTitle();
}

QString MsgDlgButtonCaption(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes: return QStringLiteral("&Yes");
    case mbNo: return QStringLiteral("&No");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Cancel");
    case mbAbort: return QStringLiteral("&Abort");
    case mbRetry: return QStringLiteral("&Retry");
    case mbIgnore: return QStringLiteral("&Ignore");
    case mbAll: return QStringLiteral("&All");
    }
    return QString();
}

bool HasInteractiveDisplay()
{
    // Widgets need a full QApplication; a QGuiApplication or QCoreApplication does not count. The
    // test comes first, so the platform name is read only when a QApplication exists.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")
           && platform != QLatin1String("minimalegl");
}

// ---- TWidgetMessageService

namespace {

// The standard button gives each button its role in the box. Its text is replaced afterwards, so
// YesToAll is shown as "&All".
QMessageBox::StandardButton standardButton(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes: return QMessageBox::Yes;
    case mbNo: return QMessageBox::No;
    case mbOK: return QMessageBox::Ok;
    case mbCancel: return QMessageBox::Cancel;
    case mbAbort: return QMessageBox::Abort;
    case mbRetry: return QMessageBox::Retry;
    case mbIgnore: return QMessageBox::Ignore;
    case mbAll: return QMessageBox::YesToAll;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon boxIcon(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    case TMsgDlgType::mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void TWidgetMessageService::showMessage(const QString &text)
{
    onGuiThread([&] {
        // The parent window is looked up inside the lambda because widgets may be touched only on
        // the GUI thread. The box starts with NoButton so that the one OK button can be added by
        // hand with our caption.
        QMessageBox box(QMessageBox::NoIcon, appTitle(), text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        box.addButton(QMessageBox::Ok)->setText(MsgDlgButtonCaption(mbOK));
        box.exec();
    });
}

TModalResult TWidgetMessageService::messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    TModalResult result = mrCancel;
    onGuiThread([&] {
        if (!(buttons & (mbYes | mbNo | mbOK | mbCancel | mbAbort | mbRetry | mbIgnore | mbAll)))
            buttons = mbOK; // a box without buttons could not be answered
        QMessageBox box(boxIcon(type), MsgDlgCaption(type), text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        // Both answers are worked out after an empty set has become mbOK, so such a box gets mrOk
        // for Enter and for Esc.
        const TModalResult defaultResult = MsgDlgDefaultResult(buttons);
        const TModalResult escapeResult = MsgDlgEscapeResult(buttons);
        QAbstractButton *escape = nullptr;
        for (TMsgDlgBtn b : kButtonOrder) {
            if (!(buttons & b))
                continue;
            QPushButton *pb = box.addButton(standardButton(b));
            pb->setText(MsgDlgButtonCaption(b));
            // Each button carries its own answer, so the clicked one can be turned into a
            // TModalResult below without mapping Qt's button values back.
            pb->setProperty("pmxModalResult", MsgDlgBtnResult(b));
            if (MsgDlgBtnResult(b) == defaultResult)
                box.setDefaultButton(pb);
            if (MsgDlgBtnResult(b) == escapeResult)
                escape = pb;
        }
        box.setEscapeButton(escape);
        box.exec();
        QAbstractButton *clicked = box.clickedButton();
        result = clicked ? clicked->property("pmxModalResult").toInt() : mrCancel;
    });
    return result;
}

bool TWidgetMessageService::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    bool accepted = false;
    onGuiThread([&] {
        QInputDialog dlg(QApplication::activeWindow());
        dlg.setInputMode(QInputDialog::TextInput);
        dlg.setWindowTitle(caption);
        dlg.setLabelText(prompt);
        dlg.setTextValue(value);
        dlg.setOkButtonText(MsgDlgButtonCaption(mbOK));
        dlg.setCancelButtonText(MsgDlgButtonCaption(mbCancel));
        // `value` is the caller's own string. It is written only on acceptance, and from the GUI
        // thread while the caller is blocked, so the two do not touch it at once.
        if (dlg.exec() == QDialog::Accepted) {
            value = dlg.textValue();
            accepted = true;
        }
    });
    return accepted;
}

void TWidgetMessageService::beep()
{
    // The check keeps QApplication::beep() from being called when no QApplication exists.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        onGuiThread([] { QApplication::beep(); });
}

// ---- TConsoleMessageService

TConsoleMessageService::TConsoleMessageService(Sink sink) : m_sink(std::move(sink))
{
    // An empty sink is replaced here once, which lets the other methods call m_sink without
    // testing it.
    if (!m_sink) {
        m_sink = [](const QString &line) {
            const QByteArray bytes = line.toLocal8Bit();
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
            std::fputc('\n', stderr);
            // Flushed line by line, so that a message is out even if the program ends abruptly
            // after it.
            std::fflush(stderr);
        };
    }
}

void TConsoleMessageService::showMessage(const QString &text) { m_sink(text); }

TModalResult TConsoleMessageService::messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    const TModalResult result = MsgDlgEscapeResult(buttons);
    QString line = MsgDlgCaption(type);
    // An empty caption leaves the bare text, without a leading ": ".
    line += line.isEmpty() ? text : QStringLiteral(": ") + text;
    // Name the answer when there was a choice, so a log shows what was decided.
    int count = 0;
    for (TMsgDlgBtn b : kButtonOrder)
        count += (buttons & b) ? 1 : 0;
    // With Yes and No the line reads "Confirm: Delete? -> No"; with OK alone nothing is appended.
    // The "&" is stripped because it only marks a shortcut key.
    if (count > 1) {
        for (TMsgDlgBtn b : kButtonOrder)
            if (MsgDlgBtnResult(b) == result)
                line += QStringLiteral(" -> ") + MsgDlgButtonCaption(b).remove(QLatin1Char('&'));
    }
    m_sink(line);
    return result;
}

bool TConsoleMessageService::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    m_sink(caption + QStringLiteral(": ") + prompt + QStringLiteral(" -> Cancel"));
    return false;
}

void TConsoleMessageService::beep() {}

} // namespace tarveno
