// Time scales: mode offsets, heights, the label pass (recorded through a
// drawing context with simple text metrics: a text is one font size wide per
// character and three pixels higher than the size), pixels of a band drawn
// onto an image, and the stored keys.
//
// Layout of the test document: the chart begins at x 200 (tree width), the
// start date is Monday 3 March 2014 (41701), the table's column width is set
// per test, the calendar is in day mode.

#include "pmxTimeScale.h"

#include "Canvas.h"
#include "IniFile.h"
#include "PlanFixture.h"
#include "pmxCanvasVC.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttTable.h"
#include "pmxMedia.h"
#include "pmxPlanKinds.h"
#include "TestDates.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

using namespace tarveno;

namespace {

// The test document with the scale placement that the tests choose.
class ScaleDocument : public TPMXTestDocument {
public:
    int scaleStartY(const TPMXGanttObject *) override { return top; }
    int scaleStartUnderY(const TPMXGanttObject *) override { return underY; }
    bool getTimeScaleUnder() override { return under; }

    int top = 0;
    int underY = 300;
    bool under = false;
};

// ---------------------------------------------------------------------------
// A drawing context that records what the scale asks of it.
struct Label {
    TRect box;
    QString text;
    int size; // font size in force
};
struct Line {
    int x1, y1, x2, y2;
    TColor color;
};
struct Fill {
    TRect area;
    TColor color;
    int clipDepth;
};

class RecordingVC : public TPMXVisualContext {
public:
    explicit RecordingVC(TRect visibleArea) : FVisible(visibleArea) {}

    std::vector<Label> labels;
    std::vector<Line> lines;
    std::vector<Fill> fills;
    std::vector<std::pair<TRect, std::pair<TColor, TColor>>> gradients;
    std::vector<TRect> clipsPushed;
    std::vector<int> fontSizes;
    int fontSize = 0;
    TColor fontColor = 0;
    TColor pen = 0;
    std::vector<TRect> clipStack;

    void outline() override {}
    TRect clippingArea() override
    {
        TRect r = clipStack.empty() ? FVisible : clipStack.back();
        r.Left = std::max(r.Left, FVisible.Left);
        r.Top = std::max(r.Top, FVisible.Top);
        r.Right = std::min(r.Right, FVisible.Right);
        r.Bottom = std::min(r.Bottom, FVisible.Bottom);
        return r;
    }
    TRect getVisibleArea() override { return FVisible; }
    void setDrawingColor(TColor clr) override { pen = clr; }
    void setPenStyle(TPenStyle) override {}
    void setPenWidth(int) override {}
    void drawLine(int x1, int y1, int x2, int y2) override { lines.push_back({x1, y1, x2, y2, pen}); }
    void drawLine(TPoint a, TPoint b) override { drawLine(a.X, a.Y, b.X, b.Y); }
    void drawLine(const TRect &c) override { drawLine(c.Left, c.Top, c.Right, c.Bottom); }
    void FillArea(const TRect &area, TColor color, TBrushStyle) override
    {
        fills.push_back({area, color, int(clipStack.size())});
        pen = color;
    }
    TRect centerText(const TRect &area, const QString &text, bool) override
    {
        labels.push_back({area, text, fontSize});
        return area;
    }
    void centerTextVertical(const TRect &, const QString &) override {}
    void setFont(const QString &, int size, TColor color, bool, bool, bool, int) override
    {
        fontSize = size;
        fontColor = color;
        fontSizes.push_back(size);
    }
    void textOutOriented(int, int, const QString &, int) override {}
    void setVisibleArea(const TRect &area) override { FVisible = area; }
    void fillBounds(const TRect &, const TRect &, TColor, TBrushStyle) override {}
    void drawRect(const TRect &, TPenStyle, TColor) override {}
    void saveArea(const TRect &) override {}
    void restoreArea() override {}
    bool fullyVisible(const TRect &) override { return true; }
    bool visible(const TRect &) override { return true; }
    void startBuffering() override {}
    void displayBuffer() override {}
    void drawVertArrow(int, int, int) override {}
    void drawHorzArrow(int, int, int) override {}
    void drawGraphic(int, int, const TGraphic *) override {}
    void stretchGraphic(const TRect &, const TGraphic *) override {}
    void drawTriangle(int, int, int, int) override {}
    void drawPolygon(const TPointArray &, TColor) override {}
    int TextWidth(const QString &Text) override
    {
        ++measured;
        return int(Text.size()) * fontSize;
    }
    // Texts measured so far.
    int measured = 0;
    int TextHeight(const QString &) override { return fontSize + 3; }
    TRect SetClipRect(const TRect &Rect) override
    {
        TRect r = Rect;
        if (!clipStack.empty())
            IntersectRect(r, Rect, clipStack.back());
        clipStack.push_back(r);
        clipsPushed.push_back(Rect);
        return r;
    }
    TRect ResetClipRect() override
    {
        if (!clipStack.empty())
            clipStack.pop_back();
        return clipStack.empty() ? TRect() : clipStack.back();
    }
    TRect GetClipRect() override { return clipStack.empty() ? TRect() : clipStack.back(); }
    void drawPixel(int, int, TColor) override {}
    void gradientFill(const TRect &rect, TColor a, TColor b, bool horizontal) override
    {
        EXPECT_FALSE(horizontal);
        gradients.push_back({rect, {a, b}});
    }
    void brighten(const TRect &, TColor, bool) override {}
    void Draw3dFrame(const TRect &, TColor) override {}
    void DrawPattern(const TRect &, TColor, TColor, TBrushStyle) override {}
    void DrawRessourceLabelRect(const TRect &, TColor) override {}

private:
    TRect FVisible;
};

class TimeScaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.table().SetColumnWidth(20);
        doc.startDate = kMonday;
        doc.endDate = kMonday + 28;
    }
    // A scale `relative` steps coarser than the calendar's mode.
    std::unique_ptr<TPMXTimeScale> makeScale(int relative)
    {
        auto s = std::make_unique<TPMXTimeScale>();
        s->setParent(&doc);
        s->FRelativeTM = relative;
        s->Update(doc.calendar().getTimeMode());
        return s;
    }
    RecordingVC draw(TPMXTimeScale &s, TRect visible = TRect(0, 0, 800, 200))
    {
        RecordingVC vc(visible);
        EXPECT_TRUE(s.drawer()->Draw(vc));
        EXPECT_TRUE(vc.clipStack.empty());
        return vc;
    }
    static std::vector<TRect> boxes(const RecordingVC &vc)
    {
        std::vector<TRect> out;
        for (const Label &l : vc.labels)
            out.push_back(l.box);
        return out;
    }

    ScaleDocument doc;
};

// ---------------------------------------------------------------------------
// Modes

TEST(TimeScaleModes, SetTimeModeMovesModeAndOffsetTogether)
{
    TPMXTimeScale fresh;
    EXPECT_EQ(fresh.getTimeMode(), tmNone);
    EXPECT_EQ(fresh.FRelativeTM, -1);
    EXPECT_EQ(fresh.FTimeFormat, tmfNone);

    // On a new scale the offset ends at TM - 1; tmNone is refused.
    struct Case { TPMXTimeMode tm; TPMXTimeMode mode; int relative; TPMXTimeFormat format; } cases[] = {
        {tmNone, tmNone, -1, tmfNone},
        {tmHour, tmHour, 0, tmfHourStandard},
        {tmWeek, tmWeek, 2, tmfWeekYear},
        {tmDecade, tmDecade, 6, tmfDecade},
    };
    for (const Case &c : cases) {
        TPMXTimeScale s(c.tm, nullptr);
        EXPECT_EQ(s.getTimeMode(), c.mode) << c.tm;
        EXPECT_EQ(s.FRelativeTM, c.relative) << c.tm;
        EXPECT_EQ(s.FTimeFormat, c.format) << c.tm;
    }

    // Going finer than the offset allows changes nothing.
    TPMXTimeScale s;
    s.FRelativeTM = 1;
    s.Update(tmDay); // week
    s.FTimeFormat = tmfWeekYearNr;
    s.SetTimeMode(tmHour); // would need an offset of -1
    EXPECT_EQ(s.getTimeMode(), tmWeek);
    EXPECT_EQ(s.FRelativeTM, 1);
    EXPECT_EQ(s.FTimeFormat, tmfWeekYearNr);
    s.SetTimeMode(tmMonth);
    EXPECT_EQ(s.FRelativeTM, 2);
    EXPECT_EQ(s.FTimeFormat, tmfMonthMedium);
}

TEST(TimeScaleModes, UpdateFollowsTheCalendarAtTheRelativeOffset)
{
    struct Case {
        int relative;
        TPMXTimeMode start;
        TPMXTimeMode main;
        TPMXTimeMode mode;
        int relativeAfter;
    } cases[] = {
        {1, tmNone, tmDay, tmWeek, 1},
        {1, tmNone, tmWeek, tmMonth, 1},
        {2, tmNone, tmYear, tmNone, 2},    // above tmDecade
        {0, tmNone, tmQuarter, tmQuarter, 0},
        {-1, tmMonth, tmDay, tmMonth, 2},  // not set yet: taken from the mode
        {-1, tmDay, tmMonth, tmDay, 0},    // never negative
    };
    for (const Case &c : cases) {
        TPMXTimeScale s;
        s.FRelativeTM = c.relative;
        if (c.start != tmNone) {
            s.FRelativeTM = 10;
            s.SetTimeMode(c.start);
            s.FRelativeTM = c.relative;
        }
        s.FTimeFormat = tmfDayOfWeek; // replaced in every case
        s.Update(c.main);
        EXPECT_EQ(s.getTimeMode(), c.mode) << c.relative << " " << c.main;
        EXPECT_EQ(s.FRelativeTM, c.relativeAfter) << c.relative << " " << c.main;
        EXPECT_EQ(s.FTimeFormat, DefaultTimeFormat(c.mode));
    }
}

// ---------------------------------------------------------------------------
// Height and font

TEST_F(TimeScaleTest, HeightFollowsTheFontSize)
{
    auto s = makeScale(1);
    s->SetHeight(0);
    s->SetHeight(-3);
    EXPECT_EQ(s->scaleHeight, 14);

    // Before the first draw the font counts as 8 pixels high: Round(9.6).
    s->SetFontSize(0);
    EXPECT_EQ(s->fontSize, 7);
    EXPECT_EQ(s->scaleHeight, 10);
    s->SetFontSize(12);
    EXPECT_EQ(s->fontSize, 12);
    EXPECT_EQ(s->scaleHeight, 10);

    // After a draw the height comes from "A" in Arial at the font size.
    draw(*s);
    s->SetFontSize(20);
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.SetSize(20);
    const int expected = int(std::nearbyint(1.2 * MeasureText(f, QStringLiteral("A")).cy));
    EXPECT_GT(expected, 20);
    EXPECT_EQ(s->scaleHeight, expected);
    EXPECT_EQ(s->drawer()->getHeight(), expected);
}

TEST_F(TimeScaleTest, PublishedPropertiesUseTheSetters)
{
    auto s = makeScale(1);
    SetOrdProp(*s, QStringLiteral("Height"), 0);
    EXPECT_EQ(s->scaleHeight, 14);
    SetOrdProp(*s, QStringLiteral("Height"), 30);
    EXPECT_EQ(GetOrdProp(*s, QStringLiteral("Height")), 30);
    SetOrdProp(*s, QStringLiteral("FontHeight"), 9);
    EXPECT_EQ(s->fontSize, 9);
    EXPECT_EQ(s->scaleHeight, 10); // not drawn yet
    SetOrdProp(*s, QStringLiteral("Color"), 0x123456);
    EXPECT_EQ(s->baseColor, 0x123456);
    SetOrdProp(*s, QStringLiteral("ShowDates"), 0);
    EXPECT_FALSE(s->FShowDates);
    EXPECT_EQ(GetEnumName(*GetPropInfo(*s, QStringLiteral("TimeFormat")), s->FTimeFormat),
              QStringLiteral("tmfWeekYear"));
}

// ---------------------------------------------------------------------------
// Labels and separators

TEST_F(TimeScaleTest, WeekLabelsAndSeparatorsInDayMode)
{
    auto s = makeScale(1);
    RecordingVC vc = draw(*s);

    ASSERT_FALSE(vc.fills.empty());
    EXPECT_EQ(vc.fills[0].area, TRect(200, 0, 800, 14));
    EXPECT_EQ(vc.fills[0].color, 0);
    EXPECT_EQ(vc.fills[0].clipDepth, 1); // inside the band's clip
    EXPECT_EQ(vc.clipsPushed, std::vector<TRect>{TRect(200, 0, 800, 14)});
    EXPECT_EQ(vc.fontColor, TColor(0xFFFFFF));

    ASSERT_EQ(vc.labels.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        const int x = 200 + 140 * k;
        EXPECT_EQ(vc.labels[k].box, TRect(x, 0, x + 140, 14)) << k;
        EXPECT_EQ(vc.labels[k].text, s->PeriodToString(kMonday + 7 * k)) << k;
        EXPECT_EQ(vc.labels[k].size, 7);
    }
    EXPECT_TRUE(vc.labels[0].text.startsWith(QStringLiteral("10. ")));

    ASSERT_EQ(vc.lines.size(), 8u);
    for (int k = 0; k < 4; ++k) {
        const int x = 200 + 140 * k;
        const Line &v = vc.lines[2 * k];
        const Line &h = vc.lines[2 * k + 1];
        EXPECT_EQ((std::array<int, 4>{v.x1, v.y1, v.x2, v.y2}), (std::array<int, 4>{x, 0, x, 14})) << k;
        EXPECT_EQ((std::array<int, 4>{h.x1, h.y1, h.x2, h.y2}), (std::array<int, 4>{x, 13, x + 140, 13})) << k;
        EXPECT_EQ(v.color, TColor(0xFFFFFF));
    }
}

TEST_F(TimeScaleTest, PeriodWidthsFollowTheCalendar)
{
    // Day columns, month scale: each month is as wide as its days.
    {
        auto s = makeScale(2);
        doc.startDate = 41671; // 1 February 2014
        doc.endDate = 41760;   // 1 May 2014
        RecordingVC vc = draw(*s, TRect(0, 0, 2100, 100));
        EXPECT_EQ(boxes(vc), (std::vector<TRect>{TRect(200, 0, 760, 14), TRect(760, 0, 1380, 14),
                                                 TRect(1380, 0, 1980, 14)}));
    }
    // Month columns, quarter scale: three columns each, not 90 / 30.4375.
    {
        doc.calendar().SetTimeMode(tmMonth);
        auto s = makeScale(1);
        ASSERT_EQ(s->getTimeMode(), tmQuarter);
        doc.startDate = 41640; // 1 January 2014
        doc.endDate = 42005;   // 1 January 2015
        RecordingVC vc = draw(*s);
        EXPECT_EQ(boxes(vc), (std::vector<TRect>{TRect(200, 0, 260, 14), TRect(260, 0, 320, 14),
                                                 TRect(320, 0, 380, 14), TRect(380, 0, 440, 14)}));
    }
    // Day columns of 7 pixels and a start at 12:00: the week begins 3.5
    // columns left of the chart; boxes round the unrounded edges (halves to
    // even) without drifting.
    {
        doc.calendar().SetTimeMode(tmDay);
        doc.table().SetColumnWidth(7);
        auto s = makeScale(1);
        doc.startDate = kMonday + 2.5;
        doc.endDate = kMonday + 21;
        RecordingVC vc = draw(*s);
        ASSERT_EQ(vc.labels.size(), 3u);
        // -17.5 rounds to -18 (even); the first box starts inside the clip.
        EXPECT_EQ(vc.lines[0].x1, 182);
        EXPECT_EQ(vc.labels[1].box, TRect(232, 0, 280, 14)); // 231.5 and 280.5
        EXPECT_EQ(vc.labels[2].box, TRect(280, 0, 330, 14)); // 280.5 and 329.5
    }
}

TEST_F(TimeScaleTest, LabelsOfCutPeriodsMoveIntoTheClippedArea)
{
    // A start on Wednesday 5 March: the first week begins two columns left
    // of the chart (x 160); labels are 28 pixels wide ("10. " at size 7).
    doc.startDate = kMonday + 2;
    doc.endDate = kMonday + 21;
    struct Case { int visibleRight; TRect first; TRect last; } cases[] = {
        // The visible part of both cut weeks holds the widest label.
        {500, TRect(200, 0, 300, 14), TRect(440, 0, 500, 14)},
        // 20 pixels of the last week are too few: its box stays whole.
        {460, TRect(200, 0, 300, 14), TRect(440, 0, 580, 14)},
    };
    for (const Case &c : cases) {
        auto s = makeScale(1);
        RecordingVC vc = draw(*s, TRect(0, 0, c.visibleRight, 100));
        ASSERT_EQ(vc.labels.size(), 3u) << c.visibleRight;
        EXPECT_EQ(vc.labels.front().box, c.first) << c.visibleRight;
        EXPECT_EQ(vc.labels.back().box, c.last) << c.visibleRight;
        // Separators stay at the period starts.
        EXPECT_EQ(vc.lines[0].x1, 160);
        EXPECT_EQ(vc.lines[1].x2, 300);
    }
    // A week cut so that only 20 pixels show keeps its box too.
    doc.startDate = kMonday + 6;
    auto s = makeScale(1);
    RecordingVC vc = draw(*s, TRect(0, 0, 800, 100));
    EXPECT_EQ(vc.labels.front().box, TRect(80, 0, 220, 14));
}

TEST_F(TimeScaleTest, TheFontShrinksUntilTheWidestLabelFits)
{
    // Day scale with day-of-month labels from 3 March: "3" ... "9", "10",
    // ...; the widest ("10") sets the size of every label.
    struct Case { int colWidth; int height; int size; } cases[] = {
        {14, 14, 7}, // 14 wide, 10 high: fits (the first test is not strict)
        {11, 14, 5}, // lowered until strictly narrower: 10 < 11
        {7, 14, 3},
        {3, 14, 2},  // never below 2
        {40, 10, 7}, // 10 high in a band of 10 fits
        {40, 9, 5},  // too high: strictly lower needs 5 (8 < 9)
        {40, 4, 2},
    };
    for (const Case &c : cases) {
        doc.table().SetColumnWidth(c.colWidth);
        auto s = makeScale(0);
        s->FTimeFormat = tmfDayOfMonth;
        s->SetHeight(c.height);
        doc.endDate = kMonday + 10;
        RecordingVC vc = draw(*s, TRect(0, 0, 2000, 100));
        ASSERT_EQ(vc.labels.size(), 10u) << c.colWidth;
        EXPECT_EQ(vc.labels.front().text, QStringLiteral("3"));
        for (const Label &l : vc.labels)
            EXPECT_EQ(l.size, c.size) << c.colWidth << " " << c.height << " " << l.text.toStdString();
    }
}

TEST_F(TimeScaleTest, BackgroundOnlyWithoutDatesOrMode)
{
    // ShowDates off.
    {
        auto s = makeScale(1);
        s->FShowDates = false;
        RecordingVC vc = draw(*s);
        EXPECT_EQ(vc.fills.size(), 1u);
        EXPECT_TRUE(vc.labels.empty());
        EXPECT_TRUE(vc.lines.empty());
        EXPECT_TRUE(vc.gradients.empty());
    }
    // Calendar in years, relative 2: above decades, tmNone.
    {
        doc.calendar().SetTimeMode(tmYear);
        auto s = makeScale(2);
        EXPECT_EQ(s->getTimeMode(), tmNone);
        RecordingVC vc = draw(*s);
        EXPECT_EQ(vc.fills.size(), 1u);
        EXPECT_TRUE(vc.labels.empty());
        EXPECT_TRUE(vc.lines.empty());
    }
    // The 3-D look adds a gradient over the upper third, dates or not.
    {
        doc.table().setDraw3D(true);
        auto s = makeScale(2);
        s->baseColor = 0x336699;
        s->SetHeight(20);
        RecordingVC vc = draw(*s);
        ASSERT_EQ(vc.gradients.size(), 1u);
        EXPECT_EQ(vc.gradients[0].first, TRect(200, 0, 800, 6));
        EXPECT_EQ(vc.gradients[0].second, std::make_pair(TColor(0xFFFFFF), TColor(0x336699)));
    }
}

TEST_F(TimeScaleTest, UnderTheTableTheBandIsDrawnAgainWithoutItsClip)
{
    doc.top = 14;
    doc.under = true;
    doc.underY = 300;
    auto s = makeScale(1);
    RecordingVC vc = draw(*s, TRect(0, 0, 800, 400));
    ASSERT_EQ(vc.fills.size(), 2u);
    EXPECT_EQ(vc.fills[0].area, TRect(200, 14, 800, 28));
    EXPECT_EQ(vc.fills[0].clipDepth, 1);
    EXPECT_EQ(vc.fills[1].area, TRect(200, 300, 800, 314));
    EXPECT_EQ(vc.fills[1].clipDepth, 0);
    ASSERT_EQ(vc.labels.size(), 8u);
    EXPECT_EQ(vc.labels[0].box, TRect(200, 14, 340, 28));
    EXPECT_EQ(vc.labels[4].box, TRect(200, 300, 340, 314));
    EXPECT_EQ(vc.labels[4].text, vc.labels[0].text);
}

TEST_F(TimeScaleTest, OnlyPeriodsMeetingTheClipArePainted)
{
    // Ten years of days: 30 columns show in a chart 600 pixels wide.
    doc.endDate = kMonday + 3650;
    auto s = makeScale(0);
    s->IsFirstTimeScale = true;
    RecordingVC vc = draw(*s);
    EXPECT_GE(vc.labels.size(), 30u);
    EXPECT_LE(vc.labels.size(), 40u);
    EXPECT_EQ(vc.labels.front().box, TRect(200, 0, 220, 14));
    // The calendar still learns every period up to the end date.
    EXPECT_EQ(doc.calendar().FColumnsPainted, 3650);

    // A page of a print: the whole range is the visible area, a clip picks
    // the part on the page. The labels there sit where they sit on a
    // drawing of everything.
    const TRect all(0, 0, 200 + 20 * 3650, 100);
    RecordingVC page(all);
    page.SetClipRect(TRect(20200, 0, 20800, 100));
    ASSERT_TRUE(s->drawer()->Draw(page));
    EXPECT_GE(page.labels.size(), 30u);
    EXPECT_LE(page.labels.size(), 40u);
    bool found = false;
    for (const Label &l : page.labels)
        if (l.box == TRect(20200, 0, 20220, 14)) {
            found = true;
            EXPECT_EQ(l.text, s->PeriodToString(kMonday + 1000));
        }
    EXPECT_TRUE(found);
}

TEST_F(TimeScaleTest, ADrawCostsTheLabelsItShowsOverTheWholeRangeOfDates)
{
    // Every day from 1 January 1 to 31 December 9999, 20 pixels a day.
    const TDateTime first = -693593.0, end = 2958466.0;
    doc.startDate = first;
    doc.endDate = end;
    const int days = int(end - first);
    for (int relative : {0, 1, 2}) { // days, weeks, months
        SCOPED_TRACE(relative);
        auto s = makeScale(relative);
        s->IsFirstTimeScale = true;
        doc.calendar().FColumnsPainted = 0;
        // The screen: the first columns. The first draw looks at a bounded
        // number of periods to learn that the range is long.
        RecordingVC screen = draw(*s);
        EXPECT_LT(screen.measured, TPMXTimeScaleDrawer::kWidestOverTheWholeRange + 2000);
        ASSERT_FALSE(screen.labels.empty());
        EXPECT_EQ(screen.labels.front().box.Left, 200);
        EXPECT_EQ(screen.labels.front().text, s->PeriodToString(first));
        EXPECT_GT(doc.calendar().FColumnsPainted, 0);
        if (relative == 0) {
            EXPECT_EQ(doc.calendar().FColumnsPainted, days);
        }

        // A page of a print far along the range: the labels there, where a
        // drawing of everything puts them.
        const qint64 right = 200 + qint64(20) * days;
        ASSERT_LT(right, INT_MAX / 4);
        RecordingVC page(TRect(0, 0, int(right), 100));
        const int at = 200 + 20 * 3000000; // day 3,000,000 of the range
        page.SetClipRect(TRect(at, 0, at + 600, 100));
        ASSERT_TRUE(s->drawer()->Draw(page));
        EXPECT_LT(page.measured, 2000); // what the page shows
        ASSERT_FALSE(page.labels.empty());
        EXPECT_LT(page.labels.size(), 200u);
        const TDateTime day = first + 3000000;
        const auto label = std::find_if(page.labels.begin(), page.labels.end(),
                                        [&](const Label &l) { return l.text == s->PeriodToString(day); });
        ASSERT_NE(label, page.labels.end()) << "no label of " << s->PeriodToString(day).toStdString();
        if (relative == 0) {
            EXPECT_EQ(label->box, TRect(at, 0, at + 20, 14));
        }
    }
}

TEST_F(TimeScaleTest, AScaleOutsideADocumentDrawsNothing)
{
    TPMXTimeScale s(tmWeek, nullptr);
    RecordingVC vc(TRect(0, 0, 100, 100));
    EXPECT_FALSE(s.drawer()->Draw(vc));
    EXPECT_TRUE(vc.fills.empty());
}

// ---------------------------------------------------------------------------
// Pixels

TEST_F(TimeScaleTest, BandPixelsOnAnImage)
{
    SetCanvasTextAntialiasing(false);
    QImage image(800, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, 800, 40));

    auto s = makeScale(1);
    s->baseColor = 0x804020;
    s->FlineColor = 0x0000FF;
    s->FfontColor = 0x00FF00;
    ASSERT_TRUE(s->drawer()->Draw(vc));
    canvas.Release();

    auto at = [&](int x, int y) {
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    };
    EXPECT_EQ(at(205, 3), TColor(0x804020));   // background
    EXPECT_EQ(at(150, 5), TColor(0xFFFFFF));   // left of the chart: clipped
    EXPECT_EQ(at(205, 14), TColor(0xFFFFFF));  // below the band
    EXPECT_EQ(at(340, 5), TColor(0x0000FF));   // separator of the second week
    EXPECT_EQ(at(250, 13), TColor(0x0000FF));  // bottom line
    EXPECT_EQ(at(620, 5), TColor(0x0000FF));   // separator of the last week
    EXPECT_EQ(at(760, 5), TColor(0x804020));   // the end date: background only
    EXPECT_EQ(at(780, 13), TColor(0x804020));

    // The first label: its ink lies centred in the first week's box.
    QRect ink;
    for (int y = 0; y < 14; ++y)
        for (int x = 201; x < 340; ++x)
            if (at(x, y) == TColor(0x00FF00))
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), 270, 4);
    EXPECT_GE(ink.top(), 0);
    EXPECT_LT(ink.bottom(), 13);
}

// ---------------------------------------------------------------------------
// Storage

class TimeScaleStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedCwd = QDir::currentPath();
        path = dir.filePath(QStringLiteral("plan.ini"));
    }
    void TearDown() override { QDir::setCurrent(savedCwd); }

    QTemporaryDir dir;
    QString savedCwd, path;
};

TEST_F(TimeScaleStorage, RoundTripWithTheExactKeys)
{
    TPMXTimeScale s;
    s.FRelativeTM = 2;
    s.Update(tmDay);
    s.SetHeight(22);
    s.fontSize = 9;
    s.FfontColor = clRed;
    s.baseColor = 0x02C56A31;
    s.FlineColor = 0x00123456;
    s.FShowDates = false;
    s.FScaleOrder = 5;
    {
        TPMXINIFIle out(path);
        TPMXEntityFactory fac{pmxPlanKinds()};
        out.beginSave();
        fac.saveObjectList(QStringLiteral("root"), QStringLiteral("time scales"), out,
                           std::vector<TPMXTimeScale *>{&s});
        const QString id = s.getUID();
        EXPECT_EQ(out.ini().ReadSection(id),
                  (QStringList{"typeID", "scale height", "font size", "font color", "base color", "line color",
                               "relative time mode"}));
        EXPECT_EQ(out.ini().ReadString(id, "typeID", ""), QStringLiteral("Time Scale"));
        EXPECT_EQ(out.ini().ReadString(id, "scale height", ""), QStringLiteral("22"));
        EXPECT_EQ(out.ini().ReadString(id, "font size", ""), QStringLiteral("9"));
        EXPECT_EQ(out.ini().ReadString(id, "font color", ""), QStringLiteral("clRed"));
        EXPECT_EQ(out.ini().ReadString(id, "base color", ""), QStringLiteral("$02C56A31"));
        EXPECT_EQ(out.ini().ReadString(id, "line color", ""), QStringLiteral("$00123456"));
        EXPECT_EQ(out.ini().ReadString(id, "relative time mode", ""), QStringLiteral("2"));
        out.flush();
    }
    TPMXINIFIle in(path);
    TPMXEntityFactory fac{pmxPlanKinds()};
    ScaleDocument doc;
    auto list = fac.loadObjectListAs<TPMXTimeScale>(QStringLiteral("root"), QStringLiteral("time scales"), in, &doc);
    ASSERT_EQ(list.size(), 1u);
    TPMXTimeScale *l = list[0];
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getParent(), &doc);
    EXPECT_EQ(l->scaleHeight, 22); // not recomputed from the font
    EXPECT_EQ(l->fontSize, 9);
    EXPECT_EQ(l->FfontColor, clRed);
    EXPECT_EQ(l->baseColor, 0x02C56A31);
    EXPECT_EQ(l->FlineColor, 0x00123456);
    EXPECT_EQ(l->FRelativeTM, 2);
    // Not stored: mode and format wait for the document's update.
    EXPECT_EQ(l->getTimeMode(), tmNone);
    EXPECT_EQ(l->FTimeFormat, tmfNone);
    EXPECT_TRUE(l->FShowDates);
    EXPECT_EQ(l->FScaleOrder, 0);
    ASSERT_NE(l->drawer(), nullptr);
    EXPECT_EQ(l->drawer()->target, l);
    l->Update(tmDay);
    EXPECT_EQ(l->getTimeMode(), tmMonth);
    EXPECT_EQ(l->FTimeFormat, tmfMonthMedium);
}

TEST_F(TimeScaleStorage, DefaultsOfTheReader)
{
    {
        TIniFile ini(path);
        ini.WriteString("S", "typeID", "Time Scale");
        ini.WriteString("B", "typeID", "Time Scale");
        ini.WriteString("B", "scale height", "0");
        ini.WriteString("B", "font size", "-4");
        ini.WriteString("B", "base color", "");
        ini.WriteString("B", "relative time mode", "1");
        ini.UpdateFile();
    }
    TPMXINIFIle in(path);
    TPMXEntityFactory fac{pmxPlanKinds()};
    auto *s = dynamic_cast<TPMXTimeScale *>(fac.loadObject(QStringLiteral("S"), in, nullptr));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->scaleHeight, 14);
    EXPECT_EQ(s->fontSize, 7);
    EXPECT_EQ(s->FfontColor, clWhite);
    EXPECT_EQ(s->baseColor, 0x02C56A31);
    EXPECT_EQ(s->FlineColor, clWhite);
    EXPECT_EQ(s->FRelativeTM, 0);
    // A loaded relative mode of 1 shows weeks over days, months over weeks.
    auto *b = dynamic_cast<TPMXTimeScale *>(fac.loadObject(QStringLiteral("B"), in, nullptr));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->scaleHeight, 14);
    EXPECT_EQ(b->fontSize, 7);
    EXPECT_EQ(b->baseColor, 0x02C56A31);
    b->Update(tmDay);
    EXPECT_EQ(b->getTimeMode(), tmWeek);
    b->Update(tmWeek);
    EXPECT_EQ(b->getTimeMode(), tmMonth);
}

} // namespace
