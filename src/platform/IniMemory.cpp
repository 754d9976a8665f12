#include "IniMemory.h"

#include "IniValue.h"

namespace IniDetail {

void LineArena::nextBlock(qsizetype n)
{
    ++cur;
    // The blocks from `cur` on are not in use this round: one too small for
    // `n` is replaced, so that rounds that each ask for a little more than
    // the last keep one block, not one a round.
    if (std::size_t(cur) == blocks.size() || blocks[std::size_t(cur)].size < n) {
        const qsizetype size = std::max<qsizetype>(kBlock, n);
        Block b{std::make_unique_for_overwrite<char[]>(std::size_t(size)), size};
        if (std::size_t(cur) == blocks.size())
            blocks.push_back(std::move(b));
        else
            blocks[std::size_t(cur)] = std::move(b);
    }
    used = 0;
}

QString TextCache::get(const char *p, qsizetype n)
{
    if (n == 0 || n > kLongest)
        return decodeRaw(p, n);
    uint32_t h = 2166136261u;
    for (qsizetype i = 0; i < n; ++i)
        h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
    QString &slot = recent[(h ^ (h >> 15)) & (kSlots - 1)];
    // Raw bytes never hold a line break, so a decoded marker cannot match.
    if (slot.size() != n || QLatin1StringView(p, n) != slot)
        slot = decodeRaw(p, n);
    return slot;
}

} // namespace IniDetail
