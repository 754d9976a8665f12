#pragma once

#include "tarveno_export.h"
// The background page of the page-setup dialog: the page background, a
// colour or a picture placed stretched, aligned or tiled, with a sample
// drawn as the pages are (QiBHdrFtrBoxes::putImage).
//
// READS from the options (read): bkFileName, bkIsImage, bkColor, bkStyle;
// the picture is loaded from its file (relative names in the options'
// folder).
// WRITES (write), in this order: bkFileName, bkIsImage, bkColor, bkStyle.
// EMITS nothing: the dialog reads the page on OK. The colour and the
// picture file are asked through the context's questions; a chosen picture
// that cannot be read is told to the user (MessageDlg).
//
// User-interface thread only.

#include "Graphics.h"
#include "QiBPageSetupPage.h"

#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The page's controls, by the names the dialog gives them too.
struct TARVENO_EXPORT TQiBPageSetupBackgroundControls {
    QCheckBox *BgImage = nullptr;
    QGroupBox *gbBgPosition = nullptr;
    QComboBox *BgImgStyle = nullptr;
    QPushButton *BgSelectBtn = nullptr;
    QGroupBox *gbBgPreview = nullptr;
    QLabel *BgPreview = nullptr;
};

class TARVENO_EXPORT TQiBPageSetupBackgroundPage : public TQiBPageSetupPage, public TQiBPageSetupBackgroundControls {
    Q_OBJECT
public:
    // No background picture.
    explicit TQiBPageSetupBackgroundPage(const TQiBPageSetupContext &context, QWidget *parent = nullptr);
    ~TQiBPageSetupBackgroundPage() override;

    void localize() override;
    void read(TQiBPrintOptions &o) override;
    void write(TQiBPrintOptions &o) const override;

    // The picture box changed: the placement list and the select button
    // follow it, and the sample is drawn again.
    void BgImageClick();
    // A picture file, or a colour, chosen; the sample is drawn again.
    void BgSelectBtnClick();
    void showBackgroundSample();
    // The background into (0, 0, Width, Height): the picture placed by the
    // list's style (alignment right and bottom, the aspect not kept), or
    // the colour.
    void displayBkGround(tarveno::TCanvas &canvas, int Width, int Height);

    QString BkFile;
    bool BkIsImage = false;
    tarveno::TColor BkColor = tarveno::clWhite;
    std::unique_ptr<tarveno::TGraphic> BkGraphic;

private:
    void updateBgSelectCaption();
};
