#include "pmxGanttEntities.h"

#include "pmxObjectEditor.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "Conversions.h"
#include "Dialogs.h"
#include "pmxCommon.h"

// ---------------------------------------------------------------------------
// The type-id table. Each kind's unit defines its factory function with
// PMX_DEFINE_PERSISTENCE; its row then names that function instead of
// nullptr. The functions are declared here so that a row is a one-line edit.

#define PMX_DECLARE_PERSISTENCE(Cls) std::unique_ptr<TPMXPersistence> pmxNewPersistence_##Cls();
PMX_DECLARE_PERSISTENCE(TPMXDocumentPersistence)
PMX_DECLARE_PERSISTENCE(TPMXGanttTablePersistence)
PMX_DECLARE_PERSISTENCE(TPMXDocumentCalendarPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTaskBarSettingsPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTaskBarPersistence)
PMX_DECLARE_PERSISTENCE(TPMXDateCategoryPersistence)
PMX_DECLARE_PERSISTENCE(TPMXFixedDateExceptionPersistence)
PMX_DECLARE_PERSISTENCE(TPMXRecurringDateExceptionPersistence)
PMX_DECLARE_PERSISTENCE(TPMXPredefinedDateCategoryPersistence)
PMX_DECLARE_PERSISTENCE(TPMXBarConnectionPersistence)
PMX_DECLARE_PERSISTENCE(TPMXPictureResourcePersistence)
PMX_DECLARE_PERSISTENCE(TPMXImageBarPersistence)
PMX_DECLARE_PERSISTENCE(TPMXMilestoneBarPersistence)
PMX_DECLARE_PERSISTENCE(TPMXImageBarSettingsPersistence)
PMX_DECLARE_PERSISTENCE(TPMXSummaryBarPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTextBarPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeGridPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeHeaderPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeHeaderCellPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeCellPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeNodePersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeRowPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTextSettingsPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeRowSettingsPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeColSettingsPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeSimpleTextCellPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeMultilineTextCellPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeDateTimeCellPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeSpinCellPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeCurrencyCellPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeComboCellPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeRowsResizePanePersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeSimpleTextCellTypePersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeMultilineTextCellTypePersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeDateTimeCellTypePersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeSpinCellTypePersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeCurrencyCellTypePersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeComboCellTypePersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeImageComboCellTypePersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeImageComboCellPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeAutoCellPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeAutoCellStartDatePersistence)
PMX_DECLARE_PERSISTENCE(TPMXGanttRowPersistence)
PMX_DECLARE_PERSISTENCE(TPMXConnectionSettingsPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeAutoCellNumberPersistence)
PMX_DECLARE_PERSISTENCE(TPMXProgressBarPersistence)
PMX_DECLARE_PERSISTENCE(TPMXProgressBarSettingsPersistence)
PMX_DECLARE_PERSISTENCE(TPMXPertBarPersistence)
PMX_DECLARE_PERSISTENCE(TPMXPertBarSettingsPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeButtonEditCellTypePersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeButtonEditCellPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeAutoCellTaskNameTypePersistence)
PMX_DECLARE_PERSISTENCE(TPMXTextHaloPersistence)
PMX_DECLARE_PERSISTENCE(TPMXPertBarSectionPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTreeAutoCellEndDatePersistence)
PMX_DECLARE_PERSISTENCE(TPMXVisualGoodiePersistence)
PMX_DECLARE_PERSISTENCE(TPMXTimeScalePersistence)
PMX_DECLARE_PERSISTENCE(TpmxLegendRowPersistence)
PMX_DECLARE_PERSISTENCE(TPMXLegendCellPersistence)
PMX_DECLARE_PERSISTENCE(TPMXLegendBorderPersistence)
PMX_DECLARE_PERSISTENCE(TPMXLegendPersistence)
PMX_DECLARE_PERSISTENCE(TPMXTextHaloSettingsPersistence)
#undef PMX_DECLARE_PERSISTENCE

// clang-format off
const std::array<IdProcCouple, 62> PMXTypeIdTable = {{
    /*  1 */ {"Document", "TPMXDocumentPersistence", &pmxNewPersistence_TPMXDocumentPersistence},
    /*  2 */ {"Gantt Table", "TPMXGanttTablePersistence", &pmxNewPersistence_TPMXGanttTablePersistence},
    /*  3 */ {"Document Calendar", "TPMXDocumentCalendarPersistence", &pmxNewPersistence_TPMXDocumentCalendarPersistence},
    /*  4 */ {"Task Bar Settings", "TPMXTaskBarSettingsPersistence", &pmxNewPersistence_TPMXTaskBarSettingsPersistence},
    /*  5 */ {"Task Bar", "TPMXTaskBarPersistence", &pmxNewPersistence_TPMXTaskBarPersistence},
    /*  6 */ {"Date Category", "TPMXDateCategoryPersistence", &pmxNewPersistence_TPMXDateCategoryPersistence},
    /*  7 */ {"Fixed Date Exception", "TPMXFixedDateExceptionPersistence", &pmxNewPersistence_TPMXFixedDateExceptionPersistence},
    /*  8 */ {"Recurring Date Exception", "TPMXRecurringDateExceptionPersistence", &pmxNewPersistence_TPMXRecurringDateExceptionPersistence},
    /*  9 */ {"Predefined Date Category", "TPMXPredefinedDateCategoryPersistence", &pmxNewPersistence_TPMXPredefinedDateCategoryPersistence},
    /* 10 */ {"Bar Connection", "TPMXBarConnectionPersistence", &pmxNewPersistence_TPMXBarConnectionPersistence},
    /* 11 */ {"Picture Resource", "TPMXPictureResourcePersistence", &pmxNewPersistence_TPMXPictureResourcePersistence},
    /* 12 */ {"Image Bar", "TPMXImageBarPersistence", &pmxNewPersistence_TPMXImageBarPersistence},
    /* 13 */ {"Milestone Bar", "TPMXMilestoneBarPersistence", &pmxNewPersistence_TPMXMilestoneBarPersistence},
    /* 14 */ {"Image Bar Settings", "TPMXImageBarSettingsPersistence", &pmxNewPersistence_TPMXImageBarSettingsPersistence},
    /* 15 */ {"Summary Bar", "TPMXSummaryBarPersistence", &pmxNewPersistence_TPMXSummaryBarPersistence},
    /* 16 */ {"Text Bar", "TPMXTextBarPersistence", &pmxNewPersistence_TPMXTextBarPersistence},
    /* 17 */ {"Tree Grid", "TPMXTreeGridPersistence", &pmxNewPersistence_TPMXTreeGridPersistence},
    /* 18 */ {"Tree Header", "TPMXTreeHeaderPersistence", &pmxNewPersistence_TPMXTreeHeaderPersistence},
    /* 19 */ {"Tree Header Cell", "TPMXTreeHeaderCellPersistence", &pmxNewPersistence_TPMXTreeHeaderCellPersistence},
    /* 20 */ {"Tree Cell", "TPMXTreeCellPersistence", &pmxNewPersistence_TPMXTreeCellPersistence},
    /* 21 */ {"Tree Node", "TPMXTreeNodePersistence", &pmxNewPersistence_TPMXTreeNodePersistence},
    /* 22 */ {"Tree Row", "TPMXTreeRowPersistence", &pmxNewPersistence_TPMXTreeRowPersistence},
    /* 23 */ {"Text Settings", "TPMXTextSettingsPersistence", &pmxNewPersistence_TPMXTextSettingsPersistence},
    /* 24 */ {"Tree Row Settings", "TPMXTreeRowSettingsPersistence", &pmxNewPersistence_TPMXTreeRowSettingsPersistence},
    /* 25 */ {"Tree Column Settings", "TPMXTreeColSettingsPersistence", &pmxNewPersistence_TPMXTreeColSettingsPersistence},
    /* 26 */ {"Tree Simple Text Cell", "TPMXTreeSimpleTextCellPersistence", &pmxNewPersistence_TPMXTreeSimpleTextCellPersistence},
    /* 27 */ {"Tree Multiline Text Cell", "TPMXTreeMultilineTextCellPersistence", &pmxNewPersistence_TPMXTreeMultilineTextCellPersistence},
    /* 28 */ {"Tree Date Time Cell", "TPMXTreeDateTimeCellPersistence", &pmxNewPersistence_TPMXTreeDateTimeCellPersistence},
    /* 29 */ {"Tree Spin Cell", "TPMXTreeSpinCellPersistence", &pmxNewPersistence_TPMXTreeSpinCellPersistence},
    /* 30 */ {"Tree Currency Cell", "TPMXTreeCurrencyCellPersistence", &pmxNewPersistence_TPMXTreeCurrencyCellPersistence},
    /* 31 */ {"Tree Combo Cell", "TPMXTreeComboCellPersistence", &pmxNewPersistence_TPMXTreeComboCellPersistence},
    /* 32 */ {"Vertical resize pane", "TPMXTreeRowsResizePanePersistence", &pmxNewPersistence_TPMXTreeRowsResizePanePersistence},
    /* 33 */ {"Simple Text Type", "TPMXTreeSimpleTextCellTypePersistence", &pmxNewPersistence_TPMXTreeSimpleTextCellTypePersistence},
    /* 34 */ {"Multiline Text Type", "TPMXTreeMultilineTextCellTypePersistence", &pmxNewPersistence_TPMXTreeMultilineTextCellTypePersistence},
    /* 35 */ {"Date Time Type", "TPMXTreeDateTimeCellTypePersistence", &pmxNewPersistence_TPMXTreeDateTimeCellTypePersistence},
    /* 36 */ {"Spin Type", "TPMXTreeSpinCellTypePersistence", &pmxNewPersistence_TPMXTreeSpinCellTypePersistence},
    /* 37 */ {"Currency Type", "TPMXTreeCurrencyCellTypePersistence", &pmxNewPersistence_TPMXTreeCurrencyCellTypePersistence},
    /* 38 */ {"Combo Type", "TPMXTreeComboCellTypePersistence", &pmxNewPersistence_TPMXTreeComboCellTypePersistence},
    /* 39 */ {"Image Combo Type", "TPMXTreeImageComboCellTypePersistence", &pmxNewPersistence_TPMXTreeImageComboCellTypePersistence},
    /* 40 */ {"Tree Image Combo Cell", "TPMXTreeImageComboCellPersistence", &pmxNewPersistence_TPMXTreeImageComboCellPersistence},
    /* 41 */ {"Tree Auto Cell", "TPMXTreeAutoCellPersistence", &pmxNewPersistence_TPMXTreeAutoCellPersistence},
    /* 42 */ {"Tree AutoCellType.StartDate", "TPMXTreeAutoCellStartDatePersistence", &pmxNewPersistence_TPMXTreeAutoCellStartDatePersistence},
    /* 43 */ {"Gantt Row", "TPMXGanttRowPersistence", &pmxNewPersistence_TPMXGanttRowPersistence},
    /* 44 */ {"Connection Settings", "TPMXConnectionSettingsPersistence", &pmxNewPersistence_TPMXConnectionSettingsPersistence},
    /* 45 */ {"Tree AutoCellType.Number", "TPMXTreeAutoCellNumberPersistence", &pmxNewPersistence_TPMXTreeAutoCellNumberPersistence},
    /* 46 */ {"progress bar", "TPMXProgressBarPersistence", &pmxNewPersistence_TPMXProgressBarPersistence},
    /* 47 */ {"Progress Bar Settings", "TPMXProgressBarSettingsPersistence", &pmxNewPersistence_TPMXProgressBarSettingsPersistence},
    /* 48 */ {"Pert Bar", "TPMXPertBarPersistence", &pmxNewPersistence_TPMXPertBarPersistence},
    /* 49 */ {"Pert Bar Settings", "TPMXPertBarSettingsPersistence", &pmxNewPersistence_TPMXPertBarSettingsPersistence},
    /* 50 */ {"Button Edit Type", "TPMXTreeButtonEditCellTypePersistence", &pmxNewPersistence_TPMXTreeButtonEditCellTypePersistence},
    /* 51 */ {"Tree Button Edit Cell", "TPMXTreeButtonEditCellPersistence", &pmxNewPersistence_TPMXTreeButtonEditCellPersistence},
    /* 52 */ {"AutoCellType.TaskName", "TPMXTreeAutoCellTaskNameTypePersistence", &pmxNewPersistence_TPMXTreeAutoCellTaskNameTypePersistence},
    /* 53 */ {"textual halo", "TPMXTextHaloPersistence", &pmxNewPersistence_TPMXTextHaloPersistence},
    /* 54 */ {"Pert Bar Section", "TPMXPertBarSectionPersistence", &pmxNewPersistence_TPMXPertBarSectionPersistence},
    /* 55 */ {"Tree AutoCellType.EndDate", "TPMXTreeAutoCellEndDatePersistence", &pmxNewPersistence_TPMXTreeAutoCellEndDatePersistence},
    /* 56 */ {"Visual Goodie", "TPMXVisualGoodiePersistence", &pmxNewPersistence_TPMXVisualGoodiePersistence},
    /* 57 */ {"Time Scale", "TPMXTimeScalePersistence", &pmxNewPersistence_TPMXTimeScalePersistence},
    /* 58 */ {"Legend Row", "TpmxLegendRowPersistence", &pmxNewPersistence_TpmxLegendRowPersistence},
    /* 59 */ {"Legend Cell", "TPMXLegendCellPersistence", &pmxNewPersistence_TPMXLegendCellPersistence},
    /* 60 */ {"Custom Legend Border", "TPMXLegendBorderPersistence", &pmxNewPersistence_TPMXLegendBorderPersistence},
    /* 61 */ {"Legend", "TPMXLegendPersistence", &pmxNewPersistence_TPMXLegendPersistence},
    /* 62 */ {"Textual Halo Settings", "TPMXTextHaloSettingsPersistence", &pmxNewPersistence_TPMXTextHaloSettingsPersistence},
}};
// clang-format on

namespace {

// Row of the first table entry with exactly that id, for a lookup that does
// not cost 62 comparisons per object loaded.
const QHash<QString, int> &typeIdIndex()
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = int(PMXTypeIdTable.size()) - 1; i >= 0; --i)
            h.insert(QString::fromLatin1(PMXTypeIdTable[std::size_t(i)].id), i);
        return h;
    }();
    return index;
}

// The factory whose save is running on this thread (the innermost), which
// gives automatic ids their final form.
thread_local TPMXEntityFactory *tSavingFactory = nullptr;

struct SavingScope {
    explicit SavingScope(TPMXEntityFactory *f) : previous(tSavingFactory) { tSavingFactory = f; }
    ~SavingScope() { tSavingFactory = previous; }
    TPMXEntityFactory *previous;
};

QString automaticIdText(qint64 n)
{
    char buf[32] = "AutoID:";
    const auto res = std::to_chars(buf + 7, buf + sizeof buf, n);
    return QString::fromLatin1(buf, res.ptr - buf);
}

qint64 addressOf(const TPMXGanttObject *o)
{
    return qint64(reinterpret_cast<std::intptr_t>(o));
}

struct DepthGuard {
    explicit DepthGuard(int &d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int &depth;
};

} // namespace

// ---------------------------------------------------------------------------
// TPMXGanttObject

PMX_PUBLISHED(TPMXGanttObject, TPMXPublishedObject,
              pmxProperty("Name", &TPMXGanttObject::getName, &TPMXGanttObject::setName),
              pmxProperty("Tag", &TPMXGanttObject::getTag, &TPMXGanttObject::setTag))

TPMXGanttObject::TPMXGanttObject() = default;
TPMXGanttObject::~TPMXGanttObject() = default;

TPMXDrawer *TPMXGanttObject::getDrawer(TPMXViewType drawerType) const
{
    if (drawerType == vtPertGraph && FDrawerPert)
        return FDrawerPert.get();
    return FDrawer.get();
}

TPMXPersistence *TPMXGanttObject::getPersistence() const
{
    return persistence.get();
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
    if (persistence && !persistence->getID().isEmpty())
        return persistence->getID();
    if (!FAutoID.isEmpty())
        return FAutoID;
    // Only a save knows the plan the id must be unique in.
    if (TPMXEntityFactory *f = tSavingFactory) {
        FAutoID = f->automaticId(this);
        return FAutoID;
    }
    return automaticIdText(addressOf(this));
}

TPMXDocumentSetup *TPMXGanttObject::GetDocumentSetup()
{
    if (FRoot)
        return FRoot;
    TPMXGanttObject *top = this;
    // A parent chain is a tree path; the bound only keeps a broken chain
    // (a cycle) from hanging.
    std::size_t steps = 0;
    while (top->FParent) {
        top = top->FParent;
        if (++steps > 10000000)
            throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    }
    auto *doc = dynamic_cast<TPMXDocumentSetup *>(top);
    if (!doc)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    FRoot = doc;
    return doc;
}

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

void TPMXGanttObject::setDrawer(std::unique_ptr<TPMXDrawer> drawer)
{
    FDrawer = std::move(drawer);
}

void TPMXGanttObject::setDrawerPert(std::unique_ptr<TPMXDrawer> drawer)
{
    FDrawerPert = std::move(drawer);
}

void TPMXGanttObject::setPersistence(std::unique_ptr<TPMXPersistence> value)
{
    persistence = std::move(value);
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
    ID = objID;
    std::unique_ptr<TPMXGanttObject> obj = doLoad(objID, ds, factory);
    if (obj)
        if (TPMXDrawer *d = obj->getDrawer(vtGanttGraph))
            d->target = obj.get();
    return obj;
}

bool TPMXPersistence::doSave(const QString &, IPMXMedia &)
{
    return false;
}

TPMXGanttObject *TPMXPersistence::loadChild(const QString &name, IPMXMedia &ds, TPMXEntityFactory &factory,
                                            TPMXGanttObject *parent)
{
    static const QString missing = QStringLiteral("Missing");
    QAnyStringView view;
    if (ds.viewStrProperty(ID, name, view) && !QAnyStringView::equal(view, missing))
        return factory.loadReferencedObject(view, ds, parent);
    QString value;
    ds.getStrProperty(ID, name, missing, value);
    if (value == missing) {
        addlog(QStringLiteral("Unable to locate child object named: \"") + name + QStringLiteral("\". Parent name = \"") +
                   ID + QStringLiteral("\""),
               false);
        return nullptr;
    }
    return factory.loadObject(value, ds, parent);
}

bool TPMXPersistence::save(IPMXMedia &ds)
{
    ds.setStrProperty(ID, QStringLiteral("typeID"), getTypeID());
    return doSave(ID, ds);
}

// ---------------------------------------------------------------------------
// TPMXObjectStore

TPMXObjectStore::TPMXObjectStore() = default;

TPMXObjectStore::~TPMXObjectStore()
{
    clear();
}

void TPMXObjectStore::adoptAll(TPMXObjectStore &other)
{
    if (&other == this)
        return;
    FObjects.reserve(FObjects.size() + other.FObjects.size());
    for (auto &o : other.FObjects)
        FObjects.push_back(std::move(o));
    other.FObjects.clear();
}

void TPMXObjectStore::clear()
{
    while (!FObjects.empty())
        FObjects.pop_back();
}

// ---------------------------------------------------------------------------
// TPMXEntityFactory

TPMXEntityFactory::TPMXEntityFactory() : FStore(std::make_unique<TPMXObjectStore>()) {}

TPMXEntityFactory::~TPMXEntityFactory()
{
    Flush();
}

std::unique_ptr<TPMXPersistence> TPMXEntityFactory::createPersistence(const QString &typeID)
{
    // The type ids of a load are a few texts that readTypeId hands out
    // again and again: their rows are found by the text's address. Only a
    // text the string owns is kept (raw or static data has no owner here),
    // and the kept copy holds it, so no other text can come to live there.
    int at = -1;
    for (const auto &[text, row] : FTypeRows)
        if (text.constData() == typeID.constData() && text.size() == typeID.size()) {
            at = row;
            break;
        }
    if (at < 0) {
        const auto &index = typeIdIndex();
        const auto it = index.constFind(typeID);
        if (it != index.constEnd()) {
            at = it.value();
            if (FTypeRows.size() < 64 && typeID.data_ptr().isMutable())
                FTypeRows.emplace_back(typeID, at);
        }
    }
    if (at >= 0) {
        const IdProcCouple &row = PMXTypeIdTable[std::size_t(at)];
        if (row.create)
            return row.create();
    }
    ShowMessage(QStringLiteral("Warning: Unknown type id") + typeID);
    return nullptr;
}

TPMXGanttObject *TPMXEntityFactory::loadedAt(int index, IPMXMedia &storage)
{
    const TPMXIdDocCouple &c = FLoadedObjects[std::size_t(index)];
    if (!c.obj && c.missing)
        noteMissing(c.id);
    if (!c.obj) {
        storage.warn(c.id, QString(), QStringLiteral("referred to again while it is being loaded, or after it "
                                                     "failed to load; the reference is left empty"));
        ShowMessage(QStringLiteral("Warning! Circular reference. Involved object: ") + c.id);
    }
    return c.obj;
}

TPMXGanttObject *TPMXEntityFactory::loadReferencedObject(QAnyStringView objID, IPMXMedia &storage,
                                                         TPMXGanttObject *parent)
{
    const int index = getObjectIndex(objID);
    if (index >= 0)
        return loadedAt(index, storage);
    return loadNew(objID.toString(), storage, parent);
}

TPMXGanttObject *TPMXEntityFactory::loadObject(const QString &objID, IPMXMedia &storage, TPMXGanttObject *parent)
{
    const int index = getObjectIndex(objID);
    if (index >= 0)
        return loadedAt(index, storage);
    return loadNew(objID, storage, parent);
}

TPMXGanttObject *TPMXEntityFactory::loadNew(const QString &objID, IPMXMedia &storage, TPMXGanttObject *parent)
{
    // What the load builds lives in the plan's store: its memory too.
    pmxSmallBlocks::Scope pool(FStore->pool());
    const int slot = startLoading(objID);
    if (FDepth >= maxLoadDepth) {
        storage.warn(objID, QString(), QStringLiteral("objects nested more than %1 deep; not loaded").arg(maxLoadDepth));
        ShowMessage(QStringLiteral("Error loading ") + objID);
        return nullptr;
    }
    bool stored = false;
    const QString typeID = readTypeId(objID, storage, stored);
    if (!stored) {
        // The storage holds no object of that id: the reference stays
        // empty, and the plan is not whole.
        FLoadedObjects[std::size_t(slot)].missing = true;
        noteMissing(objID);
    }
    std::unique_ptr<TPMXPersistence> p = createPersistence(typeID);
    if (!p) {
        storage.warn(objID, QStringLiteral("typeID"),
                     QStringLiteral("unknown type id \"%1\"; the object is not loaded").arg(typeID));
        ShowMessage(QStringLiteral("Error loading ") + objID);
        return nullptr;
    }
    DepthGuard guard(FDepth);
    const std::size_t firstChild = FLoadedObjects.size();
    std::unique_ptr<TPMXGanttObject> obj;
    try {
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
    // The slot's id shares the text of objID unless the table was flushed.
    const auto sameText = [&](const QString &id) {
        return (id.constData() == objID.constData() && id.size() == objID.size()) || id == objID;
    };
    if (std::size_t(slot) < FLoadedObjects.size() && sameText(FLoadedObjects[std::size_t(slot)].id))
        FLoadedObjects[std::size_t(slot)].obj = raw;
    else
        objectLoaded(objID, raw); // the table was flushed meanwhile
    return raw;
}

namespace {

// The factory's two indexes (loaded ids, saved elements) are open addressing
// over flat arrays whose size is a power of two: a cell holds a 32-bit hash
// above an entry's index + 1 (0: free), so that a probe reads an entry only
// when the hashes agree and growing reads no entry at all.

void placeCell(std::vector<uint64_t> &cells, uint64_t cell)
{
    const std::size_t mask = cells.size() - 1;
    std::size_t i = std::size_t(cell >> 32) & mask;
    while (cells[i])
        i = (i + 1) & mask;
    cells[i] = cell;
}

// Doubles the cells (to at least `least`) and places them again.
void growCells(std::vector<uint64_t> &cells, std::size_t least)
{
    std::vector<uint64_t> old(std::max<std::size_t>(least, cells.size() * 2), 0);
    old.swap(cells);
    for (const uint64_t cell : old)
        if (cell)
            placeCell(cells, cell);
}

// The index of the first entry with hash `h` that `matches`, or -1.
template <class Matches>
std::ptrdiff_t findCell(const std::vector<uint64_t> &cells, uint32_t h, Matches matches)
{
    if (cells.empty())
        return -1;
    const std::size_t mask = cells.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const uint64_t cell = cells[i];
        if (!cell)
            return -1;
        if (uint32_t(cell >> 32) == h && matches(std::size_t(uint32_t(cell) - 1)))
            return std::ptrdiff_t(uint32_t(cell) - 1);
    }
}

// Frees the cell that holds entry `index` (hash `h`), moving back the cells
// of the run after it that would no longer be found.
void eraseCell(std::vector<uint64_t> &cells, uint32_t h, std::size_t index)
{
    if (cells.empty())
        return;
    const std::size_t mask = cells.size() - 1;
    std::size_t hole = h & mask;
    for (;; hole = (hole + 1) & mask) {
        if (!cells[hole])
            return; // not there
        if (uint32_t(cells[hole]) == uint32_t(index + 1))
            break;
    }
    for (std::size_t next = (hole + 1) & mask; cells[next]; next = (next + 1) & mask) {
        const std::size_t home = std::size_t(cells[next] >> 32) & mask;
        // A cell whose home lies after the hole (cyclically, up to where it
        // is) is still found; any other must fill the hole.
        const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (!stays) {
            cells[hole] = cells[next];
            hole = next;
        }
    }
    cells[hole] = 0;
}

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

TPMXObjectList TPMXEntityFactory::loadObjectList(const QString &ObjID, const QString &listID, IPMXMedia &storage,
                                                 TPMXGanttObject *parent)
{
    TPMXObjectList list;
    std::vector<QAnyStringView> views;
    if (storage.viewStrArrayProperty(ObjID, listID, views)) {
        // The views last only until the storage reads another object: every
        // id is resolved or copied before the first of them is loaded.
        struct Item {
            int index;
            QString id; // an id not loaded yet
        };
        std::vector<Item> items;
        items.reserve(views.size());
        for (QAnyStringView id : views) {
            const int index = getObjectIndex(id);
            items.push_back(index >= 0 ? Item{index, QString()} : Item{-1, id.toString()});
        }
        list.reserve(items.size());
        for (const Item &item : items)
            list.push_back(item.index >= 0 ? loadedAt(item.index, storage) : loadObject(item.id, storage, parent));
        return list;
    }
    stringArray ids;
    storage.getStrArrayProperty(ObjID, listID, ids);
    list.reserve(std::size_t(ids.size()));
    for (const QString &id : std::as_const(ids))
        list.push_back(loadObject(id, storage, parent));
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
    const std::ptrdiff_t at = findCell(FSavedCells, h, [&](std::size_t i) { return FSavedIds[i]->getUID() == id; });
    return at < 0 ? nullptr : FSavedIds[std::size_t(at)];
}

void TPMXEntityFactory::noteSaved(const TPMXGanttObject *o, uint32_t h)
{
    FSavedIds.push_back(o);
    // At most half full.
    if (FSavedCells.size() < FSavedIds.size() * 2)
        growCells(FSavedCells, 1024);
    placeCell(FSavedCells, uint64_t(h) << 32 | uint32_t(FSavedIds.size()));
}

void TPMXEntityFactory::forgetSaved()
{
    // Freed, not kept: a large save's table is tens of MiB.
    std::vector<const TPMXGanttObject *>().swap(FSavedIds);
    std::vector<uint64_t>().swap(FSavedCells);
}

QString TPMXEntityFactory::getAutoId(const QString &prefix)
{
    for (;;) {
        QString id = prefix + QLatin1Char('#') + QString::number(FMaxAutoID);
        ++FMaxAutoID;
        if (getObjectIndex(id) < 0)
            return id;
    }
}

void TPMXEntityFactory::noteMissing(const QString &id)
{
    ++FMissingReferences;
    if (FFirstMissingObject.isEmpty())
        FFirstMissingObject = id;
}

void TPMXEntityFactory::Flush()
{
    FMissingReferences = 0;
    FFirstMissingObject.clear();
    FAutoLikeIds = 0;
    FLoadedObjects.clear();
    FIdCells.clear();
    // The elements that took them belong to the plan loaded before.
    FMovedAutoIds.clear();
}

std::unique_ptr<TPMXObjectStore> TPMXEntityFactory::releaseObjects()
{
    std::unique_ptr<TPMXObjectStore> out = std::move(FStore);
    FStore = std::make_unique<TPMXObjectStore>();
    return out;
}

QString TPMXEntityFactory::automaticId(const TPMXGanttObject *element)
{
    qint64 n = addressOf(element);
    QString id = automaticIdText(n);
    // Without a loaded id of the form nor a moved one, nothing can equal it:
    // the addresses of live elements differ.
    if (FAutoLikeIds == 0 && FMovedAutoIds.empty())
        return id;
    bool moved = false;
    while (getObjectIndex(id) >= 0 || FMovedAutoIds.count(n)) {
        // Element addresses are multiples of the alignment: a number that is
        // not one is no other element's address.
        do
            ++n;
        while (n % qint64(alignof(TPMXGanttObject)) == 0);
        id = automaticIdText(n);
        moved = true;
    }
    if (moved)
        FMovedAutoIds.insert(n);
    return id;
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

bool autoLike(const QString &id)
{
    return id.startsWith(QLatin1String("AutoID:"));
}

} // namespace

int TPMXEntityFactory::getObjectIndex(QAnyStringView id) const
{
    return int(findCell(FIdCells, idHash(id), [&](std::size_t i) { return QAnyStringView::equal(FLoadedObjects[i].id, id); }));
}

void TPMXEntityFactory::indexId(int index, uint32_t hash)
{
    // Kept at most three quarters full, so that probes (a cache line holds
    // eight cells) stay short and always end.
    if (FIdCells.size() * 3 < FLoadedObjects.size() * 4)
        growCells(FIdCells, 64);
    placeCell(FIdCells, uint64_t(hash) << 32 | uint32_t(index + 1));
}

void TPMXEntityFactory::forgetFrom(std::size_t first)
{
    while (FLoadedObjects.size() > first) {
        const TPMXIdDocCouple &c = FLoadedObjects.back();
        eraseCell(FIdCells, idHash(c.id), FLoadedObjects.size() - 1);
        if (autoLike(c.id))
            --FAutoLikeIds;
        FLoadedObjects.pop_back();
    }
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

int TPMXEntityFactory::startLoading(const QString &id)
{
    // Called for an id not in the table.
    const int index = addEntry(id, nullptr);
    updateAutoId(id);
    return index;
}

int TPMXEntityFactory::addEntry(const QString &id, TPMXGanttObject *obj)
{
    FLoadedObjects.push_back(TPMXIdDocCouple{id, obj});
    // Automatic ids must steer clear of loaded ids of their form.
    if (autoLike(id))
        ++FAutoLikeIds;
    const int index = int(FLoadedObjects.size() - 1);
    indexId(index, idHash(id));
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
        for (const QString &known : std::as_const(FTypeIds))
            if (QAnyStringView::equal(known, view))
                return known;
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

