#pragma once

// Section and key names as the INI file matches them (IniFile.h): trimmed,
// line breaks turned into blanks, and compared without regard to case.
// ASCII names (nearly all) are folded on the fly, letter by letter, so a
// name is hashed and compared without building a folded copy; any other
// name is compared through its case-folded text. Texts are runs of either
// code unit type, the bytes of an ASCII line of the file or UTF-16, so that
// a name read from the file is matched without being decoded.
//
// Plain values and functions, used inside the INI file's units only; a
// Probe or KeyProbe views the string it was made from, which must outlive it.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace IniDetail {

class KeyMemo;

// A run of code units: bytes of an ASCII line, or UTF-16.
template <class C>
struct Span {
    const C *p = nullptr;
    qsizetype n = 0;
};
using Bytes = Span<char>;
using Units = Span<char16_t>;

inline Units units(QStringView s) { return {s.utf16(), s.size()}; }

inline char16_t unit(char c) { return static_cast<unsigned char>(c); }
inline char16_t unit(char16_t c) { return c; }
inline char16_t lowerAscii(char16_t u) { return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u; }
inline bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); } // QChar::isSpace below 0x80

template <class C>
bool isAscii(Span<C> s)
{
    char16_t acc = 0;
    for (qsizetype i = 0; i < s.n; ++i)
        acc |= unit(s.p[i]);
    return acc < 0x80;
}

// Hash of the text with ASCII letters lowered. Applied to the folded form of
// a name that is not ASCII, so equal folded names hash alike whatever their
// code unit type.
template <class C>
uint64_t foldedHash(Span<C> s)
{
    uint64_t h = 14695981039346656037ULL;
    for (qsizetype i = 0; i < s.n; ++i)
        h = (h ^ lowerAscii(unit(s.p[i]))) * 1099511628211ULL;
    return h ^ (h >> 29);
}

// Equality of texts in folded form (ASCII letters compared without case, all
// other units exactly).
template <class A, class B>
bool foldedEqual(Span<A> a, Span<B> b)
{
    if (a.n != b.n)
        return false;
    for (qsizetype i = 0; i < a.n; ++i) {
        const char16_t x = unit(a.p[i]), y = unit(b.p[i]);
        if (x != y && lowerAscii(x) != lowerAscii(y))
            return false;
    }
    return true;
}

template <class A, class B>
bool exactEqual(Span<A> a, Span<B> b)
{
    if (a.n != b.n)
        return false;
    for (qsizetype i = 0; i < a.n; ++i)
        if (unit(a.p[i]) != unit(b.p[i]))
            return false;
    return true;
}

// Names as they are stored and looked up: trimmed, no line breaks (a line
// break would split the line and could forge sections in the file).
QString cleanName(const QString &name);

// True when `name` is printable ASCII without blanks at its ends (nearly
// every name): it is then already clean, and `hash` gets its folded hash,
// made in the same pass.
bool plainName(QStringView name, uint64_t &hash);

// A name a caller gave, cleaned and hashed once for the call.
struct Probe {
    QStringView text;  // cleaned
    QString owned;     // backs `text` when cleaning had to build a new string
    QString folded;    // the case-folded text, only for names that are not ASCII
    uint64_t hash = 0;
    bool ascii = true;

    explicit Probe(const QString &name);
    explicit Probe(QStringView cleaned) : text(cleaned) { init(); }
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;

    Units cmp() const { return ascii ? units(text) : units(folded); }

    // The text to store for a new name; `original` is what the caller gave.
    QString stored(const QString &original) const;

private:
    void init();
};

// A key name a caller gave: a plain name (the usual key) is kept as it is,
// anything else goes through Probe. Made with a memo, a key seen lately is
// not hashed again (KeyMemo).
struct KeyProbe {
    std::optional<Probe> slow;
    QStringView text;
    uint64_t hash = 0;
    bool ascii = true;
    bool equals = false; // the text holds "="

    explicit KeyProbe(const QString &name) { probe(name); }
    KeyProbe(const QString &key, KeyMemo &memo);

    Units cmp() const { return slow ? slow->cmp() : units(text); }
    // The text to store for a new name; `original` is what the caller gave.
    QString stored(const QString &original) const { return slow ? slow->stored(original) : original; }
    QString folded() const { return slow ? slow->folded : QString(); }

private:
    void probe(const QString &key);
};

} // namespace IniDetail
