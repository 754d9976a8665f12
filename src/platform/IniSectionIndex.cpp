/*
 * Keeps the list of sections in step with the hash table that finds them by name. Adding appends a
 * record and enters its number in the table; erasing takes the number out but leaves the record,
 * so later numbers don't shift. Names of added sections come from memory, those of loaded ones
 * from the file.
 */
#include "IniSectionIndex.h"

#include "IniFileWindows.h"

namespace IniDetail {

int32_t SectionIndex::add(QString name, QString folded, uint64_t hash, bool ascii)
{
    added.emplace_back(AddedName{std::move(name), std::move(folded), hash, ascii});
    sections.push_back(LazySection{kAdded, uint32_t(added.size() - 1), 0, uint32_t(hash), -1, kInFile});
    const auto at = int32_t(sections.size() - 1);
    cells.insert(std::size_t(at), hash);
    return at;
}

void SectionIndex::erase(int32_t at)
{
    LazySection &s = sections[std::size_t(at)];
    // A second erase must not count the section again, or liveCount() would come out too low.
    if (s.own == kErased)
        return;
    ++erasedCount;
    cells.erase(std::size_t(at), s.hash);
    s.own = kErased;
}

bool SectionIndex::header(int32_t at, HeaderName &out, bool hashed)
{
    const LazySection &s = sections[std::size_t(at)];
    if (s.line == kAdded) {
        const AddedName &a = added[s.body];
        out.setText(a.name, a.folded, a.hash, a.ascii);
        return true;
    }
    // A single run is read with its keys, which are asked for next.
    const char *p = bytes.bytes(s.line, s.more < 0 ? s.end : s.body);
    const qsizetype n = qsizetype(s.body) - qsizetype(s.line);
    return p && bytes.have() >= n && readHeader(p, n, out, hashed);
}

int32_t SectionIndex::addLoaded(uint32_t line, uint32_t body, uint64_t hash)
{
    sections.push_back(LazySection{line, body, body, uint32_t(hash), -1, kInFile});
    const auto at = int32_t(sections.size() - 1);
    cells.insert(std::size_t(at), hash);
    return at;
}

// The new run starts empty, its end equal to its start, until endRun() moves the end.
int32_t SectionIndex::addRun(int32_t at, int32_t last, uint32_t body)
{
    ranges.push_back(LazyRange{body, body, -1});
    const auto r = int32_t(ranges.size() - 1);
    (last >= 0 ? ranges[std::size_t(last)].next : sections[std::size_t(at)].more) = r;
    return r;
}

} // namespace IniDetail
