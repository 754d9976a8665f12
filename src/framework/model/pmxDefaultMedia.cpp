/*
 * Answers property reads from a fixed table of plan objects held in memory. Each entry has an id,
 * string pairs and lists of ids; apart from "typeID" and "Color", the values name other entries,
 * so a loader that starts at "root" and follows them reaches the whole plan. The table is built
 * once, indexed by id, and shared by the storages through graph(). The getters look a key up there
 * and fall back to the caller's default, an empty list or the base class when it is absent.
 */
#include "pmxDefaultMedia.h"

#include <QHash>

#include <utility>
#include <vector>

using namespace tarveno;

namespace {

// The pairs are kept in vectors, not in a hash, because Keys reports them in the order written
// here. A lookup takes the first match, so a key repeated within one object would hide its later
// value.
struct DefaultObject {
    QString id;
    std::vector<std::pair<QString, QString>> strings;   // "typeID" first, then links and texts
    std::vector<std::pair<QString, QStringList>> lists; // lists of object ids
};

// The default plan. Each object's "typeID" is its first string key.
std::vector<DefaultObject> makeGraph()
{
    using S = std::vector<std::pair<QString, QString>>;
    using L = std::vector<std::pair<QString, QStringList>>;
    // A link must match the id of its target to the letter: "Default Hint Text settings" has a
    // small "s" both in the root entry and in its own. An entry may be the target of several
    // links, as "Default Tree Column Settings" is for the header cell and the tree cell. When an
    // id is renamed, change each place that names it.
    return {
        {"root",
         S{{"typeID", "Document"},
           {"table", "Default Table"},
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
         L{{"time scales", {"Default Time Scale"}}}},
        {"Default Table",
         S{{"typeID", "Gantt Table"}, {"default pert settings", "Default Pert Bar Settings"}},
         L{{"rows", {"Default Gantt Row"}}}},
        {"Default Gantt Row", S{{"typeID", "Gantt Row"}}, {}},
        {"Default Pert Bar Settings", S{{"typeID", "Pert Bar Settings"}}, {}},
        {"Default Time Scale", S{{"typeID", "Time Scale"}}, {}},
        {"Default Calendar", S{{"typeID", "Document Calendar"}}, L{{"categories", {"Weekends", "Holidays"}}}},
        {"Weekends", S{{"typeID", "Predefined Date Category"}, {"Color", "$027FFFFF"}}, {}},
        {"Holidays", S{{"typeID", "Predefined Date Category"}, {"Color", "$023434FF"}}, {}},
        {"Default Task Bar Settings", S{{"typeID", "Task Bar Settings"}}, {}},
        {"Default Connection Settings", S{{"typeID", "Connection Settings"}}, {}},
        {"Default Image Bar Settings", S{{"typeID", "Image Bar Settings"}}, {}},
        {"Default Progress Bar Settings", S{{"typeID", "Progress Bar Settings"}}, {}},
        {"Default Text Bar Settings", S{{"typeID", "Text Settings"}}, {}},
        {"Default Text Halo Settings", S{{"typeID", "Textual Halo Settings"}}, {}},
        {"Default Hint Text settings", S{{"typeID", "Text Settings"}}, {}},
        {"Default Legend", S{{"typeID", "Legend"}}, {}},
        {"Default Tree",
         S{{"typeID", "Tree Grid"},
           {"header", "Default Tree Header"},
           {"root node", "Default Tree Root"},
           {"vertical pane", "Default Vertical Pane"},
           {"default row settings", "Default Tree Row Settings"},
           {"default col settings", "Default Tree Column Settings"}},
         {}},
        {"Default Tree Header", S{{"typeID", "Tree Header"}}, L{{"cells", {"Default Tree Header Cell"}}}},
        {"Default Tree Header Cell",
         S{{"typeID", "Tree Header Cell"},
           {"settings", "Default Tree Column Settings"},
           {"dataType", "Default AutoNumber Type"}},
         {}},
        {"Default Tree Root", S{{"typeID", "Tree Node"}}, L{{"children", {"Default Tree Node"}}}},
        {"Default Tree Node", S{{"typeID", "Tree Node"}, {"row", "Default Tree Row"}}, {}},
        {"Default Tree Row",
         S{{"typeID", "Tree Row"}, {"settings", "Default Tree Row Settings"}},
         L{{"cells", {"Default Tree Cell"}}}},
        {"Default Tree Cell",
         S{{"typeID", "Tree Auto Cell"},
           {"rowSettings", "Default Tree Row Settings"},
           {"colSettings", "Default Tree Column Settings"},
           {"dataType", "Default AutoNumber Type"}},
         {}},
        {"Default Tree Row Settings", S{{"typeID", "Tree Row Settings"}}, {}},
        {"Default Tree Column Settings", S{{"typeID", "Tree Column Settings"}}, {}},
        {"Default Vertical Pane", S{{"typeID", "Vertical resize pane"}}, {}},
        {"Default AutoNumber Type", S{{"typeID", "Tree AutoCellType.Number"}}, {}},
    };
}

// byId points into objects, which has two consequences. The vector must not grow or be reordered
// once the index is filled, and the struct must not be copied, since the copy's index would still
// point into the source's vector. The order of the members matters too: objects is built before
// the constructor body reads it.
struct DefaultGraph {
    std::vector<DefaultObject> objects = makeGraph();
    QHash<QString, const DefaultObject *> byId;

    DefaultGraph()
    {
        // The loop variable has to be a reference; with a copy, the stored address would dangle
        // after each turn. If an id occurred twice, the later entry would win in the index while
        // ObjectIDs would list both.
        for (const DefaultObject &o : objects)
            byId.insert(o.id, &o);
    }

    // Returns a pointer so that an absent key (nullptr) differs from one with an empty value. For
    // "Default Table", "default pert settings" gives "Default Pert Bar Settings", but "rows" gives
    // nullptr because it is a list key.
    const QString *string(const QString &objID, const QString &propID) const
    {
        const DefaultObject *o = byId.value(objID, nullptr);
        if (!o)
            return nullptr;
        for (const auto &kv : o->strings)
            if (kv.first == propID)
                return &kv.second;
        return nullptr;
    }

    // The same search over the list keys: "rows" of "Default Table" gives a list with the one id
    // "Default Gantt Row".
    const QStringList *list(const QString &objID, const QString &propID) const
    {
        const DefaultObject *o = byId.value(objID, nullptr);
        if (!o)
            return nullptr;
        for (const auto &kv : o->lists)
            if (kv.first == propID)
                return &kv.second;
        return nullptr;
    }
};

// Built on first use and never changed, so sharing it between storages is
// safe.
const DefaultGraph &graph()
{
    // C++ runs this initialisation once even if two threads arrive together. The object then stays
    // at one address until the program ends, so pointers handed out by string() and list() stay
    // valid that long.
    static const DefaultGraph g;
    return g;
}

} // namespace

TPMXDefaultMedia::TPMXDefaultMedia(const QString &Path) : TPMXDummyMedia(Path) {}
TPMXDefaultMedia::~TPMXDefaultMedia() = default;

bool TPMXDefaultMedia::getStrProperty(const QString &objID, const QString &propID, const QString &def,
                                      QString &propVal)
{
    // The result is true for a default as well, so a caller cannot tell from it whether the graph
    // has the key.
    const QString *v = graph().string(objID, propID);
    propVal = v ? *v : def;
    return true;
}

bool TPMXDefaultMedia::getStrArrayProperty(const QString &objID, const QString &propID, stringArray &propVal)
{
    const QStringList *v = graph().list(objID, propID);
    // An absent key empties propVal; what the caller had in it is not kept.
    propVal = v ? *v : stringArray();
    return true;
}

bool TPMXDefaultMedia::getColorProperty(const QString &objID, const QString &propID, TColor def, TColor &propVal)
{
    // Whatever text the graph holds under the key goes to StringToColor, so a new colour needs
    // only a string pair in the table.
    const QString *v = graph().string(objID, propID);
    if (!v)
        return TPMXDummyMedia::getColorProperty(objID, propID, def, propVal);
    propVal = StringToColor(*v);
    return true;
}

QStringList TPMXDefaultMedia::ObjectIDs()
{
    QStringList ids;
    // Goes through the vector, not byId, because the order of a QHash is arbitrary.
    for (const DefaultObject &o : graph().objects)
        ids.append(o.id);
    return ids;
}

QStringList TPMXDefaultMedia::Keys(const QString &objID)
{
    QStringList keys;
    // An unknown id skips the block and leaves the list empty. "Default Table" gives "typeID",
    // "default pert settings", "rows".
    if (const DefaultObject *o = graph().byId.value(objID, nullptr)) {
        for (const auto &kv : o->strings)
            keys.append(kv.first);
        for (const auto &kv : o->lists)
            keys.append(kv.first);
    }
    return keys;
}
