#pragma once

#include "tarveno_export.h"
// The object editor's property sheet on the widgets side: what the editor
// factory shows for TPMXGanttObjectEditor (pmxObjectEditor.h).

#include "Dialogs.h"
#include "pmxEditorFactory.h"
#include "pmxObjectEditorForm.h"

#include <memory>
#include <vector>

class QPainter;
class TPMXTypeEditor;

// Lays out and paints the property sheet for a list of type editors: a
// line of 16 pixels a property, its name on the left, its value on the
// right; the type editor's control of the highlighted line lies over its
// value. The sheet is made by CreateObjectEditorForm.
class TARVENO_EXPORT TPMXGanttObjectEditorDrawer : public TPMXPropertySheet {
public:
    static constexpr int LineHeight = 16;
    static constexpr int ControlHeight = 17;
    static constexpr int MinClientHeight = 100;
    static constexpr int MaxClientHeight = 400;

    // The type editors stay owned by the caller and must outlive the drawer.
    explicit TPMXGanttObjectEditorDrawer(const std::vector<TPMXTypeEditor *> &editors);
    // Frees the form (the type editors' controls go with it unless the type
    // editors were freed first).
    ~TPMXGanttObjectEditorDrawer() override;

    // Shows the form modally and answers its modal result.
    tarveno::TModalResult Draw();
    tarveno::TModalResult execute() override { return Draw(); }
    void HighlightEditor(int index);
    void MouseDown(TPMXPaintBox *Sender, int x, int y);
    void PaintNames(TPMXPaintBox *Sender, QPainter &painter);
    void PaintValues(TPMXPaintBox *Sender, QPainter &painter);

    std::unique_ptr<TPMXObjectEditorForm> Form;
    std::vector<TPMXTypeEditor *> TypeEditors;
    int LastSelected = -1;

private:
    void placeControl(int index);
};
