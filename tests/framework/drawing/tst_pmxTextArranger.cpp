// The text arranger: the word wrap as a table of cases (widths are taken
// from the measuring font, so the cases hold on any font set), and where
// drawText places lines, the picture and the background.

#include "pmxTextArranger.h"

#include "Graphics.h"
#include "pmxCanvasVC.h"
#include "pmxTextSettings.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace tarveno;

// Readable failure output for texts.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Has to equal the font a fresh TPMXTextSettings starts with, since the tests below never set one
// and compare the arranger's results with widths measured here.
TFont arial9()
{
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.SetSize(9);
    f.Color = clBlack;
    return f;
}

int w(const QString &s)
{
    return MeasureText(arial9(), s).cx;
}

struct WrapCase {
    const char *name;
    QString text;
    std::function<int()> width; // evaluated after the fonts are installed
    int imageWidth;             // 0: no picture
    QStringList lines;
};

class WordWrap : public ::testing::TestWithParam<WrapCase> {};

// The height must be the number of lines times the height of "A", whatever letters a line holds.
// Text without lines therefore has height 0.
TEST_P(WordWrap, Lines)
{
    const WrapCase &c = GetParam();
    TPMXTextSettings ts;
    TPMXTextArranger arranger(&ts);
    // Built in all cases but handed over only when the width is above 0, so imageWidth 0 means
    // that the arranger has no picture at all.
    TBitmap image(c.imageWidth, 10);
    if (c.imageWidth > 0)
        arranger.setImage(&image);
    arranger.wordWrapText(c.text, c.width(), true);
    EXPECT_EQ(arranger.textLines, c.lines);
    EXPECT_EQ(arranger.fitHeight(), int(c.lines.size()) * MeasureText(arial9(), QStringLiteral("A")).cy);
}

// Widths are a measured text plus one pixel, so that text fits and the next letter does not. A
// line break ends a line, and an empty line is kept as one blank: "a", two breaks, "b" gives "a",
// " ", "b". A break at the very end adds no line. The closing lambda turns the case name into the
// test name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordWrap,
    ::testing::Values(
        // Holds "abc " but not one letter more: the blank stays at the end.
        WrapCase{"TwoWordsAtBlank", QStringLiteral("abc def"), [] { return w(QStringLiteral("abc ")) + 1; }, 0,
                 {QStringLiteral("abc "), QStringLiteral("def")}},
        WrapCase{"Fits", QStringLiteral("abc def"), [] { return w(QStringLiteral("abc def")) + 1; }, 0,
                 {QStringLiteral("abc def")}},
        // A word longer than the width is cut where the next letter no
        // longer fits; the rest starts the next line.
        WrapCase{"LongWordCut", QStringLiteral("abcdefgh"), [] { return w(QStringLiteral("abcd")) + 1; }, 0,
                 {QStringLiteral("abcd"), QStringLiteral("efgh")}},
        // The last blank before the cut wins.
        WrapCase{"LastBlankWins", QStringLiteral("a b cdef"), [] { return w(QStringLiteral("a b cde")) + 1; }, 0,
                 {QStringLiteral("a b "), QStringLiteral("cdef")}},
        WrapCase{"TwoBreaks", QStringLiteral("a") + CRLF + CRLF + QStringLiteral("b"), [] { return 500; }, 0,
                 {QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("b")}},
        WrapCase{"LeadingBreak", CRLF + QStringLiteral("abc"), [] { return 500; }, 0,
                 {QStringLiteral(" "), QStringLiteral("abc")}},
        WrapCase{"TrailingBreak", QStringLiteral("abc") + CRLF, [] { return 500; }, 0, {QStringLiteral("abc")}},
        WrapCase{"Empty", QString(), [] { return 500; }, 0, {}},
        // One character wider than the box forms a line of its own; the
        // wrap always ends.
        WrapCase{"CharWiderThanBox", QStringLiteral("WWW"), [] { return 1; }, 0,
                 {QStringLiteral("W"), QStringLiteral("W"), QStringLiteral("W")}},
        WrapCase{"ZeroWidth", QStringLiteral("ab c"), [] { return 0; }, 0,
                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(" "), QStringLiteral("c")}},
        WrapCase{"NegativeWidth", QStringLiteral("xy"), [] { return -40; }, 0,
                 {QStringLiteral("x"), QStringLiteral("y")}},
        // A 16-pixel picture indents only the first line, by 21 pixels.
        WrapCase{"ImageIndentsFirstLine", QStringLiteral("abc def"),
                 [] { return 21 + w(QStringLiteral("abc ")) + 1; }, 16,
                 {QStringLiteral("abc "), QStringLiteral("def")}},
        WrapCase{"ImageSparesLaterLines", QStringLiteral("a") + CRLF + QStringLiteral("WWWW"),
                 [] { return w(QStringLiteral("WWWW")) + 1; }, 16,
                 {QStringLiteral("a"), QStringLiteral("WWWW")}},
        WrapCase{"ImageIndentAfterLeadingBreak", CRLF + QStringLiteral("abc def"),
                 [] { return 21 + w(QStringLiteral("abc ")) + 1; }, 16,
                 {QStringLiteral(" "), QStringLiteral("abc "), QStringLiteral("def")}},
        // The image wider than the box: the first line still takes a letter.
        WrapCase{"ImageWiderThanBox", QStringLiteral("ab"), [] { return 10; }, 16,
                 {QStringLiteral("a"), QStringLiteral("b")}}),
    [](const ::testing::TestParamInfo<WrapCase> &info) { return std::string(info.param.name); });

// Without wrapping, the width of 1 has no effect and only a leading break is split off; the later
// break stays inside the second line. Empty text gives one empty line here, while the wrapping
// mode gives none.
TEST(WordWrapNoWrap, RestIsOneLine)
{
    TPMXTextSettings ts;
    TPMXTextArranger arranger(&ts);
    arranger.wordWrapText(CRLF + QStringLiteral("ab") + CRLF + QStringLiteral("cd"), 1, false);
    EXPECT_EQ(arranger.textLines, (QStringList{QStringLiteral(" "), QStringLiteral("ab") + CRLF + QStringLiteral("cd")}));
    arranger.wordWrapText(QString(), 1, false);
    EXPECT_EQ(arranger.textLines, QStringList{QString()});
}

// An IPMXTextSettings without a font.
class NoFontSettings : public TPMXTextSettings {
public:
    TFont *GetFont() override { return nullptr; }
};

TEST(WordWrapNoFont, WrapChangesNothingAndMeasuresZero)
{
    TPMXTextSettings ts;
    TPMXTextArranger arranger(&ts);
    // Fills the lines with a known value first, so that the second call, made without a font, can
    // be seen to leave them as they were.
    arranger.wordWrapText(QStringLiteral("abc"), 500, true);
    NoFontSettings none;
    arranger.setTextSettings(&none);
    arranger.wordWrapText(QStringLiteral("x y z"), 1, true);
    EXPECT_EQ(arranger.textLines, QStringList{QStringLiteral("abc")});
    EXPECT_EQ(arranger.getTextHeight(), 0);
    EXPECT_EQ(arranger.getTextWidth(QStringLiteral("abc")), 0);

    // Null settings are accepted too: the wrap returns without creating any line.
    TPMXTextArranger nothing(nullptr);
    nothing.wordWrapText(QStringLiteral("abc"), 1, true);
    EXPECT_TRUE(nothing.textLines.isEmpty());
}

TEST(TextMeasures, WidthsAndHeight)
{
    TPMXTextSettings ts;
    TPMXTextArranger arranger(&ts);
    EXPECT_EQ(arranger.getTextWidthMAX(), -1);
    // The arranger measures with a "W" put in front of the text, so its widths are larger than the
    // bare text by about one wide letter. The maximum below is built the same way.
    EXPECT_EQ(arranger.getTextWidth(QStringLiteral("ab")), w(QStringLiteral("Wab")));
    // The widest line stands in the middle, so taking the first or the last line as the maximum
    // would fail.
    arranger.wordWrapText(QStringLiteral("i") + CRLF + QStringLiteral("mmmm") + CRLF + QStringLiteral("ii"), 500, true);
    EXPECT_EQ(arranger.getTextWidthMAX(), w(QStringLiteral("Wmmmm")));
    EXPECT_EQ(arranger.getTextHeight(), 3 * MeasureText(arial9(), QStringLiteral("A")).cy);
}

// ---------------------------------------------------------------------------
// Drawing

// A canvas context that also records where text and pictures went.
class ProbeVC : public TPMXCanvasVC {
public:
    using TPMXCanvasVC::TPMXCanvasVC;
    struct Text {
        int x, y;
        QString text;
    };
    std::vector<Text> texts;
    std::vector<TPoint> graphics;
    std::vector<std::pair<TRect, TColor>> fills;
    TColor fontColor = clNone;

    // Records the call and then passes it on, as the other overrides do. The tests can check exact
    // positions from the lists and also look at the pixels that were really drawn.
    void textOutOriented(int x, int y, const QString &text, int angle) override
    {
        texts.push_back({x, y, text});
        TPMXCanvasVC::textOutOriented(x, y, text, angle);
    }
    void drawGraphic(int x, int y, const TGraphic *G) override
    {
        graphics.push_back(TPoint{x, y});
        TPMXCanvasVC::drawGraphic(x, y, G);
    }
    void FillArea(const TRect &area, TColor color, TBrushStyle style) override
    {
        fills.emplace_back(area, color);
        TPMXCanvasVC::FillArea(area, color, style);
    }
    void setFont(const QString &name, int size, TColor color, bool b, bool i, bool u, int height) override
    {
        fontColor = color;
        TPMXCanvasVC::setFont(name, size, color, b, i, u, height);
    }
};

class DrawText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Smoothed glyph edges would mix text and background colours and make exact pixel checks
        // depend on the font. The setting is global, so TearDown switches it on again.
        SetCanvasTextAntialiasing(false);
        image = QImage(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
        vc = std::make_unique<ProbeVC>(canvas.get());
        ts.SetColor(clYellow);
    }
    // Taken down in reverse order of use: the context draws on the canvas, and the canvas paints
    // into image.
    void TearDown() override
    {
        vc.reset();
        canvas.reset();
        SetCanvasTextAntialiasing(true);
    }
    TColor at(int x, int y) const
    {
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }

    // Declared before the canvas that paints into it, so it is also destroyed after it.
    QImage image;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<ProbeVC> vc;
    TPMXTextSettings ts;
};

TEST_F(DrawText, AlignmentOffsets)
{
    const TRect R(10, 20, 110, 80); // 100 x 60
    const int lh = MeasureText(arial9(), QStringLiteral("A")).cy;
    const int w1 = w(QStringLiteral("ab")), w2 = w(QStringLiteral("cdef"));
    // Horizontal 1 is right and 2 is centred; vertical 1 is bottom and 2 is centred. With a line
    // height of 15, two lines take 30 of the 60 pixels, so y is 20 at the top, 50 at the bottom
    // and 35 in the middle. Each line is aligned by its own width, hence x1 and x2.
    struct Case {
        int halign, valign;
        int x1, x2, y;
    } cases[] = {
        {0, 0, 10, 10, 20},
        {1, 1, 10 + 100 - w1, 10 + 100 - w2, 20 + 60 - 2 * lh},
        {2, 2, 10 + (100 - w1) / 2, 10 + (100 - w2) / 2, 20 + (60 - 2 * lh) / 2},
        {7, -1, 10, 10, 20}, // other values align like 0
    };
    for (const Case &c : cases) {
        ts.SetHAlign(c.halign);
        ts.SetVAlign(c.valign);
        TPMXTextArranger arranger(&ts);
        arranger.wordWrapText(QStringLiteral("ab") + CRLF + QStringLiteral("cdef"), 500, true);
        // Empties the record so that entries 0 and 1 are the two lines of this case.
        vc->texts.clear();
        arranger.drawText(*vc, R, false, clDefault);
        ASSERT_EQ(vc->texts.size(), 2u);
        EXPECT_EQ(vc->texts[0].x, c.x1) << c.halign;
        EXPECT_EQ(vc->texts[1].x, c.x2) << c.halign;
        EXPECT_EQ(vc->texts[0].y, c.y) << c.valign;
        EXPECT_EQ(vc->texts[1].y, c.y + lh) << c.valign;
    }
}

TEST_F(DrawText, PictureBeforeFirstLineOnly)
{
    TBitmap picture(16, 8);
    // Switched on only to show that drawText turns it off on the caller's own picture, as the last
    // check expects.
    picture.SetTransparent(true);
    ts.SetHAlign(2);
    TPMXTextArranger arranger(&ts);
    arranger.setImage(&picture);
    arranger.wordWrapText(QStringLiteral("ab") + CRLF + QStringLiteral("ab"), 500, true);
    arranger.drawText(*vc, TRect(0, 0, 100, 40), false, clDefault);
    // The picture takes 21 pixels, its 16 plus a gap of 5, and is centred together with the first
    // line. For a text 19 wide, the picture starts at (100 - 19 - 21) / 2 = 30 and the text at 51,
    // while the second line, without a picture, starts at 40.
    const int hoff = (100 - w(QStringLiteral("ab")) - 21) / 2;
    ASSERT_EQ(vc->texts.size(), 2u);
    EXPECT_EQ(vc->texts[0].x, hoff + 21);
    EXPECT_EQ(vc->texts[1].x, (100 - w(QStringLiteral("ab"))) / 2);
    ASSERT_EQ(vc->graphics.size(), 1u);
    EXPECT_EQ(vc->graphics[0].X, hoff);
    EXPECT_FALSE(picture.Transparent());
}

TEST_F(DrawText, BackgroundAndColour)
{
    TPMXTextArranger arranger(&ts);
    arranger.wordWrapText(QStringLiteral("ab"), 500, true);
    const TRect R(0, 0, 50, 20);

    // clDefault keeps the colour of the settings' font, black here, while another colour replaces
    // it, as the red calls below show.
    arranger.drawText(*vc, R, true, clDefault);
    ASSERT_EQ(vc->fills.size(), 1u);
    EXPECT_EQ(vc->fills[0].second, clYellow);
    EXPECT_EQ(vc->fontColor, clBlack);
    EXPECT_EQ(at(49, 19), clYellow);

    ts.SetTransparent(true);
    arranger.drawText(*vc, R, true, clRed);
    arranger.drawText(*vc, R, false, clRed);
    // Still the one fill from the first call: transparent settings suppress the background even
    // when the caller asks for it.
    EXPECT_EQ(vc->fills.size(), 1u);
    EXPECT_EQ(vc->fontColor, clRed);

    // No box behind the text: the text's own cell keeps the background.
    image.fill(Qt::white);
    ts.SetTransparent(false);
    arranger.drawText(*vc, R, false, clDefault);
    EXPECT_EQ(at(0, 0), clWhite);
}

TEST_F(DrawText, FocusedGradientAndOutline)
{
    TPMXTextArranger arranger(&ts);
    arranger.wordWrapText(QStringLiteral("ab"), 500, true);
    arranger.drawTextwhileFocused(*vc, TRect(0, 0, 60, 30), clRed, clBlue);
    EXPECT_EQ(at(0, 10), clBlack);  // outline
    EXPECT_EQ(at(1, 29), clBlack);
    // The blend runs over 59 steps for 60 columns. Column 1 has 255 / 59, about 4, of blue and 251
    // of red, and column 58 mirrors it. Row 28 is the last one above the bottom outline, so these
    // pixels are pure gradient.
    EXPECT_EQ(at(1, 28), RGB(251, 0, 4)); // the gradient's second column
    EXPECT_EQ(at(58, 28), RGB(4, 0, 251));
    // The gradient takes the place of the settings' yellow box, so FillArea must not be called
    // although the settings are not transparent.
    EXPECT_TRUE(vc->fills.empty());
    EXPECT_EQ(vc->fontColor, clBlack);
}

} // namespace
