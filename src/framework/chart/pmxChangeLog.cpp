#include "pmxChangeLog.h"

void TPMXChangeLog::note(const TPMXGanttObject *element)
{
    ++FRevision;
    if (!element || FChanged.size() >= kKept) {
        FChanged.clear();
        FSince = FRevision;
        return;
    }
    FChanged.push_back(element);
}

void TPMXChangeLog::noteUntold()
{
    note(nullptr);
}

bool TPMXChangeLog::changedSince(quint64 since, std::vector<const TPMXGanttObject *> &out) const
{
    if (since < FSince || since > FRevision)
        return false;
    out.insert(out.end(), FChanged.begin() + std::ptrdiff_t(since - FSince), FChanged.end());
    return true;
}
