#pragma once

#include "tarveno_export.h"
// The print dialog, shown before every print started from the preview window
// or from the component's DoPrint without a preview. It names the current
// printer and lets the user choose the pages (all, the preview window's
// current page, or a list such as "1-3, 5"), the copies, black-and-white
// printing and printing without background. A print-to-file box exists but
// is hidden; an application may show it (cbPrintToFile), and when ticked the
// print job asks for a file.
//
// Each print-preview component has one (named for the application by the
// module variable PrintForm), made and freed by the component. It is run through
// QiBCommonDefs::ShowModal; the preview window reads its choices after it
// closed with mrOk. The range choice and the page list are kept from one
// showing to the next.
//
// Closing (OK or Cancel) stores the black-and-white choice in the print
// options' PrintMonochrom, so profiles remember it. Each change of the copies
// sets the printer's copy count. User-interface thread only.

#include "QiBCommonDefs.h"

#include <QDialog>
#include <QString>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TpmxSpinEdit;
class TQiBPrintContext;

class TARVENO_EXPORT TQiBPrintForm : public QDialog {
    Q_OBJECT
public:
    explicit TQiBPrintForm(TQiBPrintContext *owner, QWidget *parent = nullptr);
    ~TQiBPrintForm() override;

    void SetOwner(TQiBPrintContext *owner) { PrintPreview = owner; }

    // Reads a page list into PrintRange: ranges "a" or "a-b" (b not below
    // a) separated by commas, blanks around numbers and separators allowed,
    // one trailing comma allowed. False for anything else and for an empty
    // text; PrintRange then holds what was read before the fault. Pages are
    // not compared with the page count (the print job skips pages that do
    // not exist).
    bool ParsePrintRange(const QString &str);
    // Pairs (first page, last page); empty means every page.
    const TQiBIntArray &PrintRange() const { return FPrintRange; }

    // 0 all pages, 1 the current page, 2 the page list.
    int rangeChoice() const;
    // The copies box is enabled when the printer prints copies itself, and
    // shows the printer's copy count.
    void cbPrinterPropertiesChange();

    // ---- controls ---------------------------------------------------------------
    QGroupBox *gbPrinter = nullptr;
    QLabel *lblPrinter = nullptr;
    QGroupBox *rgPrintRange = nullptr;
    QButtonGroup *rangeButtons = nullptr;
    QRadioButton *rbAllPages = nullptr;
    QRadioButton *rbCurrentPage = nullptr;
    QRadioButton *rbPages = nullptr;
    QLineEdit *ebPageNumbers = nullptr;
    QGroupBox *gbOptions = nullptr;
    QLabel *lblCopies = nullptr;
    TpmxSpinEdit *seCopies = nullptr;
    QCheckBox *cbBlackWhite = nullptr;
    QCheckBox *cbNoBackground = nullptr;
    QCheckBox *cbPrintToFile = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    TQiBPrintContext *PrintPreview = nullptr;
    // The page the current-page choice prints: the preview window's selected
    // page (the component connects it; 1 until then).
    std::function<int()> CurrentPageSource;

    // OK (a refused page list keeps the dialog open with an error box) and
    // Cancel (which first goes back to all pages when the list is empty).
    void OKClick();
    void CancelClick();
    // Esc and the close box act as Cancel.
    void reject() override;
    // Refused while the page list is chosen and empty.
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rangeClick(int item);
    TQiBIntArray FPrintRange;
};

// The dialog of the newest print-preview component alive, for the
// application; nullptr without one. The print preview never reads it.
extern TARVENO_EXPORT TQiBPrintForm *PrintForm;
