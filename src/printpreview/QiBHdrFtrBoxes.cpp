/*
 * Turns the header and footer boxes and the page background of the print options into drawn
 * output. take copies texts, looks and pictures, and the object draws from that copy, so changed
 * options show only after another take. A band is cut into three boxes, bracketed tokens in their
 * text are replaced by page numbers or the time, and each box is drawn as wrapped text or through
 * putImage, which the background shares. Measuring the text height reads the options directly and
 * needs no take.
 */
#include "QiBHdrFtrBoxes.h"

#include "AtomicFile.h"
#include "Conversions.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "QiBCommonDefs.h"
#include "QiBPrintOptions.h"
#include "QiBTextArranger.h"
#include "pmxLocalization.h"
#include "pmxResources.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace tarveno;

namespace {

// The order is fixed: position plus one is the index that HdrFtrToken accepts and that the cases
// of HdrFtrParseToken rely on. The brackets belong to the token, because the lookup compares the
// whole bracketed piece.
const std::array<QString, 6> kTokens = {
    QStringLiteral("[Zeit]"),        QStringLiteral("[Datum]"),  QStringLiteral("[DatumZeit]"),
    QStringLiteral("[Seite#von#]"), QStringLiteral("[Seiten]"), QStringLiteral("[Seite]"),
};

// Draws the part S of the picture into D (logical units of the canvas).
void drawPart(TCanvas &canvas, const QImage &image, const TRect &S, const TRect &D)
{
    if (S.IsEmpty() || D.IsEmpty())
        return;
    // Only the target goes through LPtoDP; S is already in picture pixels.
    if (QPainter *p = canvas.Painter())
        p->drawImage(TRectToQRect(canvas.LPtoDP(D)), image, TRectToQRect(S));
}

} // namespace

TQiBHdrFtrBoxes::TQiBHdrFtrBoxes() = default;

TQiBHdrFtrBoxes::~TQiBHdrFtrBoxes() = default;

void TQiBHdrFtrBoxes::Picture::load(const QString &name, const QString &where,
                                    const std::function<void(const QString &problem)> &report)
{
    // The same name in the same folder is not read again, even if the file has changed on disk. A
    // failed attempt also counts as loaded, so its problem is reported once and not at every take.
    if (loaded && name == file && where == folder)
        return;
    file = name;
    folder = where;
    QString problem;
    graphic = setGraphic(name, where, &problem);
    loaded = true;
    if (!problem.isEmpty() && report)
        report(problem);
}

void TQiBHdrFtrBoxes::take(const TQiBPrintOptions &options, const std::function<void(const QString &problem)> &report)
{
    const QString folder = options.CurrentDir();
    for (int i = 1; i <= 6; ++i) {
        const TQiBHdrFtrBoxOptions &b = options.HdrFtrOptions[i];
        // The options count the boxes from 1, the array from 0. A box switched from picture to
        // text keeps its loaded picture, so switching back to the same file reads nothing.
        Box &box = m_boxes[std::size_t(i - 1)];
        box.font = b.font;
        box.contents = b.contents;
        box.color = b.color;
        box.halign = b.halign;
        box.valign = b.valign;
        box.isImage = b.isImage;
        box.imageStyle = b.imageStyle;
        // Only a picture that is shown is loaded.
        if (b.isImage)
            box.picture.load(b.imageFile, folder, report);
    }
    m_bkIsImage = options.bkIsImage;
    m_bkStyle = options.bkStyle;
    m_bkColor = options.bkColor;
    if (m_bkIsImage)
        m_background.load(options.bkFileName, folder, report);
}

// number must be 1 to 6 and is not checked. The picture in the result stays owned by the box and
// may be replaced by the next take.
TQiBHdrFtrBoxLook TQiBHdrFtrBoxes::look(int number) const
{
    const Box &b = m_boxes[std::size_t(number - 1)];
    return {b.isImage, b.contents, b.halign, b.valign, b.imageStyle, b.font, b.color, b.picture.graphic.get()};
}

// Both codes run 0 for left or top, 1 for right or bottom, 2 for centred; other values fall back
// to left or top.
Qt::Alignment TQiBHdrFtrBoxes::alignment(int halign, int valign)
{
    return (halign == 1 ? Qt::AlignRight : halign == 2 ? Qt::AlignHCenter : Qt::AlignLeft)
        | (valign == 1 ? Qt::AlignBottom : valign == 2 ? Qt::AlignVCenter : Qt::AlignTop);
}

std::array<TQiBHdrFtrPlacedBox, 3> TQiBHdrFtrBoxes::splitBand(const TRect &band, bool Header, int currentPage,
                                                              int pageCount, const TQiBHdrFtrBoxSource &box)
{
    std::array<TQiBHdrFtrPlacedBox, 3> placed;
    // Whole-number division: a band 1000 wide gives boxes of 333, and the one unit left over stays
    // free at the right edge.
    const int w = (band.Right - band.Left) / 3;
    const int first = Header ? 1 : 4;
    for (int k = 0; k < 3; ++k) {
        TQiBHdrFtrPlacedBox &p = placed[std::size_t(k)];
        p.number = first + k;
        // The look comes from the callback, so the split also serves boxes that no take has
        // stored.
        p.look = box(p.number);
        p.rect = TRect(band.Left + w * k, band.Top, band.Left + w * k + w, band.Bottom);
        p.alignment = alignment(p.look.halign, p.look.valign);
        if (!p.look.isImage)
            p.text = HdrFtrExtractText(p.look.contents, currentPage, pageCount);
    }
    return placed;
}

void TQiBHdrFtrBoxes::drawBand(TCanvas &Canvas, const TRect &band, bool Header, int currentPage, int pageCount,
                               const TQiBHdrFtrBoxSource &box)
{
    for (const TQiBHdrFtrPlacedBox &placed : splitBand(band, Header, currentPage, pageCount, box))
        drawBox(Canvas, placed);
}

void TQiBHdrFtrBoxes::drawBox(TCanvas &Canvas, const TQiBHdrFtrPlacedBox &box)
{
    const TQiBHdrFtrBoxLook &b = box.look;
    if (b.isImage) {
        // Style 0 keeps the picture's proportions here, while the background is stretched. Note
        // that valign comes before halign in the call.
        putImage(Canvas, b.graphic, box.rect, b.imageStyle, b.valign, b.halign, b.imageStyle == 0);
        return;
    }
    TQiBTextArranger arranger;
    arranger.setFont(&b.font);
    arranger.setColor(b.color);
    arranger.setValign(b.valign);
    arranger.setHalign(b.halign);
    // The font has to be set before wrapping, since the line breaks depend on it.
    arranger.wordWrapText(box.text, box.rect.Right - box.rect.Left);
    arranger.drawText(Canvas, box.rect);
}

void TQiBHdrFtrBoxes::HdrFtrDisplayOn(TCanvas &Canvas, const TRect &Rect, bool Header, int currentPage,
                                      int pageCount) const
{
    drawBand(Canvas, Rect, Header, currentPage, pageCount, [this](int number) { return look(number); });
}

// Gives the tallest of the band's three text boxes, or 0 when all are pictures or blank. A band of
// 1000 is wrapped at 332, and the width never falls below 1.
int TQiBHdrFtrBoxes::textHeightOf(const TQiBPrintOptions &options, bool Header, int bandWidth)
{
    // A unit short of the third splitBand gives: the band's width in chart
    // units may round a unit lower on a device.
    const int width = std::max(1, bandWidth / 3 - 1);
    // The real numbers are not known while measuring, so five digits are used for both: a box with
    // "[Seite]" is measured as "88888" even if it later prints 7.
    constexpr int kWidestPage = 88888;
    const int first = Header ? 1 : 4;
    int h = 0;
    for (int k = 0; k < 3; ++k) {
        const TQiBHdrFtrBoxOptions &b = options.HdrFtrOptions[first + k];
        if (b.isImage || b.contents.trimmed().isEmpty())
            continue;
        TQiBTextArranger arranger;
        arranger.setFont(&b.font);
        arranger.wordWrapText(HdrFtrExtractText(b.contents, kWidestPage, kWidestPage), width);
        h = std::max(h, arranger.getTextHeight());
    }
    return h;
}

void TQiBHdrFtrBoxes::DisplayBackground(TCanvas &Canvas, const TRect &page) const
{
    if (m_bkIsImage) {
        // The two ones place an unscaled picture at the bottom right; with style 0 the picture is
        // stretched over the whole page.
        putImage(Canvas, m_background.graphic.get(), page, m_bkStyle, 1, 1, false);
        return;
    }
    // The caller's brush is put back after the fill, as in putImage.
    const TBrush old = Canvas.Brush;
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = m_bkColor;
    Canvas.FillRect(page);
    Canvas.Brush = old;
}

const QString &TQiBHdrFtrBoxes::HdrFtrToken(int index)
{
    // An index outside 1 to 6 is moved to the nearest end: 0 gives the first token, 9 the sixth.
    return kTokens[std::size_t(std::clamp(index, 1, 6) - 1)];
}

// ---- autotext ---------------------------------------------------------------

int TQiBHdrFtrBoxes::HdrFtrKeyWordIndex(const QString &s)
{
    // The match is exact, including case and blanks; for -1 HdrFtrParseToken returns the text
    // unchanged.
    for (std::size_t i = 0; i < kTokens.size(); ++i)
        if (s == kTokens[i])
            return int(i) + 1;
    return -1;
}

QString TQiBHdrFtrBoxes::HdrFtrParseToken(const QString &s, int currentPage, int pageCount)
{
    // Read once per token, so date and time in case 3 belong to the same moment.
    const TDateTime now = Now();
    switch (HdrFtrKeyWordIndex(s)) {
    case 1:
        return FormatDateTime(QStringLiteral("t"), now);
    case 2:
        return FormatDateTime(QStringLiteral("ddddd"), now);
    case 3:
        return FormatDateTime(QStringLiteral("ddddd"), now) + QLatin1Char(' ')
            + FormatDateTime(QStringLiteral("t"), now);
    case 4:
        // No blank is added between the pp_sr_page text and the number, so the resource text must
        // bring its own.
        return GetRessourceValue(QStringLiteral("pp_sr_page")) + QString::number(currentPage) + QLatin1Char(' ')
            + GetRessourceValue(QStringLiteral("pp_of")) + QLatin1Char(' ') + QString::number(pageCount);
    case 5:
        return QString::number(pageCount);
    case 6:
        return QString::number(currentPage);
    default:
        return s;
    }
}

QString TQiBHdrFtrBoxes::HdrFtrExtractText(const QString &s, int currentPage, int pageCount)
{
    // pending holds the piece since the last bracket. For page 3, "a [x [Seite] b" flushes "a "
    // and "[x " at the opening brackets, turns "[Seite]" into "3" and appends " b" at the end.
    // Unclosed or unknown brackets thus print as typed, and inserted values are not scanned again.
    QString result, pending;
    for (QChar c : s) {
        if (c == QLatin1Char('[')) {
            result += pending;
            pending.clear();
        }
        pending += c;
        if (c == QLatin1Char(']')) {
            result += HdrFtrParseToken(pending, currentPage, pageCount);
            pending.clear();
        }
    }
    return result + pending;
}

void TQiBHdrFtrBoxes::putImage(TCanvas &canvas, const TGraphic *graphic, const TRect &drawRect, int style,
                                 int valign, int halign, bool keepAspect)
{
    const TRect R = drawRect;
    const TBrush oldBrush = canvas.Brush;
    // The white ground is painted before the picture is checked, so a missing picture leaves a
    // white box.
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clWhite;
    canvas.FillRect(R);
    canvas.Brush = oldBrush;
    if (!graphic || graphic->Empty())
        return;
    const QImage image = graphic->DrawImage();
    const int bw = image.width(), bh = image.height();
    const int Rw = R.Right - R.Left, Rh = R.Bottom - R.Top;
    TRect S(0, 0, bw, bh);
    TRect D = R;

    if (style == 0) {
        if (keepAspect) {
            // The tighter direction sets the scale; adding 1 keeps the divisors above zero for an
            // empty box. A 200 by 100 picture in a 100 by 100 box compares 0.99 with 1.98 and gets
            // f = 0.5, so 100 by 50.
            const double f = double(bh) / (Rh + 1) > double(bw) / (Rw + 1) ? double(Rh) / bh : double(Rw) / bw;
            D.Right = D.Left + RoundToInt(bw * f);
            D.Bottom = D.Top + RoundToInt(bh * f);
            const int dx = R.Right - D.Right, dy = R.Bottom - D.Bottom;
            // With more room left vertically the picture is centred in height whatever valign
            // says: 50 spare units move it down by 25. Otherwise halign places it sideways.
            if (dx < dy) {
                OffsetRect(D, 0, dy / 2);
            } else if (halign == 1) {
                D.Right = R.Right;
                D.Left = R.Right - RoundToInt(bw * f);
            } else if (halign == 2) {
                OffsetRect(D, dx / 2, 0);
            }
        }
        drawPart(canvas, image, S, D);
        return;
    }
    if (style == 1) {
        switch (halign) {
        case 1: D.Right = R.Right; D.Left = R.Right - bw; break;
        // May reach past both edges: 160 wide in a box from 0 to 100 gives -30 to 130, which the
        // cuts below trim.
        case 2: D.Left = R.Left / 2 + R.Right / 2 - bw / 2; D.Right = D.Left + bw; break;
        default: D.Left = R.Left; D.Right = D.Left + bw; break;
        }
        switch (valign) {
        case 1: D.Bottom = R.Bottom; D.Top = R.Bottom - bh; break;
        case 2: D.Top = R.Top / 2 + R.Bottom / 2 - bh / 2; D.Bottom = D.Top + bh; break;
        default: D.Top = R.Top; D.Bottom = D.Top + bh; break;
        }
        if (D.Left < R.Left) {
            const int cut = R.Left - D.Left;
            S.Left += cut;
            // A centred picture loses the same amount on both sides, a right-aligned one only on
            // the left. Centred, the 160 wide picture keeps its columns 30 to 130.
            if (halign == 2)
                S.Right -= cut;
            D.Left = R.Left;
            // Setting the right edge as well keeps the overflow test further down from cutting
            // S.Right a second time.
            D.Right = R.Right;
        }
        if (D.Top < R.Top) {
            const int cut = R.Top - D.Top;
            S.Top += cut;
            if (valign == 2)
                S.Bottom -= cut;
            D.Top = R.Top;
            D.Bottom = R.Bottom;
        }
        // Unscaled: what reaches past the box is cut off, not squeezed.
        if (D.Right > R.Right) {
            // Still reached by left-aligned pictures: 160 wide in a box of 100 gives S.Right = 160
            // - 60 = 100.
            S.Right -= D.Right - R.Right;
            D.Right = R.Right;
        }
        if (D.Bottom > R.Bottom) {
            S.Bottom -= D.Bottom - R.Bottom;
            D.Bottom = R.Bottom;
        }
        // A source cut beyond its own end becomes empty, and drawPart skips it.
        S.Right = std::max(S.Right, S.Left);
        S.Bottom = std::max(S.Bottom, S.Top);
        // Keep the copy unscaled: source and target of the same size.
        D.Right = D.Left + std::min(D.Right - D.Left, S.Right - S.Left);
        D.Bottom = D.Top + std::min(D.Bottom - D.Top, S.Bottom - S.Top);
        // Evens out odd sizes: 161 wide, centred in 0 to 100, leaves S at 30 to 131, one more than
        // the box holds, so S.Right becomes 130.
        S.Right = S.Left + (D.Right - D.Left);
        S.Bottom = S.Top + (D.Bottom - D.Top);
        drawPart(canvas, image, S, D);
        return;
    }
    // Tiled.
    for (int c = 0; c <= Rw / bw; ++c) {
        // Both loops run one tile past the whole ones to fill the rest. If the size divides
        // evenly, that tile is cut to nothing and drawPart skips it.
        for (int r = 0; r <= Rh / bh; ++r) {
            TRect T(R.Left + c * bw, R.Top + r * bh, R.Left + c * bw + bw, R.Top + r * bh + bh);
            TRect src = S;
            if (T.Right > R.Right) {
                // Source and target lose the same amount, so an edge tile is cut and not squeezed:
                // 30 wide tiles in a box of 100 end with a strip of 10.
                src.Right -= T.Right - R.Right;
                T.Right = R.Right;
            }
            if (T.Bottom > R.Bottom) {
                src.Bottom -= T.Bottom - R.Bottom;
                T.Bottom = R.Bottom;
            }
            drawPart(canvas, image, src, T);
        }
    }
}

// Returns nullptr for an empty name or an unknown ending. After a failed read the picture object
// is still returned, so users must test Empty() too, as putImage does.
std::unique_ptr<TGraphic> TQiBHdrFtrBoxes::setGraphic(const QString &fname, const QString &folder, QString *problem)
{
    if (problem)
        problem->clear();
    if (fname.isEmpty())
        return nullptr;
    // The ending alone picks the class, in any case of letters; the content is tested only when
    // the bytes are loaded.
    const QString ext = QFileInfo(fname).suffix().toUpper();
    std::unique_ptr<TGraphic> graphic;
    QString notOfItsKind;
    if (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG")) {
        graphic = std::make_unique<TJPEGImage>();
        notOfItsKind = QStringLiteral("not a JPEG picture");
    } else if (ext == QLatin1String("BMP")) {
        graphic = std::make_unique<TBitmap>();
        notOfItsKind = QStringLiteral("not a bitmap");
    } else if (ext == QLatin1String("PNG")) {
        graphic = std::make_unique<TPngImage>();
        notOfItsKind = QStringLiteral("not a PNG picture");
    }
    // A relative name is looked up in folder; without a folder it is used as it stands.
    const QString path = QFileInfo(fname).isAbsolute() || folder.isEmpty() ? fname : QDir(folder).filePath(fname);
    QByteArray bytes;
    QString why;
    if (!graphic)
        why = QStringLiteral("only BMP, JPEG and PNG pictures can be read");
    else if (ReadRegularFile(path, PMXMaxPictureFileSize, bytes, why) && !graphic->LoadFromBytes(bytes))
        why = notOfItsKind;
    if (!why.isEmpty()) {
        // Both values go into one arg call, so a "%2" inside the path is not taken for a
        // placeholder. The log text is always English, while the caller's message is localized.
        QiBCommonDefs::addlogQuietly(QStringLiteral("Picture \"%1\" cannot be read: %2").arg(path, why));
        if (problem)
            *problem = QiBCommonDefs::LocalizedText("pp_msg_picture", QStringLiteral("Das Bild \"%1\" kann nicht gelesen werden: %2"),
                                     QStringLiteral("The picture \"%1\" cannot be read: %2"),
                                     QStringLiteral("L'image « %1 » ne peut pas être lue : %2"))
                           .arg(path, why);
    }
    return graphic;
}
