#pragma once

// The one pass that indexes a loaded INI file: it finds the section header
// lines (on a few threads for a large file, in pieces cut at line ends) and
// enters them, in file order on the calling thread, into a section index;
// nothing is kept per key. A repeated header's lines join the first one's
// section as a further run. The file is read in chunks; one that fits in
// the first chunk is read whole and kept in the windows.
//
// A failure (an error of reading, a file past the size limit) leaves the
// index and windows partly filled: the caller drops them.

#include <QByteArray>
#include <QString>

namespace IniDetail {

class FileWindows;
class SectionIndex;

// How many threads find the header lines, and the least bytes worth giving
// one of them (TIniFile::SetLoadThreads; process-wide).
void setIndexThreads(int threads, qsizetype minBytes);

enum class IndexResult {
    kIndexed,
    kNotIndexed, // a UTF-16 file: `whole` received every byte, to be converted and indexed as text
    kFailed,     // `why` says why
};

// Indexes the file open on `fd` into the empty `index`; `windows` takes the
// descriptor over.
IndexResult indexFile(int fd, qint64 maxSize, SectionIndex &index, FileWindows &windows, QString &why, QByteArray &whole);
// Indexes the UTF-8 `text`, held in memory, which `windows` then holds.
void indexText(const QByteArray &text, SectionIndex &index, FileWindows &windows);

} // namespace IniDetail
