// What the planner's window says as it opens, before any plan is shown: a
// print settings file in the user's configuration folder that cannot be
// read is told in the language the planner was started in.

#include "PlannerWindow.h"

#include "PrintDefaults.h"
#include "RecordingMessageService.h"
#include "pmxDataSource.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// XDG_CONFIG_HOME names a folder of the test's own while it lives.
class ConfigFolder {
public:
    ConfigFolder() : m_saved(qgetenv("XDG_CONFIG_HOME")) { qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit()); }
    ~ConfigFolder()
    {
        if (m_saved.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_saved);
    }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

} // namespace

// A data source made before the window leaves the library's texts German;
// the window's own language holds from its first message on.
TEST(PlannerWindowStart, AnUnreadableSettingsFileIsToldInThePlannersLanguage)
{
    struct Case {
        TPlannerLanguage language;
        const char *start;
    };
    const Case cases[] = {
        {TPlannerLanguage::English, "The print settings in \"%1\" could not be read or written: "},
        {TPlannerLanguage::French, "Les paramètres d'impression de « %1 » n'ont pas pu être lus ou écrits : "},
        {TPlannerLanguage::German, "Die Druckeinstellungen in \"%1\" konnten nicht gelesen oder geschrieben werden: "},
    };
    const ConfigFolder config;
    ASSERT_TRUE(config.isValid());
    const QString file = plannerPrintSettingsFile();
    // A folder in the file's place: it cannot be read, and opening it waits
    // for nothing.
    ASSERT_TRUE(QDir().mkpath(file));
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.language));
        { const TPMXDataSource german; }
        const ScopedMessageRecorder rec;
        const TPlannerWindow window(c.language);
        ASSERT_EQ(rec->texts().size(), 1) << rec->describe();
        EXPECT_EQ(rec->texts().constFirst().toStdString(),
                  (QString::fromUtf8(c.start).arg(file) + QStringLiteral("not a regular file (a folder)")).toStdString());
    }
}
