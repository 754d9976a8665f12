/*
 * Edits the six header and footer boxes in per-box arrays that stand between the print options and
 * the controls. read copies the options into the arrays and write copies them back, so an edit
 * does not reach the options before write. HdrFtrChangeSelected is the hub: it hands the memo's
 * text to the box that was selected, then loads the controls from the new one, with FFilling set
 * so that the memo's change handler ignores text put in by code. Labels and HdrFtrDisplayOn both
 * draw through look, which passes a box's current values to TQiBHdrFtrBoxes.
 */
#include "QiBPageSetupHdrFtrPage.h"

#include "Dialogs.h"
#include "QiBCommonDefs.h"
#include "QiBPrintOptions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QToolButton>

#include <algorithm>

using namespace tarveno;

using QiBPageSetup::caption;
using QiBPageSetup::toQColor;

namespace {

// The size of a box's picture and label on the page.
constexpr int kBoxPictureW = 186;
// Both labels start at 2, 15 in a frame of 190 by 105, so they end at 188 and 103; change these
// sizes together with the frame's.
constexpr int kBoxPictureH = 88;

} // namespace

void TQiBHdrFtrFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && OnClick) {
        OnClick();
        event->accept();
        return;
    }
    QGroupBox::mousePressEvent(event);
}

TQiBPageSetupHdrFtrPage::TQiBPageSetupHdrFtrPage(const TQiBPageSetupContext &context, QWidget *parent)
    : TQiBPageSetupPage(context, parent)
{
    auto *l = new QGridLayout(this);
    for (int i = 1; i <= 6; ++i) {
        auto *frame = new TQiBHdrFtrFrame(this);
        frame->setFixedSize(190, 105);
        auto *image = new QLabel(frame);
        auto *label = new QLabel(frame);
        // Picture and label lie on the same spot; HdrFtrUpdateLabel shows one and hides the other.
        image->setGeometry(2, 15, kBoxPictureW, kBoxPictureH);
        label->setGeometry(2, 15, kBoxPictureW, kBoxPictureH);
        // Without this the label would not paint its palette's Window colour, which is how
        // HdrFtrUpdateLabel shows the box's background.
        label->setAutoFillBackground(true);
        label->setWordWrap(true);
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        frame->OnClick = [this, i] { HdrFtrChangeSelected(i); };
        HdrFtrBoxes[i] = frame;
        HdrFtrImages[i] = image;
        HdrFtrLabels[i] = label;
        l->addWidget(frame, (i - 1) / 3, (i - 1) % 3);
    }

    auto *tools = new QHBoxLayout;
    HdrFtrHAGroup = new QGroupBox(QStringLiteral("Horizontale Ausrichtung"), this);
    const auto hbuttons = QiBPageSetup::alignButtons(HdrFtrHAGroup, false,
                                                     [this](int halign) { setAlignment(HdrFtrHAlign, halign); });
    HdrFtrHALeft = hbuttons[0];
    HdrFtrHACenter = hbuttons[1];
    HdrFtrHARight = hbuttons[2];
    HdrFtrVAGroup = new QGroupBox(QStringLiteral("Vertikale Ausrichtung"), this);
    const auto vbuttons = QiBPageSetup::alignButtons(HdrFtrVAGroup, true,
                                                     [this](int valign) { setAlignment(HdrFtrVAlign, valign); });
    HdrFtrVATop = vbuttons[0];
    HdrFtrVAMiddle = vbuttons[1];
    HdrFtrVABottom = vbuttons[2];
    HdrFtrContentGroup = new QGroupBox(QStringLiteral("Inhalt"), this);
    auto *cl = new QHBoxLayout(HdrFtrContentGroup);
    HdrFtrImage = new QRadioButton(QStringLiteral("Bild"), HdrFtrContentGroup);
    HdrFtrText = new QRadioButton(QStringLiteral("Text"), HdrFtrContentGroup);
    HdrFtrText->setChecked(true);
    cl->addWidget(HdrFtrImage);
    cl->addWidget(HdrFtrText);
    // setChecked does not emit clicked, so HdrFtrChangeSelected can set these buttons without
    // starting HdrFtrSetSelectedIsImage again.
    connect(HdrFtrImage, &QRadioButton::clicked, this, [this] { HdrFtrSetSelectedIsImage(true); });
    connect(HdrFtrText, &QRadioButton::clicked, this, [this] { HdrFtrSetSelectedIsImage(false); });
    tools->addWidget(HdrFtrContentGroup);
    tools->addWidget(HdrFtrHAGroup);
    tools->addWidget(HdrFtrVAGroup);
    l->addLayout(tools, 2, 0, 1, 3);

    auto *edit = new QGridLayout;
    HdrFtrEditText = new QPlainTextEdit(this);
    connect(HdrFtrEditText, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText emits textChanged too, so text loaded by code must be kept out here.
        if (FFilling || HdrFtrSelectedBox < 1 || HdrFtrBoxIsImage[HdrFtrSelectedBox])
            return;
        HdrFtrTextContents[HdrFtrSelectedBox] = HdrFtrEditText->toPlainText();
        HdrFtrUpdateLabel(HdrFtrSelectedBox);
    });
    HdrFtrImgStyleLabel = new QLabel(QStringLiteral("Bildposition"), this);
    HdrFtrImgStyle = new QComboBox(this);
    HdrFtrImgStyle->addItems({QStringLiteral("Anpassen"), QStringLiteral("Ausrichten"), QStringLiteral("Kacheln")});
    HdrFtrImgStyle->setCurrentIndex(1);
    // activated, unlike currentIndexChanged, is not emitted by setCurrentIndex, so showing a box's
    // style does not count as a choice.
    connect(HdrFtrImgStyle, &QComboBox::activated, this, [this] { HdrFtrImgStylePropertiesChange(); });
    HdrFtrFontBtn = new QPushButton(QStringLiteral("Schriftart"), this);
    HdrFtrBkImgBtn = new QPushButton(QStringLiteral("Hintergrund"), this);
    connect(HdrFtrFontBtn, &QPushButton::clicked, this, [this] { HdrFtrFontBtnClick(); });
    connect(HdrFtrBkImgBtn, &QPushButton::clicked, this, [this] { HdrFtrBkImgBtnClick(); });
    HdrFtrAutoTextTokens = new QGroupBox(QStringLiteral("Autotext Felder"), this);
    auto *tl = new QHBoxLayout(HdrFtrAutoTextTokens);
    // The token numbers in button order: the fourth button, labelled #, inserts token 6 and the
    // last one token 4.
    const std::array<int, 6> tokenOrder = {1, 2, 3, 6, 5, 4};
    const std::array<const char *, 6> tokenLabels = {"Zeit", "Datum", "D+Z", "#", "##", "# / #"};
    for (std::size_t k = 0; k < 6; ++k) {
        auto *b = new QToolButton(HdrFtrAutoTextTokens);
        b->setText(QString::fromUtf8(tokenLabels[k]));
        tl->addWidget(b);
        HdrFtrTokenButtons[k] = b;
        connect(b, &QToolButton::clicked, this, [this, index = tokenOrder[k]] { HdrFtrInsertAutoText(index); });
    }
    edit->addWidget(HdrFtrEditText, 0, 0, 3, 1);
    edit->addWidget(HdrFtrFontBtn, 0, 1);
    edit->addWidget(HdrFtrBkImgBtn, 1, 1);
    edit->addWidget(HdrFtrImgStyleLabel, 0, 2);
    edit->addWidget(HdrFtrImgStyle, 1, 2);
    edit->addWidget(HdrFtrAutoTextTokens, 3, 0, 1, 3);
    l->addLayout(edit, 3, 0, 1, 3);

    for (int i = 1; i <= 6; ++i) {
        HdrFtrLabelColors[i] = clWhite;
        HdrFtrImgStyles[i] = 1;
    }
    // The member starts as 1, but no box has been shown yet; -1 makes HdrFtrChangeSelected skip
    // the step that leaves an old box.
    HdrFtrSelectedBox = -1;
    HdrFtrChangeSelected(1);
}

TQiBPageSetupHdrFtrPage::~TQiBPageSetupHdrFtrPage() = default;

void TQiBPageSetupHdrFtrPage::localize()
{
    const std::array<const char *, 6> boxKeys = {"pp_ps_headerleft", "pp_ps_headercenter", "pp_ps_headerright",
                                                 "pp_ps_footerleft", "pp_ps_footercenter", "pp_ps_footerright"};
    const std::array<const char *, 6> boxDesign = {"Kopfzeile links", "Kopfzeile Mitte", "Kopfzeile rechts",
                                                   "Fußzeile links",  "Fußzeile Mitte",  "Fußzeile rechts"};
    for (int i = 1; i <= 6; ++i)
        HdrFtrBoxes[i]->setTitle(caption(boxKeys[std::size_t(i - 1)], boxDesign[std::size_t(i - 1)]));
    HdrFtrHAGroup->setTitle(caption("pp_ps_horizontalalignment", "Horizontale Ausrichtung"));
    HdrFtrVAGroup->setTitle(caption("pp_ps_verticalalignment", "Vertikale Ausrichtung"));
    QiBPageSetup::alignHints({HdrFtrHALeft, HdrFtrHACenter, HdrFtrHARight}, false);
    QiBPageSetup::alignHints({HdrFtrVATop, HdrFtrVAMiddle, HdrFtrVABottom}, true);
    HdrFtrContentGroup->setTitle(caption("pp_ps_content", "Inhalt"));
    HdrFtrImage->setText(caption("pp_ps_image", "Bild"));
    HdrFtrText->setText(caption("pp_ps_text", "Text"));
    HdrFtrFontBtn->setText(caption("pp_bn_font", "Schriftart"));
    HdrFtrAutoTextTokens->setTitle(caption("pp_ps_autotextfields", "Autotext Felder"));
    const std::array<const char *, 6> hintKeys = {"pp_ht_time", "pp_ht_date",      "pp_ht_datetime",
                                                  "pp_ht_page", "pp_ht_pagecount", "pp_ht_pageof"};
    // The hint is each button's text too, so it reads in the program's language.
    for (std::size_t k = 0; k < 6; ++k) {
        HdrFtrTokenButtons[k]->setText(caption(hintKeys[k], ""));
        HdrFtrTokenButtons[k]->setToolTip(caption(hintKeys[k], ""));
    }
}

void TQiBPageSetupHdrFtrPage::read(TQiBPrintOptions &o)
{
    FFilling = true;
    const QString folder = m_context.pictureFolder();
    for (int i = 1; i <= 6; ++i) {
        const TQiBHdrFtrBoxOptions &b = o.HdrFtrOptions[i];
        HdrFtrLabelFonts[i] = b.font;
        HdrFtrLabelColors[i] = b.color;
        HdrFtrVAlign[i] = b.valign;
        HdrFtrHAlign[i] = b.halign;
        HdrFtrBoxIsImage[i] = b.isImage;
        HdrFtrImageFiles[i] = b.imageFile;
        HdrFtrImgStyles[i] = b.imageStyle;
        // The assignment frees the box's earlier picture. No problem string is passed, so this
        // page shows no message while reading; HdrFtrBkImgBtnClick does for a newly chosen file.
        HdrFtrGraphics[i] = TQiBHdrFtrBoxes::setGraphic(b.imageFile, folder);
        // Boxes are held with plain line feeds, as the memo returns them; write turns them back
        // into CR LF.
        HdrFtrTextContents[i] = QiBPageSetup::toLF(b.contents);
        HdrFtrUpdateLabel(i);
    }
    for (int i = 1; i <= 6; ++i) {
        HdrFtrBoxes[i]->setFlat(false);
        if (HdrFtrBoxIsImage[i])
            displayBoxPicture(i);
    }
    // The memo still holds text from before the read. Were box 3 still selected,
    // HdrFtrChangeSelected(1) would put that old text over the contents just read for box 3; -1
    // prevents this.
    HdrFtrSelectedBox = -1;
    HdrFtrChangeSelected(1);
    FFilling = false;
}

// Texts come from HdrFtrTextContents and not from the memo, so the array has to be up to date. Of
// a picture, the file name and placement are stored, not the loaded graphic.
void TQiBPageSetupHdrFtrPage::write(TQiBPrintOptions &o) const
{
    for (int i = 1; i <= 6; ++i) {
        TQiBHdrFtrBoxOptions &b = o.HdrFtrOptions[i];
        b.font = HdrFtrLabelFonts[i];
        b.color = HdrFtrLabelColors[i];
        b.halign = HdrFtrHAlign[i];
        b.valign = HdrFtrVAlign[i];
        b.isImage = HdrFtrBoxIsImage[i];
        b.imageFile = HdrFtrImageFiles[i];
        b.imageStyle = HdrFtrImgStyles[i];
        b.contents = QiBPageSetup::toCRLF(HdrFtrTextContents[i]);
    }
}

// HdrFtrSelectedBox stays as it is, so the page still edits the same box though its frame no
// longer looks selected; HdrFtrChangeSelected marks it again.
void TQiBPageSetupHdrFtrPage::showUnselected(bool takeMemo)
{
    const int i = HdrFtrSelectedBox;
    if (i < 1)
        return;
    HdrFtrBoxes[i]->setFlat(false);
    if (takeMemo && !HdrFtrBoxIsImage[i])
        HdrFtrTextContents[i] = HdrFtrEditText->toPlainText();
}

// The values are given in the member order of TQiBHdrFtrBoxLook. The graphic is lent, not handed
// over: HdrFtrGraphics keeps owning it, so a look must not be used after that box's picture is
// replaced.
TQiBHdrFtrBoxLook TQiBPageSetupHdrFtrPage::look(int i) const
{
    return {HdrFtrBoxIsImage[i], HdrFtrTextContents[i], HdrFtrHAlign[i],      HdrFtrVAlign[i],
            HdrFtrImgStyles[i],  HdrFtrLabelFonts[i],   HdrFtrLabelColors[i], HdrFtrGraphics[i].get()};
}

void TQiBPageSetupHdrFtrPage::HdrFtrUpdateLabel(int i)
{
    // A row of three labels is placed as the printed band of its boxes.
    const TRect row(0, 0, 3 * kBoxPictureW, kBoxPictureH);
    // splitBand places a whole band of three, here 558 by 88. Box 5 is above 3, which asks for the
    // footer, and (5 - 1) % 3 = 1 picks the middle result.
    const TQiBHdrFtrPlacedBox placed = TQiBHdrFtrBoxes::splitBand(
        row, i <= 3, m_context.labelPage(), m_context.labelPageCount(), [this](int n) { return look(n); })[std::size_t((i - 1) % 3)];
    QLabel *label = HdrFtrLabels[i];
    label->setText(placed.text);
    label->setFont(placed.look.font.ToQFont());
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, toQColor(placed.look.color));
    pal.setColor(QPalette::WindowText, toQColor(placed.look.font.Color));
    label->setPalette(pal);
    label->setAlignment(placed.alignment);
    label->setVisible(!placed.look.isImage);
    HdrFtrImages[i]->setVisible(placed.look.isImage);
}

// The old box is left before the new one is loaded, because one memo edits the texts of all boxes.
// i must be 1 to 6. Selecting the same box again reloads the controls from the stored values
// without taking the memo's text.
void TQiBPageSetupHdrFtrPage::HdrFtrChangeSelected(int i)
{
    // read calls this with the flag already set; restoring the earlier value instead of clearing
    // it keeps the memo's handler silent for the caller.
    const bool wasFilling = FFilling;
    FFilling = true;
    const int old = HdrFtrSelectedBox;
    if (old >= 1) {
        HdrFtrBoxes[old]->setFlat(false);
        if (!HdrFtrBoxIsImage[old] && old != i)
            HdrFtrTextContents[old] = HdrFtrEditText->toPlainText();
    }
    HdrFtrBoxes[i]->setFlat(true);
    // Emits textChanged while HdrFtrSelectedBox is still the old box. Without FFilling, going from
    // text box 2 to box 5 would write the text of box 5 into box 2.
    HdrFtrEditText->setPlainText(HdrFtrTextContents[i]);
    HdrFtrSelectedBox = i;
    const bool image = HdrFtrBoxIsImage[i];
    (image ? HdrFtrImage : HdrFtrText)->setChecked(true);
    HdrFtrEditText->setVisible(!image);
    HdrFtrFontBtn->setVisible(!image);
    HdrFtrAutoTextTokens->setVisible(!image);
    HdrFtrBkImgBtn->setText(image ? caption("pp_bn_border_OpenImage", "Auswählen")
                                  : caption("pp_bn_background", "Hintergrund"));
    // The list has entries 0 to 2, while the options may hold another number: 7 shows as 2 and -1
    // as 0. The stored style stays unchanged until the user picks an entry.
    HdrFtrImgStyle->setCurrentIndex(std::clamp(HdrFtrImgStyles[i], 0, 2));
    showHdrFtrAlignGroups();
    QiBPageSetup::checkAlignButton({HdrFtrHALeft, HdrFtrHACenter, HdrFtrHARight}, HdrFtrHAlign[i]);
    QiBPageSetup::checkAlignButton({HdrFtrVATop, HdrFtrVAMiddle, HdrFtrVABottom}, HdrFtrVAlign[i]);
    FFilling = wasFilling;
}

void TQiBPageSetupHdrFtrPage::showHdrFtrAlignGroups()
{
    const int i = HdrFtrSelectedBox;
    if (i < 1)
        return;
    const bool image = HdrFtrBoxIsImage[i];
    const int style = HdrFtrImgStyles[i];
    // A text box shows both groups. For a picture, style 1 shows both, style 0 the horizontal one
    // alone, and style 2 neither.
    HdrFtrVAGroup->setVisible(!image || style == 1);
    HdrFtrHAGroup->setVisible(!image || style == 0 || style == 1);
    HdrFtrImgStyle->setVisible(image);
    HdrFtrImgStyleLabel->setVisible(image);
}

void TQiBPageSetupHdrFtrPage::HdrFtrSetSelectedIsImage(bool isImage)
{
    const int i = HdrFtrSelectedBox;
    if (i < 1)
        return;
    // Has to come before the flag changes, since the flag tells whether the memo belongs to the
    // box. The text stays stored while the box is a picture and returns when it becomes text
    // again.
    if (!HdrFtrBoxIsImage[i])
        HdrFtrTextContents[i] = HdrFtrEditText->toPlainText();
    HdrFtrBoxIsImage[i] = isImage;
    HdrFtrUpdateLabel(i);
    HdrFtrSelectedBox = -1;
    HdrFtrChangeSelected(i);
    // The pixmap may be out of date: setAlignment does not redraw the picture while the box holds
    // text.
    if (isImage)
        HdrFtrDisplayPicture();
}

void TQiBPageSetupHdrFtrPage::HdrFtrDisplayPicture()
{
    if (HdrFtrSelectedBox >= 1)
        displayBoxPicture(HdrFtrSelectedBox);
}

void TQiBPageSetupHdrFtrPage::displayBoxPicture(int i)
{
    TBitmap bmp(kBoxPictureW, kBoxPictureH, pf24bit);
    TQiBHdrFtrBoxes::putImage(bmp.Canvas(), HdrFtrGraphics[i].get(), TRect(0, 0, kBoxPictureW, kBoxPictureH),
                              HdrFtrImgStyles[i], HdrFtrVAlign[i], HdrFtrHAlign[i], HdrFtrImgStyles[i] == 0);
    // The canvas is released first, so that drawing has ended when the bitmap's image is read.
    bmp.Canvas().Release();
    HdrFtrImages[i]->setPixmap(QPixmap::fromImage(bmp.Image()));
}

void TQiBPageSetupHdrFtrPage::setAlignment(TQiBBoxArray<int> &alignments, int alignment)
{
    const int i = HdrFtrSelectedBox;
    if (i < 1)
        return;
    alignments[i] = alignment;
    HdrFtrUpdateLabel(i);
    if (HdrFtrBoxIsImage[i])
        HdrFtrDisplayPicture();
}

void TQiBPageSetupHdrFtrPage::HdrFtrImgStylePropertiesChange()
{
    const int i = HdrFtrSelectedBox;
    if (i < 1)
        return;
    HdrFtrImgStyles[i] = std::max(HdrFtrImgStyle->currentIndex(), 0);
    showHdrFtrAlignGroups();
    HdrFtrDisplayPicture();
}

void TQiBPageSetupHdrFtrPage::HdrFtrFontBtnClick()
{
    const int i = HdrFtrSelectedBox;
    if (i < 1)
        return;
    if (m_context.askFont(window(), HdrFtrLabelFonts[i]))
        HdrFtrUpdateLabel(i);
}

void TQiBPageSetupHdrFtrPage::HdrFtrBkImgBtnClick()
{
    const int i = HdrFtrSelectedBox;
    if (i < 1)
        return;
    if (HdrFtrBoxIsImage[i]) {
        if (m_context.askPicture(window(), HdrFtrImageFiles[i])) {
            QString problem;
            HdrFtrGraphics[i] =
                TQiBHdrFtrBoxes::setGraphic(HdrFtrImageFiles[i], m_context.pictureFolder(), &problem);
            if (!problem.isEmpty())
                MessageDlg(problem, TMsgDlgType::mtError, mbOK);
        }
        HdrFtrDisplayPicture();
    } else {
        if (m_context.askColor(window(), HdrFtrLabelColors[i]))
            HdrFtrUpdateLabel(i);
    }
}

void TQiBPageSetupHdrFtrPage::HdrFtrInsertAutoText(int Index)
{
    const int i = HdrFtrSelectedBox;
    if (i < 1 || Index < 1 || Index > 6 || HdrFtrBoxIsImage[i])
        return;
    // textCursor gives a copy. Inserting through it changes the document, replacing selected text;
    // setTextCursor then makes it the memo's cursor.
    QTextCursor cursor = HdrFtrEditText->textCursor();
    cursor.insertText(TQiBHdrFtrBoxes::HdrFtrToken(Index));
    HdrFtrEditText->setTextCursor(cursor);
    HdrFtrTextContents[i] = HdrFtrEditText->toPlainText();
    HdrFtrUpdateLabel(i);
    HdrFtrEditText->setFocus();
}

void TQiBPageSetupHdrFtrPage::HdrFtrDisplayOn(TCanvas &Canvas, const TRect &Rect, bool Header, int currentPage,
                                              int pageCount) const
{
    // Draws from the page's arrays, so changes show before they are written to the options. The
    // page numbers come from the caller here, not from the context as for the labels.
    TQiBHdrFtrBoxes::drawBand(Canvas, Rect, Header, currentPage, pageCount, [this](int n) { return look(n); });
}
