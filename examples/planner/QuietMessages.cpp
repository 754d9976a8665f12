/*
 * Installs a filtering message service for as long as the object lives. The constructor keeps the
 * displaced service as `next`, where questions and input boxes go, and the destructor puts it
 * back, so nested objects must end in reverse order.
 */
#include "QuietMessages.h"

using namespace tarveno;

struct TQuietMessages::Service : TMessageService {
    std::shared_ptr<TMessageService> next;
    QStringList dropped;
    void drop(const QString &text)
    {
        if (dropped.size() < 100)
            dropped.append(text);
    }
    void showMessage(const QString &text) override { drop(text); }
    TModalResult messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override
    {
        // An exact match: with OK as the one possible answer, mrOk needs no asking.
        if (buttons == mbOK) {
            drop(text);
            return mrOk;
        }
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

QStringList TQuietMessages::dropped() const
{
    return m_service->dropped;
}
