#pragma once

#include "tarveno_export.h"
// An INI file with the semantics plan and profile files rely on: section and
// key names are matched without regard to case (Unicode simple case folding:
// "Ä" matches "ä" and "ẞ" matches "ß", but "ß" does not match "ss");
// sections and keys keep the order in which they were first written, and the
// spelling of that first write; values are stored unescaped.
//
// A file that is loaded is indexed by its sections in one pass (offsets into
// the file, nothing per key), and the keys of a section are parsed when the
// section is first read, from the file read again through the descriptor
// kept open: a large file is never in memory whole beside what its reader
// builds from it. A file replaced on disk meanwhile (as every save replaces
// it) reads as it was loaded; one changed in place reads what it now holds,
// or absent keys, and never crashes the reader. The first change of the
// content reads the rest of the file into memory; a section that changes
// then holds its keys itself, with a hash index when it has many, while the
// others are still parsed when read, so loading, looking up and saving stay
// linear in the size of the file. Files of a few MiB are read whole and not
// kept open. Nothing is written until
// `UpdateFile`, which writes the whole content in one go, atomically
// (TAtomicFile: a temporary file created exclusively under a unique name in
// the same folder, then a rename), so an interrupted or failed save never
// leaves a half-written file, and a link planted beside the file cannot
// redirect the write. The destructor does not write.
//
// Only a regular file of at most MaxFileSize bytes is read; anything else
// (a FIFO, a device, a folder, an unreadable file) reads as empty and
// LoadError() says why. So does a file whose shape would make reading it
// cost more than two bytes a byte of it and 32 MiB (a section of millions
// of short keys, millions of tiny sections): it is refused while it is
// indexed, before that memory is taken ("reading it could take up to N
// MiB, ..."). Blank lines cost nothing.
//
// File format
// - Read as UTF-8 (a UTF-8 BOM is skipped); a line that is not valid UTF-8 is
//   read as Windows-1252, so files written by older programs still load. A
//   file starting with a UTF-16 BOM is read as UTF-16.
// - Written as UTF-8 without BOM, CR LF line ends, a blank line between
//   sections. Lines may end in CR LF, LF or CR when read.
// - "[name]" starts a section (the name is the text up to the last "]", or to
//   the end of a truncated line, trimmed). "key=value": the key is the trimmed
//   text before the first "=", the value the text after it with surrounding
//   blanks removed; a value enclosed in a matching pair of double or single
//   quotes loses that pair. Lines starting with ";" and lines without "=" are
//   ignored, as are keys before the first section.
// - A repeated section is merged into the first one; a repeated key keeps its
//   first value (SetRepeatHandler tells of them).
//
// Round trips. What WriteString stores is what ReadString answers, also after
// UpdateFile and a reload. A value with blanks at either end, or itself
// enclosed in matching quotes, is written in double quotes, which reading
// removes again. A value never spans lines: each of its line breaks is
// written as a marker, which reading turns back into that line break: CR LF
// as "_NEXTLINESEPARATORCR_" (the only marker of older files), a lone LF as
// "_NEXTLINESEPARATORLF_", a lone CR as "_NEXTLINESEPARATORCRONLY_" (so a
// value that holds a marker's text itself reads back with a line break). A
// lone surrogate, which UTF-8 cannot hold, is written as U+FFFD (StoredText.h).
// Line breaks in section and key names become blanks, and names are
// trimmed. A key cannot hold "=" nor start with "[" or ";" (reading would
// split or skip it).
//
// Not thread-safe: one thread at a time, also for reading (lookups keep a
// small cache, and a value loaded from the file is decoded when first read).
// A loaded file's descriptor is held until the content changes, Discard or
// Clear is called, or the object goes.

#include "IniFileWriter.h"

#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tarveno {

class TARVENO_EXPORT TIniFile {
public:
    // The largest file that is read: 1 GiB. A larger file is refused when
    // it is opened, before a byte of it is read (LoadError says so). The
    // figure is what a program can hold of a plan, not what the reader can
    // address (its index takes files up to 4 GiB): a loaded plan costs
    // about 1.8 bytes of memory a byte of its file, and its load peaks at
    // about 2 (bench_dataSource: 359 MiB held, 400 MiB at the peak, for
    // the 209 MB file of 100,000 rows), and a data source that loads a plan
    // still holds the one it shows and the one before (TPMXDataSource keeps
    // the replaced plan until the next load): some 5.6 bytes a byte. A plan
    // of 1 GiB (about 500,000 rows) then needs up to 5.6 GiB, under a
    // quarter of the memory of the 24 GiB machines the library is built and
    // measured on, leaving the rest to the program and the system, also
    // where a plan holds more a row than the benchmarks' plans do.
    static constexpr qint64 MaxFileSize = qint64(1) << 30;

    // How many threads a load finds the section headers of a file with
    // (by default the processor count, at most 4), and the least bytes
    // worth a thread of their own (by default 256 KiB: a smaller file is
    // indexed on the loading thread alone). Elements and every read are
    // the same either way; the keys of a section are always parsed on the
    // thread that reads them. Process-wide; for benchmarks and for tests
    // that compare both ways. 0 threads: the default.
    static void SetLoadThreads(int threads, qsizetype minBytes = qsizetype(256) << 10);

    // Loads `fileName` if it exists. A missing or unreadable file gives an
    // empty content; bad content never raises (see the format above).
    explicit TIniFile(const QString &fileName);
    // Starts empty without reading the file (a new content for it).
    enum TNoLoad { kDoNotLoad };
    TIniFile(const QString &fileName, TNoLoad);
    ~TIniFile();
    TIniFile(const TIniFile &) = delete;
    TIniFile &operator=(const TIniFile &) = delete;

    // A name the loaded file holds more than once (alike without regard to
    // case): a section, read as one section, or a key within a section,
    // whose first value is read. The handler is told of the first one
    // found, once for the file: of a repeated section (found when the file
    // is loaded) as soon as it is set, of a repeated key from the call that
    // first reads its section, named as that call names it. `key` is empty
    // for a section. The handler must not use this object. (What is
    // written since loading never repeats: a key written again is replaced.)
    using TRepeatHandler = std::function<void(const QString &section, const QString &key)>;
    void SetRepeatHandler(TRepeatHandler handler);

    const QString &FileName() const;
    // Why the file was not read: empty when it was read or does not exist,
    // else the reason ("not a regular file (a FIFO)", "Permission denied").
    const QString &LoadError() const;

    // The stored value, or `def` when the key is absent (an empty stored
    // value answers "").
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Decimal or "0x"/"$" hexadecimal; any other text gives `def`.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // A nonzero integer is true; text that is not a number gives `def`.
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    // "," and "." both accepted as decimal separator; text that does not
    // convert gives `def`.
    double ReadFloat(const QString &section, const QString &key, double def) const;

    // One lookup for callers that need both the value and whether the key
    // exists: `value` receives what the Read function of the same type
    // answers, the result is what ValueExists answers. `parsed`, when given,
    // is set false when the key exists but its text does not convert (an
    // empty text included), true otherwise.
    bool TryReadString(const QString &section, const QString &key, const QString &def, QString &value) const;
    bool TryReadInteger(const QString &section, const QString &key, int def, int &value, bool *parsed = nullptr) const;
    bool TryReadBool(const QString &section, const QString &key, bool def, bool &value, bool *parsed = nullptr) const;
    bool TryReadFloat(const QString &section, const QString &key, double def, double &value, bool *parsed = nullptr) const;
    // As TryReadString, but the value is viewed where it is kept instead of
    // being made into a string: for readers that only compare it. The view
    // stays valid until the next read of another section or the next change
    // of the content, whichever comes first (reads of the same section, with
    // the same section argument, keep it). False, with `value` left alone,
    // when the key is absent.
    bool TryViewString(const QString &section, const QString &key, QAnyStringView &value) const;

    // Creates the section and the key at the end when they are absent.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    // "1" or "0".
    void WriteBool(const QString &section, const QString &key, bool value);
    // FloatToStr, with the format settings' decimal separator.
    void WriteFloat(const QString &section, const QString &key, double value);

    // Section names in order, empty sections included.
    QStringList ReadSections() const;
    // How many names ReadSections answers, without reading one: for a
    // reader that sizes its tables before a load. (A file changed in place
    // since it was loaded may answer fewer names than this.)
    qsizetype SectionCount() const;
    // A number for `section`, or -1 when there is no such section. It stays
    // the section's until Clear, Discard or Assign (an erased section keeps
    // its number); names alike without regard to case share one.
    // SectionNumberNearby answers only what it finds without searching the
    // index of every section: the sections just after the last one found,
    // and those found lately; -1 says nothing of the others.
    qsizetype SectionNumber(const QString &section) const;
    qsizetype SectionNumberNearby(const QString &section) const;
    // The keys of `section`, in order; empty when it is absent.
    QStringList ReadSection(const QString &section) const;
    // True when the section holds at least one key (an empty section, such as
    // a bare "[name]" line, counts as absent, as with the platform's class).
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // Removes the section with all its keys; writing to it again appends it
    // at the end.
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);
    // Drops every section (the next UpdateFile writes an empty file).
    void Clear();
    // Frees the content without writing anything: the file stays as it is,
    // the object then reads as empty and Modified() is false. For a reader
    // that is done with the file but is kept alive.
    void Discard();
    // Frees what a loaded file's content keeps only to read faster (the
    // bytes read ahead, the sections parsed lately) while its values are
    // still read from the file; the next reads fetch them again. For a
    // reader that pauses between reads.
    void ReleaseReadAhead();

    // True when content changed since loading or the last UpdateFile
    // (writing the value a key already holds changes nothing).
    bool Modified() const;
    // Writes the content to FileName atomically when it was modified (an
    // unmodified content writes nothing). A symbolic link is followed: the
    // file it names gets the content and the link stays. The file keeps its
    // permissions. Raises EInOutError ("Cannot write the file \"name\": "
    // and the reason, with the system's error text), leaving the old file
    // untouched and Modified() true, when the file cannot be written: a
    // missing folder, a read-only file or folder, a full disk, a file that
    // is not a regular one.
    void UpdateFile();

    // Replaces the content with what `writer` holds, as if its writes had
    // been made here after Clear(); the writer is left empty (a streaming
    // writer's temporary file removed). Raises EInOutError, the content
    // unchanged, when the writer's stream had failed.
    void Assign(TIniFileWriter &writer);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tarveno
