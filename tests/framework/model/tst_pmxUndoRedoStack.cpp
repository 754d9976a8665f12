#include "pmxUndoRedoStack.h"

#include "DateTime.h"
#include "pmxCommon.h"
#include "TestClock.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

using namespace tarveno;

// A tiny plan: a list of values that operations change, a trace of what the
// operations and the stack's events did, and a count of live operations so
// that freeing is visible.
struct TPlan {
    QStringList values;
    QStringList trace;
    int alive = 0;
};

// Appends a value; can be told to refuse its perform or undo.
class TAppendOperation : public TPMXOperation {
public:
    TAppendOperation(TPlan &plan, QString value) : plan(plan), value(std::move(value)) { ++plan.alive; }
    ~TAppendOperation() override { --plan.alive; }
    bool perform() override
    {
        plan.trace << QStringLiteral("perform ") + value;
        if (failPerform)
            return false;
        plan.values << value;
        return true;
    }
    bool undo() override
    {
        plan.trace << QStringLiteral("undo ") + value;
        if (failUndo || plan.values.isEmpty() || plan.values.last() != value)
            return false;
        plan.values.removeLast();
        return true;
    }
    TPlan &plan;
    QString value;
    bool failPerform = false;
    bool failUndo = false;
};

// Second kind, only so that the log shows different class names.
class TRenameOperation : public TAppendOperation {
public:
    using TAppendOperation::TAppendOperation;
};

// Changes nothing (an edit that left its element as it was): the perform
// is traced only.
class TNoChangeOperation : public TAppendOperation {
public:
    using TAppendOperation::TAppendOperation;
    bool perform() override
    {
        plan.trace << QStringLiteral("perform ") + value;
        return true;
    }
    bool undo() override { return true; }
    bool changesNothing() const override { return true; }
};

// A group whose constructor finds its change impossible.
class TRefusedGroupOperation : public TPMXMultipleOperations {
public:
    explicit TRefusedGroupOperation(TPlan &plan)
    {
        addOperation(std::make_unique<TAppendOperation>(plan, QStringLiteral("r")));
        Disable();
    }
};

class UndoRedoStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        stack = std::make_unique<TPMXUndoRedoStack>();
        auto note = [this](const char *what) {
            return [this, what](TPMXOperation *op) {
                auto *a = dynamic_cast<TAppendOperation *>(op);
                plan.trace << QStringLiteral("%1 %2 (%3/%4)")
                                  .arg(QLatin1String(what), a ? a->value : op->ClassName())
                                  .arg(stack->UndoOperationCount())
                                  .arg(stack->RedoOperationCount());
            };
        };
        stack->OnUndo = note("OnUndo");
        stack->OnRedo = note("OnRedo");
        stack->OnChange = note("OnChange");
    }

    std::unique_ptr<TAppendOperation> op(const char *value)
    {
        return std::make_unique<TAppendOperation>(plan, QLatin1String(value));
    }
    QStringList takeTrace() { return std::exchange(plan.trace, {}); }

    TPlan plan;
    std::unique_ptr<TPMXUndoRedoStack> stack;
};

TEST_F(UndoRedoStack, EmptyStacksAnswerFalseAndFireNothing)
{
    EXPECT_FALSE(stack->undo());
    EXPECT_FALSE(stack->redo());
    EXPECT_FALSE(stack->doOperation(nullptr));
    EXPECT_FALSE(stack->addOperation(nullptr));
    EXPECT_TRUE(plan.trace.isEmpty());
    EXPECT_EQ(stack->UndoOperationCount(), 0);
    EXPECT_EQ(stack->RedoOperationCount(), 0);
}

TEST_F(UndoRedoStack, UndoToTheStartAndRedoForwardRestoresEachState)
{
    std::vector<QStringList> states{plan.values};
    for (const char *v : {"a", "b", "c", "d"}) {
        ASSERT_TRUE(stack->doOperation(op(v)));
        states.push_back(plan.values);
    }
    EXPECT_EQ(stack->UndoOperationCount(), 4);

    for (int step = 4; step > 0; --step) {
        ASSERT_TRUE(stack->undo()) << step;
        EXPECT_EQ(plan.values, states[step - 1]) << step;
        EXPECT_EQ(stack->UndoOperationCount(), step - 1);
        EXPECT_EQ(stack->RedoOperationCount(), 4 - step + 1);
    }
    EXPECT_FALSE(stack->undo());
    for (int step = 1; step <= 4; ++step) {
        ASSERT_TRUE(stack->redo()) << step;
        EXPECT_EQ(plan.values, states[step]) << step;
    }
    EXPECT_FALSE(stack->redo());
    EXPECT_EQ(plan.alive, 4);
}

// The events name the operation and fire at fixed points: the counts in
// brackets are the undo/redo counts at the moment each event fires.
TEST_F(UndoRedoStack, EventsFireAroundEachStep)
{
    stack->doOperation(op("a"));
    EXPECT_EQ(takeTrace(), (QStringList{"perform a", "OnChange a (0/0)"}));

    stack->undo();
    EXPECT_EQ(takeTrace(), (QStringList{"OnUndo a (0/0)", "undo a", "OnChange a (0/0)"}));

    stack->redo();
    EXPECT_EQ(takeTrace(), (QStringList{"OnRedo a (0/0)", "perform a", "OnChange a (0/0)"}));

    // Already performed by the caller: recorded first, then announced.
    stack->addOperation(op("b"));
    EXPECT_EQ(takeTrace(), (QStringList{"OnChange b (2/0)"}));
    EXPECT_EQ(stack->UndoOperationCount(), 2);
}

TEST_F(UndoRedoStack, RefusedOperationIsNotRecordedButRedoHistoryIsGone)
{
    stack->doOperation(op("a"));
    stack->doOperation(op("b"));
    stack->undo();
    ASSERT_EQ(stack->RedoOperationCount(), 1);
    takeTrace();

    auto refused = op("x");
    refused->failPerform = true;
    EXPECT_FALSE(stack->doOperation(std::move(refused)));
    EXPECT_EQ(takeTrace(), (QStringList{"perform x"})); // no OnChange
    EXPECT_EQ(stack->UndoOperationCount(), 1);
    EXPECT_EQ(stack->RedoOperationCount(), 0);
    EXPECT_FALSE(stack->redo());
    EXPECT_EQ(plan.alive, 1); // "b" and the refused one are freed
}

TEST_F(UndoRedoStack, NewOperationAfterUndoEndsRedo)
{
    stack->doOperation(op("a"));
    stack->undo();
    stack->doOperation(op("b"));
    EXPECT_FALSE(stack->redo());
    EXPECT_EQ(plan.values, QStringList{"b"});
}

TEST_F(UndoRedoStack, FailedUndoDiscardsTheUndoHistory)
{
    stack->doOperation(op("a"));
    stack->doOperation(op("b"));
    auto c = op("c");
    c->failUndo = true;
    stack->doOperation(std::move(c));
    takeTrace();

    EXPECT_FALSE(stack->undo());
    EXPECT_EQ(takeTrace(), (QStringList{"OnUndo c (2/0)", "undo c"}));
    EXPECT_EQ(stack->UndoOperationCount(), 0);
    EXPECT_EQ(stack->RedoOperationCount(), 0);
    EXPECT_EQ(plan.alive, 0);
    EXPECT_FALSE(stack->undo());
}

TEST_F(UndoRedoStack, FailedRedoDiscardsTheRedoHistory)
{
    stack->doOperation(op("a"));
    auto b = op("b");
    TAppendOperation *bp = b.get();
    stack->doOperation(std::move(b));
    stack->undo();
    stack->undo();
    bp->failPerform = true; // "a" redoes, then "b" refuses
    ASSERT_TRUE(stack->redo());
    EXPECT_FALSE(stack->redo());
    EXPECT_EQ(stack->RedoOperationCount(), 0);
    EXPECT_EQ(stack->UndoOperationCount(), 1);
    EXPECT_EQ(plan.values, QStringList{"a"});
    EXPECT_EQ(plan.alive, 1);
}

TEST_F(UndoRedoStack, GroupIsOneEntryUndoneLastFirst)
{
    stack->startGrouping();
    stack->doOperation(op("a"));
    stack->addOperation(op("b")); // the caller did it
    plan.values << "b";
    EXPECT_EQ(stack->UndoOperationCount(), 2); // counted one by one while open
    stack->endGrouping();
    EXPECT_FALSE(stack->isGrouping());
    EXPECT_EQ(stack->UndoOperationCount(), 1);
    EXPECT_EQ(stack->peekUndo()->ClassName(), "TPMXMultipleOperations");
    takeTrace();

    ASSERT_TRUE(stack->undo());
    EXPECT_EQ(takeTrace(), (QStringList{"OnUndo TPMXMultipleOperations (0/0)", "undo b", "undo a",
                                        "OnChange TPMXMultipleOperations (0/0)"}));
    EXPECT_TRUE(plan.values.isEmpty());
    ASSERT_TRUE(stack->redo());
    EXPECT_EQ(plan.values, (QStringList{"a", "b"}));
}

TEST_F(UndoRedoStack, GroupingEdges)
{
    // An empty group leaves no entry.
    stack->startGrouping();
    stack->endGrouping();
    EXPECT_EQ(stack->UndoOperationCount(), 0);
    stack->endGrouping(); // without a group: nothing

    // startGrouping closes the open group first.
    stack->startGrouping();
    stack->doOperation(op("a"));
    stack->startGrouping();
    stack->doOperation(op("b"));
    stack->endGrouping();
    EXPECT_EQ(stack->UndoOperationCount(), 2);

    // undo closes an open group and takes it back whole.
    stack->startGrouping();
    stack->doOperation(op("c"));
    stack->doOperation(op("d"));
    ASSERT_TRUE(stack->undo());
    EXPECT_FALSE(stack->isGrouping());
    EXPECT_EQ(plan.values, (QStringList{"a", "b"}));

    // redo while a group is open goes on the undo stack, outside the group,
    // and the group stays open.
    stack->startGrouping();
    ASSERT_TRUE(stack->redo());
    EXPECT_TRUE(stack->isGrouping());
    EXPECT_EQ(stack->UndoOperationCount(), 3);
    stack->doOperation(op("e"));
    EXPECT_EQ(stack->UndoOperationCount(), 4);
    stack->endGrouping();
    EXPECT_EQ(stack->UndoOperationCount(), 4);
    ASSERT_TRUE(stack->undo());
    EXPECT_EQ(plan.values, (QStringList{"a", "b", "c", "d"}));

    // clear closes the group and frees everything.
    stack->startGrouping();
    stack->doOperation(op("f"));
    stack->clear();
    EXPECT_FALSE(stack->isGrouping());
    EXPECT_EQ(stack->UndoOperationCount(), 0);
    EXPECT_EQ(stack->RedoOperationCount(), 0);
    EXPECT_EQ(plan.alive, 0);
}

TEST_F(UndoRedoStack, DestructionFreesEveryOperationAndTheOpenGroup)
{
    stack->doOperation(op("a"));
    stack->doOperation(op("b"));
    stack->undo();
    stack->undo(); // both on the redo stack
    EXPECT_EQ(plan.alive, 2);
    stack.reset();
    EXPECT_EQ(plan.alive, 0);

    stack = std::make_unique<TPMXUndoRedoStack>();
    stack->doOperation(op("a"));
    stack->startGrouping();
    stack->doOperation(op("b")); // in the open group
    EXPECT_EQ(plan.alive, 2);
    stack.reset();
    EXPECT_EQ(plan.alive, 0);
}

// The clean position (where the plan is as saved) as the history moves:
// each case a script of steps and the answer of isClean after each, "C"
// clean and "." not. Steps: d doOperation, a addOperation, u undo, r redo,
// s setClean, c clear, g startGrouping, e endGrouping, F doOperation of an
// operation whose undo fails, x: the last operation refuses its next
// perform, n doOperation and N addOperation of an operation that changes
// nothing.
TEST_F(UndoRedoStack, TheCleanPositionFollowsTheHistory)
{
    const struct {
        const char *what;
        const char *steps;
        const char *clean;
    } cases[] = {
        {"a new stack is clean, a change is not, its undo is again", "dur", ".C."},
        {"undoing and redoing back to a save", "dsur", ".C.C"},
        {"changes after a save undone back to it", "sdduu", "C...C"},
        {"a change made after undoing past the save loses it", "dsudu", ".C..."},
        {"a change recorded as done by the caller", "sau", "C.C"},
        {"an open group with a change stands past the save", "sgdeu", "CC..C"},
        {"a save closes an open group", "gdsu", "C.C."},
        {"clearing a changed history", "dc", ".."},
        {"clearing at the save", "dsc", ".CC"},
        {"clearing undone back to the start", "duc", ".CC"},
        {"a failed undo", "sFuduu", "C....."},
        {"a failed redo", "dusxr", ".CCC."},
        {"nothing changed after undoing past the save keeps the redo to it", "dsunr", ".C..C"},
        {"nothing changed at the save", "sdunNr", "C.CCC."},
        {"nothing changed in an open group", "sgne", "CCCC"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(std::strlen(c.steps), std::strlen(c.clean));
        plan = TPlan{};
        stack = std::make_unique<TPMXUndoRedoStack>();
        ASSERT_TRUE(stack->isClean());
        TAppendOperation *last = nullptr;
        int n = 0;
        auto next = [&](bool failUndo) {
            auto o = op(QString::number(++n).toLatin1().constData());
            o->failUndo = failUndo;
            last = o.get();
            return o;
        };
        for (std::size_t i = 0; c.steps[i]; ++i) {
            switch (c.steps[i]) {
            case 'd': stack->doOperation(next(false)); break;
            case 'F': stack->doOperation(next(true)); break;
            case 'a': {
                auto o = next(false);
                o->perform();
                stack->addOperation(std::move(o));
                break;
            }
            case 'u': stack->undo(); break;
            case 'r': stack->redo(); break;
            case 's': stack->setClean(); break;
            case 'c': stack->clear(); break;
            case 'g': stack->startGrouping(); break;
            case 'e': stack->endGrouping(); break;
            case 'x': last->failPerform = true; break;
            case 'n': stack->doOperation(std::make_unique<TNoChangeOperation>(plan, QStringLiteral("n"))); break;
            case 'N': stack->addOperation(std::make_unique<TNoChangeOperation>(plan, QStringLiteral("N"))); break;
            }
            EXPECT_EQ(stack->isClean(), c.clean[i] == 'C') << "after step " << i + 1 << " '" << c.steps[i] << "'";
        }
    }
}

// An operation that changes nothing, done or added, is freed without an
// entry and without OnChange; the redo history stays.
TEST_F(UndoRedoStack, AnOperationThatChangesNothingLeavesNoEntry)
{
    const struct {
        const char *what;
        bool added;
        QStringList trace;
    } ways[] = {
        {"done", false, {QStringLiteral("perform n")}},
        {"added", true, {}},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.what);
        stack->clear();
        plan = TPlan{};
        stack->doOperation(op("a"));
        stack->doOperation(op("b"));
        stack->undo();
        takeTrace();
        auto n = std::make_unique<TNoChangeOperation>(plan, QStringLiteral("n"));
        EXPECT_TRUE(w.added ? stack->addOperation(std::move(n)) : stack->doOperation(std::move(n)));
        EXPECT_EQ(takeTrace(), w.trace);
        EXPECT_EQ(stack->UndoOperationCount(), 1);
        EXPECT_EQ(stack->RedoOperationCount(), 1);
        EXPECT_EQ(plan.alive, 2) << "the operation was kept";
        EXPECT_TRUE(stack->redo());
        EXPECT_EQ(plan.values, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }
}

// ---------------------------------------------------------------- groups

class MultipleOperations : public UndoRedoStack {};

TEST_F(MultipleOperations, PerformsInOrderAndUndoesInReverse)
{
    TPMXMultipleOperations group;
    EXPECT_TRUE(group.empty());
    EXPECT_TRUE(group.perform()); // an empty group succeeds
    group.addOperation(op("a"));
    group.addOperation(op("b"));
    group.addOperation(nullptr);
    EXPECT_EQ(group.count(), 2);
    EXPECT_TRUE(group.perform());
    EXPECT_TRUE(group.undo());
    EXPECT_EQ(takeTrace(), (QStringList{"perform a", "perform b", "undo b", "undo a"}));
    EXPECT_TRUE(plan.values.isEmpty());
}

// A group that fails part-way takes back the steps it did, so that a refused
// group leaves the plan as it was.
TEST_F(MultipleOperations, FailingPartWayUndoesThePerformedSteps)
{
    auto group = std::make_unique<TPMXMultipleOperations>();
    group->addOperation(op("a"));
    group->addOperation(op("b"));
    auto c = op("c");
    c->failPerform = true;
    group->addOperation(std::move(c));
    group->addOperation(op("d"));

    plan.values << "before";
    EXPECT_FALSE(stack->doOperation(std::move(group)));
    EXPECT_EQ(takeTrace(), (QStringList{"perform a", "perform b", "perform c", "undo b", "undo a"}));
    EXPECT_EQ(plan.values, QStringList{"before"});
    EXPECT_EQ(stack->UndoOperationCount(), 0);
    EXPECT_EQ(plan.alive, 0);
}

TEST_F(MultipleOperations, DisabledGroupIsRefusedAndNotRecorded)
{
    auto refused = std::make_unique<TRefusedGroupOperation>(plan);
    EXPECT_TRUE(refused->isDisabled());
    EXPECT_EQ(plan.alive, 0); // its parts are dropped
    refused->addOperation(op("late"));
    EXPECT_EQ(refused->count(), 0);
    EXPECT_FALSE(refused->undo());

    stack->doOperation(op("a"));
    takeTrace();
    EXPECT_FALSE(stack->doOperation(std::move(refused)));
    EXPECT_TRUE(plan.trace.isEmpty());
    EXPECT_EQ(stack->UndoOperationCount(), 1);
    EXPECT_EQ(plan.values, QStringList{"a"});
}

TEST_F(MultipleOperations, FailedUndoInsideAGroupStops)
{
    TPMXMultipleOperations group;
    auto a = op("a");
    a->failUndo = true;
    group.addOperation(std::move(a));
    group.addOperation(op("b"));
    ASSERT_TRUE(group.perform());
    takeTrace();
    EXPECT_FALSE(group.undo());
    EXPECT_EQ(takeTrace(), (QStringList{"undo b", "undo a"}));
}

// ---------------------------------------------------------------- log

class UndoRedoStackLog : public UndoRedoStack {
protected:
    void SetUp() override
    {
        UndoRedoStack::SetUp();
        ASSERT_TRUE(dir.isValid());
        savedSettings = FormatSettings();
        FormatSettings() = TFormatSettings::German();
        SetClock([] { return EncodeDate(2014, 3, 3) + EncodeTime(14, 5, 9, 120); });
        savedLogFile = LogFile;
        LogFile = dir.filePath(QStringLiteral("pmx.log"));
    }
    void TearDown() override
    {
        LogFile = savedLogFile;
        UseTestClock();
        FormatSettings() = savedSettings;
    }
    QStringList logLines()
    {
        QFile f(LogFile);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromLatin1(f.readAll());
        QStringList lines = text.split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    QTemporaryDir dir;
    TFormatSettings savedSettings;
    QString savedLogFile;
};

TEST_F(UndoRedoStackLog, WritesTheStackAfterDoingAndUndoing)
{
    const QString p = QStringLiteral("03.03.2014 14:05:09,120 PRI514:05 ");
    const QString h = QStringLiteral("--------- Undo stack entries ----------");

    stack->doOperation(std::make_unique<TAppendOperation>(plan, "a"));
    stack->startGrouping();
    stack->doOperation(std::make_unique<TRenameOperation>(plan, "b")); // inside the open group
    stack->endGrouping();
    stack->addOperation(std::make_unique<TRenameOperation>(plan, "c")); // nothing logged
    plan.values << "c";
    stack->undo();
    stack->redo(); // nothing logged
    auto refused = op("x");
    refused->failPerform = true;
    stack->doOperation(std::move(refused)); // nothing logged

    const QStringList expected{
        p + "[doing operation]",
        p + h,
        p + "TAppendOperation",
        p + h,
        p + "[doing operation]", // the open group is not listed
        p + h,
        p + "TAppendOperation",
        p + h,
        p + "[undoing operation]",
        p + h,
        p + "TPMXMultipleOperations",
        p + "TAppendOperation",
        p + h,
    };
    EXPECT_EQ(logLines(), expected);
}

TEST_F(UndoRedoStackLog, LogOffWritesNothing)
{
    LogFile.clear();
    stack->doOperation(op("a"));
    stack->undo();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}
