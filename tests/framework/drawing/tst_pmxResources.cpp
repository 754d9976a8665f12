// Picture resources: the placeholder, safe file names, the stored-name
// check, and plans with pictures saved and loaded back beside their INI file
// (bitmap, JPEG under both MIME names, a PNG), with missing, unreadable and
// unsafe picture files that must not end the load.

#include "pmxResources.h"

#include "Graphics.h"
#include "IniFile.h"
#include "pmxCommon.h"
#include "pmxMedia.h"
#include "pmxPlanKinds.h"
#include "pmxTextualHaloSettings.h"
#include "pmxVisualGoodie.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

// GoogleTest finds this overload through the namespace of QString, so it stays outside the
// anonymous namespace below. A failed comparison then shows the quoted text instead of a list of
// characters.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Takes the colour apart and rebuilds it with RGB because QRgb and TColor are different encodings.
// Alpha is dropped on the way, so the result can be compared directly with constants such as
// clBlue.
TColor pixel(const TGraphic &g, int x, int y)
{
    const QRgb c = g.Image().pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// A resource that was given only an id still hands out a picture, yet reports itself as not valid.
// Callers may therefore draw Picture() without a null check, but must ask Valid() to know whether
// it is real.
TEST(PictureResource, PlaceholderIsCrossed)
{
    TPMXPictureResource res(QStringLiteral("blank image"));
    EXPECT_EQ(res.ResourceID(), QStringLiteral("blank image"));
    EXPECT_FALSE(res.Valid());
    const TGraphic &p = *res.Picture();
    ASSERT_NE(dynamic_cast<const TBitmap *>(&p), nullptr);
    ASSERT_EQ(p.Width(), 100);
    ASSERT_EQ(p.Height(), 100);
    // Both diagonals are probed at the ends and at one inner point: i = 37 checks (37, 37) and
    // (62, 37).
    for (int i : {0, 37, 99}) {
        EXPECT_EQ(pixel(p, i, i), clBlack) << i;
        EXPECT_EQ(pixel(p, 99 - i, i), clBlack) << i;
    }
    // Both points lie off the cross. In row 0 the diagonals pass x = 0 and 99, in row 20 they pass
    // x = 20 and 79.
    EXPECT_EQ(pixel(p, 10, 0), clWhite);
    EXPECT_EQ(pixel(p, 50, 20), clWhite);
}

// Each replaced character gives exactly one underscore, so the id keeps its length. Dots and
// letters outside ASCII survive, and the extension is appended with its own dot: "../../evil"
// turns into ".._.._evil.bmp", which is one plain file name because no slash is left.
TEST(PictureFileName, UnsafeCharactersBecomeUnderscores)
{
    const struct {
        QString id, ext, expected;
    } cases[] = {
        {QStringLiteral("Res 1:a"), QStringLiteral(".bmp"), QStringLiteral("Res_1_a.bmp")},
        {QStringLiteral("AutoID:123"), QStringLiteral(".jpg"), QStringLiteral("AutoID_123.jpg")},
        {QStringLiteral("\"'+:;<=>?[\\]|"), QStringLiteral(".bmp"), QStringLiteral("_____________.bmp")},
        // Path separators and "..": nothing leaves the plan's folder.
        {QStringLiteral("../../evil"), QStringLiteral(".bmp"), QStringLiteral(".._.._evil.bmp")},
        {QStringLiteral("/etc/x"), QStringLiteral(".bmp"), QStringLiteral("_etc_x.bmp")},
        {QStringLiteral("a*b\tc"), QStringLiteral(".bmp"), QStringLiteral("a_b_c.bmp")},
        {QStringLiteral("Bild \u00e9\u20ac"), QStringLiteral(".bmp"), QStringLiteral("Bild_\u00e9\u20ac.bmp")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pmxPictureFileName(c.id, c.ext), c.expected) << c.id.toStdString();
}

TEST(PictureFileCheck, OnlyNamesInsideThePlanFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The expected paths are built by joining strings, so the folder needs the same normal form as
    // the paths that pmxResolvePictureFile returns.
    const QString folder = QDir::cleanPath(tmp.path());
    const struct {
        QString stored;
        bool accepted;
    } cases[] = {
        {QStringLiteral("pic.bmp"), true},
        {folder + QStringLiteral("/pic.bmp"), true}, // the form older plans hold
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../pic.bmp"), false},
        {QStringLiteral("sub/pic.bmp"), false},
        {QStringLiteral("/etc/passwd"), false},
        {folder + QStringLiteral("/../pic.bmp"), false},
        {folder + QStringLiteral("/./pic.bmp"), false},
        {folder + QStringLiteral("/sub/pic.bmp"), false},
        {QStringLiteral("C:\\plans\\pic.bmp"), false},
        {QStringLiteral("..\\pic.bmp"), false},
        {QStringLiteral("pic") + QChar(0) + QStringLiteral(".bmp"), false},
    };
    // An accepted name must resolve to the full path in the folder, whether it was stored as a
    // bare name or as an absolute path. A refused one must give a reason, and what resolved then
    // holds is left open.
    for (const auto &c : cases) {
        QString resolved, why;
        EXPECT_EQ(pmxResolvePictureFile(folder, c.stored, resolved, why), c.accepted) << c.stored.toStdString();
        if (c.accepted)
            EXPECT_EQ(resolved, folder + QStringLiteral("/pic.bmp"));
        else
            EXPECT_FALSE(why.isEmpty());
    }
    // With no plan folder there is nothing to resolve against, so even the bare name accepted in
    // the table is refused.
    QString resolved, why;
    EXPECT_FALSE(pmxResolvePictureFile(QString(), QStringLiteral("pic.bmp"), resolved, why));
}

// ---------------------------------------------------------------------------
// Plans with pictures beside their INI file.

class PicturePlan : public ::testing::Test {
protected:
    // The folders "plan" and "outside" are siblings, so "../outside/..." written in a plan points
    // at a real place that a test can inspect. The log goes to the root, beside both, where it
    // stays reachable when a test renames the plan folder.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        savedCwd = QDir::currentPath();
        savedLog = LogFile;
        root = QDir(tmp.path());
        root.mkpath(QStringLiteral("plan"));
        root.mkpath(QStringLiteral("outside"));
        planDir = root.filePath(QStringLiteral("plan"));
        planPath = planDir + QStringLiteral("/plan.ini");
        LogFile = root.filePath(QStringLiteral("pmx.log"));
    }
    // LogFile and the working directory belong to the whole process. They are put back before the
    // fixture is destroyed, since its QTemporaryDir then deletes the tree they might point into.
    void TearDown() override
    {
        LogFile = savedLog;
        QDir::setCurrent(savedCwd);
    }
    // Reads the file that SetUp made the log target. If nothing has been logged yet the file does
    // not exist and the result is an empty string, so a contains() check simply fails.
    QString log() const
    {
        QFile f(root.filePath(QStringLiteral("pmx.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The two marks differ in colour and sit off centre, so a mirrored picture or swapped red and
    // blue channels would show. In a 4 x 3 image, a horizontal flip moves (1, 1) to (2, 1) and a
    // vertical one moves (3, 2) to (3, 0).
    static std::unique_ptr<TBitmap> sample()
    {
        auto b = std::make_unique<TBitmap>(4, 3);
        b->Canvas().SetPixels(1, 1, clBlue);
        b->Canvas().SetPixels(3, 2, clRed);
        b->Canvas().Release();
        return b;
    }
    // A section "P" of type "Picture Resource" naming `file` as `mime`.
    void writeResourceSection(const QString &file, const QString &mime = QStringLiteral("image/bmp"))
    {
        TIniFile ini(planPath);
        ini.WriteString("P", "typeID", "Picture Resource");
        ini.WriteString("P", "mimetype", mime);
        ini.WriteString("P", "filename", file);
        // The keys have to be on disk before another object opens planPath. Calling the helper
        // again replaces the values in "P", which the loops over several names and MIME types
        // depend on.
        ini.UpdateFile();
    }
    // The INI object is handed back through media so that the caller decides how long it lives.
    // The resource is not the caller's to delete, and fac has to stay in scope while it is used.
    // Null means that nothing was loaded or that the object is of another type.
    TPMXPictureResource *loadResource(TPMXEntityFactory &fac, std::unique_ptr<TPMXINIFIle> &media)
    {
        media = std::make_unique<TPMXINIFIle>(planPath);
        return dynamic_cast<TPMXPictureResource *>(fac.loadObject(QStringLiteral("P"), *media, nullptr));
    }

    QTemporaryDir tmp;
    QDir root;
    QString savedCwd, savedLog, planDir, planPath;
};

TEST_F(PicturePlan, BitmapGlyphSavedAndLoadedBack)
{
    TPMXVisualGoodie goodie;
    TPMXPictureResource glyph(QStringLiteral("star"));
    glyph.setPicture(sample());
    goodie.setStartGlyph(&glyph);
    // The UID names both the glyph's section in the INI file and, once cleaned, its picture file.
    // The test can thus work out both names before anything is saved.
    const QString glyphId = glyph.getUID();
    const QString fileName = pmxPictureFileName(glyphId, QStringLiteral(".bmp"));
    {
        TPMXINIFIle out(planPath);
        TPMXEntityFactory fac{pmxPlanKinds()};
        // beginSave comes before the first doSave and flush after the last. Saving the goodie also
        // saves the glyph it refers to, which is why a section for the glyph can be read
        // afterwards although only "G" was saved by name.
        out.beginSave();
        goodie.doSave(QStringLiteral("G"), out, fac);
        out.flush();
        EXPECT_EQ(out.ini().ReadSection(glyphId), (QStringList{"typeID", "mimetype", "filename"}));
        EXPECT_EQ(out.ini().ReadString(glyphId, "mimetype", ""), QStringLiteral("image/bmp"));
        // Named relative to the plan, so the folder can move.
        EXPECT_EQ(out.ini().ReadString(glyphId, "filename", ""), fileName);
    }
    EXPECT_TRUE(QFileInfo::exists(planDir + QLatin1Char('/') + fileName));
    EXPECT_EQ(glyph.MimeType(), QStringLiteral("image/bmp"));

    // Move the whole plan: it still finds its picture.
    ASSERT_TRUE(root.rename(QStringLiteral("plan"), QStringLiteral("moved")));
    // The fixture's paths must follow the rename, or the load below would look in a folder that is
    // gone.
    planDir = root.filePath(QStringLiteral("moved"));
    planPath = planDir + QStringLiteral("/plan.ini");

    TPMXINIFIle in(planPath);
    TPMXEntityFactory fac{pmxPlanKinds()};
    auto *g = dynamic_cast<TPMXVisualGoodie *>(fac.loadObject(QStringLiteral("G"), in, nullptr));
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->startGlyph(), nullptr);
    EXPECT_EQ(g->endGlyph(), nullptr);
    const TPMXPictureResource &back = *g->startGlyph();
    EXPECT_TRUE(back.Valid());
    // The plan stores a bare name, but a loaded resource reports the full path, here in the moved
    // folder.
    EXPECT_EQ(back.FileName(), QDir::cleanPath(planDir) + QLatin1Char('/') + fileName);
    ASSERT_EQ(back.Picture()->Width(), 4);
    EXPECT_EQ(pixel(*back.Picture(), 1, 1), clBlue);
    EXPECT_EQ(pixel(*back.Picture(), 3, 2), clRed);
    EXPECT_EQ(pixel(*back.Picture(), 0, 0), clWhite);
}

TEST_F(PicturePlan, JpegUnderEitherMimeNameIsSavedAgain)
{
    for (const QString &mime : {QStringLiteral("image/jpeg"), QStringLiteral("image/jpg")}) {
        TJPEGImage jpeg;
        jpeg.Assign(*sample());
        ASSERT_TRUE(jpeg.SaveToFile(planDir + QStringLiteral("/photo.jpg")));
        writeResourceSection(QStringLiteral("photo.jpg"), mime);
        TPMXEntityFactory fac{pmxPlanKinds()};
        std::unique_ptr<TPMXINIFIle> media;
        TPMXPictureResource *res = loadResource(fac, media);
        ASSERT_NE(res, nullptr);
        ASSERT_TRUE(res->Valid()) << log().toStdString();
        EXPECT_NE(dynamic_cast<TJPEGImage *>(res->Picture()), nullptr);
        EXPECT_EQ(res->MimeType(), mime);
        // The resource is used further after its INI object is gone, so the picture must have been
        // read completely during the load.
        media.reset();

        // Saved into a second plan: the file the plan names exists, and the
        // MIME type stays the one it was loaded with.
        root.mkpath(QStringLiteral("second"));
        const QString second = root.filePath(QStringLiteral("second/plan.ini"));
        {
            TPMXINIFIle out(second);
            TPMXEntityFactory f2{pmxPlanKinds()};
            out.beginSave();
            // The section name passed to doSave decides the new file name, not the file the
            // picture came from: "photo.jpg" is written as "P.jpg".
            res->doSave(QStringLiteral("P"), out, f2);
            out.flush();
            EXPECT_EQ(out.ini().ReadString("P", "mimetype", ""), mime);
            EXPECT_EQ(out.ini().ReadString("P", "filename", ""), QStringLiteral("P.jpg"));
        }
        EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("second/P.jpg"))).isFile());
        TPMXINIFIle in(second);
        TPMXEntityFactory f3{pmxPlanKinds()};
        auto *again = dynamic_cast<TPMXPictureResource *>(f3.loadObject(QStringLiteral("P"), in, nullptr));
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->Valid());
        // Only the size is compared, because JPEG is lossy and single pixels need not keep their
        // exact colour.
        EXPECT_EQ(again->Picture()->Width(), 4);
        // Clears the second plan so that the next MIME name cannot pass on a "P.jpg" left by this
        // round.
        QDir(root.filePath(QStringLiteral("second"))).removeRecursively();
    }
}

// Only the stored form changes: a PNG set in memory, with its own MIME type, is written as a
// bitmap and the section says "image/bmp". The blue pixel at (1, 1) shows that the content came
// through the conversion.
TEST_F(PicturePlan, OtherPicturesAreStoredAsBitmaps)
{
    TPMXPictureResource res(QStringLiteral("png"));
    auto png = std::make_unique<TPngImage>();
    png->Assign(*sample());
    res.setPicture(std::move(png));
    res.setMimeType(QStringLiteral("image/png"));
    {
        TPMXINIFIle out(planPath);
        TPMXEntityFactory fac{pmxPlanKinds()};
        out.beginSave();
        res.doSave(QStringLiteral("P"), out, fac);
        out.flush();
        EXPECT_EQ(out.ini().ReadString("P", "mimetype", ""), QStringLiteral("image/bmp"));
    }
    TPMXEntityFactory fac{pmxPlanKinds()};
    std::unique_ptr<TPMXINIFIle> media;
    TPMXPictureResource *back = loadResource(fac, media);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Valid());
    EXPECT_EQ(pixel(*back->Picture(), 1, 1), clBlue);
}

TEST_F(PicturePlan, IdWithSeparatorsWritesOnlyInsideThePlanFolder)
{
    TPMXPictureResource res(QStringLiteral("x"));
    res.setPicture(sample());
    // Taken as a path from the plan folder, this id would land in the sibling folder "outside".
    // With its slashes replaced, the file becomes ".._outside_evil.bmp" inside the plan folder.
    const QString id = QStringLiteral("../outside/evil");
    {
        TPMXINIFIle out(planPath);
        TPMXEntityFactory fac{pmxPlanKinds()};
        out.beginSave();
        res.doSave(id, out, fac);
        out.flush();
    }
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("outside"))).isEmpty());
    EXPECT_TRUE(QFileInfo(planDir + QStringLiteral("/.._outside_evil.bmp")).isFile());
    TPMXINIFIle in(planPath);
    TPMXEntityFactory fac{pmxPlanKinds()};
    // Only the file name is cleaned. The section keeps the raw id, so the object is still found
    // under it.
    auto *back = dynamic_cast<TPMXPictureResource *>(fac.loadObject(id, in, nullptr));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Valid());
}

TEST_F(PicturePlan, BadPictureFilesLeaveEmptyPicturesAndTheLoadGoesOn)
{
    // Pictures that exist but must not be read, and files that cannot be.
    const QString outsideFile = root.filePath(QStringLiteral("outside/secret.bmp"));
    // This is a readable bitmap, so when it is refused below the reason is its place and not its
    // content. It is reached by a link, by a relative path and by an absolute path.
    ASSERT_TRUE(sample()->SaveToFile(outsideFile));
    ASSERT_TRUE(QFile::link(outsideFile, planDir + QStringLiteral("/link.bmp")));
    ASSERT_TRUE(QDir(planDir).mkdir(QStringLiteral("folder.bmp")));
    {
        // The size is one byte above the limit, the smallest that must be refused. Both files are
        // closed when the block ends, before any load looks at them.
        QFile big(planDir + QStringLiteral("/huge.bmp"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(PMXMaxPictureFileSize + 1)); // sparse
        QFile junk(planDir + QStringLiteral("/junk.bmp"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
    }
    const QStringList stored = {
        QStringLiteral("missing.bmp"),   QStringLiteral("junk.bmp"),
        QStringLiteral("huge.bmp"),      QStringLiteral("folder.bmp"),
        QStringLiteral("link.bmp"),      QStringLiteral("../outside/secret.bmp"),
        outsideFile,                     QStringLiteral("sub/secret.bmp"),
    };
    for (const QString &name : stored) {
        writeResourceSection(name);
        {
            // Something stored after the picture still loads.
            TIniFile ini(planPath);
            ini.WriteString("G", "typeID", "Visual Goodie");
            ini.WriteString("G", "start glyph", "P");
            ini.WriteString("G", "end glyph", "Q");
            ini.WriteString("Q", "typeID", "Textual Halo Settings");
            ini.UpdateFile();
        }
        // Starts each name with an empty log, so a message found below belongs to this name and
        // not to an earlier one.
        QFile::remove(LogFile);
        TPMXINIFIle in(planPath);
        TPMXEntityFactory fac{pmxPlanKinds()};
        auto *g = dynamic_cast<TPMXVisualGoodie *>(fac.loadObject(QStringLiteral("G"), in, nullptr));
        ASSERT_NE(g, nullptr) << name.toStdString();
        ASSERT_NE(g->startGlyph(), nullptr) << name.toStdString();
        // The glyph object itself exists and has a picture, but an empty one. A bad file thus
        // costs the plan its image and not the reference to the resource.
        EXPECT_FALSE(g->startGlyph()->Valid()) << name.toStdString();
        EXPECT_TRUE(g->startGlyph()->Picture()->Empty()) << name.toStdString();
        EXPECT_TRUE(log().contains(QStringLiteral("Picture resource \"P\"")) ||
                    log().contains(QStringLiteral("[P] filename: picture file name")))
            << name.toStdString();
        EXPECT_NE(dynamic_cast<TPMXTextHaloSettings *>(fac.loadObject(QStringLiteral("Q"), in, nullptr)), nullptr);
    }
}

TEST_F(PicturePlan, UnknownMimeTypeLeavesEmptyPicture)
{
    // The file is a good bitmap under a matching name, so the unknown MIME type alone causes the
    // empty picture. The log has to name that type.
    ASSERT_TRUE(sample()->SaveToFile(planDir + QStringLiteral("/pic.bmp")));
    writeResourceSection(QStringLiteral("pic.bmp"), QStringLiteral("image/tiff"));
    TPMXEntityFactory fac{pmxPlanKinds()};
    std::unique_ptr<TPMXINIFIle> media;
    TPMXPictureResource *res = loadResource(fac, media);
    ASSERT_NE(res, nullptr);
    EXPECT_FALSE(res->Valid());
    EXPECT_TRUE(res->Picture()->Empty());
    EXPECT_TRUE(log().contains(QStringLiteral("image/tiff")));
}

TEST_F(PicturePlan, MimeTypeDefaultsToBitmap)
{
    ASSERT_TRUE(sample()->SaveToFile(planDir + QStringLiteral("/pic.bmp")));
    {
        // Written by hand because writeResourceSection would add a mimetype key, and this test
        // needs a section without one.
        TIniFile ini(planPath);
        ini.WriteString("P", "typeID", "Picture Resource");
        ini.WriteString("P", "filename", "pic.bmp");
        ini.UpdateFile();
    }
    TPMXEntityFactory fac{pmxPlanKinds()};
    std::unique_ptr<TPMXINIFIle> media;
    TPMXPictureResource *res = loadResource(fac, media);
    ASSERT_NE(res, nullptr);
    EXPECT_TRUE(res->Valid());
    EXPECT_EQ(res->MimeType(), QStringLiteral("image/bmp"));
    EXPECT_NE(dynamic_cast<TBitmap *>(res->Picture()), nullptr);
}

TEST(MimeTable, LookUp)
{
    EXPECT_NE(pmxGraphicClassForMimeType(QStringLiteral("image/bmp")), nullptr);
    // Comparing the returned creators shows that both JPEG names share one table entry's result.
    // PNG has none, which fits with such pictures being stored as bitmaps.
    EXPECT_EQ(pmxGraphicClassForMimeType(QStringLiteral("image/jpg")),
              pmxGraphicClassForMimeType(QStringLiteral("image/jpeg")));
    EXPECT_NE(dynamic_cast<TJPEGImage *>(pmxGraphicClassForMimeType(QStringLiteral("image/jpeg"))().get()), nullptr);
    EXPECT_EQ(pmxGraphicClassForMimeType(QStringLiteral("image/png")), nullptr);
}

} // namespace
