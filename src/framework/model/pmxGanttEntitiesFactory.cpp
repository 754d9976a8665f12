#include "pmxGanttEntities.h"

// The entity factory: loading and saving a plan's elements by id, the table
// of loaded ids, automatic ids and the lists of owned elements.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <new>

#include "Conversions.h"
#include "Dialogs.h"
#include "HashCells.h"
#include "pmxCommon.h"

using namespace tarveno;

namespace {

struct SavingScope {
    explicit SavingScope(TPMXEntityFactory *f) : previous(TPMXEntityFactory::savingOnThisThread())
    {
        TPMXEntityFactory::savingOnThisThread() = f;
    }
    ~SavingScope() { TPMXEntityFactory::savingOnThisThread() = previous; }
    TPMXEntityFactory *previous;
};

struct DepthGuard {
    explicit DepthGuard(int &d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int &depth;
};

} // namespace

TPMXEntityFactory *&TPMXEntityFactory::savingOnThisThread()
{
    // The innermost save running on this thread, which gives automatic ids
    // their final form.
    thread_local TPMXEntityFactory *saving = nullptr;
    return saving;
}

QString TPMXEntityFactory::automaticIdText(qint64 n)
{
    char buf[32] = "AutoID:";
    const auto res = std::to_chars(buf + 7, buf + sizeof buf, n);
    return QString::fromLatin1(buf, res.ptr - buf);
}

// ---------------------------------------------------------------------------

struct TPMXEntityFactory::IdTables {
    // FLoadedObjects by their id: the numbered ids ("AutoID:" and a number,
    // nearly every id of a plan this library saved) below the size of
    // byNumber by their number (the entry's index + 1; 0 for none), every
    // other id by a hash of its text. A table of cells would take twice the
    // memory, and touch it at random.
    std::vector<std::int32_t> byNumber;
    // The size reserve asked byNumber to have: it is given that size when
    // the entries are next entered, so that a load touches no memory for it
    // until its entries go in, at its end.
    std::size_t numbersWanted = 0;
    THashCells loaded;
    THashCells saved; // FSavedIds by their getUID

    // The index of the entry of numbered id `n` when byNumber holds its
    // number; -1 when it holds none, -2 when the number is past it.
    int byNumberAt(std::uint64_t n) const
    {
        if (n >= byNumber.size())
            return -2;
        return int(byNumber[std::size_t(n)]) - 1;
    }
};

TPMXEntityFactory::TPMXEntityFactory(const TPMXKinds &kinds)
    : FKinds(&kinds), FTables(std::make_unique<IdTables>()), FStore(std::make_unique<TPMXObjectStore>())
{
}

TPMXEntityFactory::~TPMXEntityFactory()
{
    Flush();
}

namespace {

// The index of the first item of `items` that `matches`, searched from the
// one after `last` round to `last`, which then becomes the index found; -1
// when none matches.
template <class T, class Matches>
std::ptrdiff_t findAfterLast(const std::vector<T> &items, std::size_t &last, const Matches &matches)
{
    for (std::size_t n = 0; n < items.size(); ++n) {
        std::size_t i = last + 1 + n;
        if (i >= items.size())
            i -= items.size();
        if (matches(items[i])) {
            last = i;
            return std::ptrdiff_t(i);
        }
    }
    return -1;
}

} // namespace

std::unique_ptr<TPMXPersistence> TPMXEntityFactory::createPersistence(const QString &typeID)
{
    // The type ids of a load are a few texts that readTypeId hands out
    // again and again: their rows are found by the text's address. Only a
    // text the string owns is kept (raw or static data has no owner here),
    // and the kept copy holds it, so no other text can come to live there.
    const std::ptrdiff_t kept = findAfterLast(FTypeRows, FLastTypeRow, [&](const std::pair<QString, int> &r) {
        return r.first.constData() == typeID.constData() && r.first.size() == typeID.size();
    });
    int at = kept >= 0 ? FTypeRows[std::size_t(kept)].second : -1;
    if (at < 0) {
        at = FKinds->find(typeID);
        if (at >= 0 && FTypeRows.size() < 64 && typeID.data_ptr().isMutable())
            FTypeRows.emplace_back(typeID, at);
    }
    if (at >= 0) {
        const IdProcCouple &row = FKinds->rows()[std::size_t(at)];
        if (row.create)
            return row.create();
    }
    ShowMessage(QStringLiteral("Warning: Unknown type id") + typeID);
    return nullptr;
}

TPMXGanttObject *TPMXEntityFactory::loadedAt(int index, IPMXMedia &storage)
{
    const LoadedEntry &c = FLoadedObjects[std::size_t(index)];
    if (c.obj)
        return c.obj;
    const QString id = c.id.toString();
    if (std::binary_search(FMissingEntries.begin(), FMissingEntries.end(), std::size_t(index)))
        noteMissing(id);
    storage.warn(id, QString(), QStringLiteral("referred to again while it is being loaded, or after it "
                                               "failed to load; the reference is left empty"));
    ShowMessage(QStringLiteral("Warning! Circular reference. Involved object: ") + id);
    return nullptr;
}

int TPMXEntityFactory::entryNumbered(const QString &id, IPMXMedia &storage, qint64 &number) const
{
    number = storage.objectNumberNearby(id);
    if (number < 0)
        number = storage.objectNumber(id);
    if (number < 0)
        return kAsk; // not stored: a missing object's entries go by their ids
    // The entry first made for the object, under this id or another spelling
    // of its section: one section is one object.
    return std::size_t(number) < FEntryOf.size() ? FEntryOf[std::size_t(number)] : kUnloaded;
}

TPMXGanttObject *TPMXEntityFactory::loadReferencedObject(QAnyStringView objID, IPMXMedia &storage,
                                                         TPMXGanttObject *parent)
{
    if (FNumberedStorage == &storage)
        return loadObject(objID.toString(), storage, parent); // the copy is the new element's id
    const int index = getObjectIndex(objID);
    if (index >= 0)
        return loadedAt(index, storage);
    return loadNew(objID.toString(), storage, parent);
}

int TPMXEntityFactory::entryOf(const QString &objID, IPMXMedia &storage, qint64 &number) const
{
    number = kNotAsked;
    if (FNumberedStorage == &storage) {
        const int entry = entryNumbered(objID, storage, number);
        if (entry != kAsk)
            return entry;
    }
    return getObjectIndex(objID);
}

TPMXGanttObject *TPMXEntityFactory::loadObject(const QString &objID, IPMXMedia &storage, TPMXGanttObject *parent)
{
    qint64 number = kNotAsked;
    const int index = entryOf(objID, storage, number);
    return index >= 0 ? loadedAt(index, storage) : loadNew(objID, storage, parent, number);
}

TPMXGanttObject *TPMXEntityFactory::loadOwned(const QString &objID, IPMXMedia &storage, TPMXGanttObject *parent,
                                              const QString &ObjID, const QString &key, bool &placed)
{
    qint64 number = kNotAsked;
    const int index = entryOf(objID, storage, number);
    placed = index < 0;
    if (placed)
        return loadNew(objID, storage, parent, number);
    TPMXGanttObject *obj = FLoadedObjects[std::size_t(index)].obj;
    if (!obj)
        return loadedAt(index, storage); // a cycle, or an id that failed: its own message
    if (FListedAgain.insert(obj).second)
        storage.warn(ObjID, key, QStringLiteral("\"%1\" is listed again; it keeps its first place only").arg(objID));
    return nullptr;
}

TPMXGanttObject *TPMXEntityFactory::loadOwnedObject(const QString &objID, IPMXMedia &storage, TPMXGanttObject *parent,
                                                    const QString &ObjID, const QString &key)
{
    bool placed = false;
    return loadOwned(objID, storage, parent, ObjID, key, placed);
}

TPMXGanttObject *TPMXEntityFactory::loadNew(const QString &objID, IPMXMedia &storage, TPMXGanttObject *parent,
                                            qint64 number)
{
    // What the load builds lives in the plan's store: its memory too.
    pmxSmallBlocks::Scope pool(FStore->pool());
    // A load that starts with an empty table keeps its entries by the
    // storage's numbers (see FEntryOf) until it ends.
    struct TopLoad {
        TPMXEntityFactory &f;
        const bool top;
        TopLoad(TPMXEntityFactory &f, IPMXMedia &storage) : f(f), top(f.FDepth == 0)
        {
            if (top && f.FLoadedObjects.empty()) {
                f.FNumberedStorage = &storage;
                f.FEntryOf.assign(storage.objectCountHint(), kUnloaded);
            }
        }
        ~TopLoad()
        {
            if (!top)
                return;
            f.FNumberedStorage = nullptr;
            std::vector<int>().swap(f.FEntryOf);
            try {
                f.indexPending();
            } catch (const std::bad_alloc &) {
                // What is left goes in with the next lookup.
            }
        }
    } topLoad(*this, storage);
    const int slot = startLoading(objID);
    if (FNumberedStorage == &storage) {
        // The search readTypeId makes next, made first (when entryOf has not).
        if (number == kNotAsked)
            number = storage.objectNumber(objID);
        if (number >= 0) {
            if (std::size_t(number) >= FEntryOf.size())
                FEntryOf.resize(std::max(std::size_t(number) + 1, FEntryOf.size() * 2), kUnloaded);
            if (FEntryOf[std::size_t(number)] < 0)
                FEntryOf[std::size_t(number)] = slot;
        }
    } else if (FNumberedStorage) {
        // Entries from another storage: its objects' numbers are not these.
        FNumberedStorage = nullptr;
        indexPending();
    }
    if (FDepth >= maxLoadDepth) {
        storage.warn(objID, QString(), QStringLiteral("objects nested more than %1 deep; not loaded").arg(maxLoadDepth));
        noteLost(objID);
        ShowMessage(QStringLiteral("Error loading ") + objID);
        return nullptr;
    }
    bool stored = false;
    const QString typeID = readTypeId(objID, storage, stored);
    if (!stored) {
        // The storage holds no object of that id: the reference stays
        // empty, and the plan is not whole.
        FMissingEntries.push_back(std::size_t(slot));
        noteMissing(objID);
    }
    std::unique_ptr<TPMXPersistence> p = createPersistence(typeID);
    if (!p) {
        // An object the storage does not hold is counted as missing above;
        // "MISSING" is no value of the file's, so it is no stored value to
        // warn of.
        if (stored)
            storage.warn(objID, QStringLiteral("typeID"),
                         QStringLiteral("unknown type id \"%1\"; the object is not loaded").arg(typeID));
        ShowMessage(QStringLiteral("Error loading ") + objID);
        return nullptr;
    }
    DepthGuard guard(FDepth);
    const std::size_t firstChild = FLoadedObjects.size();
    std::unique_ptr<TPMXGanttObject> obj;
    struct LoadingScope {
        TPMXEntityFactory &f;
        const TPMXPersistence *persistence;
        const QString *id;
        LoadingScope(TPMXEntityFactory &f, const TPMXPersistence *p, const QString &objID)
            : f(f), persistence(f.FLoadingPersistence), id(f.FLoadingId)
        {
            f.FLoadingPersistence = p;
            f.FLoadingId = &objID;
        }
        ~LoadingScope()
        {
            f.FLoadingPersistence = persistence;
            f.FLoadingId = id;
        }
    };
    try {
        LoadingScope loading(*this, p.get(), objID);
        obj = p->load(objID, storage, *this);
    } catch (...) {
        // The half-made object is gone, and the elements it loaded may name
        // it (as parent, or as the document they found). They stay in the
        // store, alive, but leave the table of loaded ids, so that nothing
        // loaded later is handed one of them; an id of theirs asked for
        // again is built anew.
        forgetFrom(firstChild);
        throw;
    }
    if (!obj)
        return nullptr;
    obj->setPersistence(std::move(p));
    obj->setParent(parent);
    TPMXGanttObject *raw = FStore->adopt(std::move(obj));
    // The slot is objID's unless the table was flushed meanwhile.
    if (std::size_t(slot) < FLoadedObjects.size() && FLoadedObjects[std::size_t(slot)].id.equals(objID))
        FLoadedObjects[std::size_t(slot)].obj = raw;
    else
        objectLoaded(objID, raw); // the table was flushed meanwhile
    return raw;
}

namespace {

uint32_t savedHash(const QString &id)
{
    const std::size_t h = qHash(QStringView(id), 0);
    return uint32_t(h ^ (h >> 32));
}

} // namespace

void TPMXEntityFactory::saveObject(const QString &objID, IPMXMedia &storage, TPMXGanttObject *storingObject)
{
    if (!storingObject)
        return;
    if (FSaveDepth > 0 && savedUnder(objID, savedHash(objID)) == storingObject)
        return;
    struct SaveScope {
        TPMXEntityFactory &f;
        explicit SaveScope(TPMXEntityFactory &f) : f(f) { ++f.FSaveDepth; }
        ~SaveScope()
        {
            if (--f.FSaveDepth == 0)
                f.forgetSaved();
        }
    } scope(*this);
    SavingScope saving(this);
    storingObject->doSave(objID, storage, *this);
}

std::vector<TPMXObjectId> TPMXEntityFactory::listIds(const QString &ObjID, const QString &listID, IPMXMedia &storage)
{
    std::vector<TPMXObjectId> ids;
    std::vector<QAnyStringView> views;
    if (storage.viewStrArrayProperty(ObjID, listID, views)) {
        // The views last only until the storage reads another object: every
        // id is copied before the first of them is loaded (compactly: a list
        // of a large plan holds a hundred thousand). A list of a load names
        // ids not loaded yet only, so none is looked up before its turn (an
        // element loaded with an earlier one is found then).
        ids.reserve(views.size());
        for (QAnyStringView id : views)
            ids.emplace_back(id);
        return ids;
    }
    stringArray stored;
    storage.getStrArrayProperty(ObjID, listID, stored);
    ids.reserve(std::size_t(stored.size()));
    for (const QString &id : stored)
        ids.emplace_back(id);
    return ids;
}

TPMXObjectList TPMXEntityFactory::loadObjectList(const QString &ObjID, const QString &listID, IPMXMedia &storage,
                                                 TPMXGanttObject *parent)
{
    const std::vector<TPMXObjectId> ids = listIds(ObjID, listID, storage);
    TPMXObjectList list;
    list.reserve(ids.size());
    for (const TPMXObjectId &id : ids)
        list.push_back(loadObject(id.toString(), storage, parent));
    return list;
}

TPMXObjectList TPMXEntityFactory::loadOwnedObjectList(const QString &ObjID, const QString &listID, IPMXMedia &storage,
                                                      TPMXGanttObject *parent, Places places, std::vector<int> *leftOut)
{
    const std::vector<TPMXObjectId> ids = listIds(ObjID, listID, storage);
    TPMXObjectList list;
    list.reserve(ids.size());
    for (const TPMXObjectId &entry : ids) {
        const QString id = entry.toString();
        bool placed = false;
        TPMXGanttObject *obj = loadOwned(id, storage, parent, ObjID, listID, placed);
        // An entry without an id holds no place (it counts as missing).
        if (placed && !id.isEmpty())
            list.push_back(obj);
        else if (places == Places::EmptyPlace)
            list.push_back(nullptr);
        else if (leftOut)
            leftOut->push_back(int(list.size()));
    }
    return list;
}

void TPMXEntityFactory::saveObjectList(const QString &ObjID, const QString &listID, IPMXMedia &storage,
                                       const TPMXObjectList &ObjectLIst)
{
    SavingScope saving(this);
    stringArray ids;
    ids.reserve(qsizetype(ObjectLIst.size()));
    for (TPMXGanttObject *o : ObjectLIst)
        if (o)
            ids.append(o->getUID());
    storage.setStrArrayProperty(ObjID, listID, ids);
    int i = 0;
    for (TPMXGanttObject *o : ObjectLIst) {
        if (!o)
            continue;
        const QString &id = ids.at(i++);
        if (FSaveDepth > 0) {
            const uint32_t h = savedHash(id);
            if (savedUnder(id, h))
                continue;
            noteSaved(o, h);
        }
        o->doSave(id, storage, *this);
    }
}

const TPMXGanttObject *TPMXEntityFactory::savedUnder(const QString &id, uint32_t h) const
{
    const std::ptrdiff_t at = FTables->saved.find(h, [&](std::size_t i) { return FSavedIds[i]->hasUID(id); });
    return at < 0 ? nullptr : FSavedIds[std::size_t(at)];
}

void TPMXEntityFactory::noteSaved(const TPMXGanttObject *o, uint32_t h)
{
    FTables->saved.insert(FSavedIds.size(), h);
    FSavedIds.push_back(o);
}

void TPMXEntityFactory::forgetSaved()
{
    // Freed, not kept: a large save's table is tens of MiB.
    std::vector<const TPMXGanttObject *>().swap(FSavedIds);
    FTables->saved.release();
}

QString TPMXEntityFactory::getAutoId(const QString &prefix)
{
    for (;;) {
        QString id = prefix + QLatin1Char('#') + QString::number(FMaxAutoID);
        ++FMaxAutoID;
        if (getObjectIndex(id) < 0 && !loadedInAnotherCase(id))
            return id;
    }
}

bool TPMXEntityFactory::loadedInAnotherCase(const QString &id)
{
    // The storage matches ids without regard to case: an id that differs
    // from a loaded one only so would name its section. The folded ids are
    // kept only for this rare question, and entered as it is asked.
    for (; FFoldedUpTo < FLoadedObjects.size(); ++FFoldedUpTo)
        FFoldedIds.insert(FLoadedObjects[FFoldedUpTo].id.toString().toCaseFolded());
    return FFoldedIds.contains(id.toCaseFolded());
}

void TPMXEntityFactory::noteMissing(const QString &id)
{
    ++FMissingReferences;
    if (FFirstMissingObject.isEmpty())
        FFirstMissingObject = id;
}

void TPMXEntityFactory::noteLost(const QString &id)
{
    FLostObjects.insert(id);
    if (FFirstLostObject.isEmpty())
        FFirstLostObject = id;
}

void TPMXEntityFactory::noteUnpairedRows(int first, int count)
{
    if (count <= 0)
        return;
    FUnpairedRows += count;
    if (FFirstUnpairedRow < 0)
        FFirstUnpairedRow = first;
}

void TPMXEntityFactory::noteLostHolders(const QString &ObjID, const QString &listID, IPMXMedia &storage,
                                        bool (*isKind)(const TPMXGanttObject *))
{
    for (const TPMXObjectId &entry : listIds(ObjID, listID, storage)) {
        const QString id = entry.toString();
        qint64 number = kNotAsked;
        const int index = entryOf(id, storage, number);
        if (id.isEmpty() || (index >= 0 && isKind(FLoadedObjects[std::size_t(index)].obj)))
            continue;
        stringArray held;
        if (!storage.getStrArrayProperty(id, listID, held) || held.isEmpty() || FLostObjects.contains(id))
            continue;
        storage.warn(id, listID, QStringLiteral("%1 elements it lists are not loaded with it; the plan is not whole")
                                     .arg(held.size()));
        noteLost(id);
    }
}

void TPMXEntityFactory::Flush()
{
    FMissingReferences = 0;
    FFirstMissingObject.clear();
    FLostObjects.clear();
    FFirstLostObject.clear();
    FUnpairedRows = 0;
    FFirstUnpairedRow = -1;
    FAutoLikeIds = 0;
    FOtherCaseAutoNumbers.clear();
    FFoldedIds.clear();
    FFoldedUpTo = 0;
    // Freed, not kept: a large plan's table is tens of MiB, which the next
    // plan (often smaller) would keep.
    std::vector<LoadedEntry>().swap(FLoadedObjects);
    FMissingEntries.clear();
    std::vector<std::int32_t>().swap(FTables->byNumber);
    FTables->numbersWanted = 0;
    FTables->loaded.release();
    FIndexed = 0;
    FNumberedStorage = nullptr;
    FEntryOf.clear();
    // The elements that took them belong to the plan loaded before.
    FNextAutoNumber = 1;
    FIdSpace = newIdSpace();
    FListedAgain.clear();
}

std::unique_ptr<TPMXObjectStore> TPMXEntityFactory::releaseObjects()
{
    std::unique_ptr<TPMXObjectStore> out = std::move(FStore);
    FStore = std::make_unique<TPMXObjectStore>();
    return out;
}

QString TPMXEntityFactory::automaticId()
{
    for (;;) {
        const qint64 n = FNextAutoNumber++;
        QString id = automaticIdText(n);
        if (FAutoLikeIds == 0 || (getObjectIndex(id) < 0 && !FOtherCaseAutoNumbers.contains(std::uint64_t(n))))
            return id;
    }
}

std::uint32_t TPMXEntityFactory::newIdSpace()
{
    // 0 is no space: an element's id is of none until it gets one.
    static std::atomic<std::uint32_t> last{0};
    std::uint32_t n;
    do
        n = ++last;
    while (n == 0);
    return n;
}

namespace {

// FNV-1a over the UTF-16 units (a unit a step), the same for every form of
// a text.
uint32_t idHash(QAnyStringView id)
{
    return id.visit([](auto v) {
        if constexpr (std::is_same_v<decltype(v), QUtf8StringView>) {
            return idHash(QString::fromUtf8(v.data(), v.size()));
        } else {
            uint32_t h = 2166136261u;
            for (qsizetype i = 0; i < v.size(); ++i)
                h = (h ^ uint32_t(v.at(i).unicode())) * 16777619u;
            return h ^ (h >> 15);
        }
    });
}

// An id an automatic one could equal as the storage matches ids: "AutoID:"
// in any case.
bool autoLike(const QString &id)
{
    // An ASCII start is compared here (an ASCII letter folds only to its
    // lower case); any other goes through the Unicode folding.
    const QLatin1StringView prefix = TPMXObjectId::kAutoPrefix;
    if (id.size() < prefix.size())
        return false;
    const char16_t *u = QStringView(id).utf16();
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        const char16_t c = u[i];
        if (c >= 0x80)
            return id.startsWith(prefix, Qt::CaseInsensitive);
        const auto lower = [](char16_t x) { return x >= u'A' && x <= u'Z' ? char16_t(x + 32) : x; };
        if (lower(c) != lower(char16_t(prefix[i].unicode())))
            return false;
    }
    return true;
}

// The number of an id that is an automatic id but for the case of its
// prefix ("autoid:12"), which the storage takes for "AutoID:12".
bool otherCaseAutoNumber(const QString &id, std::uint64_t &n)
{
    const qsizetype p = TPMXObjectId::kAutoPrefix.size();
    return id.size() > p && !id.startsWith(TPMXObjectId::kAutoPrefix) &&
           TPMXObjectId::numberOf(QString(TPMXObjectId::kAutoPrefix) + id.sliced(p), n);
}

bool autoLike(const TPMXObjectId &id)
{
    return id.isNumbered() || autoLike(id.toString());
}

uint32_t idHash(const TPMXObjectId &id)
{
    return id.visit([](QAnyStringView text) { return idHash(text); });
}

} // namespace

void TPMXEntityFactory::indexPending() const
{
    IdTables &t = *FTables;
    // Entries indexed before the vector grows stay in the cells, where the
    // lookup finds them.
    if (FIndexed < FLoadedObjects.size() && t.numbersWanted > t.byNumber.size())
        t.byNumber.resize(t.numbersWanted, 0);
    for (; FIndexed < FLoadedObjects.size(); ++FIndexed) {
        const TPMXObjectId &id = FLoadedObjects[FIndexed].id;
        if (id.isNumbered() && t.byNumberAt(id.number()) == -1)
            t.byNumber[std::size_t(id.number())] = std::int32_t(FIndexed + 1);
        else
            t.loaded.insert(FIndexed, idHash(id));
    }
}

int TPMXEntityFactory::getObjectIndex(QAnyStringView id) const
{
    indexPending();
    const IdTables &t = *FTables;
    std::uint64_t n = 0;
    if (TPMXObjectId::numberOf(id, n)) {
        // An entry made before byNumber reached its number is in the cells.
        if (const int at = t.byNumberAt(n); at != -2)
            return at >= 0 ? at : (t.loaded.empty() ? -1 : int(t.loaded.find(idHash(id), [&](std::size_t i) {
                return FLoadedObjects[i].id.equals(id);
            })));
    }
    return int(t.loaded.find(idHash(id), [&](std::size_t i) { return FLoadedObjects[i].id.equals(id); }));
}

std::vector<TPMXIdDocCouple> TPMXEntityFactory::loadedObjects() const
{
    std::vector<TPMXIdDocCouple> out;
    out.reserve(FLoadedObjects.size());
    for (const LoadedEntry &e : FLoadedObjects)
        out.push_back(TPMXIdDocCouple{e.id.toString(), e.obj});
    return out;
}

void TPMXEntityFactory::forgetFrom(std::size_t first)
{
    if (FNumberedStorage) {
        // FEntryOf may name the entries forgotten: what is left of the load
        // asks the table of loaded ids.
        FNumberedStorage = nullptr;
        std::vector<int>().swap(FEntryOf);
    }
    while (!FMissingEntries.empty() && FMissingEntries.back() >= first)
        FMissingEntries.pop_back();
    while (FLoadedObjects.size() > first) {
        const LoadedEntry &c = FLoadedObjects.back();
        if (FLoadedObjects.size() <= FIndexed) {
            if (c.id.isNumbered() && FTables->byNumberAt(c.id.number()) == int(FLoadedObjects.size() - 1))
                FTables->byNumber[std::size_t(c.id.number())] = 0;
            else
                FTables->loaded.erase(FLoadedObjects.size() - 1, idHash(c.id));
        }
        if (autoLike(c.id))
            --FAutoLikeIds;
        FLoadedObjects.pop_back();
    }
    FIndexed = std::min(FIndexed, FLoadedObjects.size());
}

TPMXGanttObject *TPMXEntityFactory::getLoadedObject(const QString &id) const
{
    const int index = getObjectIndex(id);
    return index >= 0 ? FLoadedObjects[std::size_t(index)].obj : nullptr;
}

void TPMXEntityFactory::objectLoaded(const QString &id, TPMXGanttObject *obj)
{
    const int index = getObjectIndex(id);
    if (index >= 0) {
        FLoadedObjects[std::size_t(index)].obj = obj;
        return;
    }
    addEntry(id, obj);
}

void TPMXEntityFactory::reserve(std::size_t objects)
{
    const std::size_t n = FLoadedObjects.size() + objects;
    FLoadedObjects.reserve(n);
    // A plan saved here numbers its objects from 1, with a few gaps where
    // elements went; numbers past this take the cells. The ids that are
    // not numbered are few, and the cells grow with them.
    FTables->numbersWanted = std::max(FTables->numbersWanted, n + n / 8 + 1024);
}

int TPMXEntityFactory::startLoading(const QString &id)
{
    // Called for an id not in the table.
    const int index = addEntry(id, nullptr);
    updateAutoId(id);
    return index;
}

int TPMXEntityFactory::addEntry(const QString &id, TPMXGanttObject *obj)
{
    FLoadedObjects.push_back(LoadedEntry{TPMXObjectId(id), obj});
    // Automatic ids must steer clear of loaded ids of their form, in any case.
    if (autoLike(id)) {
        ++FAutoLikeIds;
        std::uint64_t n = 0;
        if (otherCaseAutoNumber(id, n))
            FOtherCaseAutoNumbers.insert(n);
    }
    const int index = int(FLoadedObjects.size() - 1);
    // Entered with the next lookup, or when the load ends (FIndexed).
    if (!FNumberedStorage)
        indexPending();
    return index;
}

QString TPMXEntityFactory::readTypeId(const QString &objID, IPMXMedia &storage, bool &stored)
{
    // A plan has a few dozen type ids and an object each: the texts seen are
    // kept, so that an object's type id costs no string of its own.
    static const QString key = QStringLiteral("typeID");
    QAnyStringView view;
    stored = true;
    if (storage.viewStrProperty(objID, key, view)) {
        const std::ptrdiff_t i =
            findAfterLast(FTypeIds, FLastTypeId, [&](const QString &known) { return QAnyStringView::equal(known, view); });
        if (i >= 0)
            return FTypeIds[std::size_t(i)];
        QString text = view.toString();
        if (FTypeIds.size() < 64)
            FTypeIds.push_back(text);
        return text;
    }
    QString typeID;
    stored = storage.getStrProperty(objID, key, QStringLiteral("MISSING"), typeID);
    return typeID;
}

bool TPMXEntityFactory::stillLoading(const QString &id) const
{
    const int index = getObjectIndex(id);
    return index >= 0 && !FLoadedObjects[std::size_t(index)].obj;
}

void TPMXEntityFactory::updateAutoId(const QString &id)
{
    const qsizetype hash = id.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return;
    // A suffix that is not a number is no automatic id: ignored.
    int n = 0;
    if (TryStrToInt(id.mid(hash + 1), n))
        FMaxAutoID = std::max(FMaxAutoID, qint64(n));
}

// ---------------------------------------------------------------------------

PMX_PUBLISHED(TPMXDocumentSetup, TPMXGanttObject)

TPMXControllerIntf::~TPMXControllerIntf() = default;
TPMXObjectEditorIntf::~TPMXObjectEditorIntf() = default;

