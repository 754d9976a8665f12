// tarveno-setup: the installer wizard ("TarvenoSetup").
//
//   tarveno-setup [--prefix DIR] [--from DIR]              the wizard window
//   tarveno-setup [--prefix DIR] [--from DIR] --list       the fifteen rows, detected or not
//   tarveno-setup [--prefix DIR] [--from DIR] --install ROW...
//
// The registry is that of the Wine prefix DIR (default: $WINEPREFIX, else
// ~/.wine); the package builds and source folders are looked for in the
// folder given with --from (default: the folder of this program). A ROW is
// a table row (1 to 15), a version folder (DXE8) or a display name
// (Delphi2007). --install detects the IDE versions, installs the rows asked
// for that were detected, exactly as the window's "Install>" does, and
// prints the report; the exit status is 0 when every line is a success
// line, else 1 (also when a row asked for was not detected). When the
// local machine's registry cannot be read, the rows asked for are installed
// without detection, and the report names the file and what is wrong.

#include <QApplication>
#include <QCommandLineParser>
#include <QFont>

#include <cstdio>

#include "GInstaller.h"
#include "GInstallerCore.h"
#include "ProgramStart.h"
#include "WineRegistry.h"

namespace {

void printLine(FILE *to, const QString &line)
{
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fputc('\n', to);
}

void note(const QString &line)
{
    printLine(stderr, QStringLiteral("tarveno-setup: ") + line);
}

bool wantsWindow(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--list" || a == "--install" || a == "-h" || a == "--help" || a == "--help-all" || a == "-v"
            || a == "--version")
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    pmxPrepareProgramStart();
    const bool window = wantsWindow(argc, argv);
    bool display = true;
    if (window && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        display = false;
    }
    std::unique_ptr<QCoreApplication> app;
    if (window)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarveno-setup"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));
    if (window) {
        QGuiApplication::setApplicationDisplayName(QLatin1String(TGanttInstaller::kTitle));
        // A window on a platform that shows nobody anything would wait forever.
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform.startsWith(QLatin1String("minimal")))
            display = false;
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Registers the Keldor component package with the Delphi IDE versions of a Wine prefix."));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption prefixOpt(QStringLiteral("prefix"),
                                 QStringLiteral("The Wine prefix (default: $WINEPREFIX, else ~/.wine)."),
                                 QStringLiteral("DIR"));
    QCommandLineOption fromOpt(QStringLiteral("from"),
                               QStringLiteral("The folder holding the package builds (default: this program's folder)."),
                               QStringLiteral("DIR"));
    QCommandLineOption listOpt(QStringLiteral("list"), QStringLiteral("Print the fifteen IDE versions and whether each was detected."));
    QCommandLineOption installOpt(QStringLiteral("install"),
                                  QStringLiteral("Install to the IDE versions given as ROW... (1 to 15, DXE8, Delphi2007) and print the report."));
    parser.addOptions({prefixOpt, fromOpt, listOpt, installOpt});
    parser.addPositionalArgument(QStringLiteral("ROW"), QStringLiteral("Rows to install, with --install."),
                                 QStringLiteral("[ROW...]"));
    parser.process(*app);

    const QString prefix = parser.isSet(prefixOpt) ? parser.value(prefixOpt) : TWineRegistry::defaultPrefix();
    TWineRegistry registry(prefix);
    TGanttInstallerCore core(registry, parser.value(fromOpt));

    if (parser.isSet(listOpt) && parser.isSet(installOpt)) {
        note(QStringLiteral("give either --list or --install"));
        return 1;
    }
    if (!parser.isSet(installOpt) && !parser.positionalArguments().isEmpty()) {
        note(QStringLiteral("rows are given with --install"));
        return 1;
    }

    if (parser.isSet(listOpt)) {
        const std::vector<bool> detected = core.Detect();
        for (const TIDEVersion &v : IDEVersions())
            printLine(stdout, QStringLiteral("%1  %2  %3")
                                  .arg(v.row, 2)
                                  .arg(QLatin1String(v.caption), -24)
                                  .arg(detected[size_t(v.row - 1)] ? QStringLiteral("detected")
                                                                   : QStringLiteral("not detected")));
        for (const QString &p : registry.writeProblems())
            note(p);
        return 0;
    }

    if (parser.isSet(installOpt)) {
        const QStringList names = parser.positionalArguments();
        if (names.isEmpty()) {
            note(QStringLiteral("--install needs the rows to install (1 to 15, a version folder such as DXE8, or a display name)"));
            return 1;
        }
        std::vector<bool> asked(IDEVersions().size(), false);
        for (const QString &n : names) {
            const TIDEVersion *v = findIDEVersion(n);
            if (!v) {
                note(QStringLiteral("no IDE version \"%1\" (give 1 to 15, a version folder such as DXE8, or a display name)").arg(n));
                return 1;
            }
            asked[size_t(v->row - 1)] = true;
        }
        // As the window does: detection, then the boxes checked and enabled.
        // When the local machine's registry could not be read, detection
        // cannot tell: the rows go to the installation, whose report says why
        // it could not install them.
        const std::vector<bool> detected = core.Detect();
        const bool undetectable = !core.detectionProblems().isEmpty();
        bool ok = true;
        std::vector<bool> rows(asked.size(), false);
        for (const TIDEVersion &v : IDEVersions()) {
            const size_t i = size_t(v.row - 1);
            rows[i] = asked[i] && (detected[i] || undetectable);
            if (asked[i] && !rows[i]) {
                note(QStringLiteral("%1 was not detected in the Wine prefix %2; it was not installed.")
                         .arg(QLatin1String(v.caption), registry.prefixDir()));
                ok = false;
            }
        }
        const QStringList report = core.Install(rows);
        for (const QString &line : report) {
            printLine(stdout, line);
            ok = ok && TGanttInstallerCore::isSuccessLine(line);
        }
        std::fflush(stdout);
        return ok && !report.isEmpty() ? 0 : 1;
    }

    if (!display) {
        std::printf("no display: use --list, or --install ROW...\n");
        return 0;
    }
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
    TGanttInstaller installer(core);
    QObject::connect(&installer, &QDialog::finished, app.get(), &QCoreApplication::quit);
    installer.show();
    return app->exec();
}
