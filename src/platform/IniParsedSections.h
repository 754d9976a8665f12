#pragma once

// The keys of loaded sections, parsed when a section is first read: from
// its lines in the file's windows, each key's name and value viewed where
// they lie (decoded only on a line that is not ASCII). A section held twice
// in the file reads as its runs one after the other; a key held twice keeps
// its first value.
//
// The last few sections parsed stay parsed, as long as the windows their
// bytes lie in are not filled anew: an element's section is read again
// after each of its children, and a list's owner after each of the list's
// elements. Keys answered by keysOf or findKey stay valid until another
// section is parsed into their place or their window is filled anew.
//
// Owned by the reader (IniReader.h); not thread-safe.

#include "HashCells.h"
#include "IniFileWindows.h"
#include "IniLines.h"
#include "IniValue.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace IniDetail {

class SectionIndex;

// A key of a section read from the file.
struct LazyKey : FoldedName {
    Entry e; // the value: bytes in the window, or decoded
};

class ParsedSections : public FileWindows::Users {
public:
    ParsedSections(SectionIndex &index, FileWindows &bytes) : index(index), bytes(bytes) {}
    ParsedSections(const ParsedSections &) = delete;
    ParsedSections &operator=(const ParsedSections &) = delete;

    // The keys of section `at`, parsed.
    const std::vector<LazyKey> &keysOf(int32_t at);

    template <class C>
    LazyKey *findKey(int32_t at, uint64_t hash, Span<C> cmp)
    {
        keysOf(at);
        const int32_t i = keyIndex(hash, cmp);
        return i < 0 ? nullptr : &cp->keys[std::size_t(i)];
    }

    // True when the raw values of the keys keysOf gave last point into the
    // file's bytes held in memory (FileWindows::holdAll), which stay as long
    // as the content does.
    bool keysHeld() const { return !bytes.reading() && cp->window >= 0; }

    // Section `at` is gone, or all are (their bytes move).
    void forget(int32_t at);
    void forgetAll();

    // True, once for the file, when the keys parsed last hold a key twice;
    // takeRepeatedKey then answers its first spelling.
    bool hasRepeatedKey() const { return keyRepeatPending; }
    QString takeRepeatedKey()
    {
        keyRepeatPending = false;
        return std::move(firstRepeatedKey);
    }

    // FileWindows::Users: the windows that big sections' keys point into
    // are kept.
    bool keeps(int window) const override;
    void refilling(int window) override;

private:
    // Keys of a section parsed from the file, which lie side by side, are
    // searched one by one up to this many: scanning a few more of them
    // costs less than building an index each time the section is parsed
    // again.
    static constexpr int kParsedLinearLimit = 16;

    void parseKeys(const char *p, qsizetype n);
    void addKey(LazyKey &&key);
    template <class C>
    int32_t keyIndex(uint64_t hash, Span<C> cmp) const
    {
        if (cp->keyCells.empty()) {
            for (std::size_t i = 0; i < cp->keys.size(); ++i)
                if (cp->keys[i].matches(hash, cmp))
                    return int32_t(i);
            return -1;
        }
        return int32_t(cp->keyCells.find(hash, [&](std::ptrdiff_t k) { return cp->keys[std::size_t(k)].matches(hash, cmp); }));
    }
    void noteRepeatedKey(int32_t first);

    // Sections parsed lately and their keys, the one read last at cp.
    struct Parsed {
        int32_t at = -1;
        int32_t window = -1; // the window the keys point into; -1: `joined`
        uint64_t used = 0;
        std::vector<LazyKey> keys;
        THashCells keyCells; // the keys of a big section by name
        QByteArray joined;
    };
    static constexpr int kParsed = 6;
    static constexpr std::size_t kKeepKeys = 1024;
    static constexpr int kKeepBig = 2;
    static constexpr qsizetype kCountLinesFrom = qsizetype(64) << 10;
    static bool isBig(const Parsed &q) { return q.at >= 0 && q.keys.size() > kKeepKeys; }

    SectionIndex &index;
    FileWindows &bytes;
    Parsed parsed[kParsed];
    Parsed *cp = &parsed[0];
    uint64_t parseClock = 0;
    QString firstRepeatedKey;
    bool keyRepeatSeen = false, keyRepeatPending = false;
};

} // namespace IniDetail
