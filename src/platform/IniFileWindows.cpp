#include "IniFileWindows.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace IniDetail {

FileWindows::~FileWindows()
{
    if (fd >= 0)
        ::close(fd);
}

void FileWindows::holdWhole(FlatArray<char> &whole, qint64 length)
{
    windows[0].bytes.swap(whole);
    windows[0].at = 0;
    windows[0].length = length;
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void FileWindows::holdAll()
{
    if (fd < 0)
        return;
    Window &w = windows[0];
    w.bytes.resize(std::size_t(size));
    w.at = 0;
    w.length = readAt(w.bytes.data(), 0, size);
    for (int i = 1; i < kWindows; ++i) {
        windows[i].bytes.release();
        windows[i].at = windows[i].length = 0;
    }
    ::close(fd);
    fd = -1;
}

qint64 FileWindows::readAt(char *to, qint64 offset, qint64 n) const
{
    qint64 got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, to + got, std::size_t(n - got), off_t(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break; // an error or a file that has shrunk: what was read
        got += r;
    }
    return got;
}

// A read just past a window goes on in that one with a large run: the
// loader reads a few runs of sections in file order at once (the tree's,
// the chart's), each then stays in a window of its own. A jump elsewhere
// brings a small run into the window used longest ago. A window its users
// keep is not taken while another one is free.
FileWindows::Window *FileWindows::choose(qint64 begin, qint64 &ahead)
{
    ahead = kJump;
    Window *lru = nullptr, *lruKept = nullptr;
    for (Window &w : windows) {
        const bool kept = users && users->keeps(int(&w - windows));
        if (w.length > 0 && begin >= w.at + w.length && begin < w.at + w.length + kWindow) {
            ahead = kWindow;
            if (!kept)
                return &w;
        }
        Window *&oldest = kept ? lruKept : lru;
        if (!oldest || w.used < oldest->used)
            oldest = &w;
    }
    return lru ? lru : lruKept;
}

const char *FileWindows::bytes(qint64 begin, qint64 end)
{
    lastHave = 0;
    end = std::min(end, size);
    if (begin >= end)
        return begin <= size ? "" : nullptr;
    Window *use = nullptr;
    for (Window &w : windows)
        if (begin >= w.at && end <= w.at + w.length)
            use = &w;
    if (!use) {
        if (fd < 0)
            return nullptr; // the whole file is in the first window
        qint64 ahead = 0;
        use = choose(begin, ahead);
        const qint64 want = std::min(std::max(end - begin, ahead), size - begin);
        if (users)
            users->refilling(int(use - windows));
        use->bytes.resize(std::size_t(want));
        use->at = begin;
        use->length = readAt(use->bytes.data(), begin, want);
        end = std::min(end, use->at + use->length);
        if (begin >= end) {
            use->length = 0;
            return nullptr;
        }
    }
    use->used = ++clock;
    lastUsed = int(use - windows);
    lastHave = qsizetype(end - begin);
    return use->bytes.data() + (begin - use->at);
}

} // namespace IniDetail
