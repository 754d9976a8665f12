#pragma once

#include "tarveno_export.h"
// The property sheet of the object editor: a names box and a values box side
// by side in a vertically scrolling box, OK and Cancel below. The sheet only
// lays itself out; what the boxes show and which editing control lies over a
// line is decided by the object editor's drawer.
//
// Sheets are made by CreateObjectEditorForm through a replaceable factory,
// and shown with the virtual ShowModal, so that a test can answer a sheet
// without a modal loop. The font dialog of the sheet's font editor goes
// through a replaceable function for the same reason (pmxFontDialog.h).

#include "Dialogs.h"
#include "pmxFontDialog.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class QScrollArea;
class QSplitter;

// A box that leaves its painting and mouse presses to handlers (the drawer).
class TARVENO_EXPORT TPMXPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPMXPaintBox(QWidget *parent = nullptr);

    std::function<void(TPMXPaintBox *Sender, QPainter &painter)> OnPaint;
    // Client coordinates of the press.
    std::function<void(TPMXPaintBox *Sender, int x, int y)> OnMouseDown;
    // Fired after the box changed its size (the splitter moved, the sheet
    // was resized), so that a control laid over the box can follow.
    std::function<void(TPMXPaintBox *Sender)> OnResize;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

class TARVENO_EXPORT TPMXObjectEditorForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int FormWidth = 308;
    static constexpr int FormHeight = 478;
    static constexpr int PanelHeight = 38;
    static constexpr int NamesWidth = 105;
    static constexpr int SplitterWidth = 3;

    explicit TPMXObjectEditorForm(QWidget *parent = nullptr);
    ~TPMXObjectEditorForm() override;

    // Shows the sheet modally: mrOk for OK, mrCancel for Cancel, Esc or
    // closing the window.
    virtual tarveno::TModalResult ShowModal();

    // Height of both paint boxes (the scrolled content).
    void SetBoxHeight(int height);
    // Places the buttons: OK at the panel's client width div 2 - its width
    // - 15, Cancel at the panel's client width div 2 + 15.
    void FormResize();
    // The widget that the editing controls are placed on: the scrolled
    // content that holds the splitter with both boxes.
    QWidget *ControlParent() const;

    QScrollArea *sbObjectEditor = nullptr;
    TPMXPaintBox *pbNames = nullptr;
    QSplitter *Splitter = nullptr;
    TPMXPaintBox *pbValues = nullptr;
    QWidget *Panel1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutForm();
    QWidget *FContent = nullptr;
};

using TPMXObjectEditorFormFactory = std::function<std::unique_ptr<TPMXObjectEditorForm>()>;

// A new property sheet from the installed factory (by default a plain
// TPMXObjectEditorForm).
TARVENO_EXPORT std::unique_ptr<TPMXObjectEditorForm> CreateObjectEditorForm();
// Installs `factory` (an empty one restores the default) and answers the
// one installed before.
TARVENO_EXPORT TPMXObjectEditorFormFactory SetObjectEditorFormFactory(TPMXObjectEditorFormFactory factory);
