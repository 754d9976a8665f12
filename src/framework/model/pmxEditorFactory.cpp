/*
 * Gives the editing interfaces their destructors and defaults: a control that overrides none of
 * the optional methods has no typed parts, takes text in its whole widget and ignores setEditable
 * and selectItem. The factory in use is one plain pointer for the process, swapped here and never
 * freed.
 */
#include "pmxEditorFactory.h"

TPMXEditorWatch::~TPMXEditorWatch() = default;

TPMXEditorControl::~TPMXEditorControl() = default;

QWidget *TPMXEditorControl::textWidget() const
{
    return widget();
}

QLineEdit *TPMXEditorControl::lineEdit() const
{
    return nullptr;
}

QPlainTextEdit *TPMXEditorControl::plainTextEdit() const
{
    return nullptr;
}

QComboBox *TPMXEditorControl::comboBox() const
{
    return nullptr;
}

QDateTimeEdit *TPMXEditorControl::dateEdit() const
{
    return nullptr;
}

QDateTimeEdit *TPMXEditorControl::timeEdit() const
{
    return nullptr;
}

TpmxSpinEdit *TPMXEditorControl::spinEdit() const
{
    return nullptr;
}

QPushButton *TPMXEditorControl::button() const
{
    return nullptr;
}

void TPMXEditorControl::setEditable(bool) {}

void TPMXEditorControl::selectItem(int) {}

TPMXPropertySheet::~TPMXPropertySheet() = default;

TPMXEditorFactory::~TPMXEditorFactory() = default;

namespace {
TPMXEditorFactory *installedFactory = nullptr;
} // namespace

TPMXEditorFactory *pmxEditorFactory()
{
    return installedFactory;
}

TPMXEditorFactory *pmxSetEditorFactory(TPMXEditorFactory *factory)
{
    // Read before it is overwritten, so that the caller can put the earlier factory back with a
    // second call.
    TPMXEditorFactory *before = installedFactory;
    installedFactory = factory;
    return before;
}
