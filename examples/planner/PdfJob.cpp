#include "PdfJob.h"

#include "PrintDefaults.h"
#include "QuietMessages.h"
#include "QiBPrintPreviewForm.h"
#include "QiBPrintPreview.h"
#include "QiBPrintingForm.h"
#include "pmxDataSource.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

#include <algorithm>
#include <optional>

QString printPlanToPdf(TPMXDataSource &ds, const QString &fileName, QStringList *warnings)
{
    const QFileInfo target(fileName);
    if (!target.absoluteDir().exists())
        return QStringLiteral("could not write \"%1\": no such folder").arg(fileName);
    if (target.exists() && !target.isFile())
        return QStringLiteral("could not write \"%1\": not a file").arg(fileName);
    // A PDF file printer for this job only.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target.absoluteFilePath());
    bool printed = false;
    TQiBPrintOutcome outcome;
    {
        // A settings file it cannot read is told in a box, which the
        // warnings tell instead.
        std::optional<TQuietMessages> quietSettings(std::in_place);
        TQiBPrintPreview preview;
        // The window's settings file: what the user set there prints here,
        // on the paper and in the orientation the window printed in last.
        if (const QString settings = plannerPrintSettingsFile(); !settings.isEmpty()) {
            preview.SetIniFileName(settings);
            applyStoredPaper(printer, TQiBIniSerializer::ResolveFileName(settings));
        }
        const QStringList boxes = quietSettings->dropped();
        quietSettings.reset();
        preview.SetPrinter(&printer);
        preview.SetDataSource(&ds);
        if (warnings) {
            *warnings = preview.PrintOptions().ReadWarnings() + preview.printPreviewForm()->ProfileWarnings();
            warnings->removeDuplicates();
            // A box of a file whose warnings are listed says no more.
            const QString settingsFile = TQiBIniSerializer::ResolveFileName(preview.printPreviewForm()->IniFileName());
            const bool fileTold = std::any_of(warnings->cbegin(), warnings->cend(), [&](const QString &w) {
                return w.startsWith(settingsFile + QStringLiteral(": "));
            });
            for (const QString &box : boxes)
                if (!(fileTold && box.contains(settingsFile)))
                    warnings->append(box);
        }
        // As the component prints by default: its last settings, else the
        // planner's default profile (100 %, on as many pages as it takes).
        if (!hasLastPrintSettings(TQiBIniSerializer::ResolveFileName(preview.printPreviewForm()->IniFileName())))
            applyDefaultPrintProfile(preview.PrintOptions(), planNameOfStorage(ds.storage()));
        preview.PrintOptions().SetPrintTable(true);
        preview.PrintOptions().SetPrintGraph(true);
        preview.PrintOptions().PrintJobTitle = QStringLiteral("Tarveno plan");
        {
            // The job's own boxes would tell its failure again: the reason
            // answered says it. Its questions are still asked.
            const TQuietMessages quiet;
            printed = preview.DoPrintInstant();
        }
        outcome = preview.LastPrint();
    }
    if (outcome.tooManyPages)
        return QStringLiteral("the print has %1 pages, more than %2: nothing was printed")
            .arg(outcome.pages)
            .arg(TQiBPrintThread::MaxPagesUnasked);
    if (!outcome.error.isEmpty())
        return outcome.error;
    if (!printed || !QFileInfo(target.absoluteFilePath()).isFile())
        return QStringLiteral("could not write \"%1\"").arg(fileName);
    return QString();
}
