#include "QiBPageSetupForm.h"

#include "DateTime.h"
#include "Dialogs.h"
#include "QiBCommonDefs.h"
#include "QiBPrintPreview.h"
#include "QiBTextArranger.h"
#include "pmxLocalization.h"
#include "pmxResources.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

TQiBPageSetupForm *PageSetupForm = nullptr;

namespace {

const std::array<QString, 6> kTokens = {
    QStringLiteral("[Zeit]"),        QStringLiteral("[Datum]"),  QStringLiteral("[DatumZeit]"),
    QStringLiteral("[Seite#von#]"), QStringLiteral("[Seiten]"), QStringLiteral("[Seite]"),
};

void logQuietly(const QString &text)
{
    try {
        QiBCommonDefs::addlog(text);
    } catch (const Exception &) {
    }
}

int roundEven(double v)
{
    return std::isfinite(v) ? int(std::nearbyint(v)) : 0;
}

// Draws the part S of the picture into D (logical units of the canvas).
void drawPart(TCanvas &canvas, const QImage &image, const TRect &S, const TRect &D)
{
    if (S.IsEmpty() || D.IsEmpty())
        return;
    if (QPainter *p = canvas.Painter())
        p->drawImage(TRectToQRect(canvas.LPtoDP(D)), image, TRectToQRect(S));
}

QString toCRLF(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

} // namespace

TQiBPageSetupForm::TQiBPageSetupForm(TQiBPrintPreview *owner, QWidget *parent) : QDialog(parent)
{
    logQuietly(QStringLiteral("TQiBPageSetupForm.Create"));
    PrintPreview = owner;
    setWindowTitle(QStringLiteral("Seite einrichten"));
    resize(586, 530);
    logQuietly(QStringLiteral("TQiBPageSetupForm.Create (2)"));
    logQuietly(QStringLiteral("TQiBPageSetupForm.Create (3)"));
    BkGraphic.reset();
    logQuietly(QStringLiteral("TQiBPageSetupForm.Create (4)"));
    for (int i = 1; i <= 6; ++i) {
        HdrFtrLabelColors[i] = clWhite;
        HdrFtrImgStyles[i] = 1;
    }
    HdrFtrSelectedBox = 1;
    logQuietly(QStringLiteral("TQiBPageSetupForm.Create - end"));
}

TQiBPageSetupForm::~TQiBPageSetupForm() = default;

QString TQiBPageSetupForm::pictureFolder() const
{
    return PrintPreview ? PrintPreview->PrintOptions().CurrentDir() : QString();
}

void TQiBPageSetupForm::populateColumns()
{
    if (!PrintPreview)
        return;
    TQiBPrintOptions &o = PrintPreview->PrintOptions();
    o.TableWidth = 0;
    o.TableColumnWidths.clear();
    TPMXTreeGrid *tree = PrintPreview->tree();
    TPMXTreeHeader *h = tree ? tree->header() : nullptr;
    if (!h)
        return;
    for (int i = 0; i < h->countCells(); ++i) {
        TPMXTreeHeaderCell *c = h->getHeaderCell(i);
        if (!c || !c->visible())
            continue;
        o.TableColumnWidths.push_back(c->getWidth() - 1);
        o.TableWidth += c->getWidth();
    }
}

void TQiBPageSetupForm::readPrintOptions()
{
    if (!PrintPreview)
        return;
    TQiBPrintOptions &o = PrintPreview->PrintOptions();
    populateColumns();

    // The paper size comes from the printer.
    const TQiBDeviceMetrics printer = QiBCommonDefs::DeviceMetrics(QiBCommonDefs::Printer());
    if (printer.HORZSIZE > 0 && printer.VERTSIZE > 0) {
        pageWidth = printer.HORZSIZE;
        pageHeight = printer.VERTSIZE;
        o.SetPageWidth(pageWidth);
        o.SetPageHeight(pageHeight);
    } else {
        pageWidth = 202;
        pageHeight = 287;
        ShowMessage(GetRessourceValue(QStringLiteral("pp_msg_noprinter_pre"))
                    + QiBCommonDefs::Printer().printerName()
                    + GetRessourceValue(QStringLiteral("pp_msg_noprinter_post")));
    }

    BorderColor = o.BorderColor();
    titleColor = o.titleOptions().color;

    // Background.
    BkFile = o.bkFileName;
    BkIsImage = o.bkIsImage;
    BkColor = o.bkColor;
    BkGraphic = setGraphic(BkFile, pictureFolder());

    // Boxes.
    for (int i = 1; i <= 6; ++i) {
        const TQiBHdrFtrBoxOptions &b = o.HdrFtrOptions[i];
        HdrFtrLabelFonts[i] = b.font;
        HdrFtrLabelColors[i] = b.color;
        HdrFtrVAlign[i] = b.valign;
        HdrFtrHAlign[i] = b.halign;
        HdrFtrBoxIsImage[i] = b.isImage;
        HdrFtrImageFiles[i] = b.imageFile;
        HdrFtrImgStyles[i] = b.imageStyle;
        HdrFtrGraphics[i] = setGraphic(b.imageFile, pictureFolder());
        HdrFtrTextContents[i] = b.contents;
    }
    HdrFtrSelectedBox = 1;

    // The repeated table columns, by title.
    o.SetDisplayColumnsWidth(0);
    o.selectedColumns.clear();
    if (o.PrintTable()) {
        TPMXTreeGrid *tree = PrintPreview->tree();
        TPMXTreeHeader *h = tree ? tree->header() : nullptr;
        int position = 0;
        for (int i = 0; h && i < h->countCells(); ++i) {
            TPMXTreeHeaderCell *c = h->getHeaderCell(i);
            if (!c || !c->visible())
                continue;
            if (o.DisplayColumns().contains(c->title())
                && position < int(o.TableColumnWidths.size())) {
                o.selectedColumns.push_back(position);
                o.SetDisplayColumnsWidth(o.DisplayColumnsWidth() + o.TableColumnWidths[std::size_t(position)]);
            }
            ++position;
        }
    }
}

void TQiBPageSetupForm::writePrintOptions()
{
    if (!PrintPreview)
        return;
    TQiBPrintOptions &o = PrintPreview->PrintOptions();
    o.bkFileName = BkFile;
    o.bkIsImage = BkIsImage;
    o.bkColor = BkColor;
    for (int i = 1; i <= 6; ++i) {
        TQiBHdrFtrBoxOptions &b = o.HdrFtrOptions[i];
        b.font = HdrFtrLabelFonts[i];
        b.color = HdrFtrLabelColors[i];
        b.halign = HdrFtrHAlign[i];
        b.valign = HdrFtrVAlign[i];
        b.isImage = HdrFtrBoxIsImage[i];
        b.imageFile = HdrFtrImageFiles[i];
        b.imageStyle = HdrFtrImgStyles[i];
        b.contents = toCRLF(HdrFtrTextContents[i]);
    }
}

// ---- autotext ---------------------------------------------------------------

int TQiBPageSetupForm::HdrFtrKeyWordIndex(const QString &s)
{
    for (std::size_t i = 0; i < kTokens.size(); ++i)
        if (s == kTokens[i])
            return int(i) + 1;
    return -1;
}

QString TQiBPageSetupForm::HdrFtrParseToken(const QString &s, int currentPage, int pageCount)
{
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

QString TQiBPageSetupForm::HdrFtrExtractText(const QString &s, int currentPage, int pageCount)
{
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

// ---- drawing ------------------------------------------------------------------

void TQiBPageSetupForm::HdrFtrDisplayOn(TCanvas &Canvas, const TRect &Rect, bool Header, int currentPage,
                                        int pageCount)
{
    const int w = (Rect.Right - Rect.Left) / 3;
    const int first = Header ? 1 : 4;
    for (int k = 0; k < 3; ++k) {
        const int i = first + k;
        const TRect box(Rect.Left + w * k, Rect.Top, Rect.Left + w * k + w, Rect.Bottom);
        if (HdrFtrBoxIsImage[i]) {
            putImage(Canvas, HdrFtrGraphics[i].get(), box, HdrFtrImgStyles[i], HdrFtrVAlign[i], HdrFtrHAlign[i],
                     HdrFtrImgStyles[i] == 0);
        } else {
            TQiBTextArranger arranger;
            arranger.setFont(&HdrFtrLabelFonts[i]);
            arranger.setColor(HdrFtrLabelColors[i]);
            arranger.setValign(HdrFtrVAlign[i]);
            arranger.setHalign(HdrFtrHAlign[i]);
            arranger.wordWrapText(HdrFtrExtractText(HdrFtrTextContents[i], currentPage, pageCount), w);
            arranger.drawText(Canvas, box);
        }
    }
}

void TQiBPageSetupForm::putImage(TCanvas &canvas, const TGraphic *graphic, const TRect &drawRect, int style,
                                 int valign, int halign, bool keepAspect)
{
    const TRect R = drawRect;
    const TBrush oldBrush = canvas.Brush;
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
            const double f = double(bh) / (Rh + 1) > double(bw) / (Rw + 1) ? double(Rh) / bh : double(Rw) / bw;
            D.Right = D.Left + roundEven(bw * f);
            D.Bottom = D.Top + roundEven(bh * f);
            const int dx = R.Right - D.Right, dy = R.Bottom - D.Bottom;
            if (dx < dy) {
                OffsetRect(D, 0, dy / 2);
            } else if (halign == 1) {
                D.Right = R.Right;
                D.Left = R.Right - roundEven(bw * f);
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
            if (halign == 2)
                S.Right -= cut;
            D.Left = R.Left;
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
            S.Right -= D.Right - R.Right;
            D.Right = R.Right;
        }
        if (D.Bottom > R.Bottom) {
            S.Bottom -= D.Bottom - R.Bottom;
            D.Bottom = R.Bottom;
        }
        S.Right = std::max(S.Right, S.Left);
        S.Bottom = std::max(S.Bottom, S.Top);
        // Keep the copy unscaled: source and target of the same size.
        D.Right = D.Left + std::min(D.Right - D.Left, S.Right - S.Left);
        D.Bottom = D.Top + std::min(D.Bottom - D.Top, S.Bottom - S.Top);
        S.Right = S.Left + (D.Right - D.Left);
        S.Bottom = S.Top + (D.Bottom - D.Top);
        drawPart(canvas, image, S, D);
        return;
    }
    // Tiled.
    for (int c = 0; c <= Rw / bw; ++c) {
        for (int r = 0; r <= Rh / bh; ++r) {
            TRect T(R.Left + c * bw, R.Top + r * bh, R.Left + c * bw + bw, R.Top + r * bh + bh);
            TRect src = S;
            if (T.Right > R.Right) {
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

std::unique_ptr<TGraphic> TQiBPageSetupForm::setGraphic(const QString &fname, const QString &folder)
{
    const QString ext = QFileInfo(fname).suffix().toUpper();
    std::unique_ptr<TGraphic> graphic;
    if (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG"))
        graphic = std::make_unique<TJPEGImage>();
    else if (ext == QLatin1String("BMP"))
        graphic = std::make_unique<TBitmap>();
    else
        return nullptr;
    QString path, why;
    if (!pmxResolvePictureFile(folder, fname, path, why)) {
        logQuietly(QStringLiteral("Picture \"%1\" refused: %2").arg(fname, why));
        return graphic;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        logQuietly(QStringLiteral("Picture \"%1\" not found").arg(path));
        return graphic;
    }
    if (!info.isFile() || info.size() > PMXMaxPictureFileSize) {
        logQuietly(QStringLiteral("Picture \"%1\" refused: not a regular file of at most %2 bytes")
                       .arg(path)
                       .arg(PMXMaxPictureFileSize));
        return graphic;
    }
    if (!graphic->LoadFromFile(path))
        logQuietly(QStringLiteral("Picture \"%1\" could not be read").arg(path));
    return graphic;
}
