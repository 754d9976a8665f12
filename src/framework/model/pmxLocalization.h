#pragma once

#include "tarveno_export.h"
// Process-wide table of user-visible texts, looked up by key.
//
// Texts are looked up at the moment they are shown, so loading another
// language takes effect at the next use. Keys are compared exactly (case
// matters). The table is never locked: loaders and SetRessourceString run on
// the user-interface thread, and readers on other threads (the print worker)
// rely on no writer running at the same time.

#include <QList>
#include <QString>

// One entry of the table of texts: a key and its text.
struct TARVENO_EXPORT TLocalString
{
    QString Name;  // the key
    QString Value; // the text
};

// The table: one entry per key, in the order in which the keys were first
// set. Empty until a loader or SetRessourceString fills it. The reference
// stays valid for the life of the process; writers may change its contents.
TARVENO_EXPORT const QList<TLocalString> &PMXRessources();

// Gives `key` the text `text`; appends a new entry when the key is not yet in
// the table, otherwise replaces the text in place (the entry keeps its
// position and the table does not grow).
TARVENO_EXPORT void SetRessourceString(const QString &key, const QString &text);

// The text of `key`; an empty text when the key was never set.
TARVENO_EXPORT QString GetRessourceValue(const QString &key);

// Each loader sets its language's texts with SetRessourceString, one key at a
// time in a fixed order, so keys it does not set keep whatever they held.
// German and English set the same 140 keys.
TARVENO_EXPORT void CreateDefaultRessources_GER();
TARVENO_EXPORT void CreateDefaultRessources_ENG();
// Sets 138 keys: "pp_pp_PrintToFile" and "pp_pp_PrintToFile_Format" have no
// French texts and keep those of the language loaded before (or stay absent).
TARVENO_EXPORT void CreateDefaultRessources_FRA();

// Empties the table, as it is when the library has just been loaded.
TARVENO_EXPORT void ClearRessources();
