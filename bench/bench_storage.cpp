// Plan storage: saving and loading an INI plan of N task rows (default
// 100,000) through the entity factory, against reading and writing the same
// bytes. Each row stands for what a real plan stores per task: a chart row,
// a task bar with its own settings, a tree node with its tree row, and one
// connection between consecutive bars (six objects per row).
//
//     bench_storage [rows]

#include "pmxGanttEntities.h"
#include "pmxMedia.h"
#include "pmxPlanKinds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace tarveno;

namespace {

// Wraps a literal as a QString for the typeIDs and property keys below. It runs for nearly every
// property on both save and load, so the conversion is part of the times measured.
QString S(const char *s)
{
    return QString::fromLatin1(s);
}

// ---- A small element kind per stored part ---------------------------------

class BenchSettings : public TPMXGanttObject {
public:
    int border = 1, height = 18;
    TColor color = clBlue, borderColor = clBlack;
    void doSave(const QString &id, IPMXMedia &ds, TPMXEntityFactory &) override
    {
        ds.setStrProperty(id, S("typeID"), S("Bench Settings"));
        ds.setIntProperty(id, S("border thickness"), border);
        ds.setIntProperty(id, S("bar height"), height);
        ds.setColorProperty(id, S("bar color"), color);
        ds.setColorProperty(id, S("border color"), borderColor);
    }
};

// A bar holds its settings through a plain pointer and writes them as a separate object under
// their own UID, leaving only that UID in its own record. Without settings, the key is simply not
// written.
class BenchBar : public TPMXGanttObject {
public:
    double start = 0, end = 0, effective = 0;
    int progress = 0;
    bool fixed = false;
    BenchSettings *settings = nullptr;
    void doSave(const QString &id, IPMXMedia &ds, TPMXEntityFactory &f) override
    {
        ds.setStrProperty(id, S("typeID"), S("Bench Bar"));
        if (settings) {
            // The same UID serves as the reference in the bar's record and as the id the settings
            // are saved under. Loading follows that reference, so the two must stay equal.
            const QString sid = settings->getUID();
            ds.setStrProperty(id, S("settings"), sid);
            settings->doSave(sid, ds, f);
        }
        ds.setRealProperty(id, S("start date"), start);
        ds.setRealProperty(id, S("end date"), end);
        ds.setRealProperty(id, S("effective duration"), effective);
        ds.setBoolProperty(id, S("Fixed"), fixed);
        ds.setIntProperty(id, S("progress"), progress);
    }
};

// The row passes its bars to the factory's list saving, so a bar's data reaches the file through
// its row and not through the connections that also point at it.
class BenchRow : public TPMXGanttObject {
public:
    std::vector<BenchBar *> bars;
    int height = 20;
    void doSave(const QString &id, IPMXMedia &ds, TPMXEntityFactory &f) override
    {
        ds.setStrProperty(id, S("typeID"), S("Bench Row"));
        ds.setIntProperty(id, S("height"), height);
        f.saveObjectList(id, S("bars"), ds, bars);
    }
};

class BenchTreeRow : public TPMXGanttObject {
public:
    QString caption;
    void doSave(const QString &id, IPMXMedia &ds, TPMXEntityFactory &) override
    {
        ds.setStrProperty(id, S("typeID"), S("Bench Tree Row"));
        ds.setStrProperty(id, S("caption"), caption);
    }
};

// Pairs with its tree row as a bar does with its settings: the child is saved under its own UID,
// and the node's record keeps only the reference.
class BenchNode : public TPMXGanttObject {
public:
    BenchTreeRow *row = nullptr;
    bool expanded = true;
    void doSave(const QString &id, IPMXMedia &ds, TPMXEntityFactory &f) override
    {
        ds.setStrProperty(id, S("typeID"), S("Bench Node"));
        ds.setBoolProperty(id, S("expanded"), expanded);
        if (row) {
            const QString rid = row->getUID();
            ds.setStrProperty(id, S("row"), rid);
            row->doSave(rid, ds, f);
        }
    }
};

// Saves references only, so the bars must also be reachable from some row or the file would name
// objects it does not contain. Both ends must be set before saving, because doSave dereferences
// them without a test; buildPlan creates a connection only once it has two bars.
class BenchConnection : public TPMXGanttObject {
public:
    BenchBar *origin = nullptr, *target = nullptr;
    double minDistance = 0;
    void doSave(const QString &id, IPMXMedia &ds, TPMXEntityFactory &) override
    {
        // The bars are saved by their rows; a connection names them.
        ds.setStrProperty(id, S("typeID"), S("Bench Connection"));
        ds.setStrProperty(id, S("origin"), origin->getUID());
        ds.setStrProperty(id, S("target"), target->getUID());
        ds.setRealProperty(id, S("min distance"), minDistance);
    }
};

// The root of the saved plan: everything else is reached from its three lists. The keys and typeID
// written here must match those BenchFactory reads, letter for letter.
class BenchDocument : public TPMXGanttObject {
public:
    std::vector<BenchRow *> rows;
    std::vector<BenchNode *> nodes;
    std::vector<BenchConnection *> connections;
    void doSave(const QString &id, IPMXMedia &ds, TPMXEntityFactory &f) override
    {
        ds.setStrProperty(id, S("typeID"), S("Bench Document"));
        f.saveObjectList(id, S("rows"), ds, rows);
        f.saveObjectList(id, S("nodes"), ds, nodes);
        f.saveObjectList(id, S("connections"), ds, connections);
    }
};

// ---- Their persistence classes ----------------------------------------------

template <class Load>
class BenchPersistence : public TPMXPersistence {
public:
    // Adapts a callable to the persistence interface. The callable also receives the persistence
    // object itself, since loadChildAs is called on that object and not on the factory.
    BenchPersistence(const char *type, Load load) : type(S(type)), loader(load) {}
    std::unique_ptr<TPMXGanttObject> doLoad(const QString &id, IPMXMedia &ds, TPMXEntityFactory &f) override
    {
        return loader(*this, id, ds, f);
    }
    QString getTypeID() const override { return type; }

private:
    QString type;
    Load loader;
};

// Deduces the callable's type, which for a lambda cannot be written out, so each branch of
// createPersistence can pass its lambda directly.
template <class Load>
std::unique_ptr<TPMXPersistence> persistence(const char *type, Load load)
{
    return std::make_unique<BenchPersistence<Load>>(type, load);
}

// Needed for loading only. It maps each typeID written by a doSave above to code that rebuilds the
// object; saving works with the plain base factory because every object writes itself.
class BenchFactory : public TPMXEntityFactory {
public:
    BenchFactory() : TPMXEntityFactory(pmxPlanKinds()) {}
    std::unique_ptr<TPMXPersistence> createPersistence(const QString &t) override
    {
        if (t == QLatin1String("Bench Document"))
            return persistence("Bench Document", [](TPMXPersistence &, const QString &id, IPMXMedia &ds, TPMXEntityFactory &f) {
                auto d = std::make_unique<BenchDocument>();
                d->rows = f.loadObjectListAs<BenchRow>(id, S("rows"), ds, d.get());
                d->nodes = f.loadObjectListAs<BenchNode>(id, S("nodes"), ds, d.get());
                // Connections come after the rows, so the bars they name have already been reached
                // through their rows by the time origin and target are resolved.
                d->connections = f.loadObjectListAs<BenchConnection>(id, S("connections"), ds, d.get());
                return std::unique_ptr<TPMXGanttObject>(std::move(d));
            });
        if (t == QLatin1String("Bench Row"))
            return persistence("Bench Row", [](TPMXPersistence &, const QString &id, IPMXMedia &ds, TPMXEntityFactory &f) {
                auto r = std::make_unique<BenchRow>();
                r->height = ds.readInt(id, S("height"), 20);
                r->bars = f.loadObjectListAs<BenchBar>(id, S("bars"), ds, r.get());
                return std::unique_ptr<TPMXGanttObject>(std::move(r));
            });
        if (t == QLatin1String("Bench Bar"))
            return persistence("Bench Bar", [](TPMXPersistence &p, const QString &id, IPMXMedia &ds, TPMXEntityFactory &f) {
                auto b = std::make_unique<BenchBar>();
                // Follows the reference stored under "settings" to the separate record that
                // BenchBar::doSave wrote for them.
                b->settings = p.loadChildAs<BenchSettings>(S("settings"), ds, f, b.get());
                b->start = ds.readReal(id, S("start date"), 0);
                b->end = ds.readReal(id, S("end date"), 0);
                b->effective = ds.readReal(id, S("effective duration"), 0);
                b->fixed = ds.readBool(id, S("Fixed"), false);
                b->progress = ds.readInt(id, S("progress"), 0);
                return std::unique_ptr<TPMXGanttObject>(std::move(b));
            });
        if (t == QLatin1String("Bench Settings"))
            return persistence("Bench Settings", [](TPMXPersistence &, const QString &id, IPMXMedia &ds, TPMXEntityFactory &) {
                auto s = std::make_unique<BenchSettings>();
                s->border = ds.readInt(id, S("border thickness"), 2);
                s->height = ds.readInt(id, S("bar height"), 18);
                s->color = ds.readColor(id, S("bar color"), clBlue);
                s->borderColor = ds.readColor(id, S("border color"), 0);
                return std::unique_ptr<TPMXGanttObject>(std::move(s));
            });
        if (t == QLatin1String("Bench Node"))
            return persistence("Bench Node", [](TPMXPersistence &p, const QString &id, IPMXMedia &ds, TPMXEntityFactory &f) {
                auto n = std::make_unique<BenchNode>();
                n->expanded = ds.readBool(id, S("expanded"), true);
                n->row = p.loadChildAs<BenchTreeRow>(S("row"), ds, f, n.get());
                return std::unique_ptr<TPMXGanttObject>(std::move(n));
            });
        if (t == QLatin1String("Bench Tree Row"))
            return persistence("Bench Tree Row", [](TPMXPersistence &, const QString &id, IPMXMedia &ds, TPMXEntityFactory &) {
                auto r = std::make_unique<BenchTreeRow>();
                r->caption = ds.readStr(id, S("caption"), QString());
                return std::unique_ptr<TPMXGanttObject>(std::move(r));
            });
        if (t == QLatin1String("Bench Connection"))
            return persistence("Bench Connection", [](TPMXPersistence &p, const QString &id, IPMXMedia &ds, TPMXEntityFactory &f) {
                auto c = std::make_unique<BenchConnection>();
                // Both ends name bars that also belong to rows. The object count checked in main
                // comes out right only if these calls yield the bars already loaded instead of
                // further copies.
                c->origin = p.loadChildAs<BenchBar>(S("origin"), ds, f, c.get());
                c->target = p.loadChildAs<BenchBar>(S("target"), ds, f, c.get());
                c->minDistance = ds.readReal(id, S("min distance"), 0);
                return std::unique_ptr<TPMXGanttObject>(std::move(c));
            });
        // Types not listed above are left to the base factory.
        return TPMXEntityFactory::createPersistence(t);
    }
};

// Builds the plan from objects made by the store and linked by plain pointers; nothing here
// deletes them. For N rows it makes one document, five objects per row and N - 1 connections, 6N
// in all: 600,000 for the default 100,000 rows.
BenchDocument *buildPlan(TPMXObjectStore &store, int rows)
{
    auto *doc = store.make<BenchDocument>();
    BenchBar *previous = nullptr;
    for (int i = 0; i < rows; ++i) {
        auto *row = store.make<BenchRow>();
        auto *bar = store.make<BenchBar>();
        // Every bar gets settings of its own, never shared ones, so each row adds a full settings
        // record to the file.
        bar->settings = store.make<BenchSettings>();
        // Values shift by one per row: row 0 runs from 41701 to 41704.5, row 1 from 41702 to
        // 41705.5.
        bar->start = 41701 + i;
        bar->end = bar->start + 3.5;
        bar->effective = 2.5;
        // Cycles through 0 to 100: row 100 gets 100 and row 101 starts again at 0.
        bar->progress = i % 101;
        row->bars.push_back(bar);
        doc->rows.push_back(row);
        auto *node = store.make<BenchNode>();
        node->row = store.make<BenchTreeRow>();
        node->row->caption = QStringLiteral("Task %1").arg(i);
        doc->nodes.push_back(node);
        // The first bar has no predecessor, so a plan of one row has no connections.
        if (previous) {
            auto *c = store.make<BenchConnection>();
            c->origin = previous;
            c->target = bar;
            c->minDistance = 1;
            doc->connections.push_back(c);
        }
        previous = bar;
    }
    return doc;
}

// Milliseconds with their fraction since the last start or restart. Reading does not stop the
// timer, so two readings without a restart in between are cumulative.
double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Text that is not a number makes atoi return 0, which is raised to 1, so the plan always has
    // at least one row.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.ini"));
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));

    // Save.
    TPMXObjectStore store;
    QElapsedTimer t;
    t.start();
    BenchDocument *doc = buildPlan(store, rows);
    const double buildMs = ms(t);
    // Kept as a double for the rates below; counts of this size are represented exactly, so the
    // comparison after loading is reliable.
    const double objects = double(store.count());
    double saveMs = 0;
    {
        TPMXEntityFactory saver{pmxPlanKinds()};
        // Restarted after the plan and the factory are built, so the save time covers opening the
        // media, saving the object tree and flushing it.
        t.restart();
        TPMXINIFIle media(path);
        media.beginSave();
        saver.saveObject(QStringLiteral("root"), media, doc);
        // Must stay before the reading of the clock, or writing out the data could fall outside
        // the measured save.
        media.flush();
        saveMs = ms(t);
    }

    // The same bytes, read and written raw.
    t.restart();
    QByteArray bytes;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        bytes = f.readAll();
    }
    const double readMs = ms(t);
    t.restart();
    {
        QFile f(copy);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(bytes);
    }
    // Read after the block, when the destructor of f has closed the file and handed over its
    // buffered bytes.
    const double writeMs = ms(t);

    // Load.
    BenchFactory loader;
    t.restart();
    TPMXINIFIle media(path);
    // An intermediate reading: the timer runs on, so loadMs below includes this time as well as
    // building the objects.
    const double parseMs = ms(t);
    auto *loaded = dynamic_cast<BenchDocument *>(loader.loadObject(QStringLiteral("root"), media, nullptr));
    const double loadMs = ms(t);
    // Guards against reporting a rate for an incomplete load. A root of another type gives a null
    // pointer, which is tested before rows is read; the total count then catches objects lost or
    // loaded twice, such as a bar duplicated through its connections.
    if (!loaded || loaded->rows.size() != std::size_t(rows) || double(loader.objects().count()) != objects) {
        std::fprintf(stderr, "load mismatch\n");
        return 1;
    }

    std::printf("rows %d, objects %.0f, file %.1f MB (building the plan in memory: %.0f ms)\n", rows, objects,
                double(bytes.size()) / 1e6, buildMs);
    // The rate scales milliseconds to seconds: 600,000 objects in 2,000 ms give 300,000 objects/s.
    // The floor of 0.001 ms keeps the ratio finite if the raw write measures as zero.
    std::printf("save: %8.0f ms  %10.0f objects/s   raw write of the bytes: %6.1f ms (x%.0f)\n", saveMs,
                objects / saveMs * 1000, writeMs, saveMs / std::max(writeMs, 0.001));
    std::printf("load: %8.0f ms  %10.0f objects/s   raw read of the bytes:  %6.1f ms (x%.0f)\n", loadMs,
                objects / loadMs * 1000, readMs, loadMs / std::max(readMs, 0.001));
    std::printf("      of which parsing the INI file: %.0f ms\n", parseMs);
    return 0;
}
