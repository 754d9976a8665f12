/*
 * Keeps the palette in one function-local vector, built on the first call, so registering works
 * even during static initialisation.
 */
#include "ComponentPalette.h"

#include <algorithm>

namespace tarveno {

std::vector<TPMXPaletteEntry> &pmxComponentPalette()
{
    static std::vector<TPMXPaletteEntry> palette;
    return palette;
}

void pmxRegisterComponent(TPMXPaletteEntry entry)
{
    std::vector<TPMXPaletteEntry> &palette = pmxComponentPalette();
    auto it = std::find_if(palette.begin(), palette.end(),
                           [&](const TPMXPaletteEntry &e) { return e.className == entry.className; });
    if (it != palette.end())
        *it = std::move(entry);
    else
        palette.push_back(std::move(entry));
}

// The pointer leads into the shared vector: registering another class may reallocate it and leave
// the pointer dangling.
const TPMXPaletteEntry *pmxFindComponent(const QString &className)
{
    for (const TPMXPaletteEntry &e : pmxComponentPalette())
        if (e.className == className)
            return &e;
    return nullptr;
}

} // namespace tarveno
