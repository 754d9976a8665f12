#include "pmxObjectEditor.h"

#include "Conversions.h"
#include "Dialogs.h"
#include "pmxObjectEditorForm.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

// ---------------------------------------------------------------- snapshot operation

TPMXEditObjectOperation::TPMXEditObjectOperation(TPMXDocumentSetup *Document,
                                                 TPMXPublishedObject *Instance)
    : TPMXOperation(Document), CurrentObject(Instance)
{
    Q_ASSERT(Instance);
    OriginalObject = TPMXPropertySnapshot::Write(*Instance);
}

void TPMXEditObjectOperation::Activate()
{
    ChangedObject = TPMXPropertySnapshot::Write(*CurrentObject);
    undo();
}

bool TPMXEditObjectOperation::perform()
{
    if (!ChangedObject)
        return false;
    ChangedObject->Read(*CurrentObject);
    return true;
}

bool TPMXEditObjectOperation::undo()
{
    OriginalObject.Read(*CurrentObject);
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
    const TPMXPropInfo *info = FInstance ? GetPropInfo(*FInstance, FPropName) : nullptr;
    return !info || info->IsReadOnly();
}

EPMXTypeEditorException::EPMXTypeEditorException(const QString &Message, TPMXTypeEditor *Caller)
    : Exception(Message), Caller(Caller), PropName(Caller ? Caller->PropName() : QString())
{
}

TPMXStringEditor::TPMXStringEditor(TPMXPublishedObject *Instance, const QString &PropName)
    : TPMXStringEditor(Instance, PropName, true)
{
}

TPMXStringEditor::TPMXStringEditor(TPMXPublishedObject *Instance, const QString &PropName, bool load)
    : TPMXTypeEditor(Instance, PropName)
{
    FEdit = new QLineEdit;
    FEdit->setObjectName(PropName);
    FEdit->setFrame(false);
    FEdit->setReadOnly(IsReadOnly());
    if (load)
        Load();
}

TPMXStringEditor::~TPMXStringEditor()
{
    delete FEdit.data();
}

void TPMXStringEditor::Store()
{
    if (IsReadOnly())
        return;
    SetStrProp(*FInstance, FPropName, FEdit->text());
}

void TPMXStringEditor::Load()
{
    FEdit->setText(GetStrProp(*FInstance, FPropName));
}

QString TPMXStringEditor::GetPropValue()
{
    return FEdit ? FEdit->text() : QString();
}

QWidget *TPMXStringEditor::GetControl()
{
    return FEdit;
}

TPMXIntegerEditor::TPMXIntegerEditor(TPMXPublishedObject *Instance, const QString &PropName)
    : TPMXStringEditor(Instance, PropName, false)
{
    Load();
}

void TPMXIntegerEditor::Store()
{
    if (IsReadOnly())
        return;
    const QString text = FEdit->text();
    bool ok = false;
    qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok) {
        int small = 0; // "$" and "0x" hexadecimal too
        ok = TryStrToInt(text, small);
        value = small;
    }
    if (!ok)
        throw EPMXTypeEditorException(QStringLiteral("Not a valid integer"), this);
    SetOrdProp(*FInstance, FPropName, value);
}

void TPMXIntegerEditor::Load()
{
    FEdit->setText(QString::number(GetOrdProp(*FInstance, FPropName)));
}

TPMXFloatEditor::TPMXFloatEditor(TPMXPublishedObject *Instance, const QString &PropName)
    : TPMXStringEditor(Instance, PropName, false)
{
    Load();
}

void TPMXFloatEditor::Store()
{
    if (IsReadOnly())
        return;
    double value = 0.0;
    if (!TryStrToFloat(FEdit->text(), value))
        throw EPMXTypeEditorException(QStringLiteral("Not a valid float"), this);
    SetFloatProp(*FInstance, FPropName, value);
}

void TPMXFloatEditor::Load()
{
    FEdit->setText(FloatToStr(GetFloatProp(*FInstance, FPropName)));
}

namespace {

// The control of a property edited in a dialog of its own: the disabled
// text of the value and, when it can be edited, a "..." button beside it,
// in one panel named after the property. `button` nullptr: no button.
QWidget *panelOf(QLineEdit *edit, const QString &propName, QPointer<QPushButton> *button)
{
    auto *panel = new QWidget;
    panel->setObjectName(propName);
    edit->setObjectName(QString());
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit->setEnabled(false);
    layout->addWidget(edit, 1);
    if (button) {
        *button = new QPushButton(QStringLiteral("..."));
        (*button)->setFixedWidth(15);
        layout->addWidget(*button);
    }
    return panel;
}

} // namespace

TPMXClassEditor::TPMXClassEditor(TPMXPublishedObject *Instance, const QString &PropName)
    : TPMXStringEditor(Instance, PropName, false)
{
    // Read first: a property that cannot be read raises before the panel
    // exists.
    TPMXPublishedObject *current = GetObjectProp(*FInstance, FPropName);
    // Sub-editor table: elements get a nested property sheet.
    if (dynamic_cast<TPMXGanttObject *>(current))
        ObjectEditor = std::make_unique<TPMXGanttObjectEditor>();
    FPanel = panelOf(FEdit, PropName, ObjectEditor ? &FButton : nullptr);
    if (FButton)
        QObject::connect(FButton, &QPushButton::clicked, FPanel, [this] { DoObjectEdit(); });
    Load();
}

TPMXClassEditor::~TPMXClassEditor()
{
    delete FPanel.data(); // the edit and the button with it
}

void TPMXClassEditor::Store() {}

void TPMXClassEditor::Load()
{
    TPMXPublishedObject *obj = GetObjectProp(*FInstance, FPropName);
    FEdit->setText(obj ? obj->ClassName() : QString());
}

QWidget *TPMXClassEditor::GetControl()
{
    return FPanel;
}

void TPMXClassEditor::DoObjectEdit()
{
    FOperation.reset();
    if (!ObjectEditor)
        return;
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
    FPanel = panelOf(FEdit, PropName, IsReadOnly() ? nullptr : &FButton);
    if (FButton)
        QObject::connect(FButton, &QPushButton::clicked, FPanel, [this] { DoFontEdit(); });
    Load();
}

TPMXFontEditor::~TPMXFontEditor()
{
    delete FPanel.data(); // the edit and the button with it
}

TPMXPublishedFont *TPMXFontEditor::publishedFont() const
{
    return dynamic_cast<TPMXPublishedFont *>(GetObjectProp(*FInstance, FPropName));
}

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
    FEdit->setText(f ? describe(*f) : QString());
}

QWidget *TPMXFontEditor::GetControl()
{
    return FPanel;
}

void TPMXFontEditor::DoFontEdit()
{
    TPMXPublishedFont *pub = publishedFont();
    const TFont *current = pub ? pub->font() : nullptr;
    if (!current)
        return;
    TFont font = FChosen ? *FChosen : *current;
    if (!ExecuteFontDialog(font, FPanel))
        return;
    FChosen = font;
    FEdit->setText(describe(font));
}

// ---------------------------------------------------------------- editors

TPMXObjectEditor::TPMXObjectEditor() = default;
TPMXObjectEditor::~TPMXObjectEditor() = default;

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
    if (k == 27 || k == 13) {
        controller->editorStopped();
        if (k == 13)
            controller->editorLeftCell(false);
    }
}

void TPMXObjectEditor::ControlExit(QWidget *Sender)
{
    TPMXControllerIntf *controller = FController;
    if (controller && Sender && Sender->isVisible())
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
    TClassPMXTypeEditor found = nullptr;
    for (const Row &row : table) {
        if (row.kind == TypeKind)
            found = row.editor;
    }
    return found;
}

TClassPMXTypeEditor TPMXObjectEditor::getTypeEditor(const TPMXPropInfo &prop)
{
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

std::unique_ptr<TPMXOperation> TPMXGanttObjectEditor::edit(TPMXPublishedObject *obj)
{
    std::unique_ptr<TPMXOperation> snapshot = TPMXObjectEditor::edit(obj);
    if (!snapshot)
        return nullptr;
    auto *edit = static_cast<TPMXEditObjectOperation *>(snapshot.get());

    TPMXTypeEditors editors;
    for (const TPMXPropInfo *prop : GetPropList(*obj)) {
        TClassPMXTypeEditor make = getTypeEditor(*prop);
        if (!make)
            continue;
        try {
            std::unique_ptr<TPMXTypeEditor> editor = make(obj, prop->Name);
            if (auto *ce = dynamic_cast<TPMXClassEditor *>(editor.get()); ce && ce->ObjectEditor)
                ce->ObjectEditor->SetController(GetController());
            editors.push_back(std::move(editor));
        } catch (const std::exception &) {
            // A property that cannot be shown is left out of the sheet.
        }
    }
    std::vector<TPMXTypeEditor *> shown;
    for (const auto &e : editors)
        shown.push_back(e.get());

    // The sheet stays until the values are stored: the controls hold them.
    TPMXGanttObjectEditorDrawer drawer(shown);
    if (drawer.Draw() != mrOk)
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
    edit->Activate();

    std::unique_ptr<TPMXOperation> answer = std::move(snapshot);
    for (const auto &e : editors) {
        auto *ce = dynamic_cast<TPMXClassEditor *>(e.get());
        if (!ce || !ce->Operation())
            continue;
        auto group = std::make_unique<TPMXMultipleOperations>(controllerDocument());
        group->addOperation(std::move(answer));
        group->addOperation(ce->takeOperation());
        answer = std::move(group);
    }
    return answer;
}

// ---------------------------------------------------------------- property sheet

TPMXGanttObjectEditorDrawer::TPMXGanttObjectEditorDrawer(const std::vector<TPMXTypeEditor *> &editors)
    : Form(CreateObjectEditorForm()), TypeEditors(editors)
{
    QWidget *parent = Form->ControlParent();
    for (TPMXTypeEditor *e : TypeEditors) {
        QWidget *c = e->GetControl();
        c->setParent(parent);
        c->hide();
        c->setGeometry(0, 0, c->width(), ControlHeight);
    }
    const int boxHeight = LineHeight * static_cast<int>(TypeEditors.size());
    Form->SetBoxHeight(boxHeight);
    Form->resize(Form->width(), std::clamp(boxHeight, MinClientHeight, MaxClientHeight));

    Form->pbNames->OnPaint = [this](TPMXPaintBox *s, QPainter &p) { PaintNames(s, p); };
    Form->pbValues->OnPaint = [this](TPMXPaintBox *s, QPainter &p) { PaintValues(s, p); };
    Form->pbNames->OnMouseDown = [this](TPMXPaintBox *s, int x, int y) { MouseDown(s, x, y); };
    Form->pbValues->OnMouseDown = [this](TPMXPaintBox *s, int x, int y) { MouseDown(s, x, y); };
    Form->pbValues->OnResize = [this](TPMXPaintBox *) { placeControl(LastSelected); };
    HighlightEditor(0);
}

TPMXGanttObjectEditorDrawer::~TPMXGanttObjectEditorDrawer()
{
    // The boxes call back into this drawer; the form may outlive it only
    // inside this destructor.
    Form->pbNames->OnPaint = nullptr;
    Form->pbValues->OnPaint = nullptr;
    Form->pbNames->OnMouseDown = nullptr;
    Form->pbValues->OnMouseDown = nullptr;
    Form->pbValues->OnResize = nullptr;
}

TModalResult TPMXGanttObjectEditorDrawer::Draw()
{
    return Form->ShowModal();
}

void TPMXGanttObjectEditorDrawer::placeControl(int index)
{
    if (index < 0 || index >= static_cast<int>(TypeEditors.size()))
        return;
    QWidget *c = TypeEditors[static_cast<size_t>(index)]->GetControl();
    if (!c)
        return;
    const QRect box = Form->pbValues->geometry();
    QPoint topLeft = Form->pbValues->mapTo(Form->ControlParent(), QPoint(0, 0));
    c->setGeometry(topLeft.x(), topLeft.y() + index * LineHeight, box.width(), ControlHeight);
}

void TPMXGanttObjectEditorDrawer::HighlightEditor(int index)
{
    const int count = static_cast<int>(TypeEditors.size());
    if (LastSelected != index && LastSelected >= 0 && LastSelected < count) {
        if (QWidget *old = TypeEditors[static_cast<size_t>(LastSelected)]->GetControl())
            old->hide();
    }
    LastSelected = index;
    if (index < 0 || index >= count)
        return;
    QWidget *c = TypeEditors[static_cast<size_t>(index)]->GetControl();
    if (!c)
        return;
    placeControl(index);
    c->show();
    c->raise();
    c->setFocus(Qt::OtherFocusReason);
}

void TPMXGanttObjectEditorDrawer::MouseDown(TPMXPaintBox *, int, int y)
{
    if (y < 0)
        return;
    HighlightEditor(y / LineHeight);
}

namespace {
// The name or value lines of the sheet: each text in the rectangle from 1 to
// 15 of its 16-pixel line, with a dotted grey line just below it.
void paintLines(QPainter &painter, int width, const QStringList &texts)
{
    const int h = TPMXGanttObjectEditorDrawer::LineHeight;
    QPen dotted(QColor(0x80, 0x80, 0x80));
    dotted.setWidth(0);
    dotted.setDashPattern({3, 3});
    const QPen textPen(QColor(0, 0, 0));
    for (int i = 0; i < texts.size(); ++i) {
        const QRect r(0, i * h + 1, width, h - 2);
        painter.setPen(textPen);
        painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texts[i]);
        painter.setPen(dotted);
        const int y = r.y() + r.height() + 1;
        if (width > 0)
            painter.drawLine(0, y, width - 1, y);
    }
}
} // namespace

void TPMXGanttObjectEditorDrawer::PaintNames(TPMXPaintBox *Sender, QPainter &painter)
{
    QStringList names;
    for (TPMXTypeEditor *e : TypeEditors)
        names << e->PropName();
    paintLines(painter, Sender->width(), names);
}

void TPMXGanttObjectEditorDrawer::PaintValues(TPMXPaintBox *Sender, QPainter &painter)
{
    QStringList values;
    for (TPMXTypeEditor *e : TypeEditors)
        values << e->GetPropValue();
    paintLines(painter, Sender->width(), values);
    // Keep the highlighted control over its line (the box may have moved);
    // the focus is left where the user put it.
    if (LastSelected >= 0 && LastSelected < static_cast<int>(TypeEditors.size())) {
        placeControl(LastSelected);
        if (QWidget *c = TypeEditors[static_cast<size_t>(LastSelected)]->GetControl())
            c->show();
    }
}

// ---------------------------------------------------------------- registry

TPMXEditorsRegistry::TPMXEditorsRegistry() = default;
TPMXEditorsRegistry::~TPMXEditorsRegistry() = default;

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
    static TPMXEditorsRegistry registry;
    return registry;
}

