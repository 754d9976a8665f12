/*
 * Implements the element base, the one-word slots that hold its drawers and persistence object,
 * the loading steps persistence classes share, the store that owns elements and the type-id index.
 * A slot holds an address or a mark that the const getters turn into an object on first use, so
 * reading an element may allocate and change it. TPMXPersistence::load builds an element and aims
 * its drawer; setPersistence may then shrink the persistence object to a number, from which
 * getUID, hasUID and getPersistence work.
 */
#include "pmxGanttEntities.h"

#include "pmxObjectEditor.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "Conversions.h"
#include "Dialogs.h"
#include "pmxCommon.h"

using namespace tarveno;

// ---------------------------------------------------------------------------

namespace {

qint64 addressOf(const TPMXGanttObject *o)
{
    return qint64(reinterpret_cast<std::intptr_t>(o));
}

} // namespace

// ---------------------------------------------------------------------------
// TPMXGanttObject

PMX_PUBLISHED(TPMXGanttObject, TPMXPublishedObject,
              pmxProperty("Name", &TPMXGanttObject::getName, &TPMXGanttObject::setName),
              pmxProperty("Tag", &TPMXGanttObject::getTag, &TPMXGanttObject::setTag))

struct TPMXGanttObject::Extras {
    PMX_SMALL_BLOCKS
    QString name;
    // The automatic id and the id space (TPMXEntityFactory) that handed it
    // out.
    QString autoId;
    std::uint32_t autoIdSpace = 0;
};

TPMXGanttObject::TPMXGanttObject() = default;
TPMXGanttObject::~TPMXGanttObject() = default;

TPMXGanttObject::Extras &TPMXGanttObject::extras() const
{
    if (!FExtras)
        FExtras = std::make_unique<Extras>();
    return *FExtras;
}

const QString &TPMXGanttObject::getName() const
{
    static const QString none;
    return FExtras ? FExtras->name : none;
}

void TPMXGanttObject::setName(const QString &value)
{
    // Clearing the name of an element without Extras allocates nothing; once Extras exists, an
    // empty value must still be written to erase the old name.
    if (FExtras || !value.isEmpty())
        extras().name = value;
}

TPMXDrawerSlot::~TPMXDrawerSlot()
{
    delete get();
}

void TPMXDrawerSlot::reset(std::unique_ptr<TPMXDrawer> d) noexcept
{
    delete get();
    // Writing the address also ends a due mark. An empty `d` leaves 0, which means no drawer, not
    // one to be made later.
    FBits = reinterpret_cast<std::uintptr_t>(d.release());
}

void TPMXDrawerSlot::setDue() noexcept
{
    delete get();
    FBits = kDue;
}

TPMXDrawer *TPMXGanttObject::getDrawer(TPMXViewType drawerType) const
{
    if (drawerType == vtPertGraph) {
        // The reset ends the due state even if newDrawer answers none: the bits go from 1 to 0, so
        // the kind is asked once for each setDue, and drawerMade is told nullptr. An empty PERT
        // slot then falls through to the Gantt drawer, which may itself be made now.
        if (FDrawerPert.due()) {
            FDrawerPert.reset(newDrawer(vtPertGraph));
            drawerMade(vtPertGraph, FDrawerPert.get());
        }
        if (FDrawerPert)
            return FDrawerPert.get();
    }
    if (FDrawer.due()) {
        FDrawer.reset(newDrawer(vtGanttGraph));
        drawerMade(vtGanttGraph, FDrawer.get());
    }
    return FDrawer.get();
}

void TPMXGanttObject::setDrawerWhenWanted(TPMXViewType view)
{
    (view == vtPertGraph ? FDrawerPert : FDrawer).setDue();
}

TPMXPersistenceSlot::~TPMXPersistenceSlot()
{
    delete object();
}

void TPMXPersistenceSlot::reset(std::unique_ptr<TPMXPersistence> p) noexcept
{
    delete object();
    FBits = reinterpret_cast<std::uintptr_t>(p.release());
}

void TPMXPersistenceSlot::keepNumber(std::uint64_t n) noexcept
{
    delete object();
    // The low bit marks a number, which works because object addresses are even. For n = 5 the
    // slot holds 11, and number() gives 11 >> 1 = 5. The shift loses the top bit of n.
    FBits = (std::uintptr_t(n) << 1) | 1;
}

TPMXPersistence *TPMXGanttObject::getPersistence() const
{
    if (persistence.keepsNumber()) {
        // ownPersistence must answer an object here: a number is kept only after isOwnPersistence
        // said yes, so a kind has to override both together. The number is read before the reset,
        // which replaces it with the object for good.
        std::unique_ptr<TPMXPersistence> p = ownPersistence();
        p->setID(TPMXEntityFactory::automaticIdText(qint64(persistence.number())));
        persistence.reset(std::move(p));
    }
    return persistence.object();
}

void TPMXGanttObject::doSave(const QString &, IPMXMedia &, TPMXEntityFactory &) {}

std::unique_ptr<TPMXObjectEditorIntf> TPMXGanttObject::CreateEditor() const
{
    if (TClassPMXObjectEditor cls = EditorsRegistry().GetEditorClass(&getClassInfo()))
        if (auto editor = cls())
            return editor;
    return DefaultEditor();
}

std::unique_ptr<TPMXObjectEditorIntf> TPMXGanttObject::DefaultEditor() const
{
    return std::make_unique<TPMXDummyEditor>();
}

void TPMXGanttObject::setParent(TPMXGanttObject *Value)
{
    FParent = Value;
}

QString TPMXGanttObject::getUID() const
{
    if (persistence.keepsNumber())
        return TPMXEntityFactory::automaticIdText(qint64(persistence.number()));
    const TPMXPersistence *p = persistence.object();
    if (p && !p->objectId().isEmpty())
        return p->objectId().toString();
    // Only a save knows the plan the id must be unique in.
    TPMXEntityFactory *f = TPMXEntityFactory::savingOnThisThread();
    // Outside a save any kept id will do. Within one it must belong to the saving factory's id
    // space: an id kept from space 3 is passed over when the factory is at 4, and the block below
    // replaces it.
    if (FExtras && !FExtras->autoId.isEmpty() && (!f || f->FIdSpace == FExtras->autoIdSpace))
        return FExtras->autoId;
    if (f) {
        Extras &e = extras();
        e.autoId = f->automaticId();
        e.autoIdSpace = f->FIdSpace;
        return e.autoId;
    }
    return TPMXEntityFactory::automaticIdText(addressOf(this));
}

bool TPMXGanttObject::hasUID(const QString &id) const
{
    if (persistence.keepsNumber()) {
        std::uint64_t n = 0;
        return TPMXObjectId::numberOf(id, n) && n == persistence.number();
    }
    const TPMXPersistence *p = persistence.object();
    if (p && !p->objectId().isEmpty())
        return p->objectId().equals(id);
    // During a save this comparison can itself hand out an automatic id and fix it to the element,
    // as getUID does.
    return getUID() == id;
}

TPMXDocumentSetup *TPMXGanttObject::GetDocumentSetup()
{
    if (FRoot)
        return FRoot;
    TPMXDocumentSetup *doc = pmxTopDocument(this);
    if (!doc)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    // Only success is kept, so an element asked before it joins a plan is walked again the next
    // time.
    FRoot = doc;
    return doc;
}

TPMXDocumentSetup *pmxTopDocument(const TPMXGanttObject *element)
{
    if (!element)
        return nullptr;
    auto *top = const_cast<TPMXGanttObject *>(element);
    // A parent chain is a tree path; the bound only keeps a broken chain
    // (a cycle) from hanging.
    std::size_t steps = 0;
    while (top->Parent()) {
        top = top->Parent();
        if (++steps > 10000000)
            return nullptr;
    }
    return top->asDocument();
}

TPMXRowOrder::~TPMXRowOrder() = default;

TPMXDocumentSetup *pmxDocumentOf(TPMXGanttObject *element)
{
    if (!element)
        return nullptr;
    try {
        return element->GetDocumentSetup();
    } catch (const EInvalidCast &) {
        return nullptr;
    }
}

IPMXDocumentEvents &pmxEventsOf(TPMXDocumentSetup *doc)
{
    static IPMXDocumentEvents none;  // stateless: every method is empty
    if (doc)
        return doc->events();
    return none;
}

void TPMXGanttObject::setDrawer(std::unique_ptr<TPMXDrawer> drawer)
{
    FDrawer.reset(std::move(drawer));
}

void TPMXGanttObject::setDrawerPert(std::unique_ptr<TPMXDrawer> drawer)
{
    FDrawerPert.reset(std::move(drawer));
}

// When only the number is kept, the object passed in is freed on return, so a caller must not go
// on using its pointer. An object of another class, or with an id that is not numbered, is held
// whole.
void TPMXGanttObject::setPersistence(std::unique_ptr<TPMXPersistence> value)
{
    // Numbers of 2^63 and above have no room in the slot (the ids keep
    // numbers below 2^62).
    if (value && value->objectId().isNumbered() && isOwnPersistence(*value))
        persistence.keepNumber(value->objectId().number());
    else
        persistence.reset(std::move(value));
}

// ---------------------------------------------------------------------------
// TPMXDrawer

TPMXDrawer::TPMXDrawer() = default;
TPMXDrawer::TPMXDrawer(TPMXGanttObject *Target) : target(Target) {}
TPMXDrawer::~TPMXDrawer() = default;

TRect TPMXDrawer::getRect()
{
    return TRect(0, 0, 0, 0);
}

bool TPMXDrawer::Draw(TPMXVisualContext &)
{
    return false;
}

TPMXGanttObject *TPMXDrawer::locateObject(int, int)
{
    return nullptr;
}

int TPMXDrawer::getHeight()
{
    return 0;
}

void TPMXDrawer::setHighlighted(bool highlighted)
{
    highlightedMode = highlighted;
}

bool TPMXDrawer::supportsHighlighting()
{
    return false;
}

// ---------------------------------------------------------------------------
// TPMXPersistence

TPMXPersistence::TPMXPersistence() = default;
TPMXPersistence::~TPMXPersistence() = default;

std::unique_ptr<TPMXGanttObject> TPMXPersistence::load(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    // Set before doLoad, since loadChild falls back to ID when the factory has no id text for this
    // object.
    ID = TPMXObjectId(objID);
    std::unique_ptr<TPMXGanttObject> obj = doLoad(objID, ds, factory);
    aimDrawer(obj.get());
    return obj;
}

// drawerDue is asked first because getDrawer would make a waiting drawer at once and undo the
// delay.
void TPMXPersistence::aimDrawer(TPMXGanttObject *element)
{
    // A drawer not made yet will target the element.
    if (element && !element->drawerDue(vtGanttGraph))
        if (TPMXDrawer *d = element->getDrawer(vtGanttGraph))
            d->target = element;
}

bool TPMXPersistence::doSave(const QString &, IPMXMedia &)
{
    return false;
}

TPMXGanttObject *TPMXPersistence::loadChild(const QString &name, IPMXMedia &ds, TPMXEntityFactory &factory,
                                            TPMXGanttObject *parent)
{
    static const QString missing = QStringLiteral("Missing");
    // While the factory loads the element, the section's name is at hand.
    QString own;
    // `section` points either at the factory's text or at `own`, which is declared outside the
    // branch so that it lives as long as the pointer.
    const QString *section = factory.loadingIdOf(this);
    if (!section) {
        own = ID.toString();
        section = &own;
    }
    QAnyStringView view;
    // The view spares a string. When it is not to be had, or reads "Missing", the slower read
    // below decides, with "Missing" as its default; a key that stores that very word therefore
    // counts as absent.
    if (ds.viewStrProperty(*section, name, view) && !QAnyStringView::equal(view, missing))
        return factory.loadReferencedObject(view, ds, parent);
    QString value;
    ds.getStrProperty(*section, name, missing, value);
    if (value == missing) {
        addlog(QStringLiteral("Unable to locate child object named: \"") + name + QStringLiteral("\". Parent name = \"") +
                   *section + QStringLiteral("\""),
               false);
        return nullptr;
    }
    return factory.loadObject(value, ds, parent);
}

bool TPMXPersistence::save(IPMXMedia &ds)
{
    const QString id = ID.toString();
    // Written before doSave and whatever that answers: with the base doSave, save answers false
    // although the type id is stored.
    ds.setStrProperty(id, QStringLiteral("typeID"), getTypeID());
    return doSave(id, ds);
}

// ---------------------------------------------------------------------------
// TPMXObjectStore

TPMXObjectStore::TPMXObjectStore() = default;

TPMXObjectStore::~TPMXObjectStore()
{
    clear();
}

TPMXGanttObject *&TPMXObjectStore::at(std::size_t i) const
{
    // The caller keeps `i` within the blocks made; nothing checks it. Index 70 less 64 is 6: block
    // 1, place 6. Index 5000 less 64 is 4936: block 2, place 840.
    if (i < kFirstBlock)
        return FBlocks[0][i];
    i -= kFirstBlock;
    return FBlocks[1 + i / kBlock][i % kBlock];
}

void TPMXObjectStore::add(TPMXGanttObject *obj)
{
    // No blocks hold 0 elements, one holds 64, two hold 4160. A new block is needed just when the
    // count reaches that figure, and a failed allocation throws before the count changes.
    const std::size_t capacity = FBlocks.empty() ? 0 : kFirstBlock + (FBlocks.size() - 1) * kBlock;
    if (FCount == capacity) {
        FBlocks.reserve(FBlocks.size() + 1);
        FBlocks.push_back(std::make_unique_for_overwrite<TPMXGanttObject *[]>(FBlocks.empty() ? kFirstBlock : kBlock));
    }
    at(FCount) = obj;
    ++FCount;
}

void TPMXObjectStore::adoptAll(TPMXObjectStore &other)
{
    // Adopting from itself would append to the list being read, and the loop's bound would grow
    // with each step.
    if (&other == this)
        return;
    // Taken over one by one, so that a failed allocation leaves each
    // element owned by one of the two stores.
    std::size_t taken = 0;
    try {
        for (; taken < other.FCount; ++taken)
            add(other.at(taken));
    } catch (...) {
        // The ones taken are this store's now; the rest stay the other's.
        for (std::size_t i = taken; i < other.FCount; ++i)
            other.at(i - taken) = other.at(i);
        // With 10 elements and a failure at index 4, entries 4 to 9 have moved down to 0 to 5, and
        // 6 remain.
        other.FCount -= taken;
        throw;
    }
    // Drops the pointers only. Left in place, they would make the other store free the same
    // elements a second time.
    other.FBlocks.clear();
    other.FCount = 0;
}

void TPMXObjectStore::clear()
{
    // Inside the pool's scope its blocks go back to it without a lock each.
    pmxSmallBlocks::Scope scope(FPool);
    while (FCount > 0) {
        // Lowered before the delete, so the store no longer counts an element whose destructor is
        // running.
        --FCount;
        delete at(FCount);
    }
    FBlocks.clear();
}

// ---------------------------------------------------------------------------
// TPMXEntityFactory

// ---------------------------------------------------------------------------
// TPMXKinds

TPMXKinds::TPMXKinds(std::span<const IdProcCouple> rows) : FRows(rows)
{
    // The first row of an id wins: later rows are entered first and
    // overwritten.
    for (int i = int(FRows.size()) - 1; i >= 0; --i)
        FIndex.insert(QString::fromLatin1(FRows[std::size_t(i)].id), i);
}

int TPMXKinds::find(const QString &typeID) const
{
    // The value is a place in FRows. If rows 2 and 5 share an id, the constructor enters 5 and
    // then 2, so 2 is answered.
    return FIndex.value(typeID, -1);
}
