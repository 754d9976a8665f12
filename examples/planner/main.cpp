// The example planner: loads a plan and saves it, renders it to a PNG, or
// shows it in a window (PlannerWindow.h).
//
//   tarveno-planner [--plan PLAN] [--save STORAGE] [--png FILE [--size WxH]]
//                   [--lang de|en|fr] [--version]
//
// PLAN is a storage string (file:///plans/a.ini, default://) or a plain
// file path. Without a display, messages go to the standard error. The
// exit status is 0 on success and 1, with a one-line reason, when the plan
// cannot be loaded for a save or an export, when it did not load whole
// (a file cut short, a tree too deep: PlanLoadReport.h), or when a save or
// an export fails.

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include <memory>

#include "AtomicFile.h"
#include "Dialogs.h"
#include "FontMap.h"
#include "PdfJob.h"
#include "PlanExport.h"
#include "PlanLoadReport.h"
#include "PlannerOptions.h"
#include "PlannerWindow.h"
#include "QuietMessages.h"
#include "ProgramStart.h"
#include "ScaleLabels.h"
#include "pmxDataSource.h"
#include "tarveno_version.h"

using namespace tarveno;

namespace {

bool parseSize(const QString &text, QSize &size)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool okW = false, okH = false;
    if (parts.size() == 2) {
        size = QSize(parts[0].toInt(&okW), parts[1].toInt(&okH));
    }
    return okW && okH && size.width() > 0 && size.height() > 0 && size.width() <= kMaxExportSide
           && size.height() <= kMaxExportSide;
}

int fail(const QString &reason)
{
    std::fprintf(stderr, "tarveno-planner: %s\n", qPrintable(reason));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    pmxPrepareProgramStart();
    // Without a display the program still renders and saves.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarveno-planner"));
    QApplication::setApplicationVersion(QStringLiteral(TARVENO_VERSION_STRING));
    pmxInstallFontSubstitutions();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loads a plan and saves it, renders it or shows it."));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption planOpt(QStringLiteral("plan"), QStringLiteral("The plan to load: a storage string (file:///path/plan.ini) or a file path (default: the built-in plan)."), QStringLiteral("PLAN"));
    QCommandLineOption saveOpt(QStringLiteral("save"), QStringLiteral("Save the plan to this storage string and exit."), QStringLiteral("STORAGE"));
    QCommandLineOption pngOpt(QStringLiteral("png"), QStringLiteral("Render the plan to this PNG file and exit: the whole plan, or with --size that much from the top left."), QStringLiteral("FILE"));
    QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("Image size for --png."), QStringLiteral("WxH"));
    QCommandLineOption pdfOpt(QStringLiteral("pdf"), QStringLiteral("Print the whole plan (table and chart) to this PDF file and exit."), QStringLiteral("FILE"));
    QCommandLineOption langOpt(QStringLiteral("lang"), QStringLiteral("Language of the texts and dates: de, en or fr (default: the system's when it is one of these, else en)."), QStringLiteral("LANG"));
    parser.addOptions({planOpt, saveOpt, pngOpt, sizeOpt, pdfOpt, langOpt});
    parser.process(app);

    const QLocale system = QLocale::system();
    TPlannerLanguage language = defaultPlannerLanguage(system);
    if (parser.isSet(langOpt) && !parsePlannerLanguage(parser.value(langOpt), language))
        return fail(QStringLiteral("invalid --lang \"%1\" (expected de, en or fr)").arg(parser.value(langOpt)));
    QSize size;
    if (parser.isSet(sizeOpt) && !parseSize(parser.value(sizeOpt), size))
        return fail(QStringLiteral("invalid --size \"%1\" (expected WxH, at most %2 on a side)")
                        .arg(parser.value(sizeOpt))
                        .arg(kMaxExportSide));
    const QString plan = planStorageFromArgument(parser.value(planOpt));
    // Names given relative to where the program was started.
    const QString png = parser.isSet(pngOpt) ? QFileInfo(parser.value(pngOpt)).absoluteFilePath() : QString();
    const QString pdf = parser.isSet(pdfOpt) ? QFileInfo(parser.value(pdfOpt)).absoluteFilePath() : QString();
    const bool exporting = parser.isSet(saveOpt) || parser.isSet(pngOpt) || parser.isSet(pdfOpt);

    if (exporting || !HasInteractiveDisplay()) {
        TPMXDataSource ds;
        applyPlannerLanguage(language, system);
        {
            // The loader's message boxes say again what the load's warnings
            // below say with file, section and key: only those are printed.
            const TQuietMessages quiet;
            ds.setStorage(plan);
        }
        const TPMXLoadResult &load = ds.lastLoad();
        const bool failed = !plan.isEmpty() && (!load.loaded || ds.storage().isEmpty());
        // What is left of a damaged plan would pass for the whole plan: one
        // line says so, instead of a warning for each piece that is missing.
        if (!failed && exporting && !load.whole())
            return fail(incompleteLoadText(load) + QStringLiteral("; nothing is written"));
        for (const QString &w : load.warnings)
            std::fprintf(stderr, "tarveno-planner: warning: %s\n", qPrintable(w));
        if (load.warningCount > load.warnings.size())
            std::fprintf(stderr, "tarveno-planner: warning: %d more problems\n",
                         int(load.warningCount - load.warnings.size()));
        // Saving or drawing the fallback plan would pass it off as the plan
        // asked for.
        if (failed)
            return fail(QStringLiteral("the plan \"%1\" could not be loaded: %2").arg(plan, load.error));
        applyScaleLabels(ds.root());
        std::printf("loaded %s\n", plan.isEmpty() ? "the built-in default plan" : qPrintable(plan));
        if (!exporting) {
            std::printf("no display: use --png FILE to see the plan\n");
            return 0;
        }
        if (parser.isSet(saveOpt)) {
            bool saved = false;
            QStringList notes;
            {
                // The save's own message of a failure would say its reason
                // a second time: one line says it below.
                const TQuietMessages quiet;
                saved = ds.SaveToMedia(parser.value(saveOpt));
                notes = quiet.dropped();
            }
            if (!saved && !notes.isEmpty())
                notes.removeLast(); // the failure's message, the save's last
            for (const QString &n : notes)
                std::fprintf(stderr, "tarveno-planner: warning: %s\n", qPrintable(n));
            if (!saved)
                return fail(QStringLiteral("could not save the plan to \"%1\": %2")
                                .arg(parser.value(saveOpt), ds.lastSaveError()));
            std::printf("saved to %s\n", qPrintable(parser.value(saveOpt)));
        }
        if (parser.isSet(pngOpt)) {
            QString error;
            const QImage image = size.isValid() ? renderPlanArea(ds, size) : renderWholePlan(ds, &error);
            if (image.isNull())
                return fail(error);
            // Encoded in memory and replaced in one step, as a plan is saved:
            // a failed write leaves the old image, and no planted link is followed.
            QByteArray bytes;
            QBuffer buffer(&bytes);
            TAtomicFile file(png, TAtomicFile::kFollowLinks);
            if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
                return fail(QStringLiteral("could not encode the image for \"%1\"").arg(png));
            if (!file.open() || !file.write(bytes) || !file.commit())
                return fail(QStringLiteral("could not write \"%1\": %2").arg(png, file.errorString()));
            std::printf("rendered %s to %s (%dx%d)\n", size.isValid() ? "the top left of the plan" : "the whole plan",
                        qPrintable(png), image.width(), image.height());
        }
        if (parser.isSet(pdfOpt)) {
            QStringList warnings;
            const QString problem = printPlanToPdf(ds, pdf, &warnings);
            for (const QString &w : warnings)
                std::fprintf(stderr, "tarveno-planner: warning: %s\n", qPrintable(w));
            if (!problem.isEmpty())
                return fail(problem);
            std::printf("printed to %s\n", qPrintable(pdf));
        }
        return 0;
    }

    TPlannerWindow window(language);
#ifdef PMX_EXAMPLE_PLANS_DIR
    // The plans checked in beside the program's sources open as new plans.
    window.setExampleFolder(QStringLiteral(PMX_EXAMPLE_PLANS_DIR));
#endif
    if (!plan.isEmpty())
        window.openPlan(plan);
    window.show();
    return app.exec();
}
