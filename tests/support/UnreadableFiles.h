#pragma once
// The shapes of a file that is there but cannot be read as a settings file,
// for the tests of what a reader says of each: a FIFO (opening it would
// wait for a writer), a link to /dev/zero (reading it never ends), a sparse
// file of 2 GiB, a loop of links, a folder, and a file without read
// permission (only when the test does not run as the superuser, who reads
// it anyway).

#include <QString>

#include <functional>
#include <vector>

struct UnreadableFile {
    const char *why;
    // Makes the file at the path given; false on failure.
    std::function<bool(const QString &file)> make;
    // The reason a reader gives.
    QString reason;
};

// `loop` is the second name of the loop of links (it must not exist).
std::vector<UnreadableFile> unreadableFiles(const QString &loop);
