/*
 * Tests the message services that answer dialogs, and the free functions that pass calls to
 * whichever service is installed. The pure helpers and the console service come first, as they
 * need no display, followed by the installing and restoring of services and the recorder that
 * answers from prepared queues. The widget tests at the end open real modal boxes: each arms
 * onNextModal first, because the call that shows the box returns only once it is answered.
 * SetMessageService changes state that all tests share, so a test that replaces the service has to
 * put the former one back.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "Dialogs.h"
#include "RecordingMessageService.h"

#include <atomic>
#include <thread>

using namespace tarveno;

namespace {

// Makes a std::string of the text, so that a failed comparison prints readable characters.
std::string s(const QString &t) { return t.toStdString(); }

// ---- helpers shared by the services

TEST(MsgDlgHelpers, EscapeAndDefaultAnswersFollowThePlatformsButtonRules)
{
    // One set of buttons with the answer that Esc gives and the one that Enter gives.
    struct Case {
        TMsgDlgButtons buttons;
        TModalResult escape, deflt;
    };
    // Esc prefers Cancel, then No: mbYesNoCancel gives mrCancel, mbYesNo gives mrNo. A lone OK
    // answers mrOk, but Abort with Ignore still gives mrCancel although no such button is shown.
    // The default is not simply the first button: Abort, Retry and Ignore give mrRetry, and
    // mrAbort comes up only once Retry is left out. An empty set has no default and gives mrNone.
    const Case cases[] = {
        {mbOK, mrOk, mrOk},
        {mbOKCancel, mrCancel, mrOk},
        {mbYesNo, mrNo, mrYes},
        {mbYes | mbCancel, mrCancel, mrYes},
        {mbYesNoCancel, mrCancel, mrYes},
        {mbAbort | mbRetry | mbIgnore, mrCancel, mrRetry},
        {mbAbort | mbIgnore, mrCancel, mrAbort},
        {mbNo | mbAll, mrNo, mrNo},
        {0, mrCancel, mrNone},
    };
    // The mask is added to the failure message, since the rows have no names.
    for (const Case &c : cases) {
        EXPECT_EQ(MsgDlgEscapeResult(c.buttons), c.escape) << c.buttons;
        EXPECT_EQ(MsgDlgDefaultResult(c.buttons), c.deflt) << c.buttons;
    }
    // The caption for a confirmation is the short "Confirm", not the name of the type; the button
    // captions carry the ampersand that marks the shortcut letter.
    EXPECT_EQ(s(MsgDlgCaption(TMsgDlgType::mtConfirmation)), "Confirm");
    EXPECT_EQ(s(MsgDlgCaption(TMsgDlgType::mtError)), "Error");
    EXPECT_EQ(s(MsgDlgButtonCaption(mbAll)), "&All");
}

// ---- the services without a display

TEST(ConsoleMessageService, WritesOneLineEachAndAnswersAsEscWould)
{
    // Declared ahead of the service, whose callback refers to it, so the list outlives every line
    // written to it.
    QStringList lines;
    TConsoleMessageService console([&](const QString &line) { lines << line; });
    // The line expected on the console and the answer the caller gets, for one type and set of
    // buttons.
    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        const char *line;
        TModalResult answer;
    };
    // The answer is added after an arrow only where there was a choice: mbYesNo writes "Warning:
    // text -> No", while a lone OK writes just "Error: text" and still returns mrOk.
    const Case cases[] = {
        {TMsgDlgType::mtError, mbOK, "Error: text", mrOk},
        {TMsgDlgType::mtConfirmation, mbYes | mbCancel, "Confirm: text -> Cancel", mrCancel},
        {TMsgDlgType::mtWarning, mbYesNo, "Warning: text -> No", mrNo},
        {TMsgDlgType::mtInformation, mbOK, "Information: text", mrOk},
    };
    // The list is emptied for each row, so that comparing the whole list also shows that a call
    // wrote exactly one line.
    for (const Case &c : cases) {
        lines.clear();
        EXPECT_EQ(console.messageDlg(QStringLiteral("text"), c.type, c.buttons), c.answer) << c.line;
        EXPECT_EQ(lines, QStringList{QString::fromUtf8(c.line)});
    }
    lines.clear();
    console.showMessage(QStringLiteral("plain"));
    // A query without a user counts as cancelled: it returns false, leaves the offered value alone
    // and writes its caption, prompt and "Cancel".
    QString value = QStringLiteral("offered");
    EXPECT_FALSE(console.inputQuery(QStringLiteral("Rename"), QStringLiteral("New name"), value));
    EXPECT_EQ(s(value), "offered");
    console.beep();
    // Two lines for three calls: the beep writes nothing.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("plain"), QStringLiteral("Rename: New name -> Cancel")}));
}

TEST(DefaultMessageService, WithoutADisplayAnswersWithoutBlocking)
{
    // Fatal on purpose: nothing in this test answers a box, so going on with a display present
    // could leave it waiting.
    ASSERT_FALSE(HasInteractiveDisplay()) << "the tests run on the offscreen platform";
    // Null takes out whatever service is installed, so the calls below reach the default one. The
    // former service is kept here and put back at the end for the tests that follow.
    const auto previous = SetMessageService(nullptr);
    EXPECT_EQ(MessageDlg(QStringLiteral("Overwrite?"), TMsgDlgType::mtConfirmation, mbYesNo), mrNo);
    EXPECT_EQ(MessageDlg(QStringLiteral("Failed."), TMsgDlgType::mtError, mbOK), mrOk);
    QString value = QStringLiteral("old");
    EXPECT_FALSE(InputQuery(QStringLiteral("c"), QStringLiteral("p"), value));
    EXPECT_EQ(s(value), "old");
    ShowMessage(QStringLiteral("shown on stderr"));
    MessageBeep();
    SetMessageService(previous);
}

// ---- installing services

TEST(MessageServiceSeam, FreeFunctionsGoToTheInstalledServiceUntilItIsReplaced)
{
    // This pointer keeps the service alive after it has been replaced, which the comparisons and
    // the reading of its texts below depend on.
    auto outer = std::make_shared<RecordingMessageService>();
    const auto original = SetMessageService(outer);
    {
        // The recorder installs its own service when it is constructed and restores the former one
        // when it is destroyed; the inner block exists to end its life before the checks on outer.
        ScopedMessageRecorder rec;
        EXPECT_EQ(&MessageService(), rec.service().get());
        ShowMessage(QStringLiteral("inner"));
        EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("inner")});
    }
    EXPECT_EQ(&MessageService(), outer.get()) << "the recorder puts the previous service back";
    ShowMessage(QStringLiteral("outer"));
    EXPECT_EQ(outer->texts(), QStringList{QStringLiteral("outer")});
    // The call returns the service it replaces, so this line both cleans up and shows that outer
    // was still the installed one.
    EXPECT_EQ(SetMessageService(original), outer);
}

// ---- the recorder

TEST(RecordingMessageService, AnswersFromItsQueuesInOrderAndRecordsEverything)
{
    ScopedMessageRecorder rec;
    // Both dialog answers are queued ahead of both input answers, yet the calls below alternate
    // between dialog and input. Each call therefore has to take the next answer of its own kind,
    // not simply the next one queued.
    rec->answer(mrYes).answer(mrNo).answerInput(QStringLiteral("Plan B")).cancelInput();

    ShowMessage(QStringLiteral("Warning: Unknown type idX"));
    EXPECT_EQ(MessageDlg(QStringLiteral("first?"), TMsgDlgType::mtConfirmation, mbYes | mbCancel), mrYes);
    QString name = QStringLiteral("Plan A");
    EXPECT_TRUE(InputQuery(QStringLiteral("Rename"), QStringLiteral("New name"), name));
    EXPECT_EQ(s(name), "Plan B");
    EXPECT_EQ(MessageDlg(QStringLiteral("second?"), TMsgDlgType::mtWarning, mbYesNo), mrNo);
    EXPECT_FALSE(InputQuery(QStringLiteral("Rename"), QStringLiteral("New name"), name));
    EXPECT_EQ(s(name), "Plan B") << "a cancelled query leaves the value";
    MessageBeep();
    MessageBeep();

    // Without a kind, the texts are those of messages and dialogs; input prompts have to be asked
    // for by kind, as in the next check.
    EXPECT_EQ(rec->texts(), (QStringList{QStringLiteral("Warning: Unknown type idX"), QStringLiteral("first?"),
                                         QStringLiteral("second?")}));
    EXPECT_EQ(rec->texts(RecordingMessageService::Kind::Input),
              (QStringList{QStringLiteral("New name"), QStringLiteral("New name")}));
    EXPECT_EQ(rec->beeps(), 2);
    EXPECT_EQ(rec->count(RecordingMessageService::Kind::Dialog), 2);
    // A part of a text is enough: "Unknown type id" is found inside "Warning: Unknown type idX".
    EXPECT_TRUE(rec->saw(QStringLiteral("Unknown type id")));
    EXPECT_FALSE(rec->saw(QStringLiteral("Circular")));
    // An input query and two beeps came after this dialog, and none of them counts as the last
    // text.
    EXPECT_EQ(s(rec->lastText()), "second?");
    EXPECT_EQ(rec->unanswered(), 0);
    EXPECT_EQ(rec->pendingAnswers(), 0);

    const auto calls = rec->calls();
    // One message, two dialogs, two input queries and two beeps make seven. The check is fatal
    // because the lines below index into the list.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[1].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(calls[1].buttons, mbYes | mbCancel);
    EXPECT_EQ(s(calls[2].caption), "Rename");
    // By now the variable holds "Plan B", so the record must have kept its own copy of the value
    // from before the query overwrote it.
    EXPECT_EQ(s(calls[2].offered), "Plan A");
    EXPECT_EQ(s(calls[2].entered), "Plan B");
    // The description names each button of a mask separately, so mbYesNo appears as mbYes and
    // mbNo. The second query is offered "Plan B", the value left by the first.
    EXPECT_EQ(rec->describe(),
              "7 call(s)\n"
              "  Message \"Warning: Unknown type idX\"\n"
              "  Dialog mtConfirmation [mbYes,mbCancel] \"first?\" -> mrYes\n"
              "  Input \"Rename\" \"New name\" offered \"Plan A\" -> \"Plan B\"\n"
              "  Dialog mtWarning [mbYes,mbNo] \"second?\" -> mrNo\n"
              "  Input \"Rename\" \"New name\" offered \"Plan B\" -> cancelled\n"
              "  Beep\n"
              "  Beep");
}

TEST(RecordingMessageService, UnansweredCallsGetTheEscapeAnswerOrTheHandlersAndCanFailTheTest)
{
    ScopedMessageRecorder rec;
    // With nothing queued and no handler, the answer is the one Esc would give: mrNo for Yes and
    // No, and false for an input query.
    EXPECT_EQ(MessageDlg(QStringLiteral("sure?"), TMsgDlgType::mtConfirmation, mbYesNo), mrNo);
    QString v = QStringLiteral("x");
    EXPECT_FALSE(InputQuery(QStringLiteral("c"), QStringLiteral("p"), v));
    EXPECT_EQ(rec->unanswered(), 2);

    // Inside the handler the count is still 1, for "sure?" alone: a dialog is recorded only after
    // its handler has answered. Reading the recorder from here has to work, so the handler must
    // not run under a lock that count() takes as well.
    rec->onDialog([&](const RecordingMessageService::Call &call) {
        EXPECT_EQ(rec->count(RecordingMessageService::Kind::Dialog), 1) << "the handler may look at the recorder";
        return call.text.startsWith(QStringLiteral("Delete")) ? mrYes : mrCancel;
    });
    EXPECT_EQ(MessageDlg(QStringLiteral("Delete it?"), TMsgDlgType::mtConfirmation, mbYes | mbCancel), mrYes);
    EXPECT_EQ(rec->unanswered(), 2) << "a handler's answer counts as an answer";

    // In strict mode a call without an answer fails the test. The handler has to go too, because
    // it would answer "unexpected" with mrCancel and no failure would be raised.
    rec->setStrict(true);
    rec->onDialog(nullptr);
    // The macro catches the failure raised by its statement and passes only if there is exactly
    // one and it contains this text, so the test itself stays green.
    EXPECT_NONFATAL_FAILURE(MessageDlg(QStringLiteral("unexpected"), TMsgDlgType::mtError, mbOK),
                            "No prepared answer for the dialog \"unexpected\"");
    EXPECT_NONFATAL_FAILURE(InputQuery(QStringLiteral("c"), QStringLiteral("prompt"), v),
                            "No prepared answer for the input query \"prompt\"");

    // One answer is left in the queue, so that clear() has both recorded calls and a pending
    // answer to remove.
    rec->answer(mrOk);
    rec->clear();
    EXPECT_TRUE(rec->calls().empty());
    EXPECT_EQ(rec->pendingAnswers(), 0);
}

TEST(RecordingMessageService, RecordsCallsFromWorkerThreads)
{
    // Declared before the threads and destroyed after they are joined, since their calls go to
    // this recorder's service.
    ScopedMessageRecorder rec;
    std::vector<std::thread> workers;
    // Four threads with fifty rounds each make 200 messages and 200 beeps; a call lost between
    // threads would lower a total.
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([] {
            for (int i = 0; i < 50; ++i) {
                ShowMessage(QStringLiteral("m"));
                MessageBeep();
            }
        });
    }
    // The totals are final only after every thread has ended, and a std::thread destroyed without
    // a join would terminate the program.
    for (std::thread &w : workers)
        w.join();
    EXPECT_EQ(rec->count(RecordingMessageService::Kind::Message), 200);
    EXPECT_EQ(rec->beeps(), 200);
}

// ---- the real boxes, answered with real events

// Runs `act` on the next modal dialog as soon as it is shown.
void onNextModal(std::function<void(QWidget *)> act)
{
    // A timer is needed because the caller is about to block in the dialog's exec(), whose own
    // event loop still delivers timeouts. Arm it before opening the dialog. It serves one dialog,
    // so a test that opens two calls this twice.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // Null as long as no modal window is up; the timer then simply tries again 5 ms later.
        if (QWidget *w = QApplication::activeModalWidget()) {
            // Stopped before act runs, since act sends events and a further timeout must not start
            // it a second time. The deletion is deferred because this code runs inside the timer's
            // own signal.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// Clicks the button captioned `text`; closes the dialog when there is none,
// so a failing test does not hang in exec().
void clickButton(QWidget *dialog, const char *text)
{
    // The caption must match in full, including the ampersand of the shortcut: "&No" matches, "No"
    // does not.
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == QString::fromUtf8(text)) {
            // The click can end the dialog, so the loop is left at once and its buttons are not
            // touched again.
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button " << text;
    if (auto *d = qobject_cast<QDialog *>(dialog))
        d->done(QDialog::Rejected);
}

TEST(WidgetMessageService, ConfirmationShowsThePlatformsCaptionAndButtonsAndAnswersTheClickedOne)
{
    TWidgetMessageService widgets;
    // Filled in by the callback while the box is open and checked after messageDlg has returned,
    // because the box can only be looked at during the call.
    QString title, label;
    QStringList buttons;
    QString defaultButton;
    onNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) {
            ADD_FAILURE() << "not a message box";
            return;
        }
        title = box->windowTitle();
        label = box->text();
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        // Null if the box has no default button; the name then stays empty and the last check
        // reports it.
        if (box->defaultButton())
            defaultButton = box->defaultButton()->text();
        // Comes last, because the click closes the box that the lines above read from.
        clickButton(box, "&No");
    });
    EXPECT_EQ(widgets.messageDlg(QStringLiteral("Are you sure you want to overwrite \"a\"?"),
                                 TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel),
              mrNo);
    EXPECT_EQ(s(title), "Confirm");
    EXPECT_EQ(s(label), "Are you sure you want to overwrite \"a\"?");
    // Sorting makes the check independent of the order in which the box holds its buttons. The
    // ampersand sorts before letters, which puts "&No" and "&Yes" ahead of "Cancel".
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes"), QStringLiteral("Cancel")}));
    EXPECT_EQ(s(defaultButton), "&Yes");
}

TEST(WidgetMessageService, EnterPressesTheDefaultButtonAndEscTheCancellingOne)
{
    TWidgetMessageService widgets;
    // A key pressed in a box with these buttons, and the answer it has to produce.
    struct Case {
        TMsgDlgButtons buttons;
        Qt::Key key;
        TModalResult expected;
    };
    // mbYesNo is tried with both keys: Esc gives mrNo, Return gives mrYes. With OK as the only
    // button, Esc gives mrOk as well. For the empty set MsgDlgDefaultResult says mrNone, but the
    // box answers mrOk, since it shows an OK button that can be pressed.
    const Case cases[] = {
        {mbYes | mbCancel, Qt::Key_Escape, mrCancel},
        {mbYesNo, Qt::Key_Escape, mrNo},
        {mbYesNo, Qt::Key_Return, mrYes},
        {mbOKCancel, Qt::Key_Return, mrOk},
        {mbOK, Qt::Key_Escape, mrOk},
        {0, Qt::Key_Return, mrOk}, // a box without buttons gets OK
    };
    for (const Case &c : cases) {
        // Armed anew for each row, as every row opens a box of its own. The key goes to the box,
        // not to a chosen button, so the box itself has to find the button that the key stands
        // for.
        onNextModal([key = c.key](QWidget *w) { QTest::keyClick(w, key); });
        EXPECT_EQ(widgets.messageDlg(QStringLiteral("?"), TMsgDlgType::mtWarning, c.buttons), c.expected)
            << c.buttons << " key " << c.key;
    }
}

TEST(WidgetMessageService, InputQueryGivesTheTypedTextOnOkAndKeepsTheValueOnCancel)
{
    TWidgetMessageService widgets;
    QString shownLabel, shownTitle;
    onNextModal([&](QWidget *w) {
        auto *dlg = qobject_cast<QInputDialog *>(w);
        // QInputDialog gives no access to its edit field, so the field is looked up among its
        // children. Any other kind of dialog leaves the pointer null and is reported.
        QLineEdit *edit = dlg ? dlg->findChild<QLineEdit *>() : nullptr;
        if (!edit) {
            ADD_FAILURE() << "not an input dialog";
            return;
        }
        shownTitle = dlg->windowTitle();
        shownLabel = dlg->labelText();
        // With the offered text selected, the typed text replaces it instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Profil 2"));
        // Return in the field presses OK, which ends the query with true.
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QString value = QStringLiteral("Profil 1");
    EXPECT_TRUE(widgets.inputQuery(QStringLiteral("Umbenennen"), QStringLiteral("Neuer Name:"), value));
    EXPECT_EQ(s(value), "Profil 2");
    EXPECT_EQ(s(shownTitle), "Umbenennen");
    EXPECT_EQ(s(shownLabel), "Neuer Name:");

    // Text is typed before Esc, so there is an edit to throw away: the value must still be "Profil
    // 2" from the first query.
    onNextModal([](QWidget *w) {
        if (QLineEdit *edit = w->findChild<QLineEdit *>())
            QTest::keyClicks(edit, QStringLiteral("ignored"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_FALSE(widgets.inputQuery(QStringLiteral("c"), QStringLiteral("p"), value));
    EXPECT_EQ(s(value), "Profil 2");
}

TEST(WidgetMessageService, ABoxAskedForByAWorkerThreadIsShownOnTheGuiThread)
{
    TWidgetMessageService widgets;
    // Written by the worker and read here while it may still be running, hence atomic. shownOn can
    // be a plain pointer: the timer of onNextModal belongs to this thread, so the callback runs
    // here too.
    std::atomic<bool> done{false};
    std::atomic<int> answer{mrNone};
    QThread *shownOn = nullptr;
    onNextModal([&](QWidget *w) {
        shownOn = QThread::currentThread();
        clickButton(w, "&Retry");
    });
    std::thread worker([&] {
        // Blocks the worker until the box has been answered on the GUI thread. The answer is
        // stored before done is set, so it is in place when the loop below ends.
        answer = widgets.messageDlg(QStringLiteral("Printer not reachable"), TMsgDlgType::mtError,
                                    mbAbort | mbRetry | mbIgnore);
        done = true;
    });
    // This thread has to keep handling events while the worker waits, because the box is shown and
    // clicked from here; joining straight away would leave each thread waiting for the other. The
    // loop gives up after ten seconds.
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    EXPECT_EQ(answer.load(), mrRetry);
    EXPECT_EQ(shownOn, qApp->thread());
}

} // namespace
