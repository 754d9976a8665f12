// The built-in default plan: every object and key it answers (exact ids and
// keys, nothing else), what it answers for everything else, and the plan
// that the entity factory builds from it with the kinds that exist.

#include "pmxDefaultMedia.h"

#include "pmxPlanKinds.h"
#include "RecordingMessageService.h"
#include "pmxCommon.h"
#include "pmxConnectionSettings.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttEntities.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxImageBarSettings.h"
#include "pmxLegend.h"
#include "pmxPertBarSettings.h"
#include "pmxProgressBarSettings.h"
#include "pmxTaskBar.h"
#include "pmxTextSettings.h"
#include "pmxTextualHaloSettings.h"
#include "pmxTimeScale.h"
#include "pmxTreeGrid.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <map>

using namespace tarveno;

namespace {

// One object of the default plan. The order of the entries matters: the storage's key list is
// compared with typeID first, then the strings, then the lists, each in the order written here.
struct Expected {
    QString id;
    QString typeID;
    std::vector<std::pair<QString, QString>> strings; // besides "typeID"
    std::vector<std::pair<QString, QStringList>> lists;
};

// The default object graph, written out independently of the storage.
const std::vector<Expected> &expectedGraph()
{
    // Built once on the first call, so the returned reference stays valid for the whole run. The
    // order of the objects counts too: it is compared with ObjectIDs() and is the order in which
    // the load fixture asks for them. Ids are exact, including the small "s" in "Default Hint Text
    // settings".
    static const std::vector<Expected> g = {
        {"root",
         "Document",
         {{"table", "Default Table"},
          {"tree", "Default Tree"},
          {"calendar", "Default Calendar"},
          {"task bar settings", "Default Task Bar Settings"},
          {"connection settings", "Default Connection Settings"},
          {"image bar settings", "Default Image Bar Settings"},
          {"progress bar settings", "Default Progress Bar Settings"},
          {"text bar settings", "Default Text Bar Settings"},
          {"textual halo settings", "Default Text Halo Settings"},
          {"hint text settings", "Default Hint Text settings"},
          {"legend", "Default Legend"}},
         {{"time scales", {"Default Time Scale"}}}},
        {"Default Table",
         "Gantt Table",
         {{"default pert settings", "Default Pert Bar Settings"}},
         {{"rows", {"Default Gantt Row"}}}},
        {"Default Gantt Row", "Gantt Row", {}, {}},
        {"Default Pert Bar Settings", "Pert Bar Settings", {}, {}},
        {"Default Time Scale", "Time Scale", {}, {}},
        {"Default Calendar", "Document Calendar", {}, {{"categories", {"Weekends", "Holidays"}}}},
        {"Weekends", "Predefined Date Category", {{"Color", "$027FFFFF"}}, {}},
        {"Holidays", "Predefined Date Category", {{"Color", "$023434FF"}}, {}},
        {"Default Task Bar Settings", "Task Bar Settings", {}, {}},
        {"Default Connection Settings", "Connection Settings", {}, {}},
        {"Default Image Bar Settings", "Image Bar Settings", {}, {}},
        {"Default Progress Bar Settings", "Progress Bar Settings", {}, {}},
        {"Default Text Bar Settings", "Text Settings", {}, {}},
        {"Default Text Halo Settings", "Textual Halo Settings", {}, {}},
        {"Default Hint Text settings", "Text Settings", {}, {}},
        {"Default Legend", "Legend", {}, {}},
        {"Default Tree",
         "Tree Grid",
         {{"header", "Default Tree Header"},
          {"root node", "Default Tree Root"},
          {"vertical pane", "Default Vertical Pane"},
          {"default row settings", "Default Tree Row Settings"},
          {"default col settings", "Default Tree Column Settings"}},
         {}},
        {"Default Tree Header", "Tree Header", {}, {{"cells", {"Default Tree Header Cell"}}}},
        {"Default Tree Header Cell",
         "Tree Header Cell",
         {{"settings", "Default Tree Column Settings"}, {"dataType", "Default AutoNumber Type"}},
         {}},
        {"Default Tree Root", "Tree Node", {}, {{"children", {"Default Tree Node"}}}},
        {"Default Tree Node", "Tree Node", {{"row", "Default Tree Row"}}, {}},
        {"Default Tree Row",
         "Tree Row",
         {{"settings", "Default Tree Row Settings"}},
         {{"cells", {"Default Tree Cell"}}}},
        {"Default Tree Cell",
         "Tree Auto Cell",
         {{"rowSettings", "Default Tree Row Settings"},
          {"colSettings", "Default Tree Column Settings"},
          {"dataType", "Default AutoNumber Type"}},
         {}},
        {"Default Tree Row Settings", "Tree Row Settings", {}, {}},
        {"Default Tree Column Settings", "Tree Column Settings", {}, {}},
        {"Default Vertical Pane", "Vertical resize pane", {}, {}},
        {"Default AutoNumber Type", "Tree AutoCellType.Number", {}, {}},
    };
    return g;
}

// Looks the type up in the factory's own table. A row without a create function counts as not
// built, and so does a type that has no row. Expectations based on this adapt by themselves when a
// kind gains its create function.
bool kindIsBuilt(const QString &typeID)
{
    for (const IdProcCouple &row : PMXTypeIdTable)
        if (typeID == QLatin1String(row.id))
            return row.create != nullptr;
    return false;
}

// ---------------------------------------------------------------------------
// The storage

TEST(DefaultMedia, AnswersEveryKeyOfTheGraph)
{
    TPMXDefaultMedia media;
    // Pins the size of the table above, so that an object cannot be dropped from it and from the
    // storage together without notice.
    ASSERT_EQ(expectedGraph().size(), 27u);
    QStringList ids;
    for (const Expected &o : expectedGraph()) {
        SCOPED_TRACE(o.id.toStdString());
        ids.append(o.id);
        QString v;
        // The default "?" is not a value of the graph. As the getter returns true even for absent
        // keys, only the value shows whether the key was found.
        EXPECT_TRUE(media.getStrProperty(o.id, QStringLiteral("typeID"), QStringLiteral("?"), v));
        EXPECT_EQ(v, o.typeID);
        // Collects the keys in the order in which the storage has to list them.
        QStringList keys{QStringLiteral("typeID")};
        for (const auto &[key, value] : o.strings) {
            SCOPED_TRACE(key.toStdString());
            EXPECT_TRUE(media.getStrProperty(o.id, key, QStringLiteral("?"), v));
            EXPECT_EQ(v, value);
            keys.append(key);
        }
        for (const auto &[key, value] : o.lists) {
            SCOPED_TRACE(key.toStdString());
            // The old entry must be gone afterwards: the getter replaces the array and does not
            // append to it.
            stringArray a{QStringLiteral("stale")};
            EXPECT_TRUE(media.getStrArrayProperty(o.id, key, a));
            EXPECT_EQ(a, value);
            keys.append(key);
        }
        // Nothing besides: the storage lists exactly these keys.
        EXPECT_EQ(TPMXDefaultMedia::Keys(o.id), keys);
    }
    EXPECT_EQ(TPMXDefaultMedia::ObjectIDs(), ids);
}

TEST(DefaultMedia, LinksNameObjectsOfTheGraph)
{
    // Every link and list entry (except the two colours) names an object id.
    const QStringList ids = TPMXDefaultMedia::ObjectIDs();
    // The known ids come from the storage and the links from the expected table, so each side
    // checks the other.
    const QSet<QString> known(ids.begin(), ids.end());
    // No entry links to "root", so it is put in by hand; otherwise the comparison of the two sets
    // at the end could not succeed.
    QSet<QString> named{QStringLiteral("root")};
    for (const Expected &o : expectedGraph()) {
        for (const auto &[key, value] : o.strings)
            if (key != QLatin1String("Color")) {
                EXPECT_TRUE(known.contains(value)) << value.toStdString();
                named.insert(value);
            }
        for (const auto &[key, value] : o.lists)
            for (const QString &id : value) {
                EXPECT_TRUE(known.contains(id)) << id.toStdString();
                named.insert(id);
            }
    }
    // ... and every object is reachable from "root".
    EXPECT_EQ(named, known);
}

TEST(DefaultMedia, EverythingElseIsAbsent)
{
    TPMXDefaultMedia media;
    struct StrCase {
        const char *objID, *propID;
    };
    // Exact comparison: other cases of ids and keys are other pairs.
    const std::vector<StrCase> strCases = {
        {"ROOT", "typeID"},
        {"root", "TypeID"},
        {"root", "typeid"},
        {"Default Hint Text Settings", "typeID"},
        {"default table", "typeID"},
        {"nowhere", "typeID"},
        {"Default Gantt Row", "pert bar"},
        {"Default Task Bar Settings", "goodie"},
        {"Default Legend", "default cell settings"},
        {"Default Tree Root", "row"},
        {"Weekends", "color"},
        {"", ""},
    };
    for (const StrCase &c : strCases) {
        SCOPED_TRACE(std::string(c.objID) + " / " + c.propID);
        // Starting with a value that is neither the default nor empty proves that the getter
        // really writes its output.
        QString v = QStringLiteral("stale");
        // The string getter answers true also for what it does not hold.
        EXPECT_TRUE(media.getStrProperty(c.objID, c.propID, QStringLiteral("Missing"), v));
        EXPECT_EQ(v, QStringLiteral("Missing"));
        stringArray a{QStringLiteral("stale")};
        // For lists too, true does not mean found; an absent list comes back as true with an empty
        // array.
        EXPECT_TRUE(media.getStrArrayProperty(c.objID, c.propID, a));
        EXPECT_TRUE(a.isEmpty());
    }
    // Lists and strings are apart: a list key read as a string, and a string
    // key read as a list, are absent.
    EXPECT_EQ(media.readStr(QStringLiteral("root"), QStringLiteral("time scales"), QStringLiteral("d")),
              QStringLiteral("d"));
    // Here the key exists, but as a string, and that is not turned into a list with one entry.
    EXPECT_TRUE(media.readStrArray(QStringLiteral("root"), QStringLiteral("table")).isEmpty());
    EXPECT_TRUE(media.readStrArray(QStringLiteral("Default Table"), QStringLiteral("Rows")).isEmpty());

    // Other kinds: the dummy storage's answers, also for keys the graph has.
    const QString root = QStringLiteral("root"), table = QStringLiteral("table");
    int i = 0;
    // The result is false, yet the default is still written to the output. Callers can use the
    // value without looking at the result.
    EXPECT_FALSE(media.getIntProperty(root, table, 7, i));
    EXPECT_EQ(i, 7);
    bool b = false;
    EXPECT_FALSE(media.getBoolProperty(root, table, true, b));
    EXPECT_TRUE(b);
    double r = 0;
    EXPECT_FALSE(media.getRealProperty(root, table, 2.5, r));
    EXPECT_EQ(r, 2.5);
    // Array getters have no default to hand out, so they empty what the caller passed in and
    // return false.
    intArray ia{1};
    EXPECT_FALSE(media.getIntArrayProperty(root, QStringLiteral("time scales"), ia));
    EXPECT_TRUE(ia.empty());
    boolArray ba{true};
    EXPECT_FALSE(media.getBoolArrayProperty(root, QStringLiteral("time scales"), ba));
    EXPECT_TRUE(ba.empty());
    extendedArray ea{1.0};
    EXPECT_FALSE(media.getRealArrayProperty(root, QStringLiteral("time scales"), ea));
    EXPECT_TRUE(ea.empty());
    TColor c = 0;
    // The colour getter follows the same pattern for a key the graph lacks. For the two stored
    // colours it answers true, as the next test shows.
    EXPECT_FALSE(media.getColorProperty(QStringLiteral("Default Progress Bar Settings"), QStringLiteral("bar color"),
                                        0x8000, c));
    EXPECT_EQ(c, 0x8000);
}

TEST(DefaultMedia, DateCategoryColoursReadAsTextOrAsColours)
{
    TPMXDefaultMedia media;
    // The stored text "$027FFFFF" is hexadecimal. Its top byte 02 is part of the expected colour,
    // so neither way of reading may mask it off.
    const std::vector<std::pair<QString, TColor>> cases = {{"Weekends", 0x027FFFFF}, {"Holidays", 0x023434FF}};
    for (const auto &[id, colour] : cases) {
        SCOPED_TRACE(id.toStdString());
        // Black is neither of the two colours, so a fallback to the default would be noticed.
        TColor c = clBlack;
        EXPECT_TRUE(media.getColorProperty(id, QStringLiteral("Color"), clBlack, c));
        EXPECT_EQ(c, colour);
        EXPECT_EQ(StringToColor(media.readStr(id, QStringLiteral("Color"), QStringLiteral("clBlack"))), colour);
    }
    TColor c = 0;
    // Keys are case-sensitive here as well. Unlike the string getter, the colour getter reports
    // the miss with false.
    EXPECT_FALSE(media.getColorProperty(QStringLiteral("Weekends"), QStringLiteral("COLOR"), clRed, c));
    EXPECT_EQ(c, clRed);
}

TEST(DefaultMedia, StoresNothing)
{
    TPMXDefaultMedia media;
    const QString root = QStringLiteral("root");
    // Goes through a complete save, including a changed key, a new key, a list and a colour. The
    // calls are accepted, but the reads that follow must give the same answers as before.
    media.beginSave();
    media.setStrProperty(root, QStringLiteral("typeID"), QStringLiteral("Other"));
    media.setStrProperty(root, QStringLiteral("new key"), QStringLiteral("x"));
    media.setStrArrayProperty(root, QStringLiteral("time scales"), {QStringLiteral("A"), QStringLiteral("B")});
    media.setIntProperty(root, QStringLiteral("n"), 3);
    media.setColorProperty(QStringLiteral("Weekends"), QStringLiteral("Color"), clRed);
    media.flush();
    EXPECT_EQ(media.readStr(root, QStringLiteral("typeID"), QString()), QStringLiteral("Document"));
    // The new key was not kept, so the caller's default comes back. The same holds for the integer
    // below, which reads 0 and not 3.
    EXPECT_EQ(media.readStr(root, QStringLiteral("new key"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(media.readStrArray(root, QStringLiteral("time scales")), QStringList{QStringLiteral("Default Time Scale")});
    EXPECT_EQ(media.readInt(root, QStringLiteral("n"), 0), 0);
    EXPECT_EQ(media.readColor(QStringLiteral("Weekends"), QStringLiteral("Color"), 0), TColor(0x027FFFFF));
    // No file name is produced for a picture. The fixed text is returned even for a null graphic
    // and is compared literally.
    EXPECT_EQ(media.setGraphic(QStringLiteral("p.bmp"), QStringLiteral("image/bmp"), nullptr),
              QStringLiteral("dummy filename that does not exists."));
}

TEST(DefaultMedia, IsTheStorageOfTheDefaultProtocol)
{
    // An empty name, a name without a protocol and anything after "default:" all lead to the
    // default plan. In particular "plan.ini" is not opened as a file here.
    for (const char *storage : {"", "plan.ini", "default://anything", "default:"}) {
        SCOPED_TRACE(storage);
        std::shared_ptr<IPMXMedia> m = TPMXMediaFactory::CreateMedia(QString::fromLatin1(storage));
        ASSERT_NE(dynamic_cast<TPMXDefaultMedia *>(m.get()), nullptr);
        EXPECT_EQ(m->readStr(QStringLiteral("root"), QStringLiteral("typeID"), QString()), QStringLiteral("Document"));
    }
    // The cast gives null both for a null pointer and for another kind of storage, so this only
    // states that the default plan is not used for the file protocol.
    std::shared_ptr<IPMXMedia> nothing = TPMXMediaFactory::CreateMedia(QStringLiteral("file:///x/plan.txt"));
    EXPECT_EQ(dynamic_cast<TPMXDefaultMedia *>(nothing.get()), nullptr);
}

// ---------------------------------------------------------------------------
// Loading the graph through the entity factory

class DefaultPlanLoad : public ::testing::Test {
protected:
    // Loads the whole graph before each test, so the tests only inspect the result. The log is
    // redirected first because loading itself writes lines about missing links.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedLogFile = LogFile;
        LogFile = dir.filePath(QStringLiteral("pmx.log"));
        // Every object in graph order; an id that a parent loaded already is
        // taken from the factory's table, so each id is loaded exactly once.
        for (const Expected &o : expectedGraph()) {
            // Loading an id a second time would not show whether the parent's object is shared, so
            // the existing pointer is looked up by id instead.
            if (factory.idLoaded(o.id)) {
                for (const TPMXIdDocCouple &c : factory.loadedObjects())
                    if (c.id == o.id)
                        built[o.id] = c.obj;
            } else {
                // An exception is recorded as a failure without ending SetUp, so one bad loader
                // does not hide the state of the other objects.
                try {
                    // The result may be null, namely for a kind that the factory cannot create.
                    // The entry is stored all the same.
                    built[o.id] = factory.loadObject(o.id, media, nullptr);
                } catch (const Exception &e) {
                    // Loaders must cope with the default plan's missing keys.
                    ADD_FAILURE() << "loading " << o.id.toStdString() << " raised: " << e.Message().toStdString();
                    built[o.id] = nullptr;
                }
            }
        }
    }
    void TearDown() override { LogFile = savedLogFile; }

    // Gives null both when the object was not built and when it has another class. A misspelt id
    // also gives null, because operator[] adds an empty entry, so callers check the pointer first.
    template <class T>
    T *get(const char *id)
    {
        return dynamic_cast<T *>(built[QString::fromLatin1(id)]);
    }

    // Returns an empty list if the log file does not exist, which is the same as nothing having
    // been logged. Trimming removes the CR that remains after splitting at the line feed.
    QStringList logLines() const
    {
        QFile f(LogFile);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray &l : f.readAll().split('\n'))
            if (!l.trimmed().isEmpty())
                lines.append(QString::fromUtf8(l.trimmed()));
        return lines;
    }

    QTemporaryDir dir;
    QString savedLogFile;
    // Being a member, the recorder is active before SetUp runs and therefore catches the messages
    // raised during loading.
    ScopedMessageRecorder rec;
    TPMXDefaultMedia media;
    TPMXEntityFactory factory{pmxPlanKinds()};
    // Borrowed pointers by object id; the tests never delete them.
    std::map<QString, TPMXGanttObject *> built;
};

TEST_F(DefaultPlanLoad, BuildsEveryKindThatExistsAndReportsTheOthers)
{
    QStringList expectedMessages, unbuilt;
    for (const Expected &o : expectedGraph()) {
        SCOPED_TRACE(o.id.toStdString());
        TPMXGanttObject *obj = built[o.id];
        if (kindIsBuilt(o.typeID)) {
            ASSERT_NE(obj, nullptr);
            ASSERT_NE(obj->getPersistence(), nullptr);
            // Type and id are read from the object's own persistence, which shows that they were
            // taken over from the storage and that the id was not mixed up with a sibling's.
            EXPECT_EQ(obj->getPersistence()->getTypeID(), o.typeID);
            EXPECT_EQ(obj->getPersistence()->getID(), o.id);
        } else {
            EXPECT_EQ(obj, nullptr);
            unbuilt.append(o.id + QStringLiteral(" (") + o.typeID + QStringLiteral(")"));
            // An unknown kind is reported twice: first the type that was not recognised, then the
            // id whose loading failed.
            expectedMessages << QStringLiteral("Warning: Unknown type id") + o.typeID
                             << QStringLiteral("Error loading ") + o.id;
        }
    }
    // Order depends on which parent reaches an id first; the set does not.
    QStringList seen = rec->texts();
    // Sorting removes the order but keeps repeats, so a message that appears once too often still
    // fails the comparison.
    seen.sort();
    expectedMessages.sort();
    EXPECT_EQ(seen, expectedMessages) << rec->describe();
    std::cout << "[ kinds ] not built yet: " << unbuilt.join(QStringLiteral(", ")).toStdString() << std::endl;
}

TEST_F(DefaultPlanLoad, MissingLinksAreTheThreeOfTheDefaultPlan)
{
    // Each missing link writes a log line; only these three may, and each
    // appears once its parent kind is built.
    struct Missing {
        const char *key, *parent, *parentType;
    };
    // Both lists are compared unsorted, so these entries have to stand in the order in which
    // loading reaches their parents.
    const std::vector<Missing> expected = {
        {"pert bar", "Default Gantt Row", "Gantt Row"},
        {"goodie", "Default Task Bar Settings", "Task Bar Settings"},
        {"default cell settings", "Default Legend", "Legend"},
    };
    const QString marker = QStringLiteral("Unable to locate child object named: ");
    QStringList want, got;
    for (const Missing &m : expected)
        if (kindIsBuilt(QString::fromLatin1(m.parentType)))
            want.append(marker + QStringLiteral("\"%1\". Parent name = \"%2\"").arg(m.key, m.parent));
    for (const QString &line : logLines()) {
        const qsizetype at = line.indexOf(marker);
        // Cuts off whatever precedes the marker, so that only the message itself is compared.
        if (at >= 0)
            got.append(line.mid(at));
    }
    EXPECT_EQ(got, want);
}

TEST_F(DefaultPlanLoad, ElementsTakeTheirReadDefaultsAndShareByObjectId)
{
    auto *table = get<TPMXGanttTable>("Default Table");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->RowCount(), 1);
    // The row reached through the table must be the very object stored under its id, not an equal
    // copy.
    EXPECT_EQ(table->getRow(0), get<TPMXGanttRow>("Default Gantt Row"));
    EXPECT_EQ(table->getRow(0)->pertNode(), nullptr);
    EXPECT_EQ(table->getRow(0)->GetBarCount(), 0);
    EXPECT_EQ(table->GetPertConnectionsCount(), 0);

    // The table's default node settings are the graph's one object.
    auto *pert = get<TPMXPertBarSettings>("Default Pert Bar Settings");
    ASSERT_NE(pert, nullptr);
    EXPECT_EQ(table->defaultPertSettingsObject(), pert);
    // The graph stores nothing but the type for these settings, so the numbers are the reader's
    // own defaults for absent keys. The same goes for the heights of the task bar and progress bar
    // below.
    EXPECT_EQ(pert->width(), 200);
    EXPECT_EQ(pert->height(), 100);
    EXPECT_EQ(pert->BorderThickness(), 2);
    EXPECT_EQ(pert->backGroundColor(), TColor(0xFFFFFF));

    auto *cal = get<TPMXDocumentCalendar>("Default Calendar");
    ASSERT_NE(cal, nullptr);
    ASSERT_EQ(cal->CategoriesCount(), 2);
    // Both categories have the type "Predefined Date Category" and yet must arrive as different
    // classes. In the stored graph they differ only in their id and colour, so renaming either id
    // is not harmless.
    auto *weekends = dynamic_cast<TPMXWeekendsDateCategory *>(cal->getDateCategory(0));
    auto *holidays = dynamic_cast<TPMXHolidaysDateCategory *>(cal->getDateCategory(1));
    ASSERT_NE(weekends, nullptr);
    ASSERT_NE(holidays, nullptr);
    EXPECT_EQ(weekends, built["Weekends"]);
    EXPECT_EQ(holidays, built["Holidays"]);
    // The colour is stored in the graph, unlike most values checked in this test, and has to
    // arrive with its top byte intact.
    EXPECT_EQ(weekends->getColor(), TColor(0x027FFFFF));
    EXPECT_EQ(holidays->getColor(), TColor(0x023434FF));

    EXPECT_NE(get<TPMXTimeScale>("Default Time Scale"), nullptr);

    auto *task = get<TPMXTaskBarSettings>("Default Task Bar Settings");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetHeight(), 18);
    EXPECT_EQ(task->visualGoodie(), nullptr); // "goodie" is not in the graph

    auto *progress = get<TPMXProgressBarSettings>("Default Progress Bar Settings");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetHeight(), 8);
    EXPECT_EQ(progress->GetColor(), TColor(0x8000));

    auto *image = get<TPMXImageBarSettings>("Default Image Bar Settings");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->borderThickness, 0);

    auto *connections = get<TPMXConnectionSettings>("Default Connection Settings");
    ASSERT_NE(connections, nullptr);
    EXPECT_TRUE(connections->showConnections());

    EXPECT_NE(get<TPMXTextHaloSettings>("Default Text Halo Settings"), nullptr);
    // Text bars and hints have a text-settings object each.
    auto *textBars = get<TPMXTextSettings>("Default Text Bar Settings");
    auto *hints = get<TPMXTextSettings>("Default Hint Text settings");
    ASSERT_NE(textBars, nullptr);
    ASSERT_NE(hints, nullptr);
    EXPECT_NE(textBars, hints);
}

TEST_F(DefaultPlanLoad, TheDocumentNamesTheGraphsObjects)
{
    // Without a document kind the lookup of "root" would give null and fail, so the test is
    // skipped until the table can create one.
    if (!kindIsBuilt(QStringLiteral("Document")))
        GTEST_SKIP() << "no document kind yet";
    auto *doc = get<TPMXDocumentSetup>("root");
    ASSERT_NE(doc, nullptr);
    struct Link {
        const char *id;
        // The base class lets getters with different return types share one table; only the
        // identity of the object is compared.
        TPMXGanttObject *got;
    };
    // One row for each of the eleven string links of "root". The time scales are a list and are
    // not covered here.
    const std::vector<Link> links = {
        {"Default Table", doc->GetTable()},
        {"Default Tree", doc->GetTree()},
        {"Default Calendar", doc->getCalendar()},
        {"Default Task Bar Settings", doc->GetTaskBarSettings()},
        {"Default Connection Settings", doc->GetConnectionSettings()},
        {"Default Image Bar Settings", doc->getImageBarSettings()},
        {"Default Progress Bar Settings", doc->GetProgressBarSettings()},
        {"Default Text Bar Settings", doc->getTextBarSettings()},
        {"Default Text Halo Settings", doc->GetTextHaloSettings()},
        {"Default Hint Text settings", doc->getHintTextSettings()},
        {"Default Legend", doc->GetLegend()},
    };
    for (const Link &l : links) {
        SCOPED_TRACE(l.id);
        // Checked first, because otherwise a missing object and a null link would compare as equal
        // and pass.
        ASSERT_NE(built[QString::fromLatin1(l.id)], nullptr);
        EXPECT_EQ(l.got, built[QString::fromLatin1(l.id)]);
    }
}

} // namespace
