#include "pmxPlanKinds.h"

// Each kind's unit defines its factory function with PMX_DEFINE_PERSISTENCE;
// its row then names that function instead of nullptr. The functions are
// declared here so that a row is a one-line edit.

#define PMX_DECLARE_PERSISTENCE(Cls) TARVENO_EXPORT std::unique_ptr<TPMXPersistence> pmxNewPersistence_##Cls();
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

const TPMXKinds &pmxPlanKinds()
{
    static const TPMXKinds kinds(PMXTypeIdTable);
    return kinds;
}
