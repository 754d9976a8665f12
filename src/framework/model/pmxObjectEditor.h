#pragma once

#include "tarveno_export.h"
// Object editors: how the chart controls edit an element when the user asks.
// The element's class answers an editor (TPMXGanttObject::CreateEditor), the
// controller hands it the element, and the editor answers an undoable
// operation that the controller performs and records.
//
//  * TPMXObjectEditor: base of every editor, with the key and exit handlers
//    that in-place editors attach to their control.
//  * TPMXDummyEditor: edits nothing; every element's default editor.
//  * TPMXGanttObjectEditor: a modal property sheet of the element's
//    published properties (integer, float, string and class properties),
//    laid out and shown by the editor factory (pmxObjectEditorDrawer.h).
//  * TPMXEditObjectOperation: records an edit as snapshots of the element's
//    published state before and after.
//  * EditorsRegistry: the process-wide map from element classes to editors
//    that applications register their own editors in.
//
// Widget classes are only declared here: the controls are made by the
// editor factory (pmxEditorFactory.h), so that the entity model can include
// this header without the widget library.

#include "Canvas.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Keys.h"
#include "pmxEditorFactory.h"
#include "pmxGanttEntities.h"
#include "pmxPublished.h"
#include "pmxUndoRedoStack.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// ---------------------------------------------------------------------------
// The published state of one element before and after an edit. Create it
// before changing the element, change the element, then Activate: the
// element is put back as it was, and perform/undo switch between the two
// states any number of times. Holds a plain pointer to the element, which
// must outlive the operation (elements live as long as their plan).
//
// The tree rows show what was edited (a renamed task may sort elsewhere,
// a longer text may need a higher row): perform has the document update
// them (TPMXDocumentSetup::updateTreeRows, which sorts them again while a
// column sorts them), and undo puts sorted rows back where they stood
// before the perform (TPMXRowOrder).
class TARVENO_EXPORT TPMXEditObjectOperation : public TPMXOperation {
public:
    TPMXEditObjectOperation(TPMXDocumentSetup *Document, TPMXPublishedObject *Instance);
    ~TPMXEditObjectOperation() override;

    // Writes the state after the edit to ChangedObject, then undoes.
    void Activate();
    // Reads ChangedObject into the element; false before Activate (there is
    // no state to apply, and recording it would let undo overwrite later
    // changes). An edit that left the element as it was changes nothing
    // (true, the tree rows left alone).
    bool perform() override;
    // Reads OriginalObject into the element.
    bool undo() override;
    // Activated, with the state after the edit the same as before it: the
    // undo stack records no such edit.
    bool changesNothing() const override { return ChangedObject && *ChangedObject == OriginalObject; }

    bool isActivated() const { return ChangedObject.has_value(); }
    TPMXPublishedObject *Instance() const { return CurrentObject; }

    TPMXPropertySnapshot OriginalObject;
    std::optional<TPMXPropertySnapshot> ChangedObject;
    TPMXPublishedObject *CurrentObject = nullptr;

private:
    std::unique_ptr<TPMXRowOrder> FRowOrder;
};

// ---------------------------------------------------------------------------
// Type editors: edit one published property of one object through a control.

// The base of the type editors: edits one published property of one object
// through a control.
class TARVENO_EXPORT TPMXTypeEditor {
public:
    TPMXTypeEditor(TPMXPublishedObject *Instance, const QString &PropName);
    virtual ~TPMXTypeEditor();
    TPMXTypeEditor(const TPMXTypeEditor &) = delete;
    TPMXTypeEditor &operator=(const TPMXTypeEditor &) = delete;

    // Writes the control's text into the property. Raises
    // EPMXTypeEditorException for text the property cannot take; the
    // property is then unchanged. Does nothing for a read-only property or
    // without a control (no editor factory).
    virtual void Store() = 0;
    // Shows the property's value in the control.
    virtual void Load() = 0;
    // The text shown for the property.
    virtual QString GetPropValue() = 0;
    // The editing control (none without an editor factory). The type
    // editor owns it until it is given a parent widget; it is freed with
    // the type editor either way.
    virtual QWidget *GetControl() = 0;
    // An editor that opens a nested sheet on the object in its property (an
    // element's) has that sheet's editor work for `controller`, and hands
    // over the operation the sheet answered (none before, or after it was
    // taken). The base opens no sheet: it ignores the one and answers none.
    virtual void setNestedController(TPMXControllerIntf *controller) { (void)controller; }
    virtual std::unique_ptr<TPMXOperation> takeNestedOperation() { return nullptr; }

    QWidget *Control() { return GetControl(); }
    const QString &PropName() const { return FPropName; }
    TPMXPublishedObject *Instance() const { return FInstance; }
    QString PropValue() { return GetPropValue(); }
    // True when the property has no setter: its control does not take input.
    bool IsReadOnly() const;

protected:
    TPMXPublishedObject *FInstance;
    QString FPropName;
};

// Makes a type editor for (instance, property), loaded; raises when it
// cannot be made.
using TClassPMXTypeEditor = std::unique_ptr<TPMXTypeEditor> (*)(TPMXPublishedObject *Instance,
                                                               const QString &PropName);
using TPMXTypeEditors = std::vector<std::unique_ptr<TPMXTypeEditor>>;

// Invalid text for a property. `Caller` is the type editor while the sheet
// is open; TPMXGanttObjectEditor::edit frees its type editors before the
// exception leaves it and sets Caller to nullptr then (PropName tells which
// property it was).
class TARVENO_EXPORT EPMXTypeEditorException : public tarveno::Exception {
public:
    EPMXTypeEditorException(const QString &Message, TPMXTypeEditor *Caller);
    TPMXTypeEditor *Caller = nullptr;
    QString PropName;
};

// A string property in a line edit.
class TARVENO_EXPORT TPMXStringEditor : public TPMXTypeEditor {
public:
    TPMXStringEditor(TPMXPublishedObject *Instance, const QString &PropName);
    ~TPMXStringEditor() override;
    void Store() override;
    void Load() override;
    // The edit's text.
    QString GetPropValue() override;
    QWidget *GetControl() override;
    // The line edit (inside the panel of the kinds with a button).
    QLineEdit *Edit() const;

protected:
    // For derived kinds, which load in their own constructor.
    TPMXStringEditor(TPMXPublishedObject *Instance, const QString &PropName, bool load);
    // The text the control holds; empty without one.
    QString editText() const;
    void setEditText(const QString &text);
    // The control: a line edit named after the property, without frame,
    // read only for a read-only property; the kinds with a button replace
    // it with a property value control (none without an editor factory).
    std::unique_ptr<TPMXEditorControl> FControl;
};

// An integer property in decimal ("Not a valid integer").
class TARVENO_EXPORT TPMXIntegerEditor : public TPMXStringEditor {
public:
    TPMXIntegerEditor(TPMXPublishedObject *Instance, const QString &PropName);
    void Store() override;
    void Load() override;
};

// A float property as the float-to-text conversion writes it ("Not a valid
// float").
class TARVENO_EXPORT TPMXFloatEditor : public TPMXStringEditor {
public:
    TPMXFloatEditor(TPMXPublishedObject *Instance, const QString &PropName);
    void Store() override;
    void Load() override;
};

// An object property: its class name in a disabled edit, and for an element
// a "..." button that opens a nested property sheet on it.
class TARVENO_EXPORT TPMXClassEditor : public TPMXStringEditor {
public:
    TPMXClassEditor(TPMXPublishedObject *Instance, const QString &PropName);
    ~TPMXClassEditor() override;
    // Stores nothing: the nested sheet answers its own operation.
    void Store() override;
    // The class name of the object in the property (empty for none).
    void Load() override;
    QWidget *GetControl() override;

    // Frees the operation answered before, then lets the sub-editor edit the
    // object currently in the property and keeps its answer. An error of
    // the nested sheet is shown through the message seam (it must not cross
    // the button's event handler); the operation is then none.
    void DoObjectEdit();

    // The last operation the sub-editor answered; the class editor keeps
    // ownership.
    TPMXOperation *Operation() const { return FOperation.get(); }
    std::unique_ptr<TPMXOperation> takeOperation() { return std::move(FOperation); }
    // The sub-editor's controller, and takeOperation.
    void setNestedController(TPMXControllerIntf *controller) override;
    std::unique_ptr<TPMXOperation> takeNestedOperation() override { return takeOperation(); }

    // The sub-editor (a TPMXGanttObjectEditor for an element, else none).
    std::unique_ptr<TPMXObjectEditorIntf> ObjectEditor;
    // The panel of the disabled edit and, with a sub-editor, the "..."
    // button.
    QWidget *Panel() const;
    QPushButton *Button() const;

private:
    std::unique_ptr<TPMXOperation> FOperation;
};

// A font property (a TPMXPublishedFont sub-object): the font's face, size
// and styles in a disabled edit, and a "..." button that opens the font
// dialog (ExecuteFontDialog, pmxObjectEditorForm.h) on a copy of it. Store
// writes the font chosen there into the property's font; without a choice,
// or for a read-only property, it writes nothing.
class TARVENO_EXPORT TPMXFontEditor : public TPMXStringEditor {
public:
    TPMXFontEditor(TPMXPublishedObject *Instance, const QString &PropName);
    ~TPMXFontEditor() override;
    void Store() override;
    // The font as "Arial, 9" followed by ", Bold", ", Italic", ", Underline"
    // as it has them; empty for no font.
    void Load() override;
    QWidget *GetControl() override;

    // Opens the font dialog; a confirmed choice is shown and kept for Store.
    void DoFontEdit();
    // The font the dialog gave (none before a confirmed choice).
    const std::optional<tarveno::TFont> &Chosen() const { return FChosen; }
    static QString describe(const tarveno::TFont &font);

    // The panel of the disabled edit and, unless the property is read
    // only, the "..." button.
    QWidget *Panel() const;
    QPushButton *Button() const;

private:
    TPMXPublishedFont *publishedFont() const;
    std::optional<tarveno::TFont> FChosen;
};

// ---------------------------------------------------------------------------
// TPMXObjectEditor: base of every editor.

class TPMXObjectEditor;
// Makes a new editor of one class (the editor class's virtual constructor).
using TClassPMXObjectEditor = std::unique_ptr<TPMXObjectEditor> (*)();
template <class T>
std::unique_ptr<TPMXObjectEditor> pmxNewObjectEditor()
{
    return std::make_unique<T>();
}
// The class reference of editor class T, for RegisterEditor.
template <class T>
constexpr TClassPMXObjectEditor pmxEditorClass()
{
    return &pmxNewObjectEditor<T>;
}

class TARVENO_EXPORT TPMXObjectEditor : public TPMXObjectEditorIntf {
public:
    TPMXObjectEditor();
    ~TPMXObjectEditor() override;

    // A new TPMXEditObjectOperation for obj with the controller's data
    // source, not yet activated; none for no object.
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override;
    // None.
    std::unique_ptr<TPMXOperation> FinishEditing() override;
    // True.
    bool IsModal() override;
    TPMXControllerIntf *GetController() override;
    void SetController(TPMXControllerIntf *controller) override;
    TPMXControllerIntf *Controller() { return GetController(); }

    // Key handler for in-place controls: Esc (27) and Enter (13) notify
    // stopEditing; Enter then also treeCellExit (0, 0). Other keys pass.
    virtual void ControlKeyPress(QWidget *Sender, QChar &Key);
    // Exit handler for in-place controls: stopEditing when the control that
    // lost the focus is visible.
    virtual void ControlExit(QWidget *Sender);

    // Translates the control's Qt events into the key and exit handlers
    // (installKeyHandler and installExitHandler on the same control).
    void installHandlers(QWidget *control);
    // Key presses in `control` or a widget inside it: Enter/Return and Esc
    // go to ControlKeyPress as 13 and 27 and are consumed when consumesKey
    // says so; other keys go as their first character and are consumed when
    // the handler clears them.
    void installKeyHandler(QWidget *control);
    // The focus leaving `control` and the widgets inside it for a widget
    // outside (not for its own popup or another window) calls
    // ControlExit(control); moving between its children does not.
    void installExitHandler(QWidget *control);
    // The handlers need the editor factory, and are safe when the
    // controller frees the editor from inside them.
    // Up (38): stopEditing, then treeCellExit (1, 0); Down (40): stopEditing,
    // then treeCellExit (0, 0).
    void ControlKeyDown(QWidget *Sender, int &Key, tarveno::TShiftState Shift);

    // The type editor for a kind of property: tkInteger, tkFloat, tkString
    // and tkClass have one; every other kind answers none.
    static TClassPMXTypeEditor getTypeEditor(TTypeKind TypeKind);
    // The type editor the property sheet uses for `prop`: the font editor
    // for a font (a class property of class TPMXPublishedFont), else the one
    // of its kind.
    static TClassPMXTypeEditor getTypeEditor(const TPMXPropInfo &prop);

protected:
    // Whether the key filter swallows `key` after the handler: Enter and
    // Esc here (they end editing and must not reach the chart).
    virtual bool consumesKey(QChar key) const;
    // The watch that the handlers go through: the control's, made on first
    // use (none without an editor factory).
    TPMXEditorWatch *editorWatch();
    // The handlers stop answering the controls (the next edit installs its
    // own).
    void detachHandlers();
    // The document of the controller's data source, or none.
    TPMXDocumentSetup *controllerDocument();
    // The document of `element`, when a data source holds it; else the
    // document of the controller's data source; else none. Editors fire
    // the plan's events there.
    TPMXDocumentSetup *eventsDocument(TPMXGanttObject *element);
    TPMXControllerIntf *FController = nullptr;

private:
    std::unique_ptr<TPMXEditorWatch> FWatch;
};

// Edits nothing: edit answers none.
class TARVENO_EXPORT TPMXDummyEditor : public TPMXObjectEditor {
public:
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override;
    bool IsModal() override;
};

// The property sheet. edit shows the published properties of the element in
// a modal sheet (the editor factory's; none without one); OK stores every
// value and answers the edit as an operation (with the nested sheets'
// operations grouped after it), Cancel answers none. Invalid text in a value raises EPMXTypeEditorException out of edit;
// the element is then restored to its state before the edit and no
// operation is answered.
class TARVENO_EXPORT TPMXGanttObjectEditor : public TPMXObjectEditor {
public:
    std::unique_ptr<TPMXOperation> edit(TPMXPublishedObject *obj) override;
};

// ---------------------------------------------------------------------------
// The registry of element editors.

// An element class (its class information).
using TClassPMXGanttObject = const TPMXClassInfo *;

// One row of the editors registry: an element class and the editor class that
// edits it.
struct TARVENO_EXPORT TPMXEditorEntry {
    TClassPMXGanttObject ClassRef = nullptr;
    TClassPMXObjectEditor EditorClass = nullptr;
};

// The editors registry: which object editor edits an element of a class.
class TARVENO_EXPORT TPMXEditorsRegistry {
public:
    TPMXEditorsRegistry();
    ~TPMXEditorsRegistry();
    TPMXEditorsRegistry(const TPMXEditorsRegistry &) = delete;
    TPMXEditorsRegistry &operator=(const TPMXEditorsRegistry &) = delete;

    // Replaces the editor class of ClassRef's entry, or appends an entry.
    void RegisterEditor(TClassPMXGanttObject ClassRef, TClassPMXObjectEditor EditorClass);
    // Removes ClassRef's entry, if any.
    void UnregisterEditor(TClassPMXGanttObject ClassRef);
    // The editor class registered for exactly ClassRef (derived classes do
    // not inherit it), or none.
    TClassPMXObjectEditor GetEditorClass(TClassPMXGanttObject ClassRef) const;
    int count() const { return static_cast<int>(Entries.size()); }

private:
    std::vector<std::unique_ptr<TPMXEditorEntry>> Entries;
};

// The process-wide registry, empty at start; the library registers nothing.
// Used on the user-interface thread only.
TARVENO_EXPORT TPMXEditorsRegistry &EditorsRegistry();
