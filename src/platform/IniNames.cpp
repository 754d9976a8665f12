/*
 * Turns names given by callers into cleaned text and a hash that ignores case. Plain ASCII names
 * need one pass and no copy; others are trimmed, freed of line breaks and, if not ASCII,
 * case-folded. KeyProbe asks the memo before taking either path.
 */
#include "IniNames.h"

#include "IniMemory.h"

namespace IniDetail {

QString cleanName(const QString &name)
{
    QString s = name;
    // Each break becomes its own blank, so "a\r\nb" gives two blanks between the letters.
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.trimmed();
}

bool plainName(QStringView name, uint64_t &hash)
{
    const char16_t *u = name.utf16();
    const qsizetype n = name.size();
    if (n == 0 || u[0] == u' ' || u[n - 1] == u' ')
        return false;
    uint64_t h = 14695981039346656037ULL;
    for (qsizetype i = 0; i < n; ++i) {
        if (u[i] < 0x20 || u[i] >= 0x7F)
            return false;
        h = (h ^ lowerAscii(u[i])) * 1099511628211ULL;
    }
    // Must give the same result as foldedHash(), or names hashed on different paths would not
    // match.
    hash = h ^ (h >> 29);
    return true;
}

Probe::Probe(const QString &name)
{
    if (plainName(name, hash)) {
        text = name;
        return;
    }
    text = QStringView(name).trimmed();
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        owned = cleanName(name);
        text = owned;
    }
    init();
}

QString Probe::stored(const QString &original) const
{
    if (!owned.isNull())
        return owned;
    // Equal length means trimming removed nothing, so the original string can be shared.
    if (text.size() == original.size())
        return original;
    return text.toString();
}

void Probe::init()
{
    ascii = isAscii(units(text));
    if (!ascii)
        folded = text.toString().toCaseFolded();
    // Needs `folded` set first, as cmp() reads it for names that are not ASCII.
    hash = foldedHash(cmp());
}

KeyProbe::KeyProbe(const QString &key, KeyMemo &memo)
{
    if (const KeyMemo::Known *k = memo.find(key)) {
        text = key;
        hash = k->hash;
        equals = k->equals;
        return;
    }
    probe(key);
    // The memo has no place for folded text, so slow keys are probed anew each time.
    if (!slow)
        memo.remember(key, {hash, equals});
}

void KeyProbe::probe(const QString &key)
{
    if (plainName(key, hash)) {
        text = key;
        equals = key.contains(QLatin1Char('='));
        return;
    }
    slow.emplace(key);
    text = slow->text;
    hash = slow->hash;
    ascii = slow->ascii;
    equals = text.contains(QLatin1Char('='));
}

} // namespace IniDetail
