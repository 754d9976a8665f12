// The visual goodie: fills by style over the body or its slices (pixel
// probes), glyph squares, slice connectors, Assign, and the stored form with
// its reader defaults.

#include "pmxVisualGoodie.h"

#include "Graphics.h"
#include "IniFile.h"
#include "pmxCanvasVC.h"
#include "pmxMedia.h"
#include "pmxPlanKinds.h"
#include "pmxResources.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// Notes each requested rectangle or line before passing the call on, so a test can check the
// geometry that was asked for as well as the pixels that came out.
class ProbeVC : public TPMXCanvasVC {
public:
    using TPMXCanvasVC::TPMXCanvasVC;
    std::vector<TRect> stretched;
    std::vector<TRect> lines;
    void stretchGraphic(const TRect &Rect, const TGraphic *G) override
    {
        stretched.push_back(Rect);
        TPMXCanvasVC::stretchGraphic(Rect, G);
    }
    void drawLine(int x1, int y1, int x2, int y2) override
    {
        lines.push_back(TRect(x1, y1, x2, y2));
        TPMXCanvasVC::drawLine(x1, y1, x2, y2);
    }
};

class GoodieDrawing : public ::testing::Test {
protected:
    // The image is larger than the goodie's body, which leaves white rows above and below it and
    // 20 white columns on its right. Painting that spills over an edge therefore shows up as a
    // non-white pixel.
    void SetUp() override
    {
        image = QImage(120, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
        vc = std::make_unique<ProbeVC>(canvas.get());
        goodie.setRect(TRect(0, 10, 100, 30));
    }
    // The wrapper was given a raw pointer to the canvas, and the canvas one to the image, so they
    // are released in that order.
    void TearDown() override
    {
        vc.reset();
        canvas.reset();
    }
    // QRgb keeps red in the upper colour byte, while TColor keeps it in the lowest. Rebuilding the
    // value channel by channel makes it comparable with the cl constants.
    TColor at(int x, int y) const
    {
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    // The cast is unchecked: it relies on the goodie returning a drawer of exactly this class for
    // the Gantt view.
    TPMXVisualGoodieDrawer &drawer() { return *static_cast<TPMXVisualGoodieDrawer *>(goodie.getDrawer(vtGanttGraph)); }

    QImage image;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<ProbeVC> vc;
    TPMXVisualGoodie goodie;
};

TEST_F(GoodieDrawing, HatchStyleDrawsPlainSolidBody)
{
    goodie.setDrawStyle(dsDrawHatch);
    goodie.setSFColor(clGreen);
    // These two values would leave non-green pixels if the hatch style used them, which the count
    // below would catch.
    goodie.setBrushStyle(bsCross);
    goodie.setPatternColor(clRed);
    EXPECT_TRUE(drawer().Draw(*vc));
    int green = 0, other = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            (at(x, y) == clGreen ? green : other)++;
    // The body is 100 columns by 20 rows, hence 2000 pixels. Right and bottom are exclusive, so
    // column 100 and row 30 must stay white.
    EXPECT_EQ(green, 2000);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(at(100, 20), clWhite);
    EXPECT_EQ(at(50, 30), clWhite);
}

// Each slice runs through the whole gradient instead of showing its section of one gradient across
// the body. Slice 10 to 40 paints columns 10 to 39, so red is expected at 10 and blue already at
// 10 + 29 = 39.
TEST_F(GoodieDrawing, GradientPerSlice)
{
    goodie.setDrawStyle(dsDrawGradient);
    goodie.setGFStartColor(clRed);
    goodie.setGFEndColor(clBlue);
    goodie.setGFHorizontal(true);
    goodie.AddSlice(10, 40);
    goodie.AddSlice(60, 90);
    ASSERT_EQ(goodie.SlicesCount(), 2);
    EXPECT_EQ(goodie.GetSliced(1).X, 60);
    EXPECT_THROW(goodie.GetSliced(2), EListError);
    drawer().fillGoodie(*vc);
    for (int x0 : {10, 60}) {
        EXPECT_EQ(at(x0, 20), clRed) << x0;
        EXPECT_EQ(at(x0 + 29, 20), clBlue) << x0;
        EXPECT_EQ(at(x0, 10), clRed) << x0;
        EXPECT_EQ(at(x0, 9), clWhite) << x0;
        EXPECT_EQ(at(x0, 30), clWhite) << x0;
    }
    // Once there are slices, the body outside them is not painted: columns before the first, in
    // the gap from 40 to 59, and from 90 on stay white.
    for (int x : {0, 9, 40, 59, 90, 99})
        EXPECT_EQ(at(x, 20), clWhite) << x;

    goodie.ClearTimeSlices();
    EXPECT_EQ(goodie.SlicesCount(), 0);
}

TEST_F(GoodieDrawing, GlyphsAreSquaresAtTheEnds)
{
    goodie.setRect(TRect(10, 5, 110, 23)); // 18 high
    // Only the end glyph gets a picture below, yet both rectangles are expected in the record.
    TPMXPictureResource start(QStringLiteral("s")), end(QStringLiteral("e"));
    auto pic = std::make_unique<TBitmap>(4, 4);
    pic->Canvas().Brush.Color = clRed;
    pic->Canvas().FillRect(TRect(0, 0, 4, 4));
    pic->Canvas().SetPixels(0, 3, clBlack); // bottom-left: the transparent colour
    pic->Canvas().Release();
    end.setPicture(std::move(pic));
    // The resources are passed by address and must stay alive until the glyphs have been drawn.
    goodie.setStartGlyph(&start);
    goodie.setEndGlyph(&end);
    drawer().drawGlyphs(*vc);
    ASSERT_EQ(vc->stretched.size(), 2u);
    // The side of each square is the body's height, 23 - 5 = 18. The start glyph spans 10 to 28,
    // and the end glyph is flush right, from 110 - 18 = 92.
    EXPECT_EQ(vc->stretched[0], TRect(10, 5, 28, 23));
    EXPECT_EQ(vc->stretched[1], TRect(92, 5, 110, 23));
    // The test never sets this flag itself; without it the black corner would be painted instead
    // of letting the white background through.
    EXPECT_TRUE(end.Picture()->Transparent());
    EXPECT_EQ(at(92, 5), clRed);
    EXPECT_EQ(at(109, 5), clRed);
    EXPECT_EQ(at(109, 22), clRed);
    EXPECT_EQ(at(91, 5), clWhite);
    EXPECT_EQ(at(92, 22), clWhite); // the transparent corner
}

// One line is drawn per gap, from the right edge of a slice to the left edge of the next, so three
// slices give two lines. They lie at y = 30, the goodie's bottom coordinate, one row below the
// last body row.
TEST_F(GoodieDrawing, SliceConnectorsAndBrighten)
{
    drawer().drawSliceConnector(*vc, clRed, 3, psDot);
    EXPECT_TRUE(vc->lines.empty()); // fewer than two slices
    goodie.AddSlice(10, 20);
    goodie.AddSlice(30, 40);
    goodie.AddSlice(50, 60);
    drawer().drawSliceConnector(*vc, clRed, 3, psSolid);
    ASSERT_EQ(vc->lines.size(), 2u);
    EXPECT_EQ(vc->lines[0], TRect(20, 30, 30, 30));
    EXPECT_EQ(vc->lines[1], TRect(40, 30, 50, 30));
    EXPECT_EQ(at(20, 30), clRed);
    EXPECT_EQ(at(30, 30), clWhite); // end point left out
    // The red pen used for the connectors must not remain on the canvas for whatever is drawn
    // next.
    EXPECT_EQ(canvas->Pen.Color, clBlack);
    EXPECT_EQ(canvas->Pen.Style, psSolid);

    // Pattern goodies are not brightened.
    image.fill(qRgb(100, 100, 100));
    goodie.setDrawStyle(dsDrawPattern);
    drawer().brighten(*vc, TRect(0, 0, 10, 10), TColor(0x101010));
    EXPECT_EQ(at(5, 5), RGB(100, 100, 100));
    goodie.setDrawStyle(dsDrawSolid);
    // The colour is added per channel: 100 + 0x10 = 116.
    drawer().brighten(*vc, TRect(0, 0, 10, 10), TColor(0x101010));
    EXPECT_EQ(at(5, 5), RGB(116, 116, 116));
}

TEST(Goodie, AssignCopiesOnlyFillColoursAndStyle)
{
    TPMXVisualGoodie a, b;
    TPMXPictureResource glyph(QStringLiteral("g"));
    a.setDrawStyle(dsDrawBar3D);
    a.setGFStartColor(1);
    a.setGFEndColor(2);
    a.setGFHorizontal(true);
    a.setSFColor(3);
    a.setBrushStyle(bsVertical);
    a.setPatternColor(4);
    a.setStartGlyph(&glyph);
    a.AddSlice(1, 2);
    b.Assign(&a);
    EXPECT_EQ(b.drawStyle(), dsDrawBar3D);
    EXPECT_EQ(b.GFStartColor(), 1);
    EXPECT_EQ(b.GFEndColor(), 2);
    EXPECT_TRUE(b.GFHorizontal());
    EXPECT_EQ(b.SFColor(), 3);
    // From here on the target keeps the values of a fresh goodie, although the source had others.
    EXPECT_EQ(b.brushStyle(), bsSolid);
    EXPECT_EQ(b.patternColor(), 0);
    EXPECT_EQ(b.startGlyph(), nullptr);
    EXPECT_EQ(b.SlicesCount(), 0);
    // Assign accepts the base class, so a wrong kind of source is only detected at run time.
    TPMXGanttObject other;
    EXPECT_THROW(b.Assign(&other), EInvalidCast);
}

class GoodieStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedCwd = QDir::currentPath();
        path = dir.filePath(QStringLiteral("plan.ini"));
    }
    // The working directory is process-wide. It is put back before the temporary folder is
    // destroyed.
    void TearDown() override { QDir::setCurrent(savedCwd); }
    // Reads the file anew each time and gives null if the object is of another kind. Media and
    // factory are replaced on every call, so a pointer from an earlier call should no longer be
    // used.
    TPMXVisualGoodie *load()
    {
        media = std::make_unique<TPMXINIFIle>(path);
        factory = std::make_unique<TPMXEntityFactory>(pmxPlanKinds());
        return dynamic_cast<TPMXVisualGoodie *>(factory->loadObject(QStringLiteral("G"), *media, nullptr));
    }

    QTemporaryDir dir;
    QString savedCwd, path;
    std::unique_ptr<TPMXINIFIle> media;
    std::unique_ptr<TPMXEntityFactory> factory;
};

TEST_F(GoodieStorage, KeysAndRoundTrip)
{
    // Draw style, fill colours, direction and brush style all differ from the reader defaults
    // tested below, so a key that is not read back cannot go unnoticed.
    TPMXVisualGoodie g;
    g.setDrawStyle(dsDrawPattern);
    g.setGFStartColor(clRed);
    g.setGFEndColor(clLime);
    g.setSFColor(clYellow);
    g.setPatternColor(clNavy);
    g.setStartGlyphTranspColor(clFuchsia);
    g.setEndGlyphTranspColor(clAqua);
    g.setGFHorizontal(false);
    g.setBrushStyle(bsFDiagonal);
    g.AddSlice(1, 5);
    {
        TPMXINIFIle out(path);
        TPMXEntityFactory fac{pmxPlanKinds()};
        out.beginSave();
        g.doSave(QStringLiteral("G"), out, fac);
        // Key names and their order are compared exactly. The spelling "patterm fill style"
        // belongs to the stored form and must match between writer and reader.
        EXPECT_EQ(out.ini().ReadSection(QStringLiteral("G")),
                  (QStringList{"typeID", "draw style", "gradient fill start color", "gradient fill end color",
                               "solid fill color", "pattern color", "start glyph transparent color",
                               "end glyph transparent color", "gradient fill horizontal", "patterm fill style"}));
        out.flush();
    }
    TPMXVisualGoodie *back = load();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->drawStyle(), dsDrawPattern);
    EXPECT_EQ(back->GFStartColor(), clRed);
    EXPECT_EQ(back->GFEndColor(), clLime);
    EXPECT_EQ(back->SFColor(), clYellow);
    EXPECT_EQ(back->patternColor(), clNavy);
    EXPECT_EQ(back->startGlyphTranspColor(), clFuchsia);
    EXPECT_EQ(back->endGlyphTranspColor(), clAqua);
    EXPECT_FALSE(back->GFHorizontal());
    EXPECT_EQ(back->brushStyle(), bsFDiagonal);
    EXPECT_EQ(back->SlicesCount(), 0); // not stored
    EXPECT_NE(back->getDrawer(vtGanttGraph), nullptr);
}

TEST_F(GoodieStorage, ReaderDefaultsAndBadOrdinals)
{
    {
        TIniFile ini(path);
        ini.WriteString("G", "typeID", "Visual Goodie");
        ini.UpdateFile();
    }
    TPMXVisualGoodie *g = load();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->drawStyle(), dsDrawSolid);
    EXPECT_EQ(g->GFStartColor(), TColor(0xFF0000));
    EXPECT_EQ(g->GFEndColor(), TColor(0x800080));
    EXPECT_EQ(g->SFColor(), TColor(0xFF0000));
    EXPECT_EQ(g->patternColor(), TColor(0xFF0000));
    EXPECT_TRUE(g->GFHorizontal());
    // A goodie built in code starts with bsSolid, as the Assign test shows, so loading without
    // this key is not the same as constructing one.
    EXPECT_EQ(g->brushStyle(), bsDiagCross);
    EXPECT_EQ(g->startGlyph(), nullptr);

    {
        TIniFile ini(path);
        // One ordinal lies above its range and one below. Both must fall back to the reader
        // default instead of being cast to the enum.
        ini.WriteString("G", "draw style", "99");
        ini.WriteString("G", "patterm fill style", "-3");
        ini.UpdateFile();
    }
    g = load();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->drawStyle(), dsDrawSolid);
    EXPECT_EQ(g->brushStyle(), bsDiagCross);
}

} // namespace
