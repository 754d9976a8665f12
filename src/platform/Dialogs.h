#pragma once
// Message boxes, confirmations, input boxes and the message beep, behind a
// seam that tests (and programs without a display) replace.

#include <QString>
#include <functional>
#include <memory>

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons as a bit set; the answer of a dialog is one of the TModalResult values.
enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3,
    mbAbort = 1u << 4, mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7,
};
using TMsgDlgButtons = unsigned;

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4,
                       mrIgnore = 5, mrYes = 6, mrNo = 7, mrAll = 8;

// What shows messages. The default implementation uses Qt message boxes
// when a QApplication with a display exists and the standard error
// otherwise.
class TMessageService {
public:
    virtual ~TMessageService() = default;
    virtual void showMessage(const QString &text) = 0;
    virtual TModalResult messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
    // Answers false when the user cancelled; `value` holds the entered text.
    virtual bool inputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
    virtual void beep() = 0;
};

// Installs `service` (nullptr restores the default) and answers the old one.
std::shared_ptr<TMessageService> SetMessageService(std::shared_ptr<TMessageService> service);
TMessageService &MessageService();

void ShowMessage(const QString &text);
TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons);
bool InputQuery(const QString &caption, const QString &prompt, QString &value);
void MessageBeep();
