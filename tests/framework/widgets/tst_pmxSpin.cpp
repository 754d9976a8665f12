// The spin edit and its buttons, driven by real mouse and key events:
// values and limits, refused characters and beeps, the auto-repeat of a
// held button (the timer's handler is called directly, so no test waits
// for 400 ms), the button layout and the default glyphs.

#include "pmxSpin.h"

#include "Canvas.h"
#include "DateTime.h"
#include "Graphics.h"
#include "RecordingMessageService.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tarveno;

// GoogleTest finds this by argument-dependent lookup, so it must stand in the global namespace
// beside QRect and not in the unnamed one below.
void PrintTo(const QRect &r, std::ostream *os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace {

// A window with the spin edit and a second edit to move the focus to.
struct SpinWindow {
    // Makes the window active before giving the focus, since a widget in an inactive window does
    // not get it. The check is an EXPECT because the fatal ASSERT macros cannot be used in a
    // constructor.
    SpinWindow()
    {
        window.resize(200, 100);
        spin = new TpmxSpinEdit(&window);
        spin->setGeometry(10, 10, 100, 24);
        other = new QLineEdit(&window);
        other->setGeometry(10, 50, 100, 24);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        spin->setFocus(Qt::OtherFocusReason);
    }
    TTimerSpeedButton *up() const { return spin->Button()->UpButton(); }
    TTimerSpeedButton *down() const { return spin->Button()->DownButton(); }
    // Moves the focus and lets pending events run, so that what the edit does on losing the focus,
    // such as applying its limits, is done when this returns.
    void leave()
    {
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Owns both edits as their parent; the two pointers are only for access.
    QWidget window;
    TpmxSpinEdit *spin = nullptr;
    QLineEdit *other = nullptr;
};

// The text is read and limited in two stages: with limits 1 to 10, "25" reads as 25 and is checked
// to 10.
struct LimitCase {
    int min, max;
    const char *text;
    int value;   // GetValue
    int checked; // CheckValue(value)
};

class SpinLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SpinLimits, TextValueAndLimits)
{
    const LimitCase c = GetParam();
    TpmxSpinEdit spin;
    spin.setMinValue(c.min);
    spin.setMaxValue(c.max);
    spin.setText(QString::fromLatin1(c.text));
    EXPECT_EQ(spin.GetValue(), c.value);
    EXPECT_EQ(spin.CheckValue(spin.GetValue()), c.checked);
    // Reading does not limit, but writing does: 25 read from the text goes back as "10".
    spin.SetValue(spin.GetValue());
    EXPECT_EQ(spin.text(), QString::number(c.checked)) << "SetValue writes the limited value";
}

// Were 0 to 0 taken as a real range, the first two cases would both give 0. In the last two the
// value is 5 before any check, because text without a number already reads as the minimum.
INSTANTIATE_TEST_SUITE_P(Spin, SpinLimits,
                         ::testing::Values(LimitCase{0, 0, "123456", 123456, 123456}, // equal limits: no limit
                                           LimitCase{0, 0, "-77", -77, -77},
                                           LimitCase{1, 10, "25", 25, 10},
                                           LimitCase{1, 10, "-3", -3, 1},
                                           LimitCase{1, 10, "7", 7, 7},
                                           LimitCase{5, 10, "abc", 5, 5}, // no number reads as MinValue
                                           LimitCase{5, 10, "", 5, 5}));

TEST(SpinEdit, StartsAtZeroWithTheButtonAtTheRightEdge)
{
    TpmxSpinEdit spin;
    // Qt holds back the resize event of a hidden widget until it is shown, and the button is
    // placed on resizing, so the edit is shown first.
    spin.show();
    spin.resize(120, 30);
    EXPECT_EQ(spin.text(), QStringLiteral("0"));
    EXPECT_EQ(spin.Increment(), 1);
    EXPECT_TRUE(spin.EditorEnabled());
    TSpinButton *b = spin.Button();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->parentWidget(), &spin);
    EXPECT_EQ(b->FocusControl(), &spin);
    // The button is 15 wide and as high as the edit, so at a width of 120 it starts at 105. The
    // text margin leaves 2 pixels more.
    EXPECT_EQ(b->geometry(), QRect(120 - 15, 0, 15, 30));
    EXPECT_EQ(spin.textMargins().right(), 17) << "the text stops short of the buttons";
    // Never lower than its font needs.
    spin.resize(120, 5);
    EXPECT_EQ(spin.height(), spin.GetMinHeight());
    const int f = spin.fontMetrics().height();
    // A quarter of the smaller of the two font heights, in whole pixels, and 6 more are added to
    // the edit's own font height. With both at 16 that is 16 + 4 + 6 = 26.
    EXPECT_EQ(spin.GetMinHeight(), f + std::min(QFontMetrics(QApplication::font()).height(), f) / 4 + 6);
}

TEST(SpinEdit, TypingPastTheLimitAndLeavingShowsTheLimit)
{
    SpinWindow w;
    w.spin->setMinValue(1);
    w.spin->setMaxValue(10);
    w.spin->SetValue(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.spin->hasFocus(); }));
    // Without the selection the typed digits would join the 5 instead of replacing it.
    w.spin->selectAll();
    QTest::keyClicks(w.spin, QStringLiteral("25"));
    EXPECT_EQ(w.spin->text(), QStringLiteral("25")) << "limited only when leaving";
    w.leave();
    EXPECT_EQ(w.spin->text(), QStringLiteral("10"));
    // The up button at the maximum stays there.
    QTest::mouseClick(w.up(), Qt::LeftButton);
    EXPECT_EQ(w.spin->Value(), 10);
    // One step down from 10 gives 9, so the refused step up left no hidden 11 behind.
    QTest::mouseClick(w.down(), Qt::LeftButton);
    EXPECT_EQ(w.spin->Value(), 9);
    EXPECT_TRUE(w.spin->hasFocus()) << "a press on a button hands the focus to the edit";
}

TEST(SpinEdit, ArrowKeysAndButtonsStepByIncrement)
{
    SpinWindow w;
    w.spin->setIncrement(5);
    int changes = 0;
    w.spin->OnChange = [&] { ++changes; };
    int seenKey = 0;
    // The handler gets the Windows key code, not Qt's, and gets it although the edit itself uses
    // the key to step.
    w.spin->OnKeyDown = [&](int &key, TShiftState) { seenKey = key; };
    QTest::keyClick(w.spin, Qt::Key_Up);
    EXPECT_EQ(w.spin->Value(), 5);
    EXPECT_EQ(seenKey, VK_UP) << "the application still sees the key";
    QTest::keyClick(w.spin, Qt::Key_Down);
    QTest::keyClick(w.spin, Qt::Key_Down);
    EXPECT_EQ(w.spin->Value(), -5);
    QTest::mouseClick(w.up(), Qt::LeftButton);
    EXPECT_EQ(w.spin->Value(), 0);
    // One change for each step: up to 5, down to 0, down to -5 and, by the button, up to 0.
    EXPECT_EQ(changes, 4);
}

TEST(SpinEdit, ReadOnlyOnlyBeeps)
{
    ScopedMessageRecorder rec;
    SpinWindow w;
    w.spin->SetValue(3);
    w.spin->setReadOnly(true);
    QTest::mouseClick(w.up(), Qt::LeftButton);
    QTest::mouseClick(w.down(), Qt::LeftButton);
    QTest::keyClick(w.spin, Qt::Key_Up);
    QTest::keyClick(w.spin, Qt::Key_Down);
    EXPECT_EQ(w.spin->Value(), 3);
    // Two clicks and two arrow keys, each of them one beep and no step.
    EXPECT_EQ(rec->beeps(), 4);
}

TEST(SpinEdit, RefusedCharactersBeepAndChangeNothing)
{
    ScopedMessageRecorder rec;
    SpinWindow w;
    w.spin->clear();
    // Characters are judged one by one, not as a number: "a" and "x" are refused with a beep each,
    // while the "+" at the end is taken although "-12+" is no number.
    QTest::keyClicks(w.spin, QStringLiteral("-1a2x+"));
    EXPECT_EQ(w.spin->text(), QStringLiteral("-12+"));
    EXPECT_EQ(rec->beeps(), 2);
    QTest::keyClick(w.spin, Qt::Key_Return);
    EXPECT_EQ(rec->beeps(), 3) << "Enter is no valid character";
    QTest::keyClick(w.spin, Qt::Key_Backspace);
    EXPECT_EQ(w.spin->text(), QStringLiteral("-12"));

    TpmxSpinEdit spin;
    // The decimal separator counts as valid although the value is an integer.
    EXPECT_TRUE(spin.IsValidChar(FormatSettings().DecimalSeparator));
    // U+0660 is a digit in Unicode, so a test by QChar::isDigit alone would let it through.
    EXPECT_FALSE(spin.IsValidChar(QChar(0x0660))) << "digits beyond code 255 never";
    EXPECT_FALSE(spin.IsValidChar(QChar(13)));
    // Backspace has the character code 8 and has to pass, or it could not delete.
    EXPECT_TRUE(spin.IsValidChar(QChar(8)));
}

TEST(SpinEdit, WithTheEditorOffTheTextIsOnlyStepped)
{
    ScopedMessageRecorder rec;
    SpinWindow w;
    w.spin->SetValue(7);
    w.spin->setEditorEnabled(false);
    // Behind the 7, so that Backspace would have something to delete; Home then moves before it
    // for the same reason with Delete.
    w.spin->setCursorPosition(1);
    QTest::keyClicks(w.spin, QStringLiteral("3"));
    QTest::keyClick(w.spin, Qt::Key_Backspace);
    QTest::keyClick(w.spin, Qt::Key_Home);
    QTest::keyClick(w.spin, Qt::Key_Delete);
    EXPECT_EQ(w.spin->text(), QStringLiteral("7"));
    // The digit, Backspace and Delete beep once each; Home changes no text and is let through.
    EXPECT_EQ(rec->beeps(), 3);
    // Neither paste nor cut.
    QApplication::clipboard()->setText(QStringLiteral("99"));
    // With the text selected, a paste would replace it and a cut would empty it, so an unchanged 7
    // rules out both.
    w.spin->selectAll();
    QTest::keyClick(w.spin, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(w.spin, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(w.spin->text(), QStringLiteral("7"));
    QTest::mouseClick(w.up(), Qt::LeftButton);
    EXPECT_EQ(w.spin->Value(), 8) << "the buttons still step";
    // With the editor on, paste works.
    w.spin->setEditorEnabled(true);
    w.spin->selectAll();
    // The clipboard still holds 99, which also shows that the refused Ctrl+X did not put the 7
    // there.
    QTest::keyClick(w.spin, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.spin->text(), QStringLiteral("99"));
}

TEST(SpinEdit, EnteringSelectsTheText)
{
    SpinWindow w;
    w.spin->SetValue(42);
    w.leave();
    w.spin->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(w.spin->selectedText(), QStringLiteral("42"));
    w.leave();
    w.spin->setAutoSelect(false);
    w.spin->deselect();
    // Not the Tab reason: QLineEdit itself selects all its text when Tab brings the focus, which
    // would hide what AutoSelect does.
    w.spin->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(w.spin->selectedText().isEmpty());
}

// ---------------------------------------------------------------------------
// Auto-repeat

TEST(TimerSpeedButton, AHeldButtonClicksAtThePressThenAfterEachPause)
{
    SpinWindow w;
    TTimerSpeedButton *up = w.up();
    // The timer does not exist until a press needs it, so code that uses repeatTimer() has to
    // allow for null.
    EXPECT_EQ(up->repeatTimer(), nullptr) << "made on the first press";
    EXPECT_EQ(up->TimeBtnState(), TTimeBtnState(tbAllowTimer));
    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_EQ(w.spin->Value(), 1) << "once at the press";
    ASSERT_NE(up->repeatTimer(), nullptr);
    EXPECT_TRUE(up->repeatTimer()->isActive());
    EXPECT_EQ(up->repeatTimer()->interval(), 400);
    EXPECT_TRUE(up->isDown());
    // The first expiry clicks and also shortens the pause from 400 to 100; later ones keep it.
    up->TimerExpired();
    EXPECT_EQ(w.spin->Value(), 2);
    EXPECT_EQ(up->repeatTimer()->interval(), 100);
    up->TimerExpired();
    EXPECT_EQ(w.spin->Value(), 3);
    // Dragged off the button it pauses, and back on it goes on.
    QTest::mouseMove(up, QPoint(-20, -20));
    EXPECT_FALSE(up->isDown());
    // The button is still held, but an expiry clicks only while it is shown down, so the value
    // stays at 3.
    up->TimerExpired();
    EXPECT_EQ(w.spin->Value(), 3);
    QTest::mouseMove(up, QPoint(2, 2));
    up->TimerExpired();
    EXPECT_EQ(w.spin->Value(), 4);
    QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(up->repeatTimer()->isActive()) << "the release stops the timer";
    // Even a late call of the handler after the release must not click.
    up->TimerExpired();
    EXPECT_EQ(w.spin->Value(), 4) << "released: no more clicks";
    // A second press starts again with the long pause.
    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_EQ(up->repeatTimer()->interval(), 400);
    QTest::mouseRelease(up, Qt::LeftButton);
    // The press took the value from 4 to 5, and the release adds no click of its own.
    EXPECT_EQ(w.spin->Value(), 5);
}

TEST(TimerSpeedButton, TheTimerRepeatsOnItsOwn)
{
    SpinWindow w;
    TTimerSpeedButton *down = w.down();
    // A first pause of 5 ms and then 1 ms keep the test short while the real timer runs.
    down->setRepeatPauses(5, 1);
    QTest::mousePress(down, Qt::LeftButton);
    // The press alone gives -1, so reaching -4 takes at least three repeats. The comparison is not
    // for equality because the timer may step further before the condition is looked at again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.spin->Value() <= -4; }, 5000));
    QTest::mouseRelease(down, Qt::LeftButton);
    const int at = w.spin->Value();
    // Thirty times the repeat pause, long enough for a timer still running to show itself.
    QTest::qWait(30);
    EXPECT_EQ(w.spin->Value(), at);
}

TEST(TimerSpeedButton, WithoutAllowTimerOnlyThePressClicks)
{
    TTimerSpeedButton b;
    int clicks = 0;
    b.OnClick = [&](TTimerSpeedButton *) { ++clicks; };
    // Clears all flags, tbAllowTimer among them, so the press makes no timer at all.
    b.setTimeBtnState(0);
    b.resize(20, 20);
    QTest::mousePress(&b, Qt::LeftButton);
    QTest::mouseRelease(&b, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b.repeatTimer(), nullptr);
    b.setEnabled(false);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(clicks, 1) << "a disabled button does not click";
}

TEST(TimerSpeedButton, AFailingClickStopsTheTimerAndIsPassedOn)
{
    TTimerSpeedButton b;
    b.resize(20, 20);
    b.setTimeBtnState(tbAllowTimer);
    int clicks = 0;
    b.OnClick = [&](TTimerSpeedButton *) {
        // The click at the press is the first and succeeds; the next one, from the timer, throws.
        if (++clicks > 1)
            throw std::runtime_error("boom");
    };
    QTest::mousePress(&b, Qt::LeftButton);
    // Called directly because Qt does not support exceptions passing through its event loop. The
    // timer must be stopped before the exception leaves, or it would go on to fail at every pause.
    EXPECT_THROW(b.TimerExpired(), std::runtime_error);
    EXPECT_FALSE(b.repeatTimer()->isActive());
    QTest::mouseRelease(&b, Qt::LeftButton);
}

// ---------------------------------------------------------------------------
// The spin button

struct LayoutCase {
    // The asked size and what comes of it: the rectangles are relative to the spin button, and
    // only the width can differ from what was asked.
    bool vertical;
    int w, h;
    QRect up, down;
    int width; // after the size is adjusted
};

class SpinButtonLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SpinButtonLayout, ButtonsShareTheSize)
{
    const LayoutCase c = GetParam();
    TSpinButton b;
    // Shown before the resize, so that the resize event that places the two buttons is delivered
    // at once.
    b.show();
    b.setVertical(c.vertical);
    b.resize(c.w, c.h);
    EXPECT_EQ(b.width(), c.width);
    EXPECT_EQ(b.UpButton()->geometry(), c.up);
    EXPECT_EQ(b.DownButton()->geometry(), c.down);
}

// Up gets half the height rounded down, and down starts one pixel above that and takes the rest:
// for 25, up is 12 high and down runs from 11 for 14. Side by side there is no overlap, and of an
// odd width such as 31 the last pixel column belongs to neither button.
INSTANTIATE_TEST_SUITE_P(Spin, SpinButtonLayout,
                         ::testing::Values(
                             // Vertical: the halves overlap by one pixel.
                             LayoutCase{true, 20, 25, QRect(0, 0, 20, 12), QRect(0, 11, 20, 14), 20},
                             LayoutCase{true, 15, 17, QRect(0, 0, 15, 8), QRect(0, 7, 15, 10), 15},
                             // At least 15 wide.
                             LayoutCase{true, 8, 20, QRect(0, 0, 15, 10), QRect(0, 9, 15, 11), 15},
                             LayoutCase{false, 30, 16, QRect(0, 0, 15, 16), QRect(15, 0, 15, 16), 30},
                             LayoutCase{false, 31, 16, QRect(0, 0, 15, 16), QRect(15, 0, 15, 16), 31}));

TEST(SpinButton, StartsAsTwentyByTwentyFiveWithTheDefaultGlyphs)
{
    TSpinButton b;
    EXPECT_EQ(b.size(), QSize(20, 25));
    EXPECT_TRUE(b.Vertical());
    EXPECT_FALSE(b.TabStop());
    EXPECT_EQ(b.FocusedButton(), b.UpButton());
    EXPECT_TRUE(b.UpButtonEnabled());
    EXPECT_TRUE(b.DownButtonEnabled());
    // 9 x 6, olive background, a black triangle in rows 1..4.
    for (bool up : {true, false}) {
        // Both glyphs go through the same checks, the down one being the up one turned over.
        const TBitmap &g = up ? b.UpGlyph() : b.DownGlyph();
        ASSERT_EQ(g.Width(), 9);
        ASSERT_EQ(g.Height(), 6);
        const QImage img = g.Image();
        // Masks the alpha byte off, so that only the colour is compared.
        auto isBlack = [&](int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0; };
        for (int y = 0; y < 6; ++y) {
            int black = 0;
            for (int x = 0; x < 9; ++x)
                black += isBlack(x, y);
            // The up triangle grows from its tip, 1, 3, 5, 7 pixels in rows 1 to 4, and the down
            // triangle shrinks 7, 5, 3, 1. Rows 0 and 5 stay empty.
            const int expected = (y == 0 || y == 5) ? 0 : up ? 2 * y - 1 : 2 * (5 - y) - 1;
            EXPECT_EQ(black, expected) << (up ? "up" : "down") << " row " << y;
            if (expected > 0) {
                EXPECT_TRUE(isBlack(4, y)) << "centred";
            }
        }
        EXPECT_EQ(QColor(img.pixel(0, 5)), QColor(128, 128, 0)) << "olive is the transparent colour";
    }
    // A glyph of one's own, and back to the default.
    TBitmap own(4, 4);
    b.setUpGlyph(&own);
    EXPECT_EQ(b.UpGlyph().Width(), 4);
    // A null pointer stands for the default glyph, not for an empty one.
    b.setUpGlyph(nullptr);
    EXPECT_EQ(b.UpGlyph().Width(), 9);
    b.setDownButtonEnabled(false);
    EXPECT_FALSE(b.DownButton()->isEnabled());
}

TEST(SpinButton, KeysClickTheButtonsWhenItHasTheFocus)
{
    QWidget window;
    auto *b = new TSpinButton(&window);
    // Tab stop is off at first, and without it the spin button would not keep track of a focused
    // button.
    b->setTabStop(true);
    int ups = 0;
    int downs = 0;
    QObject *sender = nullptr;
    b->OnUpClick = [&](QObject *s) {
        ++ups;
        sender = s;
    };
    b->OnDownClick = [&](QObject *) { ++downs; };
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    b->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(b->hasFocus());
    EXPECT_TRUE(b->UpButton()->TimeBtnState() & tbFocusRect) << "the focused button shows the focus";
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_EQ(ups, 1);
    // The handler gets the spin button as sender, not the inner button that was clicked.
    EXPECT_EQ(sender, b);
    // An arrow key does two things: it makes its button the focused one and clicks it. Space
    // clicks whichever button is focused at the time.
    QTest::keyClick(b, Qt::Key_Down);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(b->FocusedButton(), b->DownButton());
    EXPECT_TRUE(b->DownButton()->TimeBtnState() & tbFocusRect);
    EXPECT_FALSE(b->UpButton()->TimeBtnState() & tbFocusRect);
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_EQ(downs, 2);
    QTest::keyClick(b, Qt::Key_Up);
    EXPECT_EQ(ups, 2);
    EXPECT_EQ(b->FocusedButton(), b->UpButton());
    // A press on a button without focus control focuses the spin button.
    b->clearFocus();
    // Losing the focus takes the rectangle away, but which button is the focused one is a separate
    // matter.
    EXPECT_FALSE(b->UpButton()->TimeBtnState() & tbFocusRect);
    // This one click gives the spin button the focus, makes down its focused button and fires
    // OnDownClick for the third time.
    QTest::mouseClick(b->DownButton(), Qt::LeftButton);
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(b->FocusedButton(), b->DownButton());
    EXPECT_EQ(downs, 3);
}

TEST(SpinButton, WithoutTabStopTheFocusedButtonStays)
{
    TSpinButton b;
    b.show();
    // Tab stop is off by default, so the request is ignored and up stays the focused button.
    b.SetFocusBtn(b.DownButton());
    EXPECT_EQ(b.FocusedButton(), b.UpButton());
}

TEST(TimerSpeedButton, PaintsTheFocusRectangleInsideTheButton)
{
    TTimerSpeedButton b;
    b.resize(20, 20);
    // The default glyph has the olive background that the last check looks for.
    b.setGlyph(TSpinButton::defaultGlyph(true));
    const QImage plain = b.grab().toImage();
    // Replaces the whole set of flags, so the two pictures differ by the focus rectangle alone.
    b.setTimeBtnState(tbFocusRect);
    const QImage focused = b.grab().toImage();
    EXPECT_NE(plain, focused);
    // The rectangle's corner lies 3 pixels in.
    EXPECT_NE(plain.pixel(3, 3), focused.pixel(3, 3));
    // One pixel further out nothing may change, which fixes where the rectangle begins.
    EXPECT_EQ(plain.pixel(2, 2), focused.pixel(2, 2));
    // The olive background of the glyph is not painted.
    bool olive = false;
    // Looks at every pixel for the exact olive; a single one would mean that the glyph was drawn
    // without its transparency.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            olive = olive || QColor(plain.pixel(x, y)) == QColor(128, 128, 0);
    EXPECT_FALSE(olive);
}

} // namespace
