#pragma once
// The lock that keeps installers from changing the registry of one Wine
// prefix at the same time, as Wine's server keeps the registry to itself
// while it runs: an advisory lock (flock) on the file kFileName in the
// prefix folder. An installer takes it before it reads what it changes and
// holds it until both registry files are written; a second one waits for
// it. Two locks exclude each other also in one process (each opens the file
// anew), and the system lets go of a lock when its process ends, however it
// ends: no lock is left behind.
//
// The file is made when it is missing, readable by all and owned as the
// prefix folder is (a run as root leaves it to the prefix's owner), and
// stays; it holds nothing. It is opened without blocking, and one that is
// not a regular file (a FIFO, a device, a folder) is refused with a line
// that says so.

#include <QString>

#include <chrono>

class TWinePrefixLock {
public:
    static const char *const kFileName; // ".tarveno-setup.lock"

    explicit TWinePrefixLock(QString prefixDir);
    ~TWinePrefixLock(); // lets go of the lock
    TWinePrefixLock(const TWinePrefixLock &) = delete;
    TWinePrefixLock &operator=(const TWinePrefixLock &) = delete;

    // Takes the lock, waiting up to `timeout` for the one who holds it.
    // Throws ERegistryError, with a line for the report, when another held
    // it longer or the file cannot be opened. In a prefix folder that does
    // not exist there is nothing to lock, nor to write: it answers without
    // the lock.
    void acquire(std::chrono::milliseconds timeout);
    void release();
    bool isHeld() const { return m_fd >= 0; }
    QString fileName() const;

    // The line of a wait for another installer that ran out.
    static QString busyLine(const QString &prefixDir, std::chrono::milliseconds timeout);

private:
    // What open answers for a lock file that is not a regular file (a FIFO,
    // a device, a folder), which is refused.
    static constexpr int kNotAFile = -2;
    int open();
    QString failureLine(int error) const;
    QString notAFileLine() const;

    QString m_prefix;
    int m_fd = -1;
};
