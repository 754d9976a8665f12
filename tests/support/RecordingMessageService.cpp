/*
 * Stands in for the message service during a test: it records calls and answers them from prepared
 * answers. Dialogs and input queries have separate queues, so their answers may be prepared in any
 * relative order. Each method of the recorder here takes m_mutex, which is not recursive; none may
 * call another while holding it, and the dialog handler runs with it released. Queries return
 * copies, so a test can look at them while another thread goes on recording. ScopedMessageRecorder
 * puts a recorder in place and restores the former service.
 */
#include "RecordingMessageService.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tarveno;

namespace {

const char *typeName(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return "mtWarning";
    case TMsgDlgType::mtError: return "mtError";
    case TMsgDlgType::mtInformation: return "mtInformation";
    case TMsgDlgType::mtConfirmation: return "mtConfirmation";
    case TMsgDlgType::mtCustom: return "mtCustom";
    }
    // Reached only by a value outside the cases above; with no default label the compiler can warn
    // about a missing enumerator.
    return "?";
}

// Names follow the table's order: mbNo | mbYes gives "[mbYes,mbNo]". An empty set gives "[]", and
// a bit that is not in the table is left out.
std::string buttonNames(TMsgDlgButtons buttons)
{
    static const std::pair<TMsgDlgBtn, const char *> names[] = {
        {mbYes, "mbYes"}, {mbNo, "mbNo"}, {mbOK, "mbOK"}, {mbCancel, "mbCancel"},
        {mbAbort, "mbAbort"}, {mbRetry, "mbRetry"}, {mbIgnore, "mbIgnore"}, {mbAll, "mbAll"},
    };
    std::string out;
    for (const auto &[b, name] : names) {
        if (buttons & b) {
            if (!out.empty())
                out += ',';
            out += name;
        }
    }
    return "[" + out + "]";
}

const char *resultName(TModalResult r)
{
    switch (r) {
    case mrNone: return "mrNone";
    case mrOk: return "mrOk";
    case mrCancel: return "mrCancel";
    case mrAbort: return "mrAbort";
    case mrRetry: return "mrRetry";
    case mrIgnore: return "mrIgnore";
    case mrYes: return "mrYes";
    case mrNo: return "mrNo";
    case mrAll: return "mrAll";
    }
    // A handler may return any number as its result, and one without a name here prints as "?".
    return "?";
}

} // namespace

const char *ToString(RecordingMessageService::Kind kind)
{
    switch (kind) {
    case RecordingMessageService::Kind::Message: return "Message";
    case RecordingMessageService::Kind::Dialog: return "Dialog";
    case RecordingMessageService::Kind::Input: return "Input";
    case RecordingMessageService::Kind::Beep: return "Beep";
    }
    return "?";
}

// GoogleTest finds this overload by argument lookup and uses it to show a Call in a failed
// assertion. It takes no lock, which lets describe() call it while holding the mutex. A dialog
// prints like: Dialog mtConfirmation [mbYes,mbNo] "Delete?" -> mrYes.
void PrintTo(const RecordingMessageService::Call &call, std::ostream *os)
{
    using Kind = RecordingMessageService::Kind;
    *os << ToString(call.kind);
    switch (call.kind) {
    case Kind::Message:
        *os << " \"" << call.text.toStdString() << '"';
        break;
    case Kind::Dialog:
        *os << ' ' << typeName(call.type) << ' ' << buttonNames(call.buttons) << " \""
            << call.text.toStdString() << "\" -> " << resultName(call.answer);
        break;
    case Kind::Input:
        *os << " \"" << call.caption.toStdString() << "\" \"" << call.text.toStdString()
            << "\" offered \"" << call.offered.toStdString() << "\" -> ";
        if (call.accepted)
            *os << '"' << call.entered.toStdString() << '"';
        else
            *os << "cancelled";
        break;
    case Kind::Beep:
        break;
    }
    // Messages and beeps need no answer and keep the default true, so the suffix shows up only on
    // dialogs and input queries.
    if (!call.prepared)
        *os << " (unanswered)";
}

RecordingMessageService &RecordingMessageService::answer(TModalResult result)
{
    std::lock_guard lock(m_mutex);
    // Answers go in at the back and are taken from the front: answer(mrYes).answer(mrNo) gives the
    // first dialog mrYes and the second mrNo.
    m_dialogAnswers.push_back(result);
    return *this;
}

RecordingMessageService &RecordingMessageService::answerInput(const QString &text)
{
    std::lock_guard lock(m_mutex);
    m_inputAnswers.emplace_back(text);
    return *this;
}

RecordingMessageService &RecordingMessageService::cancelInput()
{
    std::lock_guard lock(m_mutex);
    // A prepared cancel is an entry without a value. It differs from an empty queue: the query is
    // refused in both cases, but only the empty queue counts as unanswered.
    m_inputAnswers.emplace_back(std::nullopt);
    return *this;
}

void RecordingMessageService::onDialog(std::function<TModalResult(const Call &)> handler)
{
    std::lock_guard lock(m_mutex);
    // An empty function removes the handler, and dialogs fall back to the Esc answer.
    m_handler = std::move(handler);
}

void RecordingMessageService::setStrict(bool strict)
{
    std::lock_guard lock(m_mutex);
    m_strict = strict;
}

std::vector<RecordingMessageService::Call> RecordingMessageService::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

QStringList RecordingMessageService::texts() const
{
    std::lock_guard lock(m_mutex);
    QStringList out;
    for (const Call &c : m_calls)
        if (c.kind == Kind::Message || c.kind == Kind::Dialog)
            out.append(c.text);
    return out;
}

QStringList RecordingMessageService::texts(Kind kind) const
{
    std::lock_guard lock(m_mutex);
    QStringList out;
    for (const Call &c : m_calls)
        if (c.kind == kind)
            out.append(c.text);
    // For Kind::Input these are the prompts; for Kind::Beep there is one empty string a beep.
    return out;
}

QString RecordingMessageService::lastText() const
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it)
        if (it->kind == Kind::Message || it->kind == Kind::Dialog)
            return it->text;
    // No message or dialog so far gives the same result as one with an empty text.
    return QString();
}

int RecordingMessageService::count(Kind kind) const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const Call &c : m_calls)
        n += c.kind == kind ? 1 : 0;
    return n;
}

bool RecordingMessageService::saw(const QString &fragment) const
{
    std::lock_guard lock(m_mutex);
    // The search is case-sensitive, and input prompts are not searched. An empty fragment matches
    // as soon as one message or dialog is recorded.
    for (const Call &c : m_calls)
        if ((c.kind == Kind::Message || c.kind == Kind::Dialog) && c.text.contains(fragment))
            return true;
    return false;
}

int RecordingMessageService::unanswered() const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const Call &c : m_calls)
        n += c.prepared ? 0 : 1;
    return n;
}

int RecordingMessageService::pendingAnswers() const
{
    std::lock_guard lock(m_mutex);
    // Two dialog answers and one prepared cancel make 3; each call that uses one takes it off.
    return int(m_dialogAnswers.size() + m_inputAnswers.size());
}

std::string RecordingMessageService::describe() const
{
    // One lock covers the whole report, so the calls and the unused answers belong to the same
    // moment. The queue sizes are read directly because pendingAnswers() would lock the mutex
    // again.
    std::lock_guard lock(m_mutex);
    std::ostringstream os;
    os << m_calls.size() << " call(s)";
    for (const Call &c : m_calls) {
        os << "\n  ";
        PrintTo(c, &os);
    }
    if (!m_dialogAnswers.empty() || !m_inputAnswers.empty())
        os << "\n  (" << m_dialogAnswers.size() << " dialog and " << m_inputAnswers.size()
           << " input answer(s) unused)";
    return os.str();
}

void RecordingMessageService::clear()
{
    // The handler and the strict flag survive; only calls and queued answers go.
    std::lock_guard lock(m_mutex);
    m_calls.clear();
    m_dialogAnswers.clear();
    m_inputAnswers.clear();
}

void RecordingMessageService::showMessage(const QString &text)
{
    std::lock_guard lock(m_mutex);
    Call c;
    c.kind = Kind::Message;
    c.text = text;
    m_calls.push_back(std::move(c));
}

TModalResult RecordingMessageService::messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    // A unique_lock, because the mutex has to be released around the handler.
    std::unique_lock lock(m_mutex);
    Call c;
    c.kind = Kind::Dialog;
    c.text = text;
    c.type = type;
    c.buttons = buttons;
    // Queued answers win over the handler, which gets its turn only once the queue is empty.
    if (!m_dialogAnswers.empty()) {
        c.answer = m_dialogAnswers.front();
        m_dialogAnswers.pop_front();
    } else if (m_handler) {
        // The copy keeps the function alive if onDialog() replaces m_handler while the mutex is
        // free. The dialog is not recorded yet, so calls() made from the handler does not show it,
        // and a dialog opened by the handler is recorded before this one.
        auto handler = m_handler;
        lock.unlock(); // the handler may inspect the recorder
        c.answer = handler(c);
        lock.lock();
    } else {
        // ADD_FAILURE() marks the test as failed but does not stop it, so the caller still gets
        // the Esc answer.
        c.prepared = false;
        c.answer = MsgDlgEscapeResult(buttons);
        if (m_strict)
            ADD_FAILURE() << "No prepared answer for the dialog \"" << text.toStdString() << '"';
    }
    m_calls.push_back(c);
    return c.answer;
}

bool RecordingMessageService::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    std::lock_guard lock(m_mutex);
    Call c;
    c.kind = Kind::Input;
    c.caption = caption;
    c.text = prompt;
    // Kept before the value can be overwritten below.
    c.offered = value;
    if (!m_inputAnswers.empty()) {
        // Copied, as pop_front() destroys the element.
        const std::optional<QString> a = m_inputAnswers.front();
        m_inputAnswers.pop_front();
        c.accepted = a.has_value();
        if (a) {
            c.entered = *a;
            // The caller's text changes only on acceptance; a cancelled query leaves it as it was.
            value = *a;
        }
    } else {
        // Here accepted keeps its default false, so the query ends as cancelled.
        c.prepared = false;
        if (m_strict)
            ADD_FAILURE() << "No prepared answer for the input query \"" << prompt.toStdString() << '"';
    }
    m_calls.push_back(c);
    return c.accepted;
}

void RecordingMessageService::beep()
{
    std::lock_guard lock(m_mutex);
    Call c;
    c.kind = Kind::Beep;
    m_calls.push_back(std::move(c));
}

ScopedMessageRecorder::ScopedMessageRecorder()
    : m_service(std::make_shared<RecordingMessageService>())
{
    // The former service is held by shared pointer, so it stays alive while it is replaced.
    m_previous = SetMessageService(m_service);
}

ScopedMessageRecorder::~ScopedMessageRecorder()
{
    // Nested recorders must end in reverse order: if the outer one ended first, the inner one
    // would then put the outer recorder back.
    SetMessageService(m_previous);
}
