#pragma once

#include "tarveno_export.h"
// Common definitions of the print preview: its types, its own debug log, the
// millimetre/pixel conversions for a device, and the printer of a
// print-preview component (TQiBPrinter).
//
// NAMES. The framework's pmxCommon holds routines and variables of the same
// names (LogFile, addlog, GRAPH_PXMMRATIO, inRect, MultPoint, ...). The print
// preview's twins live in namespace QiBCommonDefs so both units can be used
// side by side; print-preview code calls them qualified
// (QiBCommonDefs::addlog), which also keeps a print-preview line from going
// into the framework's log by accident. The TQiB types are global.
//
// Devices are described by TQiBDeviceMetrics, filled from a QPaintDevice (a
// QImage, a widget, a QPrinter) by QiBCommonDefs::DeviceMetrics. The
// conversions are pure functions of the metrics.

#include "Exceptions.h"
#include "Flags.h"
#include "Geometry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QPaintDevice;
class QPrinter;

// A point with real coordinates, in millimetres or in ratios.
struct TARVENO_EXPORT TQiBDoublePoint {
    double X = 0.0;
    double Y = 0.0;
    friend constexpr bool operator==(const TQiBDoublePoint &, const TQiBDoublePoint &) = default;
};

using TQiBProcedure = std::function<void()>;

// Scoped, because the framework's print flags use the first two names as
// unscoped enumerators.
enum class TQiBPrintFlag { qibpfBlackWhite, qibpfNoBackground, qibPrintToFile };

// A set of TQiBPrintFlag.
using TQiBPrintFlags = tarveno::TFlags<TQiBPrintFlag>;

using TQiBIntArray = std::vector<int>;

// What became of a print job (TQiBPrintThread), for the callers of the
// component's print calls.
struct TARVENO_EXPORT TQiBPrintOutcome {
    bool printed = false;
    // By the user: Cancel, a file question or the page-count question.
    bool cancelled = false;
    // Not started: more than TQiBPrintThread::MaxPagesUnasked pages, and
    // the question was not answered Yes.
    bool tooManyPages = false;
    // The pages the job was to print, and why it failed (empty: it did not).
    int pages = 0;
    QString error;
};

// Runs a modal dialog and answers its result (QiBCommonDefs::ShowModal).
using TQiBModalRunner = std::function<int(QDialog &dialog)>;

// What the conversions and the printer-margin checks need to know of a
// device, in the units of the device-capability queries:
//   HORZRES, VERTRES    printable area in device pixels
//   HORZSIZE, VERTSIZE  printable area in whole millimetres
//   PHYSICALWIDTH, PHYSICALHEIGHT    the whole paper in device pixels
//   PHYSICALOFFSETX, PHYSICALOFFSETY unprintable border at the left and top,
//                                    device pixels
//   PixelsPerMMX, PixelsPerMMY       the device's own pixels per millimetre,
//                                    where it knows them exactly (a
//                                    printer's resolution); 0: HORZRES /
//                                    HORZSIZE
// For a screen or an image the physical size is the printable area and the
// offsets are 0. A printer's printable area is seldom whole millimetres
// (A4 less Qt's default margins of 10 points is 202.94 mm wide): its
// resolution keeps a length measured across the paper true to a pixel,
// where the rounded HORZSIZE would put it up to half a millimetre off.
struct TARVENO_EXPORT TQiBDeviceMetrics {
    int HORZRES = 0;
    int VERTRES = 0;
    int HORZSIZE = 0;
    int VERTSIZE = 0;
    int PHYSICALWIDTH = 0;
    int PHYSICALHEIGHT = 0;
    int PHYSICALOFFSETX = 0;
    int PHYSICALOFFSETY = 0;
    double PixelsPerMMX = 0.0;
    double PixelsPerMMY = 0.0;
    friend bool operator==(const TQiBDeviceMetrics &, const TQiBDeviceMetrics &) = default;
};

namespace QiBCommonDefs {

// Chart units per millimetre at 100 % zoom, across and down.
constexpr TQiBDoublePoint GRAPH_PXMMRATIO{3.2, 3.2};
// The settings file read by new print options (in the current folder).
inline const QString DEFAULT_INI_FILE = QStringLiteral("default.ini");
// Sub-folder of the options' CurrentDir in which settings files are looked
// for; empty by default. Set by the application only, never from user input.
extern TARVENO_EXPORT QString INI_PATH;

// Path of the print preview's log file; empty (the start value) means no
// logging. Set by the print-preview component's SetLogFileName. Read and
// written on the user-interface thread; the print worker only writes lines
// while the interface thread waits for it.
extern TARVENO_EXPORT QString LogFile;

// Appends one line to LogFile, in the form of the framework's log: the
// current time formatted with "dd.mm.yyyy hh:nn:ss,zzz PRINT " (our date
// formatter, FormatSettings()), the text and CR LF, in UTF-8. The file is
// created, or emptied, when it does not exist or when `newFile` is true, and
// is opened and closed for every line. Does nothing while LogFile is empty.
// Raises EInOutError when the file cannot be opened, written or closed.
TARVENO_EXPORT void addlog(const QString &text, bool newFile = false);
// addlog for the print preview's own lines: a log that cannot be written
// never stops a print, a read or the preview, so its error is dropped.
TARVENO_EXPORT void addlogQuietly(const QString &text);

// True when Left <= x <= Right and Top <= y <= Bottom (all edges inside).
constexpr bool inRect(const tarveno::TRect &rect, int x, int y)
{
    return rect.Left <= x && x <= rect.Right && rect.Top <= y && y <= rect.Bottom;
}

// (Right - Left, Bottom - Top).
constexpr tarveno::TPoint RectSize(const tarveno::TRect &rect)
{
    return tarveno::TPoint(rect.Right - rect.Left, rect.Bottom - rect.Top);
}

// The metrics of a paint device. A QPrinter gives its printable area
// (width(), height(), widthMM(), heightMM()), its paper and margins from
// its page layout and its resolution; any other device its size, with no
// border.
TARVENO_EXPORT TQiBDeviceMetrics DeviceMetrics(const QPaintDevice &device);

// Device pixels per millimetre: (PixelsPerMMX, PixelsPerMMY) where set,
// else (HORZRES / HORZSIZE, VERTRES / VERTSIZE); an axis with no size in
// millimetres gives 0.
TARVENO_EXPORT TQiBDoublePoint GetDeviceMMRatio(const TQiBDeviceMetrics &device);
// The whole paper (PHYSICALWIDTH x PHYSICALHEIGHT) in whole millimetres,
// to the nearest: what pages are laid out on. For a screen or an image its
// size; (0, 0) for a device without a size in millimetres.
TARVENO_EXPORT tarveno::TPoint PaperSizeMM(const TQiBDeviceMetrics &device);
// Millimetres times the axis ratio, to the nearest integer (halves to even).
TARVENO_EXPORT int MMtoPixelsX(const TQiBDeviceMetrics &device, int mm);
TARVENO_EXPORT int MMtoPixelsY(const TQiBDeviceMetrics &device, int mm);
TARVENO_EXPORT tarveno::TPoint MMtoPixels(const TQiBDeviceMetrics &device, const tarveno::TPoint &p);
// Pixels divided by the axis ratio, to the nearest integer (halves to even);
// 0 on an axis whose ratio is 0.
TARVENO_EXPORT int PixelsToMMX(const TQiBDeviceMetrics &device, int px);
TARVENO_EXPORT int PixelsToMMY(const TQiBDeviceMetrics &device, int px);
TARVENO_EXPORT tarveno::TPoint PixelsToMM(const TQiBDeviceMetrics &device, const tarveno::TPoint &p);
// Chart units per device pixel at 100 %: GRAPH_PXMMRATIO divided by the
// device ratio, per axis; 0 on an axis whose ratio is 0.
TARVENO_EXPORT TQiBDoublePoint GetGraphRatio(const TQiBDeviceMetrics &device);

// Coordinates multiplied or divided, each to the nearest integer with
// halves to even. A division by 0 gives 0 on that axis.
TARVENO_EXPORT tarveno::TPoint MultPoint(const tarveno::TPoint &p, const TQiBDoublePoint &f);
TARVENO_EXPORT tarveno::TPoint MultPoint(const tarveno::TPoint &p, double f);
TARVENO_EXPORT tarveno::TPoint DivPoint(const tarveno::TPoint &p, const TQiBDoublePoint &f);
TARVENO_EXPORT tarveno::TPoint DivPoint(const tarveno::TPoint &p, double f);

// True when the system has at least one printer installed (a PDF file
// printer does not count).
TARVENO_EXPORT bool PrinterInstalled();
// The printers a user can choose: the installed queues, then the PDF file
// printer, which every machine has.
TARVENO_EXPORT QStringList PrinterNames();
// The name the PDF file printer is listed under.
inline const QString PDF_PRINTER_NAME = QStringLiteral("PDF");

// (HORZRES, VERTRES) of the given metrics: a printer's printable width and
// height in device pixels.
TARVENO_EXPORT tarveno::TPoint GetPrinterPageDimensions(const TQiBDeviceMetrics &printer);

// Why the PDF file at `path`, as a print job left it, is not whole, or
// empty when it is: it ends as the PDF writer ends a file (its end-of-file
// mark and a line end), and its trailer names a cross-reference table that
// finds every object where it says. A file cut short (a full disk, a file-size
// limit) or written with a gap fails that. The reason then is the system's
// when a write at the file's end fails now ("No space left on device",
// "File too large"); else "the file is incomplete". That write lands in the
// file itself: call this only for a file that is discarded when it fails.
TARVENO_EXPORT QString PrintedPdfProblem(const QString &path);

// The text of a localization key (pmxLocalization); `design` when the
// table lacks the key (before any data source loaded the texts).
TARVENO_EXPORT QString LocalizedText(const char *key, const QString &design);
// The same for a key that the loaded table may lack in its language (the
// print preview's own messages; the print-to-file texts, which the French
// table does not set): the text in the table's language, German, English
// or French (told by the table's text for "pp_of"; German before any
// table is loaded).
TARVENO_EXPORT QString LocalizedText(const char *key, const QString &german, const QString &english,
                                     const QString &french);

// Every dialog of the print preview that waits for its user (the preview
// window, the print, page-setup, fix-margins, save-settings and
// save/load-settings dialogs) is run through ShowModal, which answers the
// dialog's result: the code it gave to done() (a TModalResult of Dialogs.h,
// or the fix-margins dialog's own codes). By default the dialog's exec();
// tests and programs without a user install a runner of their own, which
// may show the dialog and answer it with real events, or answer without
// showing it. User-interface thread only.
TARVENO_EXPORT int ShowModal(QDialog &dialog);
// Installs `runner` (an empty one restores exec) and answers the one
// installed before.
TARVENO_EXPORT TQiBModalRunner SetModalRunner(TQiBModalRunner runner);

} // namespace QiBCommonDefs

// The printer of one print-preview component: the QPrinter its print jobs
// and page computations use, and what a print into a file changed on it.
// Each component has its own, so two components never print on, or
// redirect, each other's printer.
//
// Unless given one (SetPrinter), it is a high-resolution QPrinter on the
// system's default printer, or a PDF file printer when no printer is
// installed, made on first use and owned. A PDF file printer, own or given,
// has no unprintable border: its page margins are set to zero when it is
// made or given, so that its printable area is the paper. The own printer
// on a queue takes the queue's unprintable border as its page margins (Qt
// gives it 10 points all round, whatever the queue prints to), so that a
// margin the queue can print is not reported as lying in its border. Pages
// are laid out on the paper and placed from its corner on any printer; the
// margins of a given queue printer are left as its owner set them.
// User-interface thread only (the print worker uses it while the interface
// thread waits).
class TARVENO_EXPORT TQiBPrinter {
public:
    // `printer` as for SetPrinter.
    explicit TQiBPrinter(QPrinter *printer = nullptr);
    ~TQiBPrinter();
    TQiBPrinter(const TQiBPrinter &) = delete;
    TQiBPrinter &operator=(const TQiBPrinter &) = delete;

    // The QPrinter in use.
    QPrinter &device() const;
    // Prints on `printer` from now on (not owned; it must outlive its use);
    // nullptr goes back to the own printer. A print into a file is
    // forgotten: the new printer prints to its own output.
    void SetPrinter(QPrinter *printer);

    // The printer's name as the printer lists show it (the PDF file
    // printer's is PDF_PRINTER_NAME).
    QString CurrentPrinterName() const;
    // The printer's printable width and height in device pixels.
    tarveno::TPoint GetPrinterPageDimensions() const;

    // Printer set-up for a print job: grey-scale or colour output.
    void SetPrinterColor(bool blackWhite);
    // Print into the named file instead of the printer; an empty name prints
    // to the printer's own output again: a queue, or for the PDF file
    // printer the file it was given when it was set up (SetPrinter, or
    // setOutputFileName before the first print job). The name is used as
    // given (it comes from the file dialog, which the user answers).
    void SetPrintToFile(const QString &fileName);
    // Why a print job on the printer cannot start, or empty when it can: a
    // PDF file printer needs a file to print into, and a printer prints one
    // job at a time.
    QString PrinterStartProblem() const;
    // True when the printer is a PDF file printer without a file of its own
    // (a file printed to by a print to file does not count): it prints only
    // to a file the user names.
    bool PrinterNeedsFile() const;
    // Whether the printer prints copies itself (the print dialog's copies
    // box is for such a printer only): the QPrinter's answer, unless a
    // program or a test has said otherwise (SetPrintsCopies; std::nullopt
    // goes back to the QPrinter's answer).
    bool PrintsCopies() const;
    void SetPrintsCopies(std::optional<bool> prints) { m_printsCopies = prints; }

private:
    void rememberOwnOutput();

    mutable std::unique_ptr<QPrinter> m_own;
    QPrinter *m_given = nullptr;
    // The file the PDF file printer prints into when no print-to-file name
    // is set; taken from the printer when it is first printed to.
    QString m_ownOutputFile;
    bool m_ownOutputKnown = false;
    bool m_printToFile = false;
    std::optional<bool> m_printsCopies;
};
