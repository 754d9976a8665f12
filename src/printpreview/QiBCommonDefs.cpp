/*
 * Measures paint devices, converts between their pixels, millimetres and chart units, checks
 * finished PDF files, picks localized texts and keeps the printer of a preview component.
 * Conversions start from the metrics that DeviceMetrics reads; GetDeviceMMRatio turns them into
 * pixels per millimetre, by which the pixel and millimetre routines multiply or divide.
 * TQiBPrinter works on a given printer or on one made at first use, and remembers that printer's
 * own output file while a print goes to another file. The log path and the modal runner are shared
 * by the whole process and have no lock.
 */
#include "QiBCommonDefs.h"

#include "Conversions.h"
#include "DateTime.h"
#include "pmxCommon.h"
#include "pmxLocalization.h"

#include <QByteArrayView>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPaintDevice>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <limits>
#include <memory>
#include <utility>

using namespace tarveno;

namespace QiBCommonDefs {

QString INI_PATH;
QString LogFile;

namespace {

// Only the printable area crosses over. The device's exact pixels per millimetre are lost here, so
// GetDeviceMMRatio has to apply them to the result afterwards.
TPMXDeviceMetrics toFramework(const TQiBDeviceMetrics &d)
{
    return TPMXDeviceMetrics{d.HORZRES, d.VERTRES, d.HORZSIZE, d.VERTSIZE};
}

TQiBDoublePoint fromFramework(const TPMXDoublePoint &p)
{
    return TQiBDoublePoint{p.X, p.Y};
}

} // namespace

void addlog(const QString &text, bool newFile)
{
    // Its own file, the framework's writer.
    pmxAppendLogLine(LogFile, text, newFile);
}

void addlogQuietly(const QString &text)
{
    // Only Exception and types derived from it are dropped; anything else still reaches the
    // caller.
    try {
        QiBCommonDefs::addlog(text, false);
    } catch (const Exception &) {
    }
}

TQiBDeviceMetrics DeviceMetrics(const QPaintDevice &device)
{
    TQiBDeviceMetrics m;
    m.HORZRES = device.width();
    m.VERTRES = device.height();
    m.HORZSIZE = device.widthMM();
    m.VERTSIZE = device.heightMM();
    m.PHYSICALWIDTH = m.HORZRES;
    m.PHYSICALHEIGHT = m.VERTRES;
    // Any other device keeps the values above: paper equal to printable area, offsets 0, and a
    // ratio of 0 that makes GetDeviceMMRatio use the quotient of pixels and millimetres.
    if (const auto *printer = dynamic_cast<const QPrinter *>(&device)) {
        const QPageLayout layout = printer->pageLayout();
        const int dpi = printer->resolution();
        // 600 dots per inch give 600 / 25.4 = 23.62 pixels per millimetre.
        if (dpi > 0)
            m.PixelsPerMMX = m.PixelsPerMMY = dpi / 25.4;
        const QRect paper = layout.fullRectPixels(dpi);
        const QRect paint = layout.paintRectPixels(dpi);
        if (!paper.isEmpty()) {
            // The paper is never taken as smaller than the printable area. That keeps the upper
            // bounds of the clamps below from going negative, which std::clamp does not allow.
            // With a paper of 4960 pixels and 4720 printable, the left offset lies within 0 ..
            // 240.
            m.PHYSICALWIDTH = std::max(paper.width(), m.HORZRES);
            m.PHYSICALHEIGHT = std::max(paper.height(), m.VERTRES);
            m.PHYSICALOFFSETX = std::clamp(paint.left() - paper.left(), 0, m.PHYSICALWIDTH - m.HORZRES);
            m.PHYSICALOFFSETY = std::clamp(paint.top() - paper.top(), 0, m.PHYSICALHEIGHT - m.VERTRES);
        }
    }
    return m;
}

// The conversions are the framework's, on the printable area of the
// metrics, unless the device knows its own ratio.
TQiBDoublePoint GetDeviceMMRatio(const TQiBDeviceMetrics &device)
{
    TQiBDoublePoint r = fromFramework(::GetDeviceMMRatio(toFramework(device)));
    // Each axis decides for itself. A NaN fails the first test and an infinity the second, and the
    // axis then keeps the framework's quotient.
    if (device.PixelsPerMMX > 0 && std::isfinite(device.PixelsPerMMX))
        r.X = device.PixelsPerMMX;
    if (device.PixelsPerMMY > 0 && std::isfinite(device.PixelsPerMMY))
        r.Y = device.PixelsPerMMY;
    return r;
}

namespace {

double divideOrZero(double a, double b)
{
    // A device without a size in millimetres has a ratio of 0; the result is then 0 and no
    // infinity or NaN reaches RoundToInt.
    return b != 0.0 ? a / b : 0.0;
}

} // namespace

int MMtoPixelsX(const TQiBDeviceMetrics &device, int mm)
{
    // At 23.62 pixels per millimetre, 10 mm are 236.2 pixels and give 236.
    return RoundToInt(mm * GetDeviceMMRatio(device).X);
}

int MMtoPixelsY(const TQiBDeviceMetrics &device, int mm)
{
    return RoundToInt(mm * GetDeviceMMRatio(device).Y);
}

TPoint MMtoPixels(const TQiBDeviceMetrics &device, const TPoint &p)
{
    return TPoint(MMtoPixelsX(device, p.X), MMtoPixelsY(device, p.Y));
}

int PixelsToMMX(const TQiBDeviceMetrics &device, int px)
{
    return RoundToInt(divideOrZero(px, GetDeviceMMRatio(device).X));
}

int PixelsToMMY(const TQiBDeviceMetrics &device, int px)
{
    return RoundToInt(divideOrZero(px, GetDeviceMMRatio(device).Y));
}

TPoint PixelsToMM(const TQiBDeviceMetrics &device, const TPoint &p)
{
    return TPoint(PixelsToMMX(device, p.X), PixelsToMMY(device, p.Y));
}

TPoint PaperSizeMM(const TQiBDeviceMetrics &device)
{
    // A printer's ratio can come from its resolution alone, so the division below could yield a
    // paper size even where the device reports no millimetres. This test keeps the answer at (0,
    // 0).
    if (device.HORZSIZE <= 0 || device.VERTSIZE <= 0)
        return TPoint();
    // The larger value also covers metrics filled by hand whose physical size was left at 0. A
    // width of 4960 pixels at 23.62 per millimetre gives 209.97, so 210 mm.
    return PixelsToMM(device, TPoint(std::max(device.PHYSICALWIDTH, device.HORZRES),
                                     std::max(device.PHYSICALHEIGHT, device.VERTRES)));
}

TQiBDoublePoint GetGraphRatio(const TQiBDeviceMetrics &device)
{
    const TQiBDoublePoint r = GetDeviceMMRatio(device);
    // For 23.62 pixels per millimetre this is 3.2 / 23.62 = 0.135 chart units per pixel.
    return {divideOrZero(GRAPH_PXMMRATIO.X, r.X), divideOrZero(GRAPH_PXMMRATIO.Y, r.Y)};
}

TPoint MultPoint(const TPoint &p, const TQiBDoublePoint &f)
{
    // The leading :: is needed: this namespace's overloads of the same name hide the framework's
    // from ordinary lookup.
    return ::MultPoint(p, TPMXDoublePoint{f.X, f.Y});
}

TPoint MultPoint(const TPoint &p, double f)
{
    return ::MultPoint(p, f);
}

TPoint DivPoint(const TPoint &p, const TQiBDoublePoint &f)
{
    return ::DivPoint(p, TPMXDoublePoint{f.X, f.Y});
}

TPoint DivPoint(const TPoint &p, double f)
{
    return ::DivPoint(p, f);
}

bool PrinterInstalled()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

TPoint GetPrinterPageDimensions(const TQiBDeviceMetrics &printer)
{
    return TPoint(printer.HORZRES, printer.VERTRES);
}

QStringList PrinterNames()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    // Appended even when no queue exists, so the list is never empty.
    names.append(PDF_PRINTER_NAME);
    return names;
}

namespace {

// Skips blanks and line ends from `at`.
qsizetype skipSpace(const QByteArrayView data, qsizetype at)
{
    while (at < data.size() && (data[at] == ' ' || data[at] == '\r' || data[at] == '\n' || data[at] == '\t'))
        ++at;
    return at;
}

// A non-negative decimal number at `at` (after blanks); -1 without one.
qint64 numberAt(const QByteArrayView data, qsizetype &at)
{
    at = skipSpace(data, at);
    qint64 v = -1;
    // The bound ends the reading before another digit could overflow 64 bits; digits beyond it
    // stay unread. The start value -1 tells "no digit" from the number 0: "17" runs through -1, 1
    // and 17.
    while (at < data.size() && data[at] >= '0' && data[at] <= '9' && v < (qint64(1) << 50))
        v = (v < 0 ? 0 : v * 10) + (data[at++] - '0');
    return v;
}

bool wordAt(const QByteArrayView data, qsizetype &at, QByteArrayView word)
{
    // On a mismatch `at` has still moved past the blanks, but not into the word.
    at = skipSpace(data, at);
    if (data.size() - at < word.size() || data.sliced(at, word.size()) != word)
        return false;
    at += word.size();
    return true;
}

// The structure check of PrintedPdfProblem.
bool pdfIsWhole(const QByteArrayView data)
{
    // "startxref <offset> %%EOF" at the end.
    const qsizetype tail = std::max<qsizetype>(0, data.size() - 1024);
    const qsizetype mark = data.sliced(tail).lastIndexOf(QByteArrayView("startxref"));
    if (mark < 0)
        return false;
    // 9 is the length of "startxref"; adding `tail` turns the position within the slice into one
    // within the whole data.
    qsizetype at = tail + mark + 9;
    const qint64 xref = numberAt(data, at);
    // The writer ends the mark with a line end: a file without it was cut.
    if (xref < 0 || !wordAt(data, at, "%%EOF") || at == data.size() || skipSpace(data, at) != data.size()
        || xref >= data.size())
        return false;
    at = qsizetype(xref);
    // Only a table that opens with this word is read. A cross-reference stream begins with an
    // object number instead and so counts as not whole.
    if (!wordAt(data, at, "xref"))
        return false;
    // Subsections "first count" of entries "offset generation n|f".
    int objects = 0;
    for (;;) {
        // Tried on a copy, so that `at` stays before the subsection's first number when the table
        // goes on. A table that lists no object in use fails even when it reaches its trailer.
        qsizetype next = at;
        if (wordAt(data, next, "trailer"))
            return objects > 0;
        const qint64 first = numberAt(data, at);
        const qint64 count = numberAt(data, at);
        if (first < 0 || count < 0)
            return false;
        // A huge count cannot keep the loop running: it ends at the first entry the data does not
        // hold.
        for (qint64 i = 0; i < count; ++i) {
            const qint64 offset = numberAt(data, at);
            const qint64 generation = numberAt(data, at);
            at = skipSpace(data, at);
            if (offset < 0 || generation < 0 || at >= data.size())
                return false;
            const char kind = data[at++];
            // A free entry's first field is the number of the next free object, not a position in
            // the file, so there is nothing to look up.
            if (kind == 'f')
                continue;
            if (kind != 'n' || offset >= data.size())
                return false;
            qsizetype obj = qsizetype(offset);
            // The calls advance `obj` from left to right, so their order matters. For object 1
            // with the entry "0000000015 00000 n", the bytes at 15 must read "1 0 obj".
            if (numberAt(data, obj) != first + i || numberAt(data, obj) != generation || !wordAt(data, obj, "obj"))
                return false;
            ++objects;
        }
    }
}

} // namespace

QString PrintedPdfProblem(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const qint64 size = file.size();
    bool whole = false;
    // An empty file cannot be mapped and counts as incomplete.
    if (size > 0) {
        if (const uchar *data = file.map(0, size)) {
            whole = pdfIsWhole(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
            file.unmap(const_cast<uchar *>(data));
        } else {
            whole = pdfIsWhole(file.readAll());
        }
    }
    file.close();
    if (whole)
        return QString();
    // What stopped the writer most likely stops a write now: a whole block
    // past the end needs room on the disk and under the size limit.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        constexpr qint64 block = 1 << 16;
        const QByteArray zeros(block, '\0');
        // The offset is the first multiple of the block size beyond the end, so no existing byte
        // is overwritten: a size of 100000 gives (1 + 1) * 65536 = 131072.
        const ssize_t n = ::pwrite(fd, zeros.constData(), std::size_t(block), off_t((size / block + 1) * block));
        // Saved at once, because close may change errno.
        const int err = errno;
        ::close(fd);
        // A write that succeeds only in part gives no reason here and is reported as an incomplete
        // file.
        if (n < 0)
            return QString::fromLocal8Bit(std::strerror(err));
    }
    return QStringLiteral("the file is incomplete");
}

QString LocalizedText(const char *key, const QString &design)
{
    const QString text = GetRessourceValue(QLatin1String(key));
    return text.isEmpty() ? design : text;
}

QString LocalizedText(const char *key, const QString &german, const QString &english, const QString &french)
{
    const QString text = GetRessourceValue(QLatin1String(key));
    if (!text.isEmpty())
        return text;
    const QString of = GetRessourceValue(QStringLiteral("pp_of"));
    if (of == QLatin1String("of"))
        return english;
    if (of == QLatin1String("de"))
        return french;
    // Any other text for the key, an empty one included, leads here.
    return german;
}

namespace {

TQiBModalRunner &modalRunner()
{
    // Built at the first call, so a runner can be installed even while other units' static objects
    // are being initialized.
    static TQiBModalRunner runner;
    return runner;
}

} // namespace

int ShowModal(QDialog &dialog)
{
    // A copy: the runner may install another one while it runs.
    const TQiBModalRunner runner = modalRunner();
    return runner ? runner(dialog) : dialog.exec();
}

TQiBModalRunner SetModalRunner(TQiBModalRunner runner)
{
    // The caller can keep the answer and hand it back later to restore the earlier runner.
    return std::exchange(modalRunner(), std::move(runner));
}

} // namespace QiBCommonDefs

// ---- the printer of a component -------------------------------------------------

namespace {

// A file has no unprintable border: a PDF printer without page margins
// reports the whole paper as its printable area, so pages are laid out on
// the paper's own size and the margins on paper are the dialog's. (Qt
// gives a new printer default margins of 10 points.)
void dropFileBorder(QPrinter &printer)
{
    // A printer in the middle of a job is left as it is, and one whose margins are already zero is
    // not set again.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.printerState() != QPrinter::Active
        && !printer.pageLayout().margins().isNull())
        printer.setPageMargins(QMarginsF(), QPageLayout::Millimeter);
}

// A queue's unprintable border is what its driver says (QPageLayout's
// minimum margins); Qt starts every printer with margins of 10 points.
void takeQueueBorder(QPrinter &printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerState() == QPrinter::Active)
        return;
    const QPageLayout layout = printer.pageLayout();
    // The minimum margins are expressed in the layout's own units, so those units must go along
    // with them.
    if (layout.margins() != layout.minimumMargins())
        printer.setPageMargins(layout.minimumMargins(), layout.units());
}

} // namespace

TQiBPrinter::TQiBPrinter(QPrinter *printer) : m_given(printer)
{
    if (m_given)
        dropFileBorder(*m_given);
}

// Defined here because destroying m_own needs the full QPrinter type, which the header only
// declares.
TQiBPrinter::~TQiBPrinter() = default;

QPrinter &TQiBPrinter::device() const
{
    if (m_given)
        return *m_given;
    // The choice between queue and PDF file is made once, at first use; later calls return the
    // same object, also after a given printer was set and taken away again.
    if (!m_own) {
        m_own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!QiBCommonDefs::PrinterInstalled()) {
            // The format comes first: dropFileBorder acts only on a printer that already has the
            // PDF format.
            m_own->setOutputFormat(QPrinter::PdfFormat);
            dropFileBorder(*m_own);
        } else {
            takeQueueBorder(*m_own);
        }
    }
    return *m_own;
}

void TQiBPrinter::SetPrinter(QPrinter *printer)
{
    m_given = printer;
    if (m_given)
        dropFileBorder(*m_given);
    // The remembered file belonged to the previous printer; the next SetPrintToFile reads it
    // afresh from the new one. An answer set with SetPrintsCopies stays in force.
    m_ownOutputKnown = false;
    m_printToFile = false;
    m_ownOutputFile.clear();
}

QString TQiBPrinter::CurrentPrinterName() const
{
    const QPrinter &p = device();
    if (p.outputFormat() == QPrinter::PdfFormat || p.printerName().isEmpty())
        return QiBCommonDefs::PDF_PRINTER_NAME;
    return p.printerName();
}

TPoint TQiBPrinter::GetPrinterPageDimensions() const
{
    return QiBCommonDefs::GetPrinterPageDimensions(QiBCommonDefs::DeviceMetrics(device()));
}

void TQiBPrinter::SetPrinterColor(bool blackWhite)
{
    device().setColorMode(blackWhite ? QPrinter::GrayScale : QPrinter::Color);
}

void TQiBPrinter::rememberOwnOutput()
{
    if (!m_ownOutputKnown) {
        m_ownOutputFile = device().outputFileName();
        m_ownOutputKnown = true;
    }
}

void TQiBPrinter::SetPrintToFile(const QString &fileName)
{
    QPrinter &p = device();
    // Read only while no redirection is in force, since the printer would otherwise name the
    // redirected file as its own. Starting from a.pdf, calls with x.pdf, y.pdf and an empty name
    // end at a.pdf again.
    if (!m_printToFile)
        rememberOwnOutput();
    if (fileName.isEmpty()) {
        // Back to the printer's own output: its queue, or its own file.
        p.setOutputFileName(m_ownOutputFile);
        // Setting a file name can change a QPrinter's output format, so with no queue to go back
        // to, the PDF format is set again and then the border removed.
        if (m_ownOutputFile.isEmpty() && !QiBCommonDefs::PrinterInstalled()) {
            p.setOutputFormat(QPrinter::PdfFormat);
            dropFileBorder(p);
        }
        m_printToFile = false;
    } else {
        p.setOutputFileName(fileName);
        m_printToFile = true;
    }
}

QString TQiBPrinter::PrinterStartProblem() const
{
    const QPrinter &p = device();
    if (p.outputFormat() == QPrinter::PdfFormat && p.outputFileName().isEmpty())
        return QStringLiteral("the PDF printer has no file to print into");
    if (p.printerState() == QPrinter::Active)
        return QStringLiteral("the printer is busy with another job");
    return QString();
}

bool TQiBPrinter::PrintsCopies() const
{
    // Tests whether an answer was set, not its value: a stored false also overrides the QPrinter.
    return m_printsCopies ? *m_printsCopies : device().supportsMultipleCopies();
}

bool TQiBPrinter::PrinterNeedsFile() const
{
    const QPrinter &p = device();
    if (p.outputFormat() != QPrinter::PdfFormat)
        return false;
    // During a print to file the printer names that file, so the remembered one is asked instead:
    // a PDF printer without its own file still needs one while it prints into x.pdf.
    return (m_printToFile ? m_ownOutputFile : p.outputFileName()).isEmpty();
}
