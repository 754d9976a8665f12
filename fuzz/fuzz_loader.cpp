// Fuzz target for plan loading: the input is an INI plan. It is loaded from
// "root" and from every section it names, saved again and reloaded. Errors
// that the loader reports (message boxes, exceptions for values that do not
// convert) are expected; crashes, leaks and hangs are not.

#include "EntityTestKinds.h"

#include "Dialogs.h"
#include "Exceptions.h"
#include "IniFile.h"
#include "pmxGanttEntities.h"
#include "pmxMedia.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unistd.h>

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

} // namespace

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
    return 0;
}
