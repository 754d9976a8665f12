#include "pmxPlanKinds.h"

#include <array>

// Every stored kind, one row each, in the order the table searches them: its
// type id and its persistence class. The kind's unit defines the class's
// factory function with PMX_DEFINE_PERSISTENCE; the list declares that
// function and makes the table's row, so a new kind is one line here.
// clang-format off
#define PMX_PLAN_KINDS(X) \
    X("Document",                    TPMXDocumentPersistence) \
    X("Gantt Table",                 TPMXGanttTablePersistence) \
    X("Document Calendar",           TPMXDocumentCalendarPersistence) \
    X("Task Bar Settings",           TPMXTaskBarSettingsPersistence) \
    X("Task Bar",                    TPMXTaskBarPersistence) \
    X("Date Category",               TPMXDateCategoryPersistence) \
    X("Fixed Date Exception",        TPMXFixedDateExceptionPersistence) \
    X("Recurring Date Exception",    TPMXRecurringDateExceptionPersistence) \
    X("Predefined Date Category",    TPMXPredefinedDateCategoryPersistence) \
    X("Bar Connection",              TPMXBarConnectionPersistence) \
    X("Picture Resource",            TPMXPictureResourcePersistence) \
    X("Image Bar",                   TPMXImageBarPersistence) \
    X("Milestone Bar",               TPMXMilestoneBarPersistence) \
    X("Image Bar Settings",          TPMXImageBarSettingsPersistence) \
    X("Summary Bar",                 TPMXSummaryBarPersistence) \
    X("Text Bar",                    TPMXTextBarPersistence) \
    X("Tree Grid",                   TPMXTreeGridPersistence) \
    X("Tree Header",                 TPMXTreeHeaderPersistence) \
    X("Tree Header Cell",            TPMXTreeHeaderCellPersistence) \
    X("Tree Cell",                   TPMXTreeCellPersistence) \
    X("Tree Node",                   TPMXTreeNodePersistence) \
    X("Tree Row",                    TPMXTreeRowPersistence) \
    X("Text Settings",               TPMXTextSettingsPersistence) \
    X("Tree Row Settings",           TPMXTreeRowSettingsPersistence) \
    X("Tree Column Settings",        TPMXTreeColSettingsPersistence) \
    X("Tree Simple Text Cell",       TPMXTreeSimpleTextCellPersistence) \
    X("Tree Multiline Text Cell",    TPMXTreeMultilineTextCellPersistence) \
    X("Tree Date Time Cell",         TPMXTreeDateTimeCellPersistence) \
    X("Tree Spin Cell",              TPMXTreeSpinCellPersistence) \
    X("Tree Currency Cell",          TPMXTreeCurrencyCellPersistence) \
    X("Tree Combo Cell",             TPMXTreeComboCellPersistence) \
    X("Vertical resize pane",        TPMXTreeRowsResizePanePersistence) \
    X("Simple Text Type",            TPMXTreeSimpleTextCellTypePersistence) \
    X("Multiline Text Type",         TPMXTreeMultilineTextCellTypePersistence) \
    X("Date Time Type",              TPMXTreeDateTimeCellTypePersistence) \
    X("Spin Type",                   TPMXTreeSpinCellTypePersistence) \
    X("Currency Type",               TPMXTreeCurrencyCellTypePersistence) \
    X("Combo Type",                  TPMXTreeComboCellTypePersistence) \
    X("Image Combo Type",            TPMXTreeImageComboCellTypePersistence) \
    X("Tree Image Combo Cell",       TPMXTreeImageComboCellPersistence) \
    X("Tree Auto Cell",              TPMXTreeAutoCellPersistence) \
    X("Tree AutoCellType.StartDate", TPMXTreeAutoCellStartDatePersistence) \
    X("Gantt Row",                   TPMXGanttRowPersistence) \
    X("Connection Settings",         TPMXConnectionSettingsPersistence) \
    X("Tree AutoCellType.Number",    TPMXTreeAutoCellNumberPersistence) \
    X("progress bar",                TPMXProgressBarPersistence) \
    X("Progress Bar Settings",       TPMXProgressBarSettingsPersistence) \
    X("Pert Bar",                    TPMXPertBarPersistence) \
    X("Pert Bar Settings",           TPMXPertBarSettingsPersistence) \
    X("Button Edit Type",            TPMXTreeButtonEditCellTypePersistence) \
    X("Tree Button Edit Cell",       TPMXTreeButtonEditCellPersistence) \
    X("AutoCellType.TaskName",       TPMXTreeAutoCellTaskNameTypePersistence) \
    X("textual halo",                TPMXTextHaloPersistence) \
    X("Pert Bar Section",            TPMXPertBarSectionPersistence) \
    X("Tree AutoCellType.EndDate",   TPMXTreeAutoCellEndDatePersistence) \
    X("Visual Goodie",               TPMXVisualGoodiePersistence) \
    X("Time Scale",                  TPMXTimeScalePersistence) \
    X("Legend Row",                  TpmxLegendRowPersistence) \
    X("Legend Cell",                 TPMXLegendCellPersistence) \
    X("Custom Legend Border",        TPMXLegendBorderPersistence) \
    X("Legend",                      TPMXLegendPersistence) \
    X("Textual Halo Settings",       TPMXTextHaloSettingsPersistence)
// clang-format on

#define PMX_DECLARE_PERSISTENCE(id, Cls) TARVENO_EXPORT std::unique_ptr<TPMXPersistence> pmxNewPersistence_##Cls();
PMX_PLAN_KINDS(PMX_DECLARE_PERSISTENCE)
#undef PMX_DECLARE_PERSISTENCE

namespace {

#define PMX_KIND_ROW(id, Cls) IdProcCouple{id, #Cls, &pmxNewPersistence_##Cls},
constexpr auto kPlanKindRows = std::to_array({PMX_PLAN_KINDS(PMX_KIND_ROW)});
#undef PMX_KIND_ROW

} // namespace

const std::span<const IdProcCouple> PMXTypeIdTable{kPlanKindRows};

const TPMXKinds &pmxPlanKinds()
{
    static const TPMXKinds kinds(PMXTypeIdTable);
    return kinds;
}
