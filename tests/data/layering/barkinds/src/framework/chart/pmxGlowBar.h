#pragma once
#include "pmxLampBar.h"

// A kind through another kind.
class TARVENO_EXPORT TPMXGlowBar : public TPMXLampBar {
};
