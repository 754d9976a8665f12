// Print options: the defaults of a missing profile, the stored form and its
// round trip, the reading modes of the embedding programs, the refit
// handler, the printer-margin check and fix, and the profile store with its
// name checks.

#include "QiBPrintOptions.h"

#include "DateTime.h"
#include "IniFile.h"
#include "TestClock.h"
#include "pmxMedia.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

using namespace tarveno;

// Checks the print options as an object with setters, as a profile in an ini file and against a
// printer's borders, then the store that keeps several profiles in one file. Most tests start from
// a file that does not exist, which yields the defaults, change some settings, and send them
// through Write and Read or through the store. The default dates come from the clock and reading
// writes to a process-wide log, so the fixture replaces both and restores them. The helper here
// lets GoogleTest print a QString readably when a comparison fails.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Ends the lines of the files written here, and is also the break that the stored marker of a
// multi-line text turns back into.
const QString CRLF = QStringLiteral("\r\n");
// Day 41701 in the day count of TDateTime. The default time range is built on it: it starts here
// and ends three days later.
const TDateTime kToday = EncodeDate(2014, 3, 3);

class QiBOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The log name is shared by the whole process, so it is kept here and put back in
        // TearDown; one test points it at a file in its own folder.
        savedLog = QiBCommonDefs::LogFile;
        QiBCommonDefs::LogFile.clear();
        // The clock says noon while the default dates are expected at kToday exactly, which shows
        // that the time of day is dropped.
        SetClock([] { return kToday + 0.5; });
        printer.setOutputFormat(QPrinter::PdfFormat);
    }
    void TearDown() override
    {
        // The clock is process-wide too; without this the suites that run later would see kToday.
        UseTestClock();
        QiBCommonDefs::LogFile = savedLog;
    }

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    // A file holding the given "key=value" lines in the section.
    QString writeFile(const char *name, const QString &section, const QStringList &lines) const
    {
        // The file is flushed and closed when f goes out of scope on return, so the caller can
        // open it by the returned name at once.
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Both arguments go into one arg call, which fills the places in a single pass; a value
        // that itself contains "%1" is therefore written unchanged.
        f.write(QStringLiteral("[%1]\r\n%2\r\n").arg(section, lines.join(CRLF)).toUtf8());
        return f.fileName();
    }

    QByteArray fileContents(const QString &name) const
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    QString savedLog;
    QPrinter printer{QPrinter::HighResolution};
    // The printer whose paper options read with it describe.
    TQiBPrinter paper{&printer};
};

// Shared by the missing and the empty file, which must give the same result. When a default
// changes, this is the place to change it, and the round-trip test should then still use a
// different value for that setting.
void expectDefaults(const TQiBPrintOptions &o)
{
    EXPECT_EQ(o.PageMarginLeft(), 10);
    EXPECT_EQ(o.PageMarginRight(), 10);
    EXPECT_EQ(o.PageMarginTop(), 16);
    EXPECT_EQ(o.PageMarginBottom(), 10);
    EXPECT_EQ(o.PageMarginHeader(), 10);
    EXPECT_EQ(o.PageMarginFooter(), 13);
    EXPECT_EQ(o.PageMarginTitle(), 13);
    EXPECT_EQ(o.PageOffsetX(), 0);
    EXPECT_EQ(o.PageOffsetY(), 0);
    EXPECT_FALSE(o.PrintTable());
    EXPECT_FALSE(o.PrintGraph());
    EXPECT_DOUBLE_EQ(o.Zoom(), 100.0);
    EXPECT_DOUBLE_EQ(o.ManualZoom(), 100.0);
    EXPECT_DOUBLE_EQ(o.ZoomFactor(), 1.0);
    EXPECT_TRUE(o.FitToPage());
    EXPECT_FALSE(o.FitWeeks());
    EXPECT_FALSE(o.PrintMonochrom());
    EXPECT_TRUE(o.TitleShow());
    EXPECT_FALSE(o.TitleEachPage());
    EXPECT_TRUE(o.BorderShow());
    EXPECT_EQ(o.BorderSize(), 1);
    EXPECT_EQ(o.BorderColor(), 0);
    EXPECT_FALSE(o.bkIsImage);
    EXPECT_EQ(o.bkColor, 0xFFFFFF);
    EXPECT_EQ(o.bkStyle, 0);
    EXPECT_TRUE(o.PageBreak());
    EXPECT_TRUE(o.ColumnBreak());
    EXPECT_TRUE(o.PrintBarText());
    EXPECT_TRUE(o.PrintBarTextLeft());
    EXPECT_TRUE(o.PrintBarTextRight());
    EXPECT_TRUE(o.PrintBarTextTop());
    EXPECT_TRUE(o.PrintBarTextBottom());
    EXPECT_TRUE(o.PrintBarTextCenter());
    EXPECT_FALSE(o.PrintTimeScaleUnder());
    EXPECT_TRUE(o.PrintConnections());
    EXPECT_TRUE(o.TimeRangeAuto());
    // Midnight of the day the clock reports, not the moment of reading, so two objects created on
    // one day agree.
    EXPECT_DOUBLE_EQ(o.StartDate(), kToday);
    EXPECT_DOUBLE_EQ(o.EndDate(), kToday + 3);
    EXPECT_EQ(o.TimeRangeLeftOffset(), 3);
    EXPECT_EQ(o.TimeRangeRightOffset(), 3);
    EXPECT_TRUE(o.DisplayColumns().isEmpty());
    EXPECT_EQ(o.PageWidth(), 0);
    EXPECT_EQ(o.PageHeight(), 0);

    const TQiBPageTitleOptions &t = o.titleOptions();
    EXPECT_EQ(t.font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(t.font.Size(), 10);
    EXPECT_EQ(t.font.Color, 0);
    EXPECT_TRUE(t.font.Style.Empty());
    EXPECT_TRUE(t.contents.isEmpty());
    EXPECT_EQ(t.color, 0xFFFFFF);
    EXPECT_EQ(t.halign, 0);
    // The index of a box is also the number in its keys: HdrFtrOptions[5] is stored under names
    // that begin with "Header and Footer-box5_".
    for (int n = TQiBSixBoxes::Low; n <= TQiBSixBoxes::High; ++n) {
        const TQiBHdrFtrBoxOptions &b = o.HdrFtrOptions[n];
        EXPECT_EQ(b.font.Name, QStringLiteral("Arial")) << n;
        EXPECT_FALSE(b.isImage) << n;
        EXPECT_TRUE(b.imageFile.isEmpty()) << n;
        EXPECT_EQ(b.imageStyle, 1) << n;
        EXPECT_EQ(b.valign, 0) << n;
        EXPECT_EQ(b.color, 0xFFFFFF) << n;
    }
}

} // namespace

TEST_F(QiBOptions, MissingOrEmptyFileGivesTheDefaults)
{
    {
        SCOPED_TRACE("missing file");
        const TQiBPrintOptions o(path("missing.ini"));
        expectDefaults(o);
        // Options created with a file name get pfDevice, those created without one get pf32bit, as
        // the next test shows.
        EXPECT_EQ(o.PixelFormat(), pfDevice);
        EXPECT_EQ(o.CurrentDir(), QDir::currentPath());
    }
    {
        SCOPED_TRACE("empty file");
        QFile f(path("empty.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        expectDefaults(TQiBPrintOptions(f.fileName()));
    }
    EXPECT_FALSE(QFile::exists(path("missing.ini"))) << "reading must not create the file";
}

TEST_F(QiBOptions, CreatedWithoutANameReadsDefaultIniInTheCurrentFolder)
{
    writeFile("default.ini", QStringLiteral("DefaultSection"), {QStringLiteral("Page Margins-Left=21")});
    const QString saved = QDir::currentPath();
    // The constructor looks for default.ini by a relative name, so the current folder has to be
    // changed around it. It is put back before the checks, and a failing check cannot leave the
    // process in a folder that is about to be deleted.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const TQiBPrintOptions o;
    QDir::setCurrent(saved);
    EXPECT_EQ(o.PageMarginLeft(), 21);
    EXPECT_EQ(o.PixelFormat(), pf32bit);
    // Compared as folders, not as texts, since the temporary path may be spelt differently after
    // the change, for instance when it runs through a link.
    EXPECT_EQ(QDir(o.CurrentDir()), QDir(dir.path()));
}

TEST_F(QiBOptions, RoundTripKeepsEverySetting)
{
    // The values set below differ from those in expectDefaults, so a key that is not written or
    // not read shows up as a default. PrintTable and PrintGraph are left out because a read with
    // poNone does not take them from the profile.
    TQiBPrintOptions a(path("none.ini"));
    a.SetPageMarginLeft(1);
    a.SetPageMarginRight(2);
    a.SetPageMarginTop(3);
    a.SetPageMarginBottom(4);
    a.SetPageMarginHeader(5);
    a.SetPageMarginFooter(6);
    a.SetPageMarginTitle(7);
    a.SetPageOffsetX(8);
    a.SetPageOffsetY(9);
    a.SetZoom(55.5);
    a.SetManualZoom(66.25);
    // Also switches FitToPage off, since the two exclude each other; the read side checks both
    // flags.
    a.SetFitWeeks(true);
    a.SetPrintMonochrom(true);
    a.SetTitleEachPage(true);
    a.SetTitleShow(false);
    a.SetBorderColor(RGB(1, 2, 3));
    a.SetBorderSize(4);
    a.SetBorderShow(false);
    a.bkIsImage = true;
    a.bkFileName = QStringLiteral("/pictures/paper background.png");
    a.bkColor = RGB(9, 8, 7);
    a.bkStyle = 2;
    a.SetPageBreak(false);
    a.SetColumnBreak(false);
    a.SetPrintBarText(false);
    a.SetPrintBarTextLeft(false);
    a.SetPrintBarTextRight(false);
    a.SetPrintBarTextTop(false);
    a.SetPrintBarTextBottom(false);
    a.SetPrintBarTextCenter(false);
    a.SetPrintTimeScaleUnder(true);
    a.SetPrintConnections(false);
    a.SetStartDate(41701.25);
    a.SetEndDate(41710.5);
    a.SetTimeRangeAuto(false);
    a.SetTimeRangeLeftOffset(-2);
    a.SetTimeRangeRightOffset(7);
    a.SetDisplayColumns({QStringLiteral("Task"), QStringLiteral("Start date")});
    TQiBPageTitleOptions &t = a.titleOptions();
    t.font.Name = QStringLiteral("Tahoma");
    t.font.SetSize(14);
    t.font.Color = clRed;
    t.font.Style = TFontStyles{fsBold, fsStrikeOut};
    t.contents = QStringLiteral("Plan") + CRLF + QStringLiteral("Second line");
    t.color = clYellow;
    t.halign = 2;
    // One box stands for the six. It gets a text and a picture together, and box 4 is checked at
    // the end to show that its neighbour was not touched.
    TQiBHdrFtrBoxOptions &box5 = a.HdrFtrOptions[5];
    box5.contents = QStringLiteral("Page") + CRLF + QStringLiteral("two");
    box5.isImage = true;
    box5.imageFile = QStringLiteral("logo.png");
    box5.imageStyle = 2;
    box5.valign = 1;
    box5.halign = 1;
    box5.font.Style = TFontStyles{fsItalic, fsUnderline};

    const QString file = path("profiles.ini");
    {
        TIniFile ini(file);
        a.Write(ini, QStringLiteral("Profile A"));
        // Puts the section on disk. The raw bytes are read right after this block, so the write
        // cannot be left for later.
        ini.UpdateFile();
    }
    // The stored form: multi-line values on one line, the flag and the
    // colour of the frame under keys of their own.
    const QByteArray raw = fileContents(file);
    // A value has to fit on one line of the ini file, so a line break is stored as a marker. In
    // the column list the marker follows the last name as well, which the reader must not take for
    // an additional empty column.
    EXPECT_TRUE(raw.contains("Page Title-title_contents=Plan_NEXTLINESEPARATORCR_Second line\r\n"));
    EXPECT_TRUE(raw.contains("Gantt options-Columns=Task_NEXTLINESEPARATORCR_Start date_NEXTLINESEPARATORCR_\r\n"));
    // The 0 is the frame flag from SetBorderShow(false), not the colour, which was set to RGB(1,
    // 2, 3). The flag keeps this key because older profiles have it there.
    EXPECT_TRUE(raw.contains("Page Setup-Border Color=0\r\n"));
    EXPECT_TRUE(raw.contains("Header and Footer-box5_font style italic=1\r\n"));

    TIniFile ini(file);
    TQiBPrintOptions b(path("none.ini"));
    // Written as "Profile A" and asked for in lower case: section names are found whatever their
    // case.
    b.Read(ini, QStringLiteral("profile a"), poNone);
    EXPECT_EQ(b.PageMarginLeft(), 1);
    EXPECT_EQ(b.PageMarginRight(), 2);
    EXPECT_EQ(b.PageMarginTop(), 3);
    EXPECT_EQ(b.PageMarginBottom(), 4);
    EXPECT_EQ(b.PageMarginHeader(), 5);
    EXPECT_EQ(b.PageMarginFooter(), 6);
    EXPECT_EQ(b.PageMarginTitle(), 7);
    EXPECT_EQ(b.PageOffsetX(), 8);
    EXPECT_EQ(b.PageOffsetY(), 9);
    EXPECT_DOUBLE_EQ(b.Zoom(), 55.5);
    EXPECT_DOUBLE_EQ(b.ManualZoom(), 66.25);
    EXPECT_TRUE(b.FitWeeks());
    // FitToPage is on by default, so this shows that the stored FitWeeks really displaced it.
    EXPECT_FALSE(b.FitToPage());
    EXPECT_TRUE(b.PrintMonochrom());
    EXPECT_TRUE(b.TitleEachPage());
    EXPECT_FALSE(b.TitleShow());
    EXPECT_EQ(b.BorderColor(), RGB(1, 2, 3));
    EXPECT_EQ(b.BorderSize(), 4);
    EXPECT_FALSE(b.BorderShow());
    EXPECT_TRUE(b.bkIsImage);
    EXPECT_EQ(b.bkFileName, a.bkFileName);
    EXPECT_EQ(b.bkColor, RGB(9, 8, 7));
    EXPECT_EQ(b.bkStyle, 2);
    EXPECT_FALSE(b.PageBreak());
    EXPECT_FALSE(b.ColumnBreak());
    EXPECT_FALSE(b.PrintBarText());
    EXPECT_FALSE(b.PrintBarTextLeft());
    EXPECT_FALSE(b.PrintBarTextRight());
    EXPECT_FALSE(b.PrintBarTextTop());
    EXPECT_FALSE(b.PrintBarTextBottom());
    EXPECT_FALSE(b.PrintBarTextCenter());
    EXPECT_TRUE(b.PrintTimeScaleUnder());
    EXPECT_FALSE(b.PrintConnections());
    EXPECT_DOUBLE_EQ(b.StartDate(), 41701.25);
    EXPECT_DOUBLE_EQ(b.EndDate(), 41710.5);
    EXPECT_FALSE(b.TimeRangeAuto());
    EXPECT_EQ(b.TimeRangeLeftOffset(), -2);
    EXPECT_EQ(b.TimeRangeRightOffset(), 7);
    EXPECT_EQ(b.DisplayColumns(), a.DisplayColumns());
    EXPECT_EQ(b.titleOptions().font, t.font);
    EXPECT_EQ(b.titleOptions().contents, t.contents);
    EXPECT_EQ(b.titleOptions().color, clYellow);
    EXPECT_EQ(b.titleOptions().halign, 2);
    const TQiBHdrFtrBoxOptions &r5 = b.HdrFtrOptions[5];
    EXPECT_EQ(r5.contents, box5.contents);
    EXPECT_TRUE(r5.isImage);
    EXPECT_EQ(r5.imageFile, QStringLiteral("logo.png"));
    EXPECT_EQ(r5.imageStyle, 2);
    EXPECT_EQ(r5.valign, 1);
    EXPECT_EQ(r5.halign, 1);
    EXPECT_EQ(r5.font.Style, (TFontStyles{fsItalic, fsUnderline}));
    EXPECT_FALSE(b.HdrFtrOptions[4].isImage);
}

TEST_F(QiBOptions, KeysAreWrittenInTheirOrder)
{
    TQiBPrintOptions o(path("none.ini"));
    TIniFile ini(path("order.ini"));
    // An empty profile name stands for the last settings, which live in the section
    // "defaultsection".
    o.Write(ini, QString());
    EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("defaultsection")});
    const QStringList keys = ini.ReadSection(QStringLiteral("defaultsection"));
    const QStringList expected{
        QStringLiteral("Page Margins-Left"), QStringLiteral("Page Margins-Bottom"),
        QStringLiteral("Page Margins-Right"), QStringLiteral("Page Margins-Top"),
        QStringLiteral("Page Margins-Header"), QStringLiteral("Page Margins-Footer"),
        QStringLiteral("Page Margins-Title"), QStringLiteral("Page Margins-OffsetX"),
        QStringLiteral("Page Margins-OffsetY"), QStringLiteral("Page Size-Code"),
        QStringLiteral("Page Size-printername"), QStringLiteral("Page Size-paperformatname"),
        QStringLiteral("Page Size-Orientation"), QStringLiteral("Optional prints-PrintTable"), QStringLiteral("Optional prints-PrintGraph"),
        QStringLiteral("Optional prints-PrintLegend"), QStringLiteral("Zoom-Zoom"),
        QStringLiteral("Zoom-ManualZoom"), QStringLiteral("Zoom-FitToPage"), QStringLiteral("Zoom-FitWeeks"),
        QStringLiteral("Monochrom"), QStringLiteral("Page Title-title_font face")};
    // Stops the test here if there are too few keys, before the positions below are compared.
    ASSERT_GT(keys.size(), expected.size());
    EXPECT_EQ(keys.mid(0, expected.size()), expected);
    // The checks from here on pin the joints between the groups rather than the full list: the
    // title's own keys end right before "On each page", and the six boxes stand between
    // PrintConnections and StartDate.
    EXPECT_EQ(keys.indexOf(QStringLiteral("Page Title-title_halign")) + 1,
              keys.indexOf(QStringLiteral("Page Title-On each page")));
    EXPECT_LT(keys.indexOf(QStringLiteral("Gantt options-PrintConnections")),
              keys.indexOf(QStringLiteral("Header and Footer-box1_font face")));
    EXPECT_EQ(keys.indexOf(QStringLiteral("Header and Footer-box6_valign")) + 1,
              keys.indexOf(QStringLiteral("Gantt options-StartDate")));
    EXPECT_EQ(keys.last(), QStringLiteral("Zoom-Preview Zoom Factor"));
    // Title, six boxes and 47 keys of the options themselves.
    EXPECT_EQ(keys.size(), 10 + 6 * 14 + 47);
}

TEST_F(QiBOptions, FitToPageWinsOverOneWeekPerPage)
{
    // The setters cannot produce this pair, because setting one flag to true clears the other. It
    // can only come from a file, so the file is written by hand.
    const QString file = writeFile("fit.ini", QStringLiteral("defaultsection"),
                                   {QStringLiteral("Zoom-FitToPage=1"), QStringLiteral("Zoom-FitWeeks=1")});
    const TQiBPrintOptions o(file);
    EXPECT_TRUE(o.FitToPage());
    EXPECT_FALSE(o.FitWeeks());
}

TEST_F(QiBOptions, OldProfilesKeepTheFrameFlagUnderTheColourKey)
{
    const QString file = writeFile("old.ini", QStringLiteral("defaultsection"),
                                   {QStringLiteral("Page Setup-Border Color=0")});
    const TQiBPrintOptions o(file);
    // The lone 0 is taken as "no frame", while the colour has no key of its own in such a profile
    // and stays at its default, which is also 0.
    EXPECT_FALSE(o.BorderShow());
    EXPECT_EQ(o.BorderColor(), 0);
}

TEST_F(QiBOptions, ValuesOutOfRangeAreReplacedWithAWarning)
{
    // One damaged key at a time. The value is read back through a function that returns a double,
    // so whole numbers, dates and zooms fit into one table.
    struct Case {
        const char *why;
        QString key, value;
        std::function<double(const TQiBPrintOptions &)> read;
        double expected;
    };
    const QString max = QStringLiteral("2147483647");
    const QString min = QStringLiteral("-2147483648");
    // Two kinds of repair are expected. A number beyond a limit is moved to that limit: a top
    // margin of -5 becomes 0 and a zoom of 1e9 becomes 500. A date out of range, or a zoom that is
    // no number, has no sensible nearest value in the table and falls back to the default instead.
    const std::vector<Case> cases = {
        {"left offset of 2^31 - 1 days", QStringLiteral("Gantt options-Left offset"), max,
         [](auto &o) { return o.TimeRangeLeftOffset(); }, QIB_MAX_PAGE_PERIODS},
        {"right offset of -2^31 days", QStringLiteral("Gantt options-Right offset"), min,
         [](auto &o) { return o.TimeRangeRightOffset(); }, -QIB_MAX_PAGE_PERIODS},
        {"start date before the year 1", QStringLiteral("Gantt options-StartDate"), QStringLiteral("-1e9"),
         [](auto &o) { return o.StartDate(); }, kToday},
        {"end date after 9999", QStringLiteral("Gantt options-EndDate"), QStringLiteral("1e308"),
         [](auto &o) { return o.EndDate(); }, kToday + 3},
        {"left margin of 2^31 - 1 mm", QStringLiteral("Page Margins-Left"), max,
         [](auto &o) { return o.PageMarginLeft(); }, QIB_MAX_PAPER_MM},
        {"negative top margin", QStringLiteral("Page Margins-Top"), QStringLiteral("-5"),
         [](auto &o) { return o.PageMarginTop(); }, 0},
        {"page offset of 2^31 - 1 mm", QStringLiteral("Page Margins-OffsetY"), max,
         [](auto &o) { return o.PageOffsetY(); }, QIB_MAX_PAPER_MM},
        {"zoom of 1e9 per cent", QStringLiteral("Zoom-ManualZoom"), QStringLiteral("1e9"),
         [](auto &o) { return o.ManualZoom(); }, 500.0},
        {"zoom that is no number", QStringLiteral("Zoom-Zoom"), QStringLiteral("NAN"),
         [](auto &o) { return o.Zoom(); }, 100.0},
        {"frame of 2^31 - 1 units", QStringLiteral("Page Setup-Border Size"), max,
         [](auto &o) { return o.BorderSize(); }, QIB_MAX_BORDER_SIZE},
        {"title font of 2^31 - 1 points", QStringLiteral("Page Title-title_font size"), max,
         [](auto &o) { return o.titleOptions().font.Size(); }, QIB_MAX_FONT_SIZE},
        {"box font of -2^31 points", QStringLiteral("Header and Footer-box4_font size"), min,
         [](auto &o) { return o.HdrFtrOptions[4].font.Size(); }, -QIB_MAX_FONT_SIZE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The same file is overwritten in each round, so just the one bad key is in it and exactly
        // one warning may follow.
        const QString file = writeFile("bounds.ini", QStringLiteral("defaultsection"), {c.key + '=' + c.value});
        const TQiBPrintOptions o(file);
        EXPECT_DOUBLE_EQ(c.read(o), c.expected);
        // An assertion, not an expectation, because the next check takes the first warning from
        // the list.
        ASSERT_EQ(o.ReadWarnings().size(), 1) << o.ReadWarnings().join('\n').toStdString();
        // A warning names the file, the section in brackets and the key, so the reader can find
        // the line to mend.
        EXPECT_TRUE(o.ReadWarnings()[0].startsWith(file + QStringLiteral(": [defaultsection] ") + c.key + ": "))
            << o.ReadWarnings()[0].toStdString();
    }
    // Values within range, the ends of the dates among them, read as stored.
    const QString file = writeFile("fine.ini", QStringLiteral("defaultsection"),
                                   {QStringLiteral("Gantt options-StartDate=-693593"),
                                    QStringLiteral("Gantt options-EndDate=2958465"),
                                    QStringLiteral("Gantt options-Left offset=100"),
                                    QStringLiteral("Page Margins-Left=0"), QStringLiteral("Zoom-ManualZoom=1")});
    const TQiBPrintOptions o(file);
    EXPECT_TRUE(o.ReadWarnings().isEmpty()) << o.ReadWarnings().join('\n').toStdString();
    // The first and the last day allowed, 1 January of the year 1 and 31 December 9999. They count
    // as within range, so neither is replaced and no warning appears.
    EXPECT_DOUBLE_EQ(o.StartDate(), -693593.0);
    EXPECT_DOUBLE_EQ(o.EndDate(), 2958465.0);
    EXPECT_EQ(o.TimeRangeLeftOffset(), 100);
    EXPECT_EQ(o.PageMarginLeft(), 0);
    EXPECT_DOUBLE_EQ(o.ManualZoom(), 1.0);
}

TEST_F(QiBOptions, LongTextsAreCutAsPlanTextsAreWithAWarning)
{
    // A megabyte of title, and a box text and a background file name past
    // the cap.
    const QString title(1024 * 1024, QLatin1Char('T'));
    // One character past the cap, the smallest text that has to be cut; the text of box 1 below
    // sits exactly on the cap and must pass whole.
    const QString longer(QIB_MAX_TEXT_LENGTH + 1, QLatin1Char('b'));
    const QString file = writeFile("long.ini", QStringLiteral("defaultsection"),
                                   {QStringLiteral("Page Title-title_contents=") + title,
                                    QStringLiteral("Header and Footer-box6_contents=") + longer,
                                    QStringLiteral("Page Setup-Background file=") + longer,
                                    QStringLiteral("Header and Footer-box1_contents=")
                                        + QString(QIB_MAX_TEXT_LENGTH, QLatin1Char('k'))});
    const TQiBPrintOptions o(file);
    EXPECT_EQ(o.titleOptions().contents.size(), QIB_MAX_TEXT_LENGTH);
    EXPECT_EQ(o.HdrFtrOptions[6].contents.size(), QIB_MAX_TEXT_LENGTH);
    EXPECT_EQ(o.bkFileName.size(), QIB_MAX_TEXT_LENGTH);
    EXPECT_EQ(o.HdrFtrOptions[1].contents.size(), QIB_MAX_TEXT_LENGTH); // at the cap: kept whole
    // The title, box 6 and the background file. Box 1 adds no warning, since a text of exactly the
    // permitted length is not cut.
    ASSERT_EQ(o.ReadWarnings().size(), 3) << o.ReadWarnings().join('\n').toStdString();
    // The warning gives the length before the cut, here 1048576 characters, and the title's comes
    // first.
    EXPECT_EQ(o.ReadWarnings()[0], file + QStringLiteral(": [defaultsection] Page Title-title_contents: a text of ")
                                       + QString::number(title.size()) + QStringLiteral(" characters is cut to 65536"));
}

// A profile reads back as it was written: a text past the cap (the bound of
// plan texts) is written cut, where no character is split, and reading
// then has nothing to cut; line breaks of every kind stay as they were.
TEST_F(QiBOptions, LongTextsAndLineBreaksReadBackAsTheyWereWritten)
{
    // The reader of plans has a constant of its own for the same limit; this keeps the two from
    // drifting apart.
    EXPECT_EQ(QIB_MAX_TEXT_LENGTH, IPMXMedia::MaxTextLength) << "the bound of plan texts";
    const QString pair = QStringLiteral("\U0001F600");
    // The emoji takes two UTF-16 units and is placed across the cap. After 65535 letters its first
    // half would be character 65536 and its second half 65537, so a plain cut at 65536 would leave
    // half a character. The text is 70000 units long in all.
    const QString across = QString(QIB_MAX_TEXT_LENGTH - 1, QLatin1Char('T')) + pair + QString(4463, QLatin1Char('t'));
    const QString longer(QIB_MAX_TEXT_LENGTH + 1, QLatin1Char('b'));
    TQiBPrintOptions a(path("none.ini"));
    a.titleOptions().contents = across;
    // The three kinds of line break in one text, with one at the very end, since that is the one
    // most easily lost.
    a.HdrFtrOptions[2].contents = QStringLiteral("one\ntwo\rthree\r\nfour\n");
    a.HdrFtrOptions[3].contents = longer;
    a.bkFileName = longer;
    const QString file = path("long.ini");
    {
        TIniFile ini(file);
        a.Write(ini, QStringLiteral("P"));
        ini.UpdateFile();
    }
    TIniFile ini(file);
    TQiBPrintOptions b(path("none.ini"));
    b.Read(ini, QStringLiteral("P"), poNone);
    // The cut was made when writing, so the stored texts are within the cap and reading has
    // nothing to report.
    EXPECT_TRUE(b.ReadWarnings().isEmpty()) << b.ReadWarnings().join('\n').toStdString();
    // One unit less than the cap, because the emoji is dropped as a whole. The comparison is
    // wrapped in EXPECT_TRUE so that a failure does not print two texts of some 65000 characters.
    EXPECT_TRUE(b.titleOptions().contents == across.left(QIB_MAX_TEXT_LENGTH - 1));
    EXPECT_TRUE(b.HdrFtrOptions[3].contents == longer.left(QIB_MAX_TEXT_LENGTH));
    EXPECT_TRUE(b.bkFileName == longer.left(QIB_MAX_TEXT_LENGTH));
    EXPECT_EQ(b.HdrFtrOptions[2].contents.toStdU16String(), a.HdrFtrOptions[2].contents.toStdU16String());
}

TEST_F(QiBOptions, ReadingModesOfTheEmbeddingPrograms)
{
    const QString file = writeFile(
        "modes.ini", QStringLiteral("P"),
        {QStringLiteral("Optional prints-PrintTable=1"), QStringLiteral("Optional prints-PrintGraph=1"),
         QStringLiteral("Gantt options-StartDate=41701"), QStringLiteral("Gantt options-EndDate=41702"),
         QStringLiteral("Gantt options-Time range auto=0"),
         QStringLiteral("Page Title-title_contents=stored_NEXTLINESEPARATORCR_title"),
         QStringLiteral("Header and Footer-box2_contents=box text")});

    struct Case {
        TQiBSpecialProgramOptions mode;
        // Tell which of the stored values a mode takes over; the others must keep what the program
        // set before the read.
        bool tableAndGraph, dates, titleContents;
    };
    const Case cases[] = {
        {poNone, false, true, true},
        {poZentoman, true, false, false},
        {poBrix, true, true, false},
    };
    // The three modes read the same section. Values that differ from the stored ones are set
    // first, so a value left alone can be told from one that was read.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
        TQiBPrintOptions o(path("none.ini"));
        o.SetStartDate(1.0);
        o.SetEndDate(2.0);
        o.SetTimeRangeAuto(true);
        o.titleOptions().contents = QStringLiteral("set by the program");
        TIniFile ini(file);
        o.Read(ini, QStringLiteral("P"), c.mode);
        EXPECT_EQ(o.PrintTable(), c.tableAndGraph);
        EXPECT_EQ(o.PrintGraph(), c.tableAndGraph);
        // With poZentoman and poBrix separated by this column, the stored 41701 replaces the 1.0
        // for poNone and poBrix, while poZentoman keeps 1.0.
        EXPECT_DOUBLE_EQ(o.StartDate(), c.dates ? 41701.0 : 1.0);
        EXPECT_DOUBLE_EQ(o.EndDate(), c.dates ? 41702.0 : 2.0);
        // The file stores 0 and the program has set true, so a false here means that the flag was
        // read. It goes with the dates: a mode that skips them skips it too.
        EXPECT_EQ(o.TimeRangeAuto(), !c.dates);
        EXPECT_EQ(o.titleOptions().contents, c.titleContents ? QStringLiteral("stored") + CRLF + QStringLiteral("title")
                                                             : QStringLiteral("set by the program"));
        EXPECT_EQ(o.HdrFtrOptions[2].contents, QStringLiteral("box text")); // boxes always read it
    }
}

TEST_F(QiBOptions, ReadingLogsTheTimeRangeFlagAndTakesTheOrientation)
{
    QiBCommonDefs::LogFile = path("print.log");
    // The orientation comes from the printer as it is set when the options are created; the file
    // in this test says nothing about it. Landscape gives 1 and portrait 0.
    printer.setPageOrientation(QPageLayout::Landscape);
    const QString file = writeFile("auto.ini", QStringLiteral("defaultsection"),
                                   {QStringLiteral("Gantt options-Time range auto=0")});
    const TQiBPrintOptions o(file, &paper);
    EXPECT_EQ(o.paperOrientation, 1);
    // Only the end of the log is compared, so the text in front of the message on its line does
    // not matter.
    EXPECT_TRUE(fileContents(path("print.log")).endsWith(" loading FTimeRangeAuto : FALSE\r\n"));
    printer.setPageOrientation(QPageLayout::Portrait);
    TQiBPrintOptions p(path("none.ini"), &paper);
    EXPECT_EQ(p.paperOrientation, 0);
    // The key is missing in this case, and the line reports the default. It follows the earlier
    // line in the same log, hence again a look at the end.
    EXPECT_TRUE(fileContents(path("print.log")).endsWith(" loading FTimeRangeAuto : TRUE\r\n"));
}

TEST_F(QiBOptions, RefitHandler)
{
    TQiBPrintOptions o(path("none.ini"));
    int calls = 0;
    // The handler captures the local counter by reference, so it may not be called after this test
    // has ended.
    o.SetOnSetFitToPage([&] { ++calls; });
    EXPECT_EQ(calls, 1) << "assigning a handler runs it at once";

    struct Setter {
        const char *name;
        std::function<void()> write;
        bool refits;
    };
    // The handler runs on the write itself, not on a change: TitleShow and BorderShow are already
    // true by default, and writing true still has to refit. The setters marked false, such as the
    // header and footer margins or the colours, must leave the handler alone.
    const Setter setters[] = {
        {"PageMarginLeft", [&] { o.SetPageMarginLeft(1); }, true},
        {"PageMarginRight", [&] { o.SetPageMarginRight(1); }, true},
        {"PageMarginTop", [&] { o.SetPageMarginTop(1); }, true},
        {"PageMarginBottom", [&] { o.SetPageMarginBottom(1); }, true},
        {"PageMarginTitle", [&] { o.SetPageMarginTitle(1); }, true},
        {"PageOffsetX", [&] { o.SetPageOffsetX(1); }, true},
        {"PageOffsetY", [&] { o.SetPageOffsetY(1); }, true},
        {"PageWidth", [&] { o.SetPageWidth(1); }, true},
        {"PageHeight", [&] { o.SetPageHeight(1); }, true},
        {"PrintTable", [&] { o.SetPrintTable(true); }, true},
        {"PrintGraph", [&] { o.SetPrintGraph(true); }, true},
        {"PrintTitle", [&] { o.SetPrintTitle(true); }, true},
        {"PrintLegend", [&] { o.SetPrintLegend(true); }, true},
        {"TitleShow", [&] { o.SetTitleShow(true); }, true},
        {"TitleEachPage", [&] { o.SetTitleEachPage(true); }, true},
        {"BorderSize", [&] { o.SetBorderSize(2); }, true},
        {"BorderShow", [&] { o.SetBorderShow(true); }, true},
        {"PrintTimeScaleUnder", [&] { o.SetPrintTimeScaleUnder(true); }, true},
        {"StartDate", [&] { o.SetStartDate(1); }, true},
        {"EndDate", [&] { o.SetEndDate(1); }, true},
        {"TimeRangeAuto", [&] { o.SetTimeRangeAuto(false); }, true},
        {"TimeRangeLeftOffset", [&] { o.SetTimeRangeLeftOffset(1); }, true},
        {"TimeRangeRightOffset", [&] { o.SetTimeRangeRightOffset(1); }, true},
        {"PageMarginHeader", [&] { o.SetPageMarginHeader(1); }, false},
        {"PageMarginFooter", [&] { o.SetPageMarginFooter(1); }, false},
        {"Zoom", [&] { o.SetZoom(50); }, false},
        {"ManualZoom", [&] { o.SetManualZoom(50); }, false},
        {"ZoomFactor", [&] { o.SetZoomFactor(2); }, false},
        {"BorderColor", [&] { o.SetBorderColor(clRed); }, false},
        {"PrintMonochrom", [&] { o.SetPrintMonochrom(true); }, false},
        {"PrintConnections", [&] { o.SetPrintConnections(false); }, false},
        {"PageBreak", [&] { o.SetPageBreak(false); }, false},
        {"GraphKind", [&] { o.SetGraphKind(qibgkPert); }, false},
        {"FitWeeksOffset", [&] { o.SetFitWeeksOffset(3); }, false},
    };
    for (const Setter &s : setters) {
        // Starts from zero for each setter, so that a second call by one setter is noticed as well
        // as a missing one.
        calls = 0;
        s.write();
        EXPECT_EQ(calls, s.refits ? 1 : 0) << s.name;
    }

    // Fit to page and one week per page exclude each other; only a True
    // write refits.
    calls = 0;
    // Turning one flag on clears the other and still counts as a single refit. The two false
    // writes further down add nothing, so the count stays at 2.
    o.SetFitWeeks(true);
    EXPECT_TRUE(o.FitWeeks());
    EXPECT_FALSE(o.FitToPage());
    EXPECT_EQ(calls, 1);
    o.SetFitToPage(true);
    EXPECT_TRUE(o.FitToPage());
    EXPECT_FALSE(o.FitWeeks());
    EXPECT_EQ(calls, 2);
    o.SetFitToPage(false);
    o.SetFitWeeks(false);
    EXPECT_EQ(calls, 2);

    // Reading a profile never refits.
    TIniFile ini(path("none.ini"));
    // Loading sets many values in a row. Going through the setters would start a refit for many of
    // them, with the settings half read.
    o.Read(ini, QString(), poNone);
    EXPECT_EQ(calls, 2);

    // An empty function takes the handler off; the margin written next would otherwise raise the
    // count to 3.
    o.SetOnSetFitToPage({});
    o.SetPageMarginLeft(5);
    EXPECT_EQ(calls, 2);
}

TEST_F(QiBOptions, PrintableArea)
{
    TQiBPrintOptions o(path("none.ini"));
    o.SetPageWidth(210);
    o.SetPageHeight(297);
    // Left and top are the margins themselves, right and bottom are measured from the far edge:
    // 210 - 10 = 200 and 297 - 10 = 287. The header and footer margins play no part in it.
    EXPECT_EQ(o.GetPrintableArea(), TRect(10, 16, 200, 287));
}

namespace {

// A printer at 10 pixels per millimetre with unprintable borders of 5 mm
// left, 6 mm top, 4 mm right and 7 mm bottom on A4.
TQiBDeviceMetrics borderedPrinter()
{
    TQiBDeviceMetrics m;
    m.PHYSICALWIDTH = 2100;
    m.PHYSICALHEIGHT = 2970;
    m.PHYSICALOFFSETX = 50;
    m.PHYSICALOFFSETY = 60;
    // The right and bottom borders are not given directly but are what remains of the sheet: 2100
    // - 50 - 2010 leaves 40 pixels, or 4 mm, and 2970 - 60 - 2840 leaves 70 pixels, or 7 mm.
    m.HORZRES = 2100 - 50 - 40;
    m.VERTRES = 2970 - 60 - 70;
    // The printable width in millimetres, 201 here. Together with the 2010 pixels it gives the 10
    // pixels per millimetre used to convert the borders.
    m.HORZSIZE = m.HORZRES / 10;
    m.VERTSIZE = m.VERTRES / 10;
    return m;
}

} // namespace

TEST_F(QiBOptions, CheckPrintOffsets)
{
    TQiBPrintOptions o(path("none.ini"));
    // The TRect carries four margins in the order left, top, right, bottom; it is not a rectangle
    // on the page.
    EXPECT_EQ(TQiBPrintOptions::PrinterMinimumMargins(borderedPrinter()), TRect(5, 6, 4, 7));

    // Equal to the minima: nothing to say.
    o.SetPageMarginLeft(5);
    o.SetPageMarginRight(4);
    // The header is measured against the printer's top border and the footer against the bottom
    // one, since they lie nearest to the paper's edge in this setup.
    o.SetPageMarginHeader(6);
    o.SetPageMarginFooter(7);
    EXPECT_EQ(o.CheckPrintOffsets(borderedPrinter()), QString());

    o.SetPageMarginLeft(4);
    o.SetPageMarginFooter(2);
    // Compared in full, because the user sees this text. Only the margins that are too small get a
    // line, in a fixed order with the left one before the footer, and the closing question follows
    // them.
    EXPECT_EQ(o.CheckPrintOffsets(borderedPrinter()),
              QStringLiteral("Die folgenden Ränder sind kleiner als die Druckerränder:\n\r\n\r"
                             "User left margin : 4 mm <---> Printer left margin : 5 mm\n\r"
                             "User footer margin : 2 mm <---> Printer botttom margin : 7 mm\n\r"
                             "\n\r"
                             "Wollen Sie die Ränder manuell korrigieren, sollen diese automatisch angepasst "
                             "werden oder soll der Ausdruck mit den unveränderten Rändern erfolgen ?"));
    // Brings the first two margins back in order, so the text now holds the lines for the right
    // and the header margin, one directly after the other.
    o.SetPageMarginLeft(10);
    o.SetPageMarginFooter(10);
    o.SetPageMarginRight(3);
    o.SetPageMarginHeader(1);
    const QString text = o.CheckPrintOffsets(borderedPrinter());
    EXPECT_TRUE(text.contains(QStringLiteral("User right margin : 3 mm <---> Printer right margin : 4 mm\n\r"
                                             "User header margin : 1 mm <---> Printer top margin : 6 mm\n\r")));
}

TEST_F(QiBOptions, FixPrintOffsetsMovesMarginsOutOfTheBorder)
{
    TQiBPrintOptions o(path("none.ini"));
    o.SetPageWidth(210);
    o.SetPageHeight(297);
    o.SetPageMarginLeft(1);
    o.SetPageMarginRight(2);
    o.SetPageMarginTop(16);
    o.SetPageMarginHeader(3);
    o.SetPageMarginBottom(10);
    o.SetPageMarginFooter(4);
    int calls = 0;
    o.SetOnSetFitToPage([&] { ++calls; });
    // Assigning the handler has already run it once, and that call must not count as part of the
    // fix.
    calls = 0;
    o.FixPrintOffsets(borderedPrinter());
    EXPECT_EQ(o.PageMarginLeft(), 5);
    EXPECT_EQ(o.PageMarginRight(), 4);
    // The header moves to the top minimum, the top margin down with it.
    EXPECT_EQ(o.PageMarginHeader(), 6);
    // The header goes from 3 to 6 mm, and the top margin moves by the same 3 mm, from 16 to 19.
    // The room between them for the header stays as large as it was.
    EXPECT_EQ(o.PageMarginTop(), 19);
    // The footer moves to the bottom minimum, the bottom margin with it.
    EXPECT_EQ(o.PageMarginFooter(), 7);
    // The footer is moved by 3 mm, from 4 to 7, and the bottom margin by as much, from 10 to 13.
    EXPECT_EQ(o.PageMarginBottom(), 13);
    // Left, right, top and bottom are written once each and refit; the writes to the header and
    // footer margins do not.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(o.CheckPrintOffsets(borderedPrinter()), QString());

    // Nothing to fix: nothing changes.
    calls = 0;
    o.FixPrintOffsets(borderedPrinter());
    // The handler runs on any write to these margins, so a count of 0 means that margins already
    // in order are not written again.
    EXPECT_EQ(calls, 0);
}

// A bottom margin nearer the paper's edge than the footer's (as the default
// profile's 10 and 13 mm) is where the footer's band begins: inside the
// printer's border it is told, and the fix moves it out of the border, the
// footer margin with it.
TEST_F(QiBOptions, ABottomMarginNearerTheEdgeThanTheFooterIsKeptOutOfTheBorder)
{
    TQiBPrintOptions o(path("none.ini"));
    o.SetPageWidth(210);
    o.SetPageHeight(297);
    o.SetPageMarginLeft(10);
    o.SetPageMarginRight(10);
    o.SetPageMarginHeader(10);
    o.SetPageMarginTop(16);
    o.SetPageMarginBottom(5);
    o.SetPageMarginFooter(8);
    // Only the bottom margin is named: the 8 mm of the footer are above the printer's 7, and the 5
    // mm of the bottom margin are not.
    EXPECT_EQ(o.CheckPrintOffsets(borderedPrinter()),
              QStringLiteral("Die folgenden Ränder sind kleiner als die Druckerränder:\n\r\n\r"
                             "User bottom margin : 5 mm <---> Printer botttom margin : 7 mm\n\r"
                             "\n\r"
                             "Wollen Sie die Ränder manuell korrigieren, sollen diese automatisch angepasst "
                             "werden oder soll der Ausdruck mit den unveränderten Rändern erfolgen ?"));
    o.FixPrintOffsets(borderedPrinter());
    // The bottom margin needs 2 mm to get from 5 to 7, and the footer takes the same step from 8
    // to 10. The header was outside the border, so the top margin stays at 16.
    EXPECT_EQ(o.PageMarginBottom(), 7);
    EXPECT_EQ(o.PageMarginFooter(), 10);
    EXPECT_EQ(o.PageMarginTop(), 16);
    EXPECT_EQ(o.CheckPrintOffsets(borderedPrinter()), QString());
}

TEST_F(QiBOptions, SerializerStoresListsAndDeletesProfiles)
{
    const QString file = path("drucken.ini");
    TQiBPrintOptions o(path("none.ini"));
    {
        TQiBIniSerializer store(file);
        o.SetPageMarginLeft(33);
        // The empty name stores the last settings. They get 33 and the named profiles 44, so a
        // later load shows which section it read.
        store.Store(o, QString());
        o.SetPageMarginLeft(44);
        store.Store(o, QStringLiteral("Wall chart"));
        store.Store(o, QStringLiteral("A3 landscape"));
        // Written at once, not only when the store goes.
        EXPECT_TRUE(fileContents(file).contains("[Wall chart]"));

        // The list is filled beforehand to show that GetSections replaces its contents instead of
        // adding to them. The last settings are not in the result, as they are no profile the user
        // has named.
        QStringList sections{QStringLiteral("stale")};
        store.GetSections(sections);
        EXPECT_EQ(sections, (QStringList{QStringLiteral("Wall chart"), QStringLiteral("A3 landscape")}));

        // Deleting finds the profile whatever the case of the name, as reading does.
        store.Delete(QStringLiteral("wall chart"));
        store.GetSections(sections);
        EXPECT_EQ(sections, QStringList{QStringLiteral("A3 landscape")});
    }
    EXPECT_FALSE(fileContents(file).contains("[Wall chart]"));

    // A second store on the same file, so the values come from disk and not from the memory of the
    // first one.
    TQiBIniSerializer store(file);
    TQiBPrintOptions last(path("none.ini"));
    store.Load(last, QString(), poNone);
    EXPECT_EQ(last.PageMarginLeft(), 33);
    store.Load(last, QStringLiteral("A3 LANDSCAPE"), poNone);
    EXPECT_EQ(last.PageMarginLeft(), 44);
    // The options' own constructor reads the last settings of a file.
    EXPECT_EQ(TQiBPrintOptions(file).PageMarginLeft(), 33);
}

TEST_F(QiBOptions, SerializerRefusesUnsafeNamesAndReportsWriteErrors)
{
    const QString file = path("drucken.ini");
    TQiBPrintOptions o(path("none.ini"));
    TQiBIniSerializer store(file);
    // A line break inside a section name would spread it over two lines of the ini file.
    EXPECT_THROW(store.Store(o, QStringLiteral("line\r\nbreak")), EQiBProfileNameError);
    EXPECT_THROW(store.Store(o, QStringLiteral("../outside")), EQiBProfileNameError);
    // Neither creating the store nor a refused name leaves a file behind; the name is checked
    // before anything is written.
    EXPECT_FALSE(QFile::exists(file));

    // What the preview window refuses as a typed name: the last settings
    // under another spelling, and a name of blanks.
    o.SetPageMarginLeft(21);
    store.Store(o, QString());
    o.SetPageMarginLeft(42);
    // After trimming and without regard to case the first three are the section of the last
    // settings. Storing under them would overwrite the 21 with 42, or add a second section that
    // looks the same.
    for (const char *name : {"defaultsection ", " DefaultSection", "DEFAULTSECTION", "   "}) {
        EXPECT_THROW(store.Store(o, QString::fromLatin1(name)), EQiBProfileNameError) << '"' << name << '"';
        // The store and the function for typed names have to agree, so a name that gets past the
        // window is not then refused here, or the other way round.
        EXPECT_EQ(QiBCheckProfileName(QString::fromLatin1(name)) == TQiBProfileNameCheck::Ok, false);
    }
    EXPECT_EQ(TQiBPrintOptions(file).PageMarginLeft(), 21);
    QStringList sections;
    store.GetSections(sections);
    EXPECT_TRUE(sections.isEmpty()) << sections.join(',').toStdString();

    // The folder does not exist, which goes unnoticed when the store is created and is reported by
    // the first Store, as an error other than the one for names.
    TQiBIniSerializer unwritable(path("missing/folder/drucken.ini"));
    EXPECT_THROW(unwritable.Store(o, QStringLiteral("P")), EInOutError);
}

TEST_F(QiBOptions, AProfileNameIsATextOfAtMostTheTextBound)
{
    const QString longest(QIB_MAX_TEXT_LENGTH, QLatin1Char('a'));
    const QString tooLong(QIB_MAX_TEXT_LENGTH + 1, QLatin1Char('b'));
    EXPECT_EQ(QiBCheckProfileName(longest), TQiBProfileNameCheck::Ok);
    // Blanks around a name are not counted: the text has 65539 characters, but 65536 after
    // trimming.
    EXPECT_EQ(QiBCheckProfileName(QStringLiteral("  ") + longest + QStringLiteral(" ")), TQiBProfileNameCheck::Ok);
    EXPECT_EQ(QiBCheckProfileName(tooLong), TQiBProfileNameCheck::TooLong);

    const QString file = path("drucken.ini");
    TQiBPrintOptions o(path("none.ini"));
    TQiBIniSerializer store(file);
    store.Store(o, longest);
    EXPECT_THROW(store.Store(o, tooLong), EQiBProfileNameError);
    // A longer name in the file (written by hand) is not listed, and said.
    store.iniFile().WriteInteger(tooLong, QStringLiteral("Page Margins-Left"), 40);
    // Storing another profile writes the file out, and with it the section with the long name that
    // was put straight into the ini object. The check on the file below relies on that.
    store.Store(o, QStringLiteral("Kurz"));
    QStringList sections;
    store.GetSections(sections);
    EXPECT_EQ(sections, (QStringList{longest, QStringLiteral("Kurz")}));
    // The length and the limit are given, but not the name itself, which would fill the message
    // with 65537 characters.
    EXPECT_EQ(store.ReadWarnings(),
              QStringList{file + QStringLiteral(": a profile name of 65537 characters is longer than 65536: the "
                                                "profile is left out")});
    // It stays in the file; once it is gone, nothing is said.
    EXPECT_TRUE(TIniFile(file).SectionExists(tooLong));
    // Delete takes a name that Store refuses, otherwise such a section could not be removed
    // through the store.
    store.Delete(tooLong);
    store.GetSections(sections);
    EXPECT_EQ(sections.size(), 2);
    // The warnings belong to the latest listing; the one from the listing before does not remain.
    EXPECT_TRUE(store.ReadWarnings().isEmpty());
}

TEST(QiBSerializerNames, FileNameRules)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    // With no name given the store uses drucken.ini in the program's folder, and a bare file name
    // goes to the same place.
    EXPECT_EQ(TQiBIniSerializer::ResolveFileName(QString()), QDir(appDir).filePath(QStringLiteral("drucken.ini")));
    EXPECT_EQ(TQiBIniSerializer::ResolveFileName(QStringLiteral("mine.ini")),
              QDir(appDir).filePath(QStringLiteral("mine.ini")));
    EXPECT_EQ(TQiBIniSerializer::ResolveFileName(QStringLiteral("/etc/print/mine.ini")),
              QStringLiteral("/etc/print/mine.ini"));
    // A name with a folder in it is left as it is, even a relative one: it is not placed under the
    // program's folder.
    EXPECT_EQ(TQiBIniSerializer::ResolveFileName(QStringLiteral("sub/mine.ini")), QStringLiteral("sub/mine.ini"));
}

TEST(QiBProfileNames, Check)
{
    struct Case {
        const char *name;
        TQiBProfileNameCheck check;
    };
    // Blanks at the ends are dropped before the checks, so a name of blanks is empty and "
    // DefaultSection " is reserved. Dots, commas and umlauts are fine inside a name, while path
    // separators, a colon, control characters and ".." are not, because a name can also become a
    // file name.
    const Case cases[] = {
        {"Wall chart", TQiBProfileNameCheck::Ok},
        {"  A3 quer, Ränder 5 mm  ", TQiBProfileNameCheck::Ok},
        {"v1.2", TQiBProfileNameCheck::Ok},
        {"", TQiBProfileNameCheck::Empty},
        {"   ", TQiBProfileNameCheck::Empty},
        {"defaultsection", TQiBProfileNameCheck::Reserved},
        {" DefaultSection ", TQiBProfileNameCheck::Reserved},
        {"..", TQiBProfileNameCheck::Unsafe},
        {"../escape", TQiBProfileNameCheck::Unsafe},
        {"a/b", TQiBProfileNameCheck::Unsafe},
        {"a\\b", TQiBProfileNameCheck::Unsafe},
        {"C:profile", TQiBProfileNameCheck::Unsafe},
        {"two\r\nlines", TQiBProfileNameCheck::Unsafe},
        {"tab\there", TQiBProfileNameCheck::Unsafe},
        {"what?", TQiBProfileNameCheck::Unsafe},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QiBCheckProfileName(QString::fromUtf8(c.name)), c.check) << c.name;
}

TEST(QiBProfileNames, SettingsFilesStayInTheSettingsFolder)
{
    // The subfolder for settings is process-wide, so it is kept for the last line of the test to
    // restore.
    const QString saved = QiBCommonDefs::INI_PATH;
    EXPECT_EQ(QiBSettingsFilePath(QStringLiteral("/data/app"), QStringLiteral(" Default ")),
              QStringLiteral("/data/app/Default.ini"));
    // A name that fails the check gives an empty path, not an exception, so a caller has to test
    // the result before opening a file.
    EXPECT_EQ(QiBSettingsFilePath(QStringLiteral("/data/app"), QStringLiteral("../../etc/passwd")), QString());
    EXPECT_EQ(QiBSettingsFilePath(QStringLiteral("/data/app"), QStringLiteral("/etc/passwd")), QString());
    EXPECT_EQ(QiBSettingsFilePath(QStringLiteral("/data/app"), QStringLiteral("..")), QString());
    EXPECT_EQ(QiBSettingsFilePath(QStringLiteral("/data/app"), QString()), QString());
    QiBCommonDefs::INI_PATH = QStringLiteral("settings");
    // The folder from INI_PATH goes between the base folder and the file, and ".ini" is added to
    // the name.
    EXPECT_EQ(QiBSettingsFilePath(QStringLiteral("/data/app"), QStringLiteral("Wall chart")),
              QStringLiteral("/data/app/settings/Wall chart.ini"));
    QiBCommonDefs::INI_PATH = saved;
}

TEST(QiBMultiline, MarkerAndLineBreaks)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("m.ini"));
    {
        TIniFile ini(file);
        writeMultiline(QStringLiteral("s"), QStringLiteral("k"), ini,
                       QStringLiteral("one") + CRLF + QStringLiteral("two"));
        // Read from the same object before UpdateFile, so the marker is already turned back for a
        // value still in memory; the second read below goes through the file.
        EXPECT_EQ(readMultiline(QStringLiteral("s"), QStringLiteral("k"), ini),
                  QStringLiteral("one") + CRLF + QStringLiteral("two"));
        ini.UpdateFile();
    }
    TIniFile ini(file);
    EXPECT_EQ(readMultiline(QStringLiteral("s"), QStringLiteral("k"), ini),
              QStringLiteral("one") + CRLF + QStringLiteral("two"));
    // A key that is not there reads as an empty text, the same as a stored empty one, and is no
    // error.
    EXPECT_EQ(readMultiline(QStringLiteral("s"), QStringLiteral("absent"), ini), QString());
}
