// The example planner: loads a plan into a data source and then saves it,
// renders it to a PNG, or shows it in a window.
//
//   tarveno-planner [--plan STORAGE] [--save STORAGE] [--png FILE] [--size WxH]
//
// Without a display, messages go to the standard error. The exit status is 0
// on success and 1, with a one-line reason, when a save or an export fails.

#include <QApplication>
#include <QCommandLineParser>
#include <QImage>
#include <QVBoxLayout>

#include <cstdio>

#include "Canvas.h"
#include "DateTime.h"
#include "Dialogs.h"
#include "FontMap.h"
#include "pmxCanvasVC.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttGraph.h"
#include "pmxGanttTable.h"
#include "pmxPertGraph.h"
#include "pmxTreeGrid.h"

namespace {

// Draws the whole document (tree, table, connections, time scales) onto an
// image of the given size, with the chart's end date at the right edge.
QImage renderPlan(TPMXDataSource &ds, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    TPMXGanttDocument *doc = ds.root();
    if (!doc)
        return image;
    // A damaged plan may lack its table or calendar; what it has is drawn.
    if (TPMXGanttTable *table = doc->table()) {
        const int treeWidth = doc->tree() ? doc->tree()->width() : 0;
        const int chartWidth = std::max(1, size.width() - treeWidth);
        table->setWidth(chartWidth);
        const int colWidth = std::max(1, table->ColumnWidth());
        if (doc->calendar())
            doc->setEndDate(doc->calendar()->RealAdd(doc->getStartDate(), double(chartWidth) / colWidth));
    }
    TCanvas canvas(&image);
    TPMXCanvasVC vc(&canvas);
    vc.setVisibleArea(TRect(0, 0, size.width(), size.height()));
    doc->getDrawer(vtGanttGraph)->Draw(vc);
    canvas.Release();
    return image;
}

bool parseSize(const QString &text, QSize &size)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool okW = false, okH = false;
    if (parts.size() == 2) {
        size = QSize(parts[0].toInt(&okW), parts[1].toInt(&okH));
    }
    return okW && okH && size.width() > 0 && size.height() > 0 && size.width() <= 20000
        && size.height() <= 20000;
}

int fail(const QString &reason)
{
    std::fprintf(stderr, "tarveno-planner: %s\n", qPrintable(reason));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display the program still renders and saves.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarveno-planner"));
    pmxInstallFontSubstitutions();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loads a plan and saves it, renders it or shows it."));
    parser.addHelpOption();
    QCommandLineOption planOpt(QStringLiteral("plan"), QStringLiteral("Storage string of the plan to load (default: the built-in plan)."), QStringLiteral("STORAGE"));
    QCommandLineOption saveOpt(QStringLiteral("save"), QStringLiteral("Save the plan to this storage string and exit."), QStringLiteral("STORAGE"));
    QCommandLineOption pngOpt(QStringLiteral("png"), QStringLiteral("Render the plan to this PNG file and exit."), QStringLiteral("FILE"));
    QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("Image size for --png (default 1600x900)."), QStringLiteral("WxH"), QStringLiteral("1600x900"));
    parser.addOptions({planOpt, saveOpt, pngOpt, sizeOpt});
    parser.process(app);

    QSize size;
    if (!parseSize(parser.value(sizeOpt), size))
        return fail(QStringLiteral("invalid --size \"%1\" (expected WxH)").arg(parser.value(sizeOpt)));

    TPMXDataSource ds;
    if (parser.isSet(planOpt))
        ds.setStorage(parser.value(planOpt));
    const TPMXLoadResult &load = ds.lastLoad();
    for (const QString &w : load.warnings)
        std::fprintf(stderr, "tarveno-planner: warning: %s\n", qPrintable(w));
    if (load.warningCount > load.warnings.size())
        std::fprintf(stderr, "tarveno-planner: warning: %d more problems\n", int(load.warningCount - load.warnings.size()));
    // Saving or rendering the fallback plan would pass it off as the plan asked for.
    if (!load.loaded && (parser.isSet(saveOpt) || parser.isSet(pngOpt)))
        return fail(QStringLiteral("%1; nothing saved or rendered").arg(load.error));
    std::printf("loaded %s\n", ds.storage().isEmpty() ? "the built-in default plan" : qPrintable(ds.storage()));

    if (parser.isSet(saveOpt)) {
        if (!ds.SaveToMedia(parser.value(saveOpt)))
            return fail(QStringLiteral("could not save the plan to \"%1\"").arg(parser.value(saveOpt)));
        std::printf("saved to %s\n", qPrintable(parser.value(saveOpt)));
    }
    if (parser.isSet(pngOpt)) {
        const QImage image = renderPlan(ds, size);
        if (!image.save(parser.value(pngOpt), "PNG"))
            return fail(QStringLiteral("could not write \"%1\"").arg(parser.value(pngOpt)));
        std::printf("rendered to %s (%dx%d)\n", qPrintable(parser.value(pngOpt)), size.width(), size.height());
    }
    if (parser.isSet(saveOpt) || parser.isSet(pngOpt))
        return 0;
    if (!HasInteractiveDisplay()) {
        std::printf("no display: use --png FILE to see the plan\n");
        return 0;
    }
    // The plan in the two chart controls, one above the other; the data
    // source belongs to the window and repaints both after a load.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tarveno planner"));
    auto *plan = new TPMXDataSource(&window);
    plan->setStorage(ds.storage());
    auto *gantt = new TPMXGanttGraph(&window);
    auto *pert = new TPMXPertGraph(&window);
    gantt->setDataSource(plan);
    pert->setDataSource(plan);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(gantt, 3);
    layout->addWidget(pert, 2);
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
