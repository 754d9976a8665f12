/*
 * Checks the two rules for text that is to be stored: a length bound that never cuts a surrogate
 * pair in half, and the replacement of surrogates that have no partner. The first test deals only
 * with lengths, the second with the changed text and its UTF-8 form. Both build their input from
 * the surrogate constants and pair() below.
 */
#include <gtest/gtest.h>

#include "StoredText.h"

using namespace tarveno;

namespace {

const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00)); // U+1F600 as a pair
const QChar fffd(QChar::ReplacementCharacter);

QString pair() { return QString(high) + low; }

} // namespace

TEST(StoredText, ACutKeepsTheBoundAndNeverSplitsAPair)
{
    const qsizetype bound = MaxStoredTextLength;
    const QString x(bound, QLatin1Char('x'));
    struct Case {
        const char *what;
        QString text;
        qsizetype length;
    };
    // With bound - 1 letters before it, a pair has its high half at index bound - 1 and its low
    // half at index bound, so the cut moves back by one. A lone high surrogate at that index has
    // no partner to lose and stays.
    const Case cases[] = {
        {"shorter", x.left(bound - 1), bound - 1},
        {"at the bound", x, bound},
        {"one over", x + QLatin1Char('y'), bound},
        {"a pair ending at the bound", x.left(bound - 2) + pair() + QLatin1Char('y'), bound},
        {"a pair across the bound", x.left(bound - 1) + pair(), bound - 1},
        {"a pair across the bound, far longer", x.left(bound - 1) + pair() + x, bound - 1},
        {"a pair just after the bound", x + pair(), bound},
        {"a lone high surrogate at the bound", x.left(bound - 1) + high + QLatin1Char('y'), bound},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StoredTextLength(c.text), c.length) << c.what;
    // A bound of 3 would fall between the halves at indexes 2 and 3, so 2 is left.
    EXPECT_EQ(StoredTextLength(QStringLiteral("ab") + pair(), 3), 2);
    EXPECT_EQ(StoredTextLength(pair(), 0), 0);
}

TEST(StoredText, ALoneSurrogateBecomesTheReplacementCharacterAndPairsStay)
{
    struct Case {
        const char *what;
        QString text, stored;
    };
    // A high surrogate pairs only with the low one directly after it: of two highs and a low, the
    // first high is replaced and the other two stay.
    const Case cases[] = {
        {"no surrogate", QStringLiteral("Größe"), QStringLiteral("Größe")},
        {"a pair", QStringLiteral("a") + pair() + QStringLiteral("b"), QStringLiteral("a") + pair() + QStringLiteral("b")},
        {"a lone high surrogate", QStringLiteral("a") + high + QStringLiteral("b"), QStringLiteral("a") + fffd + QStringLiteral("b")},
        {"a lone low surrogate", QStringLiteral("a") + low + QStringLiteral("b"), QStringLiteral("a") + fffd + QStringLiteral("b")},
        {"a high surrogate at the end", QStringLiteral("a") + high, QStringLiteral("a") + fffd},
        {"a low surrogate at the start", low + QStringLiteral("a"), fffd + QStringLiteral("a")},
        {"two highs, then a low", QString(high) + high + low, fffd + pair()},
        {"a pair the wrong way round", QString(low) + high, QString(fffd) + fffd},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Text and stored form differ exactly where there is something to replace, so the cases
        // need no separate flag.
        EXPECT_EQ(HasLoneSurrogate(c.text), c.text != c.stored);
        EXPECT_EQ(ReplaceLoneSurrogates(c.text), c.stored);
        EXPECT_EQ(StoredTextUtf8(c.text), c.stored.toUtf8());
        EXPECT_EQ(QString::fromUtf8(StoredTextUtf8(c.text)), c.stored);
    }
}
