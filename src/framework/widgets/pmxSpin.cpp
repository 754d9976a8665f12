/*
 * Provides an integer edit with stepping buttons, built in three layers. TTimerSpeedButton clicks
 * at once when pressed and, with tbAllowTimer, keeps clicking from a timer while it is held.
 * TSpinButton joins two of these, turns their clicks into OnUpClick and OnDownClick, and decides
 * where the focus goes. TpmxSpinEdit places a TSpinButton inside a line edit and steps the number
 * that its text holds. Typing, stepping and SetValue all end in a text change, from which OnChange
 * and then valueChanged follow, so the text is the one place where the number is kept.
 */
#include "pmxSpin.h"

#include "ComponentPalette.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "Canvas.h"
#include "Conversions.h"
#include "DateTime.h"
#include "Dialogs.h"
#include "Graphics.h"

using namespace tarveno;

namespace {

// Red 128, green 128, blue 0: the glyphs' background, drawn transparent.
constexpr TColor GlyphBackground = TColor(0x00008080);

// Narrows a sum made in 64 bits: 2147483647 + 1 stays at 2147483647 instead of wrapping to a
// negative number.
int clampToInt(long long v)
{
    return int(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// ---------------------------------------------------------------------------
// TTimerSpeedButton

TTimerSpeedButton::TTimerSpeedButton(QWidget *parent) : QWidget(parent), FGlyph(std::make_unique<TBitmap>())
{
    setFocusPolicy(Qt::NoFocus);
}

TTimerSpeedButton::~TTimerSpeedButton() = default;

void TTimerSpeedButton::setTimeBtnState(TTimeBtnState value)
{
    if (FTimeBtnState == value)
        return;
    FTimeBtnState = value;
    update();
}

void TTimerSpeedButton::setGlyph(const TBitmap &glyph)
{
    // Transparency is set on the button's own copy, as the glyph passed in is const.
    FGlyph = std::make_unique<TBitmap>(glyph);
    FGlyph->SetTransparent(true);
    FGlyph->SetTransparentMode(tmAuto);
    update();
}

void TTimerSpeedButton::setRepeatPauses(int initial, int repeat)
{
    // A QTimer with interval 0 fires on every pass of the event loop, so 1 ms is the shortest
    // pause.
    FInitPause = std::max(1, initial);
    FRepeatPause = std::max(1, repeat);
}

void TTimerSpeedButton::Click()
{
    // The test for enabled matters for the keyboard: TSpinButton calls Click directly, without a
    // mouse event that Qt would have held back.
    if (isEnabled() && OnClick)
        OnClick(this);
}

// Runs on each timeout. The first one ends the initial pause and switches to the shorter or longer
// repeat pause. While the pointer is off the held button the timer keeps running but no click is
// made, so clicking resumes when the pointer returns.
void TTimerSpeedButton::TimerExpired()
{
    if (!FRepeatTimer)
        return;
    FRepeatTimer->setInterval(FRepeatPause);
    if (FDown && FMouseCapture) {
        try {
            Click();
        } catch (...) {
            // Without this a failing OnClick would be called again at every repeat. The exception
            // goes on to the timeout lambda, which reports it.
            FRepeatTimer->stop();
            throw;
        }
    }
}

void TTimerSpeedButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The pressed state is set before the handlers run. OnMouseDown comes before the click so that
    // TSpinButton can move the focus first, and the first click is made here and not on release.
    FDown = true;
    FMouseCapture = true;
    update();
    if (OnMouseDown)
        OnMouseDown(this, event->button());
    Click();
    if (FTimeBtnState & tbAllowTimer) {
        // Made at the first press that needs it and reused afterwards; as a child of the button it
        // is deleted with it.
        if (!FRepeatTimer) {
            FRepeatTimer = new QTimer(this);
            QObject::connect(FRepeatTimer, &QTimer::timeout, this, [this] {
                // An exception must not cross Qt's event loop: the timer has
                // stopped, the failure is reported.
                try {
                    TimerExpired();
                } catch (const std::exception &e) {
                    qWarning("TTimerSpeedButton: %s", e.what());
                } catch (...) {
                    qWarning("TTimerSpeedButton: click failed");
                }
            });
        }
        FRepeatTimer->setInterval(FInitPause);
        FRepeatTimer->start();
    }
}

void TTimerSpeedButton::mouseMoveEvent(QMouseEvent *event)
{
    // Qt keeps sending moves to the pressed widget even outside its area. FDown follows whether
    // the pointer is over the button, which redraws the frame and pauses or resumes the repeated
    // clicks.
    if (FMouseCapture) {
        const bool over = rect().contains(event->position().toPoint());
        if (over != FDown) {
            FDown = over;
            update();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void TTimerSpeedButton::mouseReleaseEvent(QMouseEvent *event)
{
    // No click here, since the press has already made it; the release only ends the hold and the
    // repeats.
    if (event->button() == Qt::LeftButton && FMouseCapture) {
        FMouseCapture = false;
        FDown = false;
        if (FRepeatTimer)
            FRepeatTimer->stop();
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

void TTimerSpeedButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // A disabled widget gets no mouse events, so the release may never arrive; the hold is
        // ended here instead.
        if (!isEnabled()) {
            FDown = false;
            FMouseCapture = false;
            if (FRepeatTimer)
                FRepeatTimer->stop();
        }
        update();
    }
    QWidget::changeEvent(event);
}

void TTimerSpeedButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().color(QPalette::Button));
    // A raised or sunken 3D frame, as the platform's speed buttons draw it.
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor shadow = palette().color(QPalette::Shadow);
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    if (FDown) {
        p.setPen(dark);
        p.drawLine(x1, y1, x2, y1);
        p.drawLine(x1, y1, x1, y2);
        p.setPen(light);
        p.drawLine(x1, y2, x2, y2);
        p.drawLine(x2, y1, x2, y2);
    } else {
        p.setPen(light);
        p.drawLine(x1, y1, x2 - 1, y1);
        p.drawLine(x1, y1, x1, y2 - 1);
        p.setPen(shadow);
        p.drawLine(x1, y2, x2, y2);
        p.drawLine(x2, y1, x2, y2);
        p.setPen(dark);
        p.drawLine(x1 + 1, y2 - 1, x2 - 1, y2 - 1);
        p.drawLine(x2 - 1, y1 + 1, x2 - 1, y2 - 1);
    }
    // Glyph and focus rectangle move one pixel right and down while pressed.
    const int shift = FDown ? 1 : 0;
    if (FGlyph && !FGlyph->Empty()) {
        QImage img = FGlyph->DrawImage();
        if (!isEnabled()) {
            // Disabled: the glyph in the dark shadow colour.
            img = img.convertToFormat(QImage::Format_ARGB32);
            // Every pixel that is not fully transparent becomes opaque in this one colour;
            // transparent pixels stay as they are.
            const QRgb grey = dark.rgb();
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qAlpha(img.pixel(x, y)) != 0)
                        img.setPixel(x, y, (grey & 0xFFFFFF) | 0xFF000000u);
        }
        // Centred: a 9 pixel glyph on a 15 pixel button starts at x 3, or at x 4 when pressed.
        const int gx = (width() - img.width()) / 2 + shift;
        const int gy = (height() - img.height()) / 2 + shift;
        p.drawImage(gx, gy, img);
    }
    if (FTimeBtnState & tbFocusRect) {
        QRect fr = r.adjusted(3, 3, -3, -3).translated(shift, shift);
        QPen pen(palette().color(QPalette::WindowText));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // With a one pixel pen drawRect covers one pixel more than the rectangle's width and
        // height, hence the shrink by one.
        p.drawRect(fr.adjusted(0, 0, -1, -1));
    }
}

// ---------------------------------------------------------------------------
// TSpinButton

TSpinButton::TSpinButton(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    // The buttons are children of the spin button, so the captured this outlives their callbacks'
    // use.
    auto makeButton = [this] {
        auto *b = new TTimerSpeedButton(this);
        b->OnClick = [this](TTimerSpeedButton *s) { BtnClick(s); };
        b->OnMouseDown = [this](TTimerSpeedButton *s, Qt::MouseButton button) { BtnMouseDown(s, button); };
        b->setTimeBtnState(tbAllowTimer);
        b->setEnabled(true);
        b->show();
        return b;
    };
    FUpButton = makeButton();
    FDownButton = makeButton();
    setUpGlyph(nullptr);
    setDownGlyph(nullptr);
    FFocusedButton = FUpButton;
    // The starting states are recorded so that noteButtonsEnabled reports only later changes.
    FUpWasEnabled = UpButtonEnabled();
    FDownWasEnabled = DownButtonEnabled();
    resize(20, 25);
    // A hidden widget gets its resize event only when shown, so the buttons are laid out directly.
    layoutButtons();
}

TSpinButton::~TSpinButton() = default;

TBitmap TSpinButton::defaultGlyph(bool up)
{
    TBitmap bmp(9, 6, pf4bit);
    TCanvas &c = bmp.Canvas();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
            c.SetPixels(x, y, GlyphBackground);
    // Rows 1..4 hold 1, 3, 5 and 7 black pixels centred (reversed for down).
    for (int i = 0; i < 4; ++i) {
        // For up, i = 0 sets x 4 in row 1 and i = 3 sets x 1 to 7 in row 4. For down the same
        // widths go from row 4 up to row 1, which turns the triangle over.
        const int row = up ? 1 + i : 4 - i;
        for (int x = 4 - i; x <= 4 + i; ++x)
            c.SetPixels(x, row, clBlack);
    }
    return bmp;
}

void TSpinButton::setUpGlyph(const TBitmap *value)
{
    // A null value brings the default triangle back.
    FUpButton->setGlyph(value ? *value : defaultGlyph(true));
}

void TSpinButton::setDownGlyph(const TBitmap *value)
{
    FDownButton->setGlyph(value ? *value : defaultGlyph(false));
}

const TBitmap &TSpinButton::UpGlyph() const
{
    return FUpButton->Glyph();
}

const TBitmap &TSpinButton::DownGlyph() const
{
    return FDownButton->Glyph();
}

bool TSpinButton::UpButtonEnabled() const
{
    return FUpButton->isEnabled();
}

void TSpinButton::setUpButtonEnabled(bool value)
{
    FUpButton->setEnabled(value);
    FUpButton->update();
    noteButtonsEnabled();
}

bool TSpinButton::DownButtonEnabled() const
{
    return FDownButton->isEnabled();
}

void TSpinButton::setDownButtonEnabled(bool value)
{
    FDownButton->setEnabled(value);
    FDownButton->update();
    noteButtonsEnabled();
}

// Compares the effective states with those last reported and signals the differences. isEnabled
// also depends on the parents, so enabling a button under a disabled parent emits nothing yet;
// event calls this again when the parent's state changes. Each new state is stored before its
// signal, so a slot that calls back in does not get the same change twice.
void TSpinButton::noteButtonsEnabled()
{
    const bool up = UpButtonEnabled(), down = DownButtonEnabled();
    if (std::exchange(FUpWasEnabled, up) != up)
        Q_EMIT upButtonEnabledChanged(up);
    if (std::exchange(FDownWasEnabled, down) != down)
        Q_EMIT downButtonEnabledChanged(down);
}

void TSpinButton::setVertical(bool value)
{
    // The layout is done even for an unchanged value, and before the signal, so that slots see the
    // buttons in their new places.
    const bool changed = std::exchange(FVerticalPositioning, value) != value;
    layoutButtons();
    if (changed)
        Q_EMIT verticalChanged(value);
}

bool TSpinButton::TabStop() const
{
    return focusPolicy() != Qt::NoFocus;
}

// There is no separate field: the tab stop is the focus policy itself, and TabStop answers true
// for any policy but NoFocus.
void TSpinButton::setTabStop(bool value)
{
    setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
}

// Places both buttons and raises W to at least 15; H is left as given. Stacked, the buttons
// overlap by one row to share a border: with H = 25 the upper one is 12 high and the lower one
// starts at y 11 with height 14, ending exactly at 25.
void TSpinButton::AdjustSize(int &W, int &H)
{
    if (!FUpButton || !FDownButton)
        return;
    W = std::max(W, 15);
    if (FVerticalPositioning) {
        FUpButton->setGeometry(0, 0, W, H / 2);
        const int upHeight = FUpButton->height();
        FDownButton->setGeometry(0, upHeight - 1, W, H - upHeight + 1);
    } else {
        FUpButton->setGeometry(0, 0, W / 2, H);
        FDownButton->setGeometry(FUpButton->width(), 0, W / 2, H);
    }
}

void TSpinButton::layoutButtons()
{
    int W = width();
    int H = height();
    AdjustSize(W, H);
    // A width of 10 comes back as 15 and resizes the widget. The resize event that follows lays
    // out once more, finds nothing to correct and so ends the recursion.
    if (W != width() || H != height())
        resize(W, H);
}

void TSpinButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void TSpinButton::BtnClick(TTimerSpeedButton *Sender)
{
    if (Sender == FUpButton) {
        if (OnUpClick)
            OnUpClick(this);
    } else if (Sender == FDownButton) {
        if (OnDownClick)
            OnDownClick(this);
    }
}

void TSpinButton::BtnMouseDown(TTimerSpeedButton *Sender, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    // The focus mark moves first, then the focus. A focus control that accepts Tab and lacks the
    // focus gets it; otherwise the spin button takes it, but only when it is a tab stop, which it
    // is not by default.
    SetFocusBtn(Sender);
    auto canFocus = [](const QWidget *w) { return w->isEnabled() && w->isVisible(); };
    QWidget *fc = FFocusControl;
    if (fc && (fc->focusPolicy() & Qt::TabFocus) && canFocus(fc) && !fc->hasFocus())
        fc->setFocus(Qt::MouseFocusReason);
    else if (TabStop() && !hasFocus() && canFocus(this))
        setFocus(Qt::MouseFocusReason);
}

void TSpinButton::SetFocusBtn(TTimerSpeedButton *btn)
{
    // Without a tab stop the spin button shows no focus mark, so the marked button stays the one
    // chosen in the constructor.
    if (!TabStop() || !isEnabled() || !isVisible() || btn == FFocusedButton)
        return;
    if (FFocusedButton) {
        FFocusedButton->setTimeBtnState(FFocusedButton->TimeBtnState() & ~tbFocusRect);
    }
    FFocusedButton = btn;
    // Without the focus only the choice is remembered; focusInEvent draws the mark later.
    if (hasFocus()) {
        FFocusedButton->setTimeBtnState(FFocusedButton->TimeBtnState() | tbFocusRect);
        FFocusedButton->update();
    }
}

void TSpinButton::keyPressEvent(QKeyEvent *event)
{
    // The handled keys are accepted even when the button is disabled and Click does nothing, so
    // they do not travel on to the parent.
    switch (event->key()) {
    case Qt::Key_Space:
        if (FFocusedButton)
            FFocusedButton->Click();
        break;
    case Qt::Key_Up:
        SetFocusBtn(FUpButton);
        FUpButton->Click();
        break;
    case Qt::Key_Down:
        SetFocusBtn(FDownButton);
        FDownButton->Click();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool TSpinButton::event(QEvent *event)
{
    // The arrow keys and Space are the spin button's own.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as a normal press instead of triggering
        // a shortcut bound to it.
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Space) {
            event->accept();
            return true;
        }
    }
    // The buttons follow an enabled or disabled parent (they are updated
    // before the spin button hears of it).
    if (event->type() == QEvent::EnabledChange)
        noteButtonsEnabled();
    return QWidget::event(event);
}

void TSpinButton::focusInEvent(QFocusEvent *event)
{
    if (FFocusedButton)
        FFocusedButton->setTimeBtnState(FFocusedButton->TimeBtnState() | tbFocusRect);
    QWidget::focusInEvent(event);
}

void TSpinButton::focusOutEvent(QFocusEvent *event)
{
    if (FFocusedButton)
        FFocusedButton->setTimeBtnState(FFocusedButton->TimeBtnState() & ~tbFocusRect);
    QWidget::focusOutEvent(event);
}

// ---------------------------------------------------------------------------
// TpmxSpinEdit

TpmxSpinEdit::TpmxSpinEdit(QWidget *parent) : QLineEdit(parent)
{
    FButton = new TSpinButton(this);
    FButton->resize(15, 17);
    FButton->show();
    // A press on the buttons then puts the focus into the edit.
    FButton->setFocusControl(this);
    FButton->OnUpClick = [this](QObject *s) { UpClick(s); };
    FButton->OnDownClick = [this](QObject *s) { DownClick(s); };
    // Set before the connection below, so the starting text reaches neither OnChange nor
    // noteValue.
    setText(QStringLiteral("0"));
    QObject::connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange();
        noteValue();
    });
    setMinimumHeight(GetMinHeight());
    placeButton();
}

TpmxSpinEdit::~TpmxSpinEdit()
{
    // The button goes with the edit; it must not call back into a half
    // destroyed edit.
    if (FButton) {
        FButton->OnUpClick = nullptr;
        FButton->OnDownClick = nullptr;
    }
    FButton = nullptr;
}

// The minimum is also what GetValue answers for text that is no number, so changing it can change
// the value: with empty text, going from 0 to 5 reports 5. The maximum has no such role. Neither
// setter rewrites the text.
void TpmxSpinEdit::setMinValue(int v)
{
    if (std::exchange(FMinValue, v) == v)
        return;
    Q_EMIT minValueChanged(v);
    noteValue();
}

void TpmxSpinEdit::setMaxValue(int v)
{
    if (std::exchange(FMaxValue, v) != v)
        Q_EMIT maxValueChanged(v);
}

void TpmxSpinEdit::setIncrement(int v)
{
    if (std::exchange(FIncrement, v) != v)
        Q_EMIT incrementChanged(v);
}

void TpmxSpinEdit::setEditorEnabled(bool v)
{
    if (std::exchange(FEditorEnabled, v) != v)
        Q_EMIT editorEnabledChanged(v);
}

void TpmxSpinEdit::setAutoSelect(bool v)
{
    if (std::exchange(FAutoSelect, v) != v)
        Q_EMIT autoSelectChanged(v);
}

// Signals only when the number differs from the last one reported, so a text change that leaves
// the number the same fires OnChange but not valueChanged.
void TpmxSpinEdit::noteValue()
{
    const int v = GetValue();
    if (std::exchange(FLastValue, v) != v)
        Q_EMIT valueChanged(v);
}

// The result is not limited to the range: with a maximum of 100, a typed 500 is answered as 500
// until the focus leaves.
int TpmxSpinEdit::GetValue() const
{
    int v = 0;
    if (TryStrToInt(text(), v))
        return v;
    return FMinValue;
}

void TpmxSpinEdit::SetValue(int v)
{
    setText(IntToStr(CheckValue(v)));
}

// Equal bounds mean no limits at all. With 1 and 10, a value of 15 becomes 10 and 0 becomes 1.
int TpmxSpinEdit::CheckValue(int v) const
{
    if (FMinValue == FMaxValue)
        return v;
    if (v < FMinValue)
        return FMinValue;
    if (v > FMaxValue)
        return FMaxValue;
    return v;
}

// Serves both the upper button and the up arrow. The sum is made in 64 bits, cut to int and then
// limited by SetValue: value 9, increment 3 and maximum 10 give 12 and then 10. A read-only edit
// only beeps.
void TpmxSpinEdit::UpClick(QObject *)
{
    if (isReadOnly())
        MessageBeep();
    else
        SetValue(clampToInt(static_cast<long long>(GetValue()) + FIncrement));
}

void TpmxSpinEdit::DownClick(QObject *)
{
    if (isReadOnly())
        MessageBeep();
    else
        SetValue(clampToInt(static_cast<long long>(GetValue()) - FIncrement));
}

bool TpmxSpinEdit::IsValidChar(QChar Key) const
{
    const char16_t k = Key.unicode();
    if (k > 255)
        return false;
    // Control characters pass, apart from carriage return, so that Backspace and Esc get through.
    // With the editor off, printable characters and Backspace (8) are refused as well.
    bool valid = Key == QLatin1Char('+') || Key == QLatin1Char('-') || (k >= u'0' && k <= u'9') ||
                 Key == FormatSettings().DecimalSeparator || (k < 32 && k != 13);
    if (!FEditorEnabled && valid && (k >= 32 || k == 8 || k == 46))
        valid = false;
    return valid;
}

bool TpmxSpinEdit::mayPasteOrCut() const
{
    return FEditorEnabled && !isReadOnly();
}

void TpmxSpinEdit::keyPressEvent(QKeyEvent *event)
{
    // Handled first, because the character check further down skips keys pressed with Ctrl and
    // would let a paste through with the editor off.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        if (mayPasteOrCut())
            QLineEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }
    // Key down first: the arrows step the value, then the application's
    // handler sees the key.
    const TVirtualKey vk = TranslateQtKey(event->key(), event->modifiers());
    int key = vk.Key;
    if (key == VK_UP)
        UpClick(this);
    else if (key == VK_DOWN)
        DownClick(this);
    // key may be cleared by the handler while vk.Key keeps the original. A key set to 0 ends the
    // handling here; the arrows end here in any case, as they have already stepped the value.
    if (key != 0 && OnKeyDown)
        OnKeyDown(key, vk.Shift);
    if (vk.Key == VK_UP || vk.Key == VK_DOWN || (vk.Key != 0 && key == 0)) {
        event->accept();
        return;
    }
    // With the editor off the Delete key may not change the text either.
    if (vk.Key == VK_DELETE && !FEditorEnabled) {
        MessageBeep();
        event->accept();
        return;
    }
    // Then the character.
    const QString t = event->text();
    // Only the first character is checked. Keys with Ctrl or Alt skip the check, so that shortcuts
    // such as copy reach the line edit.
    if (!t.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c = t.at(0);
        if (!IsValidChar(c)) {
            MessageBeep();
            event->accept();
            return;
        }
        if (c.unicode() == 27) {
            // An edit keeps Esc to itself.
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

bool TpmxSpinEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) {
            // Keeps shortcuts bound to the arrows from taking them before keyPressEvent can step
            // the value.
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::FontChange) {
        const bool r = QLineEdit::event(event);
        // The minimum height is computed from the font, so it has to follow each font change.
        setMinimumHeight(GetMinHeight());
        return r;
    }
    return QLineEdit::event(event);
}

void TpmxSpinEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    const bool may = mayPasteOrCut();
    // Entries are only ever switched off here: one that Qt has already disabled, such as cut
    // without a selection, stays disabled.
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String("edit-paste") || a->objectName() == QLatin1String("edit-cut"))
            a->setEnabled(a->isEnabled() && may);
    // popup returns at once, so the menu must delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TpmxSpinEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // On a mouse click the selection is left out, since the press is about to place the cursor.
    if (FAutoSelect && !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
    if (OnEnter)
        OnEnter();
}

void TpmxSpinEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A popup (the context menu) or another window taking the focus is not
    // leaving the control.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // OnExit runs before the correction, so its handler still reads the number as typed. After it,
    // a 500 with a maximum of 100 is rewritten as 100.
    if (OnExit)
        OnExit();
    const int v = GetValue();
    if (CheckValue(v) != v)
        SetValue(v);
}

// Adds to the font's height a quarter of the smaller of the two heights and 6 pixels for the
// borders: 20 here and 16 for the application font give 20 + 4 + 4 + 2 = 30.
int TpmxSpinEdit::GetMinHeight() const
{
    const int s = QFontMetrics(QApplication::font()).height();
    const int f = fontMetrics().height();
    constexpr int borderHeight = 1;
    return f + std::min(s, f) / 4 + 4 * borderHeight + 2;
}

void TpmxSpinEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeButton();
}

// Keeps the button's width and gives it the full height at the right edge: in an edit 100 wide, a
// 15 wide button stands at x 85 and the right text margin is 17.
void TpmxSpinEdit::placeButton()
{
    if (!FButton)
        return;
    FButton->setGeometry(width() - FButton->width(), 0, FButton->width(), height());
    // The text stops short of the buttons.
    setTextMargins(0, 0, FButton->width() + 2, 0);
}

namespace pmxSpin {

void Register()
{
    pmxRegisterComponent<TpmxSpinEdit>(QStringLiteral("Tarveno"), QStringLiteral("TpmxSpinEdit"), QStringLiteral("pmxSpin.h"));
}

} // namespace pmxSpin
