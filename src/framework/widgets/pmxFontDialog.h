#pragma once

#include "tarveno_export.h"
// The font dialog, through a function that a test can replace. Widget
// classes are only declared here, so that the core can ask for a font.

#include <functional>

class QWidget;
namespace tarveno { struct TFont; }

// Asks the user for a font, starting from `font`: true, and the chosen font
// in `font`, when the user confirmed; false leaves `font` as it was.
using TPMXFontDialog = std::function<bool(tarveno::TFont &font, QWidget *parent)>;

// Through the installed function; by default the platform's font dialog
// (QFontDialog: face, size, bold, italic and underline are chosen there, the
// colour and the rest of the font are kept).
TARVENO_EXPORT bool ExecuteFontDialog(tarveno::TFont &font, QWidget *parent = nullptr);
// Installs `dialog` (an empty one restores the default) and answers the one
// installed before.
TARVENO_EXPORT TPMXFontDialog SetFontDialog(TPMXFontDialog dialog);
