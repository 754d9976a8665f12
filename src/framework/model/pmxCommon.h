#pragma once

#include "tarveno_export.h"
// The framework's debug log and small helpers shared by drawers and
// containers: rectangle and point arithmetic, millimetre/pixel conversions
// for a device, and two list routines.

#include "Exceptions.h"
#include "Flags.h"
#include "Geometry.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <unordered_set>
#include <vector>

// Path of the log file; empty (the start value) means logging is off. The
// application sets it. Read and written on the user-interface thread only.
extern TARVENO_EXPORT QString LogFile;

// Appends one line to LogFile: the current time formatted with
// "dd.mm.yyyy hh:nn:ss,zzz PRINT " (our date formatter, FormatSettings()),
// the text and CR LF, in UTF-8. The file is opened and closed for every
// line so that it can be read while the host runs; it is created, or
// emptied, when it does not exist or when `flag` is true. Does nothing while
// LogFile is empty. Raises EInOutError when the file cannot be opened,
// written or closed; the line is then lost.
TARVENO_EXPORT void addlog(const QString &text, bool flag = false);
// The writer of both logs (the framework's and the print preview's): one
// line, as addlog describes, into the file `fileName` (nothing for an empty
// name); `newFile` empties it first.
TARVENO_EXPORT void pmxAppendLogLine(const QString &fileName, const QString &text, bool newFile);

// A point with real coordinates (scale factors, ratios).
struct TARVENO_EXPORT TPMXDoublePoint {
    double X = 0.0;
    double Y = 0.0;
    friend constexpr bool operator==(const TPMXDoublePoint &, const TPMXDoublePoint &) = default;
};

// Chart pixels per millimetre at 100 % zoom.
constexpr TPMXDoublePoint GRAPH_PXMMRATIO{3.2, 3.2};

using TPMXProcedure = std::function<void()>;

enum TPMXPrintFlag { qibpfBlackWhite, qibpfNoBackground };

// A set of TPMXPrintFlag.
using TPMXPrintFlags = tarveno::TFlags<TPMXPrintFlag>;

using TPMXIntArray = std::vector<int>;

// True when Left <= x <= Right and Top <= y <= Bottom: unlike PtInRect, the
// right and bottom edges count as inside.
constexpr bool inRect(const tarveno::TRect &rect, int x, int y)
{
    return rect.Left <= x && x <= rect.Right && rect.Top <= y && y <= rect.Bottom;
}

// (Right - Left, Bottom - Top).
constexpr tarveno::TPoint RectSize(const tarveno::TRect &rect)
{
    return tarveno::TPoint(rect.Right - rect.Left, rect.Bottom - rect.Top);
}

// "Left,Top,Right,Bottom)": the four coordinates, then a closing bracket.
TARVENO_EXPORT QString RectToString(const tarveno::TRect &rect);

// What the conversions need to know of a device, in the units of the
// device-capability queries: HORZRES/VERTRES in device pixels,
// HORZSIZE/VERTSIZE in millimetres. The printer or canvas unit fills it in.
struct TARVENO_EXPORT TPMXDeviceMetrics {
    int HORZRES = 0;
    int VERTRES = 0;
    int HORZSIZE = 0;
    int VERTSIZE = 0;
};

// Device pixels per millimetre, (HORZRES / HORZSIZE, VERTRES / VERTSIZE);
// an axis with no size in millimetres gives 0.
TARVENO_EXPORT TPMXDoublePoint GetDeviceMMRatio(const TPMXDeviceMetrics &device);
// mm times the axis ratio, to the nearest integer (halves to even).
TARVENO_EXPORT int MMtoPixelsX(const TPMXDeviceMetrics &device, int mm);
TARVENO_EXPORT int MMtoPixelsY(const TPMXDeviceMetrics &device, int mm);
TARVENO_EXPORT tarveno::TPoint MMtoPixels(const TPMXDeviceMetrics &device, const tarveno::TPoint &p);
// px divided by the axis ratio, to the nearest integer (halves to even); 0
// on an axis whose ratio is 0.
TARVENO_EXPORT int PixelsToMMX(const TPMXDeviceMetrics &device, int px);
TARVENO_EXPORT int PixelsToMMY(const TPMXDeviceMetrics &device, int px);
TARVENO_EXPORT tarveno::TPoint PixelsToMM(const TPMXDeviceMetrics &device, const tarveno::TPoint &p);
// GRAPH_PXMMRATIO divided by the device ratio: chart pixels per device
// pixel; 0 on an axis whose ratio is 0.
TARVENO_EXPORT TPMXDoublePoint GetGraphRatio(const TPMXDeviceMetrics &device);
// (HORZRES, VERTRES) of the printer whose metrics are given.
TARVENO_EXPORT tarveno::TPoint GetPrinterPageDimensions(const TPMXDeviceMetrics &printer);

// Coordinates multiplied or divided, each to the nearest integer with
// halves to even. A division by 0 gives 0 on that axis.
TARVENO_EXPORT tarveno::TPoint MultPoint(const tarveno::TPoint &p, const TPMXDoublePoint &f);
TARVENO_EXPORT tarveno::TPoint DivPoint(const tarveno::TPoint &p, const TPMXDoublePoint &f);
TARVENO_EXPORT tarveno::TPoint MultPoint(const tarveno::TPoint &p, double f);
TARVENO_EXPORT tarveno::TPoint DivPoint(const tarveno::TPoint &p, double f);

// Exchanges the items at positions `index` and `idx`: the item at `index`
// is removed and the one from `idx` inserted there, then the item at `idx`
// is removed and the first item inserted there. Equal positions leave the
// list unchanged. The list does not own its items. Raises EListError for a
// position outside the list.
template <typename T>
void swapListElements(std::vector<T *> &list, int index, int idx)
{
    const auto count = list.size();
    for (int i : {index, idx}) {
        if (i < 0 || std::size_t(i) >= count)
            throw tarveno::EListError(QStringLiteral("List index out of bounds (%1)").arg(i));
    }
    T *first = list[std::size_t(index)];
    T *second = list[std::size_t(idx)];
    list.erase(list.begin() + index);
    list.insert(list.begin() + index, second);
    list.erase(list.begin() + idx);
    list.insert(list.begin() + idx, first);
}

// True when both lists have the same count and every item of `list` is
// found in `list2`. Order does not matter and repeats are not counted:
// (a, a, b) equals (a, b, b). Linear in the list sizes.
template <typename T>
bool listEqual(const std::vector<T *> &list, const std::vector<T *> &list2)
{
    if (list.size() != list2.size())
        return false;
    constexpr std::size_t kScanLimit = 16; // below this a plain scan is cheaper
    if (list.size() <= kScanLimit) {
        for (T *item : list) {
            bool found = false;
            for (T *other : list2) {
                if (other == item) {
                    found = true;
                    break;
                }
            }
            if (!found)
                return false;
        }
        return true;
    }
    const std::unordered_set<T *> present(list2.begin(), list2.end());
    for (T *item : list) {
        if (!present.count(item))
            return false;
    }
    return true;
}
