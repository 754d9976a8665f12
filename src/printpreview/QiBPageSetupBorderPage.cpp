/*
 * Edits the printed frame's switch, width and colour and draws a sample of it. Values come in
 * through read, are changed in the controls and BorderColor, and go back through write. Changes to
 * the switch, width or colour lead to displayBorder, which paints from the current controls, not
 * from the options.
 */
#include "QiBPageSetupBorderPage.h"

#include "Conversions.h"
#include "Graphics.h"
#include "QiBCommonDefs.h"
#include "QiBPrintOptions.h"
#include "pmxSpin.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

using namespace tarveno;

using QiBPageSetup::caption;

TQiBPageSetupBorderPage::TQiBPageSetupBorderPage(const TQiBPageSetupContext &context, QWidget *parent)
    : TQiBPageSetupPage(context, parent)
{
    BorderShow = new QCheckBox(QStringLiteral("Rahmen drucken"), this);
    gbBorderWidth = new QGroupBox(QStringLiteral("Rahmenbreite"), this);
    auto *wl = new QHBoxLayout(gbBorderWidth);
    BorderSize = QiBPageSetup::spin(1, 100, gbBorderWidth);
    BorderSize->SetValue(1);
    wl->addWidget(BorderSize);
    wl->addWidget(new QLabel(QStringLiteral("Pixel"), gbBorderWidth));
    BorderColorBtn = new QPushButton(QStringLiteral("Farbe ändern"), this);
    gbBorderPreview = new QGroupBox(QStringLiteral("Vorschau"), this);
    BorderPreview = QiBPageSetup::samplePicture(gbBorderPreview, QSize(275, 417));
    QiBPageSetup::layOutBesideSample(this, {BorderShow, gbBorderWidth, BorderColorBtn}, gbBorderPreview);
    connect(BorderShow, &QCheckBox::toggled, this, [this] { BorderShowClick(); });
    // Assigned after SetValue(1), so building the page draws nothing. The FFilling test spares a
    // redraw for the width that read sets.
    BorderSize->OnChange = [this] {
        if (!FFilling)
            displayBorder();
    };
    connect(BorderColorBtn, &QPushButton::clicked, this, [this] {
        if (m_context.askColor(window(), BorderColor))
            displayBorder();
    });
}

TQiBPageSetupBorderPage::~TQiBPageSetupBorderPage() = default;

void TQiBPageSetupBorderPage::localize()
{
    BorderShow->setText(caption("pp_ps_border_printborder", "Rahmen drucken"));
    gbBorderWidth->setTitle(caption("pp_ps_border_borderwidth", "Rahmenbreite"));
    BorderColorBtn->setText(caption("pp_bn_border_changecolor", "Farbe ändern"));
    gbBorderPreview->setTitle(caption("pp_ps_preview", "Vorschau"));
}

void TQiBPageSetupBorderPage::read(TQiBPrintOptions &o)
{
    FFilling = true;
    BorderShow->setChecked(o.BorderShow());
    BorderColor = o.BorderColor();
    BorderSize->SetValue(o.BorderSize());
    FShownSize.read(BorderSize->Value(), o.BorderSize());
    // Called directly because toggled is not emitted when the box already has the wanted state. It
    // also comes after colour and width are set, so the sample shows all three new values.
    BorderShowClick();
    FFilling = false;
}

void TQiBPageSetupBorderPage::write(TQiBPrintOptions &o) const
{
    o.SetBorderShow(BorderShow->isChecked());
    o.SetBorderColor(BorderColor);
    const int size = BorderSize->CheckValue(BorderSize->Value());
    o.SetBorderSize(FShownSize.written(size, size));
}

void TQiBPageSetupBorderPage::BorderShowClick()
{
    const bool on = BorderShow->isChecked();
    BorderPreview->setEnabled(on);
    BorderSize->setEnabled(on);
    BorderColorBtn->setEnabled(on);
    displayBorder();
}

void TQiBPageSetupBorderPage::displayBorder()
{
    const int w = BorderPreview->width(), h = BorderPreview->height();
    TBitmap bmp(w, h, pf24bit);
    TCanvas &c = bmp.Canvas();
    c.Brush.Style = bsSolid;
    c.Brush.Color = clWhite;
    c.FillRect(TRect(0, 0, w, h));
    const int a = RoundToInt(0.75 * w), b = RoundToInt(0.75 * h);
    // Centres a frame of three quarters of the sample's size. For 275 by 417, a is 206 and b is
    // 313, which gives a rectangle from 34, 52 to 240, 365.
    TRect r((w - a) / 2, (h - b) / 2, (w + a) / 2, (h + b) / 2);
    c.Brush.Color = BorderColor;
    c.FillRect(r);
    const int bw = BorderSize->CheckValue(BorderSize->Value());
    TRect inner(r.Left + bw, r.Top + bw, r.Right - bw, r.Bottom - bw);
    // A width of more than half the frame would turn the inner rectangle inside out, so it is
    // closed to zero size and the frame appears solid. At 275 by 417 a width of 100 still leaves
    // 134 to 140 across.
    if (inner.Right < inner.Left)
        inner.Right = inner.Left;
    if (inner.Bottom < inner.Top)
        inner.Bottom = inner.Top;
    c.Brush.Color = clWhite;
    c.FillRect(inner);
    c.Release();
    BorderPreview->setPixmap(QPixmap::fromImage(bmp.Image()));
}
