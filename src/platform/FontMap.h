#pragma once

#include "tarveno_export.h"
// Face names used by plans and the components ("Arial", "MS Sans Serif",
// "Tahoma") are mapped to metric-compatible free faces, so that text is
// measured the same on every machine.

#include <QString>

namespace tarveno {

// Returns the face that is actually used for `face`. Unknown faces are
// returned unchanged.
TARVENO_EXPORT QString pmxMappedFace(const QString &face);

// Registers the mapping as QFont substitutions. Safe to call repeatedly.
TARVENO_EXPORT void pmxInstallFontSubstitutions();

} // namespace tarveno
