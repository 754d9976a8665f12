// The loader of object graphs: one instance per id, ids that look alike,
// failures reported while loading goes on, references resolved from views
// of the stored text, cycles, owned lists, the id table, failed loads, and
// automatic ids of two plans kept apart.

#include "EntityTestKinds.h"
#include "EntityTestPlan.h"
#include "pmxPlanKinds.h"
#include "RecordingMessageService.h"

#include "pmxCommon.h"
#include "pmxGanttEntities.h"
#include "pmxMedia.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace tarveno;

// ---------------------------------------------------------------------------
// Loading

class Loading : public ::testing::Test {
protected:
    ScopedMessageRecorder rec;
    TEntityTestFactory factory;
};

TEST_F(Loading, OneInstancePerIdWithTheParentOfTheFirstRequest)
{
    Plan plan("[root]\ntypeID=Test Document\nitems#count=3\nitems#0=a\nitems#1=b\nitems#2=a\n"
              "[a]\ntypeID=Test Node\nvalue=1\nchild=b\n"
              "[b]\ntypeID=Test Node\nvalue=2\n");
    auto *doc = dynamic_cast<TEntityTestDocument *>(factory.loadObject(QStringLiteral("root"), *plan.media, nullptr));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->Items.size(), 3u);
    TEntityTestNode *a = doc->Items[0], *b = doc->Items[1];
    EXPECT_EQ(doc->Items[2], a);
    EXPECT_EQ(a->Child, b);
    EXPECT_EQ(b->getParent(), a); // a asked for b first, while loading
    EXPECT_EQ(a->getParent(), doc);
    EXPECT_EQ(b->getUID(), QStringLiteral("b"));
    EXPECT_EQ(b->getDrawer(vtGanttGraph)->target, b);
    EXPECT_EQ(factory.loadObject(QStringLiteral("b"), *plan.media, doc), b);
    EXPECT_EQ(b->getParent(), a);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->describe();

    // The ordered table keeps the order in which ids were first asked for.
    QStringList order;
    for (const TPMXIdDocCouple &e : factory.loadedObjects())
        order << e.id;
    EXPECT_EQ(order, (QStringList{"root", "a", "b"}));

    // After Flush the same id builds a new instance.
    factory.Flush();
    TPMXGanttObject *b2 = factory.loadObject(QStringLiteral("b"), *plan.media, nullptr);
    ASSERT_NE(b2, nullptr);
    EXPECT_NE(b2, b);
}

// The ids a save hands out are kept by their number; ids that only look
// like them stay ids of their own, found, saved and avoided letter for
// letter.
TEST_F(Loading, IdsAlikeToTheEyeStayApart)
{
    const char *ids[] = {"AutoID:7",  "AutoID:07", "AutoID:+7", "AutoID:4611686018427387903",
                         "AutoID:4611686018427387904", "AutoID:99999999999999999999", "AutoID:", "Task#7"};
    QByteArray ini = "[root]\ntypeID=Test Document\nitems#count=8\n";
    for (int i = 0; i < 8; ++i)
        ini += "items#" + QByteArray::number(i) + "=" + ids[i] + "\n";
    for (int i = 0; i < 8; ++i)
        ini += QByteArray("[") + ids[i] + "]\ntypeID=Test Node\nvalue=" + QByteArray::number(i + 1) + "\n";
    Plan plan(ini);
    auto *doc = dynamic_cast<TEntityTestDocument *>(factory.loadObject(QStringLiteral("root"), *plan.media, nullptr));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->Items.size(), 8u);
    QStringList order;
    for (const TPMXIdDocCouple &e : factory.loadedObjects())
        order << e.id;
    QStringList expected{QStringLiteral("root")};
    for (int i = 0; i < 8; ++i) {
        const QString id = QString::fromLatin1(ids[i]);
        expected << id;
        SCOPED_TRACE(ids[i]);
        ASSERT_NE(doc->Items[std::size_t(i)], nullptr);
        EXPECT_EQ(doc->Items[std::size_t(i)]->Value, i + 1);
        EXPECT_EQ(doc->Items[std::size_t(i)]->getUID(), id);
        EXPECT_EQ(doc->Items[std::size_t(i)]->getPersistence()->getID(), id);
        EXPECT_TRUE(doc->Items[std::size_t(i)]->hasUID(id));
        EXPECT_TRUE(factory.idLoaded(id));
        EXPECT_EQ(factory.loadObject(id, *plan.media, nullptr), doc->Items[std::size_t(i)]);
    }
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(factory.idLoaded(QStringLiteral("AutoID:007")));
    EXPECT_FALSE(doc->Items[0]->hasUID(QStringLiteral("AutoID:07")));
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->describe();

    // Saved under their own ids; new elements take the numbers not taken,
    // of which "AutoID:07" and the rest took none.
    for (int i = 0; i < 8; ++i)
        doc->Items.push_back(factory.objects().make<TEntityTestNode>());
    const QByteArray saved = savedPlan(factory, doc);
    ASSERT_FALSE(saved.isEmpty());
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(saved.contains(QByteArray("\r\n[") + ids[i] + "]\r\ntypeID=Test Node\r\nvalue=" +
                                   QByteArray::number(i + 1) + "\r\n"))
            << ids[i] << "\n" << saved.constData();
    QStringList fresh;
    for (std::size_t i = 8; i < doc->Items.size(); ++i)
        fresh << doc->Items[i]->getUID();
    EXPECT_EQ(fresh, (QStringList{"AutoID:1", "AutoID:2", "AutoID:3", "AutoID:4", "AutoID:5", "AutoID:6", "AutoID:8",
                                  "AutoID:9"}));
}

TEST_F(Loading, FailuresAreReportedAndLoadingGoesOnWithAnEmptyReference)
{
    struct Case {
        const char *what;
        QByteArray ini;
        QStringList messages;
        std::vector<bool> loaded; // which of the root's items are there
    };
    const std::vector<Case> cases = {
        {"absent list", "[root]\ntypeID=Test Document\n", {}, {}},
        {"self reference",
         "[root]\ntypeID=Test Document\nitems#count=1\nitems#0=a\n[a]\ntypeID=Test Node\nchildren#count=1\nchildren#0=a\n",
         {"Warning! Circular reference. Involved object: a"},
         {true}},
        {"cycle through a child",
         "[root]\ntypeID=Test Document\nitems#count=1\nitems#0=a\n[a]\ntypeID=Test Node\nchild=b\n"
         "[b]\ntypeID=Test Node\nchildren#count=1\nchildren#0=a\n",
         {"Warning! Circular reference. Involved object: a"},
         {true}},
        {"missing section",
         "[root]\ntypeID=Test Document\nitems#count=2\nitems#0=gone\nitems#1=gone\n",
         {"Warning: Unknown type idMISSING", "Error loading gone",
          "Warning! Circular reference. Involved object: gone"},
         {false, false}},
        {"unknown type",
         "[root]\ntypeID=Test Document\nitems#count=2\nitems#0=x\nitems#1=y\n[x]\ntypeID=test node\n[y]\ntypeID=Test Node\n",
         {"Warning: Unknown type idtest node", "Error loading x"},
         {false, true}},
        {"empty link",
         "[root]\ntypeID=Test Document\nitems#count=1\nitems#0=\n",
         {"Warning: Unknown type idMISSING", "Error loading "},
         {false}},
        {"automatic id with a suffix that is no number",
         "[root]\ntypeID=Test Document\nitems#count=2\nitems#0=n#abc\nitems#1=m#3\n[n#abc]\ntypeID=Test Node\n"
         "[m#3]\ntypeID=Test Node\n",
         {},
         {true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rec->clear();
        factory.Flush();
        Plan plan(c.ini);
        auto *doc = dynamic_cast<TEntityTestDocument *>(factory.loadObject(QStringLiteral("root"), *plan.media, nullptr));
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(rec->texts(), c.messages) << rec->describe();
        ASSERT_EQ(doc->Items.size(), c.loaded.size());
        for (std::size_t i = 0; i < c.loaded.size(); ++i)
            EXPECT_EQ(doc->Items[i] != nullptr, c.loaded[i]) << i;
    }
}

// The loader resolves ids from views of the stored text; a storage that
// only answers strings must give the same graph, messages and warnings.
TEST_F(Loading, ReferencesResolveAsThroughStrings)
{
    struct StringsOnly : TPMXINIFIle {
        using TPMXINIFIle::TPMXINIFIle;
        bool viewStrProperty(const QString &, const QString &, QAnyStringView &) override { return false; }
        bool viewStrArrayProperty(const QString &, const QString &, std::vector<QAnyStringView> &) override
        {
            return false;
        }
    };
    // A storage that does not number its objects: every reference is looked
    // up in the table of loaded ids.
    struct Unnumbered : TPMXINIFIle {
        using TPMXINIFIle::TPMXINIFIle;
        qint64 objectNumber(const QString &) override { return -1; }
        qint64 objectNumberNearby(const QString &) override { return -1; }
    };
    QByteArray farApart = "[root]\ntypeID=Test Document\nitems#count=22\nitems#0=x\n";
    for (int i = 1; i <= 20; ++i)
        farApart += "items#" + QByteArray::number(i) + "=n" + QByteArray::number(i) + "\n";
    farApart += "items#21=X\n[x]\ntypeID=Test Node\nchild=y\n";
    for (int i = 1; i <= 20; ++i)
        farApart += "[n" + QByteArray::number(i) + "]\ntypeID=Test Node\nchild=" + (i == 20 ? "x" : "y") + "\n";
    farApart += "[y]\ntypeID=Test Node\n";
    QString farApartExpected = QStringLiteral("0 x y");
    for (int i = 1; i <= 19; ++i)
        farApartExpected += QStringLiteral("|%1 n%1 y").arg(i);
    farApartExpected += QStringLiteral("|20 n20 x|0 x y");
    QString farApartUnnumbered = farApartExpected;
    farApartUnnumbered.replace(QStringLiteral("|0 x y"), QStringLiteral("|21 X y"));
    // The root's items: the index of the first item that is the same object
    // (or "-" when empty), its id and its child's id.
    auto describe = [](TEntityTestDocument *doc) {
        QStringList out;
        for (std::size_t i = 0; i < doc->Items.size(); ++i) {
            TEntityTestNode *n = doc->Items[i];
            if (!n) {
                out << QStringLiteral("-");
                continue;
            }
            const auto first = std::find(doc->Items.begin(), doc->Items.end(), n) - doc->Items.begin();
            out << QStringLiteral("%1 %2 %3").arg(first).arg(n->getUID(), n->Child ? n->Child->getUID() : QString());
        }
        return out.join(QLatin1Char('|'));
    };
    const QByteArray longId(int(IPMXMedia::MaxTextLength) + 5, 'q');
    struct Case {
        const char *what;
        QByteArray ini;
        QString expected;   // describe() of the root
        QString unnumbered = QString(); // the same from a storage that does not number its objects, when it differs
    };
    const std::vector<Case> cases = {
        // One section is one object, whatever the case of the id that names
        // it first; a storage that cannot tell which ids name one section
        // builds one object an id.
        {"ids differing in case name the object of their section",
         "[root]\ntypeID=Test Document\nitems#count=3\nitems#0=a\nitems#1=A\nitems#2=b\n[a]\ntypeID=Test Node\nchild=B\n"
         "[b]\ntypeID=Test Node\n",
         "0 a B|0 a B|2 B ", "0 a B|1 A B|2 b "},
        {"quoted and blank-padded ids",
         "[root]\ntypeID=Test Document\nitems#count=2\nitems#0=\"a\"\nitems#1=  a  \n[a]\ntypeID=Test Node\n",
         "0 a |0 a "},
        {"an id holding the line-break marker",
         "[root]\ntypeID=Test Document\nitems#count=2\nitems#0=x_NEXTLINESEPARATORCR_y\nitems#1=x_NEXTLINESEPARATORCR_y\n"
         "[x  y]\ntypeID=Test Node\n",
         "0 x\r\ny |0 x\r\ny "},
        {"ids that are not ASCII",
         "[root]\ntypeID=Test Document\nitems#count=3\nitems#0=\xc3\xa4\nitems#1=\xc3\x84\nitems#2=\xc3\xa4\n"
         "[\xc3\xa4]\ntypeID=Test Node\nchild=\xc3\xa4\n",
         QStringLiteral("0 \u00e4 |0 \u00e4 |0 \u00e4 "), QStringLiteral("0 \u00e4 |1 \u00c4 \u00e4|0 \u00e4 ")},
        {"an id too long to keep whole",
         "[root]\ntypeID=Test Document\nitems#count=2\nitems#0=" + longId + "\nitems#1=" + longId + "\n[" +
             longId.left(int(IPMXMedia::MaxTextLength)) + "]\ntypeID=Test Node\nchild=" + longId + "\n",
         QStringLiteral("0 %1 |0 %1 ").arg(QString(int(IPMXMedia::MaxTextLength), QLatin1Char('q')))},
        {"a child named Missing, an absent child key and absent elements",
         "[root]\ntypeID=Test Document\nitems#count=4\nitems#0=a\nitems#2=b\n[a]\ntypeID=Test Node\nchild=Missing\n"
         "[b]\ntypeID=Test Node\n[Missing]\ntypeID=Test Node\n",
         "0 a |-|2 b |-"},
        {"a repeated section, a missing object and a cycle",
         "[root]\ntypeID=Test Document\nitems#count=4\nitems#0=a\nitems#1=gone\nitems#2=gone\nitems#3=b\n"
         "[a]\ntypeID=Test Node\n[b]\ntypeID=Test Node\nchild=b\n[A]\nchild=b\n",
         "0 a b|-|-|3 b "},
        {"an element asked for again from the sections next to its own, and while it loads",
         "[root]\ntypeID=Test Document\nitems#count=3\nitems#0=a\nitems#1=c\nitems#2=b\n"
         "[a]\ntypeID=Test Node\nchild=c\n[c]\ntypeID=Test Node\nchild=a\n[b]\ntypeID=Test Node\nchild=c\n",
         "0 a c|1 c |2 b c"},
        {"elements asked for again far from their sections, under their ids and another case", farApart,
         farApartExpected, farApartUnnumbered},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Plan plan(c.ini);
        QString results[3];
        QString messages[3];
        QString warnings[3];
        for (int strings = 0; strings < 3; ++strings) {
            rec->clear();
            factory.Flush();
            if (strings == 1)
                plan.media = std::make_shared<StringsOnly>(plan.path);
            else if (strings == 2)
                plan.media = std::make_shared<Unnumbered>(plan.path);
            else
                plan.reopen();
            auto *doc =
                dynamic_cast<TEntityTestDocument *>(factory.loadObject(QStringLiteral("root"), *plan.media, nullptr));
            ASSERT_NE(doc, nullptr);
            results[strings] = describe(doc);
            messages[strings] = rec->texts().join(QLatin1Char('\n'));
            warnings[strings] = QStringList(plan.media->warnings()).join(QLatin1Char('\n'));
        }
        EXPECT_EQ(results[0].toStdString(), c.expected.toStdString());
        EXPECT_EQ(results[1].toStdString(), c.expected.toStdString());
        EXPECT_EQ(results[2].toStdString(), (c.unnumbered.isEmpty() ? c.expected : c.unnumbered).toStdString());
        for (int other = 1; other < (c.unnumbered.isEmpty() ? 3 : 2); ++other) {
            EXPECT_EQ(messages[0].toStdString(), messages[other].toStdString());
            EXPECT_EQ(warnings[0].toStdString(), warnings[other].toStdString());
        }
    }
}

TEST_F(Loading, SelfReferenceLeavesTheCycleCutAtTheClosingPoint)
{
    Plan plan("[a]\ntypeID=Test Node\nchild=a\nchildren#count=2\nchildren#0=b\nchildren#1=a\n[b]\ntypeID=Test Node\n");
    TEntityTestNode *a = node(factory.loadObject(QStringLiteral("a"), *plan.media, nullptr));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Child, nullptr);
    ASSERT_EQ(a->Children.size(), 2u);
    EXPECT_NE(a->Children[0], nullptr);
    EXPECT_EQ(a->Children[1], nullptr);
    EXPECT_EQ(rec->count(RecordingMessageService::Kind::Message), 2);
}

// A list that holds its elements keeps each in its first place: a later
// listing, in the list or after a field named the element, is left out with
// one warning per element; an entry that fails keeps its empty place.
TEST_F(Loading, AnOwnedListKeepsEachElementInItsFirstPlace)
{
    Plan plan("[root]\nitems#count=10\nitems#0=a\nitems#1=a\nitems#2=x\nitems#3=b\nitems#4=x\nitems#5=\n"
              "items#6=c\nitems#7=a\nitems#8=c\nitems#9=a\n"
              "[a]\ntypeID=Test Node\nchild=b\n[b]\ntypeID=Test Node\n[x]\ntypeID=Tset Node\n[c]\ntypeID=Test Node\n");
    const TPMXObjectList list =
        factory.loadOwnedObjectList(QStringLiteral("root"), QStringLiteral("items"), *plan.media, nullptr);
    ASSERT_EQ(list.size(), 3u);
    ASSERT_NE(list[0], nullptr);
    EXPECT_EQ(list[0]->getUID(), QStringLiteral("a"));
    EXPECT_EQ(list[1], nullptr); // x did not load: its place stays
    ASSERT_NE(list[2], nullptr);
    EXPECT_EQ(list[2]->getUID(), QStringLiteral("c"));
    EXPECT_EQ(node(list[0])->Child->getParent(), list[0]);
    // The entry without an id names nothing, as in any list.
    EXPECT_EQ(factory.missingReferenceCount(), 1);

    QStringList again;
    for (const QString &w : plan.media->warnings())
        if (w.contains(QStringLiteral("listed again")))
            again << w;
    const QString where = plan.path + QStringLiteral(": [root] items: ");
    EXPECT_EQ(again, (QStringList{where + QStringLiteral("\"a\" is listed again; it keeps its first place only"),
                                  where + QStringLiteral("\"b\" is listed again; it keeps its first place only"),
                                  where + QStringLiteral("\"c\" is listed again; it keeps its first place only")}));

    // A field that holds its element the same way; c was warned about.
    const qsizetype warned = plan.media->warnings().size();
    EXPECT_EQ(factory.loadOwnedObject(QStringLiteral("c"), *plan.media, nullptr, QStringLiteral("root"),
                                      QStringLiteral("item")),
              nullptr);
    EXPECT_EQ(plan.media->warnings().size(), warned);
}

// The table finds a numbered id by its number when it has room for the
// plan's numbers (reserve), and by its text otherwise: ids entered before
// the room was made, past it, or only looking numbered are found all the
// same, and a failed load forgets its own wherever they were kept.
TEST_F(Loading, IdsAreFoundWhereverTheTableKeepsThem)
{
    const char *first[] = {"AutoID:1", "AutoID:2", "named"};
    const char *later[] = {"AutoID:3", "AutoID:900", "AutoID:5000000", "AutoID:03", "AutoID:1200"};
    const char *failed[] = {"AutoID:6", "AutoID:7000000", "c6"};
    QByteArray ini = "[root]\ntypeID=Test Document\nitems#count=3\n";
    for (int i = 0; i < 3; ++i)
        ini += "items#" + QByteArray::number(i) + "=" + first[i] + "\n";
    ini += "[more]\ntypeID=Test Document\nitems#count=5\n";
    for (int i = 0; i < 5; ++i)
        ini += "items#" + QByteArray::number(i) + "=" + later[i] + "\n";
    ini += "[bad]\ntypeID=Test Node\nfail=1\nchildren#count=3\n";
    for (int i = 0; i < 3; ++i)
        ini += "children#" + QByteArray::number(i) + "=" + failed[i] + "\n";
    for (const char *const *ids : {first, later, failed})
        for (int i = 0; i < (ids == later ? 5 : 3); ++i)
            ini += QByteArray("[") + ids[i] + "]\ntypeID=Test Node\nvalue=" + QByteArray::number(i) + "\n";
    Plan plan(ini);
    auto *root = dynamic_cast<TEntityTestDocument *>(factory.loadObject(QStringLiteral("root"), *plan.media, nullptr));
    ASSERT_NE(root, nullptr);
    factory.reserve(100); // room for the numbers of about a hundred objects
    auto *more = dynamic_cast<TEntityTestDocument *>(factory.loadObject(QStringLiteral("more"), *plan.media, nullptr));
    ASSERT_NE(more, nullptr);
    EXPECT_THROW(factory.loadObject(QStringLiteral("bad"), *plan.media, nullptr), Exception);
    std::vector<TEntityTestNode *> all(root->Items);
    all.insert(all.end(), more->Items.begin(), more->Items.end());
    QStringList ids;
    for (const char *const *list : {first, later})
        for (int i = 0; i < (list == later ? 5 : 3); ++i)
            ids << QString::fromLatin1(list[i]);
    ASSERT_EQ(all.size(), std::size_t(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i].toStdString());
        EXPECT_TRUE(factory.idLoaded(ids[i]));
        EXPECT_EQ(factory.loadObject(ids[i], *plan.media, nullptr), all[std::size_t(i)]);
    }
    for (const char *id : failed) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(factory.idLoaded(QString::fromLatin1(id)));
    }
    EXPECT_FALSE(factory.idLoaded(QStringLiteral("AutoID:4")));
    EXPECT_FALSE(factory.idLoaded(QStringLiteral("AutoID:01")));
    // A forgotten id is built anew, and found from then on.
    TPMXGanttObject *again = factory.loadObject(QStringLiteral("AutoID:6"), *plan.media, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(factory.loadObject(QStringLiteral("AutoID:6"), *plan.media, nullptr), again);
    // Room made again keeps what was found.
    factory.reserve(5000);
    for (qsizetype i = 0; i < ids.size(); ++i)
        EXPECT_EQ(factory.loadObject(ids[i], *plan.media, nullptr), all[std::size_t(i)]) << ids[i].toStdString();
    EXPECT_EQ(factory.loadObject(QStringLiteral("AutoID:6"), *plan.media, nullptr), again);
    // Flush forgets them all.
    factory.Flush();
    for (const QString &id : ids)
        EXPECT_FALSE(factory.idLoaded(id)) << id.toStdString();
}

// A load that raises leaves the elements it built in the store, but no
// later load is handed one of them: they may name the element that failed.
// Enough ids that the forgotten ones sit between the others in the index.
TEST_F(Loading, AFailedLoadForgetsTheElementsItBuilt)
{
    const int kept = 300, built = 500;
    QByteArray ini = "[root]\ntypeID=Test Document\nitems#count=" + QByteArray::number(kept) + "\n";
    for (int i = 0; i < kept; ++i)
        ini += "items#" + QByteArray::number(i) + "=AutoID:" + QByteArray::number(i) + "\n";
    ini += "[bad]\ntypeID=Test Node\nfail=1\nchildren#count=" + QByteArray::number(built) + "\n";
    for (int i = 0; i < built; ++i)
        ini += "children#" + QByteArray::number(i) + "=c" + QByteArray::number(i) + "\n";
    for (int i = 0; i < kept; ++i)
        ini += "[AutoID:" + QByteArray::number(i) + "]\ntypeID=Test Node\nvalue=" + QByteArray::number(i) + "\n";
    for (int i = 0; i < built; ++i)
        ini += "[c" + QByteArray::number(i) + "]\ntypeID=Test Node\nchildren#count=1\nchildren#0=AutoID:" +
               QByteArray::number(i % kept) + "\n";
    Plan plan(ini);
    const int nodesBefore = TEntityTestNode::liveCount;
    auto *doc = dynamic_cast<TEntityTestDocument *>(factory.loadObject(QStringLiteral("root"), *plan.media, nullptr));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->Items.size(), std::size_t(kept));

    EXPECT_THROW(factory.loadObject(QStringLiteral("bad"), *plan.media, nullptr), Exception);
    // The children it built are alive in the store, and known no more.
    EXPECT_EQ(TEntityTestNode::liveCount - nodesBefore, kept + built);
    EXPECT_EQ(factory.loadedObjects().size(), std::size_t(1 + kept + 1));
    EXPECT_TRUE(factory.idLoaded(QStringLiteral("bad")));
    EXPECT_FALSE(factory.idLoaded(QStringLiteral("c3")));

    // What loaded before is handed out as it was, whatever the index moved.
    for (int i = 0; i < kept; ++i) {
        const QString id = QStringLiteral("AutoID:%1").arg(i);
        ASSERT_EQ(factory.loadObject(id, *plan.media, nullptr), doc->Items[std::size_t(i)]) << i;
    }
    // A child of the failed load asked for again is built anew, with the
    // parent of this request, and shares what loaded before.
    for (int i = 0; i < built; ++i) {
        TEntityTestNode *c = node(factory.loadObject(QStringLiteral("c%1").arg(i), *plan.media, doc));
        ASSERT_NE(c, nullptr) << i;
        ASSERT_EQ(c->getParent(), doc) << i;
        ASSERT_EQ(c->Children, std::vector<TEntityTestNode *>{doc->Items[std::size_t(i % kept)]}) << i;
    }
    EXPECT_EQ(TEntityTestNode::liveCount - nodesBefore, kept + 2 * built);
    // The id that failed answers none.
    rec->clear();
    EXPECT_EQ(factory.loadObject(QStringLiteral("bad"), *plan.media, nullptr), nullptr);
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Warning! Circular reference. Involved object: bad")});
}

TEST_F(Loading, MissingChildKeyWritesOneLogLine)
{
    QTemporaryDir dir;
    const QString saved = LogFile;
    LogFile = dir.filePath(QStringLiteral("pmx.log"));
    Plan plan("[p]\ntypeID=Test Node\n");
    TEntityTestNodePersistence p;
    p.setID(QStringLiteral("p"));
    EXPECT_EQ(p.loadChild(QStringLiteral("pert bar"), *plan.media, factory, nullptr), nullptr);
    LogFile = saved;
    QFile log(dir.filePath(QStringLiteral("pmx.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.endsWith(QStringLiteral("Unable to locate child object named: \"pert bar\". Parent name = \"p\"\r\n")))
        << text.toStdString();
    EXPECT_EQ(text.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(Loading, AutomaticIdsNeverRepeatAnIdInUse)
{
    TPMXEntityFactory fresh{pmxPlanKinds()};
    EXPECT_EQ(fresh.getAutoId(QStringLiteral("bar")), QStringLiteral("bar#0"));
    EXPECT_EQ(fresh.getAutoId(QStringLiteral("bar")), QStringLiteral("bar#1"));

    Plan plan("[bar#5]\ntypeID=Test Node\nchildren#count=1\nchildren#0=bar#x\n[bar#x]\ntypeID=Test Node\n");
    ASSERT_NE(factory.loadObject(QStringLiteral("bar#5"), *plan.media, nullptr), nullptr);
    EXPECT_EQ(factory.maxAutoID(), 5);
    EXPECT_EQ(factory.getAutoId(QStringLiteral("bar")), QStringLiteral("bar#6")); // bar#5 was loaded
    EXPECT_EQ(factory.getAutoId(QStringLiteral("row")), QStringLiteral("row#7"));
    EXPECT_EQ(fresh.getAutoId(QStringLiteral("bar")), QStringLiteral("bar#2"));
    EXPECT_EQ(fresh.getAutoId(QStringLiteral("bar")), QStringLiteral("bar#3"));
    EXPECT_EQ(fresh.getAutoId(QStringLiteral("bar")), QStringLiteral("bar#4"));
    // Another factory's plan holds bar#5; this one's does not.
    EXPECT_EQ(fresh.getAutoId(QStringLiteral("bar")), QStringLiteral("bar#5"));

    // Ids are matched without regard to case: BAR#7 is taken for bar#7, and
    // Row#4 for ROW#4.
    Plan cased("[BAR#7]\ntypeID=Test Node\n[Row#4]\ntypeID=Test Node\n");
    TEntityTestFactory bars;
    ASSERT_NE(bars.loadObject(QStringLiteral("BAR#7"), *cased.media, nullptr), nullptr);
    EXPECT_EQ(bars.getAutoId(QStringLiteral("bar")), QStringLiteral("bar#8"));
    TEntityTestFactory rows;
    ASSERT_NE(rows.loadObject(QStringLiteral("Row#4"), *cased.media, nullptr), nullptr);
    EXPECT_EQ(rows.getAutoId(QStringLiteral("ROW")), QStringLiteral("ROW#5"));
}

namespace {

// One plan and its factory: loads a document whose items carry ids that the
// plan's automatic ids would take, makes elements, and keeps what every step
// saves or hands out.
struct IdPlan {
    TEntityTestFactory factory;
    std::unique_ptr<Plan> file;
    TEntityTestDocument *doc = nullptr;
    QList<QByteArray> out;

    explicit IdPlan(const QList<QByteArray> &ids)
    {
        QByteArray text = "[root]\ntypeID=Test Document\nitems#count=" + QByteArray::number(ids.size()) + "\n";
        for (int i = 0; i < ids.size(); ++i)
            text += "items#" + QByteArray::number(i) + "=" + ids[i] + "\n";
        for (const QByteArray &id : ids)
            text += "[" + id + "]\ntypeID=Test Node\n";
        file = std::make_unique<Plan>(text);
    }

    void load()
    {
        doc = dynamic_cast<TEntityTestDocument *>(factory.loadObject(QStringLiteral("root"), *file->media, nullptr));
        ASSERT_NE(doc, nullptr);
    }
    // Makes an element, saves the plan with it and answers the element
    // (still in the plan).
    TEntityTestNode *makeAndSave(int value)
    {
        auto *n = factory.objects().make<TEntityTestNode>();
        n->Value = value;
        doc->Items.push_back(n);
        out << save();
        return n;
    }
    void drop(TEntityTestNode *n)
    {
        doc->Items.erase(std::remove(doc->Items.begin(), doc->Items.end(), n), doc->Items.end());
    }
    QByteArray save() { return savedPlan(factory, doc); }
};

// Plan A holds AutoID:1 and AutoID:3, plan B AutoID:1 and AutoID:2. Both hand
// out "task" ids after their own loaded one.
IdPlan *newPlanA() { return new IdPlan({"AutoID:1", "AutoID:3", "task#3"}); }
IdPlan *newPlanB() { return new IdPlan({"AutoID:1", "AutoID:2", "task#4"}); }

void firstHalf(IdPlan &p)
{
    p.load();
    p.drop(p.makeAndSave(1));
}

void secondHalf(IdPlan &p)
{
    p.out << p.factory.getAutoId(QStringLiteral("task")).toLatin1() << p.factory.getAutoId(QStringLiteral("task")).toLatin1();
    p.makeAndSave(2);
}

} // namespace

TEST_F(Loading, TwoPlansInOneProcessKeepTheirAutomaticIdsApart)
{
    // Each plan alone.
    QList<QByteArray> aloneA, aloneB;
    for (auto make : {&newPlanA, &newPlanB}) {
        std::unique_ptr<IdPlan> p(make());
        firstHalf(*p);
        secondHalf(*p);
        (make == &newPlanA ? aloneA : aloneB) = p->out;
    }
    // Both at once, their steps interleaved.
    std::unique_ptr<IdPlan> a(newPlanA()), b(newPlanB());
    firstHalf(*a);
    firstHalf(*b);
    secondHalf(*a);
    secondHalf(*b);
    EXPECT_EQ(a->out, aloneA);
    EXPECT_EQ(b->out, aloneB);

    // What each plan made is its own plan's business only: the first id its
    // file does not hold, then the next after that.
    for (IdPlan *p : {a.get(), b.get()}) {
        ASSERT_EQ(p->out.size(), 4);
        const QByteArray firstNew = p == a.get() ? "AutoID:2" : "AutoID:3";
        EXPECT_TRUE(p->out[0].contains("[" + firstNew + "]\r\ntypeID=Test Node\r\nvalue=1\r\n")) << p->out[0].constData();
        EXPECT_TRUE(p->out[3].contains("[AutoID:4]\r\ntypeID=Test Node\r\nvalue=2\r\n")) << p->out[3].constData();
        EXPECT_EQ(p->out[3].count("typeID=Test Node"), 4) << p->out[3].constData();
    }
    EXPECT_EQ(a->out.mid(1, 2), (QList<QByteArray>{"task#4", "task#5"}));
    EXPECT_EQ(b->out.mid(1, 2), (QList<QByteArray>{"task#5", "task#6"}));
}

TEST_F(Loading, DeepNestingIsRefusedInsteadOfOverflowingTheStack)
{
    QByteArray ini;
    const int depth = TPMXEntityFactory::maxLoadDepth + 50;
    for (int i = 0; i < depth; ++i)
        ini += "[n" + QByteArray::number(i) + "]\ntypeID=Test Node\nchild=n" + QByteArray::number(i + 1) + "\n";
    Plan plan(ini);
    TEntityTestNode *n = node(factory.loadObject(QStringLiteral("n0"), *plan.media, nullptr));
    ASSERT_NE(n, nullptr);
    int chain = 1;
    while (n->Child) {
        n = n->Child;
        ++chain;
    }
    EXPECT_EQ(chain, TPMXEntityFactory::maxLoadDepth);
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Error loading n") + QString::number(TPMXEntityFactory::maxLoadDepth)});
}

TEST_F(Loading, EveryElementBuiltIsFreedOnceWhateverTheGraph)
{
    const int before = TEntityTestNode::liveCount;
    {
        TEntityTestFactory f;
        // Shared, cyclic, failed and unreferenced objects.
        Plan plan("[root]\ntypeID=Test Document\nitems#count=4\nitems#0=a\nitems#1=b\nitems#2=a\nitems#3=zz\n"
                  "[a]\ntypeID=Test Node\nchild=b\nchildren#count=2\nchildren#0=a\nchildren#1=c\n"
                  "[b]\ntypeID=Test Node\nchildren#count=1\nchildren#0=a\n[c]\ntypeID=Test Node\n");
        ASSERT_NE(f.loadObject(QStringLiteral("root"), *plan.media, nullptr), nullptr);
        EXPECT_EQ(TEntityTestNode::liveCount - before, 3);
        EXPECT_EQ(f.objects().count(), 4u);
        // The document's owner takes the store; the factory starts afresh.
        std::unique_ptr<TPMXObjectStore> store = f.releaseObjects();
        EXPECT_EQ(f.objects().count(), 0u);
        f.Flush();
        ASSERT_NE(f.loadObject(QStringLiteral("c"), *plan.media, nullptr), nullptr);
        EXPECT_EQ(TEntityTestNode::liveCount - before, 4);
        store.reset();
        EXPECT_EQ(TEntityTestNode::liveCount - before, 1);
    }
    EXPECT_EQ(TEntityTestNode::liveCount, before);
}
