#include "QiBCommonDefs.h"

#include "DateTime.h"
#include "pmxCommon.h"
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

TPMXDeviceMetrics toFramework(const TQiBDeviceMetrics &d)
{
    return TPMXDeviceMetrics{d.HORZRES, d.VERTRES, d.HORZSIZE, d.VERTSIZE};
}

TQiBDoublePoint fromFramework(const TPMXDoublePoint &p)
{
    return TQiBDoublePoint{p.X, p.Y};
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
    // Its own file, the framework's writer.
    pmxAppendLogLine(LogFile, text, newFile);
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

// The conversions are the framework's, on the printable area of the
// metrics.
TQiBDoublePoint GetDeviceMMRatio(const TQiBDeviceMetrics &device)
{
    return fromFramework(::GetDeviceMMRatio(toFramework(device)));
}

int MMtoPixelsX(const TQiBDeviceMetrics &device, int mm)
{
    return ::MMtoPixelsX(toFramework(device), mm);
}

int MMtoPixelsY(const TQiBDeviceMetrics &device, int mm)
{
    return ::MMtoPixelsY(toFramework(device), mm);
}

TPoint MMtoPixels(const TQiBDeviceMetrics &device, const TPoint &p)
{
    return ::MMtoPixels(toFramework(device), p);
}

int PixelsToMMX(const TQiBDeviceMetrics &device, int px)
{
    return ::PixelsToMMX(toFramework(device), px);
}

int PixelsToMMY(const TQiBDeviceMetrics &device, int px)
{
    return ::PixelsToMMY(toFramework(device), px);
}

TPoint PixelsToMM(const TQiBDeviceMetrics &device, const TPoint &p)
{
    return ::PixelsToMM(toFramework(device), p);
}

TQiBDoublePoint GetGraphRatio(const TQiBDeviceMetrics &device)
{
    return fromFramework(::GetGraphRatio(toFramework(device)));
}

TPoint MultPoint(const TPoint &p, const TQiBDoublePoint &f)
{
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

bool PrinterNeedsFile()
{
    const QPrinter &p = Printer();
    if (p.outputFormat() != QPrinter::PdfFormat)
        return false;
    return (g_printToFile ? g_ownOutputFile : p.outputFileName()).isEmpty();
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
