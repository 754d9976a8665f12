/*
 * Turns a path of this machine into the name it has inside a Wine prefix. dosPath resolves the
 * path, reads the drives anew on each call, takes the one with the deepest root and swaps the
 * separators. When it answers an empty string, noDriveLine words the refusal.
 */
#include "WineDrives.h"

#include <QDir>
#include <QFileInfo>

TWineDrives::TWineDrives(QString prefixDir) : m_prefix(std::move(prefixDir)) {}

QString TWineDrives::realPath(const QString &localPath)
{
    // canonicalFilePath is empty for a missing path, so such a path is only made absolute and
    // cleaned, its links unresolved.
    const QFileInfo info(localPath);
    return info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
}

std::vector<TWineDrives::Drive> TWineDrives::drives() const
{
    const QString devices = m_prefix + QStringLiteral("/dosdevices");
    std::vector<Drive> found;
    if (!QFileInfo(devices).isDir()) {
        for (const auto &[name, root] : {std::pair{"C:", m_prefix + QStringLiteral("/drive_c")},
                                         std::pair{"Z:", QStringLiteral("/")}})
            found.push_back({QLatin1String(name), realPath(root)});
        return found;
    }
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const QString link = devices + QLatin1Char('/') + QLatin1Char(letter) + QLatin1Char(':');
        // A dangling link has no canonical path.
        const QString root = QFileInfo(link).canonicalFilePath();
        if (!root.isEmpty() && QFileInfo(root).isDir())
            found.push_back({QString(QLatin1Char(letter - 'a' + 'A')) + QLatin1Char(':'), root});
    }
    return found;
}

QString TWineDrives::dosPath(const QString &localPath) const
{
    const QString path = realPath(localPath);
    const std::vector<Drive> all = drives();
    const Drive *best = nullptr;
    for (const Drive &d : all) {
        // The added "/" keeps "/opt/dist" from holding "/opt/distro". The root is tested apart,
        // since "//" would match no path.
        const bool holds = d.folder == QLatin1String("/") || path == d.folder
                        || path.startsWith(d.folder + QLatin1Char('/'));
        // Strictly longer, so among equal roots the first letter stays.
        if (holds && (!best || d.folder.size() > best->folder.size()))
            best = &d;
    }
    if (!best)
        return QString();
    const QString rest = best->folder == QLatin1String("/") ? path : path.mid(best->folder.size());
    QString dos = best->name + QString(rest).replace(QLatin1Char('/'), QLatin1Char('\\'));
    // realPath has dropped a trailing "/": with D: at "/opt/dist", "/opt/dist/bin/" has become
    // "D:\bin" and gets its "\" back. A bare "D:" gets one too, since alone it means the drive's
    // current folder.
    if (dos.size() == 2 || (localPath.endsWith(QLatin1Char('/')) && !dos.endsWith(QLatin1Char('\\'))))
        dos += QLatin1Char('\\');
    return dos;
}

QString TWineDrives::noDriveLine(const QString &localPath) const
{
    const QString path = realPath(localPath);
    QString folder = localPath;
    if (QDir::cleanPath(localPath) != path)
        folder += QStringLiteral(" (%1)").arg(path);
    return QStringLiteral("No drive of the Wine prefix %1 holds the folder %2: no link in %1/dosdevices leads to it "
                          "or to a folder above it, so the IDE could not open it. Give the prefix a drive for it "
                          "(winecfg, Drives) and install again.")
        .arg(m_prefix, folder);
}
