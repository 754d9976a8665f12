#include "pmxGanttBar.h"
#include "pmxLampBar.h"

// Talks of TPMXLampBar in a comment and a text only.
const char *kind() { return "TPMXLampBar"; }
