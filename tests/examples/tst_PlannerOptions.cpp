// The planner's command line: plan arguments that are paths or storage
// strings, and the one language of the library's texts and the dates.

#include "PlannerOptions.h"

#include "QiBCommonDefs.h"

#include "DateTime.h"
#include "pmxDataSource.h"
#include "pmxLocalization.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Puts the process-wide date texts and the German table back afterwards.
class LanguageTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        FormatSettings() = saved;
        CreateDefaultRessources_GER();
    }
    TFormatSettings saved = FormatSettings();
};

} // namespace

TEST(PlannerOptions, APlainPathBecomesAFileStorageAndStorageStringsStayAsGiven)
{
    const struct {
        QString argument;
        QString storage;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("file:///plans/a.ini"), QStringLiteral("file:///plans/a.ini")},
        {QStringLiteral("default://"), QStringLiteral("default://")},
        {QStringLiteral("/plans/a.ini"), QStringLiteral("file:///plans/a.ini")},
        {QStringLiteral("plans/a b.ini"), QStringLiteral("file://") + QDir::current().absoluteFilePath(QStringLiteral("plans/a b.ini"))},
        {QStringLiteral("../a.ini"), QStringLiteral("file://") + QDir::cleanPath(QDir::current().absoluteFilePath(QStringLiteral("../a.ini")))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(planStorageFromArgument(c.argument), c.storage) << c.argument.toStdString();
}

TEST(PlannerOptions, TheLanguageIsTheSystemsWhenTheLibraryHasItElseEnglish)
{
    const struct {
        const char *locale;
        TPlannerLanguage language;
    } cases[] = {
        {"de_DE", TPlannerLanguage::German}, {"de_AT", TPlannerLanguage::German},
        {"fr_CA", TPlannerLanguage::French}, {"en_GB", TPlannerLanguage::English},
        {"it_IT", TPlannerLanguage::English}, {"C", TPlannerLanguage::English},
    };
    for (const auto &c : cases)
        EXPECT_EQ(defaultPlannerLanguage(QLocale(QString::fromLatin1(c.locale))), c.language) << c.locale;

    TPlannerLanguage l = TPlannerLanguage::English;
    EXPECT_TRUE(parsePlannerLanguage(QStringLiteral("FR"), l));
    EXPECT_EQ(l, TPlannerLanguage::French);
    EXPECT_EQ(plannerLanguageCode(l), QStringLiteral("fr"));
    for (const char *bad : {"", "es", "english", "d"}) {
        l = TPlannerLanguage::German;
        EXPECT_FALSE(parsePlannerLanguage(QString::fromLatin1(bad), l)) << bad;
        EXPECT_EQ(l, TPlannerLanguage::German);
    }
}

TEST_F(LanguageTest, TextsAndDatesFollowTheChosenLanguage)
{
    const QChar decimal = FormatSettings().DecimalSeparator;
    const struct {
        TPlannerLanguage language;
        const char *system;
        const char *week;    // df_calendarweekstring
        const char *monday;  // long day name
        const char *firstOfMarch; // the short date
    } cases[] = {
        {TPlannerLanguage::English, "it_IT", "CW", "Monday", "3/1/2027"},
        {TPlannerLanguage::German, "it_IT", "KW", "Montag", "01.03.2027"},
        {TPlannerLanguage::French, "it_IT", "S", "lundi", "01/03/2027"},
        // A system of the chosen language keeps its country's conventions.
        {TPlannerLanguage::English, "en_GB", "CW", "Monday", "01/03/2027"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.system);
        const QLocale system{QString::fromLatin1(c.system)};
        applyPlannerLanguage(c.language, system);
        EXPECT_EQ(GetRessourceValue(QStringLiteral("df_calendarweekstring")), QString::fromLatin1(c.week));
        EXPECT_EQ(FormatSettings().LongDayNames.value(1), QString::fromLatin1(c.monday));
        EXPECT_EQ(DateToStr(EncodeDate(2027, 3, 1)), QString::fromLatin1(c.firstOfMarch));
        // Fractions in plan files are written as before.
        EXPECT_EQ(FormatSettings().DecimalSeparator, decimal);
    }
    // French has every text the planner shows, also the two the library
    // leaves out.
    applyPlannerLanguage(TPlannerLanguage::French, QLocale(QStringLiteral("fr_FR")));
    EXPECT_EQ(GetRessourceValue(QStringLiteral("pp_pp_PrintToFile")), QStringLiteral("Impression dans un fichier"));
    // The print preview's own messages, which no table holds, follow the
    // language the planner chose (also after another one).
    const struct {
        TPlannerLanguage language;
        const char *expected;
    } messages[] = {
        {TPlannerLanguage::English, "en"},
        {TPlannerLanguage::French, "fr"},
        {TPlannerLanguage::German, "de"},
        {TPlannerLanguage::English, "en"},
    };
    for (const auto &m : messages) {
        applyPlannerLanguage(m.language, QLocale(QStringLiteral("en_US")));
        EXPECT_EQ(QiBCommonDefs::LocalizedText("pp_msg_manypages", QStringLiteral("de"), QStringLiteral("en"),
                                               QStringLiteral("fr")),
                  QString::fromLatin1(m.expected));
    }
}

TEST_F(LanguageTest, ANewPlanLoadedAfterTheChoiceTitlesItsNumberColumnInThatLanguage)
{
    TPMXDataSource ds;
    ASSERT_EQ(ds.Tree()->header()->getHeaderCell(0)->title(), QStringLiteral("Nr."));
    applyPlannerLanguage(TPlannerLanguage::English, QLocale(QStringLiteral("en_US")));
    ds.setStorage(QString());
    EXPECT_EQ(ds.Tree()->header()->getHeaderCell(0)->title(), QStringLiteral("No"));
}
