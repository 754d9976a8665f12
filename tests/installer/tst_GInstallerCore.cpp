// The installer's core: the IDE table, detection,
// InstallPackage with its report lines, and the registry files after the
// run, on fixture prefixes and distribution folders; the two mended faults.

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <map>
#include <thread>

#include <sys/stat.h>

#include "GInstallerCore.h"
#include "InstallerFixtures.h"
#include "WinePrefixLock.h"

namespace {

std::string s(const QString &t) { return t.toStdString(); }
// The registry files are compared as std::string, for which GoogleTest prints a line by line
// difference when long texts do not match.
std::string s(const QByteArray &t) { return t.toStdString(); }

// These short forms call the core's own functions. Comparing with them shows which line was
// reported, not how it is worded; a test that cares for the wording writes it out.
QString success(const char *d) { return TGanttInstallerCore::successLine(QLatin1String(d)); }
QString failure(const char *d) { return TGanttInstallerCore::failureLine(QLatin1String(d)); }
QString already(const char *d) { return TGanttInstallerCore::alreadyInstalledLine(QLatin1String(d)); }
// The line before a failure line that names the package file not found.
QString missing(const FixtureDistribution &dist, const char *file, const char *versionFolder, const char *displayName)
{
    // Written out here rather than taken from the core, so the wording is checked too. %2 is used
    // twice, and the arg() call with several strings replaces them in one pass, so a percent sign
    // in a path is not taken for a marker.
    return QStringLiteral("The package file %1 is neither in %2/bin/vcl/%3/ nor in %2/%4/.")
        .arg(QLatin1String(file), dist.dir(), QLatin1String(versionFolder), QLatin1String(displayName));
}

// A prefix, a distribution and the core on both.
struct Rig {
    // The core takes its registry from the prefix and its folder from the distribution, so both
    // are declared before it. `userBody` is what user.reg holds beforehand; left out, there are no
    // keys of the user's own.
    Rig(const QStringList &machineKeys, const QStringList &files, const QByteArray &userBody = {})
        : prefix(machineKeys, userBody), dist(files), core(prefix.registry(), dist.dir())
    {
    }
    // Detection, then the rows asked for that were detected, as the window
    // installs its checked and enabled boxes.
    QStringList install(const std::vector<int> &rowNumbers)
    {
        // Detects anew on each call, since many tests rewrite the registry files between two runs.
        const std::vector<bool> detected = core.Detect();
        // Row numbers count from 1, the vector from 0. A row that was asked for but not detected
        // stays false, and order or repetition in `rowNumbers` makes no difference.
        std::vector<bool> rows(detected.size(), false);
        for (int r : rowNumbers)
            rows[size_t(r - 1)] = detected[size_t(r - 1)];
        return core.Install(rows);
    }
    // A string value of the user's registry file after the run ("" when missing).
    QString user(const QString &key, const QString &name) const { return value(prefix.user(), key, name); }
    QString machine(const QString &key, const QString &name) const { return value(prefix.system(), key, name); }
    // Parses the bytes on disk afresh, so the answer does not depend on anything the core's
    // registry object may still hold in memory.
    static QString value(const QByteArray &file, const QString &key, const QString &name)
    {
        const auto v = TWineRegistryFile(file).value(key, name);
        return v ? v->data : QStringLiteral("<none>");
    }
    // Takes the key without "Software\". A missing Known Packages key gives the single entry "<no
    // key>", while an empty list means that the key is there without values.
    QStringList knownPackages(const QString &ideKey) const
    {
        return TWineRegistryFile(prefix.user())
            .valueNames(QStringLiteral("Software\\") + ideKey + QStringLiteral("\\Known Packages"))
            .value_or(QStringList{QStringLiteral("<no key>")});
    }

    FixturePrefix prefix;
    FixtureDistribution dist;
    TGanttInstallerCore core;
};

// With the leading "Software\", as user() and machine() need it; kXE8Key further down is the same
// key without it, for knownPackages().
const QString kXE8 = QStringLiteral("Software\\Embarcadero\\BDS\\16.0");
const QString kName = QStringLiteral("Search Path");

// ---------------------------------------------------------------------------

TEST(IDEVersions, TheFifteenRowsInTableOrder)
{
    const auto &rows = IDEVersions();
    ASSERT_EQ(rows.size(), 15u);
    QStringList keys, boxes;
    for (const TIDEVersion &v : rows) {
        // The list still has the length from before this row, so the first row must be 1, the
        // second 2 and so on, without a gap.
        EXPECT_EQ(v.row, int(keys.size()) + 1);
        keys << v.key();
        boxes << QLatin1String(v.checkBox);
    }
    EXPECT_EQ(s(keys.join(' ')),
              "Borland\\Delphi\\6.0 Borland\\Delphi\\7.0 Borland\\BDS\\3.0 Borland\\BDS\\4.0 Borland\\BDS\\5.0 "
              "CodeGear\\BDS\\6.0 CodeGear\\BDS\\7.0 Embarcadero\\BDS\\8.0 Embarcadero\\BDS\\9.0 "
              "Embarcadero\\BDS\\10.0 Embarcadero\\BDS\\11.0 Embarcadero\\BDS\\12.0 Embarcadero\\BDS\\14.0 "
              "Embarcadero\\BDS\\15.0 Embarcadero\\BDS\\16.0");
    // The boxes are listed by row, so CheckBox13 comes before CheckBox11 and CheckBox12: the names
    // do not follow the order of the IDEs there.
    EXPECT_EQ(s(boxes.join(' ')), "CheckBox1 CheckBox2 CheckBox3 CheckBox4 CheckBox5 CheckBox6 CheckBox7 CheckBox8 "
                                  "CheckBox9 CheckBox10 CheckBox13 CheckBox11 CheckBox12 CheckBox14 CheckBox15");
    // The flags are added up as 0 or 1. Rows 5 to 15 make the 11 with a refresh, rows 9 to 15 the
    // 7 with separate platforms.
    int refresh = 0, perPlatform = 0;
    for (const TIDEVersion &v : rows) {
        refresh += v.refresh;
        perPlatform += v.perPlatform;
    }
    EXPECT_EQ(refresh, 11); // Delphi 2007 and later
    EXPECT_EQ(perPlatform, 7); // XE2 and later
    // Delphi XE breaks the pattern of the names: its package file is numbered D2011 while its
    // display name and folder are DXE.
    EXPECT_STREQ(rows[7].packageFile, "TarvenoVcl_D2011.bpl");
    EXPECT_STREQ(rows[7].displayName, "DXE");

    // A version can be named by its row number, its display name in any case or its version
    // folder. Comparing addresses shows that the entry of the table itself is returned, not a
    // copy.
    EXPECT_EQ(findIDEVersion(QStringLiteral("15")), &rows[14]);
    EXPECT_EQ(findIDEVersion(QStringLiteral("dxe8")), &rows[14]);
    EXPECT_EQ(findIDEVersion(QStringLiteral("Delphi2007")), &rows[4]);
    EXPECT_EQ(findIDEVersion(QStringLiteral("D7")), &rows[1]);
    // Numbers past the last row and unknown names give a null pointer, which a caller has to check
    // for.
    EXPECT_EQ(findIDEVersion(QStringLiteral("16")), nullptr);
    EXPECT_EQ(findIDEVersion(QStringLiteral("XE9")), nullptr);
}

TEST(Detection, AnIDEIsDetectedByItsLocalMachineKey)
{
    Rig none({}, {});
    EXPECT_EQ(none.core.Detect(), std::vector<bool>(15, false));
    // The second key is in lower case and names only a subkey: Globals being there is enough for
    // 16.0 to count as present, whatever the case.
    Rig some({QStringLiteral("Software\\Borland\\Delphi\\7.0"), QStringLiteral("Software\\embarcadero\\bds\\16.0\\Globals"),
                QStringLiteral("Software\\Embarcadero\\BDS\\13.0")},
               {});
    std::vector<bool> expected(15, false);
    // Index 1 is row 2, Delphi 7, and index 14 is row 15, Delphi XE8.
    expected[1] = expected[14] = true; // 13.0 has no row
    EXPECT_EQ(some.core.Detect(), expected);
    // A key of the current user is no installed IDE.
    Rig user({}, {}, "[Software\\\\Borland\\\\Delphi\\\\7.0] 1\n\"x\"=\"1\"\n");
    EXPECT_EQ(user.core.Detect(), std::vector<bool>(15, false));
}

// ---------------------------------------------------------------------------
// Edge cases of detection and installation

TEST(InstallPackage, Delphi7DetectedGivesThePlainFailureLineAndWritesNothing)
{
    Rig t({QStringLiteral("Software\\Borland\\Delphi\\7.0")}, fullDistribution());
    // Both files are read before the run, to be compared byte by byte after it. Delphi 7 has no
    // refresh flag to set, so a missing build leaves nothing to write at all.
    const QByteArray user = t.prefix.user(), system = t.prefix.system();
    EXPECT_EQ(t.install({2}), (QStringList{missing(t.dist, "TarvenoVcl_D7.bpl", "D7", "Delphi7"), failure("Delphi7")}));
    EXPECT_EQ(s(t.prefix.user()), s(user));
    EXPECT_EQ(s(t.prefix.system()), s(system));
}

TEST(InstallPackage, XE8WithTheWholeDistribution)
{
    Rig t({kXE8}, fullDistribution());
    EXPECT_EQ(t.install({15}), QStringList{success("DXE8")});
    // The core leaves the folders it found in these members after the run. They are Unix paths
    // with a closing slash; the registry gets their Windows form.
    EXPECT_EQ(s(t.core.BinDir), s(t.dist.dir() + QStringLiteral("/bin/vcl/DXE8/")));
    EXPECT_EQ(s(t.core.FrameworkSrcDir), s(t.dist.dir() + QStringLiteral("/src/framework/")));
    EXPECT_EQ(s(t.core.PrintPreviewSrcDir), s(t.dist.dir() + QStringLiteral("/src/printpreview/")));
    // In Known Packages the value's name is the full path of the package and its data the
    // description, so the list of names shows what is registered.
    EXPECT_EQ(t.knownPackages(QStringLiteral("Embarcadero\\BDS\\16.0")),
              QStringList{t.dist.dos(QStringLiteral("bin\\vcl\\DXE8\\TarvenoVcl_DXE8.bpl"))});
    EXPECT_EQ(s(t.user(kXE8 + QStringLiteral("\\Known Packages"), t.dist.dos(QStringLiteral("bin\\vcl\\DXE8\\TarvenoVcl_DXE8.bpl")))),
              "Morvaux Tarveno");
    // The order on the search path is fixed: the package's folder, then the framework's, then the
    // print preview's, with no separator before the first.
    const QString path = t.dist.dos(QStringLiteral("bin\\vcl\\DXE8\\")) + QStringLiteral(";")
                       + t.dist.dos(QStringLiteral("src\\framework\\")) + QStringLiteral(";")
                       + t.dist.dos(QStringLiteral("src\\printpreview\\"));
    EXPECT_EQ(s(t.user(kXE8 + QStringLiteral("\\Library\\Win32"), kName)), s(path));
    EXPECT_EQ(s(t.user(kXE8 + QStringLiteral("\\Library\\Win64"), kName)), s(path));
    // With separate platforms the plain Library key gets no search path.
    EXPECT_EQ(s(t.user(kXE8 + QStringLiteral("\\Library"), kName)), "<none>");
    // The refresh flag goes under both roots, so a successful run changes system.reg as well as
    // user.reg.
    EXPECT_EQ(s(t.user(kXE8 + QStringLiteral("\\Globals"), QStringLiteral("ForceEnvOptionsUpdate"))), "1");
    EXPECT_EQ(s(t.machine(kXE8 + QStringLiteral("\\Globals"), QStringLiteral("ForceEnvOptionsUpdate"))), "1");
}

TEST(InstallPackage, ABuildInTheDisplayNameFolderIsRegisteredFromThere)
{
    const QString key = QStringLiteral("Software\\CodeGear\\BDS\\6.0");
    // The only build offered lies in the folder named after the display name, not in
    // bin/vcl/D2009, so this is about the second place the core looks in.
    Rig t({key}, fullDistribution({QStringLiteral("Delphi2009/TarvenoVcl_D2009.bpl")}));
    EXPECT_EQ(t.install({6}), QStringList{success("Delphi2009")});
    EXPECT_EQ(s(t.core.BinDir), s(t.dist.dir() + QStringLiteral("/Delphi2009/")));
    EXPECT_EQ(t.knownPackages(QStringLiteral("CodeGear\\BDS\\6.0")),
              QStringList{t.dist.dos(QStringLiteral("Delphi2009\\TarvenoVcl_D2009.bpl"))});
    // CodeGear 6.0 is row 6, below the rows with separate platforms, so the path goes into the
    // Library key itself. It names the folder the package was really found in.
    EXPECT_EQ(s(t.user(key + QStringLiteral("\\Library"), kName)),
              s(t.dist.dos(QStringLiteral("Delphi2009\\")) + QStringLiteral(";")
                + t.dist.dos(QStringLiteral("src\\framework\\")) + QStringLiteral(";")
                + t.dist.dos(QStringLiteral("src\\printpreview\\"))));

    // With both folders, bin\vcl\<version folder> comes first.
    Rig both({key}, {QStringLiteral("Delphi2009/TarvenoVcl_D2009.bpl"), QStringLiteral("bin/vcl/D2009/TarvenoVcl_D2009.bpl")});
    EXPECT_EQ(both.install({6}), QStringList{success("Delphi2009")});
    // BinDir tells which of the two builds was taken; the report line is the same for both.
    EXPECT_EQ(s(both.core.BinDir), s(both.dist.dir() + QStringLiteral("/bin/vcl/D2009/")));
}

TEST(InstallPackage, WithoutTheSourceFoldersOnlyThePackageFolderIsAdded)
{
    const QString key = QStringLiteral("Software\\Embarcadero\\BDS\\8.0");
    // A framework unit of another extension does not count.
    Rig t({key}, {QStringLiteral("bin/vcl/DXE/TarvenoVcl_D2011.bpl"), QStringLiteral("src/framework/pmxDataSource.cpp")});
    EXPECT_EQ(t.install({8}), QStringList{success("DXE")});
    // A folder without the expected unit counts as missing and leaves its member empty. The search
    // path then ends after the package's folder, and the row still succeeds.
    EXPECT_EQ(s(t.core.FrameworkSrcDir), "");
    EXPECT_EQ(s(t.core.PrintPreviewSrcDir), "");
    EXPECT_EQ(s(t.user(key + QStringLiteral("\\Library"), kName)),
              s(t.dist.dos(QStringLiteral("bin\\vcl\\DXE\\"))));

    // Only the print preview's folder: the chain stops at the missing
    // framework folder, the line is still the success line.
    Rig p({key}, {QStringLiteral("bin/vcl/DXE/TarvenoVcl_D2011.bpl"), QStringLiteral("src/printpreview/QiBGraphPreview.pas")});
    EXPECT_EQ(p.install({8}), QStringList{success("DXE")});
    // The print preview's folder was there to be added, but it comes after the framework's in the
    // chain, so it is left out too.
    EXPECT_EQ(s(p.user(key + QStringLiteral("\\Library"), kName)),
              s(p.dist.dos(QStringLiteral("bin\\vcl\\DXE\\"))));
}

TEST(InstallPackage, XE2AndLaterSplitTheSearchPathByPlatformXEAndOlderDoNot)
{
    const QString xe2 = QStringLiteral("Software\\Embarcadero\\BDS\\9.0");
    const QString xe = QStringLiteral("Software\\Embarcadero\\BDS\\8.0");
    Rig t({xe, xe2}, {QStringLiteral("bin/vcl/DXE/TarvenoVcl_D2011.bpl"), QStringLiteral("bin/vcl/DXE2/TarvenoVcl_D2012.bpl")});
    // The rows are asked for as 9, 8 and reported as 8, 9: the report follows the table.
    EXPECT_EQ(t.install({9, 8}), (QStringList{success("DXE"), success("DXE2")}));
    const QString xe2Path = t.dist.dos(QStringLiteral("bin\\vcl\\DXE2\\"));
    EXPECT_EQ(s(t.user(xe2 + QStringLiteral("\\Library\\Win32"), kName)), s(xe2Path));
    EXPECT_EQ(s(t.user(xe2 + QStringLiteral("\\Library\\Win64"), kName)), s(xe2Path));
    // XE2 must leave the plain key alone, and XE, checked further down, must leave the two
    // platform keys alone. Either mistake would put the folder where the other kind of IDE has its
    // path.
    EXPECT_EQ(s(t.user(xe2 + QStringLiteral("\\Library"), kName)), "<none>");
    EXPECT_EQ(s(t.user(xe + QStringLiteral("\\Library"), kName)),
              s(t.dist.dos(QStringLiteral("bin\\vcl\\DXE\\"))));
    EXPECT_EQ(s(t.user(xe + QStringLiteral("\\Library\\Win32"), kName)), "<none>");
    EXPECT_EQ(s(t.user(xe + QStringLiteral("\\Library\\Win64"), kName)), "<none>");
}

TEST(InstallPackage, ASecondRunGivesTheAlreadyInstalledLineAndChangesNothing)
{
    Rig t({kXE8}, fullDistribution());
    EXPECT_EQ(t.install({15}), QStringList{success("DXE8")});
    const QByteArray user = t.prefix.user(), system = t.prefix.system();
    // The line appears because the package is known and its folders are on the paths. With the
    // folders missing, the run would complete the registration and report success instead.
    EXPECT_EQ(t.install({15}), QStringList{already("DXE8")});
    EXPECT_EQ(s(t.prefix.user()), s(user));
    EXPECT_EQ(s(t.prefix.system()), s(system));
    // The wording is written out here once, since already() would follow any change to it.
    EXPECT_EQ(s(already("DXE8")), "Could not install the Keldor Component Package to DXE8 as it is already installed. "
                                  "To reinstall the components please remove them from DXE8.");
}

TEST(InstallPackage, Delphi2007AsksForTheRefreshUnderBothRootsEvenWithoutABuild)
{
    const QString key = QStringLiteral("Software\\Borland\\BDS\\5.0");
    Rig t({key}, fullDistribution());
    // Row 5 is the first with a refresh. The flags are set although no build is found, so a
    // failure line does not mean that the registry is unchanged.
    EXPECT_EQ(t.install({5}), (QStringList{missing(t.dist, "TarvenoVcl_D2007.bpl", "D2007", "Delphi2007"), failure("Delphi2007")}));
    EXPECT_EQ(s(t.machine(key + QStringLiteral("\\Globals"), QStringLiteral("ForceEnvOptionsUpdate"))), "1");
    EXPECT_EQ(s(t.user(key + QStringLiteral("\\Globals"), QStringLiteral("ForceEnvOptionsUpdate"))), "1");
    // Not even an empty Known Packages key may be left behind by the failed row.
    EXPECT_EQ(t.knownPackages(QStringLiteral("Borland\\BDS\\5.0")), QStringList{QStringLiteral("<no key>")});
    EXPECT_EQ(s(t.user(key + QStringLiteral("\\Library"), kName)), "<none>");
    // The key written in system.reg is exactly Software\Borland\BDS\5.0\Globals.
    EXPECT_TRUE(t.prefix.system().contains(QByteArray("\n[Software\\\\Borland\\\\BDS\\\\5.0\\\\Globals] ") + fixtureStamp()
                                           + "\"ForceEnvOptionsUpdate\"=\"1\"\n"));

    // Delphi 2006 has no G: nothing is written.
    Rig d({QStringLiteral("Software\\Borland\\BDS\\4.0")}, fullDistribution());
    // Delphi 2006 is the last row without a refresh, so here the failed row leaves both files byte
    // for byte as they were.
    const QByteArray user = d.prefix.user(), system = d.prefix.system();
    EXPECT_EQ(d.install({4}), (QStringList{missing(d.dist, "TarvenoVcl_D2006.bpl", "D2006", "Delphi2006"), failure("Delphi2006")}));
    EXPECT_EQ(d.prefix.user(), user);
    EXPECT_EQ(d.prefix.system(), system);
}

TEST(InstallPackage, RowsAreInstalledInTableOrderOnlyWhenDetected)
{
    Rig t({kXE8, QStringLiteral("Software\\Borland\\Delphi\\7.0"), QStringLiteral("Software\\Borland\\BDS\\5.0")},
            fullDistribution());
    // Rows 1 and 9 were not detected and drop out without a line. The other three come in table
    // order, and the two failures do not stop XE8 from being installed after them.
    EXPECT_EQ(t.install({15, 2, 5, 1, 9}),
              (QStringList{missing(t.dist, "TarvenoVcl_D7.bpl", "D7", "Delphi7"), failure("Delphi7"),
                           missing(t.dist, "TarvenoVcl_D2007.bpl", "D2007", "Delphi2007"), failure("Delphi2007"),
                           success("DXE8")}));
    // With no row chosen there is nothing to report, not even an empty line.
    EXPECT_EQ(t.core.Install(std::vector<bool>(15, false)), QStringList());
}

TEST(InstallPackage, NamesAreFoundWithoutRegardToCase)
{
    // The names on disk differ in case from those the core looks for. On a file system that tells
    // cases apart, a plain lookup would find neither the build nor the framework folder.
    Rig t({kXE8}, {QStringLiteral("BIN/Vcl/dxe8/tarvenovcl_dxe8.BPL"), QStringLiteral("Src/FrameWork/PMXDATASOURCE.PAS")});
    EXPECT_EQ(t.install({15}), QStringList{success("DXE8")});
    EXPECT_EQ(s(t.core.BinDir), s(t.dist.dir() + QStringLiteral("/BIN/Vcl/dxe8/")));
    // The folders are registered as they are spelled on disk, but the file's name as the table has
    // it: TarvenoVcl_DXE8.bpl, although the file is called tarvenovcl_dxe8.BPL.
    EXPECT_EQ(t.knownPackages(QStringLiteral("Embarcadero\\BDS\\16.0")),
              QStringList{t.dist.dos(QStringLiteral("BIN\\Vcl\\dxe8\\TarvenoVcl_DXE8.bpl"))});
    EXPECT_EQ(s(t.core.FrameworkSrcDir), s(t.dist.dir() + QStringLiteral("/Src/FrameWork/")));
    // findBelow() matches the path part by part and returns it in the spelling found on disk.
    EXPECT_EQ(s(TGanttInstallerCore::findBelow(t.dist.dir(), QStringLiteral("bin/vcl/DXE8/TarvenoVcl_DXE8.bpl"))),
              s(t.dist.dir() + QStringLiteral("/BIN/Vcl/dxe8/tarvenovcl_dxe8.BPL")));
    // A part that does not exist gives an empty string, and so does a starting folder that does
    // not exist.
    EXPECT_EQ(s(TGanttInstallerCore::findBelow(t.dist.dir(), QStringLiteral("bin/vcl/DXE7"))), "");
    EXPECT_EQ(s(TGanttInstallerCore::findBelow(t.dist.dir() + QStringLiteral("/none"), QStringLiteral("bin"))), "");
}

// ---------------------------------------------------------------------------
// Every other byte of the registry files survives.

TEST(InstallPackage, EveryOtherKeyAndValueSurvivesByteForByte)
{
    // The user's file as Wine leaves it, with the XE8 keys the IDE wrote.
    const QByteArray body = R"([Software\\Embarcadero\\BDS\\16.0\\Globals] 1700000000
#time=1da1747c66d0000
"ForceEnvOptionsUpdate"="0"
"LastUpdate"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\
  16,17,18

[Software\\Embarcadero\\BDS\\16.0\\Known Packages] 1700000000
#time=1da1747c66d0000
"$(BDSBIN)\\dcloffice2k220.bpl"="Microsoft Office 2000 Sample Automation Server Wrapper Components"

[Software\\Embarcadero\\BDS\\16.0\\Library\\Win32] 1700000000
#time=1da1747c66d0000
"Browsing Path"="$(BDSLIB)\\$(Platform)\\release"
"Search Path"="$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports"

;; kept
[Software\\Wine\\Explorer] 1700000000
#time=1da1747c66d0000
"Desktop"="Default"
"Size"=dword:00000400
)";
    Rig t({kXE8}, fullDistribution(), body);
    const QByteArray before = t.prefix.user();
    EXPECT_EQ(t.install({15}), QStringList{success("DXE8")});
    // The stamp covers what follows the closing bracket of a key's header: the time on that line
    // and the #time line, with its line break. A key that is changed gets a new one.
    const QByteArray stamp = fixtureStamp();
    // Starts with a separator because the Win32 path already holds entries. The new Win64 value
    // uses the same text without its first character.
    const QByteArray folders = ";" + t.dist.dosEscaped(QStringLiteral("bin\\vcl\\DXE8\\")) + ";"
                             + t.dist.dosEscaped(QStringLiteral("src\\framework\\")) + ";"
                             + t.dist.dosEscaped(QStringLiteral("src\\printpreview\\"));
    // The expected file is the old one with three blocks replaced. What lies outside them, such as
    // the comment line, the continued hex value and the Wine key, has to come through unchanged. A
    // block that is not found would leave the text as it is and fail the comparison.
    QByteArray expected = before;
    expected.replace("[Software\\\\Embarcadero\\\\BDS\\\\16.0\\\\Globals] 1700000000\n#time=1da1747c66d0000\n\"ForceEnvOptionsUpdate\"=\"0\"",
                     "[Software\\\\Embarcadero\\\\BDS\\\\16.0\\\\Globals] " + stamp + "\"ForceEnvOptionsUpdate\"=\"1\"");
    // The new package is added after the value already there, within the same key.
    expected.replace("[Software\\\\Embarcadero\\\\BDS\\\\16.0\\\\Known Packages] 1700000000\n#time=1da1747c66d0000\n"
                     "\"$(BDSBIN)\\\\dcloffice2k220.bpl\"=\"Microsoft Office 2000 Sample Automation Server Wrapper Components\"\n",
                     "[Software\\\\Embarcadero\\\\BDS\\\\16.0\\\\Known Packages] " + stamp
                         + "\"$(BDSBIN)\\\\dcloffice2k220.bpl\"=\"Microsoft Office 2000 Sample Automation Server Wrapper Components\"\n"
                         + "\"" + t.dist.dosEscaped(QStringLiteral("bin\\vcl\\DXE8\\TarvenoVcl_DXE8.bpl")) + "\"=\"Morvaux Tarveno\"\n");
    // The search path keeps its old entries in front and the other value of the key stays. The
    // Win64 key did not exist; it is expected right behind Win32, not at the end of the file.
    expected.replace("[Software\\\\Embarcadero\\\\BDS\\\\16.0\\\\Library\\\\Win32] 1700000000\n#time=1da1747c66d0000\n"
                     "\"Browsing Path\"=\"$(BDSLIB)\\\\$(Platform)\\\\release\"\n"
                     "\"Search Path\"=\"$(BDSLIB)\\\\$(Platform)\\\\release;$(BDSUSERDIR)\\\\Imports\"\n",
                     "[Software\\\\Embarcadero\\\\BDS\\\\16.0\\\\Library\\\\Win32] " + stamp
                         + "\"Browsing Path\"=\"$(BDSLIB)\\\\$(Platform)\\\\release\"\n"
                         + "\"Search Path\"=\"$(BDSLIB)\\\\$(Platform)\\\\release;$(BDSUSERDIR)\\\\Imports" + folders + "\"\n"
                         + "\n[Software\\\\Embarcadero\\\\BDS\\\\16.0\\\\Library\\\\Win64] " + stamp
                         + "\"Search Path\"=\"" + folders.mid(1) + "\"\n");
    EXPECT_EQ(s(t.prefix.user()), s(expected));
}

// ---------------------------------------------------------------------------
// What keeps the registry from being written

TEST(InstallPackage, ADamagedUserRegistryGivesAClearLineAndTheFailureLineAndWritesNothing)
{
    Rig t({kXE8}, fullDistribution());
    const QByteArray damaged = regFile(false, "[Software\\\\Embarcadero\\\\BDS\\\\16.0\\\\Known Packages] 1\n\"x.bpl\"=\"cut\n");
    writeFile(t.prefix.userReg(), damaged);
    const QByteArray system = t.prefix.system();
    // Mended: a read error is no "already installed".
    EXPECT_EQ(t.install({15}),
              (QStringList{QStringLiteral("The registry file %1 is damaged (line 7: a string without its closing quote); "
                                          "it was left as it was.")
                               .arg(t.prefix.userReg()),
                           failure("DXE8")}));
    // A damaged file must not be rewritten, not even in the parts that could be read; system.reg
    // stays as it was too, although nothing is wrong with it.
    EXPECT_EQ(t.prefix.user(), damaged);
    EXPECT_EQ(t.prefix.system(), system);
}

TEST(InstallPackage, ADamagedMachineRegistryDetectsNothing)
{
    Rig t({kXE8}, fullDistribution());
    writeFile(t.prefix.systemReg(), "WINE REGISTRY Version 2\n[Software\\\\Embarcadero\\\\BDS\\\\16.0 1\n");
    // Detection does not fail on a file it cannot read; it finds no IDE, so install() has no row
    // left to install.
    EXPECT_EQ(t.core.Detect(), std::vector<bool>(15, false));
    EXPECT_EQ(t.install({15}), QStringList());
    // Asked to install all the same, it says why nothing was written.
    std::vector<bool> rows(15, false);
    // The row is set by hand and given to Install() directly, because install() drops rows that
    // were not detected.
    rows[14] = true;
    const QByteArray user = t.prefix.user();
    EXPECT_EQ(t.core.Install(rows),
              (QStringList{QStringLiteral("The registry file %1 is damaged (line 2: a key without its closing bracket); "
                                          "it was left as it was.")
                               .arg(t.prefix.systemReg()),
                           failure("DXE8")}));
    EXPECT_EQ(t.prefix.user(), user);
}

TEST(InstallPackage, ARunningWineServerGivesAClearLineAndWritesNothing)
{
    Rig t({kXE8, QStringLiteral("Software\\Borland\\BDS\\5.0")}, fullDistribution());
    t.prefix.server->running = true;
    const QByteArray user = t.prefix.user(), system = t.prefix.system();
    // The reason is reported once, ahead of the rows. Delphi 2007 still gets its own line about
    // the missing file, while XE8, whose build is there, gets only the failure line.
    EXPECT_EQ(t.install({5, 15}),
              (QStringList{QStringLiteral("The registry of the Wine prefix %1 cannot be changed while Wine runs in it; "
                                          "close its programs (or run \"wineserver -k\") and install again.")
                               .arg(t.prefix.dir()),
                           missing(t.dist, "TarvenoVcl_D2007.bpl", "D2007", "Delphi2007"), failure("Delphi2007"),
                           failure("DXE8")}));
    EXPECT_EQ(t.prefix.user(), user);
    EXPECT_EQ(t.prefix.system(), system);
    // The same core is used again: the refusal leaves nothing behind that would have to be reset.
    t.prefix.server->running = false;
    EXPECT_EQ(t.install({15}), QStringList{success("DXE8")});
}

// ---------------------------------------------------------------------------
// A failed installation can be retried

const QString kXE8Key = QStringLiteral("Embarcadero\\BDS\\16.0");

TEST(Retry, AFailedWriteLeavesBothFilesAsTheyWereAndTheNextRunInstalls)
{
    // The search path of Win32 is a number: appending to it fails after
    // Known Packages and the refresh flags were written.
    Rig t({kXE8}, fullDistribution(),
          "[Software\\\\Embarcadero\\\\BDS\\\\16.0\\\\Library\\\\Win32] 1700000000\n\"Search Path\"=dword:00000001\n");
    const QByteArray user = t.prefix.user(), system = t.prefix.system();
    // An error met while a row is being written comes after the failure line of that row, unlike
    // reasons known beforehand, which come before it.
    EXPECT_EQ(t.install({15}),
              (QStringList{failure("DXE8"), QStringLiteral("The value \"Search Path\" of the key "
                                                           "Software\\Embarcadero\\BDS\\16.0\\Library\\Win32 is not a string.")}));
    // The package and the refresh flags had been set when the search path failed. They are undone
    // with it: the changes of a row reach the files together or not at all.
    EXPECT_EQ(s(t.prefix.user()), s(user));
    EXPECT_EQ(s(t.prefix.system()), s(system));
    // The user mends the value; the next run installs.
    writeFile(t.prefix.userReg(),
              regFile(false, "[Software\\\\Embarcadero\\\\BDS\\\\16.0\\\\Library\\\\Win32] 1700000000\n\"Search Path\"=\"$(BDSLIB)\"\n"));
    EXPECT_EQ(t.install({15}), QStringList{success("DXE8")});
    // One entry, since the failed run left no registration behind for the second one to add to.
    EXPECT_EQ(t.knownPackages(kXE8Key).size(), 1);
    EXPECT_EQ(s(t.user(kXE8 + QStringLiteral("\\Library\\Win32"), kName)),
              s(QStringLiteral("$(BDSLIB);") + t.dist.dos(QStringLiteral("bin\\vcl\\DXE8\\")) + QStringLiteral(";")
                + t.dist.dos(QStringLiteral("src\\framework\\")) + QStringLiteral(";")
                + t.dist.dos(QStringLiteral("src\\printpreview\\"))));
}

TEST(Retry, AFullDiskLeavesBothFilesAsTheyWere)
{
    // user.reg is larger than files may grow, system.reg is not: the
    // change of user.reg cannot be written, that of system.reg could.
    QByteArray padding = "[Software\\\\Wine\\\\Padding] 1700000000\n";
    // Each line is about 110 bytes long, so 200 of them make nearly 22,000 bytes, well above the
    // limit of 16,000 set below.
    for (int i = 0; i < 200; ++i)
        padding += "\"v" + QByteArray::number(i) + "\"=\"" + QByteArray(100, 'x') + "\"\n";
    Rig t({kXE8}, fullDistribution(), padding);
    const QByteArray user = t.prefix.user(), system = t.prefix.system();
    // These two check the setting, not the installer: only with user.reg above the limit and
    // system.reg far below it does one write fail where the other could succeed.
    ASSERT_GT(user.size(), 16000);
    ASSERT_LT(system.size(), 4000);
    QStringList report;
    {
        // The limit holds for this block only. It has to be gone before the last run, which must
        // be able to write user.reg.
        FileSizeLimit limit(16000);
        report = t.install({15});
    }
    EXPECT_EQ(report, (QStringList{failure("DXE8"), QStringLiteral("Could not write the registry file %1: File too large.")
                                                       .arg(t.prefix.userReg())}));
    EXPECT_EQ(s(t.prefix.user()), s(user));
    EXPECT_EQ(s(t.prefix.system()), s(system));
    // No half-written temporary file may stay in the prefix. Besides the two registry files only
    // the lock file is left, and hidden files are listed so that nothing is overlooked.
    EXPECT_EQ(QDir(t.prefix.dir()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{TWinePrefixLock::kFileName, "system.reg", "user.reg"}));
    // With room again, the next run installs.
    EXPECT_EQ(t.install({15}), QStringList{success("DXE8")});
}

TEST(Retry, ARegisteredPackageWithoutItsSearchPathsIsCompleted)
{
    // What a run stopped after its first write leaves: the package is
    // known, its folders are on no search path.
    Rig t({kXE8}, fullDistribution());
    const QByteArray package = t.dist.dosEscaped(QStringLiteral("bin\\vcl\\DXE8\\TarvenoVcl_DXE8.bpl"));
    writeFile(t.prefix.userReg(), regFile(false, "[Software\\\\Embarcadero\\\\BDS\\\\16.0\\\\Known Packages] 1700000000\n\""
                                                     + package + "\"=\"Morvaux Tarveno\"\n"));
    // A registered package alone does not count as installed. Since its folders are on no search
    // path, the run does the rest and reports success.
    EXPECT_EQ(t.install({15}), QStringList{success("DXE8")});
    const QString path = t.dist.dos(QStringLiteral("bin\\vcl\\DXE8\\")) + QStringLiteral(";")
                       + t.dist.dos(QStringLiteral("src\\framework\\")) + QStringLiteral(";")
                       + t.dist.dos(QStringLiteral("src\\printpreview\\"));
    EXPECT_EQ(s(t.user(kXE8 + QStringLiteral("\\Library\\Win32"), kName)), s(path));
    EXPECT_EQ(s(t.user(kXE8 + QStringLiteral("\\Library\\Win64"), kName)), s(path));
    EXPECT_EQ(s(t.machine(kXE8 + QStringLiteral("\\Globals"), QStringLiteral("ForceEnvOptionsUpdate"))), "1");
    // Completing the registration must not enter the package a second time.
    EXPECT_EQ(t.knownPackages(kXE8Key).size(), 1);
    // Complete now: the next run leaves it alone.
    const QByteArray user = t.prefix.user();
    EXPECT_EQ(t.install({15}), QStringList{already("DXE8")});
    EXPECT_EQ(s(t.prefix.user()), s(user));

    // Only the Win64 path lacks the print preview's folder: completed too.
    QByteArray partial = user;
    const QByteArray win64 = "[Software\\\\Embarcadero\\\\BDS\\\\16.0\\\\Library\\\\Win64]";
    // The search starts at the header of Win64, because the same folder also stands in the Win32
    // path before it.
    const qsizetype at = partial.indexOf(";" + t.dist.dosEscaped(QStringLiteral("src\\printpreview\\")), partial.indexOf(win64));
    // Stops the test when the text is not found; removing at a position of -1 would leave the file
    // complete and the check below meaningless.
    ASSERT_GT(at, 0);
    // The 1 is for the separator in front of the folder, so no empty entry stays at the end of the
    // path.
    partial.remove(at, 1 + t.dist.dosEscaped(QStringLiteral("src\\printpreview\\")).size());
    writeFile(t.prefix.userReg(), partial);
    EXPECT_EQ(t.install({15}), QStringList{success("DXE8")});
    EXPECT_EQ(s(t.user(kXE8 + QStringLiteral("\\Library\\Win64"), kName)), s(path));

    // A package registered from another folder is the user's to remove.
    Rig other({kXE8}, fullDistribution(),
              "[Software\\\\Embarcadero\\\\BDS\\\\16.0\\\\Known Packages] 1700000000\n"
              "\"C:\\\\Old\\\\TarvenoVcl_DXE8.bpl\"=\"Morvaux Tarveno\"\n");
    // The package has the right file name but another folder. It counts as installed, and nothing
    // is completed, although the search paths lack this distribution's folders.
    const QByteArray otherUser = other.prefix.user();
    EXPECT_EQ(other.install({15}), QStringList{already("DXE8")});
    EXPECT_EQ(s(other.prefix.user()), s(otherUser));
}

TEST(Retry, AKilledInstallationIsCompletedByTheNextRun)
{
    using Step = TWineRegistry::CommitStep;
    // Six cases: a kill at each of the three steps, for each of the two files.
    for (Step killed : {Step::Write, Step::Sync, Step::Replace})
        for (TRegRoot killedRoot : {TRegRoot::LocalMachine, TRegRoot::CurrentUser}) {
            SCOPED_TRACE(std::to_string(int(killed)) + (killedRoot == TRegRoot::LocalMachine ? " system.reg" : " user.reg"));
            Rig t({kXE8}, fullDistribution());
            const QByteArray user = t.prefix.user(), system = t.prefix.system();
            // What an installation that is not stopped leaves (the clock is fixed).
            ASSERT_EQ(t.install({15}), QStringList{success("DXE8")});
            // An undisturbed run comes first to supply the expected end state; the two files are
            // then put back, so that the killed run starts from the beginning.
            const QByteArray installedUser = t.prefix.user(), installedSystem = t.prefix.system();
            writeFile(t.prefix.userReg(), user);
            writeFile(t.prefix.systemReg(), system);

            // The installation to be killed runs in a child process, since SIGKILL cannot be
            // caught and would end the test program itself. The hook is set in the child only, so
            // the run after it is not stopped.
            const ChildResult r = runInChild([&](int) {
                t.prefix.registry().setCommitHook([&](Step step, TRegRoot root) {
                    // The hook is called before the step it names: killed at the replacement of
                    // system.reg, the child leaves that file as it was.
                    if (step == killed && root == killedRoot)
                        ::kill(::getpid(), SIGKILL);
                });
                t.install({15});
                return 0;
            });
            EXPECT_EQ(r.signal, SIGKILL);
            // user.reg is replaced last, so it is unchanged in each of the six cases. Both files
            // are written and synced before either is replaced, which is why system.reg differs
            // only when the kill comes at the replacement of user.reg.
            EXPECT_EQ(s(t.prefix.user()), s(user));
            // Between the two replacements only system.reg has changed.
            if (killed == Step::Replace && killedRoot == TRegRoot::CurrentUser)
                EXPECT_EQ(s(t.prefix.system()), s(installedSystem));
            else
                EXPECT_EQ(s(t.prefix.system()), s(system));
            // Whatever the killed run left in the prefix, its lock or an unfinished file, must not
            // stop the next one.
            EXPECT_EQ(t.install({15}), QStringList{success("DXE8")});
            // The end state must be the same, byte for byte, as after a run that was never
            // stopped.
            EXPECT_EQ(s(t.prefix.user()), s(installedUser));
            EXPECT_EQ(s(t.prefix.system()), s(installedSystem));
        }
}

// ---------------------------------------------------------------------------
// Installers at once on one prefix

// One installer with a registry of its own, as tarveno-setup --install
// ROW runs: detection, then the row.
QStringList installAlone(const QString &prefixDir, const QString &distDir, int row)
{
    TWineRegistry registry(prefixDir, std::make_shared<FakeWineServer>());
    TGanttInstallerCore core(registry, distDir);
    std::vector<bool> rows = core.Detect();
    // Keeps the wanted row only when it was detected; otherwise no row is left and the report is
    // empty.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = rows[i] && int(i) + 1 == row;
    return core.Install(rows);
}

TEST(Together, InstallersStartedAtOnceOnOnePrefixKeepEveryRegistration)
{
    // XE5 to XE8, each by its own installer: two in child processes, two in
    // threads of this one, let go at once. Each reads the user.reg of
    // 200 KB, as a prefix with a few IDEs holds, changes it and writes it
    // back to disk.
    const std::vector<const TIDEVersion *> versions = {&IDEVersions()[11], &IDEVersions()[12], &IDEVersions()[13],
                                                       &IDEVersions()[14]};
    QStringList keys, builds;
    for (const TIDEVersion *v : versions) {
        keys << QStringLiteral("Software\\") + v->key();
        builds << QStringLiteral("bin/vcl/%1/%2").arg(QLatin1String(v->versionFolder), QLatin1String(v->packageFile));
    }
    QByteArray padding = "[Software\\\\Wine\\\\Padding] 1700000000\n";
    // The padding makes reading and writing user.reg take longer, so that installers let go at the
    // same moment really overlap.
    for (int i = 0; i < 2000; ++i)
        padding += "\"v" + QByteArray::number(i) + "\"=\"" + QByteArray(100, 'x') + "\"\n";
    // Lost updates depend on timing, so a single pass would prove little.
    const int trials = 20;
    // `lost` counts the worse outcome, a registration reported as done that is not in the file;
    // `failed` counts reports other than the plain success line.
    int lost = 0, failed = 0;
    for (int trial = 0; trial < trials; ++trial) {
        Rig t(keys, fullDistribution(builds), padding);
        // The pipe is a starting gate. Nothing is ever written to it: reading blocks until the
        // last copy of the write end is closed and then returns 0 in every waiter at once. Each
        // child inherits a copy, so each has to close its own before it waits.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        // Everyone waits until the write end of `go` is closed.
        auto waitForGo = [&] {
            char c;
            // Only a read interrupted by a signal is tried again. The end of the pipe gives 0,
            // which ends the loop.
            while (::read(go[0], &c, 1) < 0 && errno == EINTR) {
            }
        };
        std::vector<StartedChild> children;
        // The children are started before the threads. A fork copies only the calling thread, so
        // forking later could leave the child with locks held by threads it does not have.
        for (size_t i = 0; i < 2; ++i)
            children.push_back(startChild([&, i](int out) {
                ::close(go[1]);
                waitForGo();
                const QStringList report = installAlone(t.prefix.dir(), t.dist.dir(), versions[i]->row);
                writeLines(out, report);
                return 0;
            }));
        // Sized in advance, so each thread writes to an element of its own and the vector never
        // moves while they run.
        std::vector<QStringList> reports(versions.size());
        std::vector<std::thread> threads;
        // `i` is captured by value, since the loop changes it while the threads are still
        // starting. They take versions 2 and 3, the children 0 and 1.
        for (size_t i = 2; i < versions.size(); ++i)
            threads.emplace_back([&, i] {
                waitForGo();
                reports[i] = installAlone(t.prefix.dir(), t.dist.dir(), versions[i]->row);
            });
        ::close(go[1]);
        // The threads are joined first; only then may `reports` be read and the read end of the
        // gate be closed.
        for (std::thread &th : threads)
            th.join();
        for (size_t i = 0; i < children.size(); ++i) {
            // A child has its own memory, so its report cannot arrive in `reports` directly. It
            // comes back as lines of text through its output.
            const ChildResult r = finishChild(children[i]);
            EXPECT_EQ(r.status, 0) << r.signal;
            reports[i] = linesOf(r.output);
        }
        ::close(go[0]);
        for (size_t i = 0; i < versions.size(); ++i) {
            const QString display = QLatin1String(versions[i]->displayName);
            // The key must hold exactly this one package. An installer that wrote back a user.reg
            // read too early would wipe out the registration of another.
            const bool registered = t.knownPackages(versions[i]->key()) == QStringList{t.dist.dos(builds[qsizetype(i)])};
            failed += reports[i] != QStringList{TGanttInstallerCore::successLine(display)};
            lost += !registered && reports[i] == QStringList{TGanttInstallerCore::successLine(display)};
            EXPECT_EQ(reports[i], QStringList{TGanttInstallerCore::successLine(display)}) << trial;
            EXPECT_TRUE(registered) << trial << " " << s(display);
        }
    }
    EXPECT_EQ(lost, 0) << "registrations reported as installed but lost: " << lost << " of " << trials * versions.size();
    EXPECT_EQ(failed, 0) << "installations refused: " << failed << " of " << trials * versions.size();
}

TEST(Together, AnInstallerWaitsForTheOneThatHoldsThePrefixAndGivesUpAfterItsBound)
{
    Rig t({kXE8, QStringLiteral("Software\\Borland\\BDS\\5.0")}, fullDistribution());
    const QByteArray user = t.prefix.user(), system = t.prefix.system();
    {
        // The lock is held by another object of the same process, so it has to keep out installers
        // in threads as well as those in other processes.
        TWinePrefixLock other(t.prefix.dir());
        other.acquire(std::chrono::seconds(1));
        // The bound of 200 ms is what the message gives as 0.2 seconds.
        t.prefix.registry().setLockTimeout(std::chrono::milliseconds(200));
        // Every row asked for gets the failure line, after the line saying why.
        EXPECT_EQ(t.install({5, 15}),
                  (QStringList{QStringLiteral("Another installer is changing the registry of the Wine prefix %1 and did "
                                              "not finish within 0.2 seconds; the registry was left as it was. Install "
                                              "again when it has finished.")
                                   .arg(t.prefix.dir()),
                               failure("Delphi2007"), failure("DXE8")}));
        // The refresh flags of Delphi 2007 are not set either: without the lock no row is begun,
        // which is also why its missing package file is not mentioned.
        EXPECT_EQ(s(t.prefix.user()), s(user));
        EXPECT_EQ(s(t.prefix.system()), s(system));
    }
    // An installer that holds the prefix while it writes a value of its own,
    // then lets go: the one that waited for it keeps that value.
    t.prefix.registry().setLockTimeout(TWineRegistry::kLockTimeout);
    // The usual timeout is back by now. With the 200 ms from above, waiting for the thread's sleep
    // of the same length could just as well end in giving up.
    std::atomic<bool> holding = false, done = false;
    std::thread other([&] {
        TWineRegistry registry(t.prefix.dir(), t.prefix.server);
        // Holds the prefix until the lambda ends, so the write below happens under the lock.
        TRegistryLock lock(registry);
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        registry.writeString(TRegRoot::CurrentUser, QStringLiteral("Software\\Other"), QStringLiteral("x"),
                             QStringLiteral("1"));
        // Set while the lock is still held, since the lock is released only when the lambda's
        // locals are destroyed. An installation that really waited must therefore find it true.
        done = true;
    });
    // The installation may start only once the thread has the lock; otherwise it could be done
    // before there was anything to wait for.
    while (!holding)
        std::this_thread::yield();
    EXPECT_EQ(t.install({15}), QStringList{success("DXE8")});
    EXPECT_TRUE(done);
    other.join();
    // The value was written after the installation had begun to wait. It survives only if user.reg
    // is read under the lock and not taken from what detection had read before.
    EXPECT_EQ(s(t.user(QStringLiteral("Software\\Other"), QStringLiteral("x"))), "1");
    EXPECT_EQ(t.knownPackages(kXE8Key), QStringList{t.dist.dos(QStringLiteral("bin\\vcl\\DXE8\\TarvenoVcl_DXE8.bpl"))});
}

// ---------------------------------------------------------------------------
// Read-only registry files

TEST(ReadOnlyRegistry, AsAnOrdinaryUserNeitherFileIsWritten)
{
    Rig t({kXE8}, fullDistribution());
    ::chmod(QFile::encodeName(t.prefix.userReg()).constData(), 0444);
    const QByteArray user = t.prefix.user(), system = t.prefix.system();
    // Empty means that the child keeps the user the tests run as.
    std::optional<uid_t> as;
    // Permission bits do not stop root, so as root the child has to change to an ordinary user.
    // That user must own the folders, or the run would fail for another reason than the read-only
    // file.
    if (runsAsRoot()) {
        // The folders become nobody's, who then runs the installation.
        chownTree(t.prefix.tmp.path(), kOrdinaryUser, kOrdinaryGroup);
        chownTree(t.dist.tmp.path(), kOrdinaryUser, kOrdinaryGroup);
        as = kOrdinaryUser;
    }
    const ChildResult r = runInChild(
        [&](int out) {
            // The child's report is passed back through its output, to be compared in the parent.
            writeLines(out, t.install({15}));
            return 0;
        },
        as);
    // Checked before the report: a child that crashed or could not change its user would otherwise
    // look like a wrong report.
    ASSERT_EQ(r.status, 0) << r.signal;
    EXPECT_EQ(linesOf(r.output),
              (QStringList{QStringLiteral("The registry file %1 cannot be written by this user (Permission denied); "
                                          "the registry was left as it was.")
                               .arg(t.prefix.userReg()),
                           failure("DXE8")}));
    EXPECT_EQ(s(t.prefix.user()), s(user));
    // system.reg is writable, yet the refresh flag must not be set in it when user.reg cannot
    // follow.
    EXPECT_EQ(s(t.prefix.system()), s(system));
}

TEST(ReadOnlyRegistry, BothFilesKeepTheirModeAndOwner)
{
    // Root may write a read-only file (the prefix's owner gave it to the
    // installer run with sudo); each file stays as its owner had it.
    Rig t({kXE8}, fullDistribution());
    const bool root = runsAsRoot();
    // An ordinary user could not write a file of mode 0444, so that mode is used only as root.
    // 0604 is unusual enough that a newly created file would hardly have it by chance.
    const mode_t userMode = root ? 0444 : 0640, systemMode = 0604;
    ::chmod(QFile::encodeName(t.prefix.userReg()).constData(), userMode);
    ::chmod(QFile::encodeName(t.prefix.systemReg()).constData(), systemMode);
    if (root)
        chownTree(t.prefix.dir(), kOrdinaryUser, kOrdinaryGroup);
    const uid_t owner = root ? kOrdinaryUser : ::geteuid();
    EXPECT_EQ(t.install({15}), QStringList{success("DXE8")});
    EXPECT_EQ(t.knownPackages(kXE8Key).size(), 1);
    // Replacing a file puts a new one in its place, so mode and owner have to be carried over
    // explicitly. This checks them for both files.
    for (const auto &[file, mode] : {std::pair{t.prefix.userReg(), userMode}, std::pair{t.prefix.systemReg(), systemMode}}) {
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        // The mask keeps the permission bits and the set-id and sticky bits, and drops the file
        // type that st_mode also holds.
        EXPECT_EQ(st.st_mode & 07777, mode) << s(file);
        EXPECT_EQ(st.st_uid, owner) << s(file);
        // The test gives the files a known group only when it runs as root.
        if (root) {
            EXPECT_EQ(st.st_gid, kOrdinaryGroup) << s(file);
        }
    }
}

// ---------------------------------------------------------------------------
// A folder the IDE's search path cannot hold

TEST(DistributionFolder, ASemicolonInItsPathIsRefused)
{
    FixturePrefix prefix({kXE8});
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/Tarveno;2");
    // The distribution is laid out by hand, because the folder has to have a semicolon in its
    // name. The contents of the files do not matter here.
    for (const QString &f : fullDistribution())
        writeFile(dir + QLatin1Char('/') + f, "stand-in\n");
    TGanttInstallerCore core(prefix.registry(), dir);
    const QByteArray user = prefix.user(), system = prefix.system();
    std::vector<bool> rows = core.Detect();
    // The IDE itself is detected, so the refusal below comes from the folder and not from a
    // missing row.
    ASSERT_TRUE(rows[14]);
    // On the search path such a folder would fall apart into two entries, "Tarveno" with what is
    // before it and "2" with what follows. The row is refused before anything is written.
    EXPECT_EQ(core.Install(rows),
              (QStringList{QStringLiteral("The folder %1/bin/vcl/DXE8/ cannot be put on the IDE's search path: its path "
                                          "holds a \";\", which separates the folders of the search path. Move the "
                                          "distribution to a folder without one.")
                               .arg(dir),
                           failure("DXE8")}));
    EXPECT_EQ(s(prefix.user()), s(user));
    EXPECT_EQ(s(prefix.system()), s(system));
}

TEST(DistributionFolder, ItIsRegisteredThroughADriveThatHoldsItOrRefused)
{
    // The prefix's drives ("@" stands for the folder that holds the
    // distribution), and the package's name in the registry; none: refused.
    const struct {
        const char *what;
        // The name of each link in dosdevices with its target.
        std::vector<std::pair<const char *, const char *>> drives;
        // A null pointer marks the cases to be refused. "#" stands for the whole path of the
        // distribution with backslashes, which is what follows "Z:" when that drive is the root.
        const char *package;
    } cases[] = {
        {"z: to the root", {{"c:", "../drive_c"}, {"z:", "/"}}, "Z:#\\bin\\vcl\\DXE8\\TarvenoVcl_DXE8.bpl"},
        {"d: the distribution's parent", {{"d:", "@"}, {"z:", "/"}}, "D:\\dist\\bin\\vcl\\DXE8\\TarvenoVcl_DXE8.bpl"},
        {"d: it, no z:", {{"c:", "../drive_c"}, {"d:", "@/dist"}}, "D:\\bin\\vcl\\DXE8\\TarvenoVcl_DXE8.bpl"},
        {"no z:", {{"c:", "../drive_c"}}, nullptr},
        {"z: elsewhere", {{"c:", "../drive_c"}, {"z:", "@/elsewhere"}}, nullptr},
        {"a dangling z:", {{"z:", "@/gone"}}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Rig t({kXE8}, fullDistribution());
        // The temporary folder may itself be reached through a link. The canonical path makes the
        // expected names the same as those found by following the drives.
        const QString holder = QFileInfo(t.dist.tmp.path()).canonicalFilePath();
        // This folder exists, so "z: elsewhere" is a sound link that merely leads to the wrong
        // place. "@/gone" is never created, which makes the last case a dangling one.
        QDir().mkpath(holder + QStringLiteral("/elsewhere"));
        for (const auto &[name, target] : c.drives)
            ASSERT_TRUE(t.prefix.drive(QLatin1String(name), QString(QLatin1String(target)).replace(QLatin1Char('@'), holder)));
        const QByteArray user = t.prefix.user(), system = t.prefix.system();
        const QStringList report = t.install({15});
        if (c.package) {
            const QString dist = QString(holder + QStringLiteral("/dist")).replace(QLatin1Char('/'), QLatin1Char('\\'));
            EXPECT_EQ(report, QStringList{success("DXE8")});
            // In the second case both D: and Z: lead to the distribution; D:, which points to its
            // parent, is the one expected.
            EXPECT_EQ(t.knownPackages(kXE8Key), QStringList{QString(QLatin1String(c.package)).replace(QLatin1Char('#'), dist)});
            continue;
        }
        EXPECT_EQ(report, (QStringList{QStringLiteral("No drive of the Wine prefix %1 holds the folder %2/bin/vcl/DXE8/: no "
                                                      "link in %1/dosdevices leads to it or to a folder above it, so the "
                                                      "IDE could not open it. Give the prefix a drive for it (winecfg, "
                                                      "Drives) and install again.")
                                           .arg(t.prefix.dir(), t.dist.dir()),
                                       failure("DXE8")}));
        EXPECT_EQ(s(t.prefix.user()), s(user));
        EXPECT_EQ(s(t.prefix.system()), s(system));
    }
}

// ---------------------------------------------------------------------------
// Why a package could not be installed

TEST(Reasons, AFailureLineFollowsALineThatSaysWhatIsMissingWhere)
{
    // The package file: in neither of the two folders it is looked for in.
    Rig t({kXE8}, fullDistribution({QStringLiteral("bin/vcl/DXE7/TarvenoVcl_DXE8.bpl")}));
    // A file of the right name lies in the folder of another version. It must not be taken, and
    // the message names the two places that were searched.
    EXPECT_EQ(t.install({15}), (QStringList{QStringLiteral("The package file TarvenoVcl_DXE8.bpl is neither in %1/bin/vcl/DXE8/ "
                                                           "nor in %1/DXE8/.")
                                                .arg(t.dist.dir()),
                                            failure("DXE8")}));

    // The folder to install from: said once, before the rows.
    FixturePrefix prefix({kXE8, QStringLiteral("Software\\Borland\\BDS\\5.0")});
    TGanttInstallerCore nowhere(prefix.registry(), prefix.tmp.path() + QStringLiteral("/nowhere"));
    // Two rows are asked for and both fail, but the reason stands only once, as it is the same for
    // each.
    EXPECT_EQ(nowhere.Install(nowhere.Detect()),
              (QStringList{QStringLiteral("The folder %1/nowhere/ to install from does not exist; it holds the package "
                                          "builds and the source folders.")
                               .arg(prefix.tmp.path()),
                           failure("Delphi2007"), failure("DXE8")}));

    // A damaged system.reg: detection says it could not tell, and the
    // installation names the file and the damage.
    Rig d({kXE8}, fullDistribution());
    writeFile(d.prefix.systemReg(), "WINE REGISTRY Version 2\n[Software\\\\Embarcadero\\\\BDS\\\\16.0 1\n");
    const QString damaged = QStringLiteral("The registry file %1 is damaged (line 2: a key without its closing bracket); "
                                           "it was left as it was.")
                                .arg(d.prefix.systemReg());
    EXPECT_EQ(d.core.Detect(), std::vector<bool>(15, false));
    // Detect() gives only true or false for each row. What kept it from reading the registry is
    // kept aside here, so an empty result can be told from one that could not be determined.
    EXPECT_EQ(d.core.detectionProblems(), QStringList{damaged});
    std::vector<bool> rows(15, false);
    rows[14] = true;
    EXPECT_EQ(d.core.Install(rows), (QStringList{damaged, failure("DXE8")}));
    // A sound one leaves detection nothing to say.
    EXPECT_EQ(t.core.detectionProblems(), QStringList());
}

// ---------------------------------------------------------------------------
// The operations on a registry in memory

class MemoryRegistry : public TInstallerRegistry {
public:
    using Key = std::pair<int, QString>;
    // Keys are found by root and by path in lower case, as registry paths ignore case. The value
    // names inside a key are stored as given and do tell cases apart.
    static Key key(TRegRoot root, const QString &k) { return {int(root), k.toLower()}; }

    bool keyExists(TRegRoot root, const QString &k) override
    {
        // An error set by the test is thrown before anything is looked up, as with a file that
        // cannot be read.
        check(readError);
        return keys.count(key(root, k)) > 0;
    }
    std::optional<QStringList> valueNames(TRegRoot root, const QString &k) override
    {
        check(readError);
        auto it = keys.find(key(root, k));
        // No key gives no list at all, a key without values an empty one; callers can tell the two
        // apart.
        if (it == keys.end())
            return std::nullopt;
        QStringList names;
        for (const auto &v : it->second)
            names << v.first;
        return names;
    }
    std::optional<QString> readString(TRegRoot root, const QString &k, const QString &name) override
    {
        check(readError);
        auto it = keys.find(key(root, k));
        // Looks the key up with find(), because operator[] would create it, and a mere read would
        // then make it exist.
        if (it == keys.end() || !it->second.count(name))
            return std::nullopt;
        return it->second.at(name);
    }
    void writeString(TRegRoot root, const QString &k, const QString &name, const QString &data) override
    {
        check(writeError);
        // Refuses writes to just those keys whose path contains this text, with case respected, so
        // that one write of a series can fail while the others go through.
        if (!failKey.isEmpty() && k.contains(failKey))
            throw ERegistryError(QStringLiteral("refused"));
        // Counted after the checks, so a refused write does not add to the number.
        ++writes;
        keys[key(root, k)][name] = data;
    }
    // A change keeps what was there before it, to put it back.
    void beginChange() override { before = keys; }
    void commitChange() override { before.reset(); }
    void discardChange() override
    {
        // Without a change begun there is nothing to go back to, and the content stays as it is.
        if (before)
            keys = *before;
        before.reset();
    }
    QStringList writeProblems() override { return {}; }
    // Puts the whole file system on a made-up drive W:, so the expected paths need no links in a
    // prefix.
    QString registryPath(const QString &p) override { return QStringLiteral("W:") + QString(p).replace('/', '\\'); }

    static void check(const QString &error)
    {
        // An empty text means that no error is to be simulated.
        if (!error.isEmpty())
            throw ERegistryError(error);
    }

    std::map<Key, std::map<QString, QString>> keys;
    std::optional<std::map<Key, std::map<QString, QString>>> before;
    QString readError, writeError, failKey;
    int writes = 0;
};

TEST(RegistryOperations, IsPackageRegisteredAnswersFalseOnAnError)
{
    MemoryRegistry reg;
    // The distribution's folder need not exist, as the calls below only ask the registry.
    TGanttInstallerCore core(reg, QStringLiteral("/nonexistent"));
    const QString k = QStringLiteral("Embarcadero\\BDS\\16.0");
    EXPECT_FALSE(core.IsPackageRegistered(k, QStringLiteral("TarvenoVcl_DXE8.bpl")));
    // The package is registered with a path and in capitals. It must be found by its file name
    // alone, whatever its folder and case.
    reg.keys[MemoryRegistry::key(TRegRoot::CurrentUser, QStringLiteral("Software\\") + k + QStringLiteral("\\Known Packages"))]
            [QStringLiteral("Z:\\x\\TARVENOVCL_DXE8.BPL")] = QStringLiteral("Morvaux Tarveno");
    EXPECT_TRUE(core.IsPackageRegistered(k, QStringLiteral("TarvenoVcl_DXE8.bpl")));
    EXPECT_FALSE(core.IsPackageRegistered(k, QStringLiteral("TarvenoVcl_DXE7.bpl")));
    reg.readError = QStringLiteral("broken");
    EXPECT_FALSE(core.IsPackageRegistered(k, QStringLiteral("TarvenoVcl_DXE8.bpl"))); // once answered True
    EXPECT_FALSE(core.IsIDEInstalled(k));
}

TEST(RegistryOperations, AppendSearchPathAppendsOnlyAFolderThePathLacks)
{
    MemoryRegistry reg;
    TGanttInstallerCore core(reg, QStringLiteral("/nonexistent"));
    const QString k = QStringLiteral("Software\\Embarcadero\\BDS\\16.0\\Library\\Win32");
    auto path = [&] { return reg.readString(TRegRoot::CurrentUser, k, kName).value_or(QStringLiteral("<none>")); };
    // A key without the value (or without a folder in it) gets the folder
    // alone: an empty entry before it would be one more folder to the IDE.
    EXPECT_TRUE(core.AppendSearchPath(k, QStringLiteral("Z:\\dist\\bin\\")));
    EXPECT_EQ(s(path()), "Z:\\dist\\bin\\");
    // Again, in other cases, with or without the trailing separator: nothing.
    for (const char *again : {"Z:\\dist\\bin\\", "z:\\DIST\\bin", "Z:\\dist\\bin\\\\", "Z:\\dist\\bin/"})
        EXPECT_TRUE(core.AppendSearchPath(k, QLatin1String(again))) << again;
    EXPECT_EQ(s(path()), "Z:\\dist\\bin\\");
    // Only the first call wrote. The four repeats found the folder on the path and returned true
    // without touching the registry.
    EXPECT_EQ(reg.writes, 1);
    // The folder already there is the beginning of this one's name, so entries have to be compared
    // whole and not by how they start.
    EXPECT_TRUE(core.AppendSearchPath(k, QStringLiteral("Z:\\dist\\bin2\\")));
    EXPECT_EQ(s(path()), "Z:\\dist\\bin\\;Z:\\dist\\bin2\\");
    // What the value held before: one separator between it and the folder.
    const struct {
        const char *before, *after;
    } cases[] = {
        {"", "Z:\\f\\"},
        {";", "Z:\\f\\"},
        {" ; ", "Z:\\f\\"},
        {"$(BDSLIB)", "$(BDSLIB);Z:\\f\\"},
        {"$(BDSLIB);", "$(BDSLIB);Z:\\f\\"},
        {"$(BDSLIB);;", "$(BDSLIB);;Z:\\f\\"},
        {";$(BDSLIB)", ";$(BDSLIB);Z:\\f\\"},
        {"$(BDSLIB);Z:\\F;x", "$(BDSLIB);Z:\\F;x"},
    };
    // A value of separators and blanks alone is replaced by the folder. A separator at the end is
    // used, not doubled, and other empty entries stay. The last case already holds the folder in
    // another case and is left as it is.
    for (const auto &c : cases) {
        reg.keys[MemoryRegistry::key(TRegRoot::CurrentUser, k)][kName] = QLatin1String(c.before);
        EXPECT_TRUE(core.AppendSearchPath(k, QStringLiteral("Z:\\f\\")));
        EXPECT_EQ(s(path()), c.after) << c.before;
    }
    // A folder the path holds as a part of another entry is not held.
    reg.keys[MemoryRegistry::key(TRegRoot::CurrentUser, k)][kName] = QStringLiteral("$(BDSLIB);Z:\\dist\\bin\\x");
    // Here the new folder is the beginning of a longer entry; a plain search in the text would
    // take it for present and leave it out.
    EXPECT_TRUE(core.AppendSearchPath(k, QStringLiteral("Z:\\dist\\bin\\")));
    EXPECT_EQ(s(path()), "$(BDSLIB);Z:\\dist\\bin\\x;Z:\\dist\\bin\\");
    reg.writeError = QStringLiteral("refused");
    EXPECT_FALSE(core.AppendSearchPath(k, QStringLiteral("Z:\\other\\")));
    // Writing still fails, but the folder is on the path already, so the call has what it wants
    // and returns true.
    EXPECT_TRUE(core.AppendSearchPath(k, QStringLiteral("Z:\\dist\\bin"))); // nothing to write
    reg.readError = QStringLiteral("broken");
    // When the path cannot be read, it is unknown whether the folder is on it, so the answer is
    // false even for one that is.
    EXPECT_FALSE(core.AppendSearchPath(k, QStringLiteral("Z:\\dist\\bin")));
}

TEST(RegistryOperations, ARetriedRegistrationDoesNotGrowTheSearchPath)
{
    // A first run registered XE8; the user removed the package from the IDE
    // (its Known Packages value) and installs again.
    Rig t({kXE8}, fullDistribution());
    EXPECT_EQ(t.install({15}), QStringList{success("DXE8")});
    const QString win32 = t.user(kXE8 + QStringLiteral("\\Library\\Win32"), kName);
    const QString win64 = t.user(kXE8 + QStringLiteral("\\Library\\Win64"), kName);
    QByteArray user = t.prefix.user();
    // The first quote followed by "Z:" begins the name of the Known Packages value. The search
    // paths contain the same text, so this relies on Known Packages standing before them in the
    // file.
    const qsizetype at = user.indexOf("\"Z:");
    user.remove(at, user.indexOf('\n', at) + 1 - at);
    writeFile(t.prefix.userReg(), user + "\n"); // (one byte longer, so that it is read again)
    // The key itself is still there without values, hence an empty list and not "<no key>".
    EXPECT_EQ(t.knownPackages(QStringLiteral("Embarcadero\\BDS\\16.0")), QStringList());
    EXPECT_EQ(t.install({15}), QStringList{success("DXE8")});
    EXPECT_EQ(t.knownPackages(QStringLiteral("Embarcadero\\BDS\\16.0")).size(), 1);
    // The folders were still on both paths, so the second registration adds only the package.
    EXPECT_EQ(s(t.user(kXE8 + QStringLiteral("\\Library\\Win32"), kName)), s(win32));
    EXPECT_EQ(s(t.user(kXE8 + QStringLiteral("\\Library\\Win64"), kName)), s(win64));
}

TEST(RegistryOperations, AnErrorMetDuringTheRunFollowsTheLineOfItsRow)
{
    FixtureDistribution dist(fullDistribution());
    MemoryRegistry reg;
    // Naming the element is enough to create a key without values, which is what detection looks
    // for. The path is in other cases than the table's.
    reg.keys[MemoryRegistry::key(TRegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Embarcadero\\BDS\\16.0"))];
    reg.keys[MemoryRegistry::key(TRegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Borland\\BDS\\5.0"))];
    reg.writeError = QStringLiteral("Could not write the registry file x: disk full.");
    TGanttInstallerCore core(reg, dist.dir());
    std::vector<bool> rows = core.Detect();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), true), 2);
    const QString d2007 = missing(dist, "TarvenoVcl_D2007.bpl", "D2007", "Delphi2007");
    // Writes fail in both rows, for the refresh flags of Delphi 2007 and again for XE8, but the
    // same error is reported only once, after the first row it occurred in.
    EXPECT_EQ(core.Install(rows), (QStringList{d2007, failure("Delphi2007"), reg.writeError, failure("DXE8")}));
    reg.writeError.clear();
    // The core is the same as before; an error reported by one run must not show up in the next.
    EXPECT_EQ(core.Install(rows), (QStringList{d2007, failure("Delphi2007"), success("DXE8")}));
    EXPECT_EQ(s(reg.readString(TRegRoot::CurrentUser, QStringLiteral("Software\\Embarcadero\\BDS\\16.0\\Known Packages"),
                               QStringLiteral("W:") + QString(dist.dir()).replace('/', '\\')
                                   + QStringLiteral("\\bin\\vcl\\DXE8\\TarvenoVcl_DXE8.bpl"))
                    .value_or(QString())),
              "Morvaux Tarveno");
}

TEST(RegistryOperations, AddLibrarySearchPathFollowsTheChain)
{
    FixtureDistribution dist(fullDistribution());
    MemoryRegistry reg;
    TGanttInstallerCore core(reg, dist.dir());
    const QString folder = dist.dir() + QStringLiteral("/src/framework/");
    const QString k = QStringLiteral("Embarcadero\\BDS\\16.0");
    // The first argument is the result of the step before. When that is false the call returns
    // false and writes nothing, so a chain of calls ends at its first failure.
    EXPECT_FALSE(core.AddLibrarySearchPath(false, folder, true, k));
    EXPECT_FALSE(core.AddLibrarySearchPath(true, dist.dir() + QStringLiteral("/none/"), true, k));
    // An empty folder name, which is how a source folder that was not found is recorded, ends the
    // chain just like a folder that does not exist.
    EXPECT_FALSE(core.AddLibrarySearchPath(true, QString(), true, k));
    EXPECT_EQ(reg.writes, 0);
    EXPECT_TRUE(core.AddLibrarySearchPath(true, folder, true, k));
    // One write for Win32 and one for Win64.
    EXPECT_EQ(reg.writes, 2);
    const QString dos = QStringLiteral("W:") + QString(folder).replace('/', '\\');
    auto path = [&](const char *library) {
        return reg.readString(TRegRoot::CurrentUser, QStringLiteral("Software\\") + k + QLatin1String(library), kName)
            .value_or(QStringLiteral("<none>"));
    };
    EXPECT_EQ(s(path("\\Library\\Win32")), s(dos));
    EXPECT_EQ(s(path("\\Library\\Win64")), s(dos));
    EXPECT_TRUE(core.AddLibrarySearchPath(true, folder, false, k));
    // Without separate platforms the folder goes into the Library key itself, which had no value
    // until now.
    EXPECT_EQ(s(path("\\Library")), s(dos));
    // The result is that of Win32; that of Win64 is ignored.
    const QString other = dist.dir() + QStringLiteral("/src/printpreview/");
    reg.failKey = QStringLiteral("Win64");
    EXPECT_TRUE(core.AddLibrarySearchPath(true, other, true, k));
    reg.failKey = QStringLiteral("Win32");
    // A folder not yet on the path is needed here. With one already there nothing would be
    // written, so the refusal could not show and the answer would be true.
    EXPECT_FALSE(core.AddLibrarySearchPath(true, dist.dir() + QStringLiteral("/bin/"), true, k));
}

} // namespace
