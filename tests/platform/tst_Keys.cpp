/*
 * Checks the translation from Qt's keys, modifiers, mouse buttons and cursor numbers to the
 * framework's own values. The key tests go from single codes to the whole key with its shift
 * state, then to the set operators that such states are compared and combined with. The cursor
 * test stands apart and shares nothing with them.
 */
#include "Cursors.h"
#include "Keys.h"

#include <gtest/gtest.h>

using namespace tarveno;

TEST(Keys, QtKeysTranslateToVirtualKeyCodes)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        // The expected code; 0 stands for a key with no translation, as in the last case.
        int vk;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Escape, Qt::NoModifier, 27},
        {Qt::Key_PageUp, Qt::NoModifier, 33},
        {Qt::Key_PageDown, Qt::NoModifier, 34},
        {Qt::Key_End, Qt::NoModifier, 35},
        {Qt::Key_Home, Qt::KeypadModifier, 36},
        {Qt::Key_Left, Qt::NoModifier, 37},
        {Qt::Key_Up, Qt::NoModifier, 38},
        {Qt::Key_Right, Qt::NoModifier, 39},
        {Qt::Key_Down, Qt::ShiftModifier, 40},
        {Qt::Key_Delete, Qt::NoModifier, 46},
        {Qt::Key_Backspace, Qt::NoModifier, VK_BACK},
        {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB},
        {Qt::Key_A, Qt::ControlModifier, 'A'},
        {Qt::Key_Z, Qt::NoModifier, 'Z'},
        {Qt::Key_5, Qt::NoModifier, '5'},
        {Qt::Key_5, Qt::KeypadModifier, VK_NUMPAD0 + 5},
        {Qt::Key_F1, Qt::NoModifier, VK_F1},
        {Qt::Key_F12, Qt::NoModifier, VK_F12},
        {Qt::Key_Control, Qt::ControlModifier, VK_CONTROL},
        {Qt::Key_Alt, Qt::AltModifier, VK_MENU},
        {Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT},
        {Qt::Key_Adiaeresis, Qt::NoModifier, 0},
    };
    // A failure names the Qt key in hexadecimal, the base in which Qt's own headers list its keys.
    for (const Case &c : cases)
        EXPECT_EQ(VirtualKeyFromQt(c.qtKey, c.modifiers), c.vk) << std::hex << c.qtKey;
}

TEST(Keys, ShiftStates)
{
    const TVirtualKey k = TranslateQtKey(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(k.Key, 'A');
    EXPECT_EQ(k.Shift, TShiftState({ssCtrl, ssShift}));
    EXPECT_FALSE(k.Shift.contains(ssAlt));

    // Qt reports Shift+Tab as a key of its own, so ssShift must be there even when no modifier is
    // passed.
    EXPECT_EQ(TranslateQtKey(Qt::Key_Backtab, Qt::NoModifier).Shift, TShiftState(ssShift));
    // The keypad modifier helps to choose the key code but is no shift state.
    EXPECT_TRUE(TranslateQtKey(Qt::Key_Up, Qt::KeypadModifier).Shift.empty());

    EXPECT_EQ(ShiftStateFromQt(Qt::AltModifier, Qt::LeftButton | Qt::MiddleButton),
              TShiftState({ssAlt, ssLeft, ssMiddle}));
    EXPECT_EQ(ShiftStateFromQt(Qt::NoModifier, Qt::RightButton), TShiftState(ssRight));

    TShiftState s{ssShift, ssDouble};
    s -= ssShift;
    EXPECT_EQ(s, TShiftState(ssDouble));
    // The product is the intersection: only ssAlt is in both sets.
    EXPECT_EQ((TShiftState{ssCtrl, ssAlt} * TShiftState{ssAlt, ssLeft}), TShiftState(ssAlt));
}

TEST(Cursors, MapToQtShapes)
{
    EXPECT_EQ(crSize, crSizeAll);
    EXPECT_EQ(QtCursorShape(crDefault), Qt::ArrowCursor);
    EXPECT_EQ(QtCursorShape(crNone), Qt::BlankCursor);
    EXPECT_EQ(QtCursorShape(crSizeWE), Qt::SizeHorCursor);
    EXPECT_EQ(QtCursorShape(crSizeNS), Qt::SizeVerCursor);
    EXPECT_EQ(QtCursorShape(crHSplit), Qt::SplitHCursor);
    EXPECT_EQ(QtCursorShape(crDrag), Qt::DragMoveCursor);
    EXPECT_EQ(QtCursorShape(crNoDrop), Qt::ForbiddenCursor);
    EXPECT_EQ(QtCursorShape(crHourGlass), Qt::WaitCursor);
    EXPECT_EQ(QtCursorShape(crHandPoint), Qt::PointingHandCursor);
    EXPECT_EQ(QtCursorShape(5), Qt::ArrowCursor); // an application's own cursor
}
