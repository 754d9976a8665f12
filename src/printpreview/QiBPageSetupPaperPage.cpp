/*
 * Fills the printer page of the page-setup dialog from the options and the printer, keeps its
 * margin and offset fields consistent with one another, and draws a scaled picture of the sheet.
 * read takes the paper size and orientation from the printer, puts the margins into the fields and
 * calls setMargLimits; write carries the fields back. A later edit reaches marginChanged, which
 * redraws and recomputes the ranges. The limits, the picture and write work from pageWidth and
 * pageHeight, in millimetres, so read has to come first. FFilling tells values set by code from
 * edits: it silences marginChanged and changes how setMargLimits treats a field without room.
 */
#include "QiBPageSetupPaperPage.h"

#include "Conversions.h"
#include "Dialogs.h"
#include "Graphics.h"
#include "QiBCommonDefs.h"
#include "QiBHdrFtrBoxes.h"
#include "QiBPageLayout.h"
#include "QiBPageTitlePreview.h"
#include "QiBPrintContext.h"
#include "pmxSpin.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

using namespace tarveno;

using QiBPageSetup::caption;

namespace {

// A small page picture beside the orientation buttons.
QPixmap pagePicture(bool landscape)
{
    const int w = landscape ? 40 : 30, h = landscape ? 30 : 40;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    // With a one pixel pen drawRect reaches one pixel past the width and height given, so w - 1
    // and h - 1 put the right and bottom edges on the last pixels of the image.
    p.drawRect(0, 0, w - 1, h - 1);
    // Text lines every 5 pixels, clear of the border: y runs from 6 to 31 in the portrait picture
    // (six lines) and from 6 to 21 in the landscape one (four).
    for (int y = 6; y < h - 4; y += 5)
        p.drawLine(5, y, w - 6, y);
    return QPixmap::fromImage(img);
}

// A field's text as a number, or false when it holds none.
bool valueOf(const TpmxSpinEdit *e, int &v)
{
    // toInt puts 0 into v when it fails, so v means nothing unless the answer is true. An empty
    // field or a lone minus sign fails.
    bool ok = false;
    v = e->text().trimmed().toInt(&ok);
    return ok;
}

// What write stores: the number passes the field's own CheckValue first, since a field may still
// hold a half-typed value at that moment.
int limitedValue(const TpmxSpinEdit *e)
{
    return e->CheckValue(e->Value());
}

} // namespace

TQiBPageSetupPaperPage::TQiBPageSetupPaperPage(const TQiBPageSetupContext &context, QWidget *parent)
    : TQiBPageSetupPage(context, parent)
{
    using QiBPageSetup::spin;
    auto *grid = new QGridLayout(this);

    gbPrinterPaper = new QGroupBox(QStringLiteral("Drucker und Papierformat"), this);
    auto *pp = new QVBoxLayout(gbPrinterPaper);
    StdPrinterCombo = new QComboBox(gbPrinterPaper);
    StdPrinterCombo->setEnabled(false);
    StdPaperFormatCombo = new QComboBox(gbPrinterPaper);
    StdPaperFormatCombo->setEditable(true);
    StdPaperFormatCombo->setEnabled(false);
    pp->addWidget(StdPrinterCombo);
    pp->addWidget(StdPaperFormatCombo);
    grid->addWidget(gbPrinterPaper, 0, 0);

    gbLayout = new QGroupBox(QStringLiteral("Layout"), this);
    auto *lay = new QGridLayout(gbLayout);
    PortraitRB = new QRadioButton(QStringLiteral("Hochformat"), gbLayout);
    LandscapeRB = new QRadioButton(QStringLiteral("Querformat"), gbLayout);
    // Disabled for the user only: read still checks the right button from code, and as siblings in
    // one group box the two exclude each other.
    PortraitRB->setEnabled(false);
    LandscapeRB->setEnabled(false);
    PortraitRB->setChecked(true);
    PortraitImg = new QLabel(gbLayout);
    PortraitImg->setPixmap(pagePicture(false));
    LandscapeImg = new QLabel(gbLayout);
    LandscapeImg->setPixmap(pagePicture(true));
    LandscapeImg->setVisible(false);
    Image1 = new QLabel(gbLayout);
    Image1->setText(QStringLiteral("i"));
    Image1->setVisible(false);
    StaticText2 = new QLabel(gbLayout);
    StaticText2->setWordWrap(true);
    lay->addWidget(PortraitRB, 0, 0);
    lay->addWidget(LandscapeRB, 1, 0);
    lay->addWidget(PortraitImg, 0, 1, 2, 1);
    lay->addWidget(LandscapeImg, 0, 2, 2, 1);
    lay->addWidget(Image1, 2, 0);
    lay->addWidget(StaticText2, 2, 1, 1, 2);
    grid->addWidget(gbLayout, 1, 0);

    rgZoom = new QGroupBox(QStringLiteral("Skalierung"), this);
    auto *zl = new QGridLayout(rgZoom);
    rgZoomFit = new QRadioButton(QStringLiteral("Auf eine Seite verkleinern"), rgZoom);
    rgZoomFactor = new QRadioButton(QStringLiteral("Zoomfaktor:"), rgZoom);
    rgZoomFactor->setChecked(true);
    seZoom = spin(1, 500, rgZoom);
    seZoom->SetValue(100);
    zl->addWidget(rgZoomFit, 0, 0, 1, 2);
    zl->addWidget(rgZoomFactor, 1, 0);
    zl->addWidget(seZoom, 1, 1);
    grid->addWidget(rgZoom, 2, 0);
    // One connection covers both directions: the two buttons exclude each other, so checking
    // rgZoomFactor also toggles rgZoomFit.
    connect(rgZoomFit, &QRadioButton::toggled, this, [this] { rgZoomPropertiesChange(); });

    gbMargins = new QGroupBox(QStringLiteral("Seitenränder"), this);
    auto *ml = new QGridLayout(gbMargins);
    // A range of 0 to 0 stands for no limits yet; the real ranges depend on the paper and on the
    // other fields, and setMargLimits sets them once read has both.
    MargLeft = spin(0, 0, gbMargins);
    MargTop = spin(0, 0, gbMargins);
    MargHdr = spin(0, 0, gbMargins);
    MargRight = spin(0, 0, gbMargins);
    MargBottom = spin(0, 0, gbMargins);
    MargFtr = spin(0, 0, gbMargins);
    PgOffsetX = spin(0, 0, gbMargins);
    PgOffsetY = spin(0, 0, gbMargins);
    MargTitle = spin(0, 0, gbMargins);
    // Three columns: left, top, header | right, bottom, footer | offsets and
    // the title margin.
    const std::array<TpmxSpinEdit *, 9> fields = {MargLeft, MargTop, MargHdr, MargRight, MargBottom,
                                                  MargFtr, PgOffsetX, PgOffsetY, MargTitle};
    // The fields fill the grid column by column, three to a column, each with its label to the
    // left. For k = 4 (MargBottom) the row is 4 % 3 = 1, the label's column (4 / 3) * 2 = 2 and
    // the field's column 3.
    for (int k = 0; k < 9; ++k) {
        MarginLabels[std::size_t(k)] = new QLabel(gbMargins);
        MarginLabels[std::size_t(k)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        MarginLabels[std::size_t(k)]->setBuddy(fields[std::size_t(k)]);
        ml->addWidget(MarginLabels[std::size_t(k)], k % 3, (k / 3) * 2);
        ml->addWidget(fields[std::size_t(k)], k % 3, (k / 3) * 2 + 1);
        fields[std::size_t(k)]->OnChange = [this] { marginChanged(); };
    }
    grid->addWidget(gbMargins, 3, 0, 1, 2);

    gbSchematic = new QGroupBox(QStringLiteral("Schematische Vorschau"), this);
    PreviewImg = QiBPageSetup::samplePicture(gbSchematic, QSize(265, 321));
    grid->addWidget(gbSchematic, 0, 1, 3, 1);

    FFilling = true;
    try {
        StdPrinterCombo->addItems(QiBCommonDefs::PrinterNames());
    } catch (...) {
    }
    // Adding items to an empty combo box selects the first one; -1 undoes that, so no printer
    // looks chosen before read has run.
    StdPrinterCombo->setCurrentIndex(-1);
    FFilling = false;
    initPapersList();
}

TQiBPageSetupPaperPage::~TQiBPageSetupPaperPage() = default;

void TQiBPageSetupPaperPage::localize()
{
    gbPrinterPaper->setTitle(caption("pp_ps_printerpaperformat", "Drucker und Papierformat"));
    gbSchematic->setTitle(caption("pp_ps_preview", "Vorschau"));
    gbLayout->setTitle(caption("pp_ps_layout", "Layout"));
    rgZoom->setTitle(caption("pp_ps_scaling", "Skalierung"));
    rgZoomFit->setText(caption("pp_ps_fittopage", "Auf eine Seite verkleinern"));
    rgZoomFactor->setText(caption("pp_label_zoomfactor", "Zoomfaktor:"));
    gbMargins->setTitle(caption("pp_ps_pageborder", "Seitenränder"));
    PortraitRB->setText(caption("pp_pf_portrait", "Hochformat"));
    LandscapeRB->setText(caption("pp_pf_landscape", "Querformat"));
    // The keys and the design texts follow the order of the constructor's fields list, which
    // MarginLabels shares, and not the order read and setMargLimits use. An entry moved in one
    // list alone puts a caption beside the wrong field.
    const std::array<const char *, 9> marginKeys = {"pp_mi_left",   "pp_mi_top",    "pp_mi_header",
                                                    "pp_mi_right",  "pp_mi_bottom", "pp_mi_footer",
                                                    "pp_ps_offsetleft", "pp_ps_offsettop", "pp_ps_caption"};
    const std::array<const char *, 9> marginDesign = {"Links",  "Oben",    "Kopfzeile",   "Rechts",   "Unten",
                                                      "Fußzeile", "Offset Links", "Offset Oben", "Überschrift"};
    for (std::size_t k = 0; k < 9; ++k)
        MarginLabels[k]->setText(caption(marginKeys[k], marginDesign[k]));
}

void TQiBPageSetupPaperPage::showSpecialHint(TQiBSpecialProgramOptions special)
{
    Image1->setVisible(special != poNone);
    if (special == poZentoman)
        StaticText2->setText(QStringLiteral("Hinweis: Stellen Sie bitte im Zentomanager Drucker, Format und Layout ein."));
    else if (special == poBrix)
        StaticText2->setText(QStringLiteral("Hinweis: Stellen Sie bitte im Brix-Manager Drucker, Format und Layout ein."));
    else
        StaticText2->clear();
}

void TQiBPageSetupPaperPage::initPapersList()
{
    // The constructor calls this too, when a component need not be bound yet; the box is then left
    // empty.
    TQiBPrintContext *pp = m_context.PrintPreview;
    StdPaperFormatCombo->clear();
    StdPaperFormatCombo->setEditText(pp ? pp->PrintOptions().paperformatName : QString());
}

void TQiBPageSetupPaperPage::read(TQiBPrintOptions &o)
{
    // A component must be bound before this is called: the printer is reached through it.
    TQiBPrintContext &pp = *m_context.PrintPreview;
    FFilling = true;
    // Clears FFilling on each way out, an exception included; a flag left set would make
    // marginChanged ignore the user's edits from then on.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{FFilling};

    // A stored name that is empty or not in the list gives way to the current printer. If that is
    // not listed either, findText answers -1 and the box shows nothing.
    const int known = StdPrinterCombo->findText(o.printerName);
    if (!o.printerName.isEmpty() && known >= 0)
        StdPrinterCombo->setCurrentIndex(known);
    else
        StdPrinterCombo->setCurrentIndex(StdPrinterCombo->findText(pp.Printer().CurrentPrinterName()));
    o.paperformatName = pp.Printer().device().pageLayout().pageSize().name();
    StdPaperFormatCombo->setEditText(o.paperformatName);

    // The paper size comes from the printer.
    QPrinter &printer = pp.Printer().device();
    const TQiBDeviceMetrics metrics = QiBCommonDefs::DeviceMetrics(printer);
    const TPoint paper = QiBCommonDefs::PaperSizeMM(metrics);
    if (paper.X > 0 && paper.Y > 0) {
        pageWidth = paper.X;
        pageHeight = paper.Y;
        if (o.PageWidth() != pageWidth)
            o.SetPageWidth(pageWidth);
        if (o.PageHeight() != pageHeight)
            o.SetPageHeight(pageHeight);
    } else {
        pageWidth = 202;
        pageHeight = 287;
        ShowMessage(caption("pp_msg_noprinter_pre", "") + pp.Printer().CurrentPrinterName()
                    + caption("pp_msg_noprinter_post", ""));
    }

    // No limits while the values are set: the fields take what the options
    // hold, and setMargLimits then keeps them consistent.
    const std::array<TpmxSpinEdit *, 9> margins = {MargLeft, MargRight, MargTop,   MargBottom, MargHdr,
                                                   MargFtr,  MargTitle, PgOffsetX, PgOffsetY};
    // The values match the margins list entry by entry, and both follow the limits table in
    // setMargLimits, which looks up FShownMargins by the same index. A change of order has to be
    // made in all three.
    const std::array<int, 9> values = {o.PageMarginLeft(),   o.PageMarginRight(),  o.PageMarginTop(),
                                       o.PageMarginBottom(), o.PageMarginHeader(), o.PageMarginFooter(),
                                       o.PageMarginTitle(),  o.PageOffsetX(),      o.PageOffsetY()};
    // The ranges from an earlier read are dropped from all fields first, as they could cut the new
    // values.
    for (TpmxSpinEdit *e : margins) {
        e->setMinValue(0);
        e->setMaxValue(0);
    }
    for (std::size_t k = 0; k < margins.size(); ++k)
        margins[k]->SetValue(values[k]);
    // Taken from the fields, not from values, so that it records what they really show.
    // setMargLimits needs these numbers, so this comes before it.
    for (std::size_t k = 0; k < margins.size(); ++k)
        FShownMargins[k] = margins[k]->Value();
    (o.FitToPage() ? rgZoomFit : rgZoomFactor)->setChecked(true);
    seZoom->SetValue(RoundToInt(o.ManualZoom()));
    // A zoom of 87.6 shows as 88. While the field shows 88, write gives back 87.6; after a change
    // to 90 it gives 90.
    FShownZoom.read(seZoom->Value(), o.ManualZoom());
    // Set directly as well, because toggled is not emitted when the button already had the right
    // state.
    seZoom->setEnabled(rgZoomFactor->isChecked());
    // FFilling is still set here, so the limits are laid around the values just read and do not
    // change them.
    setMargLimits();

    // Orientation, from the printer.
    o.paperOrientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    (o.paperOrientation ? LandscapeRB : PortraitRB)->setChecked(true);
    // pageWidth and pageHeight stay as the printer gave them; applyOrientation is what turns them
    // to the checked button.
    LandscapeImg->setVisible(o.paperOrientation != 0);
    PortraitImg->setVisible(o.paperOrientation == 0);
}

void TQiBPageSetupPaperPage::write(TQiBPrintOptions &o) const
{
    // The paper format's name and the orientation are not stored here: read has already put them
    // into the options.
    o.printerName = StdPrinterCombo->currentText();
    o.SetPageMarginLeft(limitedValue(MargLeft));
    o.SetPageMarginRight(limitedValue(MargRight));
    o.SetPageMarginTop(limitedValue(MargTop));
    o.SetPageMarginBottom(limitedValue(MargBottom));
    o.SetPageMarginHeader(limitedValue(MargHdr));
    o.SetPageMarginFooter(limitedValue(MargFtr));
    o.SetPageMarginTitle(limitedValue(MargTitle));
    o.SetPageOffsetX(limitedValue(PgOffsetX));
    o.SetPageOffsetY(limitedValue(PgOffsetY));
    o.SetPageWidth(pageWidth);
    o.SetPageHeight(pageHeight);
    // The factor is stored even when the page is fitted, so it is still there when the user turns
    // back to it.
    o.SetManualZoom(FShownZoom.written(limitedValue(seZoom), limitedValue(seZoom)));
    o.SetFitToPage(rgZoomFit->isChecked());
}

void TQiBPageSetupPaperPage::swapPageTo(bool landscape)
{
    PortraitImg->setVisible(!landscape);
    LandscapeImg->setVisible(landscape);
    // Swaps only when the sides contradict the orientation, so repeated calls do no harm: 210 x
    // 297 becomes 297 x 210 for landscape, and a second call finds 210 > 297 false. A square page
    // is never swapped. The limits and the picture follow only a real swap, as they depend on the
    // sides alone.
    if (landscape ? pageHeight > pageWidth : pageWidth > pageHeight) {
        std::swap(pageWidth, pageHeight);
        setMargLimits();
        displayPreview();
    }
}

void TQiBPageSetupPaperPage::PortraitRBClick()
{
    swapPageTo(false);
}

void TQiBPageSetupPaperPage::LandscapeRBClick()
{
    swapPageTo(true);
}

void TQiBPageSetupPaperPage::applyOrientation()
{
    swapPageTo(LandscapeRB->isChecked());
}

void TQiBPageSetupPaperPage::rgZoomPropertiesChange()
{
    seZoom->setEnabled(rgZoomFactor->isChecked());
}

void TQiBPageSetupPaperPage::marginChanged()
{
    // Values set by read or setMargLimits arrive here too; without this test setMargLimits would
    // call itself through the fields it changes.
    if (FFilling)
        return;
    displayPreview();
    setMargLimits();
}

bool TQiBPageSetupPaperPage::correctValues() const
{
    // Looks at the text, not at Value(), to catch a field that is empty for the moment. The zoom
    // is left out, as no limit and no part of the picture depends on it.
    int v = 0;
    for (const TpmxSpinEdit *e : {MargLeft, MargRight, MargTop, MargBottom, MargHdr, MargFtr, MargTitle, PgOffsetX, PgOffsetY})
        if (!valueOf(e, v))
            return false;
    return true;
}

void TQiBPageSetupPaperPage::setMargLimits()
{
    // While a field is empty the ranges stay as they are; its number would count as 0 and open or
    // close the others wrongly.
    if (!correctValues())
        return;
    // A value being typed may lie outside its field's range for a moment
    // (the field limits it when it is left); the others are computed from
    // it as limited, so that they never follow a value that cannot stay.
    auto limited = [](const TpmxSpinEdit *e) {
        // Equal limits mean none here, so the number is taken as typed. Otherwise it is cut: on
        // 210 mm paper with a right margin of 20, the left one ranges to 189, and a typed 1999
        // counts as 189. The right field then gets 210 - 189 - 1 = 20 as its maximum instead of
        // -1790, which would close it.
        int v = 0;
        valueOf(e, v);
        return e->MinValue() < e->MaxValue() ? std::clamp(v, e->MinValue(), e->MaxValue()) : v;
    };
    // All numbers are taken before any field is changed, so a field reset in the loop below
    // affects the others' ranges only at the next call.
    const int L = limited(MargLeft), R = limited(MargRight), T = limited(MargTop), B = limited(MargBottom);
    const int H = limited(MargHdr), F = limited(MargFtr), Ti = limited(MargTitle);
    const int W = pageWidth, Hp = pageHeight;
    // The ranges keep header <= title <= top and footer <= bottom, and leave at least 1 mm between
    // opposite margins. On 210 x 297 mm with top 30, bottom 20, title 15 and header 10, the top
    // may run from 15 to 276, the title from 10 to 30 and the header from 0 to 15.
    struct Limit {
        TpmxSpinEdit *field;
        int min, max;
    };
    // In the order of FShownMargins.
    const Limit limits[] = {
        {MargLeft, 0, W - R - 1},  {MargRight, 0, W - L - 1},  {MargTop, Ti, Hp - B - 1},
        {MargBottom, F, Hp - T - 1}, {MargHdr, 0, Ti},          {MargFtr, 0, B},
        {MargTitle, H, T},         {PgOffsetX, 0, W},          {PgOffsetY, 0, Hp},
    };
    // Reading only widens the ranges; an edit that leaves a field no room
    // sets it, as the user made it so.
    const bool reading = FFilling;
    // Set so that the SetValue below does not come back through marginChanged. The former state is
    // restored at the end and not simply cleared, because read is still filling the page when it
    // calls this.
    FFilling = true;
    for (std::size_t k = 0; k < std::size(limits); ++k) {
        const Limit &l = limits[k];
        // With a title margin of 0 the header has the range 0 to 0. A header of 0 is disabled in
        // either case; a header of 5 read from the options keeps its value and gets 0 to 5 below,
        // while an edit that brings the title to 0 sets it to 0.
        if (l.min >= l.max && (!reading || l.field->Value() == l.min)) {
            l.field->setMinValue(l.min);
            l.field->setMaxValue(l.min);
            l.field->setEnabled(false);
            if (l.field->Value() != l.min)
                l.field->SetValue(l.min);
            continue;
        }
        // A profile's value outside what the others leave (the footer
        // margin beyond the bottom margin, as the profiles' own defaults
        // have it) stays reachable: the limits never move it.
        const int kept = FShownMargins[k];
        // Footer 10 and bottom 5, as read, show the effect: the bottom field would start at 10 but
        // starts at 5, and the footer would end at 5 but ends at 10. The kept values apply to
        // later edits too, until the next read.
        l.field->setMinValue(std::min(l.min, kept));
        l.field->setMaxValue(std::max(l.max, kept));
        l.field->setEnabled(true);
    }
    FFilling = reading;
}

void TQiBPageSetupPaperPage::displayPreview()
{
    // The last picture stays while a field holds no number or no page size is known; the second
    // test also keeps the scale from dividing by zero.
    if (!correctValues() || pageWidth <= 0 || pageHeight <= 0)
        return;
    const int Wi = PreviewImg->width(), Hi = PreviewImg->height();
    TBitmap bmp(Wi, Hi, pf24bit);
    TCanvas &c = bmp.Canvas();
    c.Brush.Style = bsSolid;
    c.Brush.Color = clGray;
    c.FillRect(TRect(0, 0, Wi, Hi));
    const double W = pageWidth, Hp = pageHeight;
    // Pixels per millimetre, the smaller of the two that fit, with 25 pixels left over for the
    // grey surround. For 210 x 297 mm in a 265 x 321 picture the width would allow 1.143, but 297
    // mm would then need 339 pixels, so the height decides: 296 / 297 = 0.997.
    double s = (Wi - 25) / W;
    if (Hi - 25 < Hp * s)
        s = (Hi - 25) / Hp;
    // Centres the sheet; in the same example x0 = 56 / 2 = 28 and y0 = 25 / 2 = 12, hence x1 = 238
    // and y1 = 310.
    const int x0 = RoundToInt(Wi - W * s) / 2, y0 = RoundToInt(Hi - Hp * s) / 2;
    const int x1 = Wi - x0 + 1, y1 = Hi - y0 + 1;
    c.Brush.Color = clWhite;
    c.FillRect(TRect(x0, y0, x1, y1));
    auto m = [&](const TpmxSpinEdit *e) { return RoundToInt(s * e->Value()); };
    c.Pen = TPen{clBlack, psDash, 1, pecRound};
    // Lets the paper show through the gaps of the dashes, which would otherwise be filled with the
    // background colour.
    c.SetBkMode(TRANSPARENT);
    // Header, title and top are measured down from the upper edge, footer and bottom up from the
    // lower one. The offsets are not drawn.
    for (int y : {y0 + m(MargHdr), y0 + m(MargTitle), y0 + m(MargTop), y1 - m(MargFtr), y1 - m(MargBottom)}) {
        c.MoveTo(x0, y);
        c.LineTo(x1, y);
    }
    for (int x : {x0 + m(MargLeft), x1 - m(MargRight)}) {
        c.MoveTo(x, y0);
        c.LineTo(x, y1);
    }
    // The bands as the page lays them out for the texts the options hold:
    // each grows towards the chart, whose hatched area gives way.
    const TQiBBandText text = bandText();
    // The edges come in millimetres from the top, and y below turns them into pixels. With the
    // example's numbers an edge at 277 mm gives 310 - 20 = 290, exactly the line of a 20 mm bottom
    // margin; counted from the top it would be 12 + 276 = 288, two pixels off.
    const TQiBPageBands b = bands(text);
    // From the nearer edge, as the margins' lines are drawn.
    auto y = [&](double mm) { return mm > Hp / 2 ? y1 - RoundToInt(s * (Hp - mm)) : y0 + RoundToInt(s * mm); };
    // The extra pixel here and at the top of the rectangles below spares the dashed margin lines;
    // at the right and bottom FillRect leaves out the edge itself.
    const int left = x0 + m(MargLeft) + 1, right = x1 - m(MargRight);
    c.Brush.Color = TColor(0xE0E0E0);
    // A band is filled only when it has text and some height; otherwise just the margin lines mark
    // its place.
    for (auto [top, bottom, height] : {std::tuple(b.headerTop, b.headerBottom, text.header),
                                       std::tuple(b.titleTop, b.titleBottom, text.title),
                                       std::tuple(b.footerTop, b.footerBottom, text.footer)})
        if (height > 0 && bottom > top)
            c.FillRect(TRect(left, y(top) + 1, right, y(bottom)));
    // Opaque again for the hatching: the background colour fills the space between its lines, so
    // the chart's area covers what lies under it.
    c.SetBkMode(OPAQUE);
    c.SetBkColor(TColor(0xC0C0C0));
    c.Brush.Style = bsCross;
    c.Brush.Color = clBlack;
    c.FillRect(TRect(left, y(b.chartTop) + 1, right, y(b.chartBottom)));
    c.Brush.Style = bsSolid;
    c.Release();
    PreviewImg->setPixmap(QPixmap::fromImage(bmp.Image()));
}

TQiBBandText TQiBPageSetupPaperPage::bandText() const
{
    TQiBBandText text;
    if (const TQiBPrintContext *pp = m_context.PrintPreview) {
        const TQiBPrintOptions &o = pp->PrintOptions();
        // The width between the margins shown, converted from millimetres. Margins that together
        // exceed the paper, such as 150 and 70 on 210 mm, would give a negative width, so at least
        // 1 is passed on.
        const int width = std::max(1, RoundToInt((pageWidth - MargLeft->Value() - MargRight->Value())
                                                * QiBCommonDefs::GRAPH_PXMMRATIO.X));
        text.header = TQiBHdrFtrBoxes::textHeightOf(o, true, width);
        text.footer = TQiBHdrFtrBoxes::textHeightOf(o, false, width);
        // A hidden title is not measured, so displayPreview fills no band for it.
        if (o.TitleShow())
            text.title = TQiBPageTitlePreview::textHeight(o.titleOptions(), width);
    }
    return text;
}

TQiBPageBands TQiBPageSetupPaperPage::bands(const TQiBBandText &text) const
{
    // The order is that of the struct, from header to footer down the page, and differs from the
    // lists above. All are plain integers, so the compiler would not notice two exchanged.
    const TQiBBandMargins margins{MargHdr->Value(), MargTitle->Value(), MargTop->Value(), MargBottom->Value(),
                                  MargFtr->Value()};
    return TQiBPageLayout::bandsMM(margins, pageHeight, text);
}
