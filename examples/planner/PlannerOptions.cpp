/*
 * Translates command line values into a storage string and a language, and puts a language into
 * effect. Parsing, defaulting and naming are plain mappings on the language enum. Applying one
 * changes process-wide state, the library's text table and the global format settings, so the last
 * call wins for every user of them.
 */
#include "PlannerOptions.h"

#include "DateTime.h"
#include "pmxLocalization.h"

#include <QFileInfo>

using namespace tarveno;

QString planStorageFromArgument(const QString &argument)
{
    // Anything with "://" passes unchanged, whatever its protocol.
    if (argument.isEmpty() || argument.contains(QLatin1String("://")))
        return argument;
    return QStringLiteral("file://") + QFileInfo(argument).absoluteFilePath();
}

bool parsePlannerLanguage(const QString &code, TPlannerLanguage &language)
{
    // On an unknown code `language` keeps the value the caller gave it.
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
    // Looks at the language alone, so a Swiss German system also gives German.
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

void applyPlannerLanguage(TPlannerLanguage language, const QLocale &system)
{
    // English is the starting value, so its case below sets none.
    QLocale::Language qtLanguage = QLocale::English;
    switch (language) {
    case TPlannerLanguage::German:
        CreateDefaultRessources_GER();
        qtLanguage = QLocale::German;
        break;
    case TPlannerLanguage::English:
        CreateDefaultRessources_ENG();
        break;
    case TPlannerLanguage::French:
        CreateDefaultRessources_FRA();
        // The French table sets no print-to-file texts: it would keep those
        // of the language before.
        SetRessourceString(QStringLiteral("pp_pp_PrintToFile"), QStringLiteral("Impression dans un fichier"));
        SetRessourceString(QStringLiteral("pp_pp_PrintToFile_Format"), QStringLiteral("Fichier d'impression"));
        qtLanguage = QLocale::French;
        break;
    }
    // An Austrian system keeps its own date forms for German texts; for French texts it gets those
    // of QLocale(French).
    const QLocale dates = system.language() == qtLanguage ? system : QLocale(qtLanguage);
    TFormatSettings &settings = FormatSettings();
    const TFormatSettings chosen = TFormatSettings::FromLocale(dates);
    // `settings` refers to the global object, so the separators must be copied out before the
    // assignment replaces all of it.
    const QChar decimal = settings.DecimalSeparator;
    const QChar thousand = settings.ThousandSeparator;
    settings = chosen;
    settings.DecimalSeparator = decimal;
    settings.ThousandSeparator = thousand;
}
