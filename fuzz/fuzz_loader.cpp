// Fuzz target for plan loading: the input is an INI plan. It is loaded from
// "root" and from every section it names, saved again and reloaded; then a
// data source loads it as a plan and draws it into a small image, as a
// window or the planner would. Errors that the loader reports (message
// boxes, warnings, exceptions for values that do not convert) are
// expected; crashes, leaks and hangs are not.

#include "EntityTestKinds.h"

#include "Canvas.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FontMap.h"
#include "IniFile.h"
#include "pmxCanvasVC.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttEntities.h"
#include "pmxGanttTable.h"
#include "pmxMedia.h"
#include "pmxTreeGrid.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unistd.h>

using namespace tarveno;

namespace {

class SilentMessages : public TMessageService {
public:
    void showMessage(const QString &) override {}
    TModalResult messageDlg(const QString &, TMsgDlgType, TMsgDlgButtons) override { return mrCancel; }
    bool inputQuery(const QString &, const QString &, QString &) override { return false; }
    void beep() override {}
};

QString workDir()
{
    static const QString dir = [] {
        QByteArray tmpl = QDir::tempPath().toLocal8Bit() + "/pmxfuzzXXXXXX";
        const char *made = mkdtemp(tmpl.data());
        return made ? QString::fromLocal8Bit(made) : QDir::tempPath();
    }();
    return dir;
}

void loadAll(TPMXEntityFactory &factory, TPMXINIFIle &media)
{
    try {
        factory.loadObject(QStringLiteral("root"), media, nullptr);
    } catch (const Exception &) {
    }
    const QStringList sections = media.ini().ReadSections();
    for (const QString &id : sections) {
        try {
            factory.loadObject(id, media, nullptr);
        } catch (const Exception &) {
        }
    }
}

// Text is measured and drawn through Qt's font machinery, which needs a GUI
// application (an auto-height row measures while loading).
void makeApplication()
{
    static int argc = 1;
    static char name[] = "fuzz_loader";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
    pmxInstallFontSubstitutions();
}

// Loads the file as a data source does and draws the whole plan.
void loadAndDraw(const QString &file)
{
    TPMXDataSource ds;
    ds.setStorage(QStringLiteral("file://") + file);
    TPMXGanttDocument *doc = ds.root();
    if (!doc)
        return;
    const QSize size(320, 200);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    try {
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
        if (TPMXDrawer *drawer = doc->getDrawer(vtGanttGraph))
            drawer->Draw(vc);
        canvas.Release();
    } catch (const std::exception &) {
        // A damaged plan may refuse to draw (a missing part raises); it
        // must not crash.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    makeApplication();
    SetMessageService(std::make_shared<SilentMessages>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool installed = [] {
        SetMessageService(std::make_shared<SilentMessages>());
        return true;
    }();
    (void)installed;

    const QString in = workDir() + QStringLiteral("/in.ini");
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    TEntityTestFactory factory;
    {
        TPMXINIFIle media(in);
        loadAll(factory, media);
    }

    // Save every element built and load the result once more, from memory:
    // the storage's folder does not exist, so nothing reaches the disk (its
    // destructor's write fails and is swallowed).
    TPMXINIFIle saved(workDir() + QStringLiteral("/no-such-folder/out.ini"));
    saved.beginSave();
    int n = 0;
    for (const TPMXIdDocCouple &e : std::vector<TPMXIdDocCouple>(factory.loadedObjects())) {
        if (e.obj && ++n <= 64) {
            try {
                factory.saveObject(e.id, saved, e.obj);
            } catch (const Exception &) {
            }
        }
    }
    TEntityTestFactory again;
    loadAll(again, saved);

    loadAndDraw(in);
    return 0;
}
