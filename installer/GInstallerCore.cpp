/*
 * Installs a package build into the chosen IDEs by writing their registry entries, and detects
 * which IDEs are present. Install holds a registry lock for the whole run and calls InstallPackage
 * per selected row, which looks for the folders below the distribution, registers the package,
 * extends the search paths and commits this as one change. The registry steps catch their own
 * errors and pass the text on through shared lists: m_before goes ahead of a row's result line,
 * m_pending after it, and m_reported holds what has already been said. The order of the version
 * table matters everywhere, because callers exchange selections as vectors indexed by row.
 */
#include "GInstallerCore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>

// Becomes the data of the Known Packages value, whose name is the package's path.
const char *const TGanttInstallerCore::kPackageDescription = "Morvaux Tarveno";
const char *const TGanttInstallerCore::kSourceExtension = ".pas";

// The base already ends in a backslash, giving for example Borland\Delphi\6.0. The leading
// Software part is left to the callers.
QString TIDEVersion::key() const
{
    return QLatin1String(registryBase) + QLatin1String(registryVersion);
}

// Entry i must hold row i + 1, since selections and check boxes are looked up by position. Other
// columns do not follow the row number: row 11 uses CheckBox13, and registry version 12.0 is
// followed by 14.0. The table is built once and lives until the program ends, so pointers into it
// stay valid.
const std::vector<TIDEVersion> &IDEVersions()
{
    static const std::vector<TIDEVersion> rows = {
        {1, "CheckBox1", "Borland Delphi6", "Borland\\Delphi\\", "6.0", "D6", "Delphi6", false, false, "TarvenoVcl_D6.bpl"},
        {2, "CheckBox2", "Borland Delphi7", "Borland\\Delphi\\", "7.0", "D7", "Delphi7", false, false, "TarvenoVcl_D7.bpl"},
        {3, "CheckBox3", "Borland Delphi 2005", "Borland\\BDS\\", "3.0", "D2005", "Delphi2005", false, false, "TarvenoVcl_D2005.bpl"},
        {4, "CheckBox4", "Borland Delphi 2006", "Borland\\BDS\\", "4.0", "D2006", "Delphi2006", false, false, "TarvenoVcl_D2006.bpl"},
        {5, "CheckBox5", "CodeGear Delphi 2007", "Borland\\BDS\\", "5.0", "D2007", "Delphi2007", true, false, "TarvenoVcl_D2007.bpl"},
        {6, "CheckBox6", "CodeGear Delphi 2009", "CodeGear\\BDS\\", "6.0", "D2009", "Delphi2009", true, false, "TarvenoVcl_D2009.bpl"},
        {7, "CheckBox7", "CodeGear Delphi 2010", "CodeGear\\BDS\\", "7.0", "D2010", "Delphi2010", true, false, "TarvenoVcl_D2010.bpl"},
        {8, "CheckBox8", "Embarcadero Delphi XE", "Embarcadero\\BDS\\", "8.0", "DXE", "DXE", true, false, "TarvenoVcl_D2011.bpl"},
        {9, "CheckBox9", "Embarcadero Delphi XE2", "Embarcadero\\BDS\\", "9.0", "DXE2", "DXE2", true, true, "TarvenoVcl_D2012.bpl"},
        {10, "CheckBox10", "Embarcadero Delphi XE3", "Embarcadero\\BDS\\", "10.0", "DXE3", "DXE3", true, true, "TarvenoVcl_D2013.bpl"},
        {11, "CheckBox13", "Embarcadero Delphi XE4", "Embarcadero\\BDS\\", "11.0", "DXE4", "DXE4", true, true, "TarvenoVcl_DXE4.bpl"},
        {12, "CheckBox11", "Embarcadero Delphi XE5", "Embarcadero\\BDS\\", "12.0", "DXE5", "DXE5", true, true, "TarvenoVcl_DXE5.bpl"},
        {13, "CheckBox12", "Embarcadero Delphi XE6", "Embarcadero\\BDS\\", "14.0", "DXE6", "DXE6", true, true, "TarvenoVcl_DXE6.bpl"},
        {14, "CheckBox14", "Embarcadero Delphi XE7", "Embarcadero\\BDS\\", "15.0", "DXE7", "DXE7", true, true, "TarvenoVcl_DXE7.bpl"},
        {15, "CheckBox15", "Embarcadero Delphi XE8", "Embarcadero\\BDS\\", "16.0", "DXE8", "DXE8", true, true, "TarvenoVcl_DXE8.bpl"},
    };
    return rows;
}

// A number is taken as a table row and not as a product version: "7" finds Delphi 2010, while "D7"
// or "delphi7" finds Delphi 7. Unknown or empty text gives nullptr.
const TIDEVersion *findIDEVersion(const QString &name)
{
    const QString n = name.trimmed();
    bool isNumber = false;
    const int number = n.toInt(&isNumber);
    for (const TIDEVersion &v : IDEVersions()) {
        if (isNumber ? v.row == number
                     : (n.compare(QLatin1String(v.versionFolder), Qt::CaseInsensitive) == 0
                        || n.compare(QLatin1String(v.displayName), Qt::CaseInsensitive) == 0))
            return &v;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------

TGanttInstallerCore::TGanttInstallerCore(TInstallerRegistry &registry, const QString &distributionDir)
    : m_registry(registry)
{
    const QString dir = distributionDir.isEmpty() ? programDir() : distributionDir;
    // cleanPath drops a trailing slash, except for the root folder, so the test below leaves
    // exactly one and names can be appended directly.
    m_dir = QDir::cleanPath(QDir(dir).absolutePath());
    if (!m_dir.endsWith(QLatin1Char('/')))
        m_dir += QLatin1Char('/');
}

// Qt knows the program's folder only once an application object exists; before that the current
// folder stands in.
QString TGanttInstallerCore::programDir()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QString TGanttInstallerCore::alreadyInstalledLine(const QString &displayName)
{
    return QStringLiteral("Could not install the Keldor Component Package to ") + displayName
        + QStringLiteral(" as it is already installed. To reinstall the components please remove them from ")
        + displayName + QStringLiteral(".");
}

QString TGanttInstallerCore::successLine(const QString &displayName)
{
    return QStringLiteral("The Keldor Component Package has been succesfully installed to ") + displayName
        + QStringLiteral(".");
}

QString TGanttInstallerCore::failureLine(const QString &displayName)
{
    return QStringLiteral("Could not install the Keldor Component Package to ") + displayName + QStringLiteral(".");
}

// The prefix must match the text in successLine letter for letter, or successful rows are no
// longer recognised.
bool TGanttInstallerCore::isSuccessLine(const QString &line)
{
    return line.startsWith(QLatin1String("The Keldor Component Package has been succesfully installed to "));
}

// Resolves the path one name at a time, ignoring case where needed, so that "bin/vcl" also finds
// "Bin/VCL" on a case-sensitive file system. The result is empty as soon as one name is missing.
QString TGanttInstallerCore::findBelow(const QString &base, const QString &relative)
{
    QString path = base;
    // The size test keeps the root folder "/" from becoming empty.
    while (path.endsWith(QLatin1Char('/')) && path.size() > 1)
        path.chop(1);
    if (!QFileInfo(path).isDir())
        return QString();
    const QStringList names = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < names.size(); ++i) {
        const QString exact = path + QLatin1Char('/') + names[i];
        // An exact match wins over one that differs only in case, and saves listing the folder.
        if (QFileInfo::exists(exact)) {
            path = exact;
            continue;
        }
        QString found;
        const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                         | QDir::NoDotAndDotDot);
        for (const QString &e : entries)
            if (e.compare(names[i], Qt::CaseInsensitive) == 0) {
                // The first match is final: if a later name is not found below it, other spellings
                // of this folder are not tried.
                found = e;
                break;
            }
        if (found.isEmpty())
            return QString();
        path += QLatin1Char('/') + found;
    }
    return path;
}

QString TGanttInstallerCore::semicolonLine(const QString &folder)
{
    return QStringLiteral("The folder %1 cannot be put on the IDE's search path: its path holds a \";\", which "
                          "separates the folders of the search path. Move the distribution to a folder without one.")
        .arg(folder);
}

QString TGanttInstallerCore::missingPackageLine(const QString &packageFile, const QString &binFolder,
                                               const QString &otherFolder)
{
    // Passing the three texts in one call replaces them in a single pass, so a "%2" inside a
    // folder name is not taken for a placeholder.
    return QStringLiteral("The package file %1 is neither in %2 nor in %3.").arg(packageFile, binFolder, otherFolder);
}

QString TGanttInstallerCore::missingDistributionLine(const QString &folder)
{
    return QStringLiteral("The folder %1 to install from does not exist; it holds the package builds and the source "
                          "folders.")
        .arg(folder);
}

// Each error is counted, but its text is queued only if it is neither reported nor waiting
// already. InstallPackage compares the counter and so notices a repeated error too.
void TGanttInstallerCore::noteError(const ERegistryError &e)
{
    ++m_errors;
    const QString m = e.message();
    if (!m_reported.contains(m) && !m_pending.contains(m))
        m_pending << m;
}

// ---------------------------------------------------------------------------
// Registry operations

bool TGanttInstallerCore::IsIDEInstalled(const QString &key)
{
    try {
        return m_registry.keyExists(TRegRoot::LocalMachine, QStringLiteral("SOFTWARE\\") + key);
    } catch (const ERegistryError &e) {
        // Kept apart from m_pending, which Install clears at its start. An IDE whose key cannot be
        // read counts as not installed.
        if (!m_detectionProblems.contains(e.message()))
            m_detectionProblems << e.message();
        return false;
    }
}

// The value names are package paths, so a match on the file name alone finds a registration from
// any folder. A missing Known Packages key means that nothing is registered.
bool TGanttInstallerCore::IsPackageRegistered(const QString &ideKey, const QString &packageFile)
{
    try {
        const std::optional<QStringList> names =
            m_registry.valueNames(TRegRoot::CurrentUser, QStringLiteral("Software\\") + ideKey + QStringLiteral("\\Known Packages"));
        if (!names)
            return false;
        for (const QString &n : *names)
            if (n.contains(packageFile, Qt::CaseInsensitive))
                return true;
        return false;
    } catch (const ERegistryError &e) {
        // Not True: that would report a read error as "already installed".
        noteError(e);
        return false;
    }
}

// The value name is the full path of the package and the text its description. A failure is noted
// and returned as false, which stops the search path steps.
bool TGanttInstallerCore::AddKnownPackage(const QString &key, const QString &valueName, const QString &text)
{
    try {
        m_registry.writeString(TRegRoot::CurrentUser, key, valueName, text);
        return true;
    } catch (const ERegistryError &e) {
        noteError(e);
        return false;
    }
}

// Returns nothing, because a failure here does not decide the row: it is noted, and matters only
// if the installation itself did not succeed.
void TGanttInstallerCore::SetForceEnvOptionsUpdate(const QString &ideKey, TRegRoot root)
{
    try {
        m_registry.writeString(root, QStringLiteral("Software\\") + ideKey + QStringLiteral("\\Globals"),
                               QStringLiteral("ForceEnvOptionsUpdate"), QStringLiteral("1"));
    } catch (const ERegistryError &e) {
        noteError(e);
    }
}

namespace {

// Used for comparing only: "C:\Lib\" and "C:\Lib" become equal, while the path written to the
// registry keeps its own form.
QString withoutTrailingSeparator(QString folder)
{
    folder = folder.trimmed();
    while (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// Compares whole entries without regard to case, so C:\Lib is found in "c:\lib\;D:\X" but not in
// "C:\Library".
bool pathHolds(const QString &searchPath, const QString &folder)
{
    const QString f = withoutTrailingSeparator(folder);
    for (const QString &entry : searchPath.split(QLatin1Char(';')))
        if (!entry.trimmed().isEmpty() && withoutTrailingSeparator(entry).compare(f, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A path such as "; ;" has entries but names no folder, and counts as empty.
bool holdsAnyFolder(const QString &searchPath)
{
    for (const QString &entry : searchPath.split(QLatin1Char(';')))
        if (!entry.trimmed().isEmpty())
            return true;
    return false;
}

} // namespace

bool TGanttInstallerCore::AppendSearchPath(const QString &key, const QString &folder)
{
    try {
        const QString name = QStringLiteral("Search Path");
        // A missing value is treated like an empty path, so the first folder creates it.
        const QString old = m_registry.readString(TRegRoot::CurrentUser, key, name).value_or(QString());
        // A folder already on the path is not appended again, so retries do
        // not grow it.
        if (pathHolds(old, folder))
            return true;
        // One separator before the folder, none when the path names no
        // folder yet: an empty entry would be one more folder to the IDE.
        QString path = old;
        // With C as the new folder, "A;B" becomes "A;B;C", "A;" becomes "A;C" and ";" becomes just
        // "C".
        if (!holdsAnyFolder(path))
            path.clear();
        else if (!path.endsWith(QLatin1Char(';')))
            path += QLatin1Char(';');
        m_registry.writeString(TRegRoot::CurrentUser, key, name, path + folder);
        return true;
    } catch (const ERegistryError &e) {
        noteError(e);
        return false;
    }
}

// Never returns an empty list, and Win32 comes first: AddLibrarySearchPath takes its result from
// the first key.
QStringList TGanttInstallerCore::libraryKeys(const QString &ideKey, bool perPlatform) const
{
    const QString library = QStringLiteral("Software\\") + ideKey + QStringLiteral("\\Library");
    if (perPlatform)
        return {library + QStringLiteral("\\Win32"), library + QStringLiteral("\\Win64")};
    return {library};
}

bool TGanttInstallerCore::AddLibrarySearchPath(bool success, const QString &folder, bool perPlatform,
                                               const QString &ideKey)
{
    // The success of the previous step comes in as a parameter, so calls can be chained and the
    // first failure or missing folder ends the chain without an error.
    if (!success || folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QString registryFolder;
    try {
        // The registry may need another name for the folder than the file system uses; that name
        // is compared and written.
        registryFolder = m_registry.registryPath(folder);
    } catch (const ERegistryError &e) {
        noteError(e);
        return false;
    }
    const QStringList keys = libraryKeys(ideKey, perPlatform);
    // With the platforms, the result is that of Win32.
    const bool result = AppendSearchPath(keys.first(), registryFolder);
    // A failure for Win64 does not change the result, but its message still reaches the report
    // through noteError.
    for (qsizetype i = 1; i < keys.size(); ++i)
        AppendSearchPath(keys[i], registryFolder);
    return result;
}

// Tells whether our own package is registered while one of its search path entries is missing. It
// reads the folder members, so InstallPackage must have set them for this row first.
bool TGanttInstallerCore::isIncomplete(const QString &ideKey, const QString &packageFile, bool perPlatform)
{
    // Without a package build there is nothing to complete the installation with, so the row is
    // left as already installed.
    if (BinDir.isEmpty())
        return false;
    try {
        // The full path is compared here, unlike in IsPackageRegistered, where the file name is
        // enough.
        const QString ours = m_registry.registryPath(BinDir) + packageFile;
        const QStringList names =
            m_registry.valueNames(TRegRoot::CurrentUser, QStringLiteral("Software\\") + ideKey + QStringLiteral("\\Known Packages"))
                .value_or(QStringList());
        bool registered = false;
        for (const QString &n : names)
            registered = registered || n.compare(ours, Qt::CaseInsensitive) == 0;
        // A package registered from elsewhere is the user's to remove.
        if (!registered)
            return false;
        for (const QString &folder : {BinDir, FrameworkSrcDir, PrintPreviewSrcDir}) {
            // Later folders must not be asked for either: without the framework folder an
            // installation never adds the preview folder, and the row would look incomplete on
            // every run.
            if (folder.isEmpty() || !QFileInfo(folder).isDir())
                break; // where the chain of step 7 stops
            const QString registryFolder = m_registry.registryPath(folder);
            // One key without the folder is enough, so a path present for Win32 but missing for
            // Win64 also counts as incomplete.
            for (const QString &key : libraryKeys(ideKey, perPlatform))
                if (!pathHolds(m_registry.readString(TRegRoot::CurrentUser, key, QStringLiteral("Search Path"))
                                   .value_or(QString()),
                               registryFolder))
                    return true;
        }
        return false;
    } catch (const ERegistryError &) {
        // Installing again meets the error and reports it.
        return true;
    }
}

// ---------------------------------------------------------------------------

QString TGanttInstallerCore::InstallPackage(const QString &packageFile, const QString &versionFolder,
                                            const QString &displayName, const QString &registryVersion,
                                            const QString &registryBase, bool refresh, bool perPlatform)
{
    const QString K = registryBase + registryVersion;
    // 1.
    m_before.clear();
    // Cleared for each row, so that a folder found for the previous IDE cannot be written for this
    // one.
    BinDir.clear();
    FrameworkSrcDir.clear();
    PrintPreviewSrcDir.clear();
    // 2. The package build, in bin/vcl/<version folder>, else in <display name>.
    QString file = findBelow(m_dir, QStringLiteral("bin/vcl/") + versionFolder + QLatin1Char('/') + packageFile);
    if (file.isEmpty())
        file = findBelow(m_dir, displayName + QLatin1Char('/') + packageFile);
    // The trailing slash is part of the value, because the package file name is appended to it
    // directly. A folder that happens to bear the package's name is not accepted.
    if (!file.isEmpty() && QFileInfo(file).isFile())
        BinDir = QFileInfo(file).absolutePath() + QLatin1Char('/');
    // 3. The source folders.
    const QString framework = findBelow(m_dir, QStringLiteral("src/framework/pmxDataSource") + QLatin1String(kSourceExtension));
    // One known source file marks the folder. If it is missing the member stays empty, which is no
    // failure: the chain in step 7 just ends there.
    if (!framework.isEmpty() && QFileInfo(framework).isFile())
        FrameworkSrcDir = QFileInfo(framework).absolutePath() + QLatin1Char('/');
    const QString preview = findBelow(m_dir, QStringLiteral("src/printpreview/QiBGraphPreview") + QLatin1String(kSourceExtension));
    if (!preview.isEmpty() && QFileInfo(preview).isFile())
        PrintPreviewSrcDir = QFileInfo(preview).absolutePath() + QLatin1Char('/');
    // The failure line, after the line that names a package file not found.
    auto failed = [&] {
        // If the distribution folder itself is missing, Install has already said so before the
        // rows, and naming the package file would add nothing.
        if (BinDir.isEmpty() && QFileInfo(m_dir).isDir())
            m_before << missingPackageLine(packageFile, m_dir + QStringLiteral("bin/vcl/") + versionFolder + QLatin1Char('/'),
                                           m_dir + displayName + QLatin1Char('/'));
        return failureLine(displayName);
    };
    // 4. (A registered package that a stopped run left without its search
    // paths is completed.)
    if (IsPackageRegistered(K, packageFile) && !isIncomplete(K, packageFile, perPlatform))
        return alreadyInstalledLine(displayName);
    // Every folder written must have a name the IDE can open, without a ";".
    QString binName;
    // The folders are checked before the first write, so a name that cannot be used ends the row
    // with the registry untouched.
    for (const QString &folder : {BinDir, FrameworkSrcDir, PrintPreviewSrcDir}) {
        if (folder.isEmpty())
            continue;
        QString name;
        try {
            name = m_registry.registryPath(folder);
        } catch (const ERegistryError &e) {
            m_before << e.message();
            return failed();
        }
        // The registry's form of the name is tested, since that is what would be split, but the
        // message shows the folder as the user knows it.
        if (name.contains(QLatin1Char(';'))) {
            m_before << semicolonLine(folder);
            return failed();
        }
        if (folder == BinDir)
            binName = name;
    }
    // Steps 5 to 7 are one change of the registry.
    const int errors = m_errors;
    // Nothing is final until commit() below; a return before it abandons the writes made in
    // between.
    TRegistryChange change(m_registry);
    // 5.
    bool known = false;
    // If no package was found, known stays false and step 7 adds no folder.
    if (!BinDir.isEmpty() && QFileInfo(BinDir).isDir())
        known = AddKnownPackage(QStringLiteral("Software\\") + K + QStringLiteral("\\Known Packages"),
                                binName + packageFile, QLatin1String(kPackageDescription));
    // 6.
    if (refresh) {
        // Written for the machine and for the user; an error in one does not keep the other from
        // being tried.
        SetForceEnvOptionsUpdate(K, TRegRoot::LocalMachine);
        SetForceEnvOptionsUpdate(K, TRegRoot::CurrentUser);
    }
    // 7.
    const bool bin = AddLibrarySearchPath(known, BinDir, perPlatform, K);
    // Each result opens the way for the next folder. Only the package registration and the bin
    // folder decide whether the row counts as installed; the source folders do not.
    const bool fw = AddLibrarySearchPath(bin, FrameworkSrcDir, perPlatform, K);
    AddLibrarySearchPath(fw, PrintPreviewSrcDir, perPlatform, K);
    // 8. A row that failed on a registry error writes nothing of it.
    const bool installed = known && bin;
    // The counter is compared rather than m_pending, because an error already reported for an
    // earlier row is not queued again.
    if (!installed && m_errors != errors)
        return failed();
    try {
        change.commit();
    } catch (const ERegistryError &e) {
        // The single steps succeeded, but the change as a whole did not, so the row is reported as
        // failed with the commit's message after it.
        noteError(e);
        return failed();
    }
    return installed ? successLine(displayName) : failed();
}

QString TGanttInstallerCore::InstallPackage(const TIDEVersion &row)
{
    return InstallPackage(QLatin1String(row.packageFile), QLatin1String(row.versionFolder),
                          QLatin1String(row.displayName), QLatin1String(row.registryVersion),
                          QLatin1String(row.registryBase), row.refresh, row.perPlatform);
}

// Gives one entry per table row, in table order. Problems from an earlier detection are dropped
// first, so repeated calls do not pile them up.
std::vector<bool> TGanttInstallerCore::Detect()
{
    std::vector<bool> detected;
    m_detectionProblems.clear();
    for (const TIDEVersion &v : IDEVersions())
        detected.push_back(IsIDEInstalled(v.key()));
    return detected;
}

// Entry i of the selection stands for table entry i. A shorter vector leaves the remaining rows
// unselected, and surplus entries are ignored. With nothing selected the report is empty and no
// lock is taken.
QStringList TGanttInstallerCore::Install(const std::vector<bool> &rows)
{
    QStringList report;
    m_reported.clear();
    m_pending.clear();
    m_before.clear();
    const std::vector<TIDEVersion> &versions = IDEVersions();
    bool any = false;
    for (size_t i = 0; i < versions.size() && i < rows.size(); ++i)
        any = any || rows[i];
    if (!any)
        return report;
    // From its first read to its last write the run keeps other installers
    // out: what one wrote meanwhile would be lost, or refused at the commit.
    std::optional<TRegistryLock> lock;
    try {
        // The optional lets the constructor run inside the try block while the lock itself lasts
        // until the function returns.
        lock.emplace(m_registry);
    } catch (const ERegistryError &e) {
        report << e.message();
        // Without the lock no row is attempted, yet each selected one still gets its result line.
        for (size_t i = 0; i < versions.size() && i < rows.size(); ++i)
            if (rows[i])
                report << failureLine(QLatin1String(versions[i].displayName));
        return report;
    }
    // What keeps the registry from being written, said once before the rows.
    try {
        // Stored as already reported, so the same message raised again by a row's write is not
        // repeated.
        m_reported = m_registry.writeProblems();
    } catch (const ERegistryError &e) {
        m_reported = QStringList{e.message()};
    }
    report << m_reported;
    // The run goes on, so that each selected row still gets a line of its own.
    if (!QFileInfo(m_dir).isDir())
        report << missingDistributionLine(m_dir);
    for (size_t i = 0; i < versions.size() && i < rows.size(); ++i) {
        if (!rows[i])
            continue;
        // This has to finish before the report is extended, because the call fills m_before and
        // m_pending.
        const QString line = InstallPackage(versions[i]);
        report << m_before << line << m_pending;
        m_before.clear();
        // Moving the row's errors to the reported list keeps a later row that meets the same error
        // from printing it again.
        m_reported << m_pending;
        m_pending.clear();
    }
    return report;
}
