#pragma once
// Whether a Wine server holds a prefix. While one runs, Wine keeps the
// prefix's registry in memory and writes it back when it ends, overwriting
// any change made to the files meanwhile.

#include <QString>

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
