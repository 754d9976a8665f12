/*
 * Edits the published properties of an object in a sheet of type editors and turns the result into
 * an undoable operation. TPMXGanttObjectEditor::edit takes a snapshot, builds one type editor for
 * each property it can show, runs the sheet, stores the values, then lets Activate put the element
 * back, so the change takes effect when the returned operation is performed. The type editors
 * reach their controls through pmxEditorFactory, and without a factory they have none.
 * TPMXObjectEditor also passes the keys and focus exits of in-place controls to its controller,
 * and a registry maps element classes to editor classes.
 */
#include "pmxObjectEditor.h"

#include "Conversions.h"
#include "Dialogs.h"
#include "pmxFontDialog.h"

#include <algorithm>

using namespace tarveno;

// ---------------------------------------------------------------- snapshot operation

TPMXEditObjectOperation::TPMXEditObjectOperation(TPMXDocumentSetup *Document,
                                                 TPMXPublishedObject *Instance)
    : TPMXOperation(Document), CurrentObject(Instance)
{
    Q_ASSERT(Instance);
    // The "before" state is taken here, so the operation must be created before any property of
    // the instance is changed.
    OriginalObject = TPMXPropertySnapshot::Write(*Instance);
}

TPMXEditObjectOperation::~TPMXEditObjectOperation() = default;

// Ends the editing phase: keeps the edited state as ChangedObject and puts the original values
// back. The object looks untouched until perform() applies the change, so the first run and a redo
// take the same path.
void TPMXEditObjectOperation::Activate()
{
    ChangedObject = TPMXPropertySnapshot::Write(*CurrentObject);
    OriginalObject.Read(*CurrentObject);
}

bool TPMXEditObjectOperation::perform()
{
    // ChangedObject is empty until Activate has run, so an operation that was never activated
    // fails here and changes nothing.
    if (!ChangedObject)
        return false;
    if (changesNothing())
        return true;
    // The row order must be taken before the new values are applied: updateTreeRows may then move
    // rows, and undo puts this order back.
    FRowOrder = FDocument ? FDocument->rowOrder() : nullptr;
    ChangedObject->Read(*CurrentObject);
    if (FDocument)
        FDocument->updateTreeRows();
    return true;
}

// Reads the original values back, then the rows. It also serves before Activate, when
// TPMXGanttObjectEditor::edit backs out of a failed store: no row order was taken and
// ChangedObject is empty, so the rows are left alone.
bool TPMXEditObjectOperation::undo()
{
    if (changesNothing())
        return true;
    OriginalObject.Read(*CurrentObject);
    if (FRowOrder)
        FRowOrder->restore();
    else if (FDocument && ChangedObject)
        FDocument->updateTreeRows();
    // The saved order belongs to one perform; a redo takes a new one.
    FRowOrder.reset();
    return true;
}

// ---------------------------------------------------------------- type editors

TPMXTypeEditor::TPMXTypeEditor(TPMXPublishedObject *Instance, const QString &PropName)
    : FInstance(Instance), FPropName(PropName)
{
}

TPMXTypeEditor::~TPMXTypeEditor() = default;

bool TPMXTypeEditor::IsReadOnly() const
{
    // A missing instance or a property that is not found counts as read-only, so the Store methods
    // that test this leave it alone.
    const TPMXPropInfo *info = FInstance ? GetPropInfo(*FInstance, FPropName) : nullptr;
    return !info || info->IsReadOnly();
}

// PropName is copied from the caller, so it stays usable after Caller has been set to null.
EPMXTypeEditorException::EPMXTypeEditorException(const QString &Message, TPMXTypeEditor *Caller)
    : Exception(Message), Caller(Caller), PropName(Caller ? Caller->PropName() : QString())
{
}

TPMXStringEditor::TPMXStringEditor(TPMXPublishedObject *Instance, const QString &PropName)
    : TPMXStringEditor(Instance, PropName, true)
{
}

// Derived editors pass `load` false and call Load in their own constructors. A virtual call made
// here would reach TPMXStringEditor::Load, which reads the property as a string, whatever its real
// kind.
TPMXStringEditor::TPMXStringEditor(TPMXPublishedObject *Instance, const QString &PropName, bool load)
    : TPMXTypeEditor(Instance, PropName)
{
    // Without a factory FControl stays null: the text reads as empty, setEditText does nothing and
    // Store returns early, so that empty text is never written to the property.
    if (TPMXEditorFactory *factory = pmxEditorFactory()) {
        TPMXEditorRequest request;
        request.Kind = ekLine;
        request.Name = PropName;
        request.Frame = false;
        request.Editable = !IsReadOnly();
        FControl = factory->createEditor(request);
    }
    if (load)
        Load();
}

TPMXStringEditor::~TPMXStringEditor() = default;

QString TPMXStringEditor::editText() const
{
    return FControl ? FControl->value().Text : QString();
}

void TPMXStringEditor::setEditText(const QString &text)
{
    if (!FControl)
        return;
    TPMXEditorValue value;
    value.Text = text;
    FControl->setValue(value);
}

void TPMXStringEditor::Store()
{
    if (IsReadOnly() || !FControl)
        return;
    SetStrProp(*FInstance, FPropName, editText());
}

void TPMXStringEditor::Load()
{
    setEditText(GetStrProp(*FInstance, FPropName));
}

QString TPMXStringEditor::GetPropValue()
{
    return editText();
}

QWidget *TPMXStringEditor::GetControl()
{
    return FControl ? FControl->widget() : nullptr;
}

QLineEdit *TPMXStringEditor::Edit() const
{
    return FControl ? FControl->lineEdit() : nullptr;
}

TPMXIntegerEditor::TPMXIntegerEditor(TPMXPublishedObject *Instance, const QString &PropName)
    : TPMXStringEditor(Instance, PropName, false)
{
    Load();
}

void TPMXIntegerEditor::Store()
{
    if (IsReadOnly() || !FControl)
        return;
    const QString text = editText();
    bool ok = false;
    // Decimal text is read in 64 bits, so "3000000000", too large for an int, is accepted. "$1F"
    // fails here and goes to the int conversion below, which gives 31.
    qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok) {
        int small = 0; // "$" and "0x" hexadecimal too
        ok = TryStrToInt(text, small);
        value = small;
    }
    // Thrown before SetOrdProp, so this property keeps its value; undoing the ones stored earlier
    // is left to the edit method that runs the stores.
    if (!ok)
        throw EPMXTypeEditorException(QStringLiteral("Not a valid integer"), this);
    SetOrdProp(*FInstance, FPropName, value);
}

void TPMXIntegerEditor::Load()
{
    setEditText(QString::number(GetOrdProp(*FInstance, FPropName)));
}

TPMXFloatEditor::TPMXFloatEditor(TPMXPublishedObject *Instance, const QString &PropName)
    : TPMXStringEditor(Instance, PropName, false)
{
    Load();
}

void TPMXFloatEditor::Store()
{
    if (IsReadOnly() || !FControl)
        return;
    double value = 0.0;
    // Text that does not convert raises before the property is touched, as in the integer editor.
    if (!TryStrToFloat(editText(), value))
        throw EPMXTypeEditorException(QStringLiteral("Not a valid float"), this);
    SetFloatProp(*FInstance, FPropName, value);
}

void TPMXFloatEditor::Load()
{
    setEditText(FloatToStr(GetFloatProp(*FInstance, FPropName)));
}

namespace {

// The control of a property edited in a dialog of its own: the disabled
// text of the value and, when `button`, a "..." button beside it, in one
// panel named after the property; none without an editor factory.
std::unique_ptr<TPMXEditorControl> propertyValueControl(const QString &propName, bool button)
{
    TPMXEditorFactory *factory = pmxEditorFactory();
    if (!factory)
        return nullptr;
    TPMXEditorRequest request;
    request.Kind = ekPropertyValue;
    request.Name = propName;
    request.Frame = false;
    request.Button = button;
    return factory->createEditor(request);
}

} // namespace

// Shows the class name of the object the property holds. The "..." button appears only when that
// object is a TPMXGanttObject; a null object or one of another class gives a plain disabled text.
TPMXClassEditor::TPMXClassEditor(TPMXPublishedObject *Instance, const QString &PropName)
    : TPMXStringEditor(Instance, PropName, false)
{
    // Read first: a property that cannot be read raises before the panel
    // exists.
    TPMXPublishedObject *current = GetObjectProp(*FInstance, FPropName);
    // Sub-editor table: elements get a nested property sheet.
    if (dynamic_cast<TPMXGanttObject *>(current))
        ObjectEditor = std::make_unique<TPMXGanttObjectEditor>();
    FControl = propertyValueControl(PropName, ObjectEditor != nullptr);
    if (FControl && ObjectEditor)
        FControl->OnButtonClick = [this] { DoObjectEdit(); };
    Load();
}

TPMXClassEditor::~TPMXClassEditor() = default;

// Nothing to store: the text is only a class name, and changes to the nested object are held as an
// operation in FOperation.
void TPMXClassEditor::Store() {}

void TPMXClassEditor::Load()
{
    TPMXPublishedObject *obj = GetObjectProp(*FInstance, FPropName);
    setEditText(obj ? obj->ClassName() : QString());
}

QWidget *TPMXClassEditor::GetControl()
{
    return Panel();
}

// The nested editor takes its document from this controller, so it has to be set before the button
// is pressed.
void TPMXClassEditor::setNestedController(TPMXControllerIntf *controller)
{
    if (ObjectEditor)
        ObjectEditor->SetController(controller);
}

QWidget *TPMXClassEditor::Panel() const
{
    return FControl ? FControl->widget() : nullptr;
}

QPushButton *TPMXClassEditor::Button() const
{
    return FControl ? FControl->button() : nullptr;
}

void TPMXClassEditor::DoObjectEdit()
{
    // Each press drops the operation of the press before it. The earlier edit had already put its
    // values back, so the new sheet opens with the object's unedited values.
    FOperation.reset();
    if (!ObjectEditor)
        return;
    // This runs from a button callback, so errors of the nested edit, such as a value that does
    // not convert, are shown here and do not travel up through the event loop. FOperation then
    // stays empty.
    try {
        FOperation = ObjectEditor->edit(GetObjectProp(*FInstance, FPropName));
    } catch (const Exception &e) {
        ShowMessage(e.Message());
    } catch (const std::exception &e) {
        ShowMessage(QString::fromLocal8Bit(e.what()));
    }
}

TPMXFontEditor::TPMXFontEditor(TPMXPublishedObject *Instance, const QString &PropName)
    : TPMXStringEditor(Instance, PropName, false)
{
    // Read first: a property that cannot be read raises before the panel
    // exists.
    GetObjectProp(*FInstance, FPropName);
    FControl = propertyValueControl(PropName, !IsReadOnly());
    if (FControl && !IsReadOnly())
        FControl->OnButtonClick = [this] { DoFontEdit(); };
    Load();
}

TPMXFontEditor::~TPMXFontEditor() = default;

TPMXPublishedFont *TPMXFontEditor::publishedFont() const
{
    return dynamic_cast<TPMXPublishedFont *>(GetObjectProp(*FInstance, FPropName));
}

// Gives, for example, "Arial, 10, Bold, Italic"; the styles come in this fixed order.
QString TPMXFontEditor::describe(const TFont &font)
{
    QString text = QStringLiteral("%1, %2").arg(font.Name).arg(font.Size());
    if (font.Style.Contains(fsBold))
        text += QStringLiteral(", Bold");
    if (font.Style.Contains(fsItalic))
        text += QStringLiteral(", Italic");
    if (font.Style.Contains(fsUnderline))
        text += QStringLiteral(", Underline");
    return text;
}

// Writes only a font picked in the dialog: without a choice FChosen is empty and the published
// font is not assigned at all.
void TPMXFontEditor::Store()
{
    if (IsReadOnly() || !FChosen)
        return;
    if (TPMXPublishedFont *pub = publishedFont())
        pub->Assign(*FChosen);
}

void TPMXFontEditor::Load()
{
    TPMXPublishedFont *pub = publishedFont();
    const TFont *f = pub ? pub->font() : nullptr;
    setEditText(f ? describe(*f) : QString());
}

QWidget *TPMXFontEditor::GetControl()
{
    return Panel();
}

QWidget *TPMXFontEditor::Panel() const
{
    return FControl ? FControl->widget() : nullptr;
}

QPushButton *TPMXFontEditor::Button() const
{
    return FControl ? FControl->button() : nullptr;
}

void TPMXFontEditor::DoFontEdit()
{
    TPMXPublishedFont *pub = publishedFont();
    const TFont *current = pub ? pub->font() : nullptr;
    if (!current)
        return;
    // FChosen is a draft: a second press goes on from the last choice, while the published font
    // keeps its value until Store. Cancelling the sheet therefore needs no repair.
    TFont font = FChosen ? *FChosen : *current;
    if (!ExecuteFontDialog(font, Panel()))
        return;
    FChosen = font;
    setEditText(describe(font));
}

// ---------------------------------------------------------------- editors

TPMXObjectEditor::TPMXObjectEditor() = default;
TPMXObjectEditor::~TPMXObjectEditor()
{
    // The watch's callbacks hold a plain `this`, so it must be let go before the editor is gone.
    detachHandlers();
}

// Only takes the "before" snapshot and shows no dialog. Whoever calls it changes the object and
// then calls Activate; until then the operation's perform answers false.
std::unique_ptr<TPMXOperation> TPMXObjectEditor::edit(TPMXPublishedObject *obj)
{
    if (!obj)
        return nullptr;
    return std::make_unique<TPMXEditObjectOperation>(controllerDocument(), obj);
}

std::unique_ptr<TPMXOperation> TPMXObjectEditor::FinishEditing()
{
    return nullptr;
}

bool TPMXObjectEditor::IsModal()
{
    return true;
}

TPMXControllerIntf *TPMXObjectEditor::GetController()
{
    return FController;
}

void TPMXObjectEditor::SetController(TPMXControllerIntf *controller)
{
    FController = controller;
}

TPMXDocumentSetup *TPMXObjectEditor::controllerDocument()
{
    return FController ? FController->shownDocument() : nullptr;
}

// Prefers the element's own document when that has a data source, then the one the controller
// shows. Failing both, the element's own document is answered even without a data source, and it
// may be null.
TPMXDocumentSetup *TPMXObjectEditor::eventsDocument(TPMXGanttObject *element)
{
    TPMXDocumentSetup *doc = pmxDocumentOf(element);
    if (doc && doc->getDataSource())
        return doc;
    if (TPMXDocumentSetup *shown = FController ? FController->shownDocument() : nullptr)
        return shown;
    return doc;
}

// The controller may end this editor's life while it handles stopEditing,
// so the handlers keep the controller in a local and touch no member after
// the first Notify.

void TPMXObjectEditor::ControlKeyPress(QWidget *, QChar &Key)
{
    TPMXControllerIntf *controller = FController;
    if (!controller)
        return;
    const char16_t k = Key.unicode();
    // Escape (27) and Enter (13) both stop the editing; Enter then also leaves the cell in the
    // direction the Down key uses.
    if (k == 27 || k == 13) {
        controller->editorStopped();
        if (k == 13)
            controller->editorLeftCell(false);
    }
}

void TPMXObjectEditor::ControlExit(QWidget *Sender)
{
    TPMXControllerIntf *controller = FController;
    TPMXEditorFactory *factory = pmxEditorFactory();
    // A control that is already hidden does not report its exit, so hiding it as part of ending an
    // edit does not stop the editing again.
    if (controller && Sender && factory && factory->isVisible(Sender))
        controller->editorStopped();
}

void TPMXObjectEditor::ControlKeyDown(QWidget *, int &Key, TShiftState)
{
    TPMXControllerIntf *controller = FController;
    if (!controller)
        return;
    if (Key == VK_UP) {
        controller->editorStopped();
        controller->editorLeftCell(true);
    } else if (Key == VK_DOWN) {
        controller->editorStopped();
        controller->editorLeftCell(false);
    }
}

// Names the same two keys ControlKeyPress acts on; keep the two in step.
bool TPMXObjectEditor::consumesKey(QChar key) const
{
    return key == QChar(13) || key == QChar(27);
}

// Creates the watch on first use and shares it between all controls of this editor. The answer is
// null without a factory, and after detachHandlers the next call makes a new one.
TPMXEditorWatch *TPMXObjectEditor::editorWatch()
{
    if (!FWatch)
        if (TPMXEditorFactory *factory = pmxEditorFactory())
            FWatch = factory->createWatch({[this](QChar key) { return consumesKey(key); },
                                           [this](QWidget *sender, QChar &key) { ControlKeyPress(sender, key); },
                                           [this](QWidget *sender) { ControlExit(sender); }});
    return FWatch.get();
}

void TPMXObjectEditor::detachHandlers()
{
    // May run inside a handler: the watch lets its events finish.
    FWatch.reset();
}

void TPMXObjectEditor::installHandlers(QWidget *control)
{
    // A null control is skipped before any watch is created. The two flags select key presses and
    // focus exit, in that order.
    if (TPMXEditorWatch *watch = control ? editorWatch() : nullptr)
        watch->watch(control, true, true);
}

void TPMXObjectEditor::installKeyHandler(QWidget *control)
{
    if (TPMXEditorWatch *watch = control ? editorWatch() : nullptr)
        watch->watch(control, true, false);
}

void TPMXObjectEditor::installExitHandler(QWidget *control)
{
    if (TPMXEditorWatch *watch = control ? editorWatch() : nullptr)
        watch->watch(control, false, true);
}

namespace {
template <class T>
std::unique_ptr<TPMXTypeEditor> newTypeEditor(TPMXPublishedObject *Instance, const QString &PropName)
{
    return std::make_unique<T>(Instance, PropName);
}
} // namespace

TClassPMXTypeEditor TPMXObjectEditor::getTypeEditor(TTypeKind TypeKind)
{
    struct Row {
        TTypeKind kind;
        TClassPMXTypeEditor editor;
    };
    static const Row table[] = {
        {tkInteger, &newTypeEditor<TPMXIntegerEditor>},
        {tkFloat, &newTypeEditor<TPMXFloatEditor>},
        {tkString, &newTypeEditor<TPMXStringEditor>},
        {tkClass, &newTypeEditor<TPMXClassEditor>},
    };
    // The whole table is searched, so the last row of a kind would win. A kind without a row gives
    // null, and the sheet then leaves the property out.
    TClassPMXTypeEditor found = nullptr;
    for (const Row &row : table) {
        if (row.kind == TypeKind)
            found = row.editor;
    }
    return found;
}

TClassPMXTypeEditor TPMXObjectEditor::getTypeEditor(const TPMXPropInfo &prop)
{
    // Fonts are tkClass too, so they must be picked out before the table, which would give them
    // the general class editor.
    if (prop.Kind == tkClass)
        if (const TPMXClassInfo *cls = prop.PropClass(); cls && cls->InheritsFrom(TPMXPublishedFont::staticClassInfo()))
            return &newTypeEditor<TPMXFontEditor>;
    return getTypeEditor(prop.Kind);
}

std::unique_ptr<TPMXOperation> TPMXDummyEditor::edit(TPMXPublishedObject *)
{
    return nullptr;
}

bool TPMXDummyEditor::IsModal()
{
    return true;
}

// Answers null when there is no object or factory, or when the sheet is not closed with OK;
// nothing has been stored by then, and nested operations are dropped with their editors.
std::unique_ptr<TPMXOperation> TPMXGanttObjectEditor::edit(TPMXPublishedObject *obj)
{
    std::unique_ptr<TPMXOperation> snapshot = TPMXObjectEditor::edit(obj);
    if (!snapshot)
        return nullptr;
    // The cast holds because the base edit, called by name above, makes exactly this type.
    auto *edit = static_cast<TPMXEditObjectOperation *>(snapshot.get());

    TPMXTypeEditors editors;
    for (const TPMXPropInfo *prop : GetPropList(*obj)) {
        TClassPMXTypeEditor make = getTypeEditor(*prop);
        if (!make)
            continue;
        try {
            std::unique_ptr<TPMXTypeEditor> editor = make(obj, prop->Name);
            editor->setNestedController(GetController());
            editors.push_back(std::move(editor));
        } catch (const std::exception &) {
            // A property that cannot be shown is left out of the sheet.
        }
    }
    // The sheet gets plain pointers. `editors` is declared before it and so destroyed after it,
    // which keeps them valid for the sheet's whole life.
    std::vector<TPMXTypeEditor *> shown;
    for (const auto &e : editors)
        shown.push_back(e.get());

    // The sheet stays until the values are stored: the controls hold them.
    TPMXEditorFactory *factory = pmxEditorFactory();
    std::unique_ptr<TPMXPropertySheet> sheet = factory ? factory->createPropertySheet(shown) : nullptr;
    if (!sheet || sheet->execute() != mrOk)
        return nullptr;

    // A value that does not convert must not leave the values stored before
    // it changed without an undo entry: put the element back, then report.
    try {
        for (const auto &e : editors)
            e->Store();
    } catch (EPMXTypeEditorException &e) {
        edit->undo();
        e.Caller = nullptr; // the type editors are gone once this leaves edit
        throw;
    } catch (...) {
        edit->undo();
        throw;
    }
    // From here on the element has its old values again; the caller must perform the answer to
    // apply the new ones.
    edit->Activate();

    std::unique_ptr<TPMXOperation> answer = std::move(snapshot);
    for (const auto &e : editors) {
        std::unique_ptr<TPMXOperation> nested = e->takeNestedOperation();
        if (!nested)
            continue;
        // Joins the element's change and a nested one into a single undo step. With nested
        // operations A and B the result is ((element, A), B), so the element's own change is added
        // first.
        auto group = std::make_unique<TPMXMultipleOperations>(controllerDocument());
        group->addOperation(std::move(answer));
        group->addOperation(std::move(nested));
        answer = std::move(group);
    }
    return answer;
}

// ---------------------------------------------------------------- registry

TPMXEditorsRegistry::TPMXEditorsRegistry() = default;
TPMXEditorsRegistry::~TPMXEditorsRegistry() = default;

// Keeps one entry per class: registering a class again replaces its editor in place.
void TPMXEditorsRegistry::RegisterEditor(TClassPMXGanttObject ClassRef, TClassPMXObjectEditor EditorClass)
{
    for (auto &entry : Entries) {
        if (entry->ClassRef == ClassRef) {
            entry->EditorClass = EditorClass;
            return;
        }
    }
    auto entry = std::make_unique<TPMXEditorEntry>();
    entry->ClassRef = ClassRef;
    entry->EditorClass = EditorClass;
    Entries.push_back(std::move(entry));
}

void TPMXEditorsRegistry::UnregisterEditor(TClassPMXGanttObject ClassRef)
{
    auto it = std::find_if(Entries.begin(), Entries.end(),
                           [ClassRef](const auto &e) { return e->ClassRef == ClassRef; });
    if (it != Entries.end())
        Entries.erase(it);
}

// Matches the exact class and does not look at ancestors, so a derived element class needs its own
// entry; null means none is registered.
TClassPMXObjectEditor TPMXEditorsRegistry::GetEditorClass(TClassPMXGanttObject ClassRef) const
{
    for (const auto &entry : Entries) {
        if (entry->ClassRef == ClassRef)
            return entry->EditorClass;
    }
    return nullptr;
}

TPMXEditorsRegistry &EditorsRegistry()
{
    // Created on the first call, so other units may register editors from their static
    // initialisers in whatever order those run.
    static TPMXEditorsRegistry registry;
    return registry;
}

