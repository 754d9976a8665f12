#pragma once

// A value as the INI content keeps it, and how it is read as a string, an
// integer or a real.
//
// A value loaded from an ASCII line stays as its bytes in the loaded file
// (quotes removed, line-break markers still in place) until it is first
// read as a string; numbers are read straight from those bytes. A value
// written as ASCII on one line is kept as bytes too (IniMemory.h). Reading
// as a string decodes the bytes once and keeps the string in their place,
// which is why the read functions take the value mutable. Not thread-safe.

#include <QString>

#include <cstdint>

namespace IniDetail {

class TextCache;

struct Entry {
    // The value as a string, or, while rawLength >= 0, as the ASCII bytes at
    // rawData, which never hold a line break. Decoded on the first read as a
    // string.
    QString value;
    const char *rawData = nullptr;
    int32_t rawLength = -1;
    // In the list of a held section's keys (IniHeldSections.h): the key's
    // name, -1 once deleted; the next entry; the low bits of the name's
    // hash, to pass over others quickly. Unused elsewhere.
    int32_t name = -1;
    int32_t next = -1;
    uint32_t hash = 0;
    bool live() const { return name >= 0; }
    bool raw() const { return rawLength >= 0; }
};

// The text of raw bytes, markers turned into line breaks.
QString decodeRaw(const char *p, qsizetype n);

// The value as a string, decoded in place on the first read.
const QString &valueOf(Entry &e, TextCache &texts);
// The value as IniFile.h's ReadInteger and ReadFloat read it, or `def`;
// `parsed`, when given, says whether the text converted.
int intOf(Entry &e, TextCache &texts, int def, bool *parsed = nullptr);
double floatOf(Entry &e, TextCache &texts, double def, bool *parsed = nullptr);

} // namespace IniDetail
