/*
 * Reaches a TPMXLampBar member through TPMXGlowBar, including only the derived kind's header.
 */
#include "pmxGlowBar.h"

int glow(TPMXGlowBar *bar) { return bar->brightness(); }
