/*
 * Derives a bar kind from TPMXGanttBar, beside a drawer that is no bar.
 */
#pragma once
#include "pmxGanttBar.h"

class TPMXGanttRow;

class TARVENO_EXPORT TPMXLampBar : public TPMXGanttBar {
public:
    int brightness() const;
};

class TARVENO_EXPORT TPMXLampBarDrawer {
};

TARVENO_EXPORT int pmxLampCount(const TPMXGanttRow *row);
