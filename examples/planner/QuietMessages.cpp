#include "QuietMessages.h"

using namespace tarveno;

struct TQuietMessages::Service : TMessageService {
    std::shared_ptr<TMessageService> next;
    void showMessage(const QString &) override {}
    TModalResult messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override
    {
        if (buttons == mbOK)
            return mrOk;
        return next->messageDlg(text, type, buttons);
    }
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        return next->inputQuery(caption, prompt, value);
    }
    void beep() override {}
};

TQuietMessages::TQuietMessages() : m_service(std::make_shared<Service>())
{
    m_service->next = SetMessageService(m_service);
}

TQuietMessages::~TQuietMessages()
{
    SetMessageService(m_service->next);
}
