// The drives of a Wine prefix: which drive names a folder of this machine,
// and which prefixes have none for it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "WineDrives.h"

namespace {

std::string s(const QString &t) { return t.toStdString(); }

// A prefix and a distribution beside it, below one temporary folder whose
// real path is `root`.
struct Layout {
    Layout()
    {
        root = QFileInfo(tmp.path()).canonicalFilePath();
        for (const char *dir : {"prefix/drive_c/Program Files", "opt/dist/bin/vcl/DXE8", "elsewhere"})
            QDir().mkpath(root + QLatin1Char('/') + QLatin1String(dir));
        QFile::link(root + QStringLiteral("/opt/dist"), root + QStringLiteral("/dist-link"));
        QFile::link(root + QStringLiteral("/opt"), root + QStringLiteral("/opt-link"));
    }
    QString prefix() const { return root + QStringLiteral("/prefix"); }
    // "c:=../drive_c": a link in dosdevices; "@" stands for `root`.
    void link(const QString &entry) const
    {
        const QString devices = prefix() + QStringLiteral("/dosdevices");
        QDir().mkpath(devices);
        if (entry.isEmpty())
            return;
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        QString target = entry.mid(eq + 1);
        target.replace(QLatin1Char('@'), root);
        ASSERT_TRUE(QFile::link(target, devices + QLatin1Char('/') + entry.left(eq))) << s(entry);
    }
    QTemporaryDir tmp;
    QString root;
};

TEST(WineDrives, TheDriveWhoseRootHoldsTheFolderMostCloselyNamesIt)
{
    // The links of dosdevices ("none": no such folder; "" an empty one),
    // the folder asked for below the temporary root, and the name the
    // prefix gives it ("Z:@" for the path through the root's drive; empty:
    // no drive holds it).
    const struct {
        const char *what;
        std::vector<const char *> links;
        const char *folder;
        const char *expected;
    } cases[] = {
        {"z: to the root", {"c:=../drive_c", "z:=/"}, "/opt/dist/bin/vcl/DXE8/", "Z:@\\opt\\dist\\bin\\vcl\\DXE8\\"},
        {"no z:", {"c:=../drive_c"}, "/opt/dist/bin/vcl/DXE8/", ""},
        {"z: elsewhere", {"c:=../drive_c", "z:=@/elsewhere"}, "/opt/dist/bin/vcl/DXE8/", ""},
        {"d: the distribution's parent", {"c:=../drive_c", "d:=@/opt", "z:=/"}, "/opt/dist/bin/vcl/DXE8/",
         "D:\\dist\\bin\\vcl\\DXE8\\"},
        {"d: it, z: elsewhere", {"d:=@/opt/dist", "z:=@/elsewhere"}, "/opt/dist/", "D:\\"},
        {"d: it, without the slash", {"d:=@/opt/dist"}, "/opt/dist", "D:\\"},
        {"a file through d:", {"d:=@/opt"}, "/opt/dist/bin/x.bpl", "D:\\dist\\bin\\x.bpl"},
        {"a dangling z:", {"c:=../drive_c", "z:=@/gone"}, "/opt/dist/bin/vcl/DXE8/", ""},
        {"a dangling d: over z:", {"d:=@/gone", "z:=/"}, "/opt/dist/", "Z:@\\opt\\dist\\"},
        {"a folder whose name only starts like d:'s", {"d:=@/opt/di"}, "/opt/dist/", ""},
        {"the distribution through a link", {"d:=@/opt"}, "/dist-link/bin/", "D:\\dist\\bin\\"},
        {"a drive through a link", {"e:=@/opt-link"}, "/opt/dist/", "E:\\dist\\"},
        {"two drives of one root: the first letter", {"y:=@/opt", "x:=@/opt", "z:=/"}, "/opt/dist/", "X:\\dist\\"},
        {"c: its drive_c", {"c:=../drive_c", "z:=/"}, "/prefix/drive_c/Program Files/", "C:\\Program Files\\"},
        {"devices are no drives", {"d::=/dev/sr0", "com1=/"}, "/opt/dist/", ""},
        {"Wine looks for lower-case letters", {"Z:=/"}, "/opt/dist/", ""},
        {"an empty dosdevices folder", {""}, "/opt/dist/", ""},
        // Wine makes c: and z: when it starts in a prefix without them.
        {"no dosdevices folder", {}, "/opt/dist/", "Z:@\\opt\\dist\\"},
        {"no dosdevices folder, drive_c", {}, "/prefix/drive_c/Program Files/", "C:\\Program Files\\"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Layout l;
        for (const char *link : c.links)
            l.link(QLatin1String(link));
        const TWineDrives drives(l.prefix());
        QString expected = QLatin1String(c.expected);
        expected.replace(QLatin1Char('@'), QString(l.root).replace(QLatin1Char('/'), QLatin1Char('\\')));
        EXPECT_EQ(s(drives.dosPath(l.root + QLatin1String(c.folder))), s(expected));
    }
}

TEST(WineDrives, TheRefusalNamesThePrefixAndTheFolder)
{
    Layout l;
    l.link(QStringLiteral("z:=@/elsewhere"));
    const TWineDrives drives(l.prefix());
    const QString folder = l.root + QStringLiteral("/opt/dist/bin/");
    const QString line = QStringLiteral("No drive of the Wine prefix %1 holds the folder %2: no link in %1/dosdevices "
                                        "leads to it or to a folder above it, so the IDE could not open it. Give the "
                                        "prefix a drive for it (winecfg, Drives) and install again.");
    EXPECT_EQ(s(drives.noDriveLine(folder)), s(line.arg(l.prefix(), folder)));
    // A folder reached through a link: its real path too.
    EXPECT_EQ(s(drives.noDriveLine(l.root + QStringLiteral("/dist-link/bin/"))),
              s(line.arg(l.prefix(), l.root + QStringLiteral("/dist-link/bin/ (") + folder.chopped(1) + QLatin1Char(')'))));
    // The drives that lead somewhere, in letter order.
    Layout m;
    for (const char *link : {"z:=/", "c:=../drive_c", "e:=@/gone", "d:=@/opt"})
        m.link(QLatin1String(link));
    std::vector<std::pair<std::string, std::string>> found;
    for (const TWineDrives::Drive &d : TWineDrives(m.prefix()).drives())
        found.emplace_back(s(d.name), s(d.folder));
    EXPECT_EQ(found, (std::vector<std::pair<std::string, std::string>>{
                         {"C:", s(m.root + QStringLiteral("/prefix/drive_c"))}, {"D:", s(m.root + QStringLiteral("/opt"))}, {"Z:", "/"}}));
}

} // namespace
