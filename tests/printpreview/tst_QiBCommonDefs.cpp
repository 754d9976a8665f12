// The print preview's log (its own file, beside the framework's), the
// conversions for a device described by its metrics, and the printer set-up.

#include "QiBCommonDefs.h"

#include "DateTime.h"
#include "Exceptions.h"
#include "pmxCommon.h"
#include "TestClock.h"

#include <QFile>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// The marker keeps a file that cannot be opened apart from an empty one.
QByteArray fileContents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives each test a log file in a temporary folder, a fixed clock and German formats. These and
// both log names are global to the program, so TearDown puts them back for the tests that follow.
class QiBLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedSettings = FormatSettings();
        savedQiBLog = QiBCommonDefs::LogFile;
        savedPmxLog = ::LogFile;
        FormatSettings() = TFormatSettings::German();
        // The clock stands still, so every line written in a test carries the same time, down to
        // the 120 milliseconds.
        SetClock([] { return EncodeDate(2014, 3, 3) + EncodeTime(14, 5, 9, 120); });
        QiBCommonDefs::LogFile = dir.filePath(QStringLiteral("print.log"));
    }
    void TearDown() override
    {
        QiBCommonDefs::LogFile = savedQiBLog;
        ::LogFile = savedPmxLog;
        // Ends the use of the fixed clock set in SetUp.
        UseTestClock();
        FormatSettings() = savedSettings;
    }

    QTemporaryDir dir;
    TFormatSettings savedSettings;
    QString savedQiBLog;
    QString savedPmxLog;
};

// The start of each log line under the clock and formats of SetUp; a change to either there has to
// be made here too.
const QByteArray kPrefix = "03.03.2014 14:05:09,120 PRI514:05 ";

} // namespace

TEST_F(QiBLog, CreatesAppendsAndStartsAnew)
{
    const QString path = QiBCommonDefs::LogFile;
    // Without a second argument the line is appended, and the file is created if it does not exist
    // yet.
    QiBCommonDefs::addlog(QStringLiteral("TQiBPrintThread.Execute -BeginDoc"));
    QiBCommonDefs::addlog(QStringLiteral("Änderung"), false);
    EXPECT_EQ(fileContents(path), kPrefix + "TQiBPrintThread.Execute -BeginDoc\r\n" + kPrefix
                                      + QStringLiteral("Änderung\r\n").toUtf8());
    // True drops the lines written so far, so only the new one is left.
    QiBCommonDefs::addlog(QStringLiteral("new"), true);
    EXPECT_EQ(fileContents(path), kPrefix + "new\r\n");
}

TEST_F(QiBLog, EmptyNameTouchesNoFile)
{
    // Kept because the next line clears the only other record of the name.
    const QString path = QiBCommonDefs::LogFile;
    QiBCommonDefs::LogFile.clear();
    EXPECT_NO_THROW(QiBCommonDefs::addlog(QStringLiteral("x"), true));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(QiBLog, FileErrorsReachTheCaller)
{
    // The log creates the file but not the folders above it, so opening fails and the error is
    // thrown to the caller.
    QiBCommonDefs::LogFile = dir.filePath(QStringLiteral("missing/folder/print.log"));
    EXPECT_THROW(QiBCommonDefs::addlog(QStringLiteral("x")), EInOutError);
}

TEST_F(QiBLog, PrintPreviewAndFrameworkLogsAreSeparate)
{
    // Both logs have a LogFile and an addlog of the same name; the leading :: picks the
    // framework's.
    const QString printLog = QiBCommonDefs::LogFile;
    const QString frameworkLog = dir.filePath(QStringLiteral("framework.log"));
    ::LogFile = frameworkLog;
    QiBCommonDefs::addlog(QStringLiteral("print"));
    ::addlog(QStringLiteral("chart"));
    EXPECT_EQ(fileContents(printLog), kPrefix + "print\r\n");
    EXPECT_EQ(fileContents(frameworkLog), kPrefix + "chart\r\n");

    // With the print preview's log off, the framework's still writes.
    QiBCommonDefs::LogFile.clear();
    ::addlog(QStringLiteral("more"));
    EXPECT_EQ(fileContents(printLog), kPrefix + "print\r\n");
}

TEST(QiBGeometry, InRectCountsAllEdgesInside)
{
    // The right and bottom edges count as inside, yet the size is the plain difference of the
    // edges: 30 - 10 and 40 - 20 give 20 by 20, not 21 by 21.
    const TRect r(10, 20, 30, 40);
    EXPECT_TRUE(QiBCommonDefs::inRect(r, 30, 40));
    EXPECT_TRUE(QiBCommonDefs::inRect(r, 10, 20));
    EXPECT_FALSE(QiBCommonDefs::inRect(r, 31, 40));
    EXPECT_FALSE(QiBCommonDefs::inRect(r, 30, 19));
    EXPECT_EQ(QiBCommonDefs::RectSize(r), TPoint(20, 20));
}

TEST(QiBConversions, MillimetresAndPixelsRoundHalvesToEven)
{
    // 10 pixels per millimetre across, 2.5 down.
    TQiBDeviceMetrics m;
    // The ratio is pixels over millimetres on each axis: 2000 / 200 = 10 and 500 / 200 = 2.5. The
    // uneven 2.5 makes products that end in a half, and the different axes show up any mix of X
    // and Y.
    m.HORZRES = 2000;
    m.HORZSIZE = 200;
    m.VERTRES = 500;
    m.VERTSIZE = 200;
    EXPECT_EQ(QiBCommonDefs::GetDeviceMMRatio(m), (TQiBDoublePoint{10.0, 2.5}));
    EXPECT_EQ(QiBCommonDefs::MMtoPixelsX(m, 7), 70);
    EXPECT_EQ(QiBCommonDefs::MMtoPixelsY(m, 1), 2);  // 2.5
    EXPECT_EQ(QiBCommonDefs::MMtoPixelsY(m, 3), 8);  // 7.5
    EXPECT_EQ(QiBCommonDefs::MMtoPixels(m, TPoint(1, 1)), TPoint(10, 2));
    EXPECT_EQ(QiBCommonDefs::PixelsToMMX(m, 25), 2); // 2.5
    EXPECT_EQ(QiBCommonDefs::PixelsToMMX(m, 35), 4); // 3.5
    EXPECT_EQ(QiBCommonDefs::PixelsToMMY(m, 5), 2);
    // The same 100 pixels are 100 / 10 = 10 mm across but 100 / 2.5 = 40 mm down.
    EXPECT_EQ(QiBCommonDefs::PixelsToMM(m, TPoint(100, 100)), TPoint(10, 40));
    // This ratio falls as the device gets finer: 3.2 / 10 = 0.32 across and 3.2 / 2.5 = 1.28 down.
    const TQiBDoublePoint g = QiBCommonDefs::GetGraphRatio(m);
    EXPECT_DOUBLE_EQ(g.X, 0.32);
    EXPECT_DOUBLE_EQ(g.Y, 1.28);
    EXPECT_EQ(QiBCommonDefs::GetPrinterPageDimensions(m), TPoint(2000, 500));

    // A device without a size in millimetres converts to 0, never divides by it.
    const TQiBDeviceMetrics none;
    EXPECT_EQ(QiBCommonDefs::MMtoPixelsX(none, 10), 0);
    EXPECT_EQ(QiBCommonDefs::PixelsToMMY(none, 10), 0);
    EXPECT_EQ(QiBCommonDefs::GetGraphRatio(none), (TQiBDoublePoint{0.0, 0.0}));
}

TEST(QiBConversions, MultAndDivPoint)
{
    // Halves go to the even neighbour, so 2.5 becomes 2 while 3.5 becomes 4; with negative numbers
    // too, -4.5 becomes -4.
    EXPECT_EQ(QiBCommonDefs::MultPoint(TPoint(5, 7), TQiBDoublePoint{0.5, 0.5}), TPoint(2, 4)); // 2.5, 3.5
    EXPECT_EQ(QiBCommonDefs::MultPoint(TPoint(3, -3), 1.5), TPoint(4, -4));                      // 4.5, -4.5
    EXPECT_EQ(QiBCommonDefs::DivPoint(TPoint(5, 7), TQiBDoublePoint{2.0, 2.0}), TPoint(2, 4));
    // A zero divisor gives 0 on its own axis only; the other still divides, 9 / 3 = 3.
    EXPECT_EQ(QiBCommonDefs::DivPoint(TPoint(9, 9), TQiBDoublePoint{0.0, 3.0}), TPoint(0, 3));
    EXPECT_EQ(QiBCommonDefs::DivPoint(TPoint(9, 9), 0.0), TPoint(0, 0));
}

TEST(QiBDevice, ImageMetricsHaveNoBorder)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.setDotsPerMeterX(10000); // 10 pixels per millimetre
    image.setDotsPerMeterY(5000);
    // The millimetres come from the image's resolution: 300 pixels at 10 per millimetre are 30 mm,
    // 200 at 5 per millimetre are 40 mm. The whole image can be drawn on, so the physical size
    // equals the pixel size and the offsets are 0.
    const TQiBDeviceMetrics m = QiBCommonDefs::DeviceMetrics(image);
    EXPECT_EQ(m.HORZRES, 300);
    EXPECT_EQ(m.VERTRES, 200);
    EXPECT_EQ(m.HORZSIZE, 30);
    EXPECT_EQ(m.VERTSIZE, 40);
    EXPECT_EQ(m.PHYSICALWIDTH, 300);
    EXPECT_EQ(m.PHYSICALHEIGHT, 200);
    EXPECT_EQ(m.PHYSICALOFFSETX, 0);
    EXPECT_EQ(m.PHYSICALOFFSETY, 0);
}

TEST(QiBDevice, PrinterMetricsGiveTheUnprintableBorder)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(254); // 10 pixels per millimetre
    // The four margins differ, so a side taken for another shows up. At 10 pixels per millimetre
    // an A4 page of 210 by 297 mm has 2100 by 2970 pixels.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(5, 7, 11, 13), QPageLayout::Millimeter));
    const TQiBDeviceMetrics m = QiBCommonDefs::DeviceMetrics(printer);
    // Qt keeps page sizes in points, so pixels may be off by one or two.
    EXPECT_NEAR(m.PHYSICALWIDTH, 2100, 2);
    EXPECT_NEAR(m.PHYSICALHEIGHT, 2970, 2);
    EXPECT_NEAR(m.PHYSICALOFFSETX, 50, 2);
    EXPECT_NEAR(m.PHYSICALOFFSETY, 70, 2);
    // What is left of the paper after the printable area and the left or top offset is the right
    // or bottom margin: 11 mm are 110 pixels, 13 mm are 130.
    EXPECT_NEAR(m.PHYSICALWIDTH - m.HORZRES - m.PHYSICALOFFSETX, 110, 2);
    EXPECT_NEAR(m.PHYSICALHEIGHT - m.VERTRES - m.PHYSICALOFFSETY, 130, 2);
    // The printable area is the device's own size.
    EXPECT_EQ(m.HORZRES, printer.width());
    EXPECT_EQ(m.VERTRES, printer.height());
    // The paper less its margins: 210 - 5 - 11 = 194 mm and 297 - 7 - 13 = 277 mm.
    EXPECT_NEAR(m.HORZSIZE, 194, 1);
    EXPECT_NEAR(m.VERTSIZE, 277, 1);
}

TEST(QiBPrinter, ReplacedPrinterIsSetUpForTheJob)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    TQiBPrinter p;
    // The printer is used in place and not copied, so the settings made through p below can be
    // read from it directly. It is declared before p and so outlives it.
    p.SetPrinter(&printer);
    EXPECT_EQ(&p.device(), &printer);
    EXPECT_EQ(p.GetPrinterPageDimensions(), TPoint(printer.width(), printer.height()));

    // Mind the sense of the argument: true selects greyscale, false colour.
    p.SetPrinterColor(true);
    EXPECT_EQ(printer.colorMode(), QPrinter::GrayScale);
    p.SetPrinterColor(false);
    EXPECT_EQ(printer.colorMode(), QPrinter::Color);

    // Without a file of its own it prints only to a file named for the
    // job, and a job's file does not become its own.
    EXPECT_TRUE(p.PrinterNeedsFile());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("job.pdf"));
    p.SetPrintToFile(file);
    EXPECT_EQ(printer.outputFileName(), file);
    EXPECT_TRUE(p.PrinterNeedsFile());
    // An empty name ends the job's redirection and goes back to the printer's own file, which is
    // none here.
    p.SetPrintToFile(QString());
    EXPECT_TRUE(printer.outputFileName().isEmpty());
    // Set on the printer itself while no job redirects it, this name counts as its own, so no file
    // has to be asked for.
    printer.setOutputFileName(file);
    EXPECT_FALSE(p.PrinterNeedsFile());

    // Null lets go of the given printer, and device() then refers to another one.
    p.SetPrinter(nullptr);
    EXPECT_NE(&p.device(), &printer);
}

// Two printers, as two components have: a print into a file on one neither
// redirects the other nor becomes what the other goes back to.
TEST(QiBPrinter, EachKeepsItsOwnOutput)
{
    QTemporaryDir dir;
    const QString ownA = dir.filePath(QStringLiteral("a.pdf")), ownB = dir.filePath(QStringLiteral("b.pdf"));
    QPrinter printerA(QPrinter::HighResolution), printerB(QPrinter::HighResolution);
    for (QPrinter *q : {&printerA, &printerB})
        q->setOutputFormat(QPrinter::PdfFormat);
    printerA.setOutputFileName(ownA);
    printerB.setOutputFileName(ownB);
    TQiBPrinter a(&printerA), b(&printerB);
    a.SetPrintToFile(dir.filePath(QStringLiteral("job.pdf")));
    // With no job on b, the empty name must leave it at its own file and not pick up a's job or
    // a's file.
    b.SetPrintToFile(QString());
    EXPECT_EQ(printerB.outputFileName(), ownB);
    a.SetPrintToFile(QString());
    EXPECT_EQ(printerA.outputFileName(), ownA);
    // Neither given one: each makes a printer of its own.
    TQiBPrinter c, d;
    EXPECT_NE(&c.device(), &d.device());
}

TEST(QiBPrintedPdf, OnlyAWholeFileIsWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
    {
        // The inner block ends the painter first and then the writer, so the file is complete
        // before it is examined.
        QPdfWriter writer(whole);
        QPainter p(&writer);
        for (int page = 0; page < 3; ++page) {
            // The writer opens with its first page already there, so a new one is needed only from
            // the second on.
            if (page > 0)
                writer.newPage();
            p.drawText(100, 100, QStringLiteral("page %1").arg(page + 1));
            p.fillRect(200, 200, 3000, 3000, QColor(0, 0, 255));
        }
    }
    // An empty answer means that no problem was found.
    EXPECT_EQ(QiBCommonDefs::PrintedPdfProblem(whole), QString());
    const QByteArray bytes = fileContents(whole);
    // The cases below need this size: with more than 2000 bytes the cut at 1024 really shortens
    // the file, and the gap of 512 bytes from the middle still leaves a tail after it.
    ASSERT_GT(bytes.size(), 2000);
    struct Case {
        const char *why;
        QByteArray content;
    };
    const qsizetype middle = bytes.size() / 2;
    // The cases damage different places. The gap keeps both the beginning and the end mark, so a
    // look at the two ends alone would not find it, and the last case has the closing lines of a
    // PDF with nothing before them.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"cut after its first kilobyte", bytes.left(1024)},
        {"cut in the middle", bytes.left(middle)},
        {"cut one byte short", bytes.chopped(1)},
        {"without the end of file mark", bytes.left(bytes.lastIndexOf("%%EOF"))},
        {"with a gap in the middle", bytes.left(middle) + bytes.mid(middle + 512)},
        {"not a PDF", QByteArray("startxref\n0\n%%EOF\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = dir.filePath(QStringLiteral("damaged.pdf"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        // Closing writes out what is still buffered; otherwise the check could see less than the
        // case describes.
        f.close();
        // No limit stops a write now: the reason is the file's state.
        EXPECT_EQ(QiBCommonDefs::PrintedPdfProblem(path), QStringLiteral("the file is incomplete"));
    }
    // For a missing file only the presence of a reason counts, not its wording.
    EXPECT_FALSE(QiBCommonDefs::PrintedPdfProblem(dir.filePath(QStringLiteral("missing.pdf"))).isEmpty());
}
