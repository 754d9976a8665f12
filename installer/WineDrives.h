#pragma once
// The drives of a Wine prefix, through which the programs in it name the
// folders of this machine. Each drive is a link <prefix>/dosdevices/<x>:
// (a lower-case letter, as Wine looks it up) to the folder that is the
// drive's root: "c:" -> "../drive_c", "z:" -> "/". A folder has a name
// inside the prefix only through a drive whose root holds it; a link that
// leads nowhere is no drive.
//
// A prefix without a dosdevices folder has the drives Wine makes when a
// program first starts in it, before any program can read the registry:
// c: (the prefix's drive_c) and z: (the root of this machine). A
// dosdevices folder that is there is taken as it is.

#include <QString>

#include <vector>

class TWineDrives {
public:
    struct Drive {
        QString name;   // "D:"
        QString folder; // the real path of its root: "/opt/dist"
    };

    explicit TWineDrives(QString prefixDir);

    // The drives that lead somewhere, in letter order.
    std::vector<Drive> drives() const;
    // `localPath` (a file or folder of this machine, its symbolic links
    // resolved when it exists) as the prefix names it: through the drive
    // whose root holds it most closely, the first letter of those with the
    // same root, as Wine names it ("D:\bin\", a trailing "/" kept as "\").
    // Empty when no drive holds it.
    QString dosPath(const QString &localPath) const;
    // The line that refuses `localPath` for want of a drive.
    QString noDriveLine(const QString &localPath) const;

private:
    static QString realPath(const QString &localPath);

    QString m_prefix;
};
