// The print preview's text arranger: the word wrap as a table of cases
// (widths come from the measuring font, so they hold on any font set), then
// where drawText puts lines, the background and the overflow hatch.

#include "QiBTextArranger.h"

#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace tarveno;

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

TFont arial10()
{
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.SetSize(10);
    f.Color = clBlack;
    return f;
}

int w(const QString &s)
{
    return MeasureText(arial10(), s).cx;
}

struct WrapCase {
    const char *name;
    QString text;
    std::function<int()> width; // evaluated after the fonts are installed
    QStringList lines;
};

void PrintTo(const WrapCase &c, std::ostream *os)
{
    *os << c.name;
}

class QiBWordWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(QiBWordWrap, Lines)
{
    const WrapCase &c = GetParam();
    const TFont font = arial10();
    TQiBTextArranger arranger;
    arranger.setFont(&font);
    arranger.textLines = QStringList{QStringLiteral("old")};
    arranger.wordWrapText(c.text, c.width());
    EXPECT_EQ(arranger.textLines, c.lines);
}

const auto wide = [] { return 1000; };

INSTANTIATE_TEST_SUITE_P(
    Cases, QiBWordWrap,
    ::testing::Values(
        WrapCase{"Empty", QString(), wide, {}},
        WrapCase{"OneLine", QStringLiteral("Project plan"), wide, {QStringLiteral("Project plan")}},
        WrapCase{"TwoBreaksGiveABlankLine", QStringLiteral("ab\r\n\r\ncd"), wide,
                 {QStringLiteral("ab"), QStringLiteral(" "), QStringLiteral("cd")}},
        WrapCase{"LeadingBreaks", QStringLiteral("\r\n\r\nab"), wide,
                 {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("ab")}},
        WrapCase{"TrailingBreakOpensNoLine", QStringLiteral("ab\r\n"), wide, {QStringLiteral("ab")}},
        WrapCase{"BareLineFeedsBreakToo", QStringLiteral("ab\ncd"), wide,
                 {QStringLiteral("ab"), QStringLiteral("cd")}},
        // The line overflows at the second "b"; it breaks after the blank,
        // which stays at its end.
        WrapCase{"BreakAfterTheLastBlank", QStringLiteral("aaa bbb"), [] { return w(QStringLiteral("aaa b")) + 1; },
                 {QStringLiteral("aaa "), QStringLiteral("bbb")}},
        WrapCase{"LongWordBrokenAtTheWidth", QStringLiteral("MMMMMMMMMM"),
                 [] { return w(QStringLiteral("MMMM")) + 1; },
                 {QStringLiteral("MMMM"), QStringLiteral("MMMM"), QStringLiteral("MM")}},
        // A character wider than the width still forms a line of its own.
        WrapCase{"ZeroWidthOneCharacterPerLine", QStringLiteral("ab c"), [] { return 0; },
                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(" "), QStringLiteral("c")}},
        WrapCase{"NegativeWidth", QStringLiteral("xy"), [] { return -5; },
                 {QStringLiteral("x"), QStringLiteral("y")}}),
    [](const ::testing::TestParamInfo<WrapCase> &info) { return std::string(info.param.name); });

TEST(QiBTextArranger, WithoutAFontNothingIsArrangedOrDrawn)
{
    TQiBTextArranger arranger;
    arranger.textLines = QStringList{QStringLiteral("kept")};
    arranger.wordWrapText(QStringLiteral("some text"), 100);
    EXPECT_EQ(arranger.textLines, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(arranger.getTextHeight(), 0);

    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage before = image.copy();
    {
        TCanvas canvas(&image);
        arranger.setColor(clRed);
        arranger.drawText(canvas, TRect(0, 0, 40, 40));
    }
    EXPECT_EQ(image, before);
}

TEST(QiBTextArranger, TextHeightIsOneLetterHeightPerLine)
{
    const TFont font = arial10();
    TQiBTextArranger arranger;
    arranger.setFont(&font);
    arranger.wordWrapText(QStringLiteral("a\r\nb\r\nc"), 1000);
    EXPECT_EQ(arranger.getTextHeight(), 3 * MeasureText(font, QStringLiteral("A")).cy);
}

class QiBDrawText : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCanvasTextAntialiasing(false);
        image = QImage(200, 100, QImage::Format_RGB32);
        image.fill(Qt::green);
        arranger.setFont(&font);
        arranger.setColor(clWhite);
    }
    void TearDown() override { SetCanvasTextAntialiasing(true); }

    // Box of the black (text) pixels; empty when there are none.
    TRect inkBox() const
    {
        TRect box(image.width(), image.height(), 0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(0, 0, 0)) {
                    box.Left = std::min(box.Left, x);
                    box.Top = std::min(box.Top, y);
                    box.Right = std::max(box.Right, x + 1);
                    box.Bottom = std::max(box.Bottom, y + 1);
                }
        return box;
    }

    void draw(const TRect &rect)
    {
        TCanvas canvas(&image);
        arranger.drawText(canvas, rect);
    }

    TFont font = arial10();
    TQiBTextArranger arranger;
    QImage image;
};

TEST_F(QiBDrawText, FillsTheRectangleAndAlignsTheLines)
{
    const TRect rect(20, 10, 180, 90);
    const int lineHeight = MeasureText(font, QStringLiteral("A")).cy;
    const int textWidth = w(QStringLiteral("MMMM"));

    struct Case {
        int halign, valign;
        int left, top; // where the text's cell starts
    };
    const Case cases[] = {
        {0, 0, 20, 10},
        {1, 1, 180 - textWidth, 90 - 2 * lineHeight},
        {2, 2, 20 + (160 - textWidth) / 2, 10 + (80 - 2 * lineHeight) / 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "halign " << c.halign << " valign " << c.valign);
        image.fill(Qt::green);
        arranger.setHalign(c.halign);
        arranger.setValign(c.valign);
        arranger.wordWrapText(QStringLiteral("MMMM\r\nMMMM"), 1000);
        draw(rect);
        // Background: the rectangle white, outside untouched.
        EXPECT_EQ(image.pixel(rect.Left, rect.Bottom - 1), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(rect.Right - 1, rect.Top), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(rect.Left - 1, rect.Top), qRgb(0, 255, 0));
        EXPECT_EQ(image.pixel(rect.Right, rect.Bottom), qRgb(0, 255, 0));
        // The ink lies within the cells of the two lines, near their edges.
        const TRect ink = inkBox();
        EXPECT_GE(ink.Left, c.left);
        EXPECT_LE(ink.Left, c.left + 3);
        EXPECT_LE(ink.Right, c.left + textWidth);
        EXPECT_GE(ink.Right, c.left + textWidth - 3);
        EXPECT_GE(ink.Top, c.top);
        EXPECT_LE(ink.Top, c.top + lineHeight / 2);
        EXPECT_LE(ink.Bottom, c.top + 2 * lineHeight);
        EXPECT_GT(ink.Bottom, c.top + lineHeight);
    }
}

TEST_F(QiBDrawText, RestoresTheCanvasState)
{
    TCanvas canvas(&image);
    canvas.Font.Name = QStringLiteral("Tahoma");
    canvas.Brush.Color = clBlue;
    canvas.Brush.Style = bsHorizontal;
    canvas.SetBkMode(OPAQUE);
    canvas.SetBkColor(clRed);
    const TFont savedFont = canvas.Font;
    const TBrush savedBrush = canvas.Brush;
    arranger.wordWrapText(QStringLiteral("a\r\nb\r\nc\r\nd"), 1000);
    arranger.drawText(canvas, TRect(0, 0, 50, 10)); // overflows: hatched too
    EXPECT_EQ(canvas.Font, savedFont);
    EXPECT_EQ(canvas.Brush, savedBrush);
    EXPECT_EQ(canvas.GetBkMode(), OPAQUE);
    EXPECT_EQ(canvas.GetBkColor(), clRed);
}

TEST_F(QiBDrawText, LinesWiderThanTheBandLeaveNoTextBoxOutside)
{
    TCanvas canvas(&image);
    // A canvas whose white brush is selected already, with a red
    // background colour set afterwards.
    canvas.Brush.Color = clWhite;
    canvas.FillRect(TRect(0, 0, 1, 1));
    canvas.SetBkColor(clRed);
    arranger.wordWrapText(QStringLiteral("MMMMMMMM"), 1000);
    arranger.drawText(canvas, TRect(0, 0, 20, 50));
    canvas.Release();
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_NE(image.pixel(x, y), qRgb(255, 0, 0)) << x << "," << y;
    EXPECT_EQ(image.pixel(100, 40), qRgb(0, 255, 0));
}

TEST_F(QiBDrawText, OverflowIsHatchedOnScreenInTheInverseColour)
{
    arranger.setColor(RGB(0x20, 0x40, 0x80));
    const auto countInverse = [&](const TRect &r) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += image.pixel(x, y) == qRgb(0xDF, 0xBF, 0x7F);
        return n;
    };
    // Fits: no hatch.
    arranger.wordWrapText(QStringLiteral("a"), 1000);
    const TRect rect(100, 0, 200, 40);
    draw(rect);
    EXPECT_EQ(countInverse(rect), 0);

    // Three lines in a band one line high: a diagonal cross over the band
    // (two pixels in each 8-pixel row of the pattern), the gaps left in the
    // background colour.
    arranger.wordWrapText(QStringLiteral("a\r\nb\r\nc"), 1000);
    const TRect band(100, 0, 200, MeasureText(font, QStringLiteral("A")).cy);
    image.fill(Qt::green);
    draw(band);
    const TRect probe(150, 0, 198, 8); // right of the text, one pattern high
    EXPECT_EQ(countInverse(probe), 2 * 48);
    EXPECT_EQ(image.pixel(199, band.Bottom), qRgb(0, 255, 0));
}

TEST_F(QiBDrawText, DrawingOnAPrinterRestoresTheCanvas)
{
    // A printer cannot be read back; this runs the paper path (no hatch)
    // with an overflowing band.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("band.pdf")));
    TCanvas canvas(&printer);
    ASSERT_TRUE(canvas.IsPrinter());
    const TBrush savedBrush = canvas.Brush;
    arranger.wordWrapText(QStringLiteral("a\r\nb\r\nc"), 1000);
    arranger.drawText(canvas, TRect(0, 0, 100, 5));
    EXPECT_EQ(canvas.Brush, savedBrush);
    canvas.Release();
}

} // namespace
