#pragma once

#include "tarveno_export.h"
// The writes of a new INI content, streamed: a file that starts empty and is
// written key by key, as a whole plan is saved. What it writes is exactly
// what a TIniFile that had Clear() and then the same Write calls would write
// (same names, order, quoting, line-break markers and bytes), but the values
// go straight into their file form and nothing is kept to look them up:
// section and key names are matched as TIniFile matches them (without
// regard to case; the first spelling stays, a repeated key keeps its place
// and takes the new value), and nothing can be read back but through
// TIniFile::Assign.
//
// The lines of recently written sections are held; from time to time their
// bytes go to the output. Made with a file name, the writer streams the
// output to an unnamed scratch file in that file's folder in blocks of a few
// MiB, so a large content is never held whole in memory (where the folder
// cannot take one, the output stays in memory); a section written again
// later is read back from there. WriteFile copies the sections in file order
// into a new file (TAtomicFile), syncs it and renames it over the target.
//
// Values are formatted straight to bytes: integers in decimal, Booleans "1"
// and "0", reals as FloatToStr with the format settings' decimal separator.
// Not thread-safe.

#include <QByteArray>
#include <QString>

#include <memory>

namespace tarveno {

class TIniFile;

class TARVENO_EXPORT TIniFileWriter {
public:
    // The content is held in memory.
    TIniFileWriter();
    // The content streams to a scratch file in the folder of `fileName`
    // (gone with the writer, or with Clear); the file itself is touched by
    // WriteFile only.
    explicit TIniFileWriter(const QString &fileName);
    ~TIniFileWriter();
    TIniFileWriter(const TIniFileWriter &) = delete;
    TIniFileWriter &operator=(const TIniFileWriter &) = delete;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);
    void WriteFloat(const QString &section, const QString &key, double value);

    // True when nothing was written since construction or the last Clear.
    bool IsEmpty() const;
    // Drops the content; a writer made for a file streams again.
    void Clear();
    // Writes the content to `fileName` atomically, as TIniFile::UpdateFile
    // does (an empty content writes nothing); raises EInOutError as it does,
    // leaving the old file untouched. The content stays in place either way
    // (WriteFile may be called again), unless writing the scratch file
    // failed (a full disk): then the content is lost, later writes are
    // dropped, and WriteFile and TIniFile::Assign raise that error.
    void WriteFile(const QString &fileName);

private:
    friend class TIniFile;
    // The content's bytes in file order, for TIniFile::Assign; the writer is
    // left empty. Raises EInOutError when the stream had failed.
    QByteArray takeContent();

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tarveno
