#include "pmxTreeButtonEditCell.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>


// ---------------------------------------------------------------------------
// TPMXTreeButtonEditCell

PMX_PUBLISHED(TPMXTreeButtonEditCell, TPMXTreeSimpleTextCell)

TPMXTreeButtonEditCell::TPMXTreeButtonEditCell() = default;
TPMXTreeButtonEditCell::~TPMXTreeButtonEditCell() = default;

std::unique_ptr<TPMXObjectEditorIntf> TPMXTreeButtonEditCell::DefaultEditor() const
{
    return std::make_unique<TPMXTreeButtonEditCellEditor>();
}

TClassPMXTreeCellType TPMXTreeButtonEditCell::DataTypeClass() const
{
    return pmxTreeCellTypeClass<TPMXTreeButtonEditCellType>();
}

QString TPMXTreeButtonEditCell::cellTypeID() const
{
    return QStringLiteral("Tree Button Edit Cell");
}

void TPMXTreeButtonEditCell::SetText(const QString &Value)
{
    TPMXTreeSimpleTextCell::SetText(Value);
    if (auto *type = dynamic_cast<TPMXTreeButtonEditCellType *>(FDataType))
        if (QLineEdit *edit = type->lineEdit())
            edit->setText(Value);
}

// ---------------------------------------------------------------------------
// TPMXTreeButtonEditCellType

PMX_PUBLISHED(TPMXTreeButtonEditCellType, TPMXTreeSimpleTextCellType)

TPMXTreeButtonEditCellType::TPMXTreeButtonEditCellType()
{
    // Without a QApplication (a plan loaded by a tool) there is no editor.
    if (!pmxWidgetsAvailable())
        return;
    auto *button = new QPushButton(QStringLiteral("..."));
    button->hide();
    FButton = button;
    auto *panel = new QWidget();
    panel->setAutoFillBackground(true);
    panel->hide();
    // The panel holds the line edit and the button from now on and frees
    // them with itself.
    QLineEdit *edit = lineEdit();
    releaseControl();
    if (edit) {
        edit->setParent(panel);
        edit->hide();
    }
    button->setParent(panel);
    setControl(panel);
}

TPMXTreeButtonEditCellType::~TPMXTreeButtonEditCellType() = default;

TClassPMXTreeCell TPMXTreeButtonEditCellType::TreeCellClass() const
{
    return pmxTreeCellClass<TPMXTreeButtonEditCell>();
}

QString TPMXTreeButtonEditCellType::typeTypeID() const
{
    return QStringLiteral("Button Edit Type");
}

QPushButton *TPMXTreeButtonEditCellType::Button() const
{
    return FButton.data();
}

QWidget *TPMXTreeButtonEditCellType::EditControl() const
{
    return lineEdit();
}

// ---------------------------------------------------------------------------
// TPMXTreeButtonEditCellEditor

TPMXTreeButtonEditCellEditor::~TPMXTreeButtonEditCellEditor()
{
    QObject::disconnect(FButtonConnection);
}

std::unique_ptr<TPMXOperation> TPMXTreeButtonEditCellEditor::edit(TPMXPublishedObject *obj)
{
    // The base step only: the line edit is filled below, inside the panel.
    std::unique_ptr<TPMXOperation> op = TPMXTreeCellEditor::edit(obj);
    if (!Cell || !Cell->Edited())
        return op;
    auto *type = dynamic_cast<TPMXTreeButtonEditCellType *>(Cell->DataType());
    QWidget *panel = type ? type->Control() : nullptr;
    QLineEdit *edit = type ? type->lineEdit() : nullptr;
    QPushButton *button = type ? type->Button() : nullptr;
    if (!panel || !edit || !button)
        return op;
    const int w = panel->width();
    const int h = panel->height();
    edit->setGeometry(0, 0, w - 20, h);
    button->setGeometry(w - 20, 0, 20, h);
    pmxApplyCellLook(panel, Cell);
    panel->show();
    installExitHandler(panel);

    edit->setParent(panel);
    installKeyHandler(edit);
    edit->setText(Cell->Text());
    pmxApplyCellLook(edit, Cell);
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    edit->setCursorPosition(int(edit->text().size()));

    button->setParent(panel);
    QObject::disconnect(FButtonConnection);
    FButtonConnection = QObject::connect(button, &QPushButton::clicked, button, [this, button] { ButtonClick(button); });
    button->show();
    return op;
}

void TPMXTreeButtonEditCellEditor::ButtonClick(QObject *)
{
    auto *cell = dynamic_cast<TPMXTreeButtonEditCell *>(Cell);
    if (!cell)
        return;
    auto *type = dynamic_cast<TPMXTreeButtonEditCellType *>(cell->DataType());
    if (TPMXDocumentSetup *doc = eventsDocument(cell))
        doc->events().treeCellButtonClicked(cell);
    if (type && type->OnClick)
        type->OnClick(cell);
    // As if the panel had been left: ends editing (and may free this
    // editor, so nothing follows).
    if (QWidget *panel = type ? type->Control() : nullptr)
        ControlExit(panel);
}

std::unique_ptr<TPMXOperation> TPMXTreeButtonEditCellEditor::FinishEditing()
{
    auto *type = Cell ? dynamic_cast<TPMXTreeButtonEditCellType *>(Cell->DataType()) : nullptr;
    std::unique_ptr<TPMXOperation> op = TPMXTreeSimpleTextCellEditor::FinishEditing();
    if (type) {
        if (QLineEdit *edit = type->lineEdit())
            edit->hide();
        if (QPushButton *button = type->Button())
            button->hide();
    }
    QObject::disconnect(FButtonConnection);
    return op;
}

// ---------------------------------------------------------------------------
// Persistence

std::unique_ptr<TPMXTreeCell> TPMXTreeButtonEditCellPersistence::newCell()
{
    return std::make_unique<TPMXTreeButtonEditCell>();
}

std::unique_ptr<TPMXGanttObject> TPMXTreeButtonEditCellTypePersistence::doLoad(const QString &, IPMXMedia &,
                                                                              TPMXEntityFactory &)
{
    return std::make_unique<TPMXTreeButtonEditCellType>();
}

PMX_DEFINE_PERSISTENCE(TPMXTreeButtonEditCellPersistence)
PMX_DEFINE_PERSISTENCE(TPMXTreeButtonEditCellTypePersistence)
