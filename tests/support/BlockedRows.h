#pragma once

// Blocked days per row, as the chart rows answer them to the calendar.

#include "pmxCalendar.h"

#include <map>
#include <set>

class BlockedRows : public IPMXRowBlockedDays {
public:
    void block(int row, tarveno::TDateTime day) { days[row].insert((long long)day); }
    bool isRowBlocked(int row, tarveno::TDateTime date) const override
    {
        auto it = days.find(row);
        return it != days.end() && it->second.count((long long)date) > 0;
    }
    bool rowHasBlockedDays(int row) const override
    {
        auto it = days.find(row);
        return it != days.end() && !it->second.empty();
    }
    std::map<int, std::set<long long>> days;
};
