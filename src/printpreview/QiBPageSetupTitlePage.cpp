/*
 * Builds the title page of the page-setup dialog and carries the title's settings between the
 * print options, the controls and a live preview. Font, colour and alignment are held in members,
 * while the text, the print switch and the placement are held only by the controls. A change of
 * look goes through showTitlePreview, a change of text through extractTitleText alone. The page
 * edits its own copy: read loads it from the options, and nothing goes back to them until write is
 * called.
 */
#include "QiBPageSetupTitlePage.h"

#include "QiBCommonDefs.h"
#include "QiBHdrFtrBoxes.h"
#include "QiBPrintOptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

using QiBPageSetup::caption;
using QiBPageSetup::toQColor;

TQiBPageSetupTitlePage::TQiBPageSetupTitlePage(const TQiBPageSetupContext &context, QWidget *parent)
    : TQiBPageSetupPage(context, parent)
{
    titleFont.Name = QStringLiteral("Arial");
    titleFont.SetSize(10);
    auto *l = new QVBoxLayout(this);
    gbTitlePreview = new QGroupBox(QStringLiteral("Vorschau"), this);
    Preview = QiBPageSetup::samplePicture(gbTitlePreview, QSize(553, 153));
    // A label paints no background of its own by default; without this the Window colour set in
    // showTitlePreview would not show.
    Preview->setAutoFillBackground(true);
    Preview->setWordWrap(true);
    l->addWidget(gbTitlePreview);

    auto *row = new QHBoxLayout;
    gbTitleAlign = new QGroupBox(QStringLiteral("Horizontale Ausrichtung"), this);
    const auto align = QiBPageSetup::alignButtons(gbTitleAlign, false, [this](int halign) {
        titleHAlign = halign;
        showTitlePreview();
    });
    cxButton1 = align[0];
    cxButton2 = align[1];
    cxButton3 = align[2];
    row->addWidget(gbTitleAlign);

    auto *placement = new QVBoxLayout;
    TitlePrint = new QCheckBox(QStringLiteral("Überschrift drucken"), this);
    eachPageRadio = new QRadioButton(QStringLiteral("Auf jeder Seite"), this);
    FirstPageRadio = new QRadioButton(QStringLiteral("Zentriert"), this);
    // Both radio buttons have this page as parent, so Qt makes them mutually exclusive; checking
    // one here gives the pair a valid state before read.
    FirstPageRadio->setChecked(true);
    placement->addWidget(TitlePrint);
    placement->addWidget(eachPageRadio);
    placement->addWidget(FirstPageRadio);
    row->addLayout(placement);
    l->addLayout(row);
    connect(TitlePrint, &QCheckBox::toggled, this, [this] { TitlePrintPropertiesChange(); });

    gbTitle = new QGroupBox(QStringLiteral("Überschrift"), this);
    auto *tl = new QGridLayout(gbTitle);
    TitleText = new QPlainTextEdit(gbTitle);
    ChangeTtitleFontBtn = new QPushButton(QStringLiteral("Schriftart"), gbTitle);
    BkGndBtn = new QPushButton(QStringLiteral("Hintergrund"), gbTitle);
    tl->addWidget(TitleText, 0, 0, 3, 1);
    tl->addWidget(ChangeTtitleFontBtn, 0, 1);
    tl->addWidget(BkGndBtn, 1, 1);
    l->addWidget(gbTitle, 1);
    connect(TitleText, &QPlainTextEdit::textChanged, this, [this] {
        if (!FFilling)
            extractTitleText();
    });
    connect(ChangeTtitleFontBtn, &QPushButton::clicked, this, [this] {
        if (m_context.askFont(window(), titleFont))
            showTitlePreview();
    });
    connect(BkGndBtn, &QPushButton::clicked, this, [this] {
        if (m_context.askColor(window(), titleColor))
            showTitlePreview();
    });
}

TQiBPageSetupTitlePage::~TQiBPageSetupTitlePage() = default;

// Replaces the German captions set by the constructor with those looked up by key. Each lookup
// passes the constructor's wording along again, so a changed wording has to be edited in both
// places.
void TQiBPageSetupTitlePage::localize()
{
    gbTitlePreview->setTitle(caption("pp_ps_preview", "Vorschau"));
    gbTitleAlign->setTitle(caption("pp_ps_horizontalalignment", "Horizontale Ausrichtung"));
    QiBPageSetup::alignHints({cxButton1, cxButton2, cxButton3}, false);
    gbTitle->setTitle(caption("pp_ps_caption", "Überschrift"));
    ChangeTtitleFontBtn->setText(caption("pp_bn_font", "Schriftart"));
    BkGndBtn->setText(caption("pp_bn_background", "Hintergrund"));
    TitlePrint->setText(caption("pp_ps_printcaption", "Überschrift drucken"));
    eachPageRadio->setText(caption("pp_ps_caption_eachpage", "Auf jeder Seite"));
    FirstPageRadio->setText(caption("pp_ps_caption_centered", "Zentriert"));
}

void TQiBPageSetupTitlePage::read(TQiBPrintOptions &o)
{
    // setPlainText emits textChanged; the flag keeps its handler from refreshing the preview while
    // colour and alignment are still the old ones.
    FFilling = true;
    TitlePrint->setChecked(o.TitleShow());
    titleFont = o.titleOptions().font;
    TitleText->setPlainText(QiBPageSetup::toLF(o.titleOptions().contents));
    titleColor = o.titleOptions().color;
    titleHAlign = o.titleOptions().halign;
    // Qt refuses to uncheck the checked button of an exclusive pair, so both calls are needed: for
    // false, a checked eachPageRadio stays on until the next line checks FirstPageRadio.
    eachPageRadio->setChecked(o.TitleEachPage());
    FirstPageRadio->setChecked(!o.TitleEachPage());
    showTitlePreview();
    // toggled fires only on a change, so the enabled states are set here too, for a value equal to
    // the one already shown.
    TitlePrintPropertiesChange();
    FFilling = false;
}

// Stores the text and look even with the title switched off, so they are still there when it is
// switched on again.
void TQiBPageSetupTitlePage::write(TQiBPrintOptions &o) const
{
    o.SetTitleShow(TitlePrint->isChecked());
    o.titleOptions().font = titleFont;
    o.titleOptions().contents = QiBPageSetup::toCRLF(TitleText->toPlainText());
    o.titleOptions().color = titleColor;
    o.titleOptions().halign = titleHAlign;
    o.SetTitleEachPage(eachPageRadio->isChecked());
}

void TQiBPageSetupTitlePage::extractTitleText()
{
    Preview->setText(TitleText->toPlainText());
}

void TQiBPageSetupTitlePage::showTitlePreview()
{
    Preview->setFont(titleFont.ToQFont());
    QPalette pal = Preview->palette();
    pal.setColor(QPalette::Window, toQColor(titleColor));
    pal.setColor(QPalette::WindowText, toQColor(titleFont.Color));
    Preview->setPalette(pal);
    // Centred vertically, as the title band prints it.
    Preview->setAlignment(TQiBHdrFtrBoxes::alignment(titleHAlign, 2));
    QiBPageSetup::checkAlignButton({cxButton1, cxButton2, cxButton3}, titleHAlign);
    extractTitleText();
}

void TQiBPageSetupTitlePage::TitlePrintPropertiesChange()
{
    const bool on = TitlePrint->isChecked();
    // TitlePrint is not in the list, as it must stay usable to switch the title on again.
    for (QWidget *w : std::initializer_list<QWidget *>{eachPageRadio, FirstPageRadio, TitleText, ChangeTtitleFontBtn,
                                                      BkGndBtn, cxButton1, cxButton2, cxButton3})
        w->setEnabled(on);
}
