/*
 * Holds a working copy of the page background, a colour or a picture, while the user edits it and
 * shows each change in a sample. read() fills the copy and the controls from the options, the
 * handlers for the check box and the select button change the copy, and write() puts it back into
 * the options. The placement style is the exception: it lives only in the list's current index.
 * Sample drawing goes from showBackgroundSample() to displayBkGround(), which uses the copy and
 * the list, so both must be up to date before it runs.
 */
#include "QiBPageSetupBackgroundPage.h"

#include "Dialogs.h"
#include "Graphics.h"
#include "QiBCommonDefs.h"
#include "QiBHdrFtrBoxes.h"
#include "QiBPrintOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace tarveno;

using QiBPageSetup::caption;

TQiBPageSetupBackgroundPage::TQiBPageSetupBackgroundPage(const TQiBPageSetupContext &context, QWidget *parent)
    : TQiBPageSetupPage(context, parent)
{
    BgImage = new QCheckBox(QStringLiteral("Bild verwenden"), this);
    gbBgPosition = new QGroupBox(QStringLiteral("Position"), this);
    auto *pl = new QVBoxLayout(gbBgPosition);
    BgImgStyle = new QComboBox(gbBgPosition);
    BgImgStyle->addItems({QStringLiteral("gestreckt"), QStringLiteral("zentriert"), QStringLiteral("gekachelt")});
    BgImgStyle->setCurrentIndex(0);
    pl->addWidget(BgImgStyle);
    BgSelectBtn = new QPushButton(QStringLiteral("Farbe ändern"), this);
    gbBgPreview = new QGroupBox(QStringLiteral("Vorschau"), this);
    BgPreview = QiBPageSetup::samplePicture(gbBgPreview, QSize(275, 409));
    QiBPageSetup::layOutBesideSample(this, {BgImage, gbBgPosition, BgSelectBtn}, gbBgPreview);
    // setChecked() in read() raises this signal too; FFilling keeps the handler from drawing a
    // sample out of half-filled fields.
    connect(BgImage, &QCheckBox::toggled, this, [this] {
        if (!FFilling)
            BgImageClick();
    });
    connect(BgImgStyle, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            showBackgroundSample();
    });
    connect(BgSelectBtn, &QPushButton::clicked, this, [this] { BgSelectBtnClick(); });
}

TQiBPageSetupBackgroundPage::~TQiBPageSetupBackgroundPage() = default;

void TQiBPageSetupBackgroundPage::localize()
{
    BgImage->setText(caption("pp_ps_background_useimage", "Bild verwenden"));
    gbBgPosition->setTitle(caption("pp_ps_background_position", "Position"));
    gbBgPreview->setTitle(caption("pp_ps_preview", "Vorschau"));
    BgSelectBtn->setText(caption("pp_bn_border_changecolor", "Farbe ändern"));
    if (BgImgStyle->count() == 3) {
        BgImgStyle->setItemText(0, caption("pp_ps_border_item1", "gestreckt"));
        BgImgStyle->setItemText(1, caption("pp_ps_border_item2", "zentriert"));
        BgImgStyle->setItemText(2, caption("pp_ps_border_item3", "gekachelt"));
    }
}

void TQiBPageSetupBackgroundPage::read(TQiBPrintOptions &o)
{
    // Must stay set until the picture is loaded, since the check box and the list both signal when
    // they are filled.
    FFilling = true;
    BkFile = o.bkFileName;
    BkIsImage = o.bkIsImage;
    BkColor = o.bkColor;
    BgImage->setChecked(BkIsImage);
    BgImgStyle->setEnabled(BkIsImage);
    // The caption follows the check box, not BkIsImage, so this comes after setChecked().
    updateBgSelectCaption();
    // A style outside the list is moved to its nearest end: 7 becomes 2, -1 becomes 0.
    BgImgStyle->setCurrentIndex(std::clamp(o.bkStyle, 0, 2));
    // Loaded even when a colour is in use, so ticking the box later can show the picture without
    // loading it. No problem text is asked for here, so a failure brings up no message.
    BkGraphic = TQiBHdrFtrBoxes::setGraphic(BkFile, m_context.pictureFolder());
    FFilling = false;
}

void TQiBPageSetupBackgroundPage::write(TQiBPrintOptions &o) const
{
    o.bkFileName = BkFile;
    o.bkIsImage = BkIsImage;
    o.bkColor = BkColor;
    // A list without a selection has index -1, which is stored as 0.
    o.bkStyle = std::max(BgImgStyle->currentIndex(), 0);
}

void TQiBPageSetupBackgroundPage::updateBgSelectCaption()
{
    BgSelectBtn->setText(BgImage->isChecked() ? caption("pp_bn_border_OpenImage", "Auswählen")
                                              : caption("pp_bn_border_changecolor", "Farbe ändern"));
}

void TQiBPageSetupBackgroundPage::BgImageClick()
{
    BkIsImage = BgImage->isChecked();
    BgImgStyle->setEnabled(BkIsImage);
    updateBgSelectCaption();
    showBackgroundSample();
}

void TQiBPageSetupBackgroundPage::BgSelectBtnClick()
{
    if (BgImage->isChecked()) {
        // The picture chosen is the background's file, from whatever folder.
        const bool chosen = m_context.askPicture(window(), BkFile);
        QString problem;
        // Runs after a cancelled choice as well, reloading whatever BkFile names; only a fresh
        // choice reports a problem.
        BkGraphic = TQiBHdrFtrBoxes::setGraphic(BkFile, m_context.pictureFolder(), &problem);
        if (chosen && !problem.isEmpty())
            MessageDlg(problem, TMsgDlgType::mtError, mbOK);
    } else {
        m_context.askColor(window(), BkColor);
    }
    BkIsImage = BgImage->isChecked();
    showBackgroundSample();
}

void TQiBPageSetupBackgroundPage::showBackgroundSample()
{
    const int w = BgPreview->width(), h = BgPreview->height();
    TBitmap bmp(w, h, pf24bit);
    displayBkGround(bmp.Canvas(), w, h);
    bmp.Canvas().Release();
    BgPreview->setPixmap(QPixmap::fromImage(bmp.Image()));
}

void TQiBPageSetupBackgroundPage::displayBkGround(TCanvas &canvas, int Width, int Height)
{
    if (BkIsImage) {
        TQiBHdrFtrBoxes::putImage(canvas, BkGraphic.get(), TRect(0, 0, Width, Height),
                                  std::max(BgImgStyle->currentIndex(), 0), 1, 1, false);
    } else {
        // The canvas belongs to the caller, so its brush is put back after the fill.
        const TBrush old = canvas.Brush;
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = BkColor;
        canvas.FillRect(TRect(0, 0, Width, Height));
        canvas.Brush = old;
    }
}
