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

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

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
    // The folder below the distribution as the registry names it (no
    // drives in a fixture prefix: the Z: drive of the root).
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
