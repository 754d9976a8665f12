#pragma once

#include "tarveno_export.h"
// The title page of the page-setup dialog: the page title's text, font,
// background colour and horizontal alignment, shown in a preview as it is
// edited, and whether and where it is printed.
//
// READS from the options (read): TitleShow, the title options (font,
// contents, color, halign) and TitleEachPage.
// WRITES (write), in this order: TitleShow, the title's font, contents (line
// breaks as CR LF), color and halign, TitleEachPage.
// EMITS nothing: the dialog reads the page on OK. Font and colour are asked
// through the context's questions.
//
// User-interface thread only.

#include "QiBPageSetupPage.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The page's controls, by the names the dialog gives them too.
struct TARVENO_EXPORT TQiBPageSetupTitleControls {
    QGroupBox *gbTitlePreview = nullptr;
    QLabel *Preview = nullptr;
    QGroupBox *gbTitleAlign = nullptr;
    QToolButton *cxButton1 = nullptr;
    QToolButton *cxButton2 = nullptr;
    QToolButton *cxButton3 = nullptr;
    QGroupBox *gbTitle = nullptr;
    QPlainTextEdit *TitleText = nullptr;
    QPushButton *ChangeTtitleFontBtn = nullptr;
    QPushButton *BkGndBtn = nullptr;
    QCheckBox *TitlePrint = nullptr;
    QRadioButton *eachPageRadio = nullptr;
    QRadioButton *FirstPageRadio = nullptr;
};

class TARVENO_EXPORT TQiBPageSetupTitlePage : public TQiBPageSetupPage, public TQiBPageSetupTitleControls {
    Q_OBJECT
public:
    explicit TQiBPageSetupTitlePage(const TQiBPageSetupContext &context, QWidget *parent = nullptr);
    ~TQiBPageSetupTitlePage() override;

    void localize() override;
    void read(TQiBPrintOptions &o) override;
    void write(TQiBPrintOptions &o) const override;

    // The memo's text into the preview.
    void extractTitleText();
    // The placement, the memo and the buttons are enabled exactly while the
    // title is printed.
    void TitlePrintPropertiesChange();

    // The title as the page edits it.
    tarveno::TColor titleColor = tarveno::clWhite;
    tarveno::TFont titleFont;
    // 0 left, 1 right, 2 centre.
    int titleHAlign = 0;

private:
    void showTitlePreview();
};
