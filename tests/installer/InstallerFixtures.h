#pragma once
// Fixtures of the installer tests: Wine prefixes and distribution folders
// in temporary directories, a Wine server that a test switches on and off,
// and a fixed clock for the keys' timestamps.
//
//     FixturePrefix prefix({"Software\\Borland\\Delphi\\7.0"});   // system.reg holds these keys
//     FixtureDistribution dist({"bin/vcl/DXE8/TarvenoVcl_DXE8.bpl"});
//     TGanttInstallerCore core(prefix.registry(), dist.dir());
//
// Header only: compiled into the installer test programs that include it.
//
// Cases that kill the installer, or that must run as an ordinary user, run
// in a child process (runInChild; startChild for children that run beside
// each other). Tests usually run as root here, and root may write a
// read-only file: such a child first gives the test's temporary folders to
// the user "nobody" (chownTree) and takes that user's ids, so that it meets
// the refusals an ordinary user meets.

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <QDirIterator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <memory>
#include <optional>
#include <ostream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "WineRegistry.h"

// Failure messages show texts as texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// 2025-06-15 15:06:40 UTC: every key written in a test carries this time.
inline QDateTime fixtureNow()
{
    return QDateTime::fromSecsSinceEpoch(1750000000, Qt::UTC);
}
// "[key] 1750000000" and the "#time=" line of fixtureNow().
inline const char *fixtureStamp()
{
    return "1750000000\n#time=1dbde0718d04000\n";
}

class FakeWineServer : public TWineServerProbe {
public:
    bool isRunning(const QString &) override { return running; }
    bool running = false;
};

inline QByteArray readFile(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

inline void writeFile(const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile f(name);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// A registry file: the header lines and then `body`.
inline QByteArray regFile(bool machine, const QByteArray &body, const char *arch = "win32")
{
    QByteArray s = "WINE REGISTRY Version 2\n";
    s += machine ? ";; All keys relative to \\\\Machine\n" : ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n";
    s += QByteArray("\n#arch=") + arch + "\n";
    if (!body.isEmpty())
        s += "\n" + body;
    return s;
}

// Sections of IDE keys ("Software\\Borland\\Delphi\\7.0") with a RootDir
// value each, as an installed IDE leaves them.
inline QByteArray ideSections(const QStringList &keys)
{
    QByteArray s;
    for (const QString &k : keys) {
        if (!s.isEmpty())
            s += "\n";
        s += "[" + k.toLatin1().replace("\\", "\\\\") + "] 1700000000\n#time=1da1747c66d0000\n";
        s += "\"RootDir\"=\"C:\\\\Program Files\\\\IDE\\\\\"\n";
    }
    return s;
}

struct FixturePrefix {
    // A prefix whose system.reg holds `machineKeys` and whose user.reg holds `userBody`.
    explicit FixturePrefix(const QStringList &machineKeys = {}, const QByteArray &userBody = {},
                           const char *arch = "win32")
        : server(std::make_shared<FakeWineServer>())
    {
        QDir().mkpath(dir());
        writeFile(systemReg(), regFile(true, ideSections(machineKeys), arch));
        writeFile(userReg(), regFile(false, userBody, arch));
        reg = std::make_unique<TWineRegistry>(dir(), server);
        reg->setClock(fixtureNow);
    }
    QString dir() const { return tmp.path() + QStringLiteral("/prefix"); }
    QString systemReg() const { return dir() + QStringLiteral("/system.reg"); }
    QString userReg() const { return dir() + QStringLiteral("/user.reg"); }
    QByteArray system() const { return readFile(systemReg()); }
    QByteArray user() const { return readFile(userReg()); }
    TWineRegistry &registry() { return *reg; }
    // A drive: the link dosdevices/<name> ("d:") to `target`.
    bool drive(const QString &name, const QString &target) const
    {
        QDir().mkpath(dir() + QStringLiteral("/dosdevices"));
        return QFile::link(target, dir() + QStringLiteral("/dosdevices/") + name);
    }

    QTemporaryDir tmp;
    std::shared_ptr<FakeWineServer> server;
    std::unique_ptr<TWineRegistry> reg;
};

struct FixtureDistribution {
    // A distribution folder holding the given files ("bin/vcl/DXE8/TarvenoVcl_DXE8.bpl").
    explicit FixtureDistribution(const QStringList &files = {})
    {
        QDir().mkpath(dir());
        for (const QString &f : files)
            add(f);
    }
    void add(const QString &file) { writeFile(dir() + QLatin1Char('/') + file, "stand-in\n"); }
    QString dir() const { return tmp.path() + QStringLiteral("/dist"); }
    // The folder below the distribution as the registry names it (a
    // fixture prefix has no dosdevices folder: the Z: drive that Wine gives
    // it, the root).
    QString dos(const QString &relative = QString()) const
    {
        QString p = QFileInfo(dir()).canonicalFilePath() + QLatin1Char('/') + relative;
        return QStringLiteral("Z:") + p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    // The same, escaped as a registry file shows it.
    QByteArray dosEscaped(const QString &relative = QString()) const
    {
        return dos(relative).toUtf8().replace("\\", "\\\\");
    }

    QTemporaryDir tmp;
};

// The full set of the fixture distribution: the XE8 build and the two
// source folders.
inline QStringList fullDistribution(const QStringList &builds = {QStringLiteral("bin/vcl/DXE8/TarvenoVcl_DXE8.bpl")})
{
    return builds + QStringList{QStringLiteral("src/framework/pmxDataSource.pas"),
                                QStringLiteral("src/printpreview/QiBGraphPreview.pas")};
}

// ---------------------------------------------------------------------------
// Child processes

// The ordinary user a child of a root test becomes ("nobody").
constexpr uid_t kOrdinaryUser = 65534;
constexpr gid_t kOrdinaryGroup = 65534;

inline bool runsAsRoot()
{
    return ::geteuid() == 0;
}

// Gives `path` and everything below it to `uid`:`gid`.
inline void chownTree(const QString &path, uid_t uid, gid_t gid)
{
    if (::lchown(QFile::encodeName(path).constData(), uid, gid) != 0)
        return;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (::lchown(QFile::encodeName(it.next()).constData(), uid, gid) != 0)
            return;
}

// What a child process did.
struct ChildResult {
    int status = -1; // its exit status; -1 when a signal ended it
    int signal = 0;  // the signal that ended it
    QByteArray output;
};

// A child process started by startChild, and the end of the pipe it
// writes its output to.
struct StartedChild {
    pid_t pid = -1;
    int output = -1;
};

// Starts `body` in a child process that an alarm ends after 30 seconds:
// what it writes to the descriptor it is given is its output, what it
// answers its exit status. With `asUser` the child first takes that user's
// ids (the caller must be root).
inline StartedChild startChild(const std::function<int(int out)> &body, std::optional<uid_t> asUser = std::nullopt)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(30);
        if (asUser && (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryGroup) != 0 || ::setuid(*asUser) != 0))
            ::_exit(125);
        // No destructors of the parent's objects: only the body's work counts.
        ::_exit(body(fds[1]));
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

// Reads the child's output to its end and waits for it to end.
inline ChildResult finishChild(const StartedChild &child)
{
    ChildResult r;
    if (child.pid < 0)
        return r;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(child.output, buffer, sizeof buffer);
        if (n > 0)
            r.output.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(child.output);
    int st = 0;
    while (::waitpid(child.pid, &st, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(st))
        r.status = WEXITSTATUS(st);
    else if (WIFSIGNALED(st))
        r.signal = WTERMSIG(st);
    return r;
}

// Runs `body` in a child process (startChild) and answers what it did.
inline ChildResult runInChild(const std::function<int(int out)> &body, std::optional<uid_t> asUser = std::nullopt)
{
    return finishChild(startChild(body, asUser));
}

inline void writeLines(int fd, const QStringList &lines)
{
    const QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8();
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n <= 0)
            return;
        p += n;
        left -= n;
    }
}

inline QStringList linesOf(const QByteArray &output)
{
    return output.isEmpty() ? QStringList() : QString::fromUtf8(output).split(QLatin1Char('\n'));
}

// A full disk, as far as one process sees it: files cannot grow past
// `bytes` (writes fail with EFBIG instead of raising SIGXFSZ) while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
};
