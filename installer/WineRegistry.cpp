/*
 * Serves the registry of one Wine prefix from a cache with one slot per root, and turns writes
 * into a change that reaches the disk in one commit. Reads go through problem() and load(), which
 * compares the file's id with the one in the slot and parses again when they differ. A write goes
 * into a copy in the slot, made between beginChange() and commitChange(), so the text that was
 * read stays beside it. The commit takes the prefix lock, repeats the checks, compares ids and
 * only then replaces the files; afterwards the copies become the cached files.
 */
#include "WineRegistry.h"

#include "WineDrives.h"
#include "WinePrefixLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString tooLarge(const QString &file, qint64 size)
{
    // A file one byte over the bound has 67108865 bytes; adding 1048575 before the shift gives 65,
    // where a plain shift would give 64.
    return QStringLiteral("The registry file %1 holds %2 MiB, more than the %3 MiB the installer reads; "
                          "it was left as it was.")
        .arg(file)
        .arg((size + (1 << 20) - 1) >> 20) // rounded up: never "64 MiB, more than 64 MiB"
        .arg(TWineRegistry::kMaxFileSize >> 20);
}

} // namespace

TWineRegistry::TWineRegistry(QString prefixDir, std::shared_ptr<TWineServerProbe> probe)
    : m_prefix(QDir::cleanPath(QDir(prefixDir).absolutePath())), m_probe(std::move(probe)),
      m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    if (!m_probe)
        m_probe = std::make_shared<TWineServerSocketProbe>();
}

// Defined here, where TWinePrefixLock is complete: the header only declares it, and the unique_ptr
// to it cannot be destroyed from there.
TWineRegistry::~TWineRegistry() = default;

QString TWineRegistry::defaultPrefix()
{
    const QString env = qEnvironmentVariable("WINEPREFIX");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.wine") : env;
}

QString TWineRegistry::fileName(TRegRoot root) const
{
    return m_prefix + (root == TRegRoot::LocalMachine ? QStringLiteral("/system.reg") : QStringLiteral("/user.reg"));
}

TWineRegistry::FileId TWineRegistry::idOf(const struct stat &st)
{
    return FileId{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                  qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

TWineRegistry::Loaded &TWineRegistry::load(TRegRoot root)
{
    Loaded &l = slot(root);
    // A change in progress keeps the file it changes; its commit checks
    // that the file on disk is still that one.
    if (l.changed)
        return l;
    struct stat st;
    if (::stat(encoded(fileName(root)).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        l = Loaded();
        return l;
    }
    // The id is taken before the bytes are read. A file replaced in between leaves the old id in
    // the slot, so the next load reads again, or the commit refuses.
    const FileId id = idOf(st);
    // Read again when the file changed on disk since.
    if ((l.present || !l.readError.isEmpty()) && l.id == id)
        return l;
    l = Loaded();
    // Set before anything can fail, so that a failure is remembered too and the same file is not
    // tried again on each call while its id stays the same.
    l.id = id;
    if (id.size > kMaxFileSize) {
        l.readError = tooLarge(fileName(root), id.size);
        return l;
    }
    QFile f(fileName(root));
    if (!f.open(QIODevice::ReadOnly)) {
        l.readError = QStringLiteral("Could not read the registry file %1: %2.").arg(fileName(root), f.errorString());
        return l;
    }
    // No more than the bound, also when the file grew since.
    const QByteArray bytes = f.read(kMaxFileSize + 1);
    if (f.error() != QFileDevice::NoError) {
        l.readError = QStringLiteral("Could not read the registry file %1: %2.").arg(fileName(root), f.errorString());
        return l;
    }
    if (bytes.size() > kMaxFileSize) {
        l.readError = tooLarge(fileName(root), f.size());
        return l;
    }
    l.file = TWineRegistryFile(bytes);
    l.present = true;
    return l;
}

QString TWineRegistry::problem(TRegRoot root)
{
    if (!QFileInfo(m_prefix).isDir())
        return QStringLiteral("There is no Wine prefix at %1.").arg(m_prefix);
    const Loaded &l = load(root);
    if (!l.readError.isEmpty())
        return l.readError;
    if (!l.present)
        return QStringLiteral("The Wine prefix %1 has no registry file %2; start Wine in it once (wineboot).")
            .arg(m_prefix, QFileInfo(fileName(root)).fileName());
    if (l.file.isDamaged())
        return QStringLiteral("The registry file %1 is damaged (%2); it was left as it was.")
            .arg(fileName(root), l.file.error());
    return QString();
}

// Throws the text of problem() or answers a reference into the slot. During a change that is the
// changed copy, so a caller reads back what it has written but not yet committed.
const TWineRegistryFile &TWineRegistry::readable(TRegRoot root)
{
    const QString p = problem(root);
    if (!p.isEmpty())
        throw ERegistryError(p);
    const Loaded &l = slot(root);
    return l.changed ? *l.changed : l.file;
}

bool TWineRegistry::is64Bit()
{
    for (TRegRoot root : {TRegRoot::LocalMachine, TRegRoot::CurrentUser}) {
        const Loaded &l = load(root);
        if (l.present && !l.file.isDamaged() && !l.file.arch().isEmpty())
            return l.file.arch().compare(QLatin1String("win64"), Qt::CaseInsensitive) == 0;
    }
    // Registry files of older Wine versions name no architecture.
    return QFileInfo(m_prefix + QStringLiteral("/drive_c/windows/syswow64")).isDir();
}

// Splitting drops empty parts, so leading, trailing or doubled backslashes do not matter. In a
// 64-bit prefix Software\Borland\Delphi becomes Software\Wow6432Node\Borland\Delphi; Software
// alone and keys already below Wow6432Node stay as they are. is64Bit() is asked last, as it may
// have to load files.
QString TWineRegistry::fileKey(TRegRoot root, const QString &key)
{
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (root == TRegRoot::LocalMachine && parts.size() >= 2
        && parts[0].compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0
        && parts[1].compare(QLatin1String("Wow6432Node"), Qt::CaseInsensitive) != 0 && is64Bit())
        parts.insert(1, QStringLiteral("Wow6432Node"));
    return parts.join(QLatin1Char('\\'));
}

bool TWineRegistry::keyExists(TRegRoot root, const QString &key)
{
    const QString k = fileKey(root, key);
    return readable(root).keyExists(k);
}

std::optional<QStringList> TWineRegistry::valueNames(TRegRoot root, const QString &key)
{
    const QString k = fileKey(root, key);
    return readable(root).valueNames(k);
}

std::optional<QString> TWineRegistry::readString(TRegRoot root, const QString &key, const QString &name)
{
    const QString k = fileKey(root, key);
    const std::optional<TWineRegistryFile::Value> v = readable(root).value(k, name);
    if (!v)
        return std::nullopt;
    // Thrown and not answered as nullopt, which would tell the caller that the value does not
    // exist.
    if (v->kind == TWineRegistryFile::ValueKind::Other)
        throw ERegistryError(QStringLiteral("The value \"%1\" of the key %2 is not a string.").arg(name, key));
    return v->data;
}

QString TWineRegistry::replaceProblem(TRegRoot root)
{
    const QString file = TRegistryReplacement::targetOf(fileName(root));
    const QString folder = QFileInfo(file).absolutePath();
    // As this user is (the effective ids), not as the user who started it.
    if (::faccessat(AT_FDCWD, encoded(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("The folder %1 of the registry file %2 cannot be written by this user (%3); "
                              "the registry was left as it was.")
            .arg(folder, QFileInfo(file).fileName(), systemError(errno));
    if (::faccessat(AT_FDCWD, encoded(file).constData(), W_OK, AT_EACCESS) != 0)
        return QStringLiteral("The registry file %1 cannot be written by this user (%2); the registry was left as it was.")
            .arg(file, systemError(errno));
    // The new file is this user's: only root can give it another owner.
    struct stat st;
    if (::geteuid() != 0 && ::stat(encoded(file).constData(), &st) == 0 && st.st_uid != ::geteuid())
        return QStringLiteral("The registry file %1 belongs to another user, who alone can change it; "
                              "the registry was left as it was.")
            .arg(file);
    return QString();
}

QStringList TWineRegistry::writeProblems()
{
    QStringList problems;
    if (!QFileInfo(m_prefix).isDir())
        return {QStringLiteral("There is no Wine prefix at %1.").arg(m_prefix)};
    for (TRegRoot root : {TRegRoot::LocalMachine, TRegRoot::CurrentUser}) {
        const QString p = problem(root);
        if (!p.isEmpty())
            problems << p;
    }
    // Both files must be replaceable before either is written.
    if (problems.isEmpty())
        for (TRegRoot root : {TRegRoot::LocalMachine, TRegRoot::CurrentUser}) {
            const QString p = replaceProblem(root);
            if (!p.isEmpty())
                problems << p;
        }
    if (m_probe->isRunning(m_prefix))
        problems << QStringLiteral("The registry of the Wine prefix %1 cannot be changed while Wine runs in it; "
                                   "close its programs (or run \"wineserver -k\") and install again.")
                        .arg(m_prefix);
    return problems;
}

// Outside a change this makes one of its own around a single write. The nested call must find
// m_inChange set, or it would call itself without end.
void TWineRegistry::writeString(TRegRoot root, const QString &key, const QString &name, const QString &data)
{
    if (!m_inChange) {
        TRegistryChange change(*this);
        writeString(root, key, name, data);
        change.commit();
        return;
    }
    // Besides checking, this loads both files, so slot() below can be used without load().
    const QStringList problems = writeProblems();
    if (!problems.isEmpty())
        throw ERegistryError(problems.first());
    const QString k = fileKey(root, key);
    Loaded &l = slot(root);
    // The first write to a file copies it; later ones add to the copy. l.file keeps the text that
    // was read, which the commit hands to the replacement.
    if (!l.changed)
        l.changed = l.file;
    l.changed->setString(k, name, data, m_clock());
}

void TWineRegistry::dropChanges()
{
    for (Loaded &l : m_files)
        l.changed.reset();
}

void TWineRegistry::beginChange()
{
    Q_ASSERT(!m_inChange);
    dropChanges();
    m_inChange = true;
}

void TWineRegistry::discardChange()
{
    dropChanges();
    m_inChange = false;
}

void TWineRegistry::commitChange()
{
    // Cleared first and paired with the guard below, so a commit that throws also ends the change
    // and leaves no copy behind for the next reads.
    m_inChange = false;
    struct DropChanges {
        TWineRegistry *registry;
        ~DropChanges() { registry->dropChanges(); }
    } dropLater{this};
    // system.reg first: should the process die between the two
    // replacements, the user's file, which holds what makes a package
    // installed, is still the old one and a new run does it all again.
    TRegistryReplacement files;
    // roots[i] is the root of the i-th file in the replacement, so add() and push_back() must stay
    // together.
    std::vector<TRegRoot> roots;
    for (TRegRoot root : {TRegRoot::LocalMachine, TRegRoot::CurrentUser}) {
        const Loaded &l = slot(root);
        if (!l.changed)
            continue;
        files.add(TRegistryReplacement::targetOf(fileName(root)), l.changed->bytes(), l.file.bytes());
        roots.push_back(root);
    }
    if (roots.empty())
        return;

    // No other installer replaces a file between the checks and the renames.
    TRegistryLock lock(*this);
    // Checked again under the lock: Wine may have started, or rights changed, since the values
    // were written.
    const QStringList problems = writeProblems();
    if (!problems.isEmpty())
        throw ERegistryError(problems.first());
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const QString path = files.path(i);
        struct stat st;
        if (::stat(encoded(path).constData(), &st) != 0)
            throw ERegistryError(QStringLiteral("Could not read the registry file %1: %2.").arg(path, systemError(errno)));
        // load() leaves a slot with a changed copy alone, so its id is still that of the file the
        // change was built on. A difference in device, inode, size or time means that replacing
        // the file could lose someone else's edit.
        if (!(idOf(st) == slot(roots[i]).id))
            throw ERegistryError(QStringLiteral("The registry file %1 was changed by another program during the "
                                                "installation; the registry was left as it was.")
                                     .arg(path));
        files.keepOwnerAndMode(i, st);
    }
    files.run([&](CommitStep s, std::size_t i) {
        if (m_hook)
            m_hook(s, roots[i]);
    });

    // Reached only when run() did not throw. The copies become the loaded files with new ids, so
    // the next load() need not parse them again; if stat fails, the old id stays and no longer
    // matches, which leads to a new read.
    for (TRegRoot root : roots) {
        Loaded &l = slot(root);
        l.file = std::move(*l.changed);
        l.changed.reset();
        struct stat st;
        if (::stat(encoded(fileName(root)).constData(), &st) == 0)
            l.id = idOf(st);
    }
}

void TWineRegistry::lock()
{
    // Only the outermost call takes the file lock. A caller that holds it and commits counts 1, 2,
    // 1, 0, and the lock is released at 0.
    if (m_locks == 0) {
        if (!m_lock)
            m_lock = std::make_unique<TWinePrefixLock>(m_prefix);
        m_lock->acquire(m_lockTimeout);
    }
    // Counted after acquire(), which may throw: a lock not taken must not be counted.
    ++m_locks;
}

void TWineRegistry::unlock()
{
    // An unlock() without a lock() before it does nothing and keeps the count from going below
    // zero.
    if (m_locks > 0 && --m_locks == 0)
        m_lock->release();
}

QString TWineRegistry::registryPath(const QString &localPath)
{
    const TWineDrives drives(m_prefix);
    const QString dos = drives.dosPath(localPath);
    if (dos.isEmpty())
        throw ERegistryError(drives.noDriveLine(localPath));
    return dos;
}
