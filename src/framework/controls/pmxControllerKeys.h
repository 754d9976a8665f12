#pragma once

#include "tarveno_export.h"
// The keys the chart controls take for themselves, in one table that both
// their key handling (TPMXController::KeyDown) and their shortcut override
// (TPMXController::event) read: every key the table names reaches the
// control before a shortcut of its window can take it, and has its action
// there. A key the table does not name is left to the window.

#include "Keys.h"

#include <span>

// What a key does on a chart control showing a plan.
enum TPMXKeyAction {
    kaEditFocusedCell, // the editor of the focused tree cell opens
    kaDelete,          // the controller's deletePressed
    kaUp,              // ArrowUp: the focused row up (with Shift, the selection)
    kaPageUp,          // ArrowUp: the first row
    kaDown,            // ArrowDown: the focused row down (with Shift, the selection)
    kaPageDown,        // ArrowDown: the last row
    kaSideways,        // ArrowLeft with the key: the focused cell or the group's collapsing
    kaStopEditing,     // the controller's stopEditing
    kaSelectAll,       // the controller's ctrlAPressed
    kaUndo,            // the plan's undo
    kaRedo,            // the plan's redo
    kaToggleWorkingDay // the first date category's working flag
};

// One key of the chart controls' key table: the key, whether Ctrl is needed,
// and its action.
struct TARVENO_EXPORT TPMXKeyBinding {
    // The virtual-key code.
    int Key = 0;
    // Only with Ctrl held; otherwise with any modifiers.
    bool Ctrl = false;
    TPMXKeyAction Action = kaEditFocusedCell;
};

// The table; each key once.
TARVENO_EXPORT std::span<const TPMXKeyBinding> pmxControllerKeys();
// The binding of `key` pressed with `shift`; nullptr for a key the controls
// leave alone.
TARVENO_EXPORT const TPMXKeyBinding *pmxControllerKey(int key, tarveno::TShiftState shift);
