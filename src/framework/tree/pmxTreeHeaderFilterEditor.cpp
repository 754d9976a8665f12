/*
 * Opens a column's check list from its filter button and hides it again. The list is made on the
 * first opening and kept by the filter area, so later openings only place it, refill it and show
 * it. Filtering runs from the list's change handler, not from the end of editing.
 */
#include "pmxTreeHeaderFilterEditor.h"

using namespace tarveno;

std::unique_ptr<TPMXOperation> TPMXTreeHeaderFilterAreaEditor::edit(TPMXPublishedObject *obj)
{
    FTarget = dynamic_cast<TPMXTreeHeaderFilterArea *>(obj);
    if (!FTarget || !FTarget->target())
        return nullptr;
    FTarget->setVisibleState(3);
    TPMXEditorControl *list = FTarget->filterList();
    if (!list)
        if (TPMXEditorFactory *factory = pmxEditorFactory()) {
            FTarget->setFilterList(factory->createEditor(TPMXEditorRequest{ekCheckList}));
            list = FTarget->filterList();
            if (list) {
                TPMXTreeHeaderFilterArea *area = FTarget;
                // Set once, when the list is made; each change passes all the items and marks,
                // since the filter is rebuilt from the whole list.
                list->OnChange = [area, list] {
                    const TPMXEditorValue marks = list->value();
                    area->OnClickContent(marks.Items, marks.Checks);
                };
            }
        }
    if (!list)
        return nullptr;
    if (TPMXControllerIntf *c = GetController())
        if (QWidget *control = c->getControl())
            list->setParentWidget(control);
    const TRect B = FTarget->rect();
    const int w = FTarget->target()->getWidth();
    const int top = B.Top + 18;
    // With B.Left 200, B.Top 10 and a column width of 100, the list spans x 124 to 224 and starts
    // at y 28; its height is kept.
    list->setBounds(TRect{B.Left + 24 - w, top, B.Left + 24, top + list->bounds().Height()});
    TPMXEditorValue value;
    value.Items = FTarget->checkListItems();
    value.Checks = FTarget->initialChecks(value.Items);
    list->setValue(value);
    list->show();
    return nullptr;
}

std::unique_ptr<TPMXOperation> TPMXTreeHeaderFilterAreaEditor::FinishEditing()
{
    if (FTarget) {
        if (TPMXEditorControl *list = FTarget->filterList())
            list->hide();
        FTarget->setVisibleState(1);
    }
    return TPMXObjectEditor::FinishEditing();
}
