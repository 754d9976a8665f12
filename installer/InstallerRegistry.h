#pragma once
// The registry as the installer's core sees it: two roots of keys holding
// string values, written in changes that reach the registry together or
// not at all, and a lock that keeps other installers out meanwhile. The
// Wine prefix's registry (TWineRegistry) is the one this platform has;
// tests give the core others.
//
// Key paths are given with "\" separators and matched without regard to
// case, as are value names.

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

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
