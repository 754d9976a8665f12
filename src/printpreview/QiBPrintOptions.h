#pragma once

#include "tarveno_export.h"
// Every print setting in one object, TQiBPrintOptions, stored in INI files
// as named profiles: one section per profile, and the section
// "defaultsection" (an empty section name) for the last settings used.
//
// Lengths are whole millimetres on paper, zoom values percentages, frame
// widths and column widths chart units.
//
// REFIT. Writing a property marked "refit" below stores the value and then
// calls the OnSetFitToPage handler when one is assigned; the print-preview
// component installs its zoom fitting there while it prints or previews.
// Reading a profile never calls the handler.
//
// PROFILE NAMES come from users. QiBCheckProfileName tells whether a name can
// be used for a new profile; TQiBIniSerializer::Store refuses names that
// would change the file's structure or could name a path
// (EQiBProfileNameError). QiBSettingsFilePath builds the path of a settings
// file from a user-given name and never leaves the settings folder. A name
// is a text as any other: at most QIB_MAX_TEXT_LENGTH characters; a profile
// stored under a longer one is not listed (TQiBIniSerializer::GetSections).
//
// Nothing here is thread-safe: the print worker only reads an options object
// while the user-interface thread waits for it.

#include "Canvas.h"
#include "Color.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "Geometry.h"
#include "Graphics.h"
#include "QiBCommonDefs.h"
#include "StoredText.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

namespace tarveno { class TIniFile; }

namespace QiBPrintOptions {
Q_NAMESPACE_EXPORT(TARVENO_EXPORT)
// The program that embeds the print preview; decides which settings a loaded
// profile may change. A Qt enumeration, so that the property that holds it
// (TQiBPrintPreview::SpecialProgramOptions) is set by name as well:
// setProperty("SpecialProgramOptions", "poBrix").
enum TQiBSpecialProgramOptions { poNone, poZentoman, poBrix };
Q_ENUM_NS(TQiBSpecialProgramOptions)
} // namespace QiBPrintOptions
using QiBPrintOptions::TQiBSpecialProgramOptions;
using enum QiBPrintOptions::TQiBSpecialProgramOptions;
// Which view is printed: the Gantt view with its table, or the PERT view.
enum TQiBGraphKind { qibgkGantt, qibgkPert };

// The name of the section that holds the last settings.
inline const QString QIB_DEFAULT_SECTION = QStringLiteral("defaultsection");
// The keys that record the printer, its paper and orientation when a profile
// was stored; written, never read into the options (the printer decides).
inline const QString QIB_PRINTER_KEY = QStringLiteral("Page Size-printername");
inline const QString QIB_PAPER_KEY = QStringLiteral("Page Size-paperformatname");
inline const QString QIB_ORIENTATION_KEY = QStringLiteral("Page Size-Orientation");

// What a settings file may give (TQiBPrintOptions::Read). A stored value
// outside its range is replaced, with a warning (ReadWarnings): a number by
// the nearest end of its range, a date by its default, a text is cut.
//  - lengths on paper (margins, page offsets): 0 .. QIB_MAX_PAPER_MM;
//  - the zoom values: 1 .. 500 per cent;
//  - the frame width: 0 .. QIB_MAX_BORDER_SIZE chart units;
//  - font sizes: -QIB_MAX_FONT_SIZE .. QIB_MAX_FONT_SIZE points (a negative
//    size is stored for a font given by its cell height);
//  - the periods added before and after the automatic time range: no more
//    than one page can show, +/- QIB_MAX_PAGE_PERIODS;
//  - dates: 1 January 1 .. 31 December 9999;
//  - texts (title, boxes, file names, columns): QIB_MAX_TEXT_LENGTH
//    characters, the bound of plan texts (MaxStoredTextLength); Write cuts
//    a longer one too, so that a profile reads back as it was written. A
//    cut never splits a surrogate pair.
inline constexpr int QIB_MAX_PAPER_MM = 10000;
inline constexpr int QIB_MAX_BORDER_SIZE = 1000;
inline constexpr int QIB_MAX_FONT_SIZE = 1000;
// The periods the largest page shows: the longest side of the largest paper
// a printer offers (JIS B0, 1456 mm) at 100 %, one chart unit a period.
inline constexpr int QIB_MAX_PAGE_PERIODS = 1456 * 32 / 10;
inline constexpr qsizetype QIB_MAX_TEXT_LENGTH = tarveno::MaxStoredTextLength;

// Raised by TQiBIniSerializer::Store for a profile name it refuses.
class EQiBProfileNameError : public tarveno::Exception { using tarveno::Exception::Exception; };

enum class TQiBProfileNameCheck {
    Ok,
    Empty,    // nothing but blanks
    Reserved, // "defaultsection" in any case: the last settings
    Unsafe,   // control characters, "/", "\", "..", or a character no file
              // name may hold (: * ? " < > |)
    TooLong,  // more than QIB_MAX_TEXT_LENGTH characters
};
// Checks a name for a new profile or settings file, after trimming its
// blanks (the caller stores the trimmed name).
TARVENO_EXPORT TQiBProfileNameCheck QiBCheckProfileName(const QString &name);
// The path of the settings file named `name` (trimmed) in
// currentDir/INI_PATH, with ".ini" appended; empty when the name is not Ok
// by QiBCheckProfileName. The result always lies inside that folder.
TARVENO_EXPORT QString QiBSettingsFilePath(const QString &currentDir, const QString &name);

// A settings file that exists but could not be read (a FIFO, a device, a
// file over TIniFile::MaxFileSize, an unreadable file, a loop of links)
// reads as a missing one, its defaults; this is the line that says so
// ("<file>: the print settings could not be read (<reason>); the defaults
// are used"), empty when the file was read or does not exist. Read and
// GetSections put it first in their ReadWarnings.
// Not exported: for the library's own units.
QString QiBUnreadableSettingsLine(const tarveno::TIniFile &ini);

// Multi-line strings: each CR LF is stored as "_NEXTLINESEPARATORCR_" and
// read back as CR LF. The read default is empty.
TARVENO_EXPORT QString readMultiline(const QString &section, const QString &key, const tarveno::TIniFile &ini);
TARVENO_EXPORT void writeMultiline(const QString &section, const QString &key, tarveno::TIniFile &ini,
                                   const QString &text);

// Abstract base of storable objects.
class TARVENO_EXPORT TQiBSerializable {
public:
    virtual ~TQiBSerializable();
    virtual void Read(const tarveno::TIniFile &Source, const QString &Section,
                      TQiBSpecialProgramOptions SkipOptionsWhichAreSetByProgram) = 0;
    virtual void Write(tarveno::TIniFile &Dest, const QString &Section) const = 0;
    virtual void Delete(tarveno::TIniFile &Source, const QString &Section) const = 0;
};

// Abstract store of serializable objects.
class TARVENO_EXPORT TQiBSerializer {
public:
    virtual ~TQiBSerializer();
    virtual void Load(TQiBSerializable &obj, const QString &Section,
                      TQiBSpecialProgramOptions SkipOptionsWhichAreSetByProgram) = 0;
    virtual void Store(const TQiBSerializable &obj, const QString &Section) = 0;
    virtual void Delete(const QString &Section) = 0;
    // The profile names (list cleared first); never "defaultsection".
    virtual void GetSections(QStringList &list) = 0;
};

// A store on one INI file. Store and Delete write the file at once
// (atomically); their write errors (EInOutError) reach the caller.
class TARVENO_EXPORT TQiBIniSerializer : public TQiBSerializer {
public:
    // Opens ResolveFileName(FileName); a missing file reads as empty.
    explicit TQiBIniSerializer(const QString &FileName);
    // Writes what is still unwritten; errors are swallowed here (Store and
    // Delete have reported them already).
    ~TQiBIniSerializer() override;

    // An empty name means "drucken.ini"; a name without a folder part lies
    // in the program's folder; any other name is used as given.
    static QString ResolveFileName(const QString &FileName);

    void Load(TQiBSerializable &obj, const QString &Section,
              TQiBSpecialProgramOptions SkipOptionsWhichAreSetByProgram) override;
    // An empty Section stores the last settings. Any other name must pass
    // QiBCheckProfileName (the check the preview window makes of a typed
    // name): else EQiBProfileNameError is raised and nothing is written, so
    // neither "defaultsection" in any spelling nor a blank name reaches the
    // last settings.
    void Store(const TQiBSerializable &obj, const QString &Section) override;
    // Erases the section of that name, unchanged ("" erases nothing).
    void Delete(const QString &Section) override;
    // A section whose name is longer than QIB_MAX_TEXT_LENGTH characters
    // is left out, with a line in ReadWarnings() ("<file>: a profile name of
    // N characters is longer than 65536: the profile is left out").
    void GetSections(QStringList &list) override;
    // What the latest GetSections left out.
    const QStringList &ReadWarnings() const { return FReadWarnings; }

    tarveno::TIniFile &iniFile() { return *IniFile; }

private:
    std::unique_ptr<tarveno::TIniFile> IniFile;
    QStringList FReadWarnings;
};

// The page title, and the common part of a header or footer box.
// Keys: prefix + "_" + "font face", "font style bold", "font style italic",
// "font style underline", "font style strikeOut", "font size", "font color",
// "contents", "bk color", "halign".
class TARVENO_EXPORT TQiBPageTitleOptions {
public:
    TQiBPageTitleOptions();
    virtual ~TQiBPageTitleOptions();

    // Text font (face, style, size, colour); replaced by every read.
    tarveno::TFont font;
    // The text; lines separated by CR LF.
    QString contents;
    // Background colour of the band or box.
    tarveno::TColor color = tarveno::clWhite;
    // 0 left, 1 right, 2 centre.
    int halign = 0;

    void write(const QString &section, const QString &prefix, tarveno::TIniFile &Dest) const;
    // The contents are read only in the mode poNone; the other programs set
    // the title text themselves. Values out of range (see the top of this
    // file) are replaced and, with `warnings`, said there.
    void read(const QString &section, const QString &prefix, const tarveno::TIniFile &Dest,
              TQiBSpecialProgramOptions SkipOptionsWhichAreSetByProgram, QStringList *warnings = nullptr);

protected:
    void readCommon(const QString &section, const QString &prefix, const tarveno::TIniFile &Dest, bool readContents,
                    QStringList *warnings);
};

// One header or footer box. Added keys: "isImage", "imageFile",
// "imageStyle", "valign".
class TARVENO_EXPORT TQiBHdrFtrBoxOptions : public TQiBPageTitleOptions {
public:
    // The box shows the picture imageFile instead of its text.
    bool isImage = false;
    QString imageFile;
    // 0 stretched over the box, 1 placed by halign and valign, 2 tiled.
    int imageStyle = 1;
    // 0 top, 1 bottom, 2 middle.
    int valign = 0;

    void write(const QString &section, const QString &prefix, tarveno::TIniFile &Dest) const;
    // Always reads the contents; `warnings` as for the title.
    void read(const QString &section, const QString &prefix, const tarveno::TIniFile &Dest,
              QStringList *warnings = nullptr);
};

// The six header and footer boxes, numbered 1 to 6 as stored: 1, 2, 3 the
// header's left, middle and right thirds, 4, 5, 6 the footer's.
class TARVENO_EXPORT TQiBSixBoxes {
public:
    static constexpr int Low = 1;
    static constexpr int High = 6;
    // n from 1 to 6 (asserted).
    TQiBHdrFtrBoxOptions &operator[](int n);
    const TQiBHdrFtrBoxOptions &operator[](int n) const;

private:
    std::array<TQiBHdrFtrBoxOptions, 6> m_boxes;
};

class TARVENO_EXPORT TQiBPrintOptions : public TQiBSerializable {
public:
    // PixelFormat pf32bit; reads "defaultsection" of DEFAULT_INI_FILE in the
    // current folder. `printer` (not owned; nullptr for none) is the one
    // whose paper the options describe (see Read).
    explicit TQiBPrintOptions(const TQiBPrinter *printer = nullptr);
    // PixelFormat pfDevice; reads "defaultsection" of the file
    // (TQiBIniSerializer::ResolveFileName) in the mode poNone.
    explicit TQiBPrintOptions(const QString &FileName, const TQiBPrinter *printer = nullptr);
    ~TQiBPrintOptions() override;
    TQiBPrintOptions(const TQiBPrintOptions &) = delete;
    TQiBPrintOptions &operator=(const TQiBPrintOptions &) = delete;

    // An empty section means "defaultsection". Missing keys read as their
    // defaults; PrintTable and PrintGraph are read only in the modes
    // poZentoman and poBrix, the time range (StartDate, EndDate,
    // TimeRangeAuto) not in poZentoman, the title's contents only in poNone.
    // Also takes paperOrientation and paperformatName from the options'
    // printer (none: they stay as they are), and logs the time-range
    // flag ("loading FTimeRangeAuto : TRUE" / "... FALSE"); a log error
    // (EInOutError) reaches the caller. Values outside the ranges at the top
    // of this file are replaced; ReadWarnings then says which.
    void Read(const tarveno::TIniFile &Source, const QString &Section,
              TQiBSpecialProgramOptions SkipOptionsWhichAreSetByProgram) override;
    // Writes every key, whatever the mode. An empty section means
    // "defaultsection".
    void Write(tarveno::TIniFile &Dest, const QString &Section) const override;
    // Erases the section of that name, unchanged.
    void Delete(tarveno::TIniFile &Source, const QString &Section) const override;

    // The values the last Read replaced, each "<file>: [section] key:
    // problem" (also written to the log); empty when every value was fine.
    const QStringList &ReadWarnings() const { return FReadWarnings; }

    // Millimetres: (PageMarginLeft, PageMarginTop, PageWidth -
    // PageMarginRight, PageHeight - PageMarginBottom).
    tarveno::TRect GetPrintableArea() const;
    // A message listing the margins that lie inside the printer's unprintable
    // border (left, right, header against top, and against bottom the one of
    // footer and bottom nearer the paper's edge, where the footer's band
    // begins); empty when none does.
    QString CheckPrintOffsets(const TQiBDeviceMetrics &printer) const;
    // Moves those margins out of the unprintable border (refits): the top
    // margin with the header, the footer and bottom margins together.
    void FixPrintOffsets(const TQiBDeviceMetrics &printer);
    // The printer's unprintable border in millimetres: left, top, right,
    // bottom.
    static tarveno::TRect PrinterMinimumMargins(const TQiBDeviceMetrics &printer);

    // Refit: PageMarginLeft, Right, Top, Bottom, Title, PageOffsetX, Y,
    // PageWidth, PageHeight, PrintTable, PrintGraph, PrintTitle, PrintLegend,
    // TitleShow, TitleEachPage, BorderSize, BorderShow, PrintTimeScaleUnder,
    // StartDate, EndDate, TimeRangeAuto, TimeRangeLeftOffset,
    // TimeRangeRightOffset. FitToPage and FitWeeks exclude each other and
    // refit only when set True. Every other setter only stores.
    int PageMarginLeft() const { return FPageMarginLeft; }
    void SetPageMarginLeft(int v) { FPageMarginLeft = v; refit(); }
    int PageMarginRight() const { return FPageMarginRight; }
    void SetPageMarginRight(int v) { FPageMarginRight = v; refit(); }
    int PageMarginTop() const { return FPageMarginTop; }
    void SetPageMarginTop(int v) { FPageMarginTop = v; refit(); }
    int PageMarginBottom() const { return FPageMarginBottom; }
    void SetPageMarginBottom(int v) { FPageMarginBottom = v; refit(); }
    // Header band's top from the paper's top edge; footer band's bottom from
    // the paper's bottom edge.
    int PageMarginHeader() const { return FPageMarginHeader; }
    void SetPageMarginHeader(int v) { FPageMarginHeader = v; }
    int PageMarginFooter() const { return FPageMarginFooter; }
    void SetPageMarginFooter(int v) { FPageMarginFooter = v; }
    int PageMarginTitle() const { return FPageMarginTitle; }
    void SetPageMarginTitle(int v) { FPageMarginTitle = v; refit(); }
    int PageOffsetX() const { return FPageOffsetX; }
    void SetPageOffsetX(int v) { FPageOffsetX = v; refit(); }
    int PageOffsetY() const { return FPageOffsetY; }
    void SetPageOffsetY(int v) { FPageOffsetY = v; refit(); }
    // Paper size, from the printer; never stored (0 until set).
    int PageWidth() const { return FPageWidth; }
    void SetPageWidth(int v) { FPageWidth = v; refit(); }
    int PageHeight() const { return FPageHeight; }
    void SetPageHeight(int v) { FPageHeight = v; refit(); }
    TQiBGraphKind GraphKind() const { return FGraphKind; }
    void SetGraphKind(TQiBGraphKind v) { FGraphKind = v; }
    // Start False; see Read for when a profile sets them.
    bool PrintTable() const { return FPrintTable; }
    void SetPrintTable(bool v) { FPrintTable = v; refit(); }
    bool PrintGraph() const { return FPrintGraph; }
    void SetPrintGraph(bool v) { FPrintGraph = v; refit(); }
    bool PrintTitle() const { return FPrintTitle; }
    void SetPrintTitle(bool v) { FPrintTitle = v; refit(); }
    // Starts False; a profile gives it in every mode.
    bool PrintLegend() const { return FPrintLegend; }
    void SetPrintLegend(bool v) { FPrintLegend = v; refit(); }
    double Zoom() const { return FZoom; }
    void SetZoom(double v) { FZoom = v; }
    double ManualZoom() const { return FManualZoom; }
    void SetManualZoom(double v) { FManualZoom = v; }
    // Zoom of the preview window's page view as a fraction (1.0 = 100 %).
    double ZoomFactor() const { return FZoomFactor; }
    void SetZoomFactor(double v) { FZoomFactor = v; }
    bool FitWeeks() const { return FFitWeeks; }
    void SetFitWeeks(bool v);
    int FitWeeksOffset() const { return FFitWeeksOffset; }
    void SetFitWeeksOffset(int v) { FFitWeeksOffset = v; }
    bool FitToPage() const { return FFitToPage; }
    void SetFitToPage(bool v);
    TQiBPageTitleOptions &titleOptions() { return *FTitleOptions; }
    const TQiBPageTitleOptions &titleOptions() const { return *FTitleOptions; }
    bool TitleShow() const { return FTitleShow; }
    void SetTitleShow(bool v) { FTitleShow = v; refit(); }
    bool TitleEachPage() const { return FTitleEachPage; }
    void SetTitleEachPage(bool v) { FTitleEachPage = v; refit(); }
    bool PrintMonochrom() const { return FPrintMonochrom; }
    void SetPrintMonochrom(bool v) { FPrintMonochrom = v; }
    tarveno::TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(tarveno::TColor v) { FBorderColor = v; }
    int BorderSize() const { return FBorderSize; }
    void SetBorderSize(int v) { FBorderSize = v; refit(); }
    bool BorderShow() const { return FBorderShow; }
    void SetBorderShow(bool v) { FBorderShow = v; refit(); }
    bool PrintBarText() const { return FPrintBarText; }
    void SetPrintBarText(bool v) { FPrintBarText = v; }
    bool PrintBarTextLeft() const { return FPrintBarTextLeft; }
    void SetPrintBarTextLeft(bool v) { FPrintBarTextLeft = v; }
    bool PrintBarTextRight() const { return FPrintBarTextRight; }
    void SetPrintBarTextRight(bool v) { FPrintBarTextRight = v; }
    bool PrintBarTextCenter() const { return FPrintBarTextCenter; }
    void SetPrintBarTextCenter(bool v) { FPrintBarTextCenter = v; }
    bool PrintBarTextBottom() const { return FPrintBarTextBottom; }
    void SetPrintBarTextBottom(bool v) { FPrintBarTextBottom = v; }
    bool PrintBarTextTop() const { return FPrintBarTextTop; }
    void SetPrintBarTextTop(bool v) { FPrintBarTextTop = v; }
    // Titles of the table columns repeated on every page.
    QStringList &DisplayColumns() { return FDisplayColumns; }
    const QStringList &DisplayColumns() const { return FDisplayColumns; }
    void SetDisplayColumns(const QStringList &v) { FDisplayColumns = v; }
    int DisplayColumnsWidth() const { return FDisplayColumnsWidth; }
    void SetDisplayColumnsWidth(int v) { FDisplayColumnsWidth = v; }
    int DisplayColumnsStartPage() const { return FDisplayColumnsStartPage; }
    void SetDisplayColumnsStartPage(int v) { FDisplayColumnsStartPage = v; }
    bool PrintConnections() const { return FPrintConnections; }
    void SetPrintConnections(bool v) { FPrintConnections = v; }
    // Do not split a table row / a time column across a page break.
    bool PageBreak() const { return FPageBreak; }
    void SetPageBreak(bool v) { FPageBreak = v; }
    bool ColumnBreak() const { return FColumnBreak; }
    void SetColumnBreak(bool v) { FColumnBreak = v; }
    bool PrintTimeScaleUnder() const { return FPrintTimeScaleUnder; }
    void SetPrintTimeScaleUnder(bool v) { FPrintTimeScaleUnder = v; refit(); }
    tarveno::TDateTime StartDate() const { return FStartDate; }
    void SetStartDate(tarveno::TDateTime v) { FStartDate = v; refit(); }
    tarveno::TDateTime EndDate() const { return FEndDate; }
    void SetEndDate(tarveno::TDateTime v) { FEndDate = v; refit(); }
    bool TimeRangeAuto() const { return FTimeRangeAuto; }
    void SetTimeRangeAuto(bool v) { FTimeRangeAuto = v; refit(); }
    int TimeRangeLeftOffset() const { return FTimeRangeLeftOffset; }
    void SetTimeRangeLeftOffset(int v) { FTimeRangeLeftOffset = v; refit(); }
    int TimeRangeRightOffset() const { return FTimeRangeRightOffset; }
    void SetTimeRangeRightOffset(int v) { FTimeRangeRightOffset = v; refit(); }
    tarveno::TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(tarveno::TPixelFormat v) { FPixelFormat = v; }
    // The current folder when the options were created.
    const QString &CurrentDir() const { return FCurrentDir; }
    void SetCurrentDir(const QString &v) { FCurrentDir = v; }

    // The printer whose paper the options describe; nullptr for none. The
    // print-preview component gives its options its own printer.
    const TQiBPrinter *Printer() const { return FPrinter; }
    void SetPrinter(const TQiBPrinter *printer) { FPrinter = printer; }

    const TQiBProcedure &OnSetFitToPage() const { return FOnSetFitToPage; }
    // Stores the handler and, when it is assigned, calls it at once.
    void SetOnSetFitToPage(TQiBProcedure handler);

    // Header and footer boxes, 1 to 6.
    TQiBSixBoxes HdrFtrOptions;
    // Chosen in the page-setup dialog; written to profiles, never read back.
    int paperCode = 0;
    // 0 portrait, 1 landscape.
    int paperOrientation = 0;
    QString printerName;
    QString paperformatName;
    // Title of the print job given to the spooler.
    QString PrintJobTitle;
    // Page background: a picture (bkFileName placed by bkStyle: 0 stretched,
    // 1 placed, 2 tiled) or the colour bkColor.
    bool bkIsImage = false;
    QString bkFileName;
    tarveno::TColor bkColor = tarveno::clWhite;
    int bkStyle = 0;
    // Indices of the repeated table columns (page-setup dialog).
    TQiBIntArray selectedColumns;
    // Widths of the visible table columns in chart units, and their sum.
    TQiBIntArray TableColumnWidths;
    int TableWidth = 0;
    // Number of page columns that carry repeated columns (paging engine).
    int DisplayColumnsPagesCount = 0;

private:
    void init(const QString &FileName);
    void refit() const;

    int FPageMarginLeft = 0;
    int FPageMarginRight = 0;
    int FPageMarginTop = 0;
    int FPageMarginBottom = 0;
    int FPageMarginHeader = 0;
    int FPageMarginFooter = 0;
    int FPageMarginTitle = 0;
    int FPageOffsetX = 0;
    int FPageOffsetY = 0;
    int FPageWidth = 0;
    int FPageHeight = 0;
    TQiBGraphKind FGraphKind = qibgkGantt;
    bool FPrintTable = false;
    bool FPrintGraph = false;
    bool FPrintTitle = false;
    bool FPrintLegend = false;
    double FZoom = 0.0;
    double FManualZoom = 0.0;
    double FZoomFactor = 0.0;
    bool FFitWeeks = false;
    int FFitWeeksOffset = 0;
    bool FFitToPage = false;
    std::unique_ptr<TQiBPageTitleOptions> FTitleOptions;
    bool FTitleShow = false;
    bool FTitleEachPage = false;
    bool FPrintMonochrom = false;
    tarveno::TColor FBorderColor = tarveno::clBlack;
    int FBorderSize = 0;
    bool FBorderShow = false;
    bool FPrintBarText = false;
    bool FPrintBarTextLeft = false;
    bool FPrintBarTextRight = false;
    bool FPrintBarTextCenter = false;
    bool FPrintBarTextBottom = false;
    bool FPrintBarTextTop = false;
    QStringList FDisplayColumns;
    int FDisplayColumnsWidth = 0;
    int FDisplayColumnsStartPage = 0;
    bool FPrintConnections = false;
    bool FPageBreak = false;
    bool FColumnBreak = false;
    bool FPrintTimeScaleUnder = false;
    tarveno::TDateTime FStartDate = 0.0;
    tarveno::TDateTime FEndDate = 0.0;
    bool FTimeRangeAuto = false;
    int FTimeRangeLeftOffset = 0;
    int FTimeRangeRightOffset = 0;
    tarveno::TPixelFormat FPixelFormat = tarveno::pfDevice;
    QString FCurrentDir;
    TQiBProcedure FOnSetFitToPage;
    QStringList FReadWarnings;
    const TQiBPrinter *FPrinter = nullptr;
};
