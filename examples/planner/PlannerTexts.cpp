/*
 * Holds the planner's own user interface texts in three languages and looks one up by key. The
 * table is constant and searched from its start, so its order is free and needs not follow the
 * enum. A new key needs an enumerator in the header and a row here.
 */
#include "PlannerTexts.h"

#include <iterator>

namespace {

// One row of the table. The rows are filled by position, so the three texts must stay in the order
// German, English, French; the compiler would not notice two of them exchanged.
struct TEntry {
    TPlannerText key;
    // Points to a string literal, which lives as long as the program, so nothing has to be freed.
    const char *de;
    const char *en;
    const char *fr;
};

// UTF-8.
const TEntry kTexts[] = {
    {TPlannerText::FileMenu, "&Datei", "&File", "&Fichier"},
    {TPlannerText::EditMenu, "&Bearbeiten", "&Edit", "&Édition"},
    {TPlannerText::ViewMenu, "&Ansicht", "&View", "&Affichage"},
    {TPlannerText::TimeUnitMenu, "&Zeiteinheit", "&Time unit", "&Unité de temps"},
    {TPlannerText::ToolBar, "Plan", "Plan", "Plan"},
    {TPlannerText::Open, "Ö&ffnen...", "&Open...", "&Ouvrir..."},
    {TPlannerText::Save, "&Speichern", "&Save", "&Enregistrer"},
    {TPlannerText::SaveAs, "Speichern &unter...", "Save &As...", "Enregistrer &sous..."},
    {TPlannerText::PrintPreview, "Druck&vorschau...", "Print pre&view...", "&Aperçu avant impression..."},
    {TPlannerText::PageSetup, "Seite ein&richten...", "Page set&up...", "&Mise en page..."},
    {TPlannerText::PrinterSetup, "D&ruckereinrichtung...", "P&rinter setup...", "&Configuration de l'imprimante..."},
    {TPlannerText::Print, "&Drucken...", "&Print...", "&Imprimer..."},
    {TPlannerText::Quit, "&Beenden", "&Quit", "&Quitter"},
    {TPlannerText::Undo, "&Rückgängig", "&Undo", "&Annuler"},
    {TPlannerText::Redo, "&Wiederholen", "&Redo", "&Rétablir"},
    {TPlannerText::ZoomIn, "Ver&größern", "Zoom &in", "Zoom &avant"},
    {TPlannerText::ZoomOut, "Ver&kleinern", "Zoom &out", "Zoom a&rrière"},
    {TPlannerText::TimeUnitTip, "Zeiteinheit der Spalten des Diagramms", "Time unit of the chart's columns",
     "Unité de temps des colonnes du diagramme"},
    {TPlannerText::Day, "Tag", "Day", "Jour"},
    {TPlannerText::Week, "Woche", "Week", "Semaine"},
    {TPlannerText::Month, "Monat", "Month", "Mois"},
    {TPlannerText::Quarter, "Quartal", "Quarter", "Trimestre"},
    {TPlannerText::AppendRow, "Zeile &anhängen", "&Append row", "&Ajouter une ligne"},
    {TPlannerText::InsertRow, "Zeile &einfügen", "&Insert row", "&Insérer une ligne"},
    {TPlannerText::InsertChildRow, "&Unterzeile einfügen", "Insert &child row", "Insérer une ligne &enfant"},
    {TPlannerText::IndentRow, "Zeile ein&rücken", "I&ndent row", "&Décaler la ligne à droite"},
    {TPlannerText::OutdentRow, "Zeile aus&rücken", "Ou&tdent row", "Décaler la ligne à &gauche"},
    {TPlannerText::GroupRows, "Zeilen &gruppieren", "&Group rows", "&Grouper les lignes"},
};

} // namespace

QString plannerText(TPlannerLanguage language, TPlannerText key)
{
    for (const TEntry &e : kTexts)
        if (e.key == key) {
            // Without a default label a compiler can warn when a new language has no case here.
            switch (language) {
            // The umlauts and accents take several bytes each in the table, so the conversion has
            // to be the UTF-8 one.
            case TPlannerLanguage::German: return QString::fromUtf8(e.de);
            case TPlannerLanguage::French: return QString::fromUtf8(e.fr);
            // Leaves the switch for the shared return below, which also serves a value outside the
            // enum.
            case TPlannerLanguage::English: break;
            }
            return QString::fromUtf8(e.en);
        }
    // A key without a row gives a null text, so a forgotten row shows as a menu item or button
    // without a label, not as an error.
    return QString();
}
