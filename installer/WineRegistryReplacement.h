#pragma once
// Registry files replaced together. Each new version is written to a new
// file beside its original (without a name where the file system allows
// it, so that a process killed meanwhile leaves nothing behind), given the
// original's owner and mode, and synced; only when every one is on disk
// does each in turn replace its original by a rename, which is atomic, and
// then the folders' entries are synced too. Should a replacement fail, the
// files replaced before it are put back as they were. The new files that
// replaced nothing are removed when this object goes.
//
// A registry file's name that is a symbolic link stands for its target
// (targetOf): the target is replaced and the link stays.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <sys/types.h>
#include <vector>

struct stat;

class TRegistryReplacement {
public:
    // The steps of run(), each made for every file before the next:
    // writing a new file, syncing it, and (file by file) replacing the
    // original by it.
    enum class Step { Write, Sync, Replace };
    // Runs before each step of each file (named by its index); an
    // ERegistryError it throws is the step's failure.
    using Hook = std::function<void(Step, std::size_t file)>;

    TRegistryReplacement() = default;
    ~TRegistryReplacement();
    TRegistryReplacement(const TRegistryReplacement &) = delete;
    TRegistryReplacement &operator=(const TRegistryReplacement &) = delete;

    // The file a registry file's name stands for: a symbolic link's target.
    static QString targetOf(const QString &path);

    // A file to replace: `path` (as targetOf answers it) is to hold `bytes`,
    // and holds `original`, which is put back should a later file fail.
    void add(const QString &path, QByteArray bytes, QByteArray original);
    std::size_t size() const { return m_files.size(); }
    QString path(std::size_t file) const { return m_files[file].path; }
    // The original's owner and mode, which the new file takes; to be given
    // for every file before run().
    void keepOwnerAndMode(std::size_t file, const struct stat &original);
    // Replaces every file, once. Throws ERegistryError, naming the file and
    // the system's reason (and those of the files it could not put back).
    void run(const Hook &hook);

private:
    // A new version of a registry file on its way to replace the original.
    struct NewFile {
        QString path;        // the file it replaces
        QByteArray bytes;    // what it holds
        QByteArray original; // what the file it replaces holds
        uid_t owner = 0;     // the original's owner and mode, which it keeps
        gid_t group = 0;
        mode_t mode = 0600;
        int fd = -1;
        QString name; // its name in the folder, once it has one

        QString folder() const;
        QString base() const;
        void close();
        // Closes it and takes it away again (unless it replaced the original).
        void abandon();
    };
    static void writeNew(NewFile &f);
    static void syncNew(NewFile &f);
    static void replaceBy(NewFile &f);
    static void syncFolder(const QString &folder);

    std::vector<NewFile> m_files;
};
