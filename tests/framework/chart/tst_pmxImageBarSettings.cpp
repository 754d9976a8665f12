// Picture-bar settings: a plain construction is all zero, the reader's
// defaults, colour texts in any stored form, and the stored keys with a save
// and load round trip.

#include "pmxImageBarSettings.h"

#include "IniFile.h"
#include "pmxDefaultMedia.h"
#include "pmxMedia.h"

#include "Conversions.h"
#include "pmxPlanKinds.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// Checks the starting values of picture-bar settings and the way they travel through an INI file.
// The fixture gives each storage test its own temporary plan.ini. A test fills that file through
// writeSection or a save, opens it with TPMXINIFIle, and has a TPMXEntityFactory built from
// pmxPlanKinds() create the object for the section. The writer has to put its data on disk with
// UpdateFile or flush before a reader opens the same path. Each loaded object is cast and checked
// for null before its fields are compared.
class ImageBarSettingsStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedCwd = QDir::currentPath();
        path = dir.filePath(QStringLiteral("plan.ini"));
    }
    // The current directory belongs to the whole process, so it is put back to keep a change from
    // reaching later tests.
    void TearDown() override { QDir::setCurrent(savedCwd); }

    // Writes over keys of the same name and removes none itself, so repeated calls within one test
    // work on the same section I.
    void writeSection(const std::vector<std::pair<QString, QString>> &keys)
    {
        TIniFile ini(path);
        ini.WriteString("I", "typeID", "Image Bar Settings");
        for (const auto &[k, v] : keys)
            ini.WriteString("I", k, v);
        ini.UpdateFile();
    }

    QTemporaryDir dir;
    QString savedCwd, path;
};

TEST(ImageBarSettings, PlainConstructionIsAllZero)
{
    TPMXImageBarSettings s;
    EXPECT_EQ(s.borderColor, TColor(0));
    EXPECT_EQ(s.color, TColor(0));
    EXPECT_EQ(s.borderThickness, 0);
    EXPECT_EQ(s.height, 0.0);
    EXPECT_TRUE(s.imagefile.isEmpty());
}

TEST_F(ImageBarSettingsStorage, ReadDefaultsForASectionWithoutKeys)
{
    writeSection({});
    TPMXINIFIle in(path);
    TPMXDefaultMedia builtIn;
    struct Source {
        const char *name;
        IPMXMedia *media;
        const char *id;
    } sources[] = {{"ini", &in, "I"}, {"default plan", &builtIn, "Default Image Bar Settings"}};
    // Both sources have to give the same values: a section holding nothing but its typeID, and the
    // built-in default plan, which is read by its own id.
    for (const Source &src : sources) {
        SCOPED_TRACE(src.name);
        TPMXEntityFactory fac{pmxPlanKinds()};
        auto *s = dynamic_cast<TPMXImageBarSettings *>(fac.loadObject(QString::fromLatin1(src.id), *src.media, nullptr));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->borderThickness, 0);
        EXPECT_EQ(s->height, 0.0);
        EXPECT_EQ(s->borderColor, TColor(0));
        EXPECT_EQ(s->color, TColor(0));
    }
}

TEST_F(ImageBarSettingsStorage, ColourTextsInEveryStoredForm)
{
    struct Case {
        const char *text;
        TColor colour;
    };
    // A TColor keeps red in its lowest byte, so clRed and 255 are the same colour, while $00FF0000
    // is pure blue.
    const std::vector<Case> cases = {
        {"clRed", clRed}, {"$00FF0000", 0xFF0000}, {"255", 255}, {"", 0}, {"0", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        writeSection({{"border color", c.text}, {"bar color", c.text}});
        TPMXINIFIle in(path);
        TPMXEntityFactory fac{pmxPlanKinds()};
        auto *s = dynamic_cast<TPMXImageBarSettings *>(fac.loadObject(QStringLiteral("I"), in, nullptr));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->borderColor, c.colour);
        EXPECT_EQ(s->color, c.colour);
    }
    // A text that is no colour gives the default, with a warning.
    writeSection({{"bar color", "greenish"}});
    TPMXINIFIle in(path);
    TPMXEntityFactory fac{pmxPlanKinds()};
    auto *s = dynamic_cast<TPMXImageBarSettings *>(fac.loadObject(QStringLiteral("I"), in, nullptr));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->color, TPMXImageBarSettings().color);
    // Exactly one warning is expected, and it has to name both section and key so that a user can
    // find the bad text.
    ASSERT_EQ(in.warnings().size(), 1);
    EXPECT_TRUE(in.warnings().first().contains(QStringLiteral("[I] bar color"))) << in.warnings().first().toStdString();
}

TEST_F(ImageBarSettingsStorage, RoundTripWithExactKeys)
{
    TPMXImageBarSettings s;
    s.borderColor = clNavy;
    s.color = TColor(0x00ABCDEF);
    s.borderThickness = 3;
    s.height = 12.5;
    s.imagefile = QStringLiteral("pic.bmp");
    {
        // The inner block ends the writer's life before the file is opened again for checking.
        TPMXINIFIle out(path);
        TPMXEntityFactory fac{pmxPlanKinds()};
        out.beginSave();
        fac.saveObject(QStringLiteral("IS"), out, &s);
        out.flush();
    }
    TIniFile ini(path);
    // The list comparison fixes the order of the keys as well as their names, and it shows that
    // the image file has no key.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("IS")),
              (QStringList{"typeID", "border thickness", "bar height", "border color", "bar color"}));
    EXPECT_EQ(ini.ReadString("IS", "typeID", ""), QStringLiteral("Image Bar Settings"));
    EXPECT_EQ(ini.ReadString("IS", "border thickness", ""), QStringLiteral("3"));
    EXPECT_EQ(ini.ReadString("IS", "bar height", ""), FloatToStr(12.5));
    // A colour with a known name is stored by that name; one without, such as 0x00ABCDEF, becomes
    // $ and eight hex digits.
    EXPECT_EQ(ini.ReadString("IS", "border color", ""), QStringLiteral("clNavy"));
    EXPECT_EQ(ini.ReadString("IS", "bar color", ""), QStringLiteral("$00ABCDEF"));

    TPMXINIFIle in(path);
    TPMXEntityFactory fac{pmxPlanKinds()};
    auto *l = dynamic_cast<TPMXImageBarSettings *>(fac.loadObject(QStringLiteral("IS"), in, nullptr));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->borderColor, clNavy);
    EXPECT_EQ(l->color, TColor(0x00ABCDEF));
    EXPECT_EQ(l->borderThickness, 3);
    EXPECT_EQ(l->height, 12.5);
    EXPECT_TRUE(l->imagefile.isEmpty()); // not stored
}

} // namespace
