#pragma once

#include "tarveno_export.h"
// The entity model: the base of every plan element (TPMXGanttObject), of
// the objects that paint and hit-test them (TPMXDrawer), of the per-kind
// objects that build them from a storage (TPMXPersistence), the loader and
// saver of object graphs (TPMXEntityFactory) with its fixed type-id table,
// and the abstract faces of the document, the chart control and the object
// editor. The factory is implemented in pmxGanttEntitiesFactory.cpp.
//
// OWNERSHIP
//  * An element owns its drawers and its persistence object
//    (std::unique_ptr). setPersistence/setDrawer free the one replaced.
//  * Elements are owned by a TPMXObjectStore, never by other elements'
//    lists or fields: lists, fields, connections and parent links are
//    plain pointers. A store frees its elements all together when it is
//    destroyed (or cleared), so nothing is freed while the plan that names
//    it is open, and shared or unreferenced elements (a reference that
//    failed, a cycle cut by the loader) are freed exactly once.
//  * The loader hands every element it builds to the factory's store
//    (objects()); the data source takes that store with the document
//    (releaseObjects()) and keeps it as long as the document. Elements made
//    at run time are adopted by the store of the plan they join (the data
//    source's), or, when an element makes a part for itself in its
//    constructor that nothing else names, may be held by that element in a
//    std::unique_ptr.
//  * Because elements are freed together, a destructor must not use other
//    elements (they may be gone already); it frees only what it owns.
//  * Elements, drawers and persistence objects take their memory from
//    pmxSmallBlocks (a plan has over ten of each a row); new and delete
//    work as usual. Those the loader builds and those a store makes come
//    from that store's own pool, so a plan closed gives its memory back.
//
// LOADING (TPMXEntityFactory::loadObject) hands out one instance per object
// id (exact comparison); within a load that starts with an empty table, one
// per stored object, so that ids its storage does not tell apart (INI
// sections named alike without regard to case) name the element built for
// the first of them. An id whose loading started and did not succeed
// (a cycle, or an id that failed) answers none after the message box
// "Warning! Circular reference. Involved object: " + id. Unknown type ids
// show "Warning: Unknown type id" + type id, then "Error loading " + object
// id. A missing child key writes the log line "Unable to locate child
// object named: \"key\". Parent name = \"id\"". Loading goes on with the
// empty reference in every case. Message boxes go through the message seam
// (Dialogs.h), log lines through addlog (pmxCommon.h). Errors that an
// element's doLoad raises (a broken precondition, say) end the load and
// reach the caller. The elements built until then stay in the store,
// alive, but leave the table of loaded ids, so that no later load is
// handed one of them (they may name the element that failed, which is
// gone): an id of theirs asked for again is built anew. The id that failed
// stays in the table and answers none.
//
// ELEMENT KINDS: every stored kind has a persistence class and a row in the
// type-id table (pmxPlanKinds.cpp). The persistence class spells the type
// id once, PMX_TYPE_ID("Task Bar") in its declaration; a kind's unit
// defines its factory function with
//     PMX_DEFINE_PERSISTENCE(TPMXTaskBarPersistence)
// and the row names the class only: X(TPMXTaskBarPersistence) gives
// {TPMXTaskBarPersistence::TypeID, "TPMXTaskBarPersistence",
// &pmxNewPersistence_TPMXTaskBarPersistence}. Rows without a factory load
// as unknown type ids.

#include <QAnyStringView>
#include <QHash>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "DateTime.h"
#include "Exceptions.h"
#include "Geometry.h"
#include "pmxSmallBlocks.h"
#include "pmxDocumentEvents.h"
#include "pmxMedia.h"
#include "pmxObjectId.h"
#include "pmxPublished.h"

class QWidget;
class TPMXDataSource;
class IPMXRowBlockedDays;
class IPMXTreeRows;
class TPMXBarConnection;
class TPMXConnectionSettings;
class TPMXDocumentCalendar;
class TPMXDocumentSetup;
class TPMXDrawer;
class TPMXUndoRedoStack;
class TPMXEntityFactory;
class TPMXGanttBar;
class TPMXGanttDocument;
class TPMXGanttRow;
class TPMXGanttTable;
class TPMXHaloEntity;
class TPMXLegend;
class TPMXObjectEditorIntf;
class TPMXOperation;
class TPMXPersistence;
class TPMXProgressBarSettings;
class TPMXTaskBarSettings;
class TPMXTextHaloSettings;
class TPMXTreeCell;
class TPMXTreeGrid;
class TPMXTreeRow;
class TPMXVisualContext;

// A conversion to a class that the object is not of.
class TARVENO_EXPORT EInvalidCast : public tarveno::Exception {
    using tarveno::Exception::Exception;
};

// Which view a drawer serves.
enum TPMXViewType { vtGanttGraph = 0, vtPertGraph = 1 };

// ---------------------------------------------------------------------------
// Where an element keeps its persistence object: the object itself, or, for
// an element loaded under a numbered id by the persistence class of its own
// kind (TPMXGanttObject::ownPersistence), only that id, the object made
// again when it is asked for. Such an object holds nothing but the id, and
// a plan has one for each of its elements, as many as twelve a row.
class TARVENO_EXPORT TPMXPersistenceSlot {
public:
    TPMXPersistenceSlot() noexcept = default;
    ~TPMXPersistenceSlot();
    TPMXPersistenceSlot(const TPMXPersistenceSlot &) = delete;
    TPMXPersistenceSlot &operator=(const TPMXPersistenceSlot &) = delete;

    // The object held; null when there is none or only the id is kept.
    TPMXPersistence *object() const noexcept { return (FBits & 1) ? nullptr : reinterpret_cast<TPMXPersistence *>(FBits); }
    // Whether only a numbered id is kept, and its number.
    bool keepsNumber() const noexcept { return (FBits & 1) != 0; }
    std::uint64_t number() const noexcept { return FBits >> 1; }
    // Holds `p` (the one held before is freed).
    void reset(std::unique_ptr<TPMXPersistence> p) noexcept;
    // Keeps only the number `n` of a numbered id (the object held before
    // is freed).
    void keepNumber(std::uint64_t n) noexcept;

private:
    // 0: none; odd: the number n as 2n + 1; else the object's address.
    std::uintptr_t FBits = 0;
};

// ---------------------------------------------------------------------------
// Where an element keeps one of its drawers: the drawer, none, or the mark
// that the element's kind makes it when it is first asked for
// (TPMXGanttObject::setDrawerWhenWanted). A plan has ten drawers a row and
// paints a screen of rows at a time.
class TARVENO_EXPORT TPMXDrawerSlot {
public:
    TPMXDrawerSlot() noexcept = default;
    ~TPMXDrawerSlot();
    TPMXDrawerSlot(const TPMXDrawerSlot &) = delete;
    TPMXDrawerSlot &operator=(const TPMXDrawerSlot &) = delete;

    // The drawer; null when there is none or it is not made yet.
    TPMXDrawer *get() const noexcept { return FBits > kDue ? reinterpret_cast<TPMXDrawer *>(FBits) : nullptr; }
    explicit operator bool() const noexcept { return FBits > kDue; }
    bool due() const noexcept { return FBits == kDue; }
    // Holds `d` (the drawer held before is freed).
    void reset(std::unique_ptr<TPMXDrawer> d) noexcept;
    // Marks the drawer as not made yet (the drawer held before is freed).
    void setDue() noexcept;

private:
    static constexpr std::uintptr_t kDue = 1;
    // 0: none; kDue; else the drawer's address.
    std::uintptr_t FBits = 0;
};

// ---------------------------------------------------------------------------
// TPMXGanttObject: base of every plan element.
//
// Published properties of every element (the component base's): "Name"
// (string) and "Tag" (integer, not PMXTag). Element classes add theirs with
// PMX_CLASS/PMX_PUBLISHED (pmxPublished.h).
class TARVENO_EXPORT TPMXGanttObject : public TPMXPublishedObject {
    PMX_CLASS(TPMXGanttObject)
public:
    PMX_SMALL_BLOCKS
    TPMXGanttObject();
    ~TPMXGanttObject() override;
    TPMXGanttObject(const TPMXGanttObject &) = delete;
    TPMXGanttObject &operator=(const TPMXGanttObject &) = delete;

    // vtPertGraph: the PERT drawer if there is one, else the Gantt drawer.
    virtual TPMXDrawer *getDrawer(TPMXViewType drawerType) const;
    // The persistence object (for an element that keeps only its id, one of
    // the same class with the same ID, made now; see TPMXPersistenceSlot).
    virtual TPMXPersistence *getPersistence() const;
    // Writes the element into section `objID`; the base writes nothing.
    virtual void doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory);
    // The editor registered for exactly this element's class (the object
    // editor's registry), else DefaultEditor().
    virtual std::unique_ptr<TPMXObjectEditorIntf> CreateEditor() const;
    // A new do-nothing editor; in-place editing kinds override it.
    virtual std::unique_ptr<TPMXObjectEditorIntf> DefaultEditor() const;
    virtual void setParent(TPMXGanttObject *Value);

    // What an element is, for callers that meet elements of kinds sharing no
    // base below this one (a hit test meets bars, connections, handles and
    // cells; a parent chain ends at a document). Each kind answers itself;
    // the base answers none.
    virtual TPMXDocumentSetup *asDocument() { return nullptr; }
    virtual TPMXGanttBar *asBar() { return nullptr; }
    virtual TPMXBarConnection *asConnection() { return nullptr; }
    virtual TPMXGanttRow *asGanttRow() { return nullptr; }
    virtual TPMXGanttTable *asGanttTable() { return nullptr; }
    virtual TPMXHaloEntity *asHandle() { return nullptr; }
    virtual TPMXTreeCell *asTreeCell() { return nullptr; }
    virtual TPMXTreeRow *asTreeRow() { return nullptr; }
    virtual TPMXTreeGrid *asTreeGrid() { return nullptr; }

    // The persistence object's ID when there is one and it is not empty;
    // otherwise an automatic id "AutoID:" + a decimal number, which the
    // factory saving the element hands out (TPMXEntityFactory::automaticId):
    // the plan's own count, past the ids that factory has loaded, so that the
    // same plan made by the same steps saves the same file in every run. The
    // id is kept for the element's life while that factory's plan saves it;
    // a save by another factory, or by the same one after it took another
    // plan (Flush), gives the element an id of that plan. Outside a save an
    // element without such an id answers one made of its address, provisional
    // and kept nowhere.
    QString getUID() const;
    QString uniqueID() const { return getUID(); }
    // getUID() == id, without making the text of a loaded id.
    bool hasUID(const QString &id) const;
    // The document at the top of the parent chain, cached on first success
    // (never cleared). Raises EInvalidCast when the topmost element is not a
    // TPMXDocumentSetup.
    TPMXDocumentSetup *GetDocumentSetup();
    TPMXDocumentSetup *Root() { return GetDocumentSetup(); }
    TPMXGanttObject *Parent() const { return FParent; }
    TPMXGanttObject *getParent() const { return FParent; }

    // Whether the drawer of `view` is not made yet: the kind makes it when
    // it is first asked for (getDrawer), targeting the element.
    bool drawerDue(TPMXViewType view) const { return (view == vtPertGraph ? FDrawerPert : FDrawer).due(); }

    // Ownership passes to the element; the object replaced is freed. A
    // drawer's target is not changed.
    void setDrawer(std::unique_ptr<TPMXDrawer> drawer);
    void setDrawerPert(std::unique_ptr<TPMXDrawer> drawer);
    void setPersistence(std::unique_ptr<TPMXPersistence> value);

    // The component base's published properties.
    const QString &getName() const;
    void setName(const QString &value);
    int getTag() const { return FTag; }
    void setTag(int value) { FTag = value; }

    // For the application and the library (the controller marks its
    // placeholder bar with it).
    std::int32_t PMXTag = 0;

private:
    // Beside PMXTag, where the alignment of the next field leaves room.
    int FTag = 0;

public:
    // For the application; the library never touches it.
    void *Data = nullptr;

protected:
    // setDrawer, answering the drawer as what it is: for a kind that makes
    // its own drawer once and keeps it typed (nothing gives such a kind
    // another drawer).
    template <class D>
    D *installDrawer(std::unique_ptr<D> drawer)
    {
        D *typed = drawer.get();
        setDrawer(std::move(drawer));
        return typed;
    }

    mutable TPMXDrawerSlot FDrawer;
    mutable TPMXDrawerSlot FDrawerPert;
    mutable TPMXPersistenceSlot persistence;

    // For a kind's constructor: its drawer of `view` is made by newDrawer
    // when it is first asked for, not now (the drawer held is freed).
    void setDrawerWhenWanted(TPMXViewType view);
    // The drawer of `view` this kind makes then, targeting the element; a
    // kind that calls setDrawerWhenWanted declares it with
    // PMX_DRAWERS_WHEN_WANTED. None by default.
    virtual std::unique_ptr<TPMXDrawer> newDrawer(TPMXViewType) const { return nullptr; }
    // Told once newDrawer's drawer of `view` is in place: for a kind that
    // keeps its drawer typed as well.
    virtual void drawerMade(TPMXViewType, TPMXDrawer *) const {}
    TPMXGanttObject *FParent = nullptr;

    // A new persistence object of the class that loads this element's own
    // kind, and whether `p` is exactly of that class: an element given one
    // that holds a numbered id keeps only the id (TPMXPersistenceSlot). A
    // kind declares them with PMX_OWN_PERSISTENCE; by default no class is.
    virtual std::unique_ptr<TPMXPersistence> ownPersistence() const { return nullptr; }
    virtual bool isOwnPersistence(const TPMXPersistence &) const { return false; }
    TPMXDocumentSetup *FRoot = nullptr;

private:
    // What few elements have (a name, the automatic id of an element that
    // was not loaded, once a save gave it one): a plan has over ten
    // elements a row, most of which never have either, so they are held
    // apart, made when first set.
    struct Extras;
    Extras &extras() const;
    mutable std::unique_ptr<Extras> FExtras;
};

// ---------------------------------------------------------------------------
// TPMXDrawer: paints one element and finds elements under a point. Owned by
// its element; `target` is the element drawn (a plain pointer).
class TARVENO_EXPORT TPMXDrawer {
public:
    PMX_SMALL_BLOCKS
    TPMXDrawer();
    explicit TPMXDrawer(TPMXGanttObject *Target);
    virtual ~TPMXDrawer();
    TPMXDrawer(const TPMXDrawer &) = delete;
    TPMXDrawer &operator=(const TPMXDrawer &) = delete;

    // The element's rectangle; the base answers (0, 0, 0, 0).
    virtual tarveno::TRect getRect();
    // Paints through the drawing context and reports success; the base
    // paints nothing and answers false.
    virtual bool Draw(TPMXVisualContext &vc);
    // The element under the point, or nullptr (the base).
    virtual TPMXGanttObject *locateObject(int x, int y);
    virtual int getHeight();
    virtual void setHighlighted(bool highlighted);
    virtual bool supportsHighlighting();
    bool isHighLighted() const { return highlightedMode; }
    // The element is left out of a painting (it lies off screen): what the
    // last painting recorded for the hit test goes, so that the element
    // cannot be hit where it is not drawn. The base records nothing.
    virtual void forgetPainting() {}

    TPMXGanttObject *target = nullptr;

protected:
    bool highlightedMode = false;
};

// ---------------------------------------------------------------------------
// TPMXPersistence: builds one kind of element from a storage. Made by the
// type-id table for each object loaded, then owned by the element it built.
class TARVENO_EXPORT TPMXPersistence {
public:
    PMX_SMALL_BLOCKS
    TPMXPersistence();
    virtual ~TPMXPersistence();
    TPMXPersistence(const TPMXPersistence &) = delete;
    TPMXPersistence &operator=(const TPMXPersistence &) = delete;

    // Stores objID in ID, builds the element with doLoad and sets its Gantt
    // drawer's target to it. The factory then hands this persistence object
    // to the element (setPersistence) and the element to its store.
    virtual std::unique_ptr<TPMXGanttObject> load(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory);
    // Builds a new element of the kind and reads its keys from section
    // objID, children through loadChild and factory.loadObjectList. Each
    // child it names is owned by the factory's store, not by the element.
    virtual std::unique_ptr<TPMXGanttObject> doLoad(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory) = 0;
    // Persistence objects write nothing (elements save themselves): false.
    virtual bool doSave(const QString &objID, IPMXMedia &ds);
    // The kind's type id, as in its row of the type-id table.
    virtual QString getTypeID() const = 0;

    // The element whose id is stored under key `name` of section ID, loaded
    // with `parent`; nullptr (and a log line) when the key is absent.
    TPMXGanttObject *loadChild(const QString &name, IPMXMedia &ds, TPMXEntityFactory &factory, TPMXGanttObject *parent);
    // As loadChild, answering nullptr also when the element is not a T.
    template <class T>
    T *loadChildAs(const QString &name, IPMXMedia &ds, TPMXEntityFactory &factory, TPMXGanttObject *parent)
    {
        return dynamic_cast<T *>(loadChild(name, ds, factory, parent));
    }
    // Writes "typeID" = getTypeID into section ID and answers doSave(ID, ds).
    bool save(IPMXMedia &ds);

protected:
    // The Gantt drawer's target = the element built (none: nothing), as
    // load sets it; a drawer not made yet will target it anyway.
    static void aimDrawer(TPMXGanttObject *element);

public:

    // The id the element was loaded under (kept compactly, its text made
    // on each call; see pmxObjectId.h).
    QString getID() const { return ID.toString(); }
    void setID(const QString &value) { ID = TPMXObjectId(value); }
    const TPMXObjectId &objectId() const { return ID; }

protected:
    TPMXObjectId ID;
};

// Declares a persistence class's type id, the one place it is spelled: the
// class's getTypeID and typeId() answer it, its row of the type-id table
// takes Cls::TypeID, and the element's save writes Cls::typeId().
#define PMX_TYPE_ID(text)                                                                \
    static constexpr const char TypeID[] = text;                                         \
    static QString typeId() { return QStringLiteral(text); }                             \
    QString getTypeID() const override { return typeId(); }

// Defines the factory function that a row of the type-id table names.
#define PMX_DEFINE_PERSISTENCE(Cls)                                                      \
    TARVENO_EXPORT std::unique_ptr<TPMXPersistence> pmxNewPersistence_##Cls() { return std::make_unique<Cls>(); }

using TClassPMXPersistence = std::unique_ptr<TPMXPersistence> (*)();

// In an element class's declaration: the class of its own kind's persistence
// objects (see TPMXGanttObject::ownPersistence). The unit defines them with
// PMX_DEFINE_OWN_PERSISTENCE(Element, PersistenceClass); that class must hold
// nothing but the id.
#define PMX_OWN_PERSISTENCE                                                              \
protected:                                                                               \
    std::unique_ptr<TPMXPersistence> ownPersistence() const override;                    \
    bool isOwnPersistence(const TPMXPersistence &p) const override;                      \
                                                                                         \
public:
// In an element class's declaration: its newDrawer (see
// TPMXGanttObject::setDrawerWhenWanted), defined by its unit.
#define PMX_DRAWERS_WHEN_WANTED                                                          \
protected:                                                                               \
    std::unique_ptr<TPMXDrawer> newDrawer(TPMXViewType view) const override;             \
                                                                                         \
public:
#define PMX_DEFINE_OWN_PERSISTENCE(Cls, PersistenceCls)                                  \
    static_assert(sizeof(PersistenceCls) == sizeof(TPMXPersistence));                    \
    std::unique_ptr<TPMXPersistence> Cls::ownPersistence() const                         \
    {                                                                                    \
        return std::make_unique<PersistenceCls>();                                       \
    }                                                                                    \
    bool Cls::isOwnPersistence(const TPMXPersistence &p) const                           \
    {                                                                                    \
        return typeid(p) == typeid(PersistenceCls);                                      \
    }

// One row of the type-id table. `create` is null while the kind is not built.
struct TARVENO_EXPORT IdProcCouple {
    const char *id;
    const char *cls;
    TClassPMXPersistence create;
};

// The kinds a factory can build: rows of a type-id table, searched first to
// last (type ids compare exactly), and an index of them by id. The rows are
// not owned and must outlive the kinds. The plan's own kinds are
// pmxPlanKinds() (pmxPlanKinds.h): they name every element kind, which the
// layers above this one define.
class TARVENO_EXPORT TPMXKinds {
public:
    explicit TPMXKinds(std::span<const IdProcCouple> rows);
    std::span<const IdProcCouple> rows() const { return FRows; }
    // The row of the first entry with exactly this id; -1 for none.
    int find(const QString &typeID) const;

private:
    std::span<const IdProcCouple> FRows;
    QHash<QString, int> FIndex;
};

// ---------------------------------------------------------------------------
// TPMXObjectStore: owns elements (see OWNERSHIP above).
class TARVENO_EXPORT TPMXObjectStore {
public:
    TPMXObjectStore();
    ~TPMXObjectStore();
    TPMXObjectStore(const TPMXObjectStore &) = delete;
    TPMXObjectStore &operator=(const TPMXObjectStore &) = delete;

    // Takes ownership and answers the element.
    template <class T>
    T *adopt(std::unique_ptr<T> obj)
    {
        static_assert(std::is_base_of_v<TPMXGanttObject, T>);
        T *raw = obj.get();
        if (raw) {
            add(raw);
            obj.release();
        }
        return raw;
    }
    // Creates, adopts and answers a new element; it, and what it makes for
    // itself, take their memory from the store's pool.
    template <class T, class... A>
    T *make(A &&...args)
    {
        pmxSmallBlocks::Scope scope(FPool);
        return adopt(std::make_unique<T>(std::forward<A>(args)...));
    }
    // Moves every element of `other` into this store.
    void adoptAll(TPMXObjectStore &other);
    // Frees every element, the last adopted first.
    void clear();
    std::size_t count() const { return FCount; }

    // The small blocks of the plan's elements (pmxSmallBlocks.h). The store
    // lets it go when it is destroyed: its memory goes back to the system
    // once its last block is released.
    pmxSmallBlocks::Pool &pool() { return FPool; }
    const pmxSmallBlocks::Pool &pool() const { return FPool; }

private:
    // Takes ownership of `obj`; throws std::bad_alloc (and owns nothing
    // then).
    void add(TPMXGanttObject *obj);
    TPMXGanttObject *&at(std::size_t i) const;

    // First, so that it is let go after the elements.
    pmxSmallBlocks::Pool FPool;
    // The elements owned, in the order adopted, in blocks that never move:
    // a plan of a million elements grows its list without copying it and
    // holds at most one block more than it fills, where a vector would
    // hold up to twice its size. The first block is small, for the many
    // stores of a few elements.
    static constexpr std::size_t kFirstBlock = 64;
    static constexpr std::size_t kBlock = 4096;
    std::vector<std::unique_ptr<TPMXGanttObject *[]>> FBlocks;
    std::size_t FCount = 0;
};

// One entry of the factory's table of loaded objects; obj is null while the
// id is being loaded, after its loading failed, or when the storage holds no
// object of the id (TPMXEntityFactory::missingReferenceCount).
struct TARVENO_EXPORT TPMXIdDocCouple {
    QString id;
    TPMXGanttObject *obj;
};

using TPMXObjectList = std::vector<TPMXGanttObject *>;

// ---------------------------------------------------------------------------
// TPMXEntityFactory: loads and saves object graphs (see LOADING above).
class TARVENO_EXPORT TPMXEntityFactory {
public:
    // A factory that builds the given kinds (not owned; they must outlive
    // the factory): pmxPlanKinds() for a plan.
    explicit TPMXEntityFactory(const TPMXKinds &kinds);
    // Flush, then frees the elements still in its store.
    virtual ~TPMXEntityFactory();
    TPMXEntityFactory(const TPMXEntityFactory &) = delete;
    TPMXEntityFactory &operator=(const TPMXEntityFactory &) = delete;

    // A new persistence object for the type id from the kinds' table, or
    // nullptr after the box "Warning: Unknown type id" + typeID. Virtual so
    // that tests can add kinds of their own in front of the table.
    virtual std::unique_ptr<TPMXPersistence> createPersistence(const QString &typeID);
    // The element stored under objID, one instance per id; `parent` is set
    // on the element only when this call builds it.
    TPMXGanttObject *loadObject(const QString &objID, IPMXMedia &storage, TPMXGanttObject *parent);
    // As loadObject; an id already in the table is found from the view, so
    // resolving a reference makes no string.
    TPMXGanttObject *loadReferencedObject(QAnyStringView objID, IPMXMedia &storage, TPMXGanttObject *parent);
    // storingObject->doSave(objID, storage, *this); within a save, an element
    // that a list already saved under the same id is not saved again (it
    // would write the same keys and values once more).
    void saveObject(const QString &objID, IPMXMedia &storage, TPMXGanttObject *storingObject);
    // The string array `listID` of section ObjID, each id loaded in order
    // with `parent`; an id that fails leaves a nullptr entry; an absent key
    // gives an empty list.
    TPMXObjectList loadObjectList(const QString &ObjID, const QString &listID, IPMXMedia &storage, TPMXGanttObject *parent);
    // As loadObjectList, with entries that are not a T made nullptr.
    template <class T>
    std::vector<T *> loadObjectListAs(const QString &ObjID, const QString &listID, IPMXMedia &storage, TPMXGanttObject *parent)
    {
        return castList<T>(loadObjectList(ObjID, listID, storage, parent));
    }
    // As loadObjectList, for a list that holds its elements, each in one
    // place (a table's rows, a row's bars, a node's children): an entry
    // whose id this factory met before (listed earlier, in this list or in
    // another, or named by a field) is left out, so its element stays in
    // its first place only. The storage warns (section ObjID, key listID)
    // the first time an element is listed again; an id still loading or
    // failed answers its message as loadObject does, and is left out too.
    // An entry that this list loads and that fails stays nullptr, in its
    // place; one without an id is left out (it counts as a missing
    // reference all the same). With EmptyPlace, for a list whose entries
    // pair by place with another list's (a tree row's cells with the
    // columns), every entry keeps its place: one listed again or without an
    // id stays nullptr too. Costs what loadObjectList costs: no entry is
    // searched for.
    // With LeftOut, `leftOut` (when given) receives the place of each entry
    // left out: the number of entries placed before it.
    enum class Places { LeftOut, EmptyPlace };
    TPMXObjectList loadOwnedObjectList(const QString &ObjID, const QString &listID, IPMXMedia &storage,
                                       TPMXGanttObject *parent, Places places = Places::LeftOut,
                                       std::vector<int> *leftOut = nullptr);
    template <class T>
    std::vector<T *> loadOwnedObjectListAs(const QString &ObjID, const QString &listID, IPMXMedia &storage,
                                           TPMXGanttObject *parent, Places places = Places::LeftOut,
                                           std::vector<int> *leftOut = nullptr)
    {
        return castList<T>(loadOwnedObjectList(ObjID, listID, storage, parent, places, leftOut));
    }
    // The same for the one element that key `key` of section ObjID holds,
    // stored under objID: nullptr when it fails or was met before.
    TPMXGanttObject *loadOwnedObject(const QString &objID, IPMXMedia &storage, TPMXGanttObject *parent,
                                     const QString &ObjID, const QString &key);
    // Writes the getUID of every item in list order as string array listID
    // of section ObjID (also when empty), then each item's doSave with its
    // id, in order. nullptr entries are left out. Within one saveObject, an
    // element that a list already saved is not saved again (it would write
    // the same section), so shared elements cost one save each.
    void saveObjectList(const QString &ObjID, const QString &listID, IPMXMedia &storage, const TPMXObjectList &ObjectLIst);
    template <class T>
    void saveObjectList(const QString &ObjID, const QString &listID, IPMXMedia &storage, const std::vector<T *> &list)
    {
        static_assert(std::is_base_of_v<TPMXGanttObject, T>);
        saveObjectList(ObjID, listID, storage, TPMXObjectList(list.begin(), list.end()));
    }
    // prefix + "#" + maxAutoID, then maxAutoID + 1; an id this factory has
    // loaded, in any case, is skipped, so the answer is never an id of its
    // plan (the storage matches ids without regard to case).
    QString getAutoId(const QString &prefix);
    // Forgets every loaded object and the missing objects met, and starts
    // the automatic ids of a new plan (the next is "AutoID:1" again);
    // maxAutoID stays. The elements stay in the store.
    void Flush();
    // Room in the table of loaded objects for `objects` more: a load that
    // knows how many objects its storage holds (IPMXMedia::objectCountHint)
    // makes the table once instead of growing it. Changes nothing else.
    void reserve(std::size_t objects);

    // References that loads since the last Flush met to objects their
    // storage does not hold: ids with no type id stored (no such section,
    // or one without "typeID"), the empty id of a link or list entry that
    // names nothing (the file writes none) included. Every such reference
    // counts, the first and each later one to the same id; each is left
    // empty, as the loader leaves it. A plan that met any is not whole: an
    // application decides whether to write it over the file it came from.
    int missingReferenceCount() const { return FMissingReferences; }
    // The first id among them that is not empty ("" when there is none).
    const QString &firstMissingObject() const { return FFirstMissingObject; }
    // Objects the storage holds that loads since the last Flush left out
    // together with what they hold: nested deeper than maxLoadDepth, or
    // noted by noteLostHolders. Each counts once. A plan that lost any is
    // not whole either.
    int lostObjectCount() const { return int(FLostObjects.size()); }
    // The first of them ("" when there is none).
    const QString &firstLostObject() const { return FFirstLostObject; }
    // Rows that loads since the last Flush could not pair with a row of
    // their own in the other list (a tree row without its chart row, or a
    // chart row without its tree row: TPMXGanttDocument's load says when),
    // and the place of the first (-1 when there is none). A plan with any
    // is not whole either.
    int unpairedRowCount() const { return FUnpairedRows; }
    int firstUnpairedRow() const { return FFirstUnpairedRow; }
    void noteUnpairedRows(int first, int count);
    // For a list whose entries hold lists of their own kind under the same
    // key (a tree node's children): each entry of list listID of section
    // ObjID whose element did not load as one of that kind (isKind false)
    // while its stored object lists elements under listID takes them with
    // it; it is counted as lost, with a warning. Call it once the list is
    // loaded.
    void noteLostHolders(const QString &ObjID, const QString &listID, IPMXMedia &storage,
                         bool (*isKind)(const TPMXGanttObject *));

    qint64 maxAutoID() const { return FMaxAutoID; }
    // The table of loaded objects, in the order their ids were first asked
    // for (made on each call: the table keeps its ids compactly).
    std::vector<TPMXIdDocCouple> loadedObjects() const;
    // True when the id has an entry in this factory's table.
    bool idLoaded(const QString &id) const { return getObjectIndex(id) >= 0; }
    // The store that owns the elements this factory built.
    TPMXObjectStore &objects() { return *FStore; }
    // Hands the store over (the data source keeps it with the document) and
    // starts a new one.
    std::unique_ptr<TPMXObjectStore> releaseObjects();

    // The text of the id `p` is being loaded under, while the factory loads
    // it (also within an override of TPMXPersistence::load); null otherwise.
    const QString *loadingIdOf(const TPMXPersistence *p) const { return p == FLoadingPersistence ? FLoadingId : nullptr; }

    // Loads nested deeper than this are refused ("Error loading " + id), so
    // that a hostile file cannot exhaust the stack. The deepest tree of rows
    // a plan may hold follows from it (TPMXTreeNode::maxDepth).
    static constexpr int maxLoadDepth = 1000;

    // The factory whose save runs on this thread (the innermost), or null.
    static TPMXEntityFactory *&savingOnThisThread();
    // "AutoID:" and the number.
    static QString automaticIdText(qint64 n);

private:
    friend class TPMXGanttObject;
    // The next automatic id of this factory's plan, for an element without a
    // stored id in a save by this factory (see TPMXGanttObject::getUID):
    // "AutoID:" + the count, moved on past every id in the table of loaded
    // ids, in any case. The count only grows until the next Flush, so an element that
    // undo brings back keeps an id no later element took.
    QString automaticId();
    // A number no other factory, nor this one before its last Flush, had.
    static std::uint32_t newIdSpace();
    template <class T>
    static std::vector<T *> castList(const TPMXObjectList &list)
    {
        std::vector<T *> out;
        out.reserve(list.size());
        for (TPMXGanttObject *o : list)
            out.push_back(dynamic_cast<T *>(o));
        return out;
    }
    // The ids of a stored list, copied (see loadObjectList).
    static std::vector<TPMXObjectId> listIds(const QString &ObjID, const QString &listID, IPMXMedia &storage);
    // The entry of an id: its index, or -1 when the table has none. In a
    // load numbering its storage's objects (see FEntryOf), the entry first
    // made for the stored object, whatever the case of the id that made it,
    // and `number` the object's number (-1: not stored); else kNotAsked.
    int entryOf(const QString &objID, IPMXMedia &storage, qint64 &number) const;
    // The element of objID for an owned list or field (key `key` of section
    // ObjID): built now, and `placed`, when the id has no entry yet; else
    // nullptr, with the warning (see loadOwnedObjectList).
    TPMXGanttObject *loadOwned(const QString &objID, IPMXMedia &storage, TPMXGanttObject *parent,
                               const QString &ObjID, const QString &key, bool &placed);
    const TPMXKinds *FKinds;
    int getObjectIndex(QAnyStringView id) const;
    TPMXGanttObject *loadedAt(int index, IPMXMedia &storage);
    // Where a load numbering its storage's objects finds `id` (see
    // FEntryOf): kUnloaded, the index of its object's entry, or kAsk when
    // the storage holds no such object, and only the table of loaded ids
    // can tell; `number` is the object's.
    static constexpr int kUnloaded = -1, kAsk = -2;
    static constexpr qint64 kNotAsked = -2;
    int entryNumbered(const QString &id, IPMXMedia &storage, qint64 &number) const;
    // Enters the entries made since the last time into the table of loaded
    // ids.
    void indexPending() const;
    void noteMissing(const QString &id);
    void noteLost(const QString &id);
    // Builds the element of an id not in the table; `number` is its stored
    // object's, when entryOf asked for it.
    TPMXGanttObject *loadNew(const QString &objID, IPMXMedia &storage, TPMXGanttObject *parent,
                             qint64 number = kNotAsked);
    TPMXGanttObject *getLoadedObject(const QString &id) const;
    void objectLoaded(const QString &id, TPMXGanttObject *obj);
    // Enters an id that is not in the table yet, as being loaded; its index.
    int startLoading(const QString &id);
    // Appends (id, obj) to the table of loaded ids; its index.
    int addEntry(const QString &id, TPMXGanttObject *obj);
    // Takes the entries from index `first` on out of the table (their
    // elements stay in the store).
    void forgetFrom(std::size_t first);
    // The type id stored for the object, "MISSING" (and `stored` false)
    // when there is none.
    QString readTypeId(const QString &objID, IPMXMedia &storage, bool &stored);
    bool stillLoading(const QString &id) const;
    void updateAutoId(const QString &id);

    qint64 FMaxAutoID = 0;
    int FMissingReferences = 0;
    QString FFirstMissingObject;
    QSet<QString> FLostObjects;
    QString FFirstLostObject;
    int FUnpairedRows = 0;
    int FFirstUnpairedRow = -1;
    // One entry of the table of loaded objects (TPMXIdDocCouple, its id
    // kept compactly).
    struct LoadedEntry {
        TPMXObjectId id;
        TPMXGanttObject *obj;
    };
    std::vector<LoadedEntry> FLoadedObjects;
    // The persistence object whose element loadNew is building (the
    // innermost), and the text of its id.
    const TPMXPersistence *FLoadingPersistence = nullptr;
    const QString *FLoadingId = nullptr;
    // The entries of FLoadedObjects whose id the storage holds no object
    // for, ascending. Kept apart from the entries, as they are few: a plan
    // loads an entry for each of its elements.
    std::vector<std::size_t> FMissingEntries;
    // The entries of FLoadedObjects by a hash of their id text, and the
    // elements a save's lists saved by a hash of their getUID (see
    // pmxGanttEntitiesFactory.cpp): a lookup by any view of an id makes no string.
    struct IdTables;
    std::unique_ptr<IdTables> FTables;
    std::unique_ptr<TPMXObjectStore> FStore;
    // While a load that began with an empty table reads one storage, the
    // entry first made for each of its stored objects, by the object's
    // number (IPMXMedia::objectNumber), -1 for none: a reference to a
    // stored object is resolved there, under whichever of the ids the
    // storage does not tell apart, and the entries go into the table of
    // loaded ids together (FIndexed), not one by one between the reads: in
    // a large plan each is a cache miss. FNumberedStorage is null outside
    // such a load, and once it reads another storage or a load fails.
    IPMXMedia *FNumberedStorage = nullptr;
    std::vector<int> FEntryOf;
    // The entries of FLoadedObjects that are in the table (the first ones).
    mutable std::size_t FIndexed = 0;
    int FDepth = 0;
    int FSaveDepth = 0;
    std::vector<QString> FTypeIds;
    // Type ids met by createPersistence and their rows in the type-id table.
    std::vector<std::pair<QString, int>> FTypeRows;
    // Where the last type id was found in each: a plan's elements come in
    // the same order of types row after row, so the next one is mostly the
    // one after it.
    std::size_t FLastTypeId = 0;
    std::size_t FLastTypeRow = 0;
    // Entries of FLoadedObjects whose id starts with "AutoID:" in any case,
    // and the numbers of those whose prefix is in another case than the
    // automatic ids' (an automatic id of such a number would name their
    // section too). A number stays when its entry is forgotten: it is
    // only skipped.
    int FAutoLikeIds = 0;
    std::unordered_set<std::uint64_t> FOtherCaseAutoNumbers;
    // The ids of FLoadedObjects up to FFoldedUpTo, case-folded, for
    // getAutoId (loadedInAnotherCase).
    QSet<QString> FFoldedIds;
    std::size_t FFoldedUpTo = 0;
    bool loadedInAnotherCase(const QString &id);
    // The next automatic id's number, and the space its ids belong to.
    qint64 FNextAutoNumber = 1;
    std::uint32_t FIdSpace = newIdSpace();
    // The elements an owned list or field met again since the last Flush
    // (each is warned about once).
    std::unordered_set<const TPMXGanttObject *> FListedAgain;
    // The elements a list saved in this save, each under its getUID.
    std::vector<const TPMXGanttObject *> FSavedIds;
    // The element a list saved under `id` (hash `h`), or nullptr.
    const TPMXGanttObject *savedUnder(const QString &id, uint32_t h) const;
    void noteSaved(const TPMXGanttObject *o, uint32_t h);
    void forgetSaved();
};

// ---------------------------------------------------------------------------
// The order of a plan's rows at one moment (TPMXDocumentSetup::rowOrder),
// for an undo that puts the rows back where they stood. Sorting again does
// not: rows that compare equal keep the order they are found in, and that
// order is the one the change left.
class TARVENO_EXPORT TPMXRowOrder {
public:
    virtual ~TPMXRowOrder();
    // Puts the rows, tree and chart alike, back in this order. False, with
    // nothing changed, when the tree no longer holds the same rows under the
    // same parents.
    virtual bool restore() = 0;
};

// The plan-wide settings a document holds, one a kind that shares its
// settings across the plan. The document stores each under its own key
// (its table of them is in pmxGanttDocument.cpp); a new kind with shared
// settings adds its value here and its row there.
enum class TPMXSharedSettings { TaskBar, ImageBar, TextBar, TextHalo, HintText, ProgressBar, Connection, Count };

// ---------------------------------------------------------------------------
// TPMXDocumentSetup: the abstract document root (implemented by
// TPMXGanttDocument).
class TARVENO_EXPORT TPMXDocumentSetup : public TPMXGanttObject {
    PMX_CLASS(TPMXDocumentSetup)
public:
    TPMXDocumentSetup *asDocument() override { return this; }
    // The plan with its chart and tree (pmxGanttDocument.h); none for a
    // bare setup.
    virtual TPMXGanttDocument *asGanttDocument() { return nullptr; }

    // ---- the plan's owner (set by the data source that holds the plan) ----
    // The plan's events: forwarded to the owner's (see pmxDocumentEvents.h).
    TPMXDocumentEventRoute &events() { return FEvents; }
    // `events` is not owned and must outlive the document or be reset.
    void setEvents(IPMXDocumentEvents *events) { FEvents.setTarget(events); }
    // The stack that records the plan's changes; nullptr without an owner.
    TPMXUndoRedoStack *undoRedoStack() const { return FUndoRedoStack; }
    void setUndoRedoStack(TPMXUndoRedoStack *stack) { FUndoRedoStack = stack; }
    // The data source that holds the plan; nullptr without one.
    virtual TPMXDataSource *getDataSource() { return nullptr; }
    // What the chart asks of the tree rows; nullptr without a tree.
    virtual IPMXTreeRows *treeRows() { return nullptr; }
    // The rows' order now, while a column sorts them (so a change can move
    // rows); nullptr otherwise. An operation notes it before its change and
    // restores it at the end of its undo.
    virtual std::unique_ptr<TPMXRowOrder> rowOrder() { return nullptr; }
    // The tree rows take a change of an element that the tree shows (an
    // edited cell): sorted again while a column sorts them, renumbered,
    // auto-height rows fitted. Nothing without a tree.
    virtual void updateTreeRows() {}
    // Whether bars draw their fixed labels.
    virtual bool getDrawFixedLabels() { return true; }
    // The plan's bar connections; nullptr when the document keeps none.
    virtual const std::vector<TPMXBarConnection *> *barConnections() const { return nullptr; }
    // A connection was given another origin or target bar (it may be one of
    // the plan's): what the document keeps by bar is out of date.
    virtual void connectionEndsChanged(TPMXBarConnection *connection) { (void)connection; }
    // The calendar took another time mode: the time scales follow it.
    // Nothing for a setup without scales.
    virtual void UpdateTimeScales() {}

    virtual int scaleStartY(const TPMXGanttObject *Scale) = 0;
    virtual int scaleStartUnderY(const TPMXGanttObject *Scale) = 0;
    virtual bool getTimeScaleUnder() = 0;
    virtual int getColStartX(int row) = 0;
    virtual int getTreeCellWidth(int index) = 0;
    virtual int getVerticalResizePaneSize() = 0;
    virtual int getTreeWidth() = 0;
    virtual void setTreeStartX(int start) = 0;
    virtual int getTreeStartX() = 0;
    virtual tarveno::TDateTime getStartDate() = 0;
    virtual void setStartDate(const tarveno::TDateTime &Value) = 0;
    virtual tarveno::TDateTime getEndDate() = 0;
    virtual void setEndDate(const tarveno::TDateTime &Value) = 0;
    virtual int GetTableStartY() = 0;
    virtual int getDocStartX() = 0;
    virtual void setDocStartX(const int &Value) = 0;
    // The plan-wide settings of a kind; nullptr when the plan has none (the
    // base keeps none). A typed kind's are of its class (the document keeps
    // no other under its key); the getters by name below answer the same
    // objects, and a kind without one reaches its settings here.
    virtual TPMXGanttObject *sharedSettings(TPMXSharedSettings kind)
    {
        (void)kind;
        return nullptr;
    }
    // The settings of image bars, text bars and hints: whatever kind the
    // plan holds (a stored plan names it), so they stay untyped here.
    virtual TPMXGanttObject *getImageBarSettings() = 0;
    virtual TPMXGanttObject *getTextBarSettings() = 0;
    virtual TPMXGanttObject *getHintTextSettings() = 0;
    virtual void setHintTextSettings(TPMXGanttObject *Value) = 0;
    // The other parts by their own classes (declared here only; each lives
    // in the layer that draws or computes it); nullptr when the plan has
    // none.
    virtual TPMXLegend *GetLegend() = 0;
    virtual TPMXGanttTable *GetTable() = 0;
    virtual TPMXTreeGrid *GetTree() = 0;
    virtual TPMXDocumentCalendar *getCalendar() = 0;
    virtual TPMXTaskBarSettings *GetTaskBarSettings() = 0;
    virtual TPMXTextHaloSettings *GetTextHaloSettings() = 0;
    virtual TPMXProgressBarSettings *GetProgressBarSettings() = 0;
    virtual TPMXConnectionSettings *GetConnectionSettings() = 0;
    // What the calendar asks of the rows (their blocked days): the table,
    // seen from below the chart; nullptr without one.
    virtual const IPMXRowBlockedDays *rowBlockedDays() = 0;

private:
    TPMXDocumentEventRoute FEvents;
    TPMXUndoRedoStack *FUndoRedoStack = nullptr;
};

// The document at the top of the element's parent chain; nullptr when the
// element is in no plan (unlike GetDocumentSetup, which raises).
TARVENO_EXPORT TPMXDocumentSetup *pmxDocumentOf(TPMXGanttObject *element);
// The same, walked afresh on every call (GetDocumentSetup keeps the first
// answer): for elements that move between plans. nullptr also for none and
// for a cyclic chain.
TARVENO_EXPORT TPMXDocumentSetup *pmxTopDocument(const TPMXGanttObject *element);
// The events of the plan `doc`: its route, or a route to nowhere for none.
TARVENO_EXPORT IPMXDocumentEvents &pmxEventsOf(TPMXDocumentSetup *doc);

// ---------------------------------------------------------------------------
// TPMXControllerIntf: a chart control as elements and editors see it. Kept
// free of widget headers: the control (a QWidget) derives from it as well
// and answers itself from getControl.
class TARVENO_EXPORT TPMXControllerIntf {
public:
    virtual ~TPMXControllerIntf();
    // The control itself; parent window of in-place editors.
    virtual QWidget *getControl() = 0;
    // What an in-place editor asks of the control: the edit ends (the
    // controller's stopEditing event)...
    virtual void editorStopped() = 0;
    // ... and the focus leaves the edited tree cell, upwards or downwards
    // (the controller's treeCellExit event).
    virtual void editorLeftCell(bool up) = 0;
    // The data source the control shows (editors record their operations
    // with it); nullptr when none.
    virtual TPMXDataSource *getDataSource() = 0;
    // The document of that data source (editors of elements outside any
    // plan fire its events); nullptr when none.
    virtual TPMXDocumentSetup *shownDocument() { return nullptr; }
};

// ---------------------------------------------------------------------------
// TPMXObjectEditorIntf: an editor of one element (implemented by the object
// editor unit). The operation answered belongs to the caller.
class TARVENO_EXPORT TPMXObjectEditorIntf {
public:
    virtual ~TPMXObjectEditorIntf();
    // Starts editing; a modal editor finishes inside the call and answers
    // the operation that applies the change, or none.
    virtual std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) = 0;
    // Ends a non-modal edit and answers its operation, or none.
    virtual std::unique_ptr<TPMXOperation> FinishEditing() = 0;
    virtual bool IsModal() = 0;
    virtual TPMXControllerIntf *GetController() = 0;
    virtual void SetController(TPMXControllerIntf *Controller) = 0;
};

