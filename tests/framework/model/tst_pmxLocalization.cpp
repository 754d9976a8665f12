/*
 * Checks the table of user-interface texts that the German, English and French loaders fill and
 * that lookups read by key. The table is shared by the whole process, so the fixture empties it
 * around each test, and loops that try several languages empty it again between loads. One list of
 * languages holds the expected entry counts and sample texts for the tests that load each language
 * alone. The other tests compare key order between languages, load one language over another
 * without clearing, and write or look up single keys. Together they fix that a loader overwrites
 * the keys it sets, in place, and leaves other entries alone.
 */
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include "pmxLocalization.h"

namespace {

// Every test starts from the table as it is when the library is loaded.
class Localization : public ::testing::Test
{
protected:
    // Clearing first makes the exact entry counts hold whichever tests ran before; clearing again
    // in TearDown leaves no texts behind for other tests in the same process.
    void SetUp() override { ClearRessources(); }
    void TearDown() override { ClearRessources(); }
};

// Gives the names in table order, duplicates included, so comparing two results checks order as
// well as content.
QStringList keysInOrder()
{
    QStringList keys;
    for (const TLocalString &e : PMXRessources())
        keys << e.Name;
    return keys;
}

// The expected texts hold umlauts and accents, so they are decoded as UTF-8 explicitly. An empty
// literal gives an empty QString, which compares equal to a null one.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// One expected lookup. An empty text matches both a key stored with no text and a key that is
// absent, so such a sample cannot tell the two apart; the entry count does that.
struct Sample
{
    const char *key;
    const char *text;
};

struct Language
{
    const char *name;
    std::function<void()> load;
    // Entries expected after loading into an empty table. French has 138 because it leaves out two
    // of the 140 keys the others set.
    qsizetype keyCount;
    std::vector<Sample> samples;
};

const std::vector<Language> &languages()
{
    // Built on the first call and kept for the process, so the returned reference stays valid in
    // every test that loops over it.
    static const std::vector<Language> langs = {
        {"German", CreateDefaultRessources_GER, 140,
         {
             {"autonumbercolumn", "Nr."},
             {"insertnewpertbarmsg1", "Ziehen Sie mit der Maus ein Rechteck auf,"},
             {"insertnewpertbarmsg2", "um ein neues Objekt anzulegen."},
             {"df_calendarweekstring", "KW"},
             {"df_quarterlongstring", "Quartal"},
             {"df_fixedtaskbar", "fixiert"},
             {"pp_caption", "Druckvorschau"},
             {"pp_menu_close", "Schließen"},
             {"pp_hint_caption", "Überschrift"},
             {"pp_hint_footerheader", "Kopf- und Fußzeile"},
             {"pp_mi_days", "Tage(e)"},
             {"pp_mi_paperformat", "Seitengröße"},
             {"pp_ps_preview", "Vorschau"},
             {"pp_ps_additionaldays", "Zusätzliche Tage anzeigen"},
             {"pp_ps_Monochrome", "Schwarz-Weiß-Druck"},
             {"pp_ps_calendric_week", "Jede Kalenderwoche auf eine neue Seite drucken."},
             {"pp_bn_border_changecolor", "Farbe ändern"},
             {"pp_ht_pageof", "Seite # von #"},
             {"pp_sr_page", "Seite "},
             {"pp_of", "von"},
             {"pp_tl_pages", "Seiten"},
             {"pp_pp_PrintToFile", "Ausdruck in Datei"},
             {"pp_pp_PrintToFile_Format", "Drucker Datei"},
             {"pp_msg_noprinter_pre", "Der Zugriff auf den ausgewählten Drucker \""},
             {"pp_msg_noprinter_post",
              "\" ist nicht möglich.\r\n"
              "Bitte prüfen Sie, ob der Druckern angeschalten bzw. angeschlossen ist und ob Sie über "
              "die notwendigen Rechte verfügen,\r\n"
              "falls der Drucker an einem anderen Rechner installiert ist."},
             {"pp_msg_deleteprofile_post", "\" löschen?"},
             {"pp_msg_emptynewname", "Die Bezeichnung darf nicht leer sind."},
             {"pp_msg_alreadyexists", "Diese Bezeichnung ist bereits vorhanden."},
         }},
        {"English", CreateDefaultRessources_ENG, 140,
         {
             {"autonumbercolumn", "No"},
             {"insertnewpertbarmsg1", "Insert a new pert bar by dragging the mouse."},
             {"insertnewpertbarmsg2", ""},
             {"df_calendarweekstring", "CW"},
             {"df_monthweekstring", "W"},
             {"df_fixedtaskbar", "Fix"},
             {"pp_caption", "Printing preview"},
             {"pp_hint_footerheader", "Page footer and header"},
             {"pp_ps_headerfooter", "Page header and footer"},
             {"pp_ps_ganttchart", "Gantt chart options"},
             {"pp_ps_preview", "Preview"},
             {"pp_ps_caption_eachpage", "Each Page"},
             {"pp_ps_Monochrome", "Monochrom"},
             {"pp_bn_border_OpenImage", "Open Image"},
             {"pp_sr_page", "Page "},
             {"pp_tl_pages", "Pages:"},
             {"pp_pp_PrintToFile", "Print to file"},
             {"pp_pp_PrintToFile_Format", "Printer File"},
             {"pp_op_newprofile", "Create a new profile"},
             {"pp_msg_noprinter_pre", "There is no access to the printer device: \""},
             {"pp_msg_noprinter_post", "\" Please check the system device status."},
             {"pp_msg_deleteprofile_pre", "Do you want to delete the profile : \""},
             {"pp_msg_deleteprofile_post", "\" ?"},
             {"pp_msg_alreadyexists", "The profile does already exists."},
         }},
        {"French", CreateDefaultRessources_FRA, 138,
         {
             {"autonumbercolumn", "No"},
             {"insertnewpertbarmsg1", "Insérer une nouvelle barre en glissant la souris."},
             {"insertnewpertbarmsg2", ""},
             {"df_calendarweekstring", "S"},
             {"df_monthweekstring", "S"},
             {"df_quarterlongstring", "Trimestre"},
             {"df_quartershortstring", "T"},
             {"df_fixedtaskbar", "Fixe"},
             {"pp_caption", "Aperçu avant impression"},
             {"pp_menu_close", "Fermer"},
             {"pp_ps_preview", "Aperçu"},
             {"pp_ps_border_item3", "en mosaïque"},
             {"pp_ht_pageof", "Page # de #"},
             {"pp_sr_page", "Page "},
             {"pp_of", "de"},
             {"pp_bn_Cancel", "Annuler"},
             {"pp_op_copyof", "Copie de"},
             {"pp_msg_noprinter", "Aucune imprimante sélectionnée !"},
             {"pp_msg_deleteprofile_pre", "Voulez-vous supprimer le profil \""},
             {"pp_msg_deleteprofile_post", "\" ?"},
             // Not set by this loader: absent from an empty table.
             {"pp_pp_PrintToFile", ""},
             {"pp_pp_PrintToFile_Format", ""},
         }},
    };
    return langs;
}

// The table is cleared before each load because a loader replaces only its own keys. Without that,
// French loaded after English would show 140 entries instead of 138, and its two empty samples
// would find the English texts.
TEST_F(Localization, EachLoaderGivesItsTextsOnAnEmptyTable)
{
    for (const Language &lang : languages()) {
        ClearRessources();
        lang.load();
        // The language name is added to each failure message because all languages run through the
        // same lines.
        EXPECT_EQ(PMXRessources().size(), lang.keyCount) << lang.name;
        for (const Sample &s : lang.samples)
            EXPECT_EQ(GetRessourceValue(u8(s.key)), u8(s.text)) << lang.name << " " << s.key;
    }
}

// Walks the table itself rather than the samples, so a key that no sample mentions is checked too.
// The French loader's two absent keys do not appear here, since only stored entries are visited.
TEST_F(Localization, EveryKeyHasATextExceptTheSecondPertHint)
{
    for (const Language &lang : languages()) {
        ClearRessources();
        lang.load();
        for (const TLocalString &e : PMXRessources()) {
            // English and French have no second line for the new-node hint.
            const bool mayBeEmpty =
                e.Name == u"insertnewpertbarmsg2" && std::string_view(lang.name) != "German";
            // The language name is compared through string_view because comparing two char
            // pointers would compare addresses, not text. A German entry for this key must
            // therefore have text, while the other two languages may leave it empty.
            if (!mayBeEmpty) {
                EXPECT_FALSE(e.Value.isEmpty()) << lang.name << " " << e.Name.toStdString();
            }
        }
    }
}

// German serves as the reference list. Each loader runs on an empty table, since otherwise the
// order would be that of the language loaded first.
TEST_F(Localization, GermanAndEnglishSetTheSameKeysInTheSameOrderAndFrenchAllButTwo)
{
    CreateDefaultRessources_GER();
    const QStringList german = keysInOrder();
    ClearRessources();
    CreateDefaultRessources_ENG();
    const QStringList english = keysInOrder();
    ClearRessources();
    CreateDefaultRessources_FRA();
    const QStringList french = keysInOrder();

    EXPECT_EQ(german.size(), 140);
    // A set drops duplicates, so it has as many elements as the list only if every name is
    // different.
    EXPECT_EQ(QSet<QString>(german.begin(), german.end()).size(), 140); // no key held twice
    EXPECT_EQ(german, english);
    EXPECT_EQ(german.first(), u"autonumbercolumn");
    EXPECT_EQ(german.last(), u"pp_msg_alreadyexists");

    // Removing the two names keeps the rest in order, so the comparison requires French to follow
    // the German sequence as well as to have the same keys. One removal per name is enough because
    // the names were shown to be unique.
    QStringList expectedFrench = german;
    expectedFrench.removeOne(QStringLiteral("pp_pp_PrintToFile"));
    expectedFrench.removeOne(QStringLiteral("pp_pp_PrintToFile_Format"));
    EXPECT_EQ(french, expectedFrench);
}

// Deliberately does not clear between the two loads. French replaces 138 of the 140 entries, and
// the two it does not set keep the text of the language before it.
TEST_F(Localization, FrenchKeepsThePrintToFileTextsOfThePreviousLanguage)
{
    struct Case
    {
        const char *name;
        void (*before)();
        const char *printToFile;
        const char *printToFileFormat;
    };
    const Case cases[] = {
        {"after German", CreateDefaultRessources_GER, "Ausdruck in Datei", "Drucker Datei"},
        {"after English", CreateDefaultRessources_ENG, "Print to file", "Printer File"},
    };
    // Clearing at the start of each round keeps the German texts from hiding a gap in the English
    // ones.
    for (const Case &c : cases) {
        ClearRessources();
        c.before();
        CreateDefaultRessources_FRA();
        EXPECT_EQ(PMXRessources().size(), 140) << c.name;
        EXPECT_EQ(GetRessourceValue(QStringLiteral("pp_pp_PrintToFile")), u8(c.printToFile)) << c.name;
        EXPECT_EQ(GetRessourceValue(QStringLiteral("pp_pp_PrintToFile_Format")), u8(c.printToFileFormat))
            << c.name;
        // These two keys are set by French, so they show that the second load did replace texts:
        // after German, the preview text changes from "Vorschau" to "Aperçu".
        EXPECT_EQ(GetRessourceValue(QStringLiteral("pp_caption")), u8("Aperçu avant impression")) << c.name;
        EXPECT_EQ(GetRessourceValue(QStringLiteral("pp_ps_preview")), u8("Aperçu")) << c.name;
    }
}

// Passes through all three languages and back. The comparison goes by index, so it also proves
// that reloading updates entries where they stand instead of appending them.
TEST_F(Localization, SwitchingBackRestoresEveryTextAndKeepsForeignKeys)
{
    CreateDefaultRessources_GER();
    // A copy, so the later loads cannot change the reference values.
    const QList<TLocalString> german = PMXRessources();

    // A key that no loader sets. It is added after the 140 German ones, so it must stay last, at
    // index 140, through the later loads.
    SetRessourceString(QStringLiteral("app_own_key"), QStringLiteral("own"));
    CreateDefaultRessources_ENG();
    EXPECT_EQ(GetRessourceValue(QStringLiteral("pp_ps_preview")), u"Preview");
    CreateDefaultRessources_FRA();
    CreateDefaultRessources_GER();

    // Must stop the test on a mismatch, because the loop below indexes the live table by the size
    // of the copy. The extra one is the foreign key.
    ASSERT_EQ(PMXRessources().size(), german.size() + 1);
    for (qsizetype i = 0; i < german.size(); ++i) {
        EXPECT_EQ(PMXRessources().at(i).Name, german.at(i).Name) << i;
        EXPECT_EQ(PMXRessources().at(i).Value, german.at(i).Value) << german.at(i).Name.toStdString();
    }
    EXPECT_EQ(PMXRessources().last().Name, u"app_own_key");
    EXPECT_EQ(GetRessourceValue(QStringLiteral("app_own_key")), u"own");
}

// Works on an otherwise empty table so that positions can be checked exactly: "a" gets index 0,
// "b" index 1 and "A" index 2.
TEST_F(Localization, SetRessourceStringAppendsNewKeysAndUpdatesKnownOnes)
{
    SetRessourceString(QStringLiteral("a"), QStringLiteral("1"));
    SetRessourceString(QStringLiteral("b"), QStringLiteral("2"));
    ASSERT_EQ(PMXRessources().size(), 2);

    SetRessourceString(QStringLiteral("a"), QStringLiteral("3"));
    ASSERT_EQ(PMXRessources().size(), 2);
    EXPECT_EQ(PMXRessources().at(0).Name, u"a"); // keeps its first position
    EXPECT_EQ(PMXRessources().at(0).Value, u"3");
    EXPECT_EQ(GetRessourceValue(QStringLiteral("a")), u"3");

    SetRessourceString(QStringLiteral("A"), QStringLiteral("4")); // another key: case matters
    ASSERT_EQ(PMXRessources().size(), 3);
    EXPECT_EQ(PMXRessources().at(2).Name, u"A");
    EXPECT_EQ(GetRessourceValue(QStringLiteral("a")), u"3");

    // Setting a null text empties the entry but does not remove it. The lookup alone could not
    // show this, as an absent key gives an empty text too, so the size is checked as well.
    SetRessourceString(QStringLiteral("b"), QString());
    EXPECT_EQ(PMXRessources().size(), 3);
    EXPECT_TRUE(GetRessourceValue(QStringLiteral("b")).isEmpty());
}

// An absent key is answered with an empty text, not an error, so callers cannot learn from the
// lookup whether the key exists.
TEST_F(Localization, UnknownOrWronglyCasedKeysGiveAnEmptyText)
{
    EXPECT_TRUE(GetRessourceValue(QStringLiteral("pp_caption")).isEmpty()); // nothing loaded yet
    CreateDefaultRessources_GER();
    // Keys match exactly: other casing, a trailing blank and the empty key all miss.
    for (const char *key : {"no_such_key", "PP_CAPTION", "Pp_caption", "pp_caption ", ""})
        EXPECT_TRUE(GetRessourceValue(u8(key)).isEmpty()) << '"' << key << '"';
    EXPECT_EQ(GetRessourceValue(QStringLiteral("pp_caption")), u"Druckvorschau");
    EXPECT_EQ(PMXRessources().size(), 140); // lookups add nothing
}

} // namespace
