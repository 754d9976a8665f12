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
// TWineRegistry is the prefix behind the small TInstallerRegistry interface
// that the installer's core uses (InstallerRegistry.h). Each file is a
// TWineRegistryFile (WineRegistryFile.h), read again when it changed on
// disk. Writes are made as changes: the files a change touches replace
// their originals together (TRegistryReplacement), each with the mode and
// owner of the file it replaces. Writes are refused while a server holds
// the prefix (TWineServerProbe), while either file is damaged, larger than
// kMaxFileSize or cannot be replaced by this user. The installer is a
// 32-bit program, as the IDEs are: in a 64-bit prefix its local-machine
// "Software" keys are those below "Software\Wow6432Node", as Windows
// redirects them. Local paths are named through the prefix's drives
// (TWineDrives); a path that no drive holds has no name there. The lock
// is the prefix's (TWinePrefixLock); a commit takes it too, so that a
// file another installer replaced after it was read is found changed,
// never overwritten.

#include "InstallerRegistry.h"
#include "WineRegistryFile.h"
#include "WineRegistryReplacement.h"
#include "WineServerProbe.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct stat;
class TWinePrefixLock;

class TWineRegistry : public TInstallerRegistry {
public:
    // The largest registry file read: 64 MiB, many times what a prefix with
    // a dozen IDEs holds. A larger file is refused, not read.
    static constexpr qint64 kMaxFileSize = qint64(64) << 20;
    // How long lock() waits for another installer: several times what one
    // takes to read and write two files of kMaxFileSize.
    static constexpr std::chrono::milliseconds kLockTimeout = std::chrono::seconds(30);

    // The steps of a commit, as TRegistryReplacement makes them.
    using CommitStep = TRegistryReplacement::Step;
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
