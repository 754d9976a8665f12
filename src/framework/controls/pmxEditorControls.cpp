/*
 * Builds the widgets that edit a value in place and wraps them in controls that carry a
 * TPMXEditorValue into the widget and read it back. pmxCreateEditorControl() picks the wrapper by
 * the kind in the request; the wrapper's constructor makes a hidden widget and hands it to the
 * base class. From then on setValue() fills the widget, focus() places the caret and value()
 * collects what the user left. Widgets are held in QPointers, so a control whose widget has been
 * destroyed does nothing or returns a default value. The panels with several children have an
 * order to keep: their size must be set before the children are laid out, in setValue() for the
 * date and time panel and in show() for the button edit.
 */
#include "pmxEditorControls.h"

#include "Conversions.h"
#include "DateTime.h"
#include "pmxFilterCheckList.h"
#include "pmxSpin.h"
#include "pmxTreeDateTimeCell.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <algorithm>

using namespace tarveno;

// Typed text comes from the line edit and may match no item in the list. A null combo gives an
// empty string, just as a combo with nothing chosen does.
QString pmxComboText(const QComboBox *combo)
{
    if (!combo)
        return QString();
    if (combo->isEditable() && combo->lineEdit())
        return combo->lineEdit()->text();
    return combo->currentText();
}

namespace {

// Called inside the constructors' initialiser lists, so the widget already has its name and is
// hidden when the base class receives it. Returns the same pointer for that reason.
template <class W>
W *hiddenWidget(W *w, const TPMXEditorRequest &request)
{
    if (!request.Name.isEmpty())
        w->setObjectName(request.Name);
    // An explicit hide also keeps the widget hidden when it is later given a parent and that
    // parent is shown.
    w->hide();
    return w;
}

// ---------------------------------------------------------------------------
// A line edit; the currency kind masks it.

class TLineControl : public TPMXWidgetControl {
public:
    // The base is initialised before FEdit, so widget() already holds the QLineEdit made here and
    // the static_cast is exact. The other controls below rely on the same order.
    explicit TLineControl(const TPMXEditorRequest &request)
        : TPMXWidgetControl(hiddenWidget(new QLineEdit(), request), request.Kind), FEdit(static_cast<QLineEdit *>(widget()))
    {
        FEdit->setFrame(request.Frame);
        FEdit->setReadOnly(!request.Editable);
        // The mask has to be in place before setValue(), because QLineEdit fits a text to its mask
        // when the text is set.
        if (request.Kind == ekCurrency)
            FEdit->setInputMask(request.Format);
    }
    QLineEdit *lineEdit() const override { return FEdit.data(); }
    void setValue(const TPMXEditorValue &value) override
    {
        if (!FEdit)
            return;
        FEdit->setText(value.Text);
        TPMXWidgetControl::setValue(value);
    }
    TPMXEditorValue value() const override
    {
        TPMXEditorValue v;
        // With a mask, text() drops the blanks while displayText() keeps them: under the mask
        // 999.99 a lone 1 reads "1." from text() but fills all six positions in displayText(). The
        // currency value keeps the full form.
        if (FEdit)
            v.Text = FKind == ekCurrency ? FEdit->displayText() : FEdit->text();
        return v;
    }
    void setEditable(bool editable) override
    {
        if (FEdit)
            FEdit->setReadOnly(!editable);
    }
    void focus() override
    {
        if (!FEdit)
            return;
        FEdit->setFocus(Qt::OtherFocusReason);
        // A mask's literals count: the caret goes after the whole text shown.
        const QString shown = FKind == ekCurrency ? FEdit->displayText() : FEdit->text();
        // For that lone 1 under 999.99 the caret goes to position 6; counting text() would put it
        // at 2.
        FEdit->setCursorPosition(int(shown.size()));
        // The blank an empty cell shows is selected, so that what the user
        // types replaces it instead of following it.
        if (shown == QLatin1String(" "))
            FEdit->selectAll();
    }

private:
    QPointer<QLineEdit> FEdit;
};

// ---------------------------------------------------------------------------

class TMultiLineControl : public TPMXWidgetControl {
public:
    explicit TMultiLineControl(const TPMXEditorRequest &request)
        : TPMXWidgetControl(hiddenWidget(new QPlainTextEdit(), request), request.Kind),
          FMemo(static_cast<QPlainTextEdit *>(widget()))
    {
        if (!request.Frame)
            FMemo->setFrameShape(QFrame::NoFrame);
        // The policy is changed just when no bar is wanted; otherwise Qt's default stays and the
        // bar appears as needed.
        if (!request.HorizontalScrollBar)
            FMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    QPlainTextEdit *plainTextEdit() const override { return FMemo.data(); }
    void setValue(const TPMXEditorValue &value) override
    {
        if (!FMemo)
            return;
        FMemo->setPlainText(value.Text);
        TPMXWidgetControl::setValue(value);
    }
    TPMXEditorValue value() const override
    {
        TPMXEditorValue v;
        // Lines come back joined by line feeds, so the text can span several lines.
        if (FMemo)
            v.Text = FMemo->toPlainText();
        return v;
    }
    void focus() override
    {
        if (!FMemo)
            return;
        FMemo->setFocus(Qt::OtherFocusReason);
        // Goes to the end of the last line of the document, not the end of the current line.
        FMemo->moveCursor(QTextCursor::End);
    }

private:
    QPointer<QPlainTextEdit> FMemo;
};

// ---------------------------------------------------------------------------

class TSpinControl : public TPMXWidgetControl {
public:
    explicit TSpinControl(const TPMXEditorRequest &request)
        : TPMXWidgetControl(hiddenWidget(new TpmxSpinEdit(), request), request.Kind),
          FSpin(static_cast<TpmxSpinEdit *>(widget()))
    {
    }
    TpmxSpinEdit *spinEdit() const override { return FSpin.data(); }
    void setValue(const TPMXEditorValue &value) override
    {
        if (!FSpin)
            return;
        // The bounds first, so that the number is not held to the bounds of
        // the edit before.
        FSpin->setMinValue(value.Min);
        FSpin->setMaxValue(value.Max);
        // If the old bounds were 0 to 10 and the new ones 0 to 100, a new number 50 set before
        // them could be cut to 10.
        FSpin->SetValue(value.Number);
        TPMXWidgetControl::setValue(value);
    }
    TPMXEditorValue value() const override
    {
        TPMXEditorValue v;
        if (FSpin) {
            // Within the bounds, as the spin edit shows it after exit.
            v.Number = FSpin->CheckValue(FSpin->GetValue());
            // The bounds travel back with the number, so the result describes the same range that
            // setValue() was given.
            v.Min = FSpin->MinValue();
            v.Max = FSpin->MaxValue();
        }
        return v;
    }
    // Only leaving the spin edit ends editing: Enter and Esc are its own.
    void watchWith(TPMXEditorWatch &watch) override { watch.watch(widget(), false, true); }

private:
    QPointer<TpmxSpinEdit> FSpin;
};

// ---------------------------------------------------------------------------

class TComboControl : public TPMXWidgetControl {
public:
    explicit TComboControl(const TPMXEditorRequest &request)
        : TPMXWidgetControl(hiddenWidget(new QComboBox(), request), request.Kind),
          FCombo(static_cast<QComboBox *>(widget()))
    {
        // FCombo is already set by the initialiser list, and a virtual call in a constructor runs
        // this class's own version.
        setEditable(request.Editable);
    }
    QComboBox *comboBox() const override { return FCombo.data(); }
    // Qt creates the combo's line edit when editing is switched on and deletes it when it is
    // switched off, so a pointer to it must not be kept across this call.
    void setEditable(bool editable) override
    {
        if (!FCombo)
            return;
        FCombo->setEditable(editable);
        // A typed text is the cell's, never a new item.
        FCombo->setInsertPolicy(QComboBox::NoInsert);
    }
    void setValue(const TPMXEditorValue &value) override
    {
        if (!FCombo)
            return;
        // The items first: clearing the list would clear the text again.
        FCombo->clear();
        for (int i = 0; i < int(value.Items.size()); ++i) {
            // Pictures may be shorter than Items or hold null images. With three items and two
            // pictures, the third item is added as text alone.
            const bool picture = FKind == ekPictureCombo && std::size_t(i) < value.Pictures.size() &&
                                 !value.Pictures[std::size_t(i)].isNull();
            if (picture)
                FCombo->addItem(QIcon(QPixmap::fromImage(value.Pictures[std::size_t(i)])), value.Items.at(i));
            else
                FCombo->addItem(value.Items.at(i));
        }
        // Adding the first item to an empty combo makes it the current one, so the index is set
        // after the loop; -1 then takes that choice away again.
        FCombo->setCurrentIndex(value.ItemIndex);
        // Comes after setCurrentIndex(), which would overwrite the text with the item's. Without
        // editing, ItemIndex alone decides what shows and value.Text is not used.
        if (FCombo->isEditable())
            FCombo->setEditText(value.Text);
        TPMXWidgetControl::setValue(value);
    }
    TPMXEditorValue value() const override
    {
        TPMXEditorValue v;
        if (!FCombo)
            return v;
        v.Text = pmxComboText(FCombo);
        for (int i = 0; i < FCombo->count(); ++i)
            v.Items.append(FCombo->itemText(i));
        // A typed text leaves the chosen item out.
        const int i = FCombo->currentIndex();
        // With "Low" and "High" and index 1 chosen, typing "Highest" can leave the current index
        // at 1; the texts differ, so the result is -1. The list is not searched, so among items
        // with equal texts the current one is reported.
        v.ItemIndex = i >= 0 && FCombo->itemText(i) == v.Text ? i : -1;
        return v;
    }
    // Ignored while the combo is not visible or when the index is out of range, so -1 does not
    // clear the choice here.
    void selectItem(int index) override
    {
        if (FCombo && FCombo->isVisible() && index >= 0 && index < FCombo->count())
            FCombo->setCurrentIndex(index);
    }
    void focus() override
    {
        if (!FCombo)
            return;
        FCombo->setFocus(Qt::OtherFocusReason);
        // lineEdit() is null when the combo is not editable, and then there is no caret to place.
        if (QLineEdit *le = FCombo->lineEdit())
            le->setCursorPosition(int(le->text().size()));
    }

private:
    QPointer<QComboBox> FCombo;
};

// ---------------------------------------------------------------------------

class TDateTimeControl : public TPMXWidgetControl {
public:
    // The panel is the control's widget and the parent of both pickers, so deleting it deletes
    // them and clears FDate and FTime.
    explicit TDateTimeControl(const TPMXEditorRequest &request) : TPMXWidgetControl(hiddenWidget(new QWidget(), request), request.Kind)
    {
        widget()->setAutoFillBackground(true);
        FDate = new QDateTimeEdit(widget());
        FDate->setCalendarPopup(true);
        FDate->hide();
        FTime = new QDateTimeEdit(widget());
        FTime->hide();
    }
    QDateTimeEdit *dateEdit() const override { return FDate.data(); }
    QDateTimeEdit *timeEdit() const override { return FTime.data(); }
    void setValue(const TPMXEditorValue &value) override
    {
        QWidget *panel = widget();
        if (!panel || !FDate || !FTime)
            return;
        // Stored first because layOut() reads it. focus() and watchWith() go by it too, so they
        // should follow setValue() for the value being edited.
        FNoTime = value.NoTime;
        FDate->setDisplayFormat(qtFormat(value.DateFormat, QStringLiteral("dd.mm.yyyy")));
        FTime->setDisplayFormat(qtFormat(value.TimeFormat, QStringLiteral("hh:nn:ss")));
        TPMXWidgetControl::setValue(value);
        // The look first: the pickers are measured in their font.
        pmxApplyEditorLook(FDate, value.Look);
        pmxApplyEditorLook(FTime, value.Look);
        // Uses the panel's present position and width, so the panel must have its place before
        // setValue() is called. It also needs the formats and the font set above, since both
        // change the pickers' size hints.
        layOut();
        FDate->setDateTime(pmxToQDateTime(value.Date));
        FDate->show();
        if (!FNoTime) {
            FTime->setDateTime(pmxToQDateTime(value.Time));
            FTime->show();
        } else {
            FTime->hide();
        }
    }
    TPMXEditorValue value() const override
    {
        TPMXEditorValue v;
        v.NoTime = FNoTime;
        // If either picker is gone, the result carries NoTime and leaves both Date and Time at
        // their defaults.
        if (!FDate || !FTime)
            return v;
        // The time of day is set to midnight, so that Date holds the day alone and the time goes
        // into Time.
        v.Date = pmxFromQDateTime(QDateTime(FDate->date(), QTime(0, 0)));
        const QTime t = FTime->time();
        // Runs for a date-only value as well, reading the hidden picker that setValue() did not
        // refresh. NoTime tells whether Time counts.
        TryEncodeTime(t.hour(), t.minute(), t.second(), t.msec(), v.Time);
        return v;
    }
    // The pickers are hidden one by one, so showing the panel again does not bring them back;
    // setValue() does.
    void hide() override
    {
        if (FDate)
            FDate->hide();
        if (FTime)
            FTime->hide();
        TPMXWidgetControl::hide();
    }
    void focus() override
    {
        if (FDate)
            FDate->setFocus(Qt::OtherFocusReason);
        // Asked after the date picker, so the time picker ends up with the focus when it is in
        // use.
        if (FTime && !FNoTime)
            FTime->setFocus(Qt::OtherFocusReason);
    }
    void watchWith(TPMXEditorWatch &watch) override
    {
        // The flags are those of TSpinControl: the first is for Enter and Esc, the second for
        // leaving. Leaving is watched on the panel, the keys on the pickers, which hold the focus.
        watch.watch(widget(), false, true);
        watch.watch(FDate, true, false);
        if (!FNoTime)
            watch.watch(FTime, true, false);
    }

private:
    // Qt writes months as MM and minutes as mm, while the formats here use mm and nn, so they must
    // be converted before a picker gets them. An empty format takes the fallback, which is
    // converted in the same way.
    static QString qtFormat(const QString &format, const QString &fallback)
    {
        return QtDateTimeFormat(format.isEmpty() ? fallback : format, FormatSettings());
    }
    // The date picker takes the panel, or its left half beside the time
    // picker. A panel too narrow for the pickers' texts (a narrow column)
    // grows to the right, or to the left where the chart control ends, so
    // that the whole date and time show.
    void layOut()
    {
        QWidget *panel = widget();
        int w = panel->width();
        const int h = panel->height();
        const int date = FDate->sizeHint().width();
        // Both halves are equally wide, so the wider picker counts twice: hints of 110 and 90 need
        // 220, not 200.
        const int needed = FNoTime ? date : 2 * std::max(date, FTime->sizeHint().width());
        if (w < needed) {
            int left = panel->x();
            // With x at 200, a parent 300 wide and 220 needed, the panel moves left to 80. If the
            // parent is only 150 wide, the bound is -70 and the panel starts at 0, running past
            // the right edge.
            if (const QWidget *parent = panel->parentWidget())
                left = std::max(0, std::min(left, parent->width() - needed));
            panel->setGeometry(left, panel->y(), needed, h);
            w = needed;
        }
        FDate->setGeometry(0, 0, w, h);
        if (!FNoTime) {
            // Integer halves: a width of 221 gives two pickers of 110 and leaves one pixel free at
            // the right.
            FTime->setGeometry(w / 2, 0, w / 2, h);
            FDate->resize(w / 2, h);
        }
    }

    QPointer<QDateTimeEdit> FDate;
    QPointer<QDateTimeEdit> FTime;
    bool FNoTime = false;
};

// ---------------------------------------------------------------------------
// The panels with a "..." button: the cells' button edit (laid out when it
// shows) and the property sheet's value (in a row).

class TButtonPanelControl : public TPMXWidgetControl {
public:
    // A property value is arranged by a layout and may have no button. A button edit has no
    // layout: its children stay hidden until show() places them.
    explicit TButtonPanelControl(const TPMXEditorRequest &request) : TPMXWidgetControl(hiddenWidget(new QWidget(), request), request.Kind)
    {
        QWidget *panel = widget();
        FEdit = new QLineEdit(panel);
        if (request.Kind == ekPropertyValue) {
            FEdit->setFrame(request.Frame);
            FEdit->setReadOnly(!request.Editable);
            // Nothing in this class enables the edit again; it can be reached through lineEdit().
            FEdit->setEnabled(false);
            auto *layout = new QHBoxLayout(panel);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            // The stretch of 1 gives the edit the width the button leaves: 85 of 100 pixels beside
            // a button of 15.
            layout->addWidget(FEdit, 1);
            if (request.Button) {
                FButton = new QPushButton(QStringLiteral("..."), panel);
                FButton->setFixedWidth(15);
                layout->addWidget(FButton);
            }
        } else {
            panel->setAutoFillBackground(true);
            FEdit->hide();
            FButton = new QPushButton(QStringLiteral("..."), panel);
            FButton->hide();
        }
        // FButton is null for a property value requested without a button. OnButtonClick is read
        // at each click, so it may be set later, and an empty one is ignored. The lambda holds
        // this, so the control must live as long as the button can be clicked.
        if (FButton)
            QObject::connect(FButton, &QPushButton::clicked, panel, [this] {
                // A copy: the handler may replace itself.
                if (const std::function<void()> click = OnButtonClick)
                    click();
            });
    }
    QWidget *textWidget() const override { return FEdit.data(); }
    QLineEdit *lineEdit() const override { return FEdit.data(); }
    QPushButton *button() const override { return FButton.data(); }
    void setValue(const TPMXEditorValue &value) override
    {
        if (!FEdit)
            return;
        TPMXWidgetControl::setValue(value);
        FEdit->setText(value.Text);
        // The base class was given the panel as its widget, so the edit inside gets the look here.
        pmxApplyEditorLook(FEdit, value.Look);
    }
    TPMXEditorValue value() const override
    {
        TPMXEditorValue v;
        if (FEdit)
            v.Text = FEdit->text();
        return v;
    }
    void show() override
    {
        TPMXWidgetControl::show();
        // A property value is left to its layout.
        if (FKind != ekButtonEdit || !widget() || !FEdit || !FButton)
            return;
        // The size is read once, so the panel must have its final size before show(); a later
        // resize does not move the children. A panel 120 wide gives the edit 100 and puts the
        // button at 100.
        const int w = widget()->width();
        const int h = widget()->height();
        FEdit->setGeometry(0, 0, w - 20, h);
        FButton->setGeometry(w - 20, 0, 20, h);
        FEdit->show();
        FButton->show();
    }
    void hide() override
    {
        TPMXWidgetControl::hide();
        // The children of a property value are not hidden themselves, so they appear again
        // together with the panel.
        if (FKind != ekButtonEdit)
            return;
        if (FEdit)
            FEdit->hide();
        if (FButton)
            FButton->hide();
    }
    void focus() override
    {
        if (!FEdit)
            return;
        FEdit->setFocus(Qt::OtherFocusReason);
        FEdit->setCursorPosition(int(FEdit->text().size()));
    }
    void watchWith(TPMXEditorWatch &watch) override
    {
        // Leaving is watched on the panel and the keys on the edit; the button is not watched
        // itself.
        watch.watch(widget(), false, true);
        watch.watch(FEdit, true, false);
    }

private:
    QPointer<QLineEdit> FEdit;
    QPointer<QPushButton> FButton;
};

// ---------------------------------------------------------------------------

class TCheckListControl : public TPMXWidgetControl {
public:
    explicit TCheckListControl(const TPMXEditorRequest &request)
        : TPMXWidgetControl(hiddenWidget(new TPMXFilterCheckList(), request), request.Kind),
          FList(static_cast<TPMXFilterCheckList *>(widget()))
    {
        // The handler is copied before the call for the same reason as OnButtonClick: it may
        // replace itself while it runs.
        QObject::connect(FList, &TPMXFilterCheckList::checksChanged, FList, [this] {
            if (const std::function<void()> change = OnChange)
                change();
        });
    }
    void setValue(const TPMXEditorValue &value) override
    {
        if (FList)
            FList->setItems(value.Items, value.Checks);
        TPMXWidgetControl::setValue(value);
    }
    TPMXEditorValue value() const override
    {
        TPMXEditorValue v;
        if (FList) {
            // Items and checks are both read from the list, so the result reflects what the user
            // ticked since setValue().
            v.Items = FList->items();
            v.Checks = FList->checks();
        }
        return v;
    }

private:
    QPointer<TPMXFilterCheckList> FList;
};

} // namespace

// The caller owns the control returned and must expect null. Kinds that share a class are told
// apart inside it by the kind passed to the base.
std::unique_ptr<TPMXEditorControl> pmxCreateEditorControl(const TPMXEditorRequest &request)
{
    switch (request.Kind) {
    case ekLine:
    case ekCurrency: return std::make_unique<TLineControl>(request);
    case ekMultiLine: return std::make_unique<TMultiLineControl>(request);
    case ekSpin: return std::make_unique<TSpinControl>(request);
    case ekCombo:
    case ekPictureCombo: return std::make_unique<TComboControl>(request);
    case ekDateTime: return std::make_unique<TDateTimeControl>(request);
    case ekButtonEdit:
    case ekPropertyValue: return std::make_unique<TButtonPanelControl>(request);
    case ekCheckList: return std::make_unique<TCheckListControl>(request);
    // This kind gets no control here and falls through to the null result.
    case ekWidget: break;
    }
    return nullptr;
}
