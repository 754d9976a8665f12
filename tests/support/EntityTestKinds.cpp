/*
 * Saves and loads two small element kinds through the same media and factory interfaces as real
 * ones. Each doSave writes a typeID text, and createPersistence maps that text to the class whose
 * doLoad rebuilds the element, so the two spellings must stay equal. A node's links are stored as
 * references to other sections, which makes saving and loading recursive. Static counters track
 * constructions, destructions and node saves across the whole process; nothing here resets them,
 * so a test should compare against a value it noted or set beforehand.
 */
#include "EntityTestKinds.h"

using namespace tarveno;

int TEntityTestNode::liveCount = 0;
int TEntityTestNode::saveCount = 0;
int TEntityTestDocument::liveCount = 0;

// Value and Child go through their accessors, while the other properties name the same data member
// for reading and for writing. Children is not published, so code that walks the published
// properties does not meet the list.
PMX_PUBLISHED(TEntityTestNode, TPMXGanttObject,
              pmxProperty("Value", &TEntityTestNode::getValue, &TEntityTestNode::setValue),
              pmxProperty("Caption", &TEntityTestNode::Caption, &TEntityTestNode::Caption),
              pmxProperty("Ratio", &TEntityTestNode::Ratio, &TEntityTestNode::Ratio),
              pmxProperty("Flag", &TEntityTestNode::Flag, &TEntityTestNode::Flag),
              pmxProperty("Color", &TEntityTestNode::Color, &TEntityTestNode::Color),
              pmxProperty("Child", &TEntityTestNode::getChild, &TEntityTestNode::setChild))

PMX_PUBLISHED(TEntityTestDocument, TPMXDocumentSetup)

TEntityTestNode::TEntityTestNode()
{
    ++liveCount;
    setDrawer(std::make_unique<TPMXDrawer>(this));
}

TEntityTestNode::~TEntityTestNode()
{
    // Only the count changes here: Child and Children are plain pointers that this destructor does
    // not delete.
    --liveCount;
}

void TEntityTestNode::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    // Nested nodes count too: saving a node that has one child and no list adds 2.
    ++saveCount;
    ds.setStrProperty(objID, QStringLiteral("typeID"), QStringLiteral("Test Node"));
    ds.setIntProperty(objID, QStringLiteral("value"), Value);
    ds.setStrProperty(objID, QStringLiteral("caption"), Caption);
    ds.setRealProperty(objID, QStringLiteral("ratio"), Ratio);
    ds.setBoolProperty(objID, QStringLiteral("flag"), Flag);
    ds.setColorProperty(objID, QStringLiteral("color"), Color);
    // The child gets a section of its own, named by its UID, and the parent keeps that name under
    // "child". The child is saved by a direct call, so a chain of Child pointers must end and not
    // lead back to an earlier node.
    if (Child) {
        const QString id = Child->getUID();
        ds.setStrProperty(objID, QStringLiteral("child"), id);
        Child->doSave(id, ds, factory);
    }
    factory.saveObjectList(objID, QStringLiteral("children"), ds, Children);
}

std::unique_ptr<TPMXGanttObject> TEntityTestNodePersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                    TPMXEntityFactory &factory)
{
    auto node = std::make_unique<TEntityTestNode>();
    node->Value = ds.readInt(objID, QStringLiteral("value"), 0);
    node->Caption = ds.readStr(objID, QStringLiteral("caption"), QString());
    node->Ratio = ds.readReal(objID, QStringLiteral("ratio"), 0.0);
    node->Flag = ds.readBool(objID, QStringLiteral("flag"), false);
    node->Color = ds.readColor(objID, QStringLiteral("color"), clBlack);
    QString child;
    // The text read into child serves just as a test that the key exists; loadChildAs is given the
    // key name, not this value.
    if (ds.getStrProperty(objID, QStringLiteral("child"), QString(), child))
        node->Child = loadChildAs<TEntityTestNode>(QStringLiteral("child"), ds, factory, node.get());
    node->Children = factory.loadObjectListAs<TEntityTestNode>(objID, QStringLiteral("children"), ds, node.get());
    // Thrown after the children are in place, so a test can check the clean-up of a partly loaded
    // tree. The unique_ptr frees the node itself while the exception leaves the function.
    if (ds.readBool(objID, QStringLiteral("fail"), false))
        throw Exception(QStringLiteral("Test Node %1 fails").arg(objID));
    return node;
}

TEntityTestDocument::TEntityTestDocument()
{
    ++liveCount;
}

TEntityTestDocument::~TEntityTestDocument()
{
    --liveCount;
}

void TEntityTestDocument::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), QStringLiteral("Test Document"));
    factory.saveObjectList(objID, QStringLiteral("items"), ds, Items);
}

std::unique_ptr<TPMXGanttObject> TEntityTestDocumentPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                        TPMXEntityFactory &factory)
{
    auto doc = std::make_unique<TEntityTestDocument>();
    // The document is handed over as the parent of its nodes, so it has to exist before they are
    // loaded.
    doc->Items = factory.loadObjectListAs<TEntityTestNode>(objID, QStringLiteral("items"), ds, doc.get());
    return doc;
}

// The two test ids are compared first, and any other id falls through to the base factory, so
// plans may mix test kinds with real ones.
std::unique_ptr<TPMXPersistence> TEntityTestFactory::createPersistence(const QString &typeID)
{
    if (typeID == QLatin1String("Test Node"))
        return std::make_unique<TEntityTestNodePersistence>();
    if (typeID == QLatin1String("Test Document"))
        return std::make_unique<TEntityTestDocumentPersistence>();
    return TPMXEntityFactory::createPersistence(typeID);
}
