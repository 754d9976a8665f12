#pragma once

#include "tarveno_export.h"
// What changed in a plan, as its elements tell it: for readers that look
// again only at what changed since they last looked (the critical path
// following changes, the repair of link distances after a gesture).
//
// A bar of a table tells its table's log when its dates or its duration
// change through any of its setters, or when a summary bar's or a PERT
// node's range follows other bars to new dates; a connection of the plan tells when
// it joins the document's list or its ends, type or distance change. A
// change that names no element (noteUntold) tells every reader to look at
// everything. Each note bumps revision(); a reader keeps the revision it
// read at, and changedSince then names what changed after it.
//
// Only what a setter changes is told: code that writes an element's fields
// directly (a loader, the critical path's own reading) tells nothing, and
// must call noteUntold where a reader may have looked before.
//
// The log keeps at most kKept notes; past that, or after noteUntold, the
// readers behind it are told that it does not know (changedSince is false).

#include <QtGlobal>

#include <cstddef>
#include <vector>

class TPMXBarConnection;
class TPMXGanttBar;
class TPMXGanttObject;

// What changed, by kind, each list in the order of the notes.
struct TARVENO_EXPORT TPMXChanged {
    std::vector<const TPMXGanttBar *> bars;
    std::vector<const TPMXBarConnection *> connections;
};

class TARVENO_EXPORT TPMXChangeLog {
public:
    static constexpr std::size_t kKept = 4096;

    quint64 revision() const { return FRevision; }
    // The bar or the connection changed (repeats allowed; none is untold).
    void note(const TPMXGanttBar *bar);
    void note(const TPMXBarConnection *connection);
    void noteUntold();
    // The elements noted after revision `since`, appended to `out` by kind
    // (an element may repeat, and may have left the plan since): true when
    // they are every change since, false when the log does not know.
    bool changedSince(quint64 since, TPMXChanged &out) const;

private:
    quint64 FRevision = 0;
    // FChanged[k] made revision FSince + k + 1.
    quint64 FSince = 0;
    // One of the two is set.
    struct TNote {
        const TPMXGanttBar *bar;
        const TPMXBarConnection *connection;
    };
    void noteOne(TNote note);
    std::vector<TNote> FChanged;
};
