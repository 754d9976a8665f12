#pragma once
// TGanttInstaller (unit GInstaller): the installer's three-page
// wizard window, a thin window over TGanttInstallerCore.
//
// The form is 515 x 419 pixels, not resizable, with only the close box,
// centred on the screen, in the face colour and Tahoma with height -11
// (pixel size 11). A white header holds the logo (Image1, drawn by our own
// code) and the white-to-maroon gradient strip (JvGradient1); below it the
// page control (PageControl1) shows one of three pages without tabs, each a
// white content panel above a maroon bar with a white link label and two
// buttons. The components carry their form names as their object names
// (CheckBox1 .. CheckBox15, Button1 .. Button6, Memo1, ...), so tests find
// and click them.
//
// What a test must answer or observe goes through TInstallerShell: the
// confirmation box of AskCancel and the opening of the web address. The
// default shell shows a QMessageBox (Yes and No) and opens the address with
// QDesktopServices.

#include <QDialog>
#include <QLabel>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class TGanttInstallerCore;

class TInstallerShell {
public:
    virtual ~TInstallerShell() = default;
    // A confirmation box with the buttons Yes and No: true for Yes.
    virtual bool confirm(QWidget *parent, const QString &text) = 0;
    // Opens a web address with the desktop's browser.
    virtual void openUrl(const QString &address) = 0;
};

class TQtInstallerShell : public TInstallerShell {
public:
    bool confirm(QWidget *parent, const QString &text) override;
    void openUrl(const QString &address) override;
};

// The white-to-maroon strip of the header (TJvGradient): a
// horizontal gradient drawn in 100 bands, left to right.
class TJvGradient : public QWidget {
    Q_OBJECT
public:
    explicit TJvGradient(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// A label that answers a click anywhere on it, as the platform's labels do.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class TGanttInstaller : public QDialog {
    Q_OBJECT
public:
    // The web address of the link labels, which is also their caption.
    static const char *const kWebAddress;
    // The wizard's own texts.
    static const char *const kTitle;       // "Keldor VCL Installer"
    static const char *const kCancelText;  // AskCancel's question

    // `shell` nullptr: TQtInstallerShell. The core belongs to the caller.
    explicit TGanttInstaller(TGanttInstallerCore &core, std::shared_ptr<TInstallerShell> shell = nullptr,
                             QWidget *parent = nullptr);
    ~TGanttInstaller() override;

    // The check box of table row `row` (1..15): rows 11, 12 and 13 are
    // CheckBox13, CheckBox11 and CheckBox12.
    QCheckBox *checkBoxOfRow(int row) const;
    // The page shown: 1, 2 or 3.
    int page() const;

    // The components, by their form names.
    QWidget *Panel1 = nullptr;      // the header
    QLabel *Image1 = nullptr;       // the logo
    TJvGradient *JvGradient1 = nullptr;
    QStackedWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr; // the link labels of pages 1, 2, 3
    QLabel *Label4 = nullptr, *Label5 = nullptr;                    // page 1's texts
    QLabel *Label6 = nullptr;                                       // page 2's text
    QLabel *Label7 = nullptr;                                       // page 3's "Installation report:"
    QLabel *Image2 = nullptr;                                       // page 2's picture
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr,
                *Button5 = nullptr, *Button6 = nullptr;
    std::array<QCheckBox *, 15> CheckBoxes{}; // CheckBox1 .. CheckBox15 by their number
    QPlainTextEdit *Memo1 = nullptr;

    // The event handlers.
    void FormCreate();
    void Label1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void CheckBox1Click();

protected:
    // Esc does nothing, as on a form without a cancel button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void AskCancel();
    void CloseWizard();
    QWidget *makePage(QLabel *&link, QPushButton *&left, const char *leftName, const QString &leftCaption,
                      QPushButton *&right, const char *rightName, const QString &rightCaption, QWidget *&content);

    TGanttInstallerCore &m_core;
    std::shared_ptr<TInstallerShell> m_shell;
};

// The pictures, drawn by our own code: the header logo (378 x 102) and the
// selection page's side picture (169 x 220).
QPixmap pmxInstallerLogo();
QPixmap pmxInstallerSidePicture();
