/*
 * Checks the shared helpers: the log writer, rectangle and point arithmetic, conversion between
 * millimetres and pixels, and two operations on pointer lists. The log tests depend on
 * process-wide state, namely LogFile, the format settings and the clock, so their fixture pins all
 * three and puts them back afterwards. They compare the file byte by byte, which only works while
 * the time stands still. The remaining tests need no fixture and concentrate on edges: rounding of
 * halves, zero sizes, repeated items and bad indices.
 */
#include "pmxCommon.h"

#include "DateTime.h"
#include "Exceptions.h"
#include "TestClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarveno;

namespace {

class Log : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedSettings = FormatSettings();
        savedLogFile = LogFile;
        FormatSettings() = TFormatSettings::German();
        SetClock([] { return EncodeDate(2014, 3, 3) + EncodeTime(14, 5, 9, 120); });
        LogFile = dir.filePath(QStringLiteral("pmx.log"));
    }
    void TearDown() override
    {
        LogFile = savedLogFile;
        UseTestClock();
        FormatSettings() = savedSettings;
    }
    // The file is opened without text translation, so the CR LF pairs stay visible. The
    // "<missing>" marker tells an absent file from an empty one.
    QByteArray contents() const
    {
        QFile f(LogFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    TFormatSettings savedSettings;
    QString savedLogFile;
};

// These are the bytes that the pinned clock and the German settings of SetUp produce; a change to
// either has to be repeated here.
const QByteArray kPrefix = "03.03.2014 14:05:09,120 PRI514:05 ";

} // namespace

TEST_F(Log, FirstLineCreatesTheFileLaterLinesAppend)
{
    addlog(QStringLiteral("[doing operation]"), false);
    EXPECT_EQ(contents(), kPrefix + "[doing operation]\r\n");
    addlog(QStringLiteral("second"), false);
    EXPECT_EQ(contents(), kPrefix + "[doing operation]\r\n" + kPrefix + "second\r\n");
}

TEST_F(Log, LineFollowsTheFormatSettings)
{
    // The time separator and the short time format come from the settings.
    FormatSettings().TimeSeparator = QLatin1Char('.');
    FormatSettings().ShortTimeFormat = QStringLiteral("h:nn");
    // 7 ms must come out padded as 007, and 9 o'clock as 09. The dots of the date are unaffected
    // by the changed time separator.
    SetClock([] { return EncodeDate(2024, 12, 31) + EncodeTime(9, 40, 0, 7); });
    addlog(QStringLiteral("x"));
    EXPECT_EQ(contents(), QByteArray("31.12.2024 09.40.00,007 PRI409.40 x\r\n"));
}

TEST_F(Log, FlagTrueEmptiesTheFileFirst)
{
    addlog(QStringLiteral("old 1"), false);
    addlog(QStringLiteral("old 2"), false);
    addlog(QStringLiteral("new"), true);
    EXPECT_EQ(contents(), kPrefix + "new\r\n");
}

TEST_F(Log, TextIsWrittenAsUtf8)
{
    // Both special characters take several bytes in UTF-8, so a single-byte encoding would not
    // match.
    addlog(QStringLiteral("Änderung €"));
    EXPECT_EQ(contents(), kPrefix + QStringLiteral("Änderung €\r\n").toUtf8());
}

TEST_F(Log, EmptyLogFileTouchesNothing)
{
    // An empty name switches logging off, even when the flag asks for the file to be emptied.
    LogFile.clear();
    EXPECT_NO_THROW(addlog(QStringLiteral("nothing"), true));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(Log, FailuresRaiseInOutError)
{
    // Missing parent folders are not created, and both modes report the failure.
    LogFile = dir.filePath(QStringLiteral("missing/folder/pmx.log"));
    EXPECT_THROW(addlog(QStringLiteral("lost"), false), EInOutError);
    EXPECT_THROW(addlog(QStringLiteral("lost"), true), EInOutError);
    LogFile = dir.path(); // a folder, not a file
    EXPECT_THROW(addlog(QStringLiteral("lost"), false), EInOutError);
}

// Right and bottom count as inside here, unlike in a filled rectangle: (30, 40) is a hit although
// RectSize gives 20 by 20.
TEST(Common, InRectCountsAllFourEdges)
{
    const TRect r(10, 20, 30, 40);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {10, 20, true}, {30, 40, true}, {30, 25, true}, {15, 40, true},
        {9, 25, false}, {31, 25, false}, {15, 19, false}, {15, 41, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(inRect(r, c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(RectSize(r), TPoint(20, 20));
    // Sizes are plain differences and are not clamped: 2 - 5 = -3.
    EXPECT_EQ(RectSize(TRect(5, 5, 2, 9)), TPoint(-3, 4));
    EXPECT_EQ(RectToString(TRect(1, -2, 30, 400)), QStringLiteral("1,-2,30,400)"));
}

TEST(Common, PointArithmeticRoundsHalvesToEven)
{
    EXPECT_EQ(MultPoint(TPoint(5, 7), 0.5), TPoint(2, 4));        // 2.5 -> 2, 3.5 -> 4
    EXPECT_EQ(MultPoint(TPoint(-5, 3), TPMXDoublePoint{0.5, 3.2}), TPoint(-2, 10));
    EXPECT_EQ(DivPoint(TPoint(5, 7), 2.0), TPoint(2, 4));
    EXPECT_EQ(DivPoint(TPoint(10, 10), TPMXDoublePoint{4.0, 3.0}), TPoint(2, 3));
    // A zero divisor gives 0 on that axis only; the other axis is still divided.
    EXPECT_EQ(DivPoint(TPoint(10, 10), TPMXDoublePoint{0.0, 1.0}), TPoint(0, 10));
}

TEST(Common, MillimetreConversionsUseTheDeviceRatio)
{
    // An A4 page at 600 dpi: 4961 x 7016 pixels on 210 x 297 mm.
    const TPMXDeviceMetrics a4{4961, 7016, 210, 297};
    const TPMXDoublePoint r = GetDeviceMMRatio(a4);
    EXPECT_DOUBLE_EQ(r.X, 4961.0 / 210.0);
    EXPECT_DOUBLE_EQ(r.Y, 7016.0 / 297.0);
    // The ratio is 4961 / 210, about 23.62 pixels per mm, and is taken separately for each axis.
    EXPECT_EQ(MMtoPixelsX(a4, 10), 236); // 236.24
    EXPECT_EQ(MMtoPixelsY(a4, 10), 236); // 236.23
    EXPECT_EQ(MMtoPixels(a4, TPoint(210, 297)), TPoint(4961, 7016));
    EXPECT_EQ(PixelsToMMX(a4, 4961), 210);
    EXPECT_EQ(PixelsToMM(a4, TPoint(236, 2362)), TPoint(10, 100));
    const TPMXDoublePoint g = GetGraphRatio(a4);
    EXPECT_DOUBLE_EQ(g.X, 3.2 / r.X);
    EXPECT_DOUBLE_EQ(g.Y, 3.2 / r.Y);
    EXPECT_EQ(GetPrinterPageDimensions(a4), TPoint(4961, 7016));

    // Halves to even: 2 px per mm, 5 px is 2.5 mm.
    const TPMXDeviceMetrics twoPerMM{200, 200, 100, 100};
    EXPECT_EQ(PixelsToMMX(twoPerMM, 5), 2);
    EXPECT_EQ(PixelsToMMY(twoPerMM, 7), 4);

    // Without a physical size the ratio becomes 0, and the conversion back yields 0 instead of
    // dividing by it.
    const TPMXDeviceMetrics none{};
    EXPECT_EQ(GetDeviceMMRatio(none), (TPMXDoublePoint{0.0, 0.0}));
    EXPECT_EQ(PixelsToMM(none, TPoint(5, 5)), TPoint(0, 0));
}

TEST(Common, ListEqualIgnoresOrderAndRepeats)
{
    int a = 0, b = 0, c = 0;
    using L = std::vector<int *>;
    EXPECT_TRUE(listEqual(L{&a, &a, &b}, L{&a, &b, &b}));
    EXPECT_TRUE(listEqual(L{&a, &b, &c}, L{&c, &a, &b}));
    EXPECT_TRUE(listEqual(L{}, L{}));
    // Every item of the first list is present in the second, so it is the differing length that
    // decides.
    EXPECT_FALSE(listEqual(L{&a, &b}, L{&a, &b, &c}));
    EXPECT_FALSE(listEqual(L{&a, &c}, L{&a, &b}));
    // Only the items of the first list are looked for.
    EXPECT_TRUE(listEqual(L{&a, &a, &a}, L{&a, &b, &c}));
    EXPECT_FALSE(listEqual(L{&a, &b, &c}, L{&a, &a, &a}));

    // Long lists take the hashed path and must agree with the scan.
    std::vector<int> items(100);
    L forward, backward;
    for (int &i : items)
        forward.push_back(&i);
    backward.assign(forward.rbegin(), forward.rend());
    EXPECT_TRUE(listEqual(forward, backward));
    // The last entry was the address of the first item, which forward can now no longer find.
    backward.back() = &a;
    EXPECT_FALSE(listEqual(forward, backward));
}

TEST(Common, SwapListElements)
{
    int a = 0, b = 0, c = 0, d = 0;
    using L = std::vector<int *>;
    struct Case {
        int index, idx;
        L result;
    } cases[] = {
        {0, 3, {&d, &b, &c, &a}},
        {3, 0, {&d, &b, &c, &a}},
        {1, 2, {&a, &c, &b, &d}},
        {2, 2, {&a, &b, &c, &d}},
    };
    for (const Case &cs : cases) {
        L list{&a, &b, &c, &d};
        swapListElements(list, cs.index, cs.idx);
        EXPECT_EQ(list, cs.result) << cs.index << "," << cs.idx;
    }
    L list{&a, &b};
    // Indices are checked before anything is moved, so the list is unchanged after both errors.
    EXPECT_THROW(swapListElements(list, 0, 2), EListError);
    EXPECT_THROW(swapListElements(list, -1, 0), EListError);
    EXPECT_EQ(list, (L{&a, &b}));
}
