#pragma once

#include "tarveno_export.h"
// Virtual-key codes and shift states as the controller sees them. Widgets
// translate Qt's key events here once; everything below the widget works in
// these codes only.

#include "Flags.h"

#include <QtCore/qnamespace.h>

namespace tarveno {

constexpr int VK_BACK = 8;
constexpr int VK_TAB = 9;
constexpr int VK_CLEAR = 12;
constexpr int VK_RETURN = 13;
constexpr int VK_SHIFT = 16;
constexpr int VK_CONTROL = 17;
constexpr int VK_MENU = 18; // Alt
constexpr int VK_PAUSE = 19;
constexpr int VK_CAPITAL = 20;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_PRIOR = 33; // Page Up
constexpr int VK_NEXT = 34;  // Page Down
constexpr int VK_END = 35;
constexpr int VK_HOME = 36;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_SNAPSHOT = 44;
constexpr int VK_INSERT = 45;
constexpr int VK_DELETE = 46;
constexpr int VK_HELP = 47;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr int VK_LWIN = 91;
constexpr int VK_APPS = 93;
constexpr int VK_NUMPAD0 = 96; // ..VK_NUMPAD9 = 105
constexpr int VK_MULTIPLY = 106;
constexpr int VK_ADD = 107;
constexpr int VK_SUBTRACT = 109;
constexpr int VK_DECIMAL = 110;
constexpr int VK_DIVIDE = 111;
constexpr int VK_F1 = 112;
constexpr int VK_F2 = 113;
constexpr int VK_F3 = 114;
constexpr int VK_F4 = 115;
constexpr int VK_F5 = 116;
constexpr int VK_F6 = 117;
constexpr int VK_F7 = 118;
constexpr int VK_F8 = 119;
constexpr int VK_F9 = 120;
constexpr int VK_F10 = 121;
constexpr int VK_F11 = 122;
constexpr int VK_F12 = 123; // ..VK_F24 = 135
constexpr int VK_NUMLOCK = 144;
constexpr int VK_SCROLL = 145;
constexpr int VK_OEM_PLUS = 187;
constexpr int VK_OEM_COMMA = 188;
constexpr int VK_OEM_MINUS = 189;
constexpr int VK_OEM_PERIOD = 190;

enum TShiftStateElement { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

// A set of TShiftStateElement.
using TShiftState = TFlags<TShiftStateElement>;

// Shift states from Qt's modifiers and mouse buttons. Qt's ControlModifier
// is ssCtrl and AltModifier ssAlt on every platform.
TARVENO_EXPORT TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers,
                             Qt::MouseButtons buttons = Qt::NoButton);

// The virtual-key code of a Qt key (a Qt::Key value), or 0 when it has none.
// Keys with Qt::KeypadModifier map to the number pad codes where those
// differ (digits, operators, the decimal point); Backtab is VK_TAB.
TARVENO_EXPORT int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A virtual-key code with its shift state.
struct TARVENO_EXPORT TVirtualKey {
    int Key = 0; // 0: no virtual-key code
    TShiftState Shift;
};
// A key event's code and shift state together; Backtab adds ssShift.
TARVENO_EXPORT TVirtualKey TranslateQtKey(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace tarveno
