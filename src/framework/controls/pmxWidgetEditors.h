#pragma once

#include "tarveno_export.h"
// The widgets' editor factory (pmxEditorFactory.h): the editing controls of
// every kind as Qt widgets (pmxEditorControls.h), the watch that turns their
// key and focus events into an editor's handlers, and the property sheet.
//
// The chart controls install it when they are made (pmxInstallWidgetEditors);
// a program that edits without a chart control installs it itself.

#include "pmxEditorFactory.h"

#include <QPointer>
#include <QWidget>

#include <memory>

// The widgets' editor factory: makes the Qt control of every editing kind.
class TPMXWidgetEditorFactory : public TPMXEditorFactory {
public:
    // Every kind; none without a QApplication.
    std::unique_ptr<TPMXEditorControl> createEditor(const TPMXEditorRequest &request) override;
    std::unique_ptr<TPMXEditorControl> adoptEditor(QWidget *widget) override;
    std::unique_ptr<TPMXEditorWatch> createWatch(TPMXEditorHandlers handlers) override;
    bool isVisible(const QWidget *widget) const override;
    // TPMXGanttObjectEditorDrawer's sheet (pmxObjectEditorDrawer.h).
    std::unique_ptr<TPMXPropertySheet> createPropertySheet(const std::vector<TPMXTypeEditor *> &editors) override;
};

// The process's instance.
TARVENO_EXPORT TPMXEditorFactory &pmxWidgetEditors();
// Installs pmxWidgetEditors() unless a factory is installed already (a
// test's own stays).
TARVENO_EXPORT void pmxInstallWidgetEditors();

// ---------------------------------------------------------------------------
// A control on a widget of its own: placing, showing, hiding and the look
// are the widget's; it shows no value. Base of the kinds; frees the widget
// unless Qt freed it.
class TARVENO_EXPORT TPMXWidgetControl : public TPMXEditorControl {
public:
    TPMXWidgetControl(QWidget *widget, TPMXEditorKind kind);
    ~TPMXWidgetControl() override;

    TPMXEditorKind kind() const override { return FKind; }
    QWidget *widget() const override { return FWidget.data(); }
    QObject *object() const override { return FWidget.data(); }
    // The look only.
    void setValue(const TPMXEditorValue &value) override;
    TPMXEditorValue value() const override;
    void setParentWidget(QWidget *parent) override;
    void setBounds(const tarveno::TRect &bounds) override;
    tarveno::TRect bounds() const override;
    void show() override;
    void hide() override;
    bool isVisible() const override;
    bool isHidden() const override;
    void repaint() override;
    // The widget takes the focus.
    void focus() override;
    // Keys and exits on the widget.
    void watchWith(TPMXEditorWatch &watch) override;

protected:
    QPointer<QWidget> FWidget;
    TPMXEditorKind FKind;
};

// The look on `widget`: the palette's base (and window) in the colour, the
// font and the text in the font's colour.
TARVENO_EXPORT void pmxApplyEditorLook(QWidget *widget, const std::optional<TPMXEditorLook> &look);
