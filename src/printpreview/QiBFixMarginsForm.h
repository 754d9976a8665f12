#pragma once

#include "tarveno_export.h"
// The fix-margins dialog: tells that margins lie inside the printer's
// unprintable border (lblText, filled by the preview window from the print
// options' CheckPrintOffsets) and asks what to do. Its result codes:
// fmrManual (3) correct by hand in the page-setup dialog, fmrAutomatic (4)
// move the margins out of the border, fmrContinue (5) print unchanged;
// Esc and the close box give mrCancel (print nothing). It has no behaviour
// of its own.
//
// Each print-preview component has one (named for the application by the
// module variable FixMarginsForm), made and freed by the component; it is
// run through QiBCommonDefs::ShowModal.

#include <QDialog>

class QLabel;
class QPushButton;

constexpr int fmrManual = 3;
constexpr int fmrAutomatic = 4;
constexpr int fmrContinue = 5;

class TARVENO_EXPORT TQiBFixMarginsForm : public QDialog {
    Q_OBJECT
public:
    explicit TQiBFixMarginsForm(QWidget *parent = nullptr);
    ~TQiBFixMarginsForm() override;

    QLabel *lblText = nullptr;
    QPushButton *btnFixAuto = nullptr;
    QPushButton *btnFixManual = nullptr;
    QPushButton *btnContinue = nullptr;

    void reject() override;
};

// The dialog of the newest print-preview component alive, for the
// application; nullptr without one. The print preview never reads it.
extern TARVENO_EXPORT TQiBFixMarginsForm *FixMarginsForm;
