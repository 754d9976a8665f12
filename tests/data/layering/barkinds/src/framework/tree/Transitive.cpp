#include "pmxGlowBar.h"

/* TPMXGlowBar
   in a block comment */
int nothing() { return 0; }
