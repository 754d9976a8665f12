#pragma once

#include "tarveno_export.h"
// The editing controls of the widgets' editor factory, one class a kind
// (TPMXEditorKind, pmxEditorFactory.h). Each is made hidden and without
// parent; what a kind shows and gives back of a TPMXEditorValue:
//
//  * line (QLineEdit): the text; the caret goes after it.
//  * currency (QLineEdit with the request's input mask): fills the mask with
//    the digits, gives back the text shown, literals included.
//  * multi-line (QPlainTextEdit): the plain text; the caret goes to the end.
//  * spin (TpmxSpinEdit): the bounds first, then the number; gives back the
//    number within the bounds.
//  * combo, picture combo (QComboBox, never inserting a typed text): the
//    items (with their pictures), the chosen item and, when free text is
//    taken, the text; gives back the text shown (pmxComboText) and the
//    chosen item when that text is its caption.
//  * date-time (a panel with a date picker with a calendar popup, and a
//    time picker on its right half unless NoTime, each in the value's
//    format, "dd.mm.yyyy" and "hh:nn:ss" when it has none): the day and the
//    time of day. A panel narrower than the pickers need grows, within its
//    parent where it can, so that their whole texts show.
//  * button edit (a panel with a line edit and a 20-pixel "..." button at
//    its right edge, laid out when it shows): the text.
//  * property value (a panel named after the property, the disabled line
//    edit and a "..." button 15 pixels wide in a row): the text.
//  * check list (TPMXFilterCheckList): the items and their marks.
//
// A look given with a value goes on the control and, for the panels, on the
// parts that take the value.

#include "pmxWidgetEditors.h"

#include <memory>

class QComboBox;

// A new control of request.Kind (ekWidget: none).
// Not exported: for the library's own units.
std::unique_ptr<TPMXEditorControl> pmxCreateEditorControl(const TPMXEditorRequest &request);

// The text a combo box shows: the edit text when it is editable, else the
// current item's.
TARVENO_EXPORT QString pmxComboText(const QComboBox *combo);
