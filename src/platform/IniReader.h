#pragma once

// The sections of the INI content as one list (IniSectionIndex.h): those of
// the loaded file, whose keys are parsed from the file when read
// (IniParsedSections.h, through IniFileWindows.h), and those added since,
// whose keys the content holds itself (IniHeldSections.h).
//
// A file is indexed once, when it is loaded (IniIndexer.h); its descriptor
// is then held until holdAll, which the content calls before it first
// changes, or until the reader goes. Names are matched as IniNames.h says.
// Owned by one content; not thread-safe.

#include "IniFileWindows.h"
#include "IniIndexer.h"
#include "IniParsedSections.h"
#include "IniSectionIndex.h"

#include <QByteArray>
#include <QString>

namespace IniDetail {

class Reader {
public:
    Reader() { bytes.setUsers(&keys); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // Indexes the file open on `fd`, which this takes over, as indexFile
    // does. The reader must be new.
    IndexResult build(int fd, qint64 maxSize, QString &why, QByteArray &whole);
    // Indexes the UTF-8 `text`, held in memory. The reader must be new.
    void buildFrom(const QByteArray &text);

    std::size_t sectionCount() const { return index.sectionCount(); }
    LazySection &section(int32_t at) { return index.section(at); }
    bool live(std::size_t at) const { return index.live(at); }
    std::size_t liveCount() const { return index.liveCount(); }

    int32_t add(QString name, QString folded, uint64_t hash, bool ascii)
    {
        return index.add(std::move(name), std::move(folded), hash, ascii);
    }
    void erase(int32_t at)
    {
        index.erase(at);
        keys.forget(at);
    }
    // Reads what is still in the file into memory and closes it, before the
    // content first changes: from then on it no longer depends on the file,
    // and the bytes that keys point into stay in place.
    void holdAll()
    {
        if (!bytes.reading())
            return;
        bytes.holdAll();
        keys.forgetAll();
    }
    bool keysHeld() const { return keys.keysHeld(); }

    const QString &repeatedSection() const { return index.repeatedSection(); }
    bool hasRepeatedKey() const { return keys.hasRepeatedKey(); }
    QString takeRepeatedKey() { return keys.takeRepeatedKey(); }

    template <class C>
    int32_t find(uint64_t hash, Span<C> cmp) { return index.find(hash, cmp); }
    template <class C>
    int32_t findNearby(uint64_t hash, Span<C> cmp) { return index.findNearby(hash, cmp); }
    const QString *addedName(int32_t at) const { return index.addedName(at); }
    bool header(int32_t at, HeaderName &out) { return index.header(at, out); }

    const std::vector<LazyKey> &keysOf(int32_t at) { return keys.keysOf(at); }
    template <class C>
    LazyKey *findKey(int32_t at, uint64_t hash, Span<C> cmp) { return keys.findKey(at, hash, cmp); }

private:
    FileWindows bytes;
    SectionIndex index{bytes};
    ParsedSections keys{index, bytes};
};

} // namespace IniDetail
