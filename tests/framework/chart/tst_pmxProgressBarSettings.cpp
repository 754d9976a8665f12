// Progress-bar settings: construction and read defaults, Assign, and the
// stored keys with a save and load round trip.

#include "pmxProgressBarSettings.h"

#include "IniFile.h"
#include "pmxDefaultMedia.h"
#include "pmxMedia.h"
#include "pmxPlanKinds.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarveno;

namespace {

// Checks the progress-bar settings as constructed, as copied by Assign, as published properties
// and as stored. The storage tests use this fixture's temporary plan.ini: they write it in an
// inner scope, then read it through a new TPMXINIFIle and factory, so the values can only come
// from the file. SetUp records the working directory and TearDown restores it.
class ProgressBarSettingsStorage : public ::testing::Test {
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

TEST(ProgressBarSettings, ConstructionAndAssign)
{
    TPMXProgressBarSettings s;
    // A plain construction already holds the values that the reader falls back to, so both paths
    // must be changed together.
    EXPECT_EQ(s.GetHeight(), 8);
    EXPECT_EQ(s.GetColor(), TColor(0x8000));
    EXPECT_EQ(s.getBorderColor(), TColor(0));

    TPMXProgressBarSettings other;
    other.SetHeight(3);
    other.SetColor(clRed);
    other.setBorderColor(clBlue);
    s.Assign(&other);
    EXPECT_EQ(s.GetHeight(), 3);
    EXPECT_EQ(s.GetColor(), clRed);
    EXPECT_EQ(s.getBorderColor(), clBlue);
    // Null is accepted and leaves the earlier copy in place.
    s.Assign(nullptr);
    EXPECT_EQ(s.GetHeight(), 3);
}

TEST(ProgressBarSettings, PublishesHeightColorAndBorderColor)
{
    TPMXProgressBarSettings s;
    const TPMXClassInfo &info = s.getClassInfo();
    // The properties are looked up by text, so renaming one would still compile and show up only
    // here.
    for (const char *name : {"Height", "Color", "borderColor"})
        EXPECT_NE(info.FindProperty(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(ProgressBarSettingsStorage, ReadDefaultsForASectionWithoutKeys)
{
    {
        TIniFile ini(path);
        // The type id is enough for the factory to pick the class, and leaves every setting to the
        // reader's default.
        ini.WriteString("P", "typeID", "Progress Bar Settings");
        ini.UpdateFile();
    }
    TPMXINIFIle in(path);
    TPMXDefaultMedia builtIn;
    struct Source {
        const char *name;
        IPMXMedia *media;
        const char *id;
    } sources[] = {{"ini", &in, "P"}, {"default plan", &builtIn, "Default Progress Bar Settings"}};
    // Both media must give the same result: an INI section without the keys and the built-in
    // plan's own entry. Each gets a new factory, so the second load cannot reuse an object from
    // the first.
    for (const Source &src : sources) {
        SCOPED_TRACE(src.name);
        TPMXEntityFactory fac{pmxPlanKinds()};
        auto *s = dynamic_cast<TPMXProgressBarSettings *>(fac.loadObject(QString::fromLatin1(src.id), *src.media, nullptr));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetHeight(), 8);
        EXPECT_EQ(s->GetColor(), TColor(0x8000));
        EXPECT_EQ(s->getBorderColor(), TColor(0));
    }
}

TEST_F(ProgressBarSettingsStorage, RoundTripWithExactKeys)
{
    TPMXProgressBarSettings s;
    // Zero tells a stored value from a missing one. The two colours cover both text forms:
    // 0x00123456 has no name and is stored as $00123456, clGray is stored by name.
    s.SetHeight(0);
    s.SetColor(TColor(0x00123456));
    s.setBorderColor(clGray);
    {
        TPMXINIFIle out(path);
        TPMXEntityFactory fac{pmxPlanKinds()};
        out.beginSave();
        fac.saveObject(QStringLiteral("PS"), out, &s);
        out.flush();
    }
    TIniFile ini(path);
    // Compared as a list, so an extra, missing or reordered key fails.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("PS")),
              (QStringList{"typeID", "bar height", "bar color", "border color"}));
    EXPECT_EQ(ini.ReadString("PS", "typeID", ""), QStringLiteral("Progress Bar Settings"));
    EXPECT_EQ(ini.ReadString("PS", "bar height", ""), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString("PS", "bar color", ""), QStringLiteral("$00123456"));
    EXPECT_EQ(ini.ReadString("PS", "border color", ""), QStringLiteral("clGray"));

    TPMXINIFIle in(path);
    TPMXEntityFactory fac{pmxPlanKinds()};
    auto *l = dynamic_cast<TPMXProgressBarSettings *>(fac.loadObject(QStringLiteral("PS"), in, nullptr));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetHeight(), 0); // a stored 0 is not the default 8
    EXPECT_EQ(l->GetColor(), TColor(0x00123456));
    EXPECT_EQ(l->getBorderColor(), clGray);
}

} // namespace
