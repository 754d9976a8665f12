#pragma once
// The installer's work, without a window: the IDE table,
// detection, InstallPackage and the registry operations, on a registry
// (TInstallerRegistry) and the folder beside the program (E). The wizard
// window (GInstaller) and the command line of tarveno-setup both go through
// Detect and Install, so they share one code path.
//
// On this platform:
//  * E is a folder of this machine ("/opt/tarveno/"); a Windows "\" is "/"
//    below it, and names are matched without regard to case, as Windows
//    does (an exact name first). What goes into the registry is the path as
//    the IDE inside the Wine prefix names it (TInstallerRegistry::
//    registryPath: "Z:\opt\tarveno\bin\vcl\DXE8\").
//  * The source extension of the units that the source folders are known
//    by is the IDE's, ".pas".
//  * IsPackageRegistered answers False on a registry error (True would
//    report a read error as "already installed"), and AppendSearchPath
//    appends only a folder that the path does not hold yet (compared without
//    regard to case and to a trailing separator), so that retries do not
//    grow the path, and with one ";" before it, none before the first
//    folder of a path (an empty entry is a folder to the IDE).
//  * Registry errors still raise no message; Install adds, once, a report
//    line for what keeps the registry from being written (a running Wine
//    server, a damaged, missing or read-only registry file) before the
//    rows' lines, and for an error met during the run after the line of its
//    row.
//  * Install holds the registry's lock from its first read to its last
//    write, so that installers run at once on one prefix take turns: a
//    second one waits for the first. When the wait runs out, every row
//    gets the failure line, after a line saying why.
//  * The writes of one row are one change of the registry (both files, in
//    one step): a row that fails on a registry error, or whose change cannot
//    be written, leaves both files as they were, so that it can be
//    installed again. A package that is registered from the folder the
//    installer would register it from, but whose folders are missing from
//    the search path (a run that was stopped), is completed instead of
//    reported as already installed.
//  * The IDE separates the folders of its search path with ";": a row whose
//    folders have one in their path is refused, with a line saying so
//    before the row's line. So is a row with a folder that the prefix has
//    no name for (no drive of it holds the folder).
//  * A failure line says why when the registry does not: a line before it
//    names the package file that was not found and the folders it was
//    looked for in, and Install says once, before the rows, that the
//    distribution folder E does not exist.

#include <QString>
#include <QStringList>

#include <vector>

#include "WineRegistry.h"

// One row of the IDE table.
struct TIDEVersion {
    int row;                     // 1..15
    const char *checkBox;        // "CheckBox1"; rows 11 to 13 are boxes 13, 11 and 12
    const char *caption;         // "Borland Delphi6"
    const char *registryBase;    // "Borland\Delphi\"
    const char *registryVersion; // "6.0"
    const char *versionFolder;   // "D6"
    const char *displayName;     // "Delphi6"
    bool refresh;                // G: asks for the environment-options refresh
    bool perPlatform;            // P: Win32 and Win64 search paths
    const char *packageFile;     // "TarvenoVcl_D6.bpl"

    // K: registry base + registry version ("Borland\Delphi\6.0").
    QString key() const;
};

// The fifteen rows in table order.
const std::vector<TIDEVersion> &IDEVersions();
// The row whose number (1..15), version folder ("DXE8") or display name
// ("Delphi2007") is `name`, without regard to case; nullptr when none is.
const TIDEVersion *findIDEVersion(const QString &name);

class TGanttInstallerCore {
public:
    static const char *const kPackageDescription; // "Morvaux Tarveno"
    static const char *const kSourceExtension;    // ".pas"

    // `distributionDir` is E; empty: the folder of the running program.
    TGanttInstallerCore(TInstallerRegistry &registry, const QString &distributionDir = QString());

    // E, with a trailing "/".
    QString distributionDir() const { return m_dir; }
    static QString programDir();

    // Detection: for each row in table order, whether its IDE is installed.
    std::vector<bool> Detect();
    // Why the last Detect could not tell (the local machine's registry file
    // is missing, damaged or too large): one line each; empty when it could.
    QStringList detectionProblems() const { return m_detectionProblems; }
    // Installs the rows flagged in `rows` (table order, as Detect answers
    // them) and answers the report, one line per row (and the problem lines
    // described above).
    QStringList Install(const std::vector<bool> &rows);

    // The report lines of step 4 and step 8.
    static QString alreadyInstalledLine(const QString &displayName);
    static QString successLine(const QString &displayName);
    static QString failureLine(const QString &displayName);
    static bool isSuccessLine(const QString &line);

    // The registry operations of an installation.
    bool IsIDEInstalled(const QString &key);
    bool IsPackageRegistered(const QString &ideKey, const QString &packageFile);
    bool AddKnownPackage(const QString &key, const QString &valueName, const QString &text);
    void SetForceEnvOptionsUpdate(const QString &ideKey, TRegRoot root);
    bool AppendSearchPath(const QString &key, const QString &folder);
    bool AddLibrarySearchPath(bool success, const QString &folder, bool perPlatform, const QString &ideKey);
    // Steps 1 to 8 for one row; answers its report line.
    QString InstallPackage(const QString &packageFile, const QString &versionFolder, const QString &displayName,
                           const QString &registryVersion, const QString &registryBase, bool refresh,
                           bool perPlatform);
    QString InstallPackage(const TIDEVersion &row);

    // The unit-level folder strings, set anew by InstallPackage:
    // folders of this machine with a trailing "/", or empty.
    QString BinDir;
    QString FrameworkSrcDir;
    QString PrintPreviewSrcDir;

    // The path of `relative` ("a/b/c") below `base`, each name matched
    // exactly or else without regard to case; empty when it is missing.
    static QString findBelow(const QString &base, const QString &relative);

    // The line that refuses `folder` for the search path.
    static QString semicolonLine(const QString &folder);
    // The lines that say why a package could not be installed.
    static QString missingPackageLine(const QString &packageFile, const QString &binFolder, const QString &otherFolder);
    static QString missingDistributionLine(const QString &folder);

private:
    void noteError(const ERegistryError &e);
    // Registered from BinDir, but a folder of the chain of step 7 is
    // missing from a search path.
    bool isIncomplete(const QString &ideKey, const QString &packageFile, bool perPlatform);
    QStringList libraryKeys(const QString &ideKey, bool perPlatform) const;

    TInstallerRegistry &m_registry;
    QString m_dir;
    // The problems reported in the running Install, those met since its
    // last row line, and the lines that go before the next row line.
    QStringList m_reported;
    QStringList m_pending;
    QStringList m_before;
    int m_errors = 0; // registry errors met so far
    QStringList m_detectionProblems;
};
