#include "QiBCommonDefs.h"

#include "DateTime.h"
#include "pmxLocalization.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPaintDevice>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace QiBCommonDefs {

QString INI_PATH;
QString LogFile;

namespace {

int roundEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double r = std::nearbyint(value);
    return int(std::clamp(r, double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

double ratio(int pixels, int millimetres)
{
    return millimetres == 0 ? 0.0 : double(pixels) / double(millimetres);
}

double divideOrZero(double a, double b)
{
    return b == 0.0 ? 0.0 : a / b;
}

[[noreturn]] void logFailure(const QFile &file, const char *step)
{
    throw EInOutError(QStringLiteral("Cannot %1 log file \"%2\": %3")
                          .arg(QLatin1String(step), file.fileName(), file.errorString()));
}

QPrinter *g_printer = nullptr; // replaced printer, not owned
// The file the PDF file printer prints into when no print-to-file name is
// set; taken from the printer when it is set up or first printed to.
QString g_ownOutputFile;
bool g_ownOutputKnown = false;
bool g_printToFile = false;

void rememberOwnOutput(QPrinter &p)
{
    if (!g_ownOutputKnown) {
        g_ownOutputFile = p.outputFileName();
        g_ownOutputKnown = true;
    }
}

QPrinter &ownPrinter()
{
    // Lives until exit: print jobs may still refer to it while the
    // application shuts down its windows.
    static QPrinter *printer = [] {
        auto *p = new QPrinter(QPrinter::HighResolution);
        if (!PrinterInstalled())
            p->setOutputFormat(QPrinter::PdfFormat);
        return p;
    }();
    return *printer;
}

} // namespace

void addlog(const QString &text, bool newFile)
{
    if (LogFile.isEmpty())
        return;
    QFile file(LogFile);
    const bool append = !newFile && QFileInfo::exists(LogFile);
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate);
    if (!file.open(mode))
        logFailure(file, "open");
    const QString line =
        FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss,zzz PRINT "), Now()) + text
        + QStringLiteral("\r\n");
    const QByteArray bytes = line.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        logFailure(file, "write to");
    file.close();
    if (file.error() != QFileDevice::NoError)
        logFailure(file, "close");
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
    if (const auto *printer = dynamic_cast<const QPrinter *>(&device)) {
        const QPageLayout layout = printer->pageLayout();
        const int dpi = printer->resolution();
        const QRect paper = layout.fullRectPixels(dpi);
        const QRect paint = layout.paintRectPixels(dpi);
        if (!paper.isEmpty()) {
            m.PHYSICALWIDTH = std::max(paper.width(), m.HORZRES);
            m.PHYSICALHEIGHT = std::max(paper.height(), m.VERTRES);
            m.PHYSICALOFFSETX = std::clamp(paint.left() - paper.left(), 0, m.PHYSICALWIDTH - m.HORZRES);
            m.PHYSICALOFFSETY = std::clamp(paint.top() - paper.top(), 0, m.PHYSICALHEIGHT - m.VERTRES);
        }
    }
    return m;
}

TQiBDoublePoint GetDeviceMMRatio(const TQiBDeviceMetrics &device)
{
    return {ratio(device.HORZRES, device.HORZSIZE), ratio(device.VERTRES, device.VERTSIZE)};
}

int MMtoPixelsX(const TQiBDeviceMetrics &device, int mm)
{
    return roundEven(mm * GetDeviceMMRatio(device).X);
}

int MMtoPixelsY(const TQiBDeviceMetrics &device, int mm)
{
    return roundEven(mm * GetDeviceMMRatio(device).Y);
}

TPoint MMtoPixels(const TQiBDeviceMetrics &device, const TPoint &p)
{
    return TPoint(MMtoPixelsX(device, p.X), MMtoPixelsY(device, p.Y));
}

int PixelsToMMX(const TQiBDeviceMetrics &device, int px)
{
    return roundEven(divideOrZero(px, GetDeviceMMRatio(device).X));
}

int PixelsToMMY(const TQiBDeviceMetrics &device, int px)
{
    return roundEven(divideOrZero(px, GetDeviceMMRatio(device).Y));
}

TPoint PixelsToMM(const TQiBDeviceMetrics &device, const TPoint &p)
{
    return TPoint(PixelsToMMX(device, p.X), PixelsToMMY(device, p.Y));
}

TQiBDoublePoint GetGraphRatio(const TQiBDeviceMetrics &device)
{
    const TQiBDoublePoint r = GetDeviceMMRatio(device);
    return {divideOrZero(GRAPH_PXMMRATIO.X, r.X), divideOrZero(GRAPH_PXMMRATIO.Y, r.Y)};
}

TPoint MultPoint(const TPoint &p, const TQiBDoublePoint &f)
{
    return TPoint(roundEven(p.X * f.X), roundEven(p.Y * f.Y));
}

TPoint MultPoint(const TPoint &p, double f)
{
    return MultPoint(p, TQiBDoublePoint{f, f});
}

TPoint DivPoint(const TPoint &p, const TQiBDoublePoint &f)
{
    return TPoint(roundEven(divideOrZero(p.X, f.X)), roundEven(divideOrZero(p.Y, f.Y)));
}

TPoint DivPoint(const TPoint &p, double f)
{
    return DivPoint(p, TQiBDoublePoint{f, f});
}

QPrinter &Printer()
{
    return g_printer ? *g_printer : ownPrinter();
}

void SetPrinter(QPrinter *printer)
{
    g_printer = printer;
    g_ownOutputKnown = false;
    g_printToFile = false;
    g_ownOutputFile.clear();
}

bool PrinterInstalled()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

TPoint GetPrinterPageDimensions()
{
    return GetPrinterPageDimensions(DeviceMetrics(Printer()));
}

TPoint GetPrinterPageDimensions(const TQiBDeviceMetrics &printer)
{
    return TPoint(printer.HORZRES, printer.VERTRES);
}

void SetPrinterColor(bool blackWhite)
{
    Printer().setColorMode(blackWhite ? QPrinter::GrayScale : QPrinter::Color);
}

QStringList PrinterNames()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    names.append(PDF_PRINTER_NAME);
    return names;
}

QString CurrentPrinterName()
{
    const QPrinter &p = Printer();
    if (p.outputFormat() == QPrinter::PdfFormat || p.printerName().isEmpty())
        return PDF_PRINTER_NAME;
    return p.printerName();
}

void SetPrintToFile(const QString &fileName)
{
    QPrinter &p = Printer();
    if (!g_printToFile)
        rememberOwnOutput(p);
    if (fileName.isEmpty()) {
        // Back to the printer's own output: its queue, or its own file.
        p.setOutputFileName(g_ownOutputFile);
        if (g_ownOutputFile.isEmpty() && !PrinterInstalled())
            p.setOutputFormat(QPrinter::PdfFormat);
        g_printToFile = false;
    } else {
        p.setOutputFileName(fileName);
        g_printToFile = true;
    }
}

QString PrinterStartProblem()
{
    const QPrinter &p = Printer();
    if (p.outputFormat() == QPrinter::PdfFormat && p.outputFileName().isEmpty())
        return QStringLiteral("the PDF printer has no file to print into");
    if (p.printerState() == QPrinter::Active)
        return QStringLiteral("the printer is busy with another job");
    return QString();
}

QString LocalizedText(const char *key, const QString &design)
{
    const QString text = GetRessourceValue(QLatin1String(key));
    return text.isEmpty() ? design : text;
}

namespace {

TQiBModalRunner &modalRunner()
{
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
    return std::exchange(modalRunner(), std::move(runner));
}

} // namespace QiBCommonDefs
