#pragma once

#include "tarveno_export.h"
// Undoable changes: the operation base class, a group of operations that acts
// as one, and the undo/redo stack that every data source owns.
//
// Ownership: an operation handed to the stack (doOperation, addOperation) or
// to a group (addOperation) belongs to it from then on. The stack frees an
// operation when it is dropped from both stacks: a failed perform in
// doOperation, a failed undo or redo, the redo history discarded by a new
// operation, clear and the stack's destruction. A raw pointer to a recorded
// operation stays valid until then.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class IPMXDocumentEvents;
class TPMXDocumentSetup;

// One undoable change. `perform` applies it and `undo` takes it back; each
// answers true when it succeeded.
//
// An operation is given the plan's document it changes (not owned; it must
// outlive the operation): the operation fires the plan's events through the
// document's event route and its parts record nothing themselves. Without a
// document (a placeholder the controller moves, an element in no plan) it
// fires nothing. Where a step must not be reported, the caller silences the
// route for its duration (TPMXQuietEvents).
class TARVENO_EXPORT TPMXOperation {
public:
    explicit TPMXOperation(TPMXDocumentSetup *Document = nullptr);
    virtual ~TPMXOperation();
    TPMXOperation(const TPMXOperation &) = delete;
    TPMXOperation &operator=(const TPMXOperation &) = delete;

    virtual bool perform() = 0;
    virtual bool undo() = 0;
    // True when performing leaves the plan as it is (an edit that changed
    // nothing): the stack then records nothing. False unless overridden.
    virtual bool changesNothing() const { return false; }

    // The class name written to the log ("TPMXBarMoveOperation"). The default
    // is the dynamic type's name; a class only overrides it to show another.
    virtual QString ClassName() const;

    // The plan's document the operation works on; nullptr: none.
    TPMXDocumentSetup *document() const { return FDocument; }
    // The events the operation fires: the document's route, or a route to
    // nowhere without a document.
    IPMXDocumentEvents &events() const;

protected:
    TPMXDocumentSetup *FDocument = nullptr;
};

// Operations performed in the order added and undone in reverse. A
// constructor that finds its change impossible calls Disable: a disabled
// group answers false to perform and undo, so doOperation never records it.
// The group owns its operations.
class TARVENO_EXPORT TPMXMultipleOperations : public TPMXOperation {
public:
    explicit TPMXMultipleOperations(TPMXDocumentSetup *Document = nullptr);
    ~TPMXMultipleOperations() override;

    // Performs in order. When one fails, the ones performed before it are
    // undone again, last first, and the group answers false: a failed group
    // leaves the plan as it found it. An empty group answers true.
    bool perform() override;
    // Undoes from the last to the first; stops at the first failure.
    bool undo() override;

    bool empty() const;
    int count() const;
    // Drops (and frees) the operations and marks the group disabled.
    void Disable();
    bool isDisabled() const { return FDisabled; }
    // Appends `op`; a null op, or any op given to a disabled group, is dropped.
    void addOperation(std::unique_ptr<TPMXOperation> op);
    // The operation at `index` (0 = first added); nullptr outside the list.
    TPMXOperation *operation(int index) const;

protected:
    std::vector<std::unique_ptr<TPMXOperation>> operations;

private:
    bool FDisabled = false;
};

using TPMXOperationEvent = std::function<void(TPMXOperation *Operation)>;
// The stack's three events (OnChange, OnUndo, OnRedo).
enum class TPMXStackEvent { Change, Undo, Redo };

// The undo and redo history of one plan (its data source owns it and hands
// it to the document), with optional grouping of
// the operations done between startGrouping and endGrouping into one entry.
// The stacks have no size limit. Writes "[doing operation]" and
// "[undoing operation]" with a dump of the undo stack's class names to the
// framework log (addlog); a log write error propagates to the caller after
// the stack has been brought up to date.
//
// CLEAN STATE (as QUndoStack's): one position of the history can be marked
// clean (setClean: where the plan is what was loaded or saved); isClean
// answers whether the history stands there now, so undoing back to a save
// and redoing forth to it are clean again. The clean position is lost (no
// position is clean) when a change is recorded while it lies in the redo
// history that the change discards, when an undo or redo fails (the plan
// is then where no position of the history puts it), and by clear unless
// the history was clean then (the empty history is then clean).
class TARVENO_EXPORT TPMXUndoRedoStack {
public:
    TPMXUndoRedoStack();
    // Closes an open group, then frees every recorded operation.
    ~TPMXUndoRedoStack();
    TPMXUndoRedoStack(const TPMXUndoRedoStack &) = delete;
    TPMXUndoRedoStack &operator=(const TPMXUndoRedoStack &) = delete;

    // Empties the redo stack, performs `operation` and, when it succeeded,
    // fires OnChange and records it (in the open group, if any). Answers
    // false for a null or failing operation, which is then freed. An
    // operation that changes nothing (TPMXOperation::changesNothing) is
    // performed and freed: the history, its redo side included, stays as it
    // is, and the answer is its perform's.
    bool doOperation(std::unique_ptr<TPMXOperation> operation);
    // Records an operation that the caller has already performed: empties
    // the redo stack, records, fires OnChange. Answers true (false and
    // nothing happens for a null operation). Writes nothing to the log. An
    // operation that changes nothing is freed, the history left as it is.
    bool addOperation(std::unique_ptr<TPMXOperation> operation);
    // Closes an open group, then undoes the top entry. A failed undo discards
    // the entry and the whole undo history. False when there was nothing.
    bool undo();
    // Performs the top redo entry again and pushes it on the undo stack
    // (never into an open group). A failed redo discards the entry and the
    // whole redo history. Writes nothing to the log.
    bool redo();
    // Closes an open group, then frees both histories.
    void clear();
    // Closes an open group and opens a new empty one.
    void startGrouping();
    // A group holding operations becomes one undo entry; an empty one is
    // freed; without an open group nothing happens.
    void endGrouping();

    // Closes an open group, then marks the position of the history now as
    // the clean one.
    void setClean();
    // The history stands at the clean position (an open group holding
    // operations stands past it).
    bool isClean() const;
    // The clean position as a number of undo entries; -1 when no position
    // is clean.
    int cleanIndex() const { return FCleanIndex; }

    bool isGrouping() const { return FCachedCommands != nullptr; }
    // Undo entries, plus the operations of the open group counted one by one.
    int UndoOperationCount() const;
    int RedoOperationCount() const;
    // The entry that undo (redo) would take next, or nullptr.
    TPMXOperation *peekUndo() const;
    TPMXOperation *peekRedo() const;

    // Fired with the entry just before it is undone.
    TPMXOperationEvent OnUndo;
    // Fired with the entry just before it is performed again.
    TPMXOperationEvent OnRedo;
    // Fired after each successful perform in doOperation (before recording),
    // each successful undo and redo (before the entry moves to the other
    // stack) and each addOperation (after recording).
    TPMXOperationEvent OnChange;
    // For the stack's owner: called once the stack is up to date after each
    // operation performed and recorded, recorded, undone or redone (after
    // OnChange). The data source tells its views there.
    std::function<void()> AfterChange;
    // For the stack's owner: called right after each of the three events
    // above has fired (whether or not it is assigned), with the event and
    // its operation. The data source emits its signals there.
    std::function<void(TPMXStackEvent Event, TPMXOperation *Operation)> AfterEvent;
    // For the stack's owner: called after entries were dropped without a
    // change (clear, a failed undo or redo).
    std::function<void()> AfterDiscard;
    // For the stack's owner: called before the stack changes the plan (the
    // perform of doOperation, an undo, a redo), not for addOperation, whose
    // change is made already, nor for an operation that changes nothing.
    // The owner may change the plan through the stack from there (the data
    // source's views record an open editor's edit, so an undo then takes
    // that edit back); such changes do not call it again.
    std::function<void()> BeforeChange;

private:
    void record(std::unique_ptr<TPMXOperation> operation);
    void logUndoStack(const QString &headline) const;
    void fire(TPMXStackEvent which, TPMXOperation *operation) const;
    void discarded() const;
    void changed() const;
    // BeforeChange, unless it is running.
    void aboutToChange();

    // The redo history goes (a new change): a clean position inside it
    // goes with it.
    void discardRedo();

    std::unique_ptr<TPMXMultipleOperations> FCachedCommands;
    bool FInBeforeChange = false;
    // Undo entries at the clean position; -1: none. The empty history of a
    // new stack is clean.
    int FCleanIndex = 0;
    // Last element is the top.
    std::vector<std::unique_ptr<TPMXOperation>> undoStack;
    std::vector<std::unique_ptr<TPMXOperation>> redoStack;
};
