/*
 * Appends time-stamped lines to a log file and scales points and lengths between millimetres and
 * pixels. The millimetre conversions go back to GetDeviceMMRatio, which works out the pixels per
 * millimetre of both axes anew on each call, so changed metrics take effect at once. Two small
 * helpers turn a zero divisor into 0 before the result reaches the rounding.
 */
#include "pmxCommon.h"

#include "Conversions.h"
#include "DateTime.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tarveno;

QString LogFile;

namespace {

double ratio(int pixels, int millimetres)
{
    // Both operands become double first, so 5 pixels over 2 mm give 2.5; an integer division would
    // give 2.
    return millimetres == 0 ? 0.0 : double(pixels) / double(millimetres);
}

double divideOrZero(double a, double b)
{
    return b == 0.0 ? 0.0 : a / b;
}

// Takes the reason from the QFile itself, so it must be called before another operation on that
// file changes its error. One arg call fills in all three texts, so a "%1" inside a file name is
// not taken for a placeholder.
[[noreturn]] void logFailure(const QFile &file, const char *step)
{
    throw EInOutError(QStringLiteral("Cannot %1 log file \"%2\": %3")
                          .arg(QLatin1String(step), file.fileName(), file.errorString()));
}

} // namespace

void addlog(const QString &text, bool flag)
{
    pmxAppendLogLine(LogFile, text, flag);
}

void pmxAppendLogLine(const QString &fileName, const QString &text, bool newFile)
{
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    const bool append = !newFile && QFileInfo::exists(fileName);
    // QIODevice::Text is left out on purpose of the explicit CR LF: with it, Windows would write
    // CR CR LF.
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate);
    if (!file.open(mode))
        logFailure(file, "open");
    const QString line =
        FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss,zzz PRINT "), Now()) + text
        + QStringLiteral("\r\n");
    const QByteArray bytes = line.toUtf8();
    // The count is in UTF-8 bytes, not characters: "é" is one QChar but two bytes.
    if (file.write(bytes) != bytes.size())
        logFailure(file, "write to");
    // QFile buffers what it is given, so a full disk may show only when the buffer is flushed.
    if (!file.flush())
        logFailure(file, "write to");
    file.close();
    // close() returns nothing; a failure can only be read from error().
    if (file.error() != QFileDevice::NoError)
        logFailure(file, "close");
}

QString RectToString(const TRect &rect)
{
    return QStringLiteral("%1,%2,%3,%4)").arg(rect.Left).arg(rect.Top).arg(rect.Right).arg(rect.Bottom);
}

TPMXDoublePoint GetDeviceMMRatio(const TPMXDeviceMetrics &device)
{
    return {ratio(device.HORZRES, device.HORZSIZE), ratio(device.VERTRES, device.VERTSIZE)};
}

int MMtoPixelsX(const TPMXDeviceMetrics &device, int mm)
{
    // With 1000 pixels over 400 mm the ratio is 2.5: 3 mm give 7.5, rounded to 8, and 1 mm gives
    // 2.5, rounded to 2.
    return RoundToInt(mm * GetDeviceMMRatio(device).X);
}

int MMtoPixelsY(const TPMXDeviceMetrics &device, int mm)
{
    return RoundToInt(mm * GetDeviceMMRatio(device).Y);
}

TPoint MMtoPixels(const TPMXDeviceMetrics &device, const TPoint &p)
{
    return TPoint(MMtoPixelsX(device, p.X), MMtoPixelsY(device, p.Y));
}

int PixelsToMMX(const TPMXDeviceMetrics &device, int px)
{
    // The way back is not exact: at 2.5 pixels per mm, 1 pixel is 0.4 mm and becomes 0.
    return RoundToInt(divideOrZero(px, GetDeviceMMRatio(device).X));
}

int PixelsToMMY(const TPMXDeviceMetrics &device, int px)
{
    return RoundToInt(divideOrZero(px, GetDeviceMMRatio(device).Y));
}

TPoint PixelsToMM(const TPMXDeviceMetrics &device, const TPoint &p)
{
    return TPoint(PixelsToMMX(device, p.X), PixelsToMMY(device, p.Y));
}

TPMXDoublePoint GetGraphRatio(const TPMXDeviceMetrics &device)
{
    const TPMXDoublePoint r = GetDeviceMMRatio(device);
    // A device with 6.4 pixels per mm gives 3.2 / 6.4 = 0.5.
    return {divideOrZero(GRAPH_PXMMRATIO.X, r.X), divideOrZero(GRAPH_PXMMRATIO.Y, r.Y)};
}

TPoint GetPrinterPageDimensions(const TPMXDeviceMetrics &printer)
{
    return TPoint(printer.HORZRES, printer.VERTRES);
}

TPoint MultPoint(const TPoint &p, const TPMXDoublePoint &f)
{
    return TPoint(RoundToInt(p.X * f.X), RoundToInt(p.Y * f.Y));
}

TPoint DivPoint(const TPoint &p, const TPMXDoublePoint &f)
{
    return TPoint(RoundToInt(divideOrZero(p.X, f.X)), RoundToInt(divideOrZero(p.Y, f.Y)));
}

TPoint MultPoint(const TPoint &p, double f)
{
    return MultPoint(p, TPMXDoublePoint{f, f});
}

TPoint DivPoint(const TPoint &p, double f)
{
    return DivPoint(p, TPMXDoublePoint{f, f});
}
