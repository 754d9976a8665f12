#include "PlannerOptions.h"

#include "DateTime.h"
#include "pmxLocalization.h"

#include <QFileInfo>

QString planStorageFromArgument(const QString &argument)
{
    if (argument.isEmpty() || argument.contains(QLatin1String("://")))
        return argument;
    return QStringLiteral("file://") + QFileInfo(argument).absoluteFilePath();
}

bool parsePlannerLanguage(const QString &code, TPlannerLanguage &language)
{
    const QString c = code.toLower();
    if (c == QLatin1String("de"))
        language = TPlannerLanguage::German;
    else if (c == QLatin1String("en"))
        language = TPlannerLanguage::English;
    else if (c == QLatin1String("fr"))
        language = TPlannerLanguage::French;
    else
        return false;
    return true;
}

TPlannerLanguage defaultPlannerLanguage(const QLocale &system)
{
    switch (system.language()) {
    case QLocale::German: return TPlannerLanguage::German;
    case QLocale::French: return TPlannerLanguage::French;
    default: return TPlannerLanguage::English;
    }
}

QString plannerLanguageCode(TPlannerLanguage language)
{
    switch (language) {
    case TPlannerLanguage::German: return QStringLiteral("de");
    case TPlannerLanguage::French: return QStringLiteral("fr");
    default: return QStringLiteral("en");
    }
}

namespace {

// Texts of the print preview that the library's tables do not hold, in
// German, English and French.
struct TExtraText {
    const char *key;
    const char *text[3];
};

const TExtraText kPrintPreviewTexts[] = {
    {"pp_msg_settingsfailure",
     {"Die Druckeinstellungen in \"%1\" konnten nicht gelesen oder geschrieben werden: %2",
      "The print settings in \"%1\" could not be read or written: %2",
      "Les paramètres d'impression de « %1 » n'ont pas pu être lus ou écrits : %2"}},
    {"pp_msg_manypages",
     {"Der Ausdruck hat %1 Seiten, mehr als %2. Sollen alle gedruckt werden?",
      "The print has %1 pages, more than %2. Print them all?",
      "L'impression compte %1 pages, plus de %2. Faut-il toutes les imprimer ?"}},
};

void setExtraTexts(int language)
{
    for (const TExtraText &t : kPrintPreviewTexts)
        SetRessourceString(QLatin1String(t.key), QString::fromUtf8(t.text[language]));
}

} // namespace

void applyPlannerLanguage(TPlannerLanguage language, const QLocale &system)
{
    QLocale::Language qtLanguage = QLocale::English;
    switch (language) {
    case TPlannerLanguage::German:
        CreateDefaultRessources_GER();
        setExtraTexts(0);
        qtLanguage = QLocale::German;
        break;
    case TPlannerLanguage::English:
        CreateDefaultRessources_ENG();
        setExtraTexts(1);
        break;
    case TPlannerLanguage::French:
        CreateDefaultRessources_FRA();
        setExtraTexts(2);
        // The library has no French texts for these two.
        SetRessourceString(QStringLiteral("pp_pp_PrintToFile"), QStringLiteral("Impression dans un fichier"));
        SetRessourceString(QStringLiteral("pp_pp_PrintToFile_Format"), QStringLiteral("Fichier d'impression"));
        qtLanguage = QLocale::French;
        break;
    }
    const QLocale dates = system.language() == qtLanguage ? system : QLocale(qtLanguage);
    TFormatSettings &settings = FormatSettings();
    const TFormatSettings chosen = TFormatSettings::FromLocale(dates);
    const QChar decimal = settings.DecimalSeparator;
    const QChar thousand = settings.ThousandSeparator;
    settings = chosen;
    settings.DecimalSeparator = decimal;
    settings.ThousandSeparator = thousand;
}
