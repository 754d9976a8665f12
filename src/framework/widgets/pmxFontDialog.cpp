/*
 * Asks the user for a font through one replaceable function shared by the whole process.
 * ExecuteFontDialog calls that function when one is installed; otherwise platformFontDialog copies
 * the font into a QFont, shows Qt's dialog and writes the confirmed choice back.
 */
#include "pmxFontDialog.h"

#include "Canvas.h"

#include <QFontDialog>

#include <algorithm>
#include <utility>

using namespace tarveno;

namespace {

TPMXFontDialog &fontDialog()
{
    static TPMXFontDialog dialog;
    return dialog;
}

bool platformFontDialog(TFont &font, QWidget *parent)
{
    QFont initial(font.Name);
    initial.setPointSize(std::max(1, font.Size()));
    initial.setBold(font.Style.Contains(fsBold));
    initial.setItalic(font.Style.Contains(fsItalic));
    initial.setUnderline(font.Style.Contains(fsUnderline));
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent);
    if (!ok)
        return false;
    font.Name = chosen.family();
    // QFont reports -1 here when its size was set in pixels; the font then keeps its old size.
    if (chosen.pointSize() > 0)
        font.SetSize(chosen.pointSize());
    font.Style.Set(fsBold, chosen.bold());
    font.Style.Set(fsItalic, chosen.italic());
    font.Style.Set(fsUnderline, chosen.underline());
    return true;
}

} // namespace

bool ExecuteFontDialog(TFont &font, QWidget *parent)
{
    if (const TPMXFontDialog &dialog = fontDialog())
        return dialog(font, parent);
    return platformFontDialog(font, parent);
}

TPMXFontDialog SetFontDialog(TPMXFontDialog dialog)
{
    return std::exchange(fontDialog(), std::move(dialog));
}
