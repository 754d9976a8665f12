#include "pmxVisualContext.h"

// Defined here so the surface's vtable lives in one place.
TPMXVisualContext::~TPMXVisualContext() = default;
