/*
 * Translates Qt key codes, modifiers and mouse buttons into the virtual-key codes and shift states
 * of Keys.h. TranslateQtKey joins the two other functions for one key event. The keypad modifier
 * affects the key code but has no shift state of its own.
 */
#include "Keys.h"

namespace tarveno {

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    // ssDouble is not set here, since neither argument tells of a double click.
    TShiftState s;
    if (modifiers & Qt::ShiftModifier)
        s += ssShift;
    if (modifiers & Qt::AltModifier)
        s += ssAlt;
    if (modifiers & Qt::ControlModifier)
        s += ssCtrl;
    if (buttons & Qt::LeftButton)
        s += ssLeft;
    if (buttons & Qt::RightButton)
        s += ssRight;
    if (buttons & Qt::MiddleButton)
        s += ssMiddle;
    return s;
}

int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers & Qt::KeypadModifier;
    // Qt's digit codes are ASCII, so 5 stays 53 in the main row and becomes 96 + 5 = 101 on the
    // keypad.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey; // Qt's letter keys are the upper-case ASCII codes
    // Both ranges run without gaps, so the distance from F1 carries over: F5 is 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);

    switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    // Off the keypad, asterisk and slash have no code in this table and give 0, as unknown keys
    // do.
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : 0;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : 0;
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    // Either character on the keypad means the decimal key, whichever of them the layout produces
    // there.
    case Qt::Key_Comma: return keypad ? VK_DECIMAL : VK_OEM_COMMA;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    default: return 0;
    }
}

TVirtualKey TranslateQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    TVirtualKey result;
    result.Key = VirtualKeyFromQt(qtKey, modifiers);
    result.Shift = ShiftStateFromQt(modifiers);
    // VirtualKeyFromQt folds Backtab into VK_TAB, so without this a backward tab whose modifiers
    // lack Shift would look like a forward one.
    if (qtKey == Qt::Key_Backtab)
        result.Shift += ssShift;
    return result;
}

} // namespace tarveno
