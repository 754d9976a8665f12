#pragma once
// What the planner's command line means beyond parsing: the plan to load
// and the language of the library's texts and dates.

#include <QLocale>
#include <QString>

// A storage string as given ("file:///plans/a.ini", "default://"), or a
// plain file path, which becomes "file://" + its absolute path. An empty
// text stays empty (the built-in plan).
QString planStorageFromArgument(const QString &argument);

enum class TPlannerLanguage { German, English, French };

// "de", "en" or "fr" (any case); false for anything else.
bool parsePlannerLanguage(const QString &code, TPlannerLanguage &language);
// The language of `system` when it is German, English or French; else
// English.
TPlannerLanguage defaultPlannerLanguage(const QLocale &system);
// The language's code, "de", "en" or "fr".
QString plannerLanguageCode(TPlannerLanguage language);

// Loads the library's texts of `language` into the localization table (and
// the print preview's messages the library has in German only) and
// gives the date texts (day and month names, date and time formats) the
// conventions of `system` when it speaks that language, else those of the
// language's own default country. Number separators stay as they are: they
// decide how plan files write fractions.
//
// Every data source loads the German texts when it is made, so call this
// after making one and before it loads a plan (header cells of number
// columns take their title while loading).
void applyPlannerLanguage(TPlannerLanguage language, const QLocale &system);
