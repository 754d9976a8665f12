/*
 * Appends each named change to a list whose positions follow from the revision count, so a
 * reader's revision leads straight to its first unread note.
 */
#include "pmxChangeLog.h"

#include "pmxBarConnection.h"
#include "pmxGanttBar.h"

void TPMXChangeLog::noteOne(TNote note)
{
    ++FRevision;
    // The note that finds 4096 kept is dropped with them, so even a reader one revision behind is
    // refused.
    if ((!note.bar && !note.connection) || FChanged.size() >= kKept) {
        FChanged.clear();
        FSince = FRevision;
        return;
    }
    FChanged.push_back(note);
}

void TPMXChangeLog::note(const TPMXGanttBar *bar)
{
    noteOne({bar, nullptr});
}

void TPMXChangeLog::note(const TPMXBarConnection *connection)
{
    noteOne({nullptr, connection});
}

void TPMXChangeLog::noteUntold()
{
    noteOne({nullptr, nullptr});
}

bool TPMXChangeLog::changedSince(quint64 since, TPMXChanged &out) const
{
    if (since < FSince || since > FRevision)
        return false;
    // With FSince 10 and three notes, since 12 yields the third, since 13 nothing.
    for (auto it = FChanged.begin() + std::ptrdiff_t(since - FSince); it != FChanged.end(); ++it) {
        if (it->bar)
            out.bars.push_back(it->bar);
        else
            out.connections.push_back(it->connection);
    }
    return true;
}
