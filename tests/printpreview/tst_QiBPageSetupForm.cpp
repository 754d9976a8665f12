// Header and footer boxes: autotext expansion, picture placement (pixel
// probes on an image), picture loading and its confinement, and the boxes
// drawn into a header band.

#include "QiBPageSetupForm.h"

#include "DateTime.h"
#include "PrintFixture.h"
#include "QiBCommonDefs.h"
#include "pmxLocalization.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

const TDateTime kNow = EncodeDate(2026, 3, 2) + EncodeTime(14, 30, 0, 0);

class Autotext : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateDefaultRessources_GER();
        SetClock([] { return kNow; });
    }
    void TearDown() override { SetClock({}); }
};

TEST_F(Autotext, TokensExpandPerPageAndUnknownTextStaysAsWritten)
{
    const QString date = FormatDateTime(QStringLiteral("ddddd"), kNow);
    const QString time = FormatDateTime(QStringLiteral("t"), kNow);
    struct Case {
        QString text;
        int page, count;
        QString expected;
    } cases[] = {
        {QStringLiteral("[Seite#von#]"), 3, 7, QStringLiteral("Seite 3 von 7")},
        {QStringLiteral("Seite [Seite] von [Seiten]"), 2, 5, QStringLiteral("Seite 2 von 5")},
        {QStringLiteral("[Datum]"), 1, 1, date},
        {QStringLiteral("[Zeit]"), 1, 1, time},
        {QStringLiteral("[DatumZeit]"), 1, 1, date + QLatin1Char(' ') + time},
        {QStringLiteral("[datum]"), 1, 1, QStringLiteral("[datum]")},
        {QStringLiteral("[Foo] [Seite]"), 4, 9, QStringLiteral("[Foo] 4")},
        {QStringLiteral("Ende [Seite"), 4, 9, QStringLiteral("Ende [Seite")},
        {QStringLiteral("a]b[Seiten]"), 1, 12, QStringLiteral("a]b12")},
        {QStringLiteral("[[Seite]]"), 6, 9, QStringLiteral("[6]")},
        {QString(), 1, 1, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQiBPageSetupForm::HdrFtrExtractText(c.text, c.page, c.count), c.expected) << c.text.toStdString();
}

TEST_F(Autotext, KeyWordIndexMatchesExactly)
{
    EXPECT_EQ(TQiBPageSetupForm::HdrFtrKeyWordIndex(QStringLiteral("[Zeit]")), 1);
    EXPECT_EQ(TQiBPageSetupForm::HdrFtrKeyWordIndex(QStringLiteral("[Seite#von#]")), 4);
    EXPECT_EQ(TQiBPageSetupForm::HdrFtrKeyWordIndex(QStringLiteral("[Seite]")), 6);
    EXPECT_EQ(TQiBPageSetupForm::HdrFtrKeyWordIndex(QStringLiteral("[SEITE]")), -1);
    EXPECT_EQ(TQiBPageSetupForm::HdrFtrKeyWordIndex(QStringLiteral("Seite")), -1);
}

TEST_F(Autotext, EnglishAndFrenchPageOfPages)
{
    CreateDefaultRessources_ENG();
    EXPECT_EQ(TQiBPageSetupForm::HdrFtrExtractText(QStringLiteral("[Seite#von#]"), 3, 7), QStringLiteral("Page 3 of 7"));
    CreateDefaultRessources_FRA();
    EXPECT_EQ(TQiBPageSetupForm::HdrFtrExtractText(QStringLiteral("[Seite#von#]"), 3, 7), QStringLiteral("Page 3 de 7"));
}

// ---- picture placement --------------------------------------------------------

std::unique_ptr<TBitmap> redBitmap(int w, int h)
{
    auto b = std::make_unique<TBitmap>(w, h, pf24bit);
    b->Canvas().Brush.Color = clRed;
    b->Canvas().FillRect(TRect(0, 0, w, h));
    b->Canvas().Release();
    return b;
}

// The bounding box of the red pixels, and how many there are.
struct Found {
    TRect box;
    int count = 0;
};
Found findRed(const QImage &img)
{
    Found f;
    f.box = TRect(img.width(), img.height(), 0, 0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == qRgb(255, 0, 0)) {
                ++f.count;
                f.box.Left = std::min(f.box.Left, x);
                f.box.Top = std::min(f.box.Top, y);
                f.box.Right = std::max(f.box.Right, x + 1);
                f.box.Bottom = std::max(f.box.Bottom, y + 1);
            }
    return f;
}

QImage place(const TGraphic *g, const TRect &box, int style, int valign, int halign, bool keep)
{
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(qRgb(128, 128, 128));
    {
        TCanvas canvas(&img);
        TQiBPageSetupForm::putImage(canvas, g, box, style, valign, halign, keep);
    }
    return img;
}

TEST(PutImage, PlacesAsTheStyleSays)
{
    struct Case {
        const char *what;
        int bw, bh;
        TRect box;
        int style, valign, halign;
        bool keep;
        TRect expected;
    } cases[] = {
        {"aligned right and bottom", 100, 50, TRect(0, 0, 186, 88), 1, 1, 1, false, TRect(86, 38, 186, 88)},
        {"aligned left and top", 100, 50, TRect(10, 10, 196, 98), 1, 0, 0, false, TRect(10, 10, 110, 60)},
        {"aligned centred", 100, 50, TRect(0, 0, 186, 88), 1, 2, 2, false, TRect(43, 19, 143, 69)},
        {"wider than the box, centred: cut equally", 240, 50, TRect(20, 0, 220, 88), 1, 0, 2, false,
         TRect(20, 0, 220, 50)},
        {"wider than the box, left: cut at the right", 240, 50, TRect(20, 0, 220, 88), 1, 0, 0, false,
         TRect(20, 0, 220, 50)},
        {"stretched keeping the aspect: centred vertically", 200, 100, TRect(0, 0, 100, 100), 0, 0, 0, true,
         TRect(0, 25, 100, 75)},
        {"stretched keeping the aspect: right", 50, 100, TRect(0, 0, 100, 100), 0, 0, 1, true,
         TRect(50, 0, 100, 100)},
        {"stretched keeping the aspect: centred across", 50, 100, TRect(0, 0, 100, 100), 0, 0, 2, true,
         TRect(25, 0, 75, 100)},
        {"stretched over the box", 20, 10, TRect(5, 5, 105, 65), 0, 0, 0, false, TRect(5, 5, 105, 65)},
        {"tiled and cut", 40, 40, TRect(0, 0, 100, 60), 2, 0, 0, false, TRect(0, 0, 100, 60)},
    };
    for (const Case &c : cases) {
        auto b = redBitmap(c.bw, c.bh);
        const QImage img = place(b.get(), c.box, c.style, c.valign, c.halign, c.keep);
        const Found f = findRed(img);
        EXPECT_EQ(f.box, c.expected) << c.what;
        EXPECT_EQ(f.count, c.expected.Width() * c.expected.Height()) << c.what;
        // Outside the box the image is untouched.
        EXPECT_EQ(img.pixel(299, 199), qRgb(128, 128, 128)) << c.what;
    }
}

TEST(PutImage, TilesRowsAndColumnsFromTheCorner)
{
    // A tile with a marker pixel in its top-left corner shows where each
    // tile starts: three columns of two rows.
    auto b = redBitmap(40, 40);
    b->Canvas().SetPixels(0, 0, clBlue);
    b->Canvas().Release();
    const QImage img = place(b.get(), TRect(0, 0, 100, 60), 2, 0, 0, false);
    int markers = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            if (img.pixel(x, y) == qRgb(0, 0, 255)) {
                ++markers;
                EXPECT_TRUE(x % 40 == 0 && y % 40 == 0) << x << "," << y;
            }
    EXPECT_EQ(markers, 6);
    EXPECT_EQ(img.pixel(99, 59), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(100, 59), qRgb(128, 128, 128));
}

TEST(PutImage, WithoutAPictureTheBoxIsWhite)
{
    const QImage img = place(nullptr, TRect(10, 10, 50, 50), 1, 0, 0, false);
    EXPECT_EQ(img.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(49, 49), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(50, 50), qRgb(128, 128, 128));
    TBitmap empty;
    EXPECT_EQ(place(&empty, TRect(10, 10, 50, 50), 0, 0, 0, true).pixel(20, 20), qRgb(255, 255, 255));
}

// ---- loading pictures ---------------------------------------------------------

TEST(SetGraphic, KindFromTheExtensionAndConfinedToTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    redBitmap(8, 4)->SaveToFile(dir.filePath(QStringLiteral("logo.bmp")));
    redBitmap(8, 4)->SaveToFile(dir.filePath(QStringLiteral("sub/inner.bmp")));
    QImage(6, 3, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("photo.JPG")), "JPEG");
    QFile(dir.filePath(QStringLiteral("broken.bmp"))).open(QIODevice::WriteOnly);
    const QString saved = QiBCommonDefs::LogFile;
    QiBCommonDefs::LogFile = dir.filePath(QStringLiteral("print.log"));

    struct Case {
        QString name;
        bool made;   // a picture object at all
        int width;   // 0: empty
    } cases[] = {
        {QStringLiteral("logo.bmp"), true, 8},
        {dir.filePath(QStringLiteral("logo.bmp")), true, 8},
        {QStringLiteral("photo.JPG"), true, 6},
        {QStringLiteral("missing.jpeg"), true, 0},
        {QStringLiteral("broken.bmp"), true, 0},
        {QStringLiteral("../logo.bmp"), true, 0},
        {QStringLiteral("sub/inner.bmp"), true, 0},
        {QStringLiteral("/etc/passwd.bmp"), true, 0},
        {QStringLiteral("logo.png"), false, 0},
        {QString(), false, 0},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<TGraphic> g = TQiBPageSetupForm::setGraphic(c.name, dir.path());
        EXPECT_EQ(g != nullptr, c.made) << c.name.toStdString();
        if (g) {
            EXPECT_EQ(g->Width(), c.width) << c.name.toStdString();
        }
    }
    QFile log(QiBCommonDefs::LogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("missing.jpeg"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("../logo.bmp"))) << text.toStdString();
    QiBCommonDefs::LogFile = saved;
}

// ---- the boxes from the options -------------------------------------------------

TEST(HdrFtrBoxes, ReadFromTheOptionsAndDrawnInThirds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    redBitmap(30, 20)->SaveToFile(dir.filePath(QStringLiteral("logo.bmp")));
    PrintFixture f;
    TQiBPrintOptions &o = f.pp->PrintOptions();
    o.SetCurrentDir(dir.path());
    // Footer: a picture on the right, aligned right and bottom; text boxes
    // with coloured backgrounds left and middle.
    o.HdrFtrOptions[4].color = clBlue;
    o.HdrFtrOptions[4].contents = QStringLiteral("[Seite]");
    o.HdrFtrOptions[5].color = clLime;
    o.HdrFtrOptions[6].isImage = true;
    o.HdrFtrOptions[6].imageFile = QStringLiteral("logo.bmp");
    o.HdrFtrOptions[6].imageStyle = 1;
    o.HdrFtrOptions[6].halign = 1;
    o.HdrFtrOptions[6].valign = 1;
    TQiBPageSetupForm form(f.pp.get());
    form.readPrintOptions();
    EXPECT_GT(o.PageWidth(), 0);
    EXPECT_EQ(form.pageWidth, o.PageWidth());
    ASSERT_TRUE(form.HdrFtrGraphics[6]);
    EXPECT_EQ(form.HdrFtrGraphics[6]->Width(), 30);
    EXPECT_EQ(form.HdrFtrTextContents[4], QStringLiteral("[Seite]"));

    QImage img(600, 40, QImage::Format_RGB32);
    img.fill(qRgb(128, 128, 128));
    {
        TCanvas canvas(&img);
        form.HdrFtrDisplayOn(canvas, TRect(0, 0, 600, 40), false, 2, 5);
    }
    EXPECT_EQ(img.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(199, 39), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(200, 1), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(399, 39), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(400, 1), qRgb(255, 255, 255));
    const Found logo = findRed(img);
    EXPECT_EQ(logo.box, TRect(570, 20, 600, 40));

    // Written back unchanged.
    form.HdrFtrTextContents[5] = QStringLiteral("a\nb");
    form.writePrintOptions();
    EXPECT_EQ(o.HdrFtrOptions[5].contents, QStringLiteral("a\r\nb"));
    EXPECT_EQ(o.HdrFtrOptions[6].imageFile, QStringLiteral("logo.bmp"));
    EXPECT_EQ(o.HdrFtrOptions[4].color, clBlue);
}

} // namespace
