#pragma once

// The bytes of a loaded INI file, read again when a section is read: runs
// of the file (windows) read through the descriptor kept open, from the
// page cache. The bytes are copied, never mapped, so a file changed on disk
// meanwhile only reads differently: a shorter read gives fewer bytes, and a
// file that shrinks cannot fault. A file small enough to be read whole when
// it was indexed is held in the first window and its descriptor closed.
//
// Pointers into a window stay valid until the window is filled anew. Who
// keeps such pointers (the parsed sections) says so through Users: it is
// told before a window is filled anew, and names the windows it would
// rather keep. Owned by the reader (IniReader.h); not thread-safe.

#include "IniMemory.h"

#include <QtGlobal>

#include <cstdint>

namespace IniDetail {

class FileWindows {
public:
    // What a section read from the file brings in with it: the sections
    // that follow are mostly read next.
    static constexpr qsizetype kWindow = qsizetype(1) << 20;
    static constexpr qsizetype kJump = qsizetype(16) << 10;
    static constexpr int kWindows = 6;

    struct Users {
        // True when pointers into window `w` are worth keeping: it is then
        // filled anew only when every other one is kept too.
        virtual bool keeps(int w) const = 0;
        // Window `w` is about to be filled anew.
        virtual void refilling(int w) = 0;

    protected:
        ~Users() = default;
    };

    FileWindows() = default;
    FileWindows(const FileWindows &) = delete;
    FileWindows &operator=(const FileWindows &) = delete;
    ~FileWindows();

    void setUsers(Users *users) { this->users = users; }

    // Takes over `fd`, open on the file (-1: none), to read from it.
    void take(int fd) { this->fd = fd; }
    // The file holds `size` bytes; when `whole` holds all of them (the file
    // was read whole), they become the first window and the descriptor is
    // closed.
    void setSize(qint64 size) { this->size = size; }
    void holdWhole(FlatArray<char> &whole, qint64 length);
    // True while the bytes are read from the file, false once they are all
    // in memory.
    bool reading() const { return fd >= 0; }

    // Reads what is still in the file into memory and closes it: from then
    // on the bytes no longer depend on the file and stay in place.
    void holdAll();

    // The bytes [begin, end) of the file; have() gets how many there are
    // (fewer when the file has shrunk), null for none.
    const char *bytes(qint64 begin, qint64 end);
    qsizetype have() const { return lastHave; }
    // The window the last bytes() came from.
    int lastWindow() const { return lastUsed; }

    // Up to `n` bytes at `offset` of the file, straight from it: how many
    // were read.
    qint64 readAt(char *to, qint64 offset, qint64 n) const;

private:
    struct Window {
        FlatArray<char> bytes; // the bytes [at, at + length)
        qint64 at = 0, length = 0;
        uint64_t used = 0;
    };
    Window *choose(qint64 begin, qint64 &ahead);

    int fd = -1;
    qint64 size = 0;
    Window windows[kWindows];
    uint64_t clock = 0;
    int lastUsed = -1;
    qsizetype lastHave = 0;
    Users *users = nullptr;
};

} // namespace IniDetail
