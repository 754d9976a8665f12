#pragma once

#include "tarveno_export.h"
// The border page of the page-setup dialog: whether a frame is printed
// around the chart, its width and its colour, with a sample.
//
// READS from the options (read): BorderShow, BorderColor, BorderSize.
// WRITES (write), in this order: BorderShow, BorderColor, BorderSize (the
// option's value as it was while the field shows what was read).
// EMITS nothing: the dialog reads the page on OK. The colour is asked
// through the context's questions.
//
// User-interface thread only.

#include "QiBPageSetupPage.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TpmxSpinEdit;

// The page's controls, by the names the dialog gives them too.
struct TARVENO_EXPORT TQiBPageSetupBorderControls {
    QCheckBox *BorderShow = nullptr;
    QGroupBox *gbBorderWidth = nullptr;
    TpmxSpinEdit *BorderSize = nullptr;
    QPushButton *BorderColorBtn = nullptr;
    QGroupBox *gbBorderPreview = nullptr;
    QLabel *BorderPreview = nullptr;
};

class TARVENO_EXPORT TQiBPageSetupBorderPage : public TQiBPageSetupPage, public TQiBPageSetupBorderControls {
    Q_OBJECT
public:
    explicit TQiBPageSetupBorderPage(const TQiBPageSetupContext &context, QWidget *parent = nullptr);
    ~TQiBPageSetupBorderPage() override;

    void localize() override;
    void read(TQiBPrintOptions &o) override;
    void write(TQiBPrintOptions &o) const override;

    // The sample, the width and the colour button are enabled exactly while
    // the frame is printed; the sample is drawn again.
    void BorderShowClick();
    // The sample: a frame of the width and colour, on white.
    void displayBorder();

    // The colour being edited.
    tarveno::TColor BorderColor = tarveno::clBlack;

private:
    TQiBShownValue<int, int> FShownSize;
};
