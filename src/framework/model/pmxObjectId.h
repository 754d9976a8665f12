#pragma once

#include "tarveno_export.h"
// An element's object id in eight bytes. The ids a save hands out, "AutoID:"
// and a number, are nearly every id of a large plan, and as strings each
// took a heap block of its own (twice the memory of the element's own
// loading object): such an id is kept as its number, any other text as a
// string of its own. The text is made when it is asked for.
//
// Only the form the saver writes is kept as a number: "AutoID:" exactly,
// then decimal digits without a sign or a leading zero ("0" alone), below
// 2^62. Every other text (another case, a sign, leading zeros, a longer
// number) is kept as it was given, so an id always reads back letter for
// letter. An empty text is the empty id.
//
// A value type: copies are independent. Not thread-safe across threads that
// share one object.

#include <QAnyStringView>
#include <QString>

#include <cstdint>

class TARVENO_EXPORT TPMXObjectId {
public:
    TPMXObjectId() noexcept = default;
    explicit TPMXObjectId(QAnyStringView text);
    TPMXObjectId(const TPMXObjectId &other);
    TPMXObjectId(TPMXObjectId &&other) noexcept : FBits(other.FBits) { other.FBits = 0; }
    TPMXObjectId &operator=(const TPMXObjectId &other);
    TPMXObjectId &operator=(TPMXObjectId &&other) noexcept;
    ~TPMXObjectId();

    bool isEmpty() const noexcept { return FBits == 0; }
    // "AutoID:" and a number, kept as that number.
    bool isNumbered() const noexcept { return (FBits & 1) != 0; }
    // The number of a numbered id; 0 otherwise.
    std::uint64_t number() const noexcept { return isNumbered() ? FBits >> 1 : 0; }
    QString toString() const;
    // Whether the id's text is exactly `text`.
    bool equals(QAnyStringView text) const;
    bool operator==(const TPMXObjectId &other) const;

    // Calls `f` with a view of the id's text (valid during the call only)
    // and answers what it answers; no string is made.
    template <class F>
    decltype(auto) visit(F &&f) const
    {
        if (isNumbered()) {
            char buf[kMaxNumberedText];
            return f(QAnyStringView(QLatin1StringView(buf, numberedText(buf))));
        }
        return f(FBits == 0 ? QAnyStringView(u"") : QAnyStringView(textOf(FBits)));
    }

    // Whether `text` is a numbered id, and its number: the rule the
    // constructor keeps ids by, without making one.
    static bool numberOf(QAnyStringView text, std::uint64_t &number);

    // The prefix of a numbered id.
    static constexpr QLatin1StringView kAutoPrefix{"AutoID:"};

private:
    static constexpr int kMaxNumberedText = 7 + 20;
    // Writes the text of a numbered id into `buf`; its length.
    qsizetype numberedText(char *buf) const;
    static const QString &textOf(std::uintptr_t bits);
    static std::uintptr_t copyOf(std::uintptr_t bits);
    static void release(std::uintptr_t bits) noexcept;

    // 0: empty; odd: a number n as 2n + 1; else the address of a block that
    // holds the text.
    std::uintptr_t FBits = 0;
};

static_assert(sizeof(TPMXObjectId) == 8);
