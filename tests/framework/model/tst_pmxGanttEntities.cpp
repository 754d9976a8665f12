// Entity model: the type-id table, element basics (automatic ids, names and
// tags, drawers, the document root, editors), the saver of object graphs,
// and the published-property mechanism.

#include "EntityTestKinds.h"
#include "EntityTestPlan.h"
#include "pmxPlanKinds.h"
#include "RecordingMessageService.h"

#include "IniFile.h"
#include "pmxCommon.h"
#include "pmxGanttEntities.h"
#include "pmxObjectEditor.h"
#include "pmxMedia.h"
#include "pmxPublished.h"
#include "pmxUndoRedoStack.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tarveno;

// ---------------------------------------------------------------------------
// Type-id table

TEST(TypeIdTable, HoldsTheStoredTypeIdsInOrder)
{
    const char *const expected[] = {
        "Document", "Gantt Table", "Document Calendar", "Task Bar Settings", "Task Bar", "Date Category",
        "Fixed Date Exception", "Recurring Date Exception", "Predefined Date Category", "Bar Connection",
        "Picture Resource", "Image Bar", "Milestone Bar", "Image Bar Settings", "Summary Bar", "Text Bar",
        "Tree Grid", "Tree Header", "Tree Header Cell", "Tree Cell", "Tree Node", "Tree Row", "Text Settings",
        "Tree Row Settings", "Tree Column Settings", "Tree Simple Text Cell", "Tree Multiline Text Cell",
        "Tree Date Time Cell", "Tree Spin Cell", "Tree Currency Cell", "Tree Combo Cell", "Vertical resize pane",
        "Simple Text Type", "Multiline Text Type", "Date Time Type", "Spin Type", "Currency Type", "Combo Type",
        "Image Combo Type", "Tree Image Combo Cell", "Tree Auto Cell", "Tree AutoCellType.StartDate", "Gantt Row",
        "Connection Settings", "Tree AutoCellType.Number", "progress bar", "Progress Bar Settings", "Pert Bar",
        "Pert Bar Settings", "Button Edit Type", "Tree Button Edit Cell", "AutoCellType.TaskName", "textual halo",
        "Pert Bar Section", "Tree AutoCellType.EndDate", "Visual Goodie", "Time Scale", "Legend Row", "Legend Cell",
        "Custom Legend Border", "Legend", "Textual Halo Settings"};
    ASSERT_EQ(PMXTypeIdTable.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_STREQ(PMXTypeIdTable[i].id, expected[i]) << "row " << i + 1;
        // The persistence class is the element class of the row + "Persistence".
        EXPECT_TRUE(QString::fromLatin1(PMXTypeIdTable[i].cls).endsWith(QLatin1String("Persistence")));
    }
    EXPECT_STREQ(PMXTypeIdTable[8].cls, "TPMXPredefinedDateCategoryPersistence");
    EXPECT_STREQ(PMXTypeIdTable[57].cls, "TpmxLegendRowPersistence");
}

TEST(TypeIdTable, UnknownAndNotYetBuiltTypeIdsAreReportedWithTheExactText)
{
    ScopedMessageRecorder rec;
    TPMXEntityFactory factory{pmxPlanKinds()};
    // A type id that differs from a row only in case is not found.
    EXPECT_EQ(factory.createPersistence(QStringLiteral("Task bar")), nullptr);
    EXPECT_EQ(rec->lastText(), QStringLiteral("Warning: Unknown type idTask bar"));
    for (const IdProcCouple &row : PMXTypeIdTable) {
        rec->clear();
        auto p = factory.createPersistence(QString::fromLatin1(row.id));
        if (row.create) {
            ASSERT_NE(p, nullptr) << row.id;
            EXPECT_EQ(p->getTypeID(), QString::fromLatin1(row.id));
            EXPECT_TRUE(rec->texts().isEmpty());
        } else {
            EXPECT_EQ(p, nullptr);
            EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Warning: Unknown type id") + row.id});
        }
    }
}

// Every kind saves under the type id of the row that loads it: an element
// built from a section of the row's id writes that id back, so a plan saved
// loads each element as the kind it was.
TEST(TypeIdTable, EveryBuiltKindSavesUnderItsRowsTypeId)
{
    ScopedMessageRecorder rec;
    for (const IdProcCouple &row : PMXTypeIdTable) {
        if (!row.create)
            continue;
        SCOPED_TRACE(row.id);
        Plan plan(QByteArray("[x]\ntypeID=") + row.id + "\n");
        TPMXEntityFactory factory{pmxPlanKinds()};
        TPMXGanttObject *element = factory.loadObject(QStringLiteral("x"), *plan.media, nullptr);
        ASSERT_NE(element, nullptr);
        ASSERT_NE(element->getPersistence(), nullptr);
        EXPECT_EQ(element->getPersistence()->getTypeID(), QLatin1String(row.id));

        // Saved as "root", or (the parts that link themselves into their
        // parent's section) under its own id.
        Plan saved(savedPlan(factory, element));
        QString written;
        if (!saved.media->getStrProperty(QStringLiteral("root"), QStringLiteral("typeID"), QString(), written))
            saved.media->getStrProperty(element->getUID(), QStringLiteral("typeID"), QString(), written);
        EXPECT_EQ(written, QLatin1String(row.id));
    }
}

// ---------------------------------------------------------------------------
// Element basics

TEST(GanttObject, AutomaticIdsAreThePlansCountAndNeverEqualALoadedId)
{
    // Outside a save: an id of the form, not kept.
    TEntityTestNode a;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^AutoID:-?[0-9]+$")).match(a.getUID()).hasMatch());

    // A plan saved before holds the ids that the count hands out first.
    Plan plan("[AutoID:1]\ntypeID=Test Node\nvalue=7\n[AutoID:3]\ntypeID=Test Node\nvalue=9\n");
    ScopedMessageRecorder rec;
    TEntityTestFactory factory;
    TPMXGanttObject *one = factory.loadObject(QStringLiteral("AutoID:1"), *plan.media, nullptr);
    TPMXGanttObject *three = factory.loadObject(QStringLiteral("AutoID:3"), *plan.media, nullptr);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(three, nullptr);
    auto *doc = factory.objects().make<TEntityTestDocument>();
    auto *b = factory.objects().make<TEntityTestNode>();
    auto *c = factory.objects().make<TEntityTestNode>();
    auto *d = factory.objects().make<TEntityTestNode>();
    b->Value = 8;
    c->Value = 10;
    d->Value = 11;
    doc->Items = {node(one), b, node(three), c};
    const QByteArray first = savedPlan(factory, doc);
    // The new elements move on past the loaded ids, in the order saved.
    EXPECT_EQ(one->getUID(), QStringLiteral("AutoID:1"));
    EXPECT_EQ(b->getUID(), QStringLiteral("AutoID:2"));
    EXPECT_EQ(three->getUID(), QStringLiteral("AutoID:3"));
    EXPECT_EQ(c->getUID(), QStringLiteral("AutoID:4"));
    EXPECT_TRUE(first.contains("[AutoID:1]\r\ntypeID=Test Node\r\nvalue=7\r\n")) << first.constData();
    EXPECT_TRUE(first.contains("[AutoID:2]\r\ntypeID=Test Node\r\nvalue=8\r\n")) << first.constData();
    EXPECT_TRUE(first.contains("[AutoID:3]\r\ntypeID=Test Node\r\nvalue=9\r\n")) << first.constData();
    EXPECT_TRUE(first.contains("[AutoID:4]\r\ntypeID=Test Node\r\nvalue=10\r\n")) << first.constData();

    // Kept by the next saves: the same file. An element that leaves the
    // plan and comes back keeps its id; one added meanwhile takes a new one.
    EXPECT_EQ(savedPlan(factory, doc), first);
    doc->Items = {node(one), node(three), d};
    savedPlan(factory, doc);
    EXPECT_EQ(d->getUID(), QStringLiteral("AutoID:5"));
    doc->Items = {node(one), b, node(three), c};
    EXPECT_EQ(savedPlan(factory, doc), first);

    // Another plan's save gives the element an id of that plan.
    TEntityTestFactory other;
    Plan otherPlan("[AutoID:1]\ntypeID=Test Node\n");
    ASSERT_NE(other.loadObject(QStringLiteral("AutoID:1"), *otherPlan.media, nullptr), nullptr);
    auto *otherDoc = other.objects().make<TEntityTestDocument>();
    otherDoc->Items = {d};
    savedPlan(other, otherDoc);
    EXPECT_EQ(d->getUID(), QStringLiteral("AutoID:2"));
    // So does the factory's next plan.
    factory.Flush();
    doc->Items = {c};
    savedPlan(factory, doc);
    EXPECT_EQ(c->getUID(), QStringLiteral("AutoID:1"));
}

// The name, the tags and the automatic id share no storage: each keeps its
// value whatever the others do, through the accessors and the published
// properties alike.
TEST(GanttObject, NameTagsAndAutomaticIdKeepTheirOwnValues)
{
    const QString names[] = {QString(), QStringLiteral("Task"), QString(), QStringLiteral("\u00c4rger"),
                             QStringLiteral("")};
    TEntityTestNode n;
    int i = 0;
    for (const QString &value : names) {
        SCOPED_TRACE(value.toStdString());
        n.setName(value);
        n.setTag(++i);
        n.PMXTag = -i;
        EXPECT_EQ(n.getName(), value);
        EXPECT_EQ(GetStrProp(n, QStringLiteral("Name")), value);
        EXPECT_EQ(n.getTag(), i);
        EXPECT_EQ(GetOrdProp(n, QStringLiteral("Tag")), i);
        EXPECT_EQ(n.PMXTag, -i);
    }
    SetStrProp(n, QStringLiteral("Name"), QStringLiteral("by property"));
    SetOrdProp(n, QStringLiteral("Tag"), 77);
    EXPECT_EQ(n.getName(), QStringLiteral("by property"));
    EXPECT_EQ(n.getTag(), 77);

    // A save gives the automatic id; the name stays, and a later name
    // leaves the id alone.
    TEntityTestFactory factory;
    auto *doc = factory.objects().make<TEntityTestDocument>();
    auto *a = factory.objects().make<TEntityTestNode>();
    auto *b = factory.objects().make<TEntityTestNode>();
    b->setName(QStringLiteral("named"));
    doc->Items = {a, b};
    Plan out;
    out.media->beginSave();
    factory.saveObject(QStringLiteral("root"), *out.media, doc);
    out.media->flush();
    EXPECT_EQ(a->getUID(), QStringLiteral("AutoID:1"));
    EXPECT_EQ(b->getUID(), QStringLiteral("AutoID:2"));
    EXPECT_TRUE(a->getName().isEmpty());
    EXPECT_EQ(b->getName(), QStringLiteral("named"));
    a->setName(QStringLiteral("later"));
    b->setName(QString());
    EXPECT_EQ(a->getUID(), QStringLiteral("AutoID:1"));
    EXPECT_EQ(b->getUID(), QStringLiteral("AutoID:2"));
    EXPECT_EQ(a->getName(), QStringLiteral("later"));
    EXPECT_TRUE(b->getName().isEmpty());
}

TEST(GanttObject, DrawersAndDocumentRoot)
{
    TEntityTestNode n;
    EXPECT_EQ(n.getDrawer(vtPertGraph), n.getDrawer(vtGanttGraph)); // no PERT drawer: the Gantt one
    auto pert = std::make_unique<TPMXDrawer>(&n);
    TPMXDrawer *pertRaw = pert.get();
    n.setDrawerPert(std::move(pert));
    EXPECT_EQ(n.getDrawer(vtPertGraph), pertRaw);
    TPMXDrawer *d = n.getDrawer(vtGanttGraph);
    EXPECT_EQ(d->getRect(), TRect(0, 0, 0, 0));
    EXPECT_EQ(d->locateObject(1, 1), nullptr);
    EXPECT_FALSE(d->supportsHighlighting());
    d->setHighlighted(true);
    EXPECT_TRUE(d->isHighLighted());

    // Root: found through the parents, cached, never cleared.
    TEntityTestDocument doc, other;
    TEntityTestNode mid, leaf;
    mid.setParent(&doc);
    leaf.setParent(&mid);
    EXPECT_EQ(leaf.GetDocumentSetup(), &doc);
    mid.setParent(&other);
    EXPECT_EQ(leaf.GetDocumentSetup(), &doc);
    EXPECT_EQ(doc.GetDocumentSetup(), &doc);

    TEntityTestNode orphan, child;
    child.setParent(&orphan);
    EXPECT_THROW(child.GetDocumentSetup(), EInvalidCast);
}

namespace {

// Tells a log its number when it is freed.
class TOrderedElement : public TPMXGanttObject {
public:
    TOrderedElement(int number, std::vector<int> &log) : FNumber(number), FLog(log) {}
    ~TOrderedElement() override { FLog.push_back(FNumber); }

private:
    int FNumber;
    std::vector<int> &FLog;
};

} // namespace

// A store holds its elements in blocks (a small first one, then large
// ones): every element is freed once, the last adopted first, whatever the
// counts on either side of a block's end, also after one store took the
// other's.
TEST(ObjectStore, FreesEveryElementOnceLastAdoptedFirst)
{
    const struct {
        int own, taken;
    } cases[] = {{0, 0}, {1, 0}, {64, 0}, {65, 0}, {4160, 0}, {4161, 1}, {63, 2}, {64, 4097}, {5000, 3000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " + " << c.taken);
        std::vector<int> log;
        {
            TPMXObjectStore store;
            for (int i = 0; i < c.own; ++i)
                store.make<TOrderedElement>(i, log);
            {
                TPMXObjectStore other;
                for (int i = 0; i < c.taken; ++i)
                    other.make<TOrderedElement>(c.own + i, log);
                store.adoptAll(other);
                EXPECT_EQ(other.count(), 0u);
            }
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(store.count(), std::size_t(c.own + c.taken));
            EXPECT_EQ(store.adopt(std::unique_ptr<TOrderedElement>()), nullptr);
            EXPECT_EQ(store.count(), std::size_t(c.own + c.taken));
        }
        std::vector<int> expected(std::size_t(c.own + c.taken));
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = int(expected.size() - 1 - i);
        EXPECT_EQ(log, expected);
    }
}

TEST(GanttObject, EditorsComeFromTheEditorsRegistry)
{
    struct NonModalEditor : TPMXDummyEditor {
        bool IsModal() override { return false; }
    };
    TEntityTestNode n;
    TEntityTestDocument d;
    // Nothing registered: the do-nothing editor, modal.
    EXPECT_TRUE(n.CreateEditor()->IsModal());
    EXPECT_TRUE(d.CreateEditor()->IsModal());
    // An editor registered for exactly the document's class.
    EditorsRegistry().RegisterEditor(&TEntityTestDocument::staticClassInfo(), [] {
        return std::unique_ptr<TPMXObjectEditor>(std::make_unique<NonModalEditor>());
    });
    EXPECT_TRUE(n.CreateEditor()->IsModal());
    EXPECT_FALSE(d.CreateEditor()->IsModal());
    EditorsRegistry().UnregisterEditor(&TEntityTestDocument::staticClassInfo());
    EXPECT_TRUE(d.CreateEditor()->IsModal());
}

// ---------------------------------------------------------------------------
// Saving

TEST(Saving, RoundTripOfAGraphMadeAtRunTime)
{
    ScopedMessageRecorder rec;
    TPMXObjectStore store;
    auto *doc = store.make<TEntityTestDocument>();
    auto *a = store.make<TEntityTestNode>();
    auto *b = store.make<TEntityTestNode>();
    auto *c = store.make<TEntityTestNode>();
    a->Value = -12;
    a->Caption = QStringLiteral("first line\r\nsecond line\nthird");
    a->Ratio = 2.5;
    a->Flag = true;
    a->Color = clGray;
    a->Child = c;
    a->Children = {b};
    b->Caption = QStringLiteral("  spaced = text ; not a comment");
    b->Color = TColor(0x00123456);
    doc->Items = {a, b, nullptr};

    Plan plan;
    TPMXEntityFactory saver{pmxPlanKinds()};
    plan.media->beginSave();
    saver.saveObject(QStringLiteral("root"), *plan.media, doc);
    plan.media->flush();

    // Lists name the items' ids; empty lists are written too.
    TIniFile ini(plan.path);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("root"), QStringLiteral("items#count"), -1), 2);
    EXPECT_EQ(ini.ReadString(QStringLiteral("root"), QStringLiteral("items#0"), QString()), a->getUID());
    EXPECT_EQ(ini.ReadString(c->getUID(), QStringLiteral("children#count"), QString()), QStringLiteral("0"));
    // A multi-line text stays on one line of the file.
    QFile raw(plan.path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().contains("caption=first line_NEXTLINESEPARATORCR_second line_NEXTLINESEPARATORLF_third\r\n"));

    plan.reopen();
    TEntityTestFactory loader;
    auto *doc2 = dynamic_cast<TEntityTestDocument *>(loader.loadObject(QStringLiteral("root"), *plan.media, nullptr));
    ASSERT_NE(doc2, nullptr);
    ASSERT_EQ(doc2->Items.size(), 2u);
    TEntityTestNode *a2 = doc2->Items[0], *b2 = doc2->Items[1];
    ASSERT_TRUE(a2 && b2);
    EXPECT_EQ(a2->Value, -12);
    // Line breaks come back as they were.
    EXPECT_EQ(a2->Caption, QStringLiteral("first line\r\nsecond line\nthird"));
    EXPECT_EQ(a2->Ratio, 2.5);
    EXPECT_TRUE(a2->Flag);
    EXPECT_EQ(a2->Color, clGray);
    ASSERT_NE(a2->Child, nullptr);
    ASSERT_EQ(a2->Children.size(), 1u);
    EXPECT_EQ(a2->Children[0], b2); // still one shared instance
    EXPECT_EQ(b2->Caption, b->Caption);
    EXPECT_EQ(b2->Color, TColor(0x00123456));
    EXPECT_EQ(a2->getUID(), a->getUID());
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->describe();
}

TEST(Saving, SharedElementsAreSavedOncePerSave)
{
    // Each level lists the next one twice: without care a save would visit
    // the last level 2^20 times.
    TPMXObjectStore store;
    std::vector<TEntityTestNode *> levels;
    for (int i = 0; i < 21; ++i)
        levels.push_back(store.make<TEntityTestNode>());
    for (int i = 0; i < 20; ++i)
        levels[std::size_t(i)]->Children = {levels[std::size_t(i) + 1], levels[std::size_t(i) + 1]};
    TPMXDummyMedia media{QString()};
    TPMXEntityFactory f{pmxPlanKinds()};
    TEntityTestNode::saveCount = 0;
    f.saveObject(QStringLiteral("top"), media, levels[0]);
    EXPECT_EQ(TEntityTestNode::saveCount, 21);
    // The next save writes everything again.
    f.saveObject(QStringLiteral("top"), media, levels[0]);
    EXPECT_EQ(TEntityTestNode::saveCount, 42);
}

namespace {

// A node that also saves an element it refers to, through the factory (as a
// connection saves its bars).
class TReferringNode : public TEntityTestNode {
public:
    TEntityTestNode *Ref = nullptr;
    void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) override
    {
        TEntityTestNode::doSave(objID, ds, factory);
        const QString id = Ref->getUID();
        ds.setStrProperty(objID, QStringLiteral("ref"), id);
        factory.saveObject(id, ds, Ref);
    }
};

} // namespace

TEST(Saving, AReferenceToAnElementAListSavedDoesNotSaveItAgain)
{
    TPMXObjectStore store;
    auto *top = store.make<TEntityTestNode>();
    auto *listed = store.make<TEntityTestNode>();
    auto *unlisted = store.make<TEntityTestNode>();
    auto *toListed = store.make<TReferringNode>();
    auto *toUnlisted = store.make<TReferringNode>();
    toListed->Ref = listed;
    toUnlisted->Ref = unlisted;
    top->Children = {listed, toListed, toUnlisted};
    TPMXDummyMedia media{QString()};
    TPMXEntityFactory f{pmxPlanKinds()};
    TEntityTestNode::saveCount = 0;
    f.saveObject(QStringLiteral("top"), media, top);
    // top, the three listed ones, and the element only a reference names.
    EXPECT_EQ(TEntityTestNode::saveCount, 5);
    // Outside a save, saveObject always saves.
    f.saveObject(listed->getUID(), media, listed);
    EXPECT_EQ(TEntityTestNode::saveCount, 6);
}

TEST(Saving, ManySharedElementsAreEachSavedOnce)
{
    // Enough elements that the record of saved ones grows several times;
    // every one is listed twice and named by a reference once more.
    constexpr int kLeaves = 5000;
    TPMXObjectStore store;
    auto *top = store.make<TEntityTestNode>();
    std::vector<TEntityTestNode *> leaves;
    for (int i = 0; i < kLeaves; ++i)
        leaves.push_back(store.make<TEntityTestNode>());
    std::vector<TReferringNode *> referring;
    for (int i = 0; i < kLeaves; i += 7) {
        auto *r = store.make<TReferringNode>();
        r->Ref = leaves[std::size_t(kLeaves - 1 - i)];
        referring.push_back(r);
    }
    top->Children.assign(leaves.begin(), leaves.end());
    top->Children.insert(top->Children.end(), referring.begin(), referring.end());
    top->Children.insert(top->Children.end(), leaves.begin(), leaves.end());
    TPMXDummyMedia media{QString()};
    TPMXEntityFactory f{pmxPlanKinds()};
    TEntityTestNode::saveCount = 0;
    f.saveObject(QStringLiteral("top"), media, top);
    EXPECT_EQ(TEntityTestNode::saveCount, 1 + kLeaves + int(referring.size()));
    // The record is gone with the save: the next one writes everything again.
    f.saveObject(QStringLiteral("top"), media, top);
    EXPECT_EQ(TEntityTestNode::saveCount, 2 * (1 + kLeaves + int(referring.size())));
}

// ---------------------------------------------------------------------------
// Published properties

namespace {

enum TTestMode { tmOne, tmTwo, tmThree };

class TTestFont : public TPMXPublishedObject {
    PMX_CLASS(TTestFont)
public:
    int Size = 8;
    QString FaceName = QStringLiteral("Arial");
};

class TTestStyled : public TEntityTestNode {
    PMX_CLASS(TTestStyled)
public:
    TTestFont *getFont() const { return const_cast<TTestFont *>(&FFont); }
    TTestMode Mode = tmOne;
    int setCalls = 0;
    void setValueCounted(int v)
    {
        ++setCalls;
        Value = v * 10;
    }
    double getComputed() const { return Ratio * 2; }

private:
    TTestFont FFont;
};

} // namespace

PMX_PUBLISHED(TTestFont, TPMXPublishedObject, pmxProperty("Size", &TTestFont::Size, &TTestFont::Size),
              pmxProperty("FaceName", &TTestFont::FaceName, &TTestFont::FaceName))

PMX_PUBLISHED(TTestStyled, TEntityTestNode,
              pmxProperty("Font", &TTestStyled::getFont).subObject(),
              pmxProperty("Mode", &TTestStyled::Mode, &TTestStyled::Mode)
                  .withEnumNames({QStringLiteral("tmOne"), QStringLiteral("tmTwo"), QStringLiteral("tmThree")}),
              pmxProperty("value", &TTestStyled::getValue, &TTestStyled::setValueCounted),
              pmxProperty("Computed", &TTestStyled::getComputed))

TEST(Published, PropertiesAreListedSortedWithTheirKinds)
{
    TTestStyled s;
    QStringList names;
    QList<TTypeKind> kinds;
    for (const TPMXPropInfo *p : GetPropList(s)) {
        names << p->Name;
        kinds << p->Kind;
    }
    EXPECT_EQ(names, (QStringList{"Caption", "Child", "Color", "Computed", "Flag", "Font", "Mode", "Name", "Ratio",
                                  "Tag", "value"}));
    EXPECT_EQ(kinds, (QList<TTypeKind>{tkString, tkClass, tkInteger, tkFloat, tkEnumeration, tkClass, tkEnumeration,
                                       tkString, tkFloat, tkInteger, tkInteger}));
    EXPECT_EQ(s.ClassName(), QStringLiteral("TTestStyled"));
    EXPECT_TRUE(s.InheritsFrom(TPMXGanttObject::staticClassInfo()));
    EXPECT_FALSE(TEntityTestNode().InheritsFrom(TTestStyled::staticClassInfo()));
    EXPECT_EQ(GetPropInfo(s, QStringLiteral("child"))->PropClass(), &TEntityTestNode::staticClassInfo());
    EXPECT_EQ(GetEnumName(*GetPropInfo(s, QStringLiteral("Mode")), 2), QStringLiteral("tmThree"));
    EXPECT_EQ(GetEnumName(*GetPropInfo(s, QStringLiteral("Flag")), 1), QStringLiteral("True"));
}

TEST(Published, ReadAndWriteByName)
{
    TTestStyled s;
    TEntityTestNode other;
    SetOrdProp(s, QStringLiteral("VALUE"), 4); // redeclared: the derived setter
    EXPECT_EQ(s.Value, 40);
    EXPECT_EQ(GetOrdProp(s, QStringLiteral("value")), 40);
    SetStrProp(s, QStringLiteral("caption"), QStringLiteral("x"));
    SetFloatProp(s, QStringLiteral("Ratio"), 1.25);
    SetOrdProp(s, QStringLiteral("Flag"), 1);
    SetOrdProp(s, QStringLiteral("Mode"), tmTwo);
    SetObjectProp(s, QStringLiteral("Child"), &other);
    EXPECT_EQ(s.Caption, QStringLiteral("x"));
    EXPECT_TRUE(s.Flag);
    EXPECT_EQ(s.Mode, tmTwo);
    EXPECT_EQ(s.Child, &other);
    EXPECT_EQ(GetFloatProp(s, QStringLiteral("Computed")), 2.5);
    EXPECT_EQ(GetObjectProp(s, QStringLiteral("Font")), s.getFont());

    TTestFont notANode;
    EXPECT_THROW(SetObjectProp(s, QStringLiteral("Child"), &notANode), EPropertyError);
    EXPECT_THROW(SetFloatProp(s, QStringLiteral("Computed"), 1.0), EPropertyError);
    EXPECT_THROW(GetOrdProp(s, QStringLiteral("nope")), EPropertyError);
    EXPECT_THROW(SetStrProp(s, QStringLiteral("Value"), QStringLiteral("1")), EPropertyError);
    EXPECT_EQ(s.Child, &other);
}

TEST(Published, SnapshotsRestoreThePublishedState)
{
    TTestStyled s;
    TEntityTestNode other;
    s.Caption = QStringLiteral("before");
    s.Value = 30;
    s.getFont()->Size = 10;
    const TPMXPropertySnapshot before = TPMXPropertySnapshot::Write(s);

    s.Caption = QStringLiteral("after");
    s.Child = &other;
    s.Mode = tmThree;
    s.getFont()->Size = 14;
    s.getFont()->FaceName = QStringLiteral("Tahoma");
    s.setName(QStringLiteral("bar1"));
    const TPMXPropertySnapshot after = TPMXPropertySnapshot::Write(s);
    EXPECT_FALSE(before == after);

    before.Read(s);
    EXPECT_EQ(s.Caption, QStringLiteral("before"));
    EXPECT_EQ(s.Child, nullptr);
    EXPECT_EQ(s.Mode, tmOne);
    EXPECT_EQ(s.getFont()->Size, 10);
    EXPECT_EQ(s.getFont()->FaceName, QStringLiteral("Arial"));
    EXPECT_EQ(s.getName(), QString());
    // Restoring goes through the setters (this one stores ten times the value).
    EXPECT_EQ(s.Value, 30 * 10);
    after.Read(s);
    EXPECT_EQ(s.Child, &other);
    EXPECT_EQ(s.getFont()->FaceName, QStringLiteral("Tahoma"));
    EXPECT_TRUE(TPMXPropertySnapshot::Write(s).Entries().size() == after.Entries().size());
}
