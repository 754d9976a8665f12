/*
 * Keeps the chart controls' key bindings in one constant table and finds a binding by searching it
 * from the top. The first match is returned as a pointer into the table, which lasts as long as
 * the program, so callers neither copy nor free it.
 */
#include "pmxControllerKeys.h"

#include <algorithm>
#include <array>

using namespace tarveno;

namespace {

constexpr std::array<TPMXKeyBinding, 15> keyTable{{
    {VK_RETURN, false, kaEditFocusedCell},
    {VK_DELETE, false, kaDelete},
    {VK_UP, false, kaUp},
    {VK_PRIOR, false, kaPageUp},
    {VK_DOWN, false, kaDown},
    {VK_NEXT, false, kaPageDown},
    {VK_LEFT, false, kaSideways},
    {VK_RIGHT, false, kaSideways},
    {VK_HOME, false, kaSideways},
    {VK_END, false, kaSideways},
    {VK_ESCAPE, false, kaStopEditing},
    {'A', true, kaSelectAll},
    {'Z', true, kaUndo},
    {'Y', true, kaRedo},
    {'B', true, kaToggleWorkingDay},
}};

} // namespace

std::span<const TPMXKeyBinding> pmxControllerKeys()
{
    return keyTable;
}

const TPMXKeyBinding *pmxControllerKey(int key, TShiftState shift)
{
    const auto it = std::find_if(keyTable.begin(), keyTable.end(), [&](const TPMXKeyBinding &b) {
        // A binding without Ctrl also matches while Ctrl is held: Ctrl+Delete gives kaDelete, but
        // A alone gives nothing.
        return b.Key == key && (!b.Ctrl || shift.contains(ssCtrl));
    });
    return it != keyTable.end() ? &*it : nullptr;
}
