/*
 * Keeps two stacks of owned operations and moves entries between them as changes are undone and
 * redone. A new change goes through the owner's before-change callback, loses the redo entries, is
 * performed, announced through the events, and then lands on the undo stack or in the open group.
 * A group is itself an operation, so once closed it moves between the stacks like a single entry.
 * The clean mark is just a number of undo entries, so each path that drops entries must also
 * decide whether that number still means the same plan.
 */
#include "pmxUndoRedoStack.h"

#include "pmxCommon.h"
#include "pmxGanttEntities.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

// ---------------------------------------------------------------- operation

TPMXOperation::TPMXOperation(TPMXDocumentSetup *Document) : FDocument(Document) {}

IPMXDocumentEvents &TPMXOperation::events() const
{
    return pmxEventsOf(FDocument);
}

TPMXOperation::~TPMXOperation() = default;

QString TPMXOperation::ClassName() const
{
    // Dereferencing `this` makes typeid give the most derived class, so subclasses get their own
    // name without overriding.
    const char *mangled = typeid(*this).name();
    int status = 0;
    // With a null buffer the function allocates its result with malloc, hence std::free below,
    // which also accepts the null left by a failure. The mangled name then serves instead.
    char *plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}

// ---------------------------------------------------------------- group

TPMXMultipleOperations::TPMXMultipleOperations(TPMXDocumentSetup *Document)
    : TPMXOperation(Document)
{
}

TPMXMultipleOperations::~TPMXMultipleOperations()
{
    Disable();
}

bool TPMXMultipleOperations::perform()
{
    if (FDisabled)
        return false;
    for (size_t i = 0; i < operations.size(); ++i) {
        // If the third of three operations fails, i is 2 and the loop below undoes 1, then 0. The
        // failing operation itself is not undone, so its perform must leave nothing half done when
        // it answers false.
        if (!operations[i]->perform()) {
            // Take back what this group already did, so that a refused
            // group changes nothing.
            for (size_t j = i; j-- > 0;) {
                if (!operations[j]->undo())
                    break;
            }
            return false;
        }
    }
    return true;
}

bool TPMXMultipleOperations::undo()
{
    if (FDisabled)
        return false;
    // The test compares before it decrements, so the unsigned index stops at 0 instead of
    // wrapping, and an empty group runs no step.
    for (size_t i = operations.size(); i-- > 0;) {
        if (!operations[i]->undo())
            return false;
    }
    return true;
}

bool TPMXMultipleOperations::empty() const
{
    return operations.empty();
}

int TPMXMultipleOperations::count() const
{
    return static_cast<int>(operations.size());
}

void TPMXMultipleOperations::Disable()
{
    FDisabled = true;
    // Free last first, the reverse of construction.
    while (!operations.empty())
        operations.pop_back();
}

void TPMXMultipleOperations::addOperation(std::unique_ptr<TPMXOperation> op)
{
    if (FDisabled || !op)
        return;
    operations.push_back(std::move(op));
}

TPMXOperation *TPMXMultipleOperations::operation(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return operations[static_cast<size_t>(index)].get();
}

// ---------------------------------------------------------------- stack

namespace {
const QString UndoStackHeader = QStringLiteral("--------- Undo stack entries ----------");

// Frees the entries top first, the reverse of the order they were recorded.
void discardAll(std::vector<std::unique_ptr<TPMXOperation>> &stack)
{
    while (!stack.empty())
        stack.pop_back();
}
} // namespace

TPMXUndoRedoStack::TPMXUndoRedoStack() = default;

TPMXUndoRedoStack::~TPMXUndoRedoStack()
{
    endGrouping();
    discardAll(redoStack);
    discardAll(undoStack);
}

void TPMXUndoRedoStack::fire(TPMXStackEvent which, TPMXOperation *operation) const
{
    // All three choices are lvalues of one type, so the reference binds to the member itself and
    // no std::function is copied.
    const TPMXOperationEvent &event = which == TPMXStackEvent::Undo   ? OnUndo
                                      : which == TPMXStackEvent::Redo ? OnRedo
                                                                      : OnChange;
    if (event)
        event(operation);
    if (AfterEvent)
        AfterEvent(which, operation);
}

void TPMXUndoRedoStack::record(std::unique_ptr<TPMXOperation> operation)
{
    if (FCachedCommands)
        FCachedCommands->addOperation(std::move(operation));
    else
        undoStack.push_back(std::move(operation));
}

void TPMXUndoRedoStack::logUndoStack(const QString &headline) const
{
    // Without a log the names of a long history would be made for nothing
    // after every change.
    if (LogFile.isEmpty())
        return;
    addlog(headline, false);
    addlog(UndoStackHeader, false);
    for (size_t i = undoStack.size(); i-- > 0;)
        addlog(undoStack[i]->ClassName(), false);
    addlog(UndoStackHeader, false);
}

void TPMXUndoRedoStack::discardRedo()
{
    // Example: clean at 3 with two undo entries left. The new change would make three entries
    // again, and a different plan would pass for the saved one, so the mark goes.
    if (!redoStack.empty() && FCleanIndex > int(undoStack.size()))
        FCleanIndex = -1;
    discardAll(redoStack);
}

bool TPMXUndoRedoStack::doOperation(std::unique_ptr<TPMXOperation> operation)
{
    if (!operation)
        return false;
    // Asked before the callback and discardRedo, since both could alter the history.
    if (operation->changesNothing())
        return operation->perform();
    // Must precede discardRedo and perform: an edit the owner records from here lands beneath this
    // operation, in the order the changes reach the plan.
    aboutToChange();
    discardRedo();
    if (!operation->perform()) {
        discarded(); // the redo history went
        return false;
    }
    // Fired while `operation` still owns the object; record moves it away.
    fire(TPMXStackEvent::Change, operation.get());
    record(std::move(operation));
    changed();
    logUndoStack(QStringLiteral("[doing operation]"));
    return true;
}

bool TPMXUndoRedoStack::addOperation(std::unique_ptr<TPMXOperation> operation)
{
    if (!operation)
        return false;
    if (operation->changesNothing())
        return true;
    discardRedo();
    // Taken before the move empties the unique_ptr; the object stays at the same address under its
    // new owner.
    TPMXOperation *op = operation.get();
    record(std::move(operation));
    fire(TPMXStackEvent::Change, op);
    changed();
    return true;
}

void TPMXUndoRedoStack::aboutToChange()
{
    if (!BeforeChange || FInBeforeChange)
        return;
    FInBeforeChange = true;
    // The destructor clears the flag even when BeforeChange throws; otherwise the callback would
    // never run again.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{FInBeforeChange};
    BeforeChange();
}

bool TPMXUndoRedoStack::undo()
{
    // Runs before the group is closed, so an edit recorded by the callback joins an open group and
    // is undone with it.
    if (!undoStack.empty() || (FCachedCommands && !FCachedCommands->empty()))
        aboutToChange();
    endGrouping();
    if (undoStack.empty())
        return false;
    // Held here, the entry is in neither stack while the events and its undo run.
    std::unique_ptr<TPMXOperation> entry = std::move(undoStack.back());
    undoStack.pop_back();
    fire(TPMXStackEvent::Undo, entry.get());
    if (!entry->undo()) {
        discardAll(undoStack);
        // Without this, a clean index of 0 would match the emptied stack and report a half-undone
        // plan as saved.
        FCleanIndex = -1;
        discarded();
        return false; // entry freed here
    }
    fire(TPMXStackEvent::Change, entry.get());
    redoStack.push_back(std::move(entry));
    changed();
    logUndoStack(QStringLiteral("[undoing operation]"));
    return true;
}

bool TPMXUndoRedoStack::redo()
{
    if (!redoStack.empty())
        aboutToChange();
    // What the owner did before (an edit recorded) may have taken the redo
    // history.
    if (redoStack.empty())
        return false;
    std::unique_ptr<TPMXOperation> entry = std::move(redoStack.back());
    redoStack.pop_back();
    fire(TPMXStackEvent::Redo, entry.get());
    if (!entry->perform()) {
        discardAll(redoStack);
        FCleanIndex = -1;
        discarded();
        return false;
    }
    fire(TPMXStackEvent::Change, entry.get());
    // Bypasses record, so an open group stays open and lands above this entry when it closes.
    undoStack.push_back(std::move(entry));
    changed();
    return true;
}

void TPMXUndoRedoStack::clear()
{
    endGrouping();
    // The plan stays as it is: it is as saved after the clear when it was
    // before.
    FCleanIndex = isClean() ? 0 : -1;
    // Emptied only after isClean was asked: with a clean index of 2 and two entries, a size
    // already at 0 would make a saved plan count as changed.
    discardAll(redoStack);
    discardAll(undoStack);
    discarded();
}

void TPMXUndoRedoStack::setClean()
{
    endGrouping();
    FCleanIndex = int(undoStack.size());
}

bool TPMXUndoRedoStack::isClean() const
{
    // The group's operations are not yet in undoStack, so the size alone would miss them.
    if (FCachedCommands && !FCachedCommands->empty())
        return false;
    return FCleanIndex == int(undoStack.size());
}

void TPMXUndoRedoStack::startGrouping()
{
    endGrouping();
    // Needs no document, as it only forwards to its members, which fire through their own.
    FCachedCommands = std::make_unique<TPMXMultipleOperations>(nullptr);
}

void TPMXUndoRedoStack::endGrouping()
{
    if (!FCachedCommands)
        return;
    // The move leaves FCachedCommands null, so grouping is over before the entry is pushed.
    std::unique_ptr<TPMXMultipleOperations> group = std::move(FCachedCommands);
    if (!group->empty())
        undoStack.push_back(std::move(group));
}

int TPMXUndoRedoStack::UndoOperationCount() const
{
    // Two entries and an open group of three give 5; once the group closes, the count is 3.
    int n = static_cast<int>(undoStack.size());
    if (FCachedCommands)
        n += FCachedCommands->count();
    return n;
}

int TPMXUndoRedoStack::RedoOperationCount() const
{
    return static_cast<int>(redoStack.size());
}

TPMXOperation *TPMXUndoRedoStack::peekUndo() const
{
    return undoStack.empty() ? nullptr : undoStack.back().get();
}

TPMXOperation *TPMXUndoRedoStack::peekRedo() const
{
    return redoStack.empty() ? nullptr : redoStack.back().get();
}

void TPMXUndoRedoStack::changed() const
{
    if (AfterChange)
        AfterChange();
}

void TPMXUndoRedoStack::discarded() const
{
    if (AfterDiscard)
        AfterDiscard();
}
