// PERT node settings: a plain construction is all zero, the reader's
// defaults, Assign, and the stored keys with a save and load round trip.

#include "pmxPertBarSettings.h"

#include "IniFile.h"
#include "pmxDefaultMedia.h"
#include "pmxMedia.h"
#include "pmxPlanKinds.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// Checks the PERT node settings in memory first and then through the media that load them.
// valuesOf reads the getters into one Values and expectValues compares it, so a test states its
// expectation as a single brace list. fillDistinct and kDistinct hold the same data, once as
// setter calls and once as expected values, and must be changed together. The storage tests work
// on an INI file in a temporary directory and read it back through a new media object and a new
// factory.
struct Values {
    int thickness, height, width;
    TColor border, background, summary, progress, finished;
};

// The braces fill Values by position. Swapping two int entries such as height and width would
// still compile, so the order must follow the field declarations.
Values valuesOf(const TPMXPertBarSettings &s)
{
    return {s.BorderThickness(),  s.height(),
            s.width(),            s.BorderColor(),
            s.backGroundColor(),  s.BackgroundSummaryColor(),
            s.ProgressBarColor(), s.ProgressBarFinishedColor()};
}

// EXPECT rather than ASSERT lets one run report each differing field.
void expectValues(const TPMXPertBarSettings &s, const Values &v)
{
    const Values got = valuesOf(s);
    EXPECT_EQ(got.thickness, v.thickness);
    EXPECT_EQ(got.height, v.height);
    EXPECT_EQ(got.width, v.width);
    EXPECT_EQ(got.border, v.border);
    EXPECT_EQ(got.background, v.background);
    EXPECT_EQ(got.summary, v.summary);
    EXPECT_EQ(got.progress, v.progress);
    EXPECT_EQ(got.finished, v.finished);
}

// Eight distinct values, none a reader default.
TPMXPertBarSettings &fillDistinct(TPMXPertBarSettings &s)
{
    s.setBorderThickness(4);
    s.setHeight(60);
    s.setWidth(150);
    s.setBorderColor(clNavy);
    s.setBackGroundColor(TColor(0x00F0F0F0));
    s.setBackgroundSummaryColor(TColor(0x0000C0C0));
    s.setProgressBarColor(clBlue);
    s.setProgressBarFinishedColor(TColor(0x00112233));
    return s;
}
const Values kDistinct = {4, 60, 150, clNavy, 0x00F0F0F0, 0x0000C0C0, clBlue, 0x00112233};

class PertBarSettingsStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedCwd = QDir::currentPath();
        path = dir.filePath(QStringLiteral("plan.ini"));
    }
    void TearDown() override { QDir::setCurrent(savedCwd); }

    // A new fixture is built for each test and the directory is removed with it, so no plan.ini
    // carries over to the next test.
    QTemporaryDir dir;
    QString savedCwd, path;
};

TEST(PertBarSettings, PlainConstructionIsAllZeroAndAssignCopiesAll)
{
    TPMXPertBarSettings s;
    // Zeros here, not 2, 100 and 200: the defaults come from reading, not from construction.
    expectValues(s, {0, 0, 0, 0, 0, 0, 0, 0});
    TPMXPertBarSettings other;
    s.Assign(&fillDistinct(other));
    expectValues(s, kDistinct);
    s.Assign(nullptr);
    expectValues(s, kDistinct);
}

TEST_F(PertBarSettingsStorage, ReadDefaultsForASectionWithoutKeys)
{
    {
        TIniFile ini(path);
        // With only the type id stored, the factory can choose the class but has no other value to
        // read.
        ini.WriteString("N", "typeID", "Pert Bar Settings");
        ini.UpdateFile();
    }
    TPMXINIFIle in(path);
    TPMXDefaultMedia builtIn;
    struct Source {
        const char *name;
        IPMXMedia *media;
        const char *id;
    } sources[] = {{"ini", &in, "N"}, {"default plan", &builtIn, "Default Pert Bar Settings"}};
    for (const Source &src : sources) {
        SCOPED_TRACE(src.name);
        TPMXEntityFactory fac{pmxPlanKinds()};
        auto *s = dynamic_cast<TPMXPertBarSettings *>(fac.loadObject(QString::fromLatin1(src.id), *src.media, nullptr));
        ASSERT_NE(s, nullptr);
        // Colours keep red in the low byte, so 255 is red, 0xFFFF yellow and 0x8000 green.
        expectValues(*s, {2, 100, 200, 0, 0xFFFFFF, 0xFFFF, 255, 0x8000});
    }
}

TEST_F(PertBarSettingsStorage, RoundTripWithExactKeys)
{
    TPMXPertBarSettings s;
    fillDistinct(s);
    {
        TPMXINIFIle out(path);
        TPMXEntityFactory fac{pmxPlanKinds()};
        out.beginSave();
        fac.saveObject(QStringLiteral("NS"), out, &s);
        out.flush();
    }
    TIniFile ini(path);
    // List equality checks the order of the keys as well as their names.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("NS")),
              (QStringList{"typeID", "border thickness", "height", "width", "border color", "background color",
                           "background summary color", "progress bar color", "progress bar finished color"}));
    // A colour with a name is stored by that name, another as a dollar sign and eight hex digits:
    // clNavy stays clNavy, while 0x0000C0C0 becomes $0000C0C0.
    const std::vector<std::pair<const char *, const char *>> texts = {
        {"typeID", "Pert Bar Settings"},
        {"border thickness", "4"},
        {"height", "60"},
        {"width", "150"},
        {"border color", "clNavy"},
        {"background color", "$00F0F0F0"},
        {"background summary color", "$0000C0C0"},
        {"progress bar color", "clBlue"},
        {"progress bar finished color", "$00112233"},
    };
    for (const auto &[key, text] : texts)
        EXPECT_EQ(ini.ReadString("NS", key, ""), QString::fromLatin1(text)) << key;

    TPMXINIFIle in(path);
    TPMXEntityFactory fac{pmxPlanKinds()};
    auto *l = dynamic_cast<TPMXPertBarSettings *>(fac.loadObject(QStringLiteral("NS"), in, nullptr));
    ASSERT_NE(l, nullptr);
    expectValues(*l, kDistinct);
}

} // namespace
