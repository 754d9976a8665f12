// The planner's command line: plan arguments that are paths or storage
// strings, and the one language of the library's texts and the dates.

#include "PlannerOptions.h"

#include "QiBCommonDefs.h"

#include "DateTime.h"
#include "RecordingVC.h"
#include "ScaleLabels.h"
#include "pmxGanttView.h"
#include "pmxPertView.h"
#include "pmxDataSource.h"
#include "pmxLocalization.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>

using namespace tarveno;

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

// The example plan drawn after the language is chosen: every date text of
// the chart (its scales), the tree (start and finish) and the PERT nodes, as
// the elements that drew them wrote them, is in that language's order and
// with its separator. A date in another order either does not read as a
// date of 2027 or, with a day past the 12th, reads as another one.
TEST_F(LanguageTest, EveryDateTextOfTheChartsFollowsTheChosenLanguage)
{
    struct Case {
        TPlannerLanguage language;
        QChar separator;
        bool monthFirst;
    };
    const Case cases[] = {
        {TPlannerLanguage::English, QLatin1Char('/'), true},
        {TPlannerLanguage::German, QLatin1Char('.'), false},
        {TPlannerLanguage::French, QLatin1Char('/'), false},
    };
    // Two or three numbers joined by one kind of separator: 3/1/2027,
    // 01.03, 12/03/2027.
    const QRegularExpression dateText(QStringLiteral("(?<![\\d./])(\\d{1,2})([./])(\\d{1,2})(?:\\2(\\d{4}))?(?![\\d./])"));
    for (const Case &c : cases) {
        SCOPED_TRACE(plannerLanguageCode(c.language).toStdString());
        applyPlannerLanguage(c.language, QLocale(QStringLiteral("it_IT")));
        TPMXDataSource ds;
        ds.setStorage(QStringLiteral("file://") + QStringLiteral(PMX_EXAMPLES_DIR "/plans/office-move.ini"));
        ASSERT_FALSE(ds.storage().isEmpty());
        applyScaleLabels(ds.root());
        for (bool pert : {false, true}) {
            SCOPED_TRACE(pert ? "PERT chart" : "Gantt chart");
            RecordingVC vc(TRect(0, 0, 1400, 900));
            std::unique_ptr<TPMXView> view;
            if (pert)
                view = std::make_unique<TPMXPertView>();
            else
                view = std::make_unique<TPMXGanttView>();
            view->Draw(&ds, vc, false);
            int dates = 0, telling = 0;
            for (const QString &line : vc.log) {
                if (!line.startsWith(QLatin1String("centerText")) && !line.startsWith(QLatin1String("textOut")))
                    continue;
                auto it = dateText.globalMatch(line);
                while (it.hasNext()) {
                    const QRegularExpressionMatch m = it.next();
                    ++dates;
                    EXPECT_EQ(m.captured(2), QString(c.separator)) << line.toStdString();
                    const int first = m.captured(1).toInt(), second = m.captured(3).toInt();
                    const int month = c.monthFirst ? first : second, day = c.monthFirst ? second : first;
                    const int year = m.captured(4).isEmpty() ? 2027 : m.captured(4).toInt();
                    EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31 && year == 2027)
                        << "not a date of the plan in this order: " << line.toStdString();
                    telling += day > 12 ? 1 : 0;
                }
            }
            EXPECT_GT(dates, 5) << "date texts drawn";
            EXPECT_GT(telling, 0) << "a date whose order shows";
        }
    }
}
