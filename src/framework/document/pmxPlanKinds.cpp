/*
 * Turns one list of persistence classes into the type-id table and the kinds built from it. The
 * list macro is expanded twice: once to declare a factory function for each class, once to fill a
 * constexpr array with a row for each class. PMXTypeIdTable is a span over that array, and
 * pmxPlanKinds builds its TPMXKinds from the span. The declarations have to precede the rows,
 * since a row takes the address of its class's factory.
 */
#include "pmxPlanKinds.h"

#include "pmxBarConnection.h"
#include "pmxConnectionSettings.h"
#include "pmxDateCategory.h"
#include "pmxDateException.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxImageBar.h"
#include "pmxImageBarSettings.h"
#include "pmxLegend.h"
#include "pmxLegendBorder.h"
#include "pmxLegendCell.h"
#include "pmxLegendRow.h"
#include "pmxMilestoneBar.h"
#include "pmxPertBar.h"
#include "pmxPertBarSection.h"
#include "pmxPertBarSettings.h"
#include "pmxProgressBar.h"
#include "pmxProgressBarSettings.h"
#include "pmxResources.h"
#include "pmxSummaryBar.h"
#include "pmxTaskBar.h"
#include "pmxTextBar.h"
#include "pmxTextSettings.h"
#include "pmxTextualHalo.h"
#include "pmxTextualHaloSettings.h"
#include "pmxTimeScale.h"
#include "pmxTreeAutoCell.h"
#include "pmxTreeAutoCellEndDate.h"
#include "pmxTreeAutoCellNumber.h"
#include "pmxTreeAutoCellStartDate.h"
#include "pmxTreeAutoCellTaskName.h"
#include "pmxTreeButtonEditCell.h"
#include "pmxTreeCell.h"
#include "pmxTreeComboCell.h"
#include "pmxTreeCurrencyCell.h"
#include "pmxTreeDateTimeCell.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeImageComboCell.h"
#include "pmxTreeMultilineTextCell.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "pmxTreeRowsResizePane.h"
#include "pmxTreeSimpleTextCell.h"
#include "pmxTreeSpinCell.h"
#include "pmxVisualGoodie.h"

#include <array>

// Every stored kind, one row each, in the order the table searches them: its
// persistence class, which spells the type id (PMX_TYPE_ID in its
// declaration). The kind's unit defines the class's factory function with
// PMX_DEFINE_PERSISTENCE; the list makes the table's row from the class, so
// a new kind is its header's include and one line here.
// clang-format off
#define PMX_PLAN_KINDS(X) \
    X(TPMXDocumentPersistence) \
    X(TPMXGanttTablePersistence) \
    X(TPMXDocumentCalendarPersistence) \
    X(TPMXTaskBarSettingsPersistence) \
    X(TPMXTaskBarPersistence) \
    X(TPMXDateCategoryPersistence) \
    X(TPMXFixedDateExceptionPersistence) \
    X(TPMXRecurringDateExceptionPersistence) \
    X(TPMXPredefinedDateCategoryPersistence) \
    X(TPMXBarConnectionPersistence) \
    X(TPMXPictureResourcePersistence) \
    X(TPMXImageBarPersistence) \
    X(TPMXMilestoneBarPersistence) \
    X(TPMXImageBarSettingsPersistence) \
    X(TPMXSummaryBarPersistence) \
    X(TPMXTextBarPersistence) \
    X(TPMXTreeGridPersistence) \
    X(TPMXTreeHeaderPersistence) \
    X(TPMXTreeHeaderCellPersistence) \
    X(TPMXTreeCellPersistence) \
    X(TPMXTreeNodePersistence) \
    X(TPMXTreeRowPersistence) \
    X(TPMXTextSettingsPersistence) \
    X(TPMXTreeRowSettingsPersistence) \
    X(TPMXTreeColSettingsPersistence) \
    X(TPMXTreeSimpleTextCellPersistence) \
    X(TPMXTreeMultilineTextCellPersistence) \
    X(TPMXTreeDateTimeCellPersistence) \
    X(TPMXTreeSpinCellPersistence) \
    X(TPMXTreeCurrencyCellPersistence) \
    X(TPMXTreeComboCellPersistence) \
    X(TPMXTreeRowsResizePanePersistence) \
    X(TPMXTreeSimpleTextCellTypePersistence) \
    X(TPMXTreeMultilineTextCellTypePersistence) \
    X(TPMXTreeDateTimeCellTypePersistence) \
    X(TPMXTreeSpinCellTypePersistence) \
    X(TPMXTreeCurrencyCellTypePersistence) \
    X(TPMXTreeComboCellTypePersistence) \
    X(TPMXTreeImageComboCellTypePersistence) \
    X(TPMXTreeImageComboCellPersistence) \
    X(TPMXTreeAutoCellPersistence) \
    X(TPMXTreeAutoCellStartDatePersistence) \
    X(TPMXGanttRowPersistence) \
    X(TPMXConnectionSettingsPersistence) \
    X(TPMXTreeAutoCellNumberPersistence) \
    X(TPMXProgressBarPersistence) \
    X(TPMXProgressBarSettingsPersistence) \
    X(TPMXPertBarPersistence) \
    X(TPMXPertBarSettingsPersistence) \
    X(TPMXTreeButtonEditCellTypePersistence) \
    X(TPMXTreeButtonEditCellPersistence) \
    X(TPMXTreeAutoCellTaskNameTypePersistence) \
    X(TPMXTextHaloPersistence) \
    X(TPMXPertBarSectionPersistence) \
    X(TPMXTreeAutoCellEndDatePersistence) \
    X(TPMXVisualGoodiePersistence) \
    X(TPMXTimeScalePersistence) \
    X(TpmxLegendRowPersistence) \
    X(TPMXLegendCellPersistence) \
    X(TPMXLegendBorderPersistence) \
    X(TPMXLegendPersistence) \
    X(TPMXTextHaloSettingsPersistence)
// clang-format on

#define PMX_DECLARE_PERSISTENCE(Cls) TARVENO_EXPORT std::unique_ptr<TPMXPersistence> pmxNewPersistence_##Cls();
// No semicolon follows, because the helper macro ends each declaration with one. The list is
// expanded at global scope on purpose: inside the unnamed namespace below, the same lines would
// declare different functions with internal linkage, and the definitions in the kinds' units would
// not match them.
PMX_PLAN_KINDS(PMX_DECLARE_PERSISTENCE)
#undef PMX_DECLARE_PERSISTENCE

namespace {

// The row stores the factory's address and does not call it, so filling the table creates no
// persistence object. The trailing comma separates the rows; a braced list accepts it after the
// last one too.
#define PMX_KIND_ROW(Cls) IdProcCouple{Cls::TypeID, #Cls, &pmxNewPersistence_##Cls},
// std::to_array takes the length from the list, so adding a kind needs no count changed. As a
// constexpr array it needs each class's TypeID to be a constant expression.
constexpr auto kPlanKindRows = std::to_array({PMX_PLAN_KINDS(PMX_KIND_ROW)});
#undef PMX_KIND_ROW

} // namespace

// The header's extern declaration gives this const external linkage; without the include it would
// be local to this unit. The span does not own the rows, which live in static storage as long as
// the program.
const std::span<const IdProcCouple> PMXTypeIdTable{kPlanKindRows};

const TPMXKinds &pmxPlanKinds()
{
    // Built when control first gets here; C++ makes concurrent first calls wait for that one
    // construction.
    static const TPMXKinds kinds(PMXTypeIdTable);
    return kinds;
}
