#pragma once

#include "tarveno_export.h"
// An integer edit box with up and down buttons.
//
//  * TTimerSpeedButton: a flat button with a glyph that clicks once at a
//    left press and repeats the click while it is held: after InitRepeatPause
//    (400 ms), then every RepeatPause (100 ms). The repeat timer is created
//    on the first press and belongs to the button.
//  * TSpinButton: an up and a down TTimerSpeedButton, stacked (Vertical) or
//    side by side. A press on a button hands the keyboard focus to
//    FocusControl; clicks fire OnUpClick / OnDownClick (sender: the spin
//    button). Space, Up and Down click the buttons when the spin button has
//    the focus itself.
//  * TpmxSpinEdit: a line edit holding an integer, with a TSpinButton at its
//    right edge (a child of the edit). Up/Down keys and the buttons step the
//    value by Increment within [MinValue, MaxValue] (no limit when the two
//    are equal); with ReadOnly they only beep. Characters other than digits,
//    signs and the decimal separator are refused with a beep; with
//    EditorEnabled off the text cannot be typed into at all, only stepped.
//    Leaving the edit writes the limited value back.
//
// Every beep goes through MessageBeep (the message seam), so tests count
// them. Widgets follow Qt parent ownership.

#include "Keys.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;
namespace tarveno { class TBitmap; }

// The set of TTimerSpeedButton states, as bits.
enum TTimeBtnStateItem : unsigned {
    tbFocusRect = 1u << 0, // draw a focus rectangle on the button
    tbAllowTimer = 1u << 1 // repeat the click while held
};
using TTimeBtnState = unsigned;

using TPMXSpinNotifyEvent = std::function<void(QObject *Sender)>;

// ---------------------------------------------------------------------------
// A flat button with a glyph that repeats its click while it is held.
class TARVENO_EXPORT TTimerSpeedButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int InitRepeatPause = 400;
    static constexpr int RepeatPause = 100;

    explicit TTimerSpeedButton(QWidget *parent = nullptr);
    ~TTimerSpeedButton() override;

    TTimeBtnState TimeBtnState() const { return FTimeBtnState; }
    void setTimeBtnState(TTimeBtnState value);

    // The glyph drawn centred; its bottom-left pixel is the transparent
    // colour. Empty: no glyph.
    void setGlyph(const tarveno::TBitmap &glyph);
    const tarveno::TBitmap &Glyph() const { return *FGlyph; }

    // Fires OnClick (when the button is enabled).
    void Click();
    // The repeat timer's handler: the interval becomes the repeat pause;
    // while the button is down and holds the mouse, it clicks. An exception
    // from the click stops the timer and is passed on.
    void TimerExpired();

    // The pauses the timer uses (InitRepeatPause and RepeatPause unless a
    // test shortens them).
    void setRepeatPauses(int initial, int repeat);
    // The repeat timer; nullptr before the first press.
    QTimer *repeatTimer() const { return FRepeatTimer; }
    // Drawn pressed: the left button went down on it and the pointer is
    // still over it.
    bool isDown() const { return FDown; }

    std::function<void(TTimerSpeedButton *Sender)> OnClick;
    // After the button took a left press, before it clicks.
    std::function<void(TTimerSpeedButton *Sender, Qt::MouseButton button)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QTimer *FRepeatTimer = nullptr;
    TTimeBtnState FTimeBtnState = 0;
    std::unique_ptr<tarveno::TBitmap> FGlyph;
    bool FDown = false;
    bool FMouseCapture = false;
    int FInitPause = InitRepeatPause;
    int FRepeatPause = RepeatPause;
};

// ---------------------------------------------------------------------------
// A pair of up and down buttons that repeat while held.
class TARVENO_EXPORT TSpinButton : public QWidget {
    Q_OBJECT

    // Whether each button takes clicks (true); the signal tells a change,
    // also one that a disabled or enabled parent made.
    Q_PROPERTY(bool UpButtonEnabled READ UpButtonEnabled WRITE setUpButtonEnabled NOTIFY upButtonEnabledChanged)
    Q_PROPERTY(bool DownButtonEnabled READ DownButtonEnabled WRITE setDownButtonEnabled
                   NOTIFY downButtonEnabledChanged)
    // The buttons stacked (true) or side by side.
    Q_PROPERTY(bool Vertical READ Vertical WRITE setVertical NOTIFY verticalChanged)
public:
    // 20 x 25, vertical, both buttons enabled with the default glyphs and
    // tbAllowTimer; the up button is the focused one; no tab stop.
    explicit TSpinButton(QWidget *parent = nullptr);
    ~TSpinButton() override;

    // nullptr loads the default glyph (9 x 6, a black triangle on olive).
    void setUpGlyph(const tarveno::TBitmap *value);
    void setDownGlyph(const tarveno::TBitmap *value);
    const tarveno::TBitmap &UpGlyph() const;
    const tarveno::TBitmap &DownGlyph() const;
    bool UpButtonEnabled() const;
    void setUpButtonEnabled(bool value);
    bool DownButtonEnabled() const;
    void setDownButtonEnabled(bool value);
    QWidget *FocusControl() const { return FFocusControl; }
    void setFocusControl(QWidget *value) { FFocusControl = value; }
    bool Vertical() const { return FVerticalPositioning; }
    void setVertical(bool value);
    // TabStop: the spin button takes the focus itself (Qt::StrongFocus).
    bool TabStop() const;
    void setTabStop(bool value);

    // Makes `btn` the focused button (only with a tab stop, see the source).
    void SetFocusBtn(TTimerSpeedButton *btn);
    // The width and height the buttons are laid out for (W at least 15).
    void AdjustSize(int &W, int &H);

    TTimerSpeedButton *UpButton() const { return FUpButton; }
    TTimerSpeedButton *DownButton() const { return FDownButton; }
    TTimerSpeedButton *FocusedButton() const { return FFocusedButton; }

    TPMXSpinNotifyEvent OnUpClick;
    TPMXSpinNotifyEvent OnDownClick;

    // The default glyphs.
    static tarveno::TBitmap defaultGlyph(bool up);

Q_SIGNALS:
    // The properties took a new value.
    void upButtonEnabledChanged(bool enabled);
    void downButtonEnabledChanged(bool enabled);
    void verticalChanged(bool vertical);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    void BtnClick(TTimerSpeedButton *Sender);
    void BtnMouseDown(TTimerSpeedButton *Sender, Qt::MouseButton button);
    void layoutButtons();
    // Emits the enabled signals of the buttons whose state changed.
    void noteButtonsEnabled();

    TTimerSpeedButton *FUpButton = nullptr;
    TTimerSpeedButton *FDownButton = nullptr;
    TTimerSpeedButton *FFocusedButton = nullptr;
    QPointer<QWidget> FFocusControl;
    bool FVerticalPositioning = true;
    // What the enabled signals told last.
    bool FUpWasEnabled = true;
    bool FDownWasEnabled = true;
};

// ---------------------------------------------------------------------------
// An integer edit box with up and down buttons, and the editor of the integer
// cell kind.
class TARVENO_EXPORT TpmxSpinEdit : public QLineEdit {
    Q_OBJECT

    // The published properties, limits before the value (Qt Designer writes
    // them in this order, and the value is limited when it is set). Each
    // emits its signal when it takes a new value, not on a set to the value
    // it holds.

    // The limits of the value; equal (0 and 0): no limit.
    Q_PROPERTY(int MinValue READ MinValue WRITE setMinValue NOTIFY minValueChanged)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE setMaxValue NOTIFY maxValueChanged)
    // The step of the buttons and the Up and Down keys (1).
    Q_PROPERTY(int Increment READ Increment WRITE setIncrement NOTIFY incrementChanged)
    // The text can be typed into (true); off, it is only stepped.
    Q_PROPERTY(bool EditorEnabled READ EditorEnabled WRITE setEditorEnabled NOTIFY editorEnabledChanged)
    // The text as an integer (MinValue when it is none); valueChanged tells
    // each change, typed, stepped or set.
    Q_PROPERTY(int Value READ Value WRITE setValue NOTIFY valueChanged)
    // Entering the edit selects its whole text (true).
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE setAutoSelect NOTIFY autoSelectChanged)
public:
    // Text "0", Increment 1, EditorEnabled and AutoSelect on, no limits; a
    // 15 x 17 spin button at the right edge whose clicks call UpClick and
    // DownClick.
    explicit TpmxSpinEdit(QWidget *parent = nullptr);
    ~TpmxSpinEdit() override;

    int MinValue() const { return FMinValue; }
    // Also changes Value while the text is no integer.
    void setMinValue(int v);
    int MaxValue() const { return FMaxValue; }
    void setMaxValue(int v);
    int Increment() const { return FIncrement; }
    void setIncrement(int v);
    bool EditorEnabled() const { return FEditorEnabled; }
    void setEditorEnabled(bool v);
    bool AutoSelect() const { return FAutoSelect; }
    void setAutoSelect(bool v);
    // ReadOnly is the line edit's own (isReadOnly / setReadOnly).

    // The text as an integer; MinValue when it is none.
    int GetValue() const;
    int Value() const { return GetValue(); }
    // The text := CheckValue(v) in decimal.
    void SetValue(int v);
    // v limited to [MinValue, MaxValue]; kept when MinValue = MaxValue.
    int CheckValue(int v) const;

    // Value + Increment (Value - Increment); a beep with ReadOnly.
    virtual void UpClick(QObject *Sender);
    virtual void DownClick(QObject *Sender);
    // Whether a typed character may go into the text (see the source).
    virtual bool IsValidChar(QChar Key) const;

    TSpinButton *Button() const { return FButton; }
    // The least height that shows the font: f + min(s, f) div 4 + 4 * the
    // border height + 2 (s: the application font's height, f: the edit's).
    int GetMinHeight() const;

    std::function<void(int &Key, tarveno::TShiftState Shift)> OnKeyDown;
    // The text changed (typed, stepped or set); before valueChanged.
    std::function<void()> OnChange;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;

public Q_SLOTS:
    // SetValue(v), as a slot (a slider's valueChanged connects to it).
    void setValue(int v) { SetValue(v); }

Q_SIGNALS:
    // Value() became `value`: the text was typed, stepped or set, or
    // MinValue changed while the text is no integer.
    void valueChanged(int value);
    // The other properties took a new value.
    void minValueChanged(int min);
    void maxValueChanged(int max);
    void incrementChanged(int increment);
    void editorEnabledChanged(bool enabled);
    void autoSelectChanged(bool autoSelect);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void placeButton();
    bool mayPasteOrCut() const;
    // Emits valueChanged when Value() differs from what it told last.
    void noteValue();

    int FMinValue = 0;
    int FMaxValue = 0;
    int FIncrement = 1;
    TSpinButton *FButton = nullptr;
    bool FEditorEnabled = true;
    bool FAutoSelect = true;
    // What valueChanged told last.
    int FLastValue = 0;
};

namespace pmxSpin {
// Puts TpmxSpinEdit on the palette page "Tarveno" (ComponentPalette.h).
TARVENO_EXPORT void Register();
} // namespace pmxSpin
