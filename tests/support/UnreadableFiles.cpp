#include "UnreadableFiles.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

std::vector<UnreadableFile> unreadableFiles(const QString &loop)
{
    std::vector<UnreadableFile> files = {
        {"a FIFO", [](const QString &f) { return ::mkfifo(QFile::encodeName(f).constData(), 0600) == 0; },
         QStringLiteral("not a regular file (a FIFO)")},
        {"a link to /dev/zero", [](const QString &f) { return QFile::link(QStringLiteral("/dev/zero"), f); },
         QStringLiteral("not a regular file (a character device)")},
        {"a file of 2 GiB",
         [](const QString &f) {
             QFile file(f);
             return file.open(QIODevice::WriteOnly) && file.resize(qint64(2) << 30);
         },
         QStringLiteral("2147483648 bytes, larger than the 1073741824 bytes a file may have")},
        {"a loop of links", [loop](const QString &f) { return QFile::link(loop, f) && QFile::link(f, loop); },
         QStringLiteral("Too many levels of symbolic links")},
        {"a folder", [](const QString &f) { return QDir().mkdir(f); }, QStringLiteral("not a regular file (a folder)")},
    };
    if (::geteuid() != 0)
        files.push_back({"a file it may not read",
                         [](const QString &f) {
                             writeAll(f, "[defaultsection]\r\nZoom-FitToPage=1\r\n");
                             return QFile::setPermissions(f, {});
                         },
                         QStringLiteral("Permission denied")});
    return files;
}
