// Object ids kept compactly: the saver's own form ("AutoID:" and a number)
// is kept as its number, every other text as it was given, and either reads
// back letter for letter, whichever encoding the text came in; copies are
// independent of their source.

#include "pmxObjectId.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Checks object ids against a table of texts, each with the answers expected for its number. The
// first test takes each entry alone, through construction, comparison and reading back; the second
// compares every entry with every other, so the entries must differ from each other. They must
// also be non-empty, since the first test expects so and cuts off a last letter. The remaining
// tests build their own texts for what the table leaves out: letters beyond Latin-1, empty ids,
// copying and moving, and visiting.
struct IdCase {
    const char *text;
    bool numbered;
    // Must be 0 where numbered is false. "AutoID:0" also has 0, so only the flag tells it from a
    // text id.
    std::uint64_t number;
};

// Texts alike to the eye that are other ids: each keeps its own letters.
const IdCase kCases[] = {
    {"AutoID:1", true, 1},
    {"AutoID:0", true, 0},
    {"AutoID:1240008", true, 1240008},
    {"AutoID:4611686018427387903", true, 4611686018427387903ull}, // 2^62 - 1
    {"AutoID:4611686018427387904", false, 0},                     // 2^62: too large
    {"AutoID:99999999999999999999", false, 0},                    // past 64 bits
    {"AutoID:07", false, 0},
    {"AutoID:00", false, 0},
    {"AutoID:+7", false, 0},
    {"AutoID:-7", false, 0},
    {"AutoID: 7", false, 0},
    {"AutoID:7 ", false, 0},
    {"AutoID:7a", false, 0},
    {"AutoID:", false, 0},
    {"autoid:7", false, 0},
    {"AUTOID:7", false, 0},
    {"AutoId:7", false, 0},
    {"XAutoID:7", false, 0},
    {"AutoID#7", false, 0},
    {"Default Tree Row", false, 0},
    {"root", false, 0},
    {"Task Bar#12", false, 0},
};

TEST(TPMXObjectId, KeepsEveryTextLetterForLetter)
{
    for (const IdCase &c : kCases) {
        const QString text = QString::fromLatin1(c.text);
        SCOPED_TRACE(c.text);
        const TPMXObjectId id(text);
        EXPECT_EQ(id.isNumbered(), c.numbered);
        EXPECT_EQ(id.number(), c.number);
        EXPECT_FALSE(id.isEmpty());
        EXPECT_EQ(id.toString(), text);
        EXPECT_TRUE(id.equals(text));
        // One letter more or less must not match: "AutoID:1" is held against "AutoID:11" here and
        // against "AutoID:" next.
        EXPECT_FALSE(id.equals(text + QLatin1Char('1')));
        EXPECT_FALSE(id.equals(text.left(text.size() - 1)));
        // The same id from text in each form a storage hands out.
        const QByteArray latin1 = text.toLatin1();
        // The table's texts are plain ASCII, so the same bytes serve as Latin-1 and as UTF-8.
        for (const TPMXObjectId &other : {TPMXObjectId(QLatin1StringView(latin1)),
                                          TPMXObjectId(QUtf8StringView(latin1)), TPMXObjectId(QStringView(text))}) {
            EXPECT_EQ(other, id);
            EXPECT_EQ(other.toString(), text);
            EXPECT_TRUE(other.equals(QLatin1StringView(latin1)));
            EXPECT_TRUE(other.equals(QUtf8StringView(latin1)));
        }
    }
}

TEST(TPMXObjectId, TellsApartIdsAlikeToTheEye)
{
    std::vector<TPMXObjectId> ids;
    for (const IdCase &c : kCases)
        ids.emplace_back(QString::fromLatin1(c.text));
    // Both orders of each pair are compared, and each id with itself, the only case that may be
    // equal.
    for (std::size_t i = 0; i < ids.size(); ++i)
        for (std::size_t j = 0; j < ids.size(); ++j) {
            EXPECT_EQ(ids[i] == ids[j], i == j) << kCases[i].text << " / " << kCases[j].text;
            EXPECT_EQ(ids[i].equals(QString::fromLatin1(kCases[j].text)), i == j)
                << kCases[i].text << " / " << kCases[j].text;
        }
}

TEST(TPMXObjectId, KeepsTextsOutsideLatin1)
{
    // The last character takes two UTF-16 units and four UTF-8 bytes, so a conversion unit by unit
    // would not give the text back.
    const QString text = QStringLiteral("Zeile \u00c4 \u2603 \U0001F600");
    const TPMXObjectId id(text);
    EXPECT_FALSE(id.isNumbered());
    EXPECT_EQ(id.toString(), text);
    const QByteArray utf8 = text.toUtf8();
    EXPECT_EQ(TPMXObjectId(QUtf8StringView(utf8)), id);
    EXPECT_TRUE(id.equals(QUtf8StringView(utf8)));
    // Digits of another script are no number.
    EXPECT_FALSE(TPMXObjectId(QStringLiteral("AutoID:\u0661\u0662")).isNumbered());
}

TEST(TPMXObjectId, EmptyTextIsTheEmptyId)
{
    const TPMXObjectId none;
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.toString().isEmpty());
    EXPECT_TRUE(none.equals(QString()));
    EXPECT_TRUE(none.equals(QLatin1StringView("")));
    EXPECT_FALSE(none.equals(QStringLiteral("AutoID:0")));
    // A null QString and an empty one must give the same id as the default constructor.
    EXPECT_EQ(TPMXObjectId(QString()), none);
    EXPECT_EQ(TPMXObjectId(QStringLiteral("")), none);
    EXPECT_FALSE(TPMXObjectId(QStringLiteral("AutoID:0")) == none);
}

TEST(TPMXObjectId, CopiesAreIndependent)
{
    for (const char *text : {"AutoID:42", "Default Tree Row"}) {
        SCOPED_TRACE(text);
        // Held on the heap so that it can be destroyed before the copies are read.
        auto source = std::make_unique<TPMXObjectId>(QString::fromLatin1(text));
        TPMXObjectId copy(*source);
        TPMXObjectId assigned(QStringLiteral("other"));
        assigned = *source;
        TPMXObjectId moved(std::move(*source));
        // Stricter than the usual C++ rule, which leaves a moved-from value unspecified.
        EXPECT_TRUE(source->isEmpty());
        source.reset();
        for (const TPMXObjectId *id : {&copy, &assigned, &moved})
            EXPECT_EQ(id->toString(), QString::fromLatin1(text));
        // Overwriting one copy must not show in the other, though both came from the same source.
        assigned = TPMXObjectId(QStringLiteral("AutoID:1"));
        EXPECT_EQ(copy.toString(), QString::fromLatin1(text));
        EXPECT_EQ(assigned.toString(), QStringLiteral("AutoID:1"));
        // Self-assignment would lose the text if the old value were dropped before the new one is
        // read.
        copy = copy;
        EXPECT_EQ(copy.toString(), QString::fromLatin1(text));
    }
}

TEST(TPMXObjectId, VisitsItsTextWithoutMakingIt)
{
    for (const char *text : {"AutoID:1240008", "Default Tree Row", ""}) {
        const TPMXObjectId id{QString::fromLatin1(text)};
        // The visitor returns a QString of its own, so the comparison does not depend on how long
        // the viewed text lives.
        const QString seen = id.visit([](QAnyStringView v) { return v.toString(); });
        EXPECT_EQ(seen, QString::fromLatin1(text));
    }
}

} // namespace
