#pragma once
// A message service for tests: records every message, confirmation, input
// query and beep, and answers from queues of prepared answers.
//
//     ScopedMessageRecorder rec;            // installed until the scope ends
//     rec->answer(mrYes).answerInput("Plan B");
//     preview.deleteProfile();              // asks, then renames ...
//     EXPECT_EQ(rec->texts(), QStringList{"Delete profile \"A\"?"}) << rec->describe();
//     EXPECT_EQ(rec->unanswered(), 0);
//
// A dialog with no prepared answer left is answered by the handler set with
// onDialog; without one it gets MsgDlgEscapeResult (what Esc would answer)
// and counts as unanswered. An input query with no prepared answer is
// cancelled and counts as unanswered. With setStrict(true) an unanswered
// call also fails the running test. Safe to call from a worker thread.

#include "Dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <vector>

class RecordingMessageService : public tarveno::TMessageService {
public:
    enum class Kind { Message, Dialog, Input, Beep };

    struct Call {
        Kind kind = Kind::Message;
        QString text;                 // the message or dialog text; an input query's prompt
        tarveno::TMsgDlgType type = tarveno::TMsgDlgType::mtCustom; // dialogs
        tarveno::TMsgDlgButtons buttons = 0;   // dialogs
        QString caption;              // input queries
        QString offered;              // input queries: the value on entry
        tarveno::TModalResult answer = tarveno::mrNone; // dialogs: what was answered
        bool accepted = false;        // input queries: what was answered
        QString entered;              // input queries: the text given back when accepted
        bool prepared = true;         // false when nothing answered it (see above)
    };

    // -- Answers, used in order by the next dialogs and input queries.
    RecordingMessageService &answer(tarveno::TModalResult result);
    RecordingMessageService &answerInput(const QString &text);
    RecordingMessageService &cancelInput();
    // Answers the dialogs for which no prepared answer is left (e.g. by text).
    void onDialog(std::function<tarveno::TModalResult(const Call &)> handler);
    // Unanswered dialogs and input queries fail the running test.
    void setStrict(bool strict);

    // -- What happened.
    std::vector<Call> calls() const;
    // Texts of messages and dialogs, in order (input queries and beeps left out).
    QStringList texts() const;
    QStringList texts(Kind kind) const;
    QString lastText() const;
    int count(Kind kind) const;
    int beeps() const { return count(Kind::Beep); }
    // True when a message or dialog text contains `fragment`.
    bool saw(const QString &fragment) const;
    // Dialogs and input queries that nothing answered.
    int unanswered() const;
    // Prepared answers not used yet.
    int pendingAnswers() const;
    // Every call, one line each, for failure messages.
    std::string describe() const;
    // Forgets calls and prepared answers.
    void clear();

    // TMessageService
    void showMessage(const QString &text) override;
    tarveno::TModalResult messageDlg(const QString &text, tarveno::TMsgDlgType type,
                                     tarveno::TMsgDlgButtons buttons) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    void beep() override;

private:
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    std::deque<tarveno::TModalResult> m_dialogAnswers;
    std::deque<std::optional<QString>> m_inputAnswers; // nullopt: cancel
    std::function<tarveno::TModalResult(const Call &)> m_handler;
    bool m_strict = false;
};

void PrintTo(const RecordingMessageService::Call &call, std::ostream *os);
const char *ToString(RecordingMessageService::Kind kind);

// Installs a fresh recorder for the lifetime of the object and puts the
// previous service back afterwards.
class ScopedMessageRecorder {
public:
    ScopedMessageRecorder();
    ~ScopedMessageRecorder();
    ScopedMessageRecorder(const ScopedMessageRecorder &) = delete;
    ScopedMessageRecorder &operator=(const ScopedMessageRecorder &) = delete;

    RecordingMessageService &operator*() const { return *m_service; }
    RecordingMessageService *operator->() const { return m_service.get(); }
    const std::shared_ptr<RecordingMessageService> &service() const { return m_service; }

private:
    std::shared_ptr<RecordingMessageService> m_service;
    std::shared_ptr<tarveno::TMessageService> m_previous;
};
