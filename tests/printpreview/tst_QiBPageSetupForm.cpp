// Header and footer boxes: autotext expansion, picture placement (pixel
// probes on an image), picture loading and its confinement, and the boxes
// drawn into a header band. The dialog's pages answered with clicks and
// keys: the margin limits, one week per page, the repeated columns, OK
// writing every page and Cancel changing nothing, neither the options nor
// the printer, and the header and footer boxes' editing.

#include "QiBPageSetupForm.h"

#include "DateTime.h"
#include "DialogDriver.h"
#include "IniFile.h"
#include "PrintFixture.h"
#include "QiBCommonDefs.h"
#include "QiBGraphPreview.h"
#include "RecordingMessageService.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxLocalization.h"
#include "pmxSpin.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "TestClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <ostream>

using namespace tarveno;

// Lives in the global namespace so that GoogleTest finds it by argument-dependent lookup on
// QString. Without it a failing comparison would not show the strings as quoted text.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// One fixed moment for the expected strings and for the clock the code reads, so the date and time
// tokens cannot differ between the two, even across midnight.
const TDateTime kNow = EncodeDate(2026, 3, 2) + EncodeTime(14, 30, 0, 0);

// Loads the German texts and stops the clock at kNow before each of its tests. Language and clock
// are global to the process, so a test may switch them and the next one still starts from German.
class Autotext : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateDefaultRessources_GER();
        SetClock([] { return kNow; });
    }
    // Takes the fixed clock away again, because tests that follow in the same process would
    // otherwise still read kNow.
    void TearDown() override { UseTestClock(); }
};

TEST_F(Autotext, TokensExpandPerPageAndUnknownTextStaysAsWritten)
{
    // Formatted with the same routine and the German settings loaded in SetUp, so the test checks
    // the token's expansion without spelling out a date layout.
    const QString date = FormatDateTime(QStringLiteral("ddddd"), kNow);
    const QString time = FormatDateTime(QStringLiteral("t"), kNow);
    // The rows cover replacement and its limits. Tokens match by exact case, so "[datum]" stays. A
    // bracket that is never closed stays as text, a stray "]" does no harm, and in "[[Seite]]" the
    // inner token is replaced while the outer pair remains, which gives "[6]" on page 6.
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

// The index counts a token with its brackets. Another case ("[SEITE]") or a missing pair of
// brackets ("Seite") gives -1. Existing indices must not move: the token buttons of the dialog
// insert in the same order.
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
    // The token keeps its German spelling in every language tested here. Loading other resources
    // changes just the words it expands to, so a stored "[Seite#von#]" follows the language at the
    // time of expansion.
    CreateDefaultRessources_ENG();
    EXPECT_EQ(TQiBPageSetupForm::HdrFtrExtractText(QStringLiteral("[Seite#von#]"), 3, 7), QStringLiteral("Page 3 of 7"));
    CreateDefaultRessources_FRA();
    EXPECT_EQ(TQiBPageSetupForm::HdrFtrExtractText(QStringLiteral("[Seite#von#]"), 3, 7), QStringLiteral("Page 3 de 7"));
}

// ---- picture placement --------------------------------------------------------

std::unique_ptr<TBitmap> redBitmap(int w, int h)
{
    // 24 bits without alpha, so the red arrives as exactly qRgb(255, 0, 0), the value findRed
    // compares with.
    auto b = std::make_unique<TBitmap>(w, h, pf24bit);
    b->Canvas().Brush.Color = clRed;
    b->Canvas().FillRect(TRect(0, 0, w, h));
    // Finishes the drawing on the bitmap's canvas before the bitmap is handed on to be copied or
    // saved.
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
    // The box starts inside out, with left and top at the far edges and right and bottom at 0, so
    // the first red pixel sets all four sides. An image without red keeps this inverted box and a
    // count of 0.
    f.box = TRect(img.width(), img.height(), 0, 0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == qRgb(255, 0, 0)) {
                ++f.count;
                f.box.Left = std::min(f.box.Left, x);
                f.box.Top = std::min(f.box.Top, y);
                // Right and bottom are exclusive, as in the rectangles given to putImage. A single
                // red pixel at (4, 2) gives the box (4, 2, 5, 3).
                f.box.Right = std::max(f.box.Right, x + 1);
                f.box.Bottom = std::max(f.box.Bottom, y + 1);
            }
    return f;
}

// Draws one picture with putImage on a grey sheet of 300 by 200 and returns the sheet. Grey is
// neither the red of the pictures nor the white of an empty box, so untouched pixels can be told
// from both.
QImage place(const TGraphic *g, const TRect &box, int style, int valign, int halign, bool keep)
{
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(qRgb(128, 128, 128));
    {
        // The inner block ends the canvas before the image is returned, so no painter is still
        // open on it.
        TCanvas canvas(&img);
        TQiBPageSetupForm::putImage(canvas, g, box, style, valign, halign, keep);
    }
    return img;
}

// Style 0 stretches, 1 aligns at natural size and 2 tiles. For halign 0 is left, 1 right and 2
// centred; for valign 0 is top, 1 bottom and 2 centred.
TEST(PutImage, PlacesAsTheStyleSays)
{
    // The expected boxes follow from the sizes. Centred, 100 by 50 in 186 by 88 starts at
    // (186-100)/2 = 43 and (88-50)/2 = 19. Stretched with the aspect kept, 200 by 100 in a square
    // of 100 shrinks to 100 by 50 and starts at 25, although valign is 0.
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
        // The bounding box alone would also fit a picture with holes. A count equal to width times
        // height shows that the box is filled solidly.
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
    // Blue is not counted by findRed and differs from the red around it, so the loop below can
    // count the tile corners on their own.
    b->Canvas().SetPixels(0, 0, clBlue);
    b->Canvas().Release();
    const QImage img = place(b.get(), TRect(0, 0, 100, 60), 2, 0, 0, false);
    // Tiles of 40 start at x = 0, 40 and 80 and at y = 0 and 40 within 100 by 60, which makes 3
    // times 2 = 6 markers. The third column and the second row are cut to 20 pixels.
    int markers = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            if (img.pixel(x, y) == qRgb(0, 0, 255)) {
                ++markers;
                EXPECT_TRUE(x % 40 == 0 && y % 40 == 0) << x << "," << y;
            }
    EXPECT_EQ(markers, 6);
    // (99, 59) is the last pixel inside the box and belongs to a cut tile; (100, 59) is the first
    // one outside. Together they show that the tiles fill the box and are clipped at its edge.
    EXPECT_EQ(img.pixel(99, 59), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(100, 59), qRgb(128, 128, 128));
}

// The box must be painted even when there is nothing to place in it. It covers 10 to 49 in both
// directions, and (50, 50) is already outside because right and bottom are exclusive.
TEST(PutImage, WithoutAPictureTheBoxIsWhite)
{
    const QImage img = place(nullptr, TRect(10, 10, 50, 50), 1, 0, 0, false);
    EXPECT_EQ(img.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(49, 49), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(50, 50), qRgb(128, 128, 128));
    // A bitmap without a size counts as no picture. It goes through the stretch that keeps the
    // aspect, where a width and height of 0 give no ratio to scale by.
    TBitmap empty;
    EXPECT_EQ(place(&empty, TRect(10, 10, 50, 50), 0, 0, 0, true).pixel(20, 20), qRgb(255, 255, 255));
}

// ---- loading pictures ---------------------------------------------------------

// The picture the user chose is read from any folder; a relative name lies
// in the options' folder. Only a regular file is read (a FIFO would block
// the print), and what cannot be read leaves an empty picture, logged and
// told; a kind the platform does not read gives none, logged and told.
TEST(SetGraphic, KindFromTheExtensionReadFromAnyFolderAsARegularFile)
{
    QTemporaryDir dir, other;
    ASSERT_TRUE(dir.isValid() && other.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    redBitmap(8, 4)->SaveToFile(dir.filePath(QStringLiteral("logo.bmp")));
    redBitmap(8, 4)->SaveToFile(dir.filePath(QStringLiteral("sub/inner.bmp")));
    redBitmap(5, 2)->SaveToFile(other.filePath(QStringLiteral("far.bmp")));
    // The upper-case extension shows that the kind is found without regard to case.
    QImage(6, 3, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("photo.JPG")), "JPEG");
    QImage(7, 3, QImage::Format_ARGB32).save(dir.filePath(QStringLiteral("drawing.png")), "PNG");
    // PNG data under the name of a GIF. The extension decides the kind, so this file is refused
    // although its content is a format that can be read.
    QImage(9, 3, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("drawing.gif")), "PNG");
    // Opening for writing creates an empty file, and the temporary QFile closes it at once.
    QFile(dir.filePath(QStringLiteral("broken.bmp"))).open(QIODevice::WriteOnly);
    {
        // The block closes the file, so its bytes are on disk before setGraphic reads it.
        QFile notAPicture(dir.filePath(QStringLiteral("broken.png")));
        ASSERT_TRUE(notAPicture.open(QIODevice::WriteOnly));
        notAPicture.write("not a picture");
    }
    // Opening a FIFO for reading waits for a writer, and there is none here. If the loader opened
    // it, this test would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.bmp"))).constData(), 0600), 0);
    // The log path is global. It points into the temporary folder for this test and is put back at
    // the end.
    const QString saved = QiBCommonDefs::LogFile;
    QiBCommonDefs::LogFile = dir.filePath(QStringLiteral("print.log"));
    // The problems and log lines expected below are English, so the English texts must be loaded
    // before the first call.
    CreateDefaultRessources_ENG();

    // Two kinds of failure are told apart. A readable kind that fails to load still gives a
    // picture object, with width 0, while an unknown or missing extension gives a null pointer. An
    // empty name is neither: it gives no picture and no problem.
    struct Case {
        QString name;
        bool made;   // a picture object at all
        int width;   // 0: empty
        const char *problem; // the start of the problem told, or nullptr
    } cases[] = {
        {QStringLiteral("logo.bmp"), true, 8, nullptr},
        {dir.filePath(QStringLiteral("logo.bmp")), true, 8, nullptr},
        {QStringLiteral("photo.JPG"), true, 6, nullptr},
        {QStringLiteral("sub/inner.bmp"), true, 8, nullptr},
        {other.filePath(QStringLiteral("far.bmp")), true, 5, nullptr},
        {QStringLiteral("missing.jpeg"), true, 0, "The picture"},
        {QStringLiteral("broken.bmp"), true, 0, "The picture"},
        {QStringLiteral("../logo.bmp"), true, 0, "The picture"},
        {QStringLiteral("pipe.bmp"), true, 0, "The picture"},
        {QStringLiteral("/etc/passwd.bmp"), true, 0, "The picture"},
        {QStringLiteral("drawing.png"), true, 7, nullptr},
        {QStringLiteral("logo.png"), true, 0, "The picture"},
        {QStringLiteral("broken.png"), true, 0, "The picture"},
        {QStringLiteral("drawing.gif"), false, 0, "The picture"},
        {QStringLiteral("notes"), false, 0, "The picture"},
        {QString(), false, 0, nullptr},
    };
    for (const Case &c : cases) {
        // Filled beforehand so that a successful load has to clear the text. A loader that leaves
        // it alone on success would fail the isEmpty check.
        QString problem = QStringLiteral("left over");
        const std::unique_ptr<TGraphic> g = TQiBPageSetupForm::setGraphic(c.name, dir.path(), &problem);
        EXPECT_EQ(g != nullptr, c.made) << c.name.toStdString();
        if (g) {
            EXPECT_EQ(g->Width(), c.width) << c.name.toStdString();
        }
        if (c.problem) {
            EXPECT_TRUE(problem.startsWith(QString::fromLatin1(c.problem))) << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.isEmpty()) << c.name.toStdString() << ": " << problem.toStdString();
        }
    }
    // The log is read once after the loop, so it holds the entries of the whole table. The checks
    // look for file name and reason together, which ties each reason to its file.
    QFile log(QiBCommonDefs::LogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("missing.jpeg"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("pipe.bmp\" cannot be read: not a regular file"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("broken.png\" cannot be read: not a PNG picture"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("drawing.gif\" cannot be read: only BMP, JPEG and PNG pictures can be read")))
        << text.toStdString();
    QiBCommonDefs::LogFile = saved;
    // Language, like the log path, outlives the test, so German is loaded again for those that
    // follow.
    CreateDefaultRessources_GER();
}

// ---- the boxes from the options -------------------------------------------------

TEST(HdrFtrBoxes, ReadFromTheOptionsAndDrawnInThirds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    redBitmap(30, 20)->SaveToFile(dir.filePath(QStringLiteral("logo.bmp")));
    PrintFixture f;
    TQiBPrintOptions &o = f.pp->PrintOptions();
    // Must be set before readPrintOptions, which loads the picture: "logo.bmp" is relative and is
    // looked up in this folder.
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
    // Reading the options also fills in the page width, so it is checked after the call and then
    // compared with the form's copy.
    EXPECT_GT(o.PageWidth(), 0);
    EXPECT_EQ(form.pageWidth, o.PageWidth());
    ASSERT_TRUE(form.HdrFtrGraphics[6]);
    EXPECT_EQ(form.HdrFtrGraphics[6]->Width(), 30);
    EXPECT_EQ(form.HdrFtrTextContents[4], QStringLiteral("[Seite]"));

    QImage img(600, 40, QImage::Format_RGB32);
    img.fill(qRgb(128, 128, 128));
    {
        TCanvas canvas(&img);
        // The false selects the footer, drawn as page 2 of 5. The band is 600 wide, so the boxes
        // meet at x = 200 and x = 400.
        form.HdrFtrDisplayOn(canvas, TRect(0, 0, 600, 40), false, 2, 5);
    }
    // The probes sit at the corners of each third, away from the text, so they see the background
    // colour and find the exact border: 199 is still blue and 200 is already green.
    EXPECT_EQ(img.pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(199, 39), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(200, 1), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(399, 39), qRgb(0, 255, 0));
    // The picture box has no colour of its own here, and the part the picture does not cover is
    // white.
    EXPECT_EQ(img.pixel(400, 1), qRgb(255, 255, 255));
    const Found logo = findRed(img);
    // Right and bottom alignment of 30 by 20 in a band ending at (600, 40): 600-30 = 570 and 40-20
    // = 20.
    EXPECT_EQ(logo.box, TRect(570, 20, 600, 40));

    // Written back unchanged.
    form.HdrFtrTextContents[5] = QStringLiteral("a\nb");
    form.writePrintOptions();
    // The form holds line breaks as a plain line feed and the options hold CR LF.
    // writePrintOptions converts, so a comparison between the two sides must allow for it.
    EXPECT_EQ(o.HdrFtrOptions[5].contents, QStringLiteral("a\r\nb"));
    EXPECT_EQ(o.HdrFtrOptions[6].imageFile, QStringLiteral("logo.bmp"));
    EXPECT_EQ(o.HdrFtrOptions[4].color, clBlue);
}

// ---- the dialog's pages ------------------------------------------------------------

// The component on the example plan, a PDF file printer of A4 paper without
// unprintable border, and the page-setup form bound to the component, with
// a Gantt view to set up.
class PageSetupDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the folder neither the PDF path nor the stored settings would work, so SetUp
        // stops here.
        ASSERT_TRUE(dir.isValid());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        f = std::make_unique<PrintFixture>();
        // Printer and folder are given to the component before CreateView, so the view and its
        // form start with them. PageSetupForm is read only afterwards and must be set by then.
        f->pp->SetPrinter(&printer);
        f->pp->PrintOptions().SetCurrentDir(dir.path());
        f->pp->CreateView();
        form = PageSetupForm;
        ASSERT_NE(form, nullptr);
        // The query functions answer in place of the font and colour dialogs, which would wait for
        // a user. Returning false means the user cancelled, and that is the answer until a test
        // sets nextFont or nextColor.
        form->FontQuery = [this](QWidget *, TFont &font) {
            if (!nextFont)
                return false;
            font = *nextFont;
            return true;
        };
        // Reads nextColor at the time of the call, so a test can change the answer while the
        // dialog is open, between two buttons.
        form->ColorQuery = [this](QWidget *, TColor &color) {
            if (nextColor == clNone)
                return false;
            color = nextColor;
            return true;
        };
    }
    void TearDown() override
    {
        // Destroys the component here, while the printer it points to and the message recorder
        // still exist. Left to the member order, the recorder would go first. The form pointer is
        // not valid after this.
        f.reset();
    }

    TQiBPrintOptions &options() { return f->pp->PrintOptions(); }

    // The options as a profile stores them.
    QByteArray stored()
    {
        // Every call starts from no file, so the bytes are what Write produces now and nothing is
        // carried over from an earlier call.
        const QString path = dir.filePath(QStringLiteral("stored.ini"));
        QFile::remove(path);
        {
            // The block ends the TIniFile before the file is read back.
            TIniFile ini(path);
            options().Write(ini, QString());
            ini.UpdateFile();
        }
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Types a number into a field and leaves it, as a user does.
    static void type(TpmxSpinEdit *field, int value)
    {
        field->setFocus(Qt::TabFocusReason);
        // Selects the old number so that the typed digits replace it instead of being added to it.
        field->selectAll();
        QTest::keyClicks(field, QString::number(value));
        // Leaving the field matters: the tests read the limited value and the changed limits of
        // the other fields only after the Tab.
        QTest::keyClick(field, Qt::Key_Tab);
    }

    QTemporaryDir dir;
    QPrinter printer{QPrinter::HighResolution};
    std::unique_ptr<PrintFixture> f;
    // Borrowed from the component, never deleted here.
    TQiBPageSetupForm *form = nullptr;
    std::optional<TFont> nextFont;
    TColor nextColor = clNone;
    ScopedMessageRecorder messages;
};

TEST_F(PageSetupDialog, MarginsKeepWithinWhatTheOthersLeave)
{
    // These values decide every limit checked below, on a page of 210 by 297.
    TQiBPrintOptions &o = options();
    o.SetPageMarginLeft(10);
    o.SetPageMarginRight(10);
    o.SetPageMarginTop(16);
    o.SetPageMarginBottom(10);
    o.SetPageMarginHeader(10);
    o.SetPageMarginTitle(13);
    o.SetPageMarginFooter(10);
    // Installed before execute, because execute does not return until the dialog is closed. The
    // steps in the lambda run while it is open and end it by a click on OK.
    ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
        ASSERT_EQ(form->pageWidth, 210);
        ASSERT_EQ(form->pageHeight, 297);
        EXPECT_EQ(form->PageControl->currentIndex(), int(pstPrinter));
        EXPECT_EQ(form->MargLeft->MinValue(), 0);
        // Opposite margins must leave at least 1 mm: 210 - 10 - 1 = 199 on the left, and 297 - 16
        // - 1 = 280 for the bottom.
        EXPECT_EQ(form->MargLeft->MaxValue(), 199);
        // The title margin lies between header and top margin, here 10 to 16. The bottom margin
        // does not go below the footer margin of 10.
        EXPECT_EQ(form->MargTitle->MinValue(), 10);
        EXPECT_EQ(form->MargTitle->MaxValue(), 16);
        EXPECT_EQ(form->MargBottom->MinValue(), 10);
        EXPECT_EQ(form->MargBottom->MaxValue(), 280);
        EXPECT_EQ(form->PgOffsetX->MaxValue(), 210);

        // The header cannot go above the title margin.
        type(form->MargHdr, 20);
        // The typed 20 is cut to the title margin of 13, the header's upper limit at this moment.
        EXPECT_EQ(form->MargHdr->Value(), 13);
        // Header up to the top margin: the title has no room left and is
        // set to it.
        type(form->MargTitle, 16);
        type(form->MargHdr, 16);
        EXPECT_EQ(form->MargHdr->Value(), 16);
        EXPECT_FALSE(form->MargTitle->isEnabled());
        EXPECT_EQ(form->MargTitle->Value(), 16);
        // A wider left margin narrows what the right one may take.
        type(form->MargLeft, 150);
        // 210 - 150 - 1 = 59. The limit is recomputed when the left field is left, while the
        // dialog is still open.
        EXPECT_EQ(form->MargRight->MaxValue(), 59);
        click(form->OKBtn);
    }));
    EXPECT_EQ(form->execute(pstPrinter), mrOk);
    EXPECT_EQ(o.PageMarginHeader(), 16);
    EXPECT_EQ(o.PageMarginTitle(), 16);
    EXPECT_EQ(o.PageMarginLeft(), 150);
}

// The schematic page shows the bands as the page lays them out: without
// text the chart's hatched area begins at the top margin's line and ends at
// the bottom margin's; header and footer boxes of two lines (taller than
// the 3 mm their margins leave) fill their bands from the header margin's
// line down and from the bottom margin's line up, and the hatched area gives
// way to them. Rows are measured from the paper's edges in the picture.
TEST_F(PageSetupDialog, TheSampleShowsTheBandsGrownTowardsTheChart)
{
    // The bottom margin is 10 and the footer margin 13. The checks below measure the chart's end
    // from the bottom margin, at 297 - 10 = 287 mm.
    TQiBPrintOptions &o = options();
    o.SetPageMarginHeader(10);
    o.SetPageMarginTitle(13);
    o.SetPageMarginTop(16);
    o.SetPageMarginBottom(10);
    o.SetPageMarginFooter(13);
    o.SetTitleShow(false);
    // The rows of the sample: its paper (not the grey around it), its band
    // fill, and the hatched area, whose vertical lines run unbroken from its
    // top to its bottom (the margins' lines are dashed).
    struct Rows {
        int paperTop = -1, paperBottom = -1, bandTop = -1, bandBottom = -1, hatchTop = -1, hatchBottom = -1;
    };
    // Reads the options anew, draws the sample and measures it, so it can be called after each
    // change of the options without opening the dialog.
    auto sample = [&] {
        form->readPrintOptions();
        form->displayPreview();
        const QImage image = form->PreviewImg->pixmap().toImage();
        Rows r;
        // Masks out the alpha byte, so the colours compare as plain RGB.
        auto rgb = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
        for (int y = 0; y < image.height(); ++y) {
            // Scans the middle column: whatever is not the surrounding grey belongs to the paper.
            // The first such row is its top, and the last one found stays as its bottom.
            if (rgb(image.width() / 2, y) != 0x808080) {
                if (r.paperTop < 0)
                    r.paperTop = y;
                r.paperBottom = y;
            }
        }
        int longest = 0;
        // The middle third of the columns keeps clear of the paper's own left and right edges,
        // whose lines could be taken for the hatching.
        for (int x = image.width() / 3; x < 2 * image.width() / 3; ++x) {
            for (int y = 0, run = 0; y < image.height(); ++y) {
                if (rgb(x, y) == 0xE0E0E0) {
                    if (r.bandTop < 0 || y < r.bandTop)
                        r.bandTop = y;
                    r.bandBottom = std::max(r.bandBottom, y);
                }
                // Counts black pixels in a row downwards and drops to 0 at any other colour. The
                // longest run of all columns is kept: one ending at y = 40 with 11 pixels starts
                // at 40 - 11 + 1 = 30. Dashed lines give short runs and lose.
                run = rgb(x, y) == 0 ? run + 1 : 0;
                if (run > longest) {
                    longest = run;
                    r.hatchTop = y - run + 1;
                    r.hatchBottom = y;
                }
            }
        }
        return r;
    };
    const Rows plain = sample();
    // Fewer pixels would make the tolerance of 2 pixels below too coarse to mean anything.
    ASSERT_GT(plain.paperBottom, plain.paperTop + 100);
    // Both rows belong to the paper, hence the + 1. The scale is taken from the picture itself, so
    // the test does not depend on the size of the preview.
    const double s = (plain.paperBottom - plain.paperTop + 1) / 297.0; // pixels a millimetre
    auto at = [&](const Rows &r, double mm) { return r.paperTop + mm * s; };
    // -1 is the starting value: without text no pixel of the band colour was found.
    EXPECT_EQ(plain.bandTop, -1);
    EXPECT_NEAR(plain.hatchTop, at(plain, 16), 2);
    EXPECT_NEAR(plain.hatchBottom, at(plain, 287), 2);

    // One box in the header (1) and one in the footer (5) are enough to make both bands grow.
    o.HdrFtrOptions[1].contents = QStringLiteral("Project office\r\nRoom 4.12");
    o.HdrFtrOptions[5].contents = QStringLiteral("Prepared: J. Smith\r\nApproved: K. Jones");
    const Rows boxes = sample();
    // Two lines of 10 pt are 9 mm or more.
    EXPECT_NEAR(boxes.bandTop, at(boxes, 10), 2);
    EXPECT_NEAR(boxes.bandBottom, at(boxes, 287), 2);
    // With 9 mm of text the header band reaches at least 10 + 9 = 19 mm, and the footer band
    // starts at 287 - 9 = 278 mm or higher. These are bounds, not exact rows, because the line
    // height depends on the font found.
    EXPECT_GE(boxes.hatchTop, at(boxes, 19) - 1);
    EXPECT_GT(boxes.hatchTop, plain.hatchTop + 3 * s);
    EXPECT_LE(boxes.hatchBottom, at(boxes, 278) + 1);
}

TEST_F(PageSetupDialog, LandscapeSwapsThePageInTheDialog)
{
    form->readPrintOptions();
    ASSERT_LT(form->pageWidth, form->pageHeight);
    const int w = form->pageWidth, h = form->pageHeight;
    form->LandscapeRB->setChecked(true);
    // Called by hand, because setChecked does not emit clicked, and the exchange of width and
    // height hangs on the click.
    form->LandscapeRBClick();
    EXPECT_EQ(form->pageWidth, h);
    EXPECT_EQ(form->pageHeight, w);
    // The limits follow the exchanged page: the left margin is now bounded by the former height,
    // less the right margin and 1.
    EXPECT_EQ(form->MargLeft->MaxValue(), h - form->MargRight->Value() - 1);
    EXPECT_EQ(form->PgOffsetY->MaxValue(), w);
}

TEST_F(PageSetupDialog, CancelChangesNeitherTheOptionsNorThePrinter)
{
    TQiBPrintOptions &o = options();
    o.paperCode = 9;
    o.titleOptions().contents = QStringLiteral("Umzug");
    // Reading fills values such as the page size into the options. Done before the snapshot, it
    // keeps that from looking like a change made by the dialog.
    form->readPrintOptions();
    const QByteArray before = stored();
    // A copy of the layout, taken before the dialog opens, to compare the printer with afterwards.
    const QPageLayout layout = printer.pageLayout();
    const QPageSize::PageSizeId paper = printer.pageLayout().pageSize().id();
    const double zoom = o.Zoom();
    const int width = o.PageWidth(), height = o.PageHeight();
    nextColor = clRed;
    // The real dialog, through exec.
    whenShown(*form, [&] {
        // The edits touch several pages of the dialog, so a page that wrote to the options at
        // once, instead of on OK, would show up in the comparison.
        type(form->MargLeft, 33);
        form->PageControl->setCurrentWidget(form->tsStdPageTitle);
        form->TitleText->setFocus();
        form->TitleText->moveCursor(QTextCursor::End);
        QTest::keyClicks(form->TitleText, QStringLiteral(" 2027"));
        // The preview follows the typing inside the dialog, while the options still hold "Umzug".
        EXPECT_EQ(form->Preview->text(), QStringLiteral("Umzug 2027"));
        click(form->cxButton3);
        form->PageControl->setCurrentWidget(form->tsStdPageBorder);
        click(form->BorderColorBtn);
        type(form->BorderSize, 7);
        form->PageControl->setCurrentWidget(form->StdGanttOptions);
        click(form->GORowSplit);
        click(form->CancelBtn);
    });
    EXPECT_EQ(form->execute(pstPrinter), mrCancel);
    EXPECT_EQ(stored(), before);
    // The getters are checked besides the stored text, so a changed live value is caught even if
    // the file did not show it.
    EXPECT_EQ(o.Zoom(), zoom);
    EXPECT_EQ(o.PageWidth(), width);
    EXPECT_EQ(o.PageHeight(), height);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), paper);
    EXPECT_TRUE(printer.pageLayout().isEquivalentTo(layout));
    // Shown again, the dialog shows the old values.
    ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
        EXPECT_EQ(form->MargLeft->Value(), o.PageMarginLeft());
        EXPECT_EQ(form->TitleText->toPlainText(), QStringLiteral("Umzug"));
        EXPECT_EQ(form->BorderSize->Value(), o.BorderSize());
        EXPECT_EQ(form->BorderColor, o.BorderColor());
        QTest::keyClick(form, Qt::Key_Escape);
    }));
    EXPECT_EQ(form->execute(pstTitle), mrCancel);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->describe();
}

TEST_F(PageSetupDialog, OKWritesWhatEachPageShows)
{
    TQiBPrintOptions &o = options();
    // Fit to page and the border start switched on, so the clicks below visibly switch them off.
    o.SetFitToPage(true);
    o.SetBorderShow(true);
    TFont chosen;
    chosen.Name = QStringLiteral("Tahoma");
    chosen.SetSize(14);
    chosen.Style.Include(fsBold);
    nextFont = chosen;
    nextColor = clYellow;
    ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
        EXPECT_TRUE(form->rgZoomFit->isChecked());
        EXPECT_FALSE(form->seZoom->isEnabled());
        // The percent field can be used only with the factor chosen, so this click has to come
        // before the typing.
        click(form->rgZoomFactor);
        EXPECT_TRUE(form->seZoom->isEnabled());
        type(form->seZoom, 80);

        form->PageControl->setCurrentWidget(form->tsStdPageTitle);
        form->TitleText->setFocus();
        QTest::keyClicks(form->TitleText, QStringLiteral("Plan"));
        QTest::keyClick(form->TitleText, Qt::Key_Return);
        QTest::keyClicks(form->TitleText, QStringLiteral("Mai"));
        // Sets the title's alignment, checked below as halign 2.
        click(form->cxButton2);
        click(form->ChangeTtitleFontBtn);
        // Takes the yellow for the title. The background page asks through the same ColorQuery, so
        // nextColor is changed only after this click.
        click(form->BkGndBtn);
        click(form->eachPageRadio);

        form->PageControl->setCurrentWidget(form->tsStdPageBorder);
        click(form->BorderShow);
        EXPECT_FALSE(form->BorderSize->isEnabled());
        EXPECT_FALSE(form->BorderColorBtn->isEnabled());

        form->PageControl->setCurrentWidget(form->tsStdPageBackground);
        nextColor = clAqua;
        click(form->BgSelectBtn);
        EXPECT_EQ(form->BgPreview->pixmap().toImage().pixel(10, 10), qRgb(0, 255, 255));

        form->PageControl->setCurrentWidget(form->StdGanttOptions);
        click(form->GOManualTR);
        // isVisible is true only for widgets on the shown page, so StdGanttOptions must be the
        // current one for this pair of checks.
        EXPECT_FALSE(form->gbAutoTR->isVisible());
        EXPECT_TRUE(form->gbManualTR->isVisible());
        click(form->GOBTPrint);
        EXPECT_FALSE(form->cbBTLeft->isEnabled());
        click(form->cbTimeScaleUnder);
        click(form->OKBtn);
    }));
    EXPECT_EQ(form->execute(pstPrinter), mrOk);
    EXPECT_FALSE(o.FitToPage());
    EXPECT_EQ(o.ManualZoom(), 80.0);
    // The Return typed in the memo is stored as CR LF.
    EXPECT_EQ(o.titleOptions().contents, QStringLiteral("Plan\r\nMai"));
    EXPECT_EQ(o.titleOptions().halign, 2);
    EXPECT_EQ(o.titleOptions().font, chosen);
    EXPECT_EQ(o.titleOptions().color, clYellow);
    EXPECT_TRUE(o.TitleEachPage());
    EXPECT_FALSE(o.BorderShow());
    EXPECT_FALSE(o.bkIsImage);
    EXPECT_EQ(o.bkColor, clAqua);
    EXPECT_FALSE(o.TimeRangeAuto());
    EXPECT_FALSE(o.PrintBarText());
    EXPECT_TRUE(o.PrintTimeScaleUnder());
}

// OK without a change keeps every value, for the last settings and each
// profile of the settings file: the profiles' own defaults (a footer margin
// beyond the bottom margin), settings at the limits' edges, a zoom between
// whole percents, a manual time range with a time of day, a title, a frame,
// a background and boxes of their own.
TEST_F(PageSetupDialog, OKWithoutAChangeKeepsEveryValue)
{
    QFile file(f->settingsFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written directly as text, one section per profile. "[Defaults]" is empty, so its values are
    // the built-in ones. In "[Edges]" title and top margin are both 40 and the footer margin of 25
    // exceeds the bottom margin of 5. The dates' fractions .75 and .25 are 18:00 and 06:00.
    file.write("[defaultsection]\r\n"
               "Zoom-FitToPage=0\r\n"
               "[Defaults]\r\n"
               "[Edges]\r\n"
               "Page Margins-Left=0\r\nPage Margins-Right=0\r\nPage Margins-Top=40\r\n"
               "Page Margins-Bottom=5\r\nPage Margins-Header=0\r\nPage Margins-Title=40\r\n"
               "Page Margins-Footer=25\r\nPage Margins-OffsetX=12\r\nPage Margins-OffsetY=7\r\n"
               "Zoom-Zoom=62.5\r\nZoom-ManualZoom=62.5\r\nZoom-FitToPage=0\r\n"
               "Gantt options-Time range auto=0\r\nGantt options-StartDate=46082.75\r\n"
               "Gantt options-EndDate=46100.25\r\n"
               "[Dressed]\r\n"
               "Page Margins-Header=4\r\nPage Margins-Title=9\r\nPage Margins-Top=30\r\n"
               "Page Margins-Bottom=20\r\nPage Margins-Footer=6\r\n"
               "Page Title-title_contents=Office move_NEXTLINESEPARATORCR_2027\r\n"
               "Page Title-title_font size=14\r\nPage Title-title_halign=2\r\nPage Title-On each page=1\r\n"
               "Page Setup-Border Size=5\r\nPage Setup-Background color=12632256\r\n"
               "Page Setup-Background style=2\r\n"
               "Header and Footer-box1_contents=[Datum]\r\nHeader and Footer-box1_halign=1\r\n"
               "Header and Footer-box2_font size=16\r\nHeader and Footer-box2_valign=2\r\n"
               "Header and Footer-box5_contents=[Seite#von#]\r\nHeader and Footer-box5_bk color=65535\r\n"
               "Header and Footer-box6_isImage=1\r\nHeader and Footer-box6_imageStyle=2\r\n"
               "Gantt options-Left offset=9\r\nGantt options-Right offset=0\r\n");
    // Closed first, so the whole text is on disk when the component opens the file.
    file.close();
    f->pp->SetIniFileName(f->settingsFile);
    // Table and chart are both switched on, since the chart page is hidden when the chart is not
    // printed.
    f->pp->PrintOptions().SetPrintTable(true);
    f->pp->PrintOptions().SetPrintGraph(true);
    f->pp->PrintOptions().SetCurrentDir(dir.path());
    for (const QString &profile : {QString(), QStringLiteral("Defaults"), QStringLiteral("Edges"),
                                   QStringLiteral("Dressed")}) {
        SCOPED_TRACE(profile.isEmpty() ? std::string("last settings") : profile.toStdString());
        // Selected before the snapshot, so "before" holds the profile's values as loaded and not
        // those of the previous round.
        f->pp->selectProfile(profile);
        // The printer the settings were made on: written for the reader of
        // the file, never read back; OK names the printer in use.
        const auto settings = [this] {
            // Split into lines so that the one line allowed to differ can be dropped without
            // loosening the comparison of the rest.
            QStringList lines = QString::fromUtf8(stored()).split(QStringLiteral("\r\n"));
            lines.removeIf([](const QString &l) { return l.startsWith(QLatin1String("Page Size-printername=")); });
            return lines.join(QLatin1Char('\n'));
        };
        const QString before = settings();
        // Compared as a number too: 62.5 must not come back as the 62 or 63 of a field that shows
        // whole percents.
        const double zoom = options().ManualZoom();
        ScopedModalRunner runner(showAndAnswer([&](QDialog &) { click(form->OKBtn); }));
        EXPECT_EQ(form->execute(pstPrinter), mrOk);
        EXPECT_EQ(settings(), before);
        EXPECT_EQ(options().ManualZoom(), zoom);
    }
}

TEST_F(PageSetupDialog, OneWeekPerPageNeedsDaysAndKeepsTheColumnBreaks)
{
    TPMXDocumentCalendar *cal = f->ds->root()->calendar();
    ASSERT_EQ(cal->getTimeMode(), tmDay);
    // Off on purpose: it is the value the dialog has to bring back when one week per page is
    // unticked.
    options().SetColumnBreak(false);
    ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
        ASSERT_TRUE(form->PageControl->isTabVisible(pstChart));
        form->PageControl->setCurrentWidget(form->StdGanttOptions);
        EXPECT_TRUE(form->cbFitWeeks->isEnabled());
        EXPECT_FALSE(form->GOColumnSplit->isChecked());
        // Ticking forces the column break on and locks it. Unticking frees it and restores the
        // earlier state, here off. The third click leaves the choice on for OK.
        click(form->cbFitWeeks);
        EXPECT_TRUE(form->GOColumnSplit->isChecked());
        EXPECT_FALSE(form->GOColumnSplit->isEnabled());
        click(form->cbFitWeeks);
        EXPECT_FALSE(form->GOColumnSplit->isChecked());
        EXPECT_TRUE(form->GOColumnSplit->isEnabled());
        click(form->cbFitWeeks);
        click(form->OKBtn);
    }));
    EXPECT_EQ(form->execute(pstChart), mrOk);
    EXPECT_TRUE(options().FitWeeks());
    EXPECT_FALSE(options().FitToPage());
    // The forced column break is written as well, although it was off when the dialog opened.
    EXPECT_TRUE(options().ColumnBreak());

    // In week mode the box is off and cannot be ticked; in day mode again
    // it can.
    cal->SetTimeMode(tmWeek);
    ScopedModalRunner weeks(showAndAnswer([&](QDialog &) {
        EXPECT_EQ(form->PageControl->currentIndex(), int(pstChart));
        EXPECT_FALSE(form->cbFitWeeks->isChecked());
        EXPECT_FALSE(form->cbFitWeeks->isEnabled());
        QTest::keyClick(form, Qt::Key_Escape);
    }));
    // Cancelled, so the stored choice survives the week mode. That is why the box is ticked again
    // below without a click.
    EXPECT_EQ(form->execute(pstChart), mrCancel);
    cal->SetTimeMode(tmDay);
    ScopedModalRunner days(showAndAnswer([&](QDialog &) {
        EXPECT_TRUE(form->cbFitWeeks->isEnabled());
        EXPECT_TRUE(form->cbFitWeeks->isChecked());
        QTest::keyClick(form, Qt::Key_Escape);
    }));
    EXPECT_EQ(form->execute(pstChart), mrCancel);
}

// The page asked for is hidden, so the dialog opens on the printer page instead. The tab index
// equals the value of the pst constant.
TEST_F(PageSetupDialog, TheChartAndTitlePagesShowOnlyWhenTheyApply)
{
    options().SetPrintGraph(false);
    f->pp->SetHideTitleOptions(true);
    ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
        EXPECT_FALSE(form->PageControl->isTabVisible(pstChart));
        EXPECT_FALSE(form->PageControl->isTabVisible(pstTitle));
        EXPECT_EQ(form->PageControl->currentIndex(), int(pstPrinter));
        QTest::keyClick(form, Qt::Key_Escape);
    }));
    EXPECT_EQ(form->execute(pstChart), mrCancel);
}

TEST_F(PageSetupDialog, RepeatedColumnsAreTheVisibleOnesWithTheirWidths)
{
    TPMXTreeHeader *h = f->ds->root()->tree()->header();
    ASSERT_GE(h->countCells(), 3);
    // A hidden column in the middle makes list positions and header cells differ: row 1 of the
    // list is header cell 2.
    h->getHeaderCell(1)->setVisible(false);
    const QString first = h->getHeaderCell(0)->title(), third = h->getHeaderCell(2)->title();
    ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
        ASSERT_GE(form->clbColumns->count(), 2);
        EXPECT_EQ(form->clbColumns->item(0)->text(), first);
        EXPECT_EQ(form->clbColumns->item(1)->text(), third);
        form->PageControl->setCurrentWidget(form->StdGanttOptions);
        QListWidgetItem *item = form->clbColumns->item(1);
        const QRect r = form->clbColumns->visualItemRect(item);
        // The check box at the left of the item.
        click(form->clbColumns->viewport(), QPoint(r.left() + 10, r.center().y()));
        EXPECT_EQ(item->checkState(), Qt::Checked);
        click(form->OKBtn);
    }));
    EXPECT_EQ(form->execute(pstChart), mrOk);
    const TQiBPrintOptions &o = options();
    EXPECT_EQ(o.DisplayColumns(), QStringList{third});
    // Holds positions in the list of visible columns, so it is 1 here and not the header's 2.
    // TableColumnWidths is indexed the same way.
    EXPECT_EQ(o.selectedColumns, TQiBIntArray{1});
    // The width kept for printing is one less than the header cell's. With a single column chosen,
    // the total below is the same number.
    EXPECT_EQ(o.TableColumnWidths.at(1), h->getHeaderCell(2)->getWidth() - 1);
    EXPECT_EQ(o.DisplayColumnsWidth(), h->getHeaderCell(2)->getWidth() - 1);
    // Read again, the same column is checked.
    form->readPrintOptions();
    EXPECT_EQ(form->clbColumns->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(o.selectedColumns, TQiBIntArray{1});
}

TEST_F(PageSetupDialog, HeaderAndFooterBoxesAreEditedInPlace)
{
    TQiBPrintOptions &o = options();
    o.HdrFtrOptions[2].contents = QStringLiteral("Mitte");
    redBitmap(20, 10)->SaveToFile(dir.filePath(QStringLiteral("logo.bmp")));
    // Answers the file dialog with an absolute path, which is kept as it is and checked after OK.
    form->PictureQuery = [this](QWidget *, QString &file) {
        file = dir.filePath(QStringLiteral("logo.bmp"));
        return true;
    };
    nextColor = clLime;
    ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
        form->PageControl->setCurrentWidget(form->tsStdHdrFtr);
        // Box 1 is selected when the page is first shown. The selected box is the flat one, so the
        // mark moves when another is clicked.
        EXPECT_EQ(form->HdrFtrSelectedBox, 1);
        EXPECT_TRUE(form->HdrFtrBoxes[1]->isFlat());
        // Box 2: its text in the memo; a typed word and a token at the caret.
        click(form->HdrFtrLabels[2]);
        EXPECT_EQ(form->HdrFtrSelectedBox, 2);
        EXPECT_FALSE(form->HdrFtrBoxes[1]->isFlat());
        EXPECT_EQ(form->HdrFtrEditText->toPlainText(), QStringLiteral("Mitte"));
        form->HdrFtrEditText->setFocus();
        // The token goes in at the caret, so the caret is put behind "Mitte" first.
        form->HdrFtrEditText->moveCursor(QTextCursor::End);
        QTest::keyClicks(form->HdrFtrEditText, QStringLiteral(" "));
        // Button 5 inserts the token that HdrFtrKeyWordIndex numbers 4.
        click(form->HdrFtrTokenButtons[5]);
        EXPECT_EQ(form->HdrFtrEditText->toPlainText(), QStringLiteral("Mitte [Seite#von#]"));
        // "Mitte " has 6 characters and "[Seite#von#]" has 12, so the caret stands at 18, behind
        // the token. With the focus back in the memo the user can go on typing.
        EXPECT_EQ(form->HdrFtrEditText->textCursor().position(), 18);
        EXPECT_TRUE(form->HdrFtrEditText->hasFocus());
        // The label shows the text expanded for page 1. The number of pages is left open, as it
        // depends on the plan.
        EXPECT_TRUE(form->HdrFtrLabels[2]->text().startsWith(QStringLiteral("Mitte Seite 1 von")));
        click(form->HdrFtrHARight);
        // The button serves both kinds of box: for text it asks for the background colour, for a
        // picture, as with box 6 below, it asks for the file.
        click(form->HdrFtrBkImgBtn);
        // Box 6: a picture, aligned; the placement list shows only then.
        click(form->HdrFtrBoxes[6]);
        EXPECT_FALSE(form->HdrFtrImgStyle->isVisible());
        click(form->HdrFtrImage);
        EXPECT_TRUE(form->HdrFtrImgStyle->isVisible());
        EXPECT_FALSE(form->HdrFtrEditText->isVisible());
        EXPECT_FALSE(form->HdrFtrAutoTextTokens->isVisible());
        click(form->HdrFtrBkImgBtn);
        click(form->HdrFtrVABottom);
        click(form->HdrFtrHARight);
        // The picture at the right and bottom of its box.
        const QImage shown = form->HdrFtrImages[6]->pixmap().toImage();
        // In a box picture of 186 by 88, the 20 by 10 logo covers x 166 to 185 and y 78 to 87. The
        // first probe is its last pixel, the second lies just outside its top-left corner.
        EXPECT_EQ(shown.pixel(185, 87), qRgb(255, 0, 0));
        EXPECT_EQ(shown.pixel(165, 77), qRgb(255, 255, 255));
        click(form->OKBtn);
    }));
    EXPECT_EQ(form->execute(pstHeaderFooter), mrOk);
    EXPECT_EQ(o.HdrFtrOptions[2].contents, QStringLiteral("Mitte [Seite#von#]"));
    EXPECT_EQ(o.HdrFtrOptions[2].halign, 1);
    EXPECT_EQ(o.HdrFtrOptions[2].color, clLime);
    EXPECT_TRUE(o.HdrFtrOptions[6].isImage);
    EXPECT_EQ(o.HdrFtrOptions[6].imageFile, dir.filePath(QStringLiteral("logo.bmp")));
    EXPECT_EQ(o.HdrFtrOptions[6].valign, 1);
    EXPECT_EQ(o.HdrFtrOptions[6].halign, 1);
    // Not chosen in the test: placing by alignment is the style a box has when it becomes a
    // picture, and it is what makes the two alignments above count.
    EXPECT_EQ(o.HdrFtrOptions[6].imageStyle, 1);
}

// A picture chosen in another folder than the options' is the background's
// picture, in the dialog's sample and on the printed page; a file that
// cannot be read is told once, and the page prints without it.
TEST_F(PageSetupDialog, APictureFromAnyFolderIsTakenAndOneThatCannotBeReadIsTold)
{
    QTemporaryDir other;
    redBitmap(20, 10)->SaveToFile(other.filePath(QStringLiteral("far.bmp")));
    // Captured by reference, so assigning another path later changes what the next dialog
    // receives.
    QString next = other.filePath(QStringLiteral("far.bmp"));
    form->PictureQuery = [&](QWidget *, QString &file) {
        file = next;
        return true;
    };
    ScopedModalRunner runner(showAndAnswer([&](QDialog &) {
        form->PageControl->setCurrentWidget(form->tsStdPageBackground);
        click(form->BgImage);
        EXPECT_TRUE(form->BgImgStyle->isEnabled());
        click(form->BgSelectBtn);
        click(form->OKBtn);
    }));
    EXPECT_EQ(form->execute(pstBackground), mrOk);
    EXPECT_TRUE(options().bkIsImage);
    EXPECT_EQ(options().bkFileName, other.filePath(QStringLiteral("far.bmp")));
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->describe();

    // The page engine draws it: red pixels on the page.
    {
        TQiBGraphPreview engine(f->pp.get());
        // A small scale keeps the page image small; the test needs some red, not an exact place.
        engine.setZoomFactor(0.2);
        QImage page(1, 1, QImage::Format_RGB32);
        engine.startPagesPreview(QiBScreenMetrics());
        // The page size is known only after startPagesPreview, so the image of 1 by 1 is replaced
        // here, before a canvas is opened on it.
        page = QImage(std::max(1, engine.layout().PageSize().X), std::max(1, engine.layout().PageSize().Y), QImage::Format_RGB32);
        TCanvas canvas(&page);
        engine.GetSinglePagePreview(1, canvas, 0, 0);
        // The canvas lets go of the image before findRed reads it.
        canvas.Release();
        engine.endPagesPreview();
        EXPECT_GT(findRed(page).count, 0);
    }

    // A FIFO chosen: told in the dialog; the pages print without it, and
    // say so once however many engines draw them.
    const QString fifo = other.filePath(QStringLiteral("pipe.bmp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    next = fifo;
    // The picture option is still on from the first OK, so this time choosing the file is enough.
    ScopedModalRunner again(showAndAnswer([&](QDialog &) {
        form->PageControl->setCurrentWidget(form->tsStdPageBackground);
        click(form->BgSelectBtn);
        click(form->OKBtn);
    }));
    EXPECT_EQ(form->execute(pstBackground), mrOk);
    EXPECT_EQ(options().bkFileName, fifo);
    // This one comes from choosing the file. The path is stored nevertheless, so the page engine
    // meets it again below.
    EXPECT_EQ(messages->texts().size(), 1) << messages->describe();
    // Three engines start on the same file and add one message between them, which makes 2. A
    // message per engine would give 4, and an engine that opened the FIFO would hang.
    for (int k = 0; k < 3; ++k) {
        TQiBGraphPreview engine(f->pp.get());
        engine.startPagesPreview(QiBScreenMetrics());
        engine.endPagesPreview();
    }
    EXPECT_EQ(messages->texts().size(), 2) << messages->describe();
}

} // namespace
