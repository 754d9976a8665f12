#pragma once

#include "tarveno_export.h"
// Message boxes, confirmations, input boxes and the message beep, behind a
// seam that tests (and programs without a display) replace.
//
// Callers use the free functions (ShowMessage, MessageDlg, InputQuery,
// MessageBeep); they go to the installed TMessageService. The default one
// shows Qt boxes when a QApplication runs on a real display, and otherwise
// (no QApplication, or the "offscreen" or "minimal" platform) writes the text
// to the standard error and answers as a box closed with Esc would. This
// header pulls in no widget headers, so the core may call it.

#include <QString>
#include <functional>
#include <memory>

namespace tarveno {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons as a bit set; the answer of a dialog is one of the TModalResult values.
enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3,
    mbAbort = 1u << 4, mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7,
};
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4,
                       mrIgnore = 5, mrYes = 6, mrNo = 7, mrAll = 8;

// What shows messages. Implementations may be called from any thread; the
// widget implementation moves the box to the GUI thread and blocks the
// caller until it is answered (so the GUI thread must not wait for that
// caller meanwhile).
class TARVENO_EXPORT TMessageService {
public:
    virtual ~TMessageService() = default;
    virtual void showMessage(const QString &text) = 0;
    virtual TModalResult messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
    // Answers false when the user cancelled (then `value` is unchanged);
    // `value` holds the offered text on entry and the entered text on true.
    virtual bool inputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
    virtual void beep() = 0;
};

// Installs `service` (nullptr restores the default) and answers the old one.
// Safe to call while another thread shows a message: that call finishes on
// the service it started with.
TARVENO_EXPORT std::shared_ptr<TMessageService> SetMessageService(std::shared_ptr<TMessageService> service);
// The installed service; the reference is valid until it is replaced.
TARVENO_EXPORT TMessageService &MessageService();

TARVENO_EXPORT void ShowMessage(const QString &text);
TARVENO_EXPORT TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons);
TARVENO_EXPORT bool InputQuery(const QString &caption, const QString &prompt, QString &value);
TARVENO_EXPORT void MessageBeep();

// Helpers shared by the implementations.

// The answer of a box closed with Esc or its close box: Cancel when the box
// has that button, else No, else OK, else mrCancel. Programs without a
// display answer this, so they never agree to a step nobody confirmed.
TARVENO_EXPORT TModalResult MsgDlgEscapeResult(TMsgDlgButtons buttons);
// The button that Enter presses: OK, else Yes, else Retry, else the first
// button in the order Yes, No, OK, Cancel, Abort, Retry, Ignore, All
// (mrNone for no buttons).
TARVENO_EXPORT TModalResult MsgDlgDefaultResult(TMsgDlgButtons buttons);
TARVENO_EXPORT TModalResult MsgDlgBtnResult(TMsgDlgBtn button);
// Window captions: "Warning", "Error", "Information", "Confirm"; a custom box
// and ShowMessage show the application's display name.
TARVENO_EXPORT QString MsgDlgCaption(TMsgDlgType type);
// "&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All".
TARVENO_EXPORT QString MsgDlgButtonCaption(TMsgDlgBtn button);
// True when a QApplication runs on a platform that shows windows to a user.
TARVENO_EXPORT bool HasInteractiveDisplay();

// Shows QMessageBox and QInputDialog, on any Qt platform (also offscreen);
// needs a QApplication. Used by the default service when a display exists.
class TARVENO_EXPORT TWidgetMessageService : public TMessageService {
public:
    void showMessage(const QString &text) override;
    TModalResult messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    void beep() override;
};

// Writes each message as one line ("Warning: text") to `sink` (the standard
// error by default) and answers MsgDlgEscapeResult; input queries answer
// false; the beep does nothing.
class TARVENO_EXPORT TConsoleMessageService : public TMessageService {
public:
    using Sink = std::function<void(const QString &line)>;
    explicit TConsoleMessageService(Sink sink = {});
    void showMessage(const QString &text) override;
    TModalResult messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    void beep() override;

private:
    Sink m_sink;
};

} // namespace tarveno
