/*
 * Packs an element id into the single word FBits, so that ids of the automatic form need no
 * allocation. Zero is the empty id, an odd value carries a number above its lowest bit, and any
 * other even value is the address of a heap TextBlock owned by this id alone. Construction from
 * text picks the form, and copying, comparing, printing and freeing branch on it.
 */
#include "pmxObjectId.h"

#include "pmxSmallBlocks.h"

#include <charconv>

namespace {

// The text of an id that is not numbered.
struct TextBlock {
    PMX_SMALL_BLOCKS
    QString text;
};

constexpr std::uint64_t kNumberLimit = std::uint64_t(1) << 62;

// The number of "AutoID:<digits>" in its one form; false for any other text.
template <class View>
bool parseNumbered(View v, std::uint64_t &n)
{
    // At most 19 digits are accepted, so n stays below 10^19 and cannot wrap 64 bits before the
    // limit check.
    const qsizetype p = TPMXObjectId::kAutoPrefix.size();
    const qsizetype size = v.size();
    if (size <= p || size > p + 19)
        return false;
    for (qsizetype i = 0; i < p; ++i)
        if (QChar(v[i]).unicode() != TPMXObjectId::kAutoPrefix[i].unicode())
            return false;
    n = 0;
    for (qsizetype i = p; i < size; ++i) {
        const char16_t c = QChar(v[i]).unicode();
        // A leading zero is refused unless it is the sole digit: "AutoID:07" stays text, because
        // printing the number 7 would not give it back.
        if (c < u'0' || c > u'9' || (i == p && c == u'0' && size > p + 1))
            return false;
        n = n * 10 + (c - u'0');
    }
    return n < kNumberLimit;
}

} // namespace

// On false, `number` may hold a partly read value and must be ignored.
bool TPMXObjectId::numberOf(QAnyStringView text, std::uint64_t &number)
{
    return text.visit([&](auto v) {
        if constexpr (std::is_same_v<decltype(v), QUtf8StringView>) {
            // The prefix and digits are ASCII: each is one byte in UTF-8.
            return parseNumbered(QLatin1StringView(v.data(), v.size()), number);
        } else {
            return parseNumbered(v, number);
        }
    });
}

TPMXObjectId::TPMXObjectId(QAnyStringView text)
{
    if (text.isEmpty())
        return;
    std::uint64_t n = 0;
    if (numberOf(text, n)) {
        // The number 42 is stored as 85; numberedText shifts it back.
        FBits = std::uintptr_t(n << 1 | 1);
        return;
    }
    auto *block = new TextBlock{text.toString()};
    FBits = reinterpret_cast<std::uintptr_t>(block);
}

TPMXObjectId::TPMXObjectId(const TPMXObjectId &other) : FBits(copyOf(other.FBits)) {}

TPMXObjectId &TPMXObjectId::operator=(const TPMXObjectId &other)
{
    if (this != &other) {
        // Copied before the release, so a failed allocation leaves this id unchanged.
        const std::uintptr_t bits = copyOf(other.FBits);
        release(FBits);
        FBits = bits;
    }
    return *this;
}

TPMXObjectId &TPMXObjectId::operator=(TPMXObjectId &&other) noexcept
{
    if (this != &other) {
        release(FBits);
        FBits = other.FBits;
        // Ownership of the block has moved; otherwise both destructors would delete it.
        other.FBits = 0;
    }
    return *this;
}

TPMXObjectId::~TPMXObjectId()
{
    release(FBits);
}

QString TPMXObjectId::toString() const
{
    if (FBits == 0)
        return QString();
    if (!isNumbered())
        return textOf(FBits);
    char buf[kMaxNumberedText];
    return QString::fromLatin1(buf, numberedText(buf));
}

bool TPMXObjectId::equals(QAnyStringView text) const
{
    return visit([&](QAnyStringView mine) { return QAnyStringView::equal(mine, text); });
}

bool TPMXObjectId::operator==(const TPMXObjectId &other) const
{
    // Text that parses as a number is never stored as a block by the constructor, so differing
    // forms mean differing ids.
    if (isNumbered() || other.isNumbered() || FBits == 0 || other.FBits == 0)
        return FBits == other.FBits;
    return textOf(FBits) == textOf(other.FBits);
}

// Returns the length written, with no terminating null; buf needs room for kMaxNumberedText
// characters.
qsizetype TPMXObjectId::numberedText(char *buf) const
{
    const qsizetype p = kAutoPrefix.size();
    for (qsizetype i = 0; i < p; ++i)
        buf[i] = kAutoPrefix[i].toLatin1();
    const auto res = std::to_chars(buf + p, buf + kMaxNumberedText, FBits >> 1);
    return res.ptr - buf;
}

// Valid only for bits that hold a block address, and only while that block lives.
const QString &TPMXObjectId::textOf(std::uintptr_t bits)
{
    return reinterpret_cast<const TextBlock *>(bits)->text;
}

std::uintptr_t TPMXObjectId::copyOf(std::uintptr_t bits)
{
    if (bits == 0 || (bits & 1) != 0)
        return bits;
    return reinterpret_cast<std::uintptr_t>(new TextBlock{textOf(bits)});
}

// Leaves the caller's FBits stale, so the assignments overwrite it at once.
void TPMXObjectId::release(std::uintptr_t bits) noexcept
{
    if (bits != 0 && (bits & 1) == 0)
        delete reinterpret_cast<TextBlock *>(bits);
}
