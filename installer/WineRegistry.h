#pragma once
// The registry the installer reads and writes: the registry of a Wine
// prefix, the one place where the IDE versions the installer serves live on
// this platform. The local-machine root is the prefix's system.reg, the
// current-user root its user.reg, both in Wine's own text format:
//
//     WINE REGISTRY Version 2
//     ;; All keys relative to \\Machine
//
//     #arch=win32
//
//     [Software\\Borland\\Delphi\\7.0] 1700000000
//     #time=1da1b2c3d4e5f60
//     "RootDir"="C:\\Program Files\\Borland\\Delphi7\\"
//     "Count"=dword:00000001
//
// Three layers, each testable on its own:
//
//  * TWineRegistryFile: one registry file as text. It understands section
//    headers (escaped key paths, timestamps), value names and string values
//    ("..", str:"..", str(2):".."); every other value (dword, hex, multi
//    strings) is only named and kept as its bytes. Writing a string value
//    changes that value's line (or adds one, or a section in Wine's order)
//    and the modification time of its key; every other byte stays as it was.
//    A file that Wine itself would complain about is damaged: it answers
//    every question with an error and is never written.
//  * TWineServerProbe: whether a Wine server holds the prefix (Wine keeps
//    the registry in memory and writes it back, overwriting our change).
//  * TWineRegistry: the prefix, behind the small TInstallerRegistry
//    interface that the installer's core uses. A file is read again when it
//    changed on disk. Writes are made as changes: every file a change
//    touches is written to a new file beside it and synced, and only when
//    all of them are on disk do they replace the originals, each with the
//    mode and owner of the file it replaces. Writes are refused while a
//    server holds the prefix, while either file is damaged, larger than
//    kMaxFileSize or cannot be replaced by this user. The installer is a
//    32-bit program, as the IDEs are: in a 64-bit prefix its local-machine
//    "Software" keys are those below "Software\Wow6432Node", as Windows
//    redirects them. Local paths are named through the prefix's drives
//    (TWineDrives); a path that no drive holds has no name there. The lock
//    is the prefix's (TWinePrefixLock); a commit takes it too, so that a
//    file another installer replaced after it was read is found changed,
//    never overwritten.
//
// Key paths are given with "\" separators and matched without regard to
// case, as are value names.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct stat;
class TWinePrefixLock;

enum class TRegRoot { LocalMachine, CurrentUser };

// Every failure of a registry operation. The message is a whole sentence,
// fit for the installation report.
class ERegistryError : public std::runtime_error {
public:
    explicit ERegistryError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The registry as the installer's core sees it.
class TInstallerRegistry {
public:
    virtual ~TInstallerRegistry() = default;
    // True when the key exists (also when only keys below it were written).
    virtual bool keyExists(TRegRoot root, const QString &key) = 0;
    // The names of the key's values; nullopt when the key does not exist.
    virtual std::optional<QStringList> valueNames(TRegRoot root, const QString &key) = 0;
    // A string value (REG_SZ or REG_EXPAND_SZ); nullopt when the key or the
    // value is missing. Throws ERegistryError for a value of another kind.
    virtual std::optional<QString> readString(TRegRoot root, const QString &key, const QString &name) = 0;
    // Writes a string value, creating the key when it is missing.
    virtual void writeString(TRegRoot root, const QString &key, const QString &name, const QString &data) = 0;
    // A change: the writes between beginChange() and commitChange() are held
    // in memory, where reads see them, and reach the registry together, in
    // one step. commitChange() throws ERegistryError when they could not;
    // the registry is then as it was before the change. discardChange()
    // drops them. Changes do not nest; outside a change every write is a
    // change of its own.
    virtual void beginChange() = 0;
    virtual void commitChange() = 0;
    virtual void discardChange() = 0;
    // Why writes are refused now (a server holds the registry, a file is
    // damaged, missing or cannot be replaced): one report line each; empty
    // when writes may go.
    virtual QStringList writeProblems() = 0;
    // A folder or file of this machine as the programs that read this
    // registry name it ("/opt/x/" becomes "Z:\opt\x\" in a Wine prefix).
    // Throws ERegistryError, naming the folder, when they cannot name it.
    virtual QString registryPath(const QString &localPath) = 0;
    // Keeps every other installer out of the registry until unlock(), so
    // that what is read and then written between the two is not changed
    // by another meanwhile. Waits a bounded time for another that holds
    // it; throws ERegistryError when it did not let go. Calls nest. A
    // registry that nobody shares needs no lock: these do nothing.
    virtual void lock() {}
    virtual void unlock() {}
    // Every call throws ERegistryError on failure.
};

// The lock of a registry, held while this object lives.
class TRegistryLock {
public:
    // Throws ERegistryError as TInstallerRegistry::lock does.
    explicit TRegistryLock(TInstallerRegistry &registry) : m_registry(registry) { m_registry.lock(); }
    ~TRegistryLock() { m_registry.unlock(); }
    TRegistryLock(const TRegistryLock &) = delete;
    TRegistryLock &operator=(const TRegistryLock &) = delete;

private:
    TInstallerRegistry &m_registry;
};

// A change of a registry that is dropped unless it is committed.
class TRegistryChange {
public:
    explicit TRegistryChange(TInstallerRegistry &registry);
    ~TRegistryChange();
    TRegistryChange(const TRegistryChange &) = delete;
    TRegistryChange &operator=(const TRegistryChange &) = delete;
    // Throws ERegistryError as TInstallerRegistry::commitChange does.
    void commit();
    void discard();

private:
    TInstallerRegistry &m_registry;
    bool m_open = true;
};

// ---------------------------------------------------------------------------
// One registry file.

class TWineRegistryFile {
public:
    // The first line of every registry file Wine reads.
    static const char *const kSignature; // "WINE REGISTRY Version 2"

    enum class ValueKind { String, ExpandString, Other };
    struct Value {
        QString name; // "" for the default value (@)
        ValueKind kind = ValueKind::Other;
        QString data; // string kinds only
    };

    TWineRegistryFile() = default;
    // Parses `bytes`. A damaged file keeps its bytes and its error.
    explicit TWineRegistryFile(const QByteArray &bytes);

    bool isDamaged() const { return !m_error.isEmpty(); }
    // "line 12: a value without a key"; empty when the file is sound.
    QString error() const { return m_error; }
    // The bytes of the file, with the changes made.
    QByteArray bytes() const;
    // "win32", "win64" or "" (the "#arch=" line before the first key).
    QString arch() const { return m_arch; }

    // Key paths relative to the file's root, with "\" separators.
    bool keyExists(const QString &path) const;
    std::optional<QStringList> valueNames(const QString &path) const;
    std::optional<Value> value(const QString &path, const QString &name) const;
    // Writes a string value (REG_SZ) and stamps the key with `now`.
    void setString(const QString &path, const QString &name, const QString &data, const QDateTime &now);

    // Wine's escapes, for tests and for writers of fixture files.
    // escapeString("C:\\a\"b") is C:\\\\a\\\"b as the file shows it.
    static QByteArray escapeString(const QString &text, const char *escapes = "\"");
    // Parses an escaped string up to the unescaped `end` character; answers
    // the index after it in `pos`, or false when the string does not end.
    static bool unescapeString(const QByteArray &line, int &pos, char end, QString &out);

private:
    // A piece of the file: one line, or a value with its continuation lines.
    struct Item {
        QByteArray raw; // with its line ends
        enum Kind { Other, Header, Time, Value } kind = Other;
        QString name;   // values: the name; "" for @
        ValueKind valueKind = ValueKind::Other;
        QString data;
    };
    struct Section {
        QStringList path; // components as written
        std::vector<Item> items; // the header line first
    };

    void parse(const QByteArray &bytes);
    Section *findSection(const QStringList &path);
    const Section *findLastSection(const QStringList &path) const;
    static QStringList split(const QString &path);
    static bool samePath(const QStringList &a, const QStringList &b);
    static bool isBelow(const QStringList &key, const QStringList &ancestor);
    static int compareNames(const QString &a, const QString &b);
    static int comparePaths(const QStringList &a, const QStringList &b);
    static QByteArray headerLine(const QByteArray &escapedPath, const QDateTime &now);
    static QByteArray timeLine(const QDateTime &now);
    static QByteArray valueLine(const QString &name, const QString &data);

    std::vector<Item> m_prologue;
    std::vector<Section> m_sections;
    QString m_error;
    QString m_arch;
    QByteArray m_lineEnd = "\n";
};

// ---------------------------------------------------------------------------
// Whether a Wine server holds a prefix.

class TWineServerProbe {
public:
    virtual ~TWineServerProbe() = default;
    virtual bool isRunning(const QString &prefixDir) = 0;
};

// Wine's server keeps its socket and its lock file in
// <root>/server-<device>-<inode>, named after the prefix folder's device and
// inode numbers in hexadecimal, the root being /tmp/.wine-<uid>. A server
// runs when it holds the write lock on the lock file, or (without a lock
// file) when its socket accepts a connection; a stale folder left by a
// crashed server holds neither.
class TWineServerSocketProbe : public TWineServerProbe {
public:
    explicit TWineServerSocketProbe(QString root = defaultRoot());
    static QString defaultRoot();
    // The server folder of `prefixDir`; empty when the folder cannot be read.
    QString serverDir(const QString &prefixDir) const;
    bool isRunning(const QString &prefixDir) override;

private:
    QString m_root;
};

// ---------------------------------------------------------------------------
// The registry of one Wine prefix.

class TWineRegistry : public TInstallerRegistry {
public:
    // The largest registry file read: 64 MiB, many times what a prefix with
    // a dozen IDEs holds. A larger file is refused, not read.
    static constexpr qint64 kMaxFileSize = qint64(64) << 20;
    // How long lock() waits for another installer: several times what one
    // takes to read and write two files of kMaxFileSize.
    static constexpr std::chrono::milliseconds kLockTimeout = std::chrono::seconds(30);

    // The steps of a commit, each made for every file before the next:
    // writing a new file, syncing it, and (file by file) replacing the
    // original by it.
    enum class CommitStep { Write, Sync, Replace };
    // Runs before each step of each file; an ERegistryError it throws is the
    // step's failure. Tests stop a commit there.
    using CommitHook = std::function<void(CommitStep, TRegRoot)>;

    // `probe` nullptr: the socket probe on /tmp/.wine-<uid>.
    explicit TWineRegistry(QString prefixDir, std::shared_ptr<TWineServerProbe> probe = nullptr);
    ~TWineRegistry() override;

    // $WINEPREFIX, else ~/.wine.
    static QString defaultPrefix();
    QString prefixDir() const { return m_prefix; }
    QString fileName(TRegRoot root) const;
    // The clock that stamps written keys (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setCommitHook(CommitHook hook) { m_hook = std::move(hook); }
    void setLockTimeout(std::chrono::milliseconds timeout) { m_lockTimeout = timeout; }

    bool keyExists(TRegRoot root, const QString &key) override;
    std::optional<QStringList> valueNames(TRegRoot root, const QString &key) override;
    std::optional<QString> readString(TRegRoot root, const QString &key, const QString &name) override;
    void writeString(TRegRoot root, const QString &key, const QString &name, const QString &data) override;
    void beginChange() override;
    void commitChange() override;
    void discardChange() override;
    QStringList writeProblems() override;
    QString registryPath(const QString &localPath) override;
    void lock() override;
    void unlock() override;

    // The key as the file holds it: local-machine "Software\..." keys of a
    // 64-bit prefix below "Software\Wow6432Node".
    QString fileKey(TRegRoot root, const QString &key);

private:
    // Which file was read: a file replaced or rewritten on disk differs.
    struct FileId {
        quint64 device = 0, inode = 0;
        qint64 size = -1, modifiedNs = 0;
        bool operator==(const FileId &) const = default;
    };
    struct Loaded {
        bool present = false; // the file exists and was read
        QString readError;    // it exists but could not be read
        TWineRegistryFile file;
        FileId id;
        // The file as the change in progress made it.
        std::optional<TWineRegistryFile> changed;
    };
    static FileId idOf(const struct stat &st);
    Loaded &slot(TRegRoot root) { return m_files[root == TRegRoot::LocalMachine ? 0 : 1]; }
    Loaded &load(TRegRoot root);
    // The loaded file, or ERegistryError when it is missing, unreadable or damaged.
    const TWineRegistryFile &readable(TRegRoot root);
    bool is64Bit();
    QString problem(TRegRoot root);
    // Why this user cannot replace the file; empty when it can.
    QString replaceProblem(TRegRoot root);
    void dropChanges();

    QString m_prefix;
    std::shared_ptr<TWineServerProbe> m_probe;
    std::function<QDateTime()> m_clock;
    CommitHook m_hook;
    bool m_inChange = false;
    Loaded m_files[2];
    std::unique_ptr<TWinePrefixLock> m_lock;
    int m_locks = 0; // lock() calls not yet unlocked
    std::chrono::milliseconds m_lockTimeout = kLockTimeout;
};
