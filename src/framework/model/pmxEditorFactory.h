#pragma once

#include "tarveno_export.h"
// Editing controls are Qt widgets made on the widgets side. As an item
// delegate is asked for an editor, an element says what it edits: the kind
// of control and how it is made (TPMXEditorRequest), the value it shows with
// its bounds, items and look (TPMXEditorValue). The editor factory makes the
// control (TPMXEditorControl), which shows that value and gives back what
// the user entered. The core names widget classes only (they are declared,
// never defined here) and reaches widgets through these interfaces alone.
//
// One factory serves the process, as the message service does (user
// interface thread only): the chart controls install the widgets' factory
// when they are made, unless one is installed already
// (pmxInstallWidgetEditors, pmxWidgetEditors.h); a test installs its own.
// Without a factory nothing is edited in place: a plan loads, draws and
// saves as it does without a display.
//
// OWNERSHIP: a control belongs to whoever asked for it (a column's type, a
// text bar, a type editor, a filter area) and frees its widget with itself,
// unless Qt freed the widget first with a parent it was given. A watch
// belongs to its editor.

#include "Canvas.h"
#include "Color.h"
#include "DateTime.h"
#include "Dialogs.h"
#include "Geometry.h"

#include <QChar>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TpmxSpinEdit;
class TPMXTypeEditor;

// The kinds of editing control.
enum TPMXEditorKind {
    ekLine,          // a line edit
    ekMultiLine,     // a plain-text edit; its lines are joined by LF
    ekSpin,          // the spin edit: a whole number within bounds
    ekCurrency,      // a line edit with an input mask of digits
    ekDateTime,      // a date picker and a time picker on a panel
    ekCombo,         // a drop-down list of texts
    ekPictureCombo,  // a drop-down list of texts with a picture each
    ekButtonEdit,    // a line edit and a "..." button on a panel
    ekPropertyValue, // the property sheet's: a disabled text, maybe a "..." button
    ekCheckList,     // a list of texts with a check box each
    ekWidget         // a widget made elsewhere (pmxEditorFactory()->adoptEditor)
};

// How a control is made.
struct TARVENO_EXPORT TPMXEditorRequest {
    explicit TPMXEditorRequest(TPMXEditorKind kind = ekLine) : Kind(kind) {}

    TPMXEditorKind Kind;
    // The widget's object name (the property sheet names its controls after
    // their properties).
    QString Name;
    // Currency: the input mask, in Qt's notation.
    QString Format;
    // Line, multi-line: drawn with a frame.
    bool Frame = true;
    // Multi-line: with a horizontal scroll bar when a line is longer.
    bool HorizontalScrollBar = true;
    // Line: takes input (else read only); combos: takes free text besides
    // the items.
    bool Editable = true;
    // Property value: with a "..." button.
    bool Button = true;
};

// The look of a control: its background and its font with the font's
// colour for the text.
struct TARVENO_EXPORT TPMXEditorLook {
    tarveno::TColor Color = tarveno::clWhite;
    // The background colour for the window behind the text too.
    bool Window = true;
    std::optional<tarveno::TFont> Font;
};

// What a control shows and what it holds. Which fields count depends on the
// kind; the others are left alone.
struct TARVENO_EXPORT TPMXEditorValue {
    // Line, multi-line, combos, button edit, property value: the text.
    // Currency: the digits to fill the mask with; read back, the text shown
    // with the mask's literals.
    QString Text;
    // Spin: the number and its bounds (Min = Max: none); read back, the
    // number within the bounds.
    int Number = 0;
    int Min = 0;
    int Max = 0;
    // Date-time: the day and the time of day; with NoTime only the day
    // shows. The pickers show them in these formats (FormatDateTime's
    // letters, written with the format settings' separators); empty:
    // "dd.mm.yyyy" and "hh:nn:ss".
    tarveno::TDateTime Date = 0;
    tarveno::TDateTime Time = 0;
    bool NoTime = false;
    QString DateFormat;
    QString TimeFormat;
    // Combos, check list: the items; picture combo: a picture an item (a
    // null image: none); check list: a mark an item.
    QStringList Items;
    std::vector<QImage> Pictures;
    std::vector<bool> Checks;
    // Combos: the item chosen (-1: none). Read back from a picture combo:
    // -1 unless the text shown is the chosen item's caption.
    int ItemIndex = -1;
    // None: the look stays as it is.
    std::optional<TPMXEditorLook> Look;
};

// Where a watched control's key presses and exits go (pmxObjectEditor.h
// describes them).
struct TARVENO_EXPORT TPMXEditorHandlers {
    // Whether a key is swallowed after KeyPress (Enter is 13, Esc 27).
    std::function<bool(QChar key)> Consumes;
    // A key pressed in a watched control; clearing it swallows it.
    std::function<void(QWidget *Sender, QChar &Key)> KeyPress;
    // The focus left a watched control.
    std::function<void(QWidget *Sender)> Exit;
};

// Turns the Qt events of watched controls into the handlers. Freeing the
// watch ends the calls, and is safe inside a handler.
class TARVENO_EXPORT TPMXEditorWatch {
public:
    virtual ~TPMXEditorWatch();
    // keys: key presses in `control` or a widget inside it go to KeyPress,
    // Enter and Return as 13, Esc as 27, other keys as their first
    // character (keys without a text pass); only the first watched widget
    // on the key's way handles it. exits: the focus leaving `control` and
    // the widgets inside it for a widget outside calls Exit(control), but
    // not for the control's own popup or another window, nor moving between
    // its children.
    virtual void watch(QWidget *control, bool keys, bool exits) = 0;
};

// One editing control.
class TARVENO_EXPORT TPMXEditorControl {
public:
    TPMXEditorControl() = default;
    virtual ~TPMXEditorControl();
    TPMXEditorControl(const TPMXEditorControl &) = delete;
    TPMXEditorControl &operator=(const TPMXEditorControl &) = delete;

    virtual TPMXEditorKind kind() const = 0;
    // The whole control (the panel of the kinds made of several widgets);
    // nullptr once Qt freed it. object() is the same as a QObject.
    virtual QWidget *widget() const = 0;
    virtual QObject *object() const = 0;
    // The widget that takes the text: the line edit of a button edit, else
    // the control.
    virtual QWidget *textWidget() const;
    // The control's parts by their classes; nullptr for a part the kind has
    // not (and once Qt freed it).
    virtual QLineEdit *lineEdit() const;
    virtual QPlainTextEdit *plainTextEdit() const;
    virtual QComboBox *comboBox() const;
    virtual QDateTimeEdit *dateEdit() const;
    virtual QDateTimeEdit *timeEdit() const;
    virtual TpmxSpinEdit *spinEdit() const;
    virtual QPushButton *button() const;

    // Shows `value` (date-time: the pickers laid out in the control, the
    // time picker shown only without NoTime).
    virtual void setValue(const TPMXEditorValue &value) = 0;
    // What the control holds now.
    virtual TPMXEditorValue value() const = 0;
    // Line: takes input or is read only; combos: takes free text or only
    // the items.
    virtual void setEditable(bool editable);
    // Picture combo: chooses item `index` while the control is visible
    // (nothing for an index outside the items).
    virtual void selectItem(int index);

    // A parent other than the control's own (none: kept) takes it.
    virtual void setParentWidget(QWidget *parent) = 0;
    // Bounds in the parent's coordinates.
    virtual void setBounds(const tarveno::TRect &bounds) = 0;
    virtual tarveno::TRect bounds() const = 0;
    // Shows and raises the control (button edit: its parts laid out in it).
    virtual void show() = 0;
    // Hides the control and its parts.
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    virtual bool isHidden() const = 0;
    virtual void repaint() = 0;
    // Takes the focus for editing, the caret after the text (date-time: the
    // date picker, then the time picker when it shows).
    virtual void focus() = 0;
    // Watches the parts the kind is edited with: keys and exits on the
    // control, except a button edit (keys on its line edit, exits on the
    // panel), a date-time control (keys on each picker shown, exits on the
    // panel) and the spin edit (exits only: Enter and Esc are its own).
    virtual void watchWith(TPMXEditorWatch &watch) = 0;

    // A press on the control's button (button edit, property value).
    std::function<void()> OnButtonClick;
    // A check mark the user changed (check list).
    std::function<void()> OnChange;
};

// The property sheet of a list of type editors (pmxObjectEditor.h). The
// type editors' controls go into the sheet and hold the values entered
// until the editors store them: the sheet lives until then.
class TARVENO_EXPORT TPMXPropertySheet {
public:
    virtual ~TPMXPropertySheet();
    // Shows the sheet modally: its modal result.
    virtual tarveno::TModalResult execute() = 0;
};

class TARVENO_EXPORT TPMXEditorFactory {
public:
    virtual ~TPMXEditorFactory();
    // A new hidden control without parent; none when no widget can be made
    // (no QApplication).
    virtual std::unique_ptr<TPMXEditorControl> createEditor(const TPMXEditorRequest &request) = 0;
    // `widget` (not none), made elsewhere, as a control of kind ekWidget:
    // placed, shown, hidden and watched like the others; it shows only a
    // look. The control takes the widget.
    virtual std::unique_ptr<TPMXEditorControl> adoptEditor(QWidget *widget) = 0;
    // A watch reporting to `handlers`.
    virtual std::unique_ptr<TPMXEditorWatch> createWatch(TPMXEditorHandlers handlers) = 0;
    // Whether `widget` is visible (none: false).
    virtual bool isVisible(const QWidget *widget) const = 0;
    // The property sheet of `editors`, in their order (the caller keeps
    // them, and they must outlive the sheet); none when no widget can be
    // made.
    virtual std::unique_ptr<TPMXPropertySheet> createPropertySheet(const std::vector<TPMXTypeEditor *> &editors) = 0;
};

// The installed factory; none before one is installed.
TARVENO_EXPORT TPMXEditorFactory *pmxEditorFactory();
// Installs `factory` (not owned; none uninstalls) and answers the one
// installed before.
TARVENO_EXPORT TPMXEditorFactory *pmxSetEditorFactory(TPMXEditorFactory *factory);
