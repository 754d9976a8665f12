/*
 * Supplies what a print run starts from: paper and orientation stored in the settings file, or a
 * fixed default profile. The stored paper is applied only when the file passes the check for last
 * settings. The default profile is written into the caller's options without looking at the file,
 * so the caller decides when it applies. No state is kept between calls.
 */
#include "PrintDefaults.h"

#include "IniFile.h"
#include "QiBHdrFtrBoxes.h"
#include "QiBPrintOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QStandardPaths>
#include <QUrl>

using namespace tarveno;

QString plannerPrintSettingsFile()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return config.isEmpty() ? QString() : QDir(config).filePath(QStringLiteral("drucken.ini"));
}

bool hasLastPrintSettings(const QString &iniFile)
{
    if (iniFile.isEmpty() || !QFileInfo(iniFile).isFile())
        return false;
    return TIniFile(iniFile).SectionExists(QStringLiteral("defaultsection"));
}

bool applyStoredPaper(QPrinter &printer, const QString &iniFile)
{
    // A printer in the middle of a job is left untouched.
    if (!hasLastPrintSettings(iniFile) || printer.printerState() == QPrinter::Active)
        return false;
    const TIniFile ini(iniFile);
    bool changed = false;
    const QString paper = ini.ReadString(QIB_DEFAULT_SECTION, QIB_PAPER_KEY, QString()).trimmed();
    if (!paper.isEmpty() && paper != printer.pageLayout().pageSize().name()) {
        // The name the print options wrote: a standard size's name, or its key.
        for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
            const QPageSize size(static_cast<QPageSize::PageSizeId>(id));
            if (size.isValid() && (size.name() == paper || size.key() == paper)) {
                changed = printer.setPageSize(size) || changed;
                break;
            }
        }
    }
    int orientation = 0;
    // 0 is portrait and 1 landscape; a missing entry or another number, such as 2, keeps the
    // printer's orientation.
    if (ini.TryReadInteger(QIB_DEFAULT_SECTION, QIB_ORIENTATION_KEY, 0, orientation)
        && (orientation == 0 || orientation == 1)) {
        const QPageLayout::Orientation wanted = orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
        // The setter stands left of ||, because on the right it would be skipped once the paper
        // had changed.
        if (printer.pageLayout().orientation() != wanted)
            changed = printer.setPageOrientation(wanted) || changed;
    }
    return changed;
}

void applyDefaultPrintProfile(TQiBPrintOptions &options, const QString &planName)
{
    options.SetFitToPage(false);
    options.SetFitWeeks(false);
    options.SetManualZoom(100.0);
    options.SetZoom(100.0);
    options.SetPrintLegend(true);
    // Empties all six boxes first, so that 2, 4 and 6, which get no text below, keep none from
    // earlier use.
    for (int i = 1; i <= 6; ++i)
        options.HdrFtrOptions[i].contents.clear();
    TQiBHdrFtrBoxOptions &left = options.HdrFtrOptions[1];
    left.contents = planName;
    left.halign = 0;
    TQiBHdrFtrBoxOptions &right = options.HdrFtrOptions[3];
    right.contents = TQiBHdrFtrBoxes::HdrFtrToken(2);
    right.halign = 1;
    TQiBHdrFtrBoxOptions &middle = options.HdrFtrOptions[5];
    middle.contents = TQiBHdrFtrBoxes::HdrFtrToken(4);
    middle.halign = 2;
}

QString planNameOfStorage(const QString &storage)
{
    const QUrl url(storage);
    const QString path = url.isLocalFile() ? url.toLocalFile() : storage.startsWith(QLatin1Char('/')) ? storage : QString();
    const QString name = QFileInfo(path).completeBaseName();
    return name.isEmpty() ? QStringLiteral("New plan") : name;
}
