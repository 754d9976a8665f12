/*
 * Needs the lamp header for its free function, naming no bar kind.
 */
#include "pmxLampBar.h"

int lamps(const TPMXGanttRow *row) { return pmxLampCount(row); }
