#pragma once
// The planner's own texts (menus, toolbar, commands) in the language it was
// started with (--lang); the library's texts follow its localization table.

#include <QString>

#include "PlannerOptions.h"

enum class TPlannerText {
    FileMenu, EditMenu, ViewMenu, TimeUnitMenu, ToolBar,
    Open, Save, SaveAs, PrintPreview, PageSetup, PrinterSetup, Print, Quit,
    Undo, Redo, ZoomIn, ZoomOut, TimeUnitTip,
    Day, Week, Month, Quarter,
    AppendRow, InsertRow, InsertChildRow, IndentRow, OutdentRow, GroupRows,
};

// The text of `key` in `language`, with its menu accelerator (&).
QString plannerText(TPlannerLanguage language, TPlannerText key);
