#pragma once
// While it lives, the message boxes that only tell something (ShowMessage,
// and MessageDlg with no button but OK) are dropped, and so are the beeps;
// questions and input boxes still go to the service it replaced. For jobs
// whose outcome the planner reports itself, once; what was dropped stays
// for it to read (dropped()).

#include "Dialogs.h"

#include <QStringList>

#include <memory>

class TQuietMessages {
public:
    TQuietMessages();
    ~TQuietMessages();
    TQuietMessages(const TQuietMessages &) = delete;
    TQuietMessages &operator=(const TQuietMessages &) = delete;

    // The texts dropped so far, in the order they came (at most the first
    // hundred: a job that reports more says the same thing again).
    QStringList dropped() const;

private:
    struct Service;
    std::shared_ptr<Service> m_service;
};
