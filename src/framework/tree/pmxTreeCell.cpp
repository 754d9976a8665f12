/*
 * Implements the cells of a tree grid: a cell's settings and text layout, its painting, its
 * storage and its in-place editing. Painting and editing meet in the control area: a paint records
 * which part of the cell showed, and the editor later lays the column's shared control there. Text
 * layout depends on an arranger and the settings view it reads, built at once for a cell made at
 * run time but by default only on demand for a loaded one. An edit spans two calls, edit and
 * FinishEditing, with the pending undo operation held by the editor in between.
 */
#include "pmxTreeCell.h"

#include <algorithm>

#include "pmxGanttBar.h"
#include "pmxGanttRow.h"
#include "pmxPertBar.h"
#include "pmxPertBarSection.h"
#include "pmxUndoRedoStack.h"
#include "pmxTextArranger.h"
#include "pmxTextSettings.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"
#include "pmxTreeNode.h"
#include "pmxTreeRow.h"
#include "pmxVisualContext.h"

using namespace tarveno;

namespace {

TPMXDataSource *dataSourceOfDoc(TPMXDocumentSetup *doc)
{
    return doc ? doc->getDataSource() : nullptr;
}

} // namespace

TPMXDataSource *pmxDataSourceOfElement(const TPMXGanttObject *obj)
{
    return dataSourceOfDoc(pmxTopDocument(obj));
}

bool pmxCellCornerVisible(const TRect &r, const TRect &area)
{
    // PtInRect counts the left and top edges as inside but not the right and bottom ones. For an
    // area of (0, 0, 100, 100), a cell at (100, 0, 150, 20) is out, while one at (-50, 0, 0, 20)
    // is in, because its right edge at 0 touches the area's left edge.
    return PtInRect(area, TPoint{r.Right, r.Bottom}) || PtInRect(area, TPoint{r.Left, r.Top}) ||
           PtInRect(area, TPoint{r.Left, r.Bottom}) || PtInRect(area, TPoint{r.Right, r.Top});
}

// ---------------------------------------------------------------------------
// TPMXTreeCellType

PMX_PUBLISHED(TPMXTreeCellType, TPMXGanttObject,
              pmxProperty("ReadOnly", &TPMXTreeCellType::ReadOnly, &TPMXTreeCellType::setReadOnly))

TPMXTreeCellType::TPMXTreeCellType() = default;

TPMXTreeCellType::~TPMXTreeCellType() = default;

TClassPMXTreeCell TPMXTreeCellType::TreeCellClass() const
{
    return pmxTreeCellClass<TPMXTreeCell>();
}

bool TPMXTreeCellType::canSort() const
{
    return false;
}

QWidget *TPMXTreeCellType::Control() const
{
    // Goes through editorControl, so merely asking for the widget can create it. Code that must
    // not create one uses existingControl.
    TPMXEditorControl *control = editorControl();
    return control ? control->widget() : nullptr;
}

TPMXEditorControl *TPMXTreeCellType::editorControl() const
{
    // Made once: a control that Qt freed with the chart control is not made
    // again.
    if (!FControl)
        if (TPMXEditorFactory *factory = pmxEditorFactory())
            FControl = createControl(*factory);
    // With no factory, or a kind whose createControl answers none, FControl stays empty and the
    // next call tries again.
    return FControl.get();
}

std::unique_ptr<TPMXEditorControl> TPMXTreeCellType::createControl(TPMXEditorFactory &) const
{
    return nullptr;
}

void TPMXTreeCellType::setControl(QWidget *control)
{
    // Adopting the widget that is already held would replace its holder, and the type frees the
    // control it held before.
    if (FControl && FControl->widget() == control)
        return;
    TPMXEditorFactory *factory = pmxEditorFactory();
    // A null widget or an absent factory also ends here: the assignment drops whatever control was
    // held before.
    FControl = factory && control ? factory->adoptEditor(control) : nullptr;
}

std::optional<TPMXEditorLook> pmxCellLook(const TPMXTreeCell *cell)
{
    TPMXTreeRowSettings *rs = cell ? cell->RowSettings() : nullptr;
    if (!rs)
        return std::nullopt;
    TPMXEditorLook look;
    look.Color = rs->Color();
    // A row without a font still gives a look: its colour is set and Font keeps its default.
    if (TFont *f = rs->Font())
        look.Font = *f;
    return look;
}

// ---------------------------------------------------------------------------
// TPMXTreeCell

PMX_PUBLISHED(TPMXTreeCell, TPMXCell,
              pmxProperty("DataType", &TPMXTreeCell::DataType),
              pmxProperty("RowSettings", &TPMXTreeCell::RowSettings),
              pmxProperty("ColSettings", &TPMXTreeCell::ColSettings),
              pmxProperty("ColumnIndex", &TPMXTreeCell::GetColumnIndex),
              pmxProperty("Focused", &TPMXTreeCell::Focused, &TPMXTreeCell::FocusCell),
              pmxProperty("WordWrap", &TPMXTreeCell::WordWrap, &TPMXTreeCell::setWordWrap))

std::unique_ptr<TPMXDrawer> TPMXTreeCell::newDrawer(TPMXViewType view) const
{
    auto *self = const_cast<TPMXTreeCell *>(this);
    // A tree cell has no drawing in the PERT view, so that view gets no drawer; other view types
    // share the one kind.
    if (view == vtPertGraph)
        return nullptr;
    return std::make_unique<TPMXTreeCellDrawer>(self);
}

TPMXTreeCell::TPMXTreeCell()
{
    setDrawerWhenWanted(vtGanttGraph);
    FFocused = false;
    FWordWrap = true;
}

TPMXTreeCell::~TPMXTreeCell()
{
    // The arranger reads the text settings view: let it go first.
    FTextArranger.reset();
}

std::unique_ptr<TPMXTreeCell> TPMXTreeCell::Create(TClassPMXTreeCell cls, TPMXTreeRowSettings *rowSettings,
                                                   TPMXTreeColSettings *colSettings, TPMXTreeCellType *dataType,
                                                   TPMXGanttObject *parent)
{
    // The class functions take no arguments, so the cell is built bare and wired up by Init. A
    // null class gives a plain tree cell.
    std::unique_ptr<TPMXTreeCell> cell = cls ? cls() : std::make_unique<TPMXTreeCell>();
    cell->Init(rowSettings, colSettings, dataType, parent);
    return cell;
}

void TPMXTreeCell::Init(TPMXTreeRowSettings *rowSettings, TPMXTreeColSettings *colSettings,
                        TPMXTreeCellType *dataType, TPMXGanttObject *parent)
{
    setPersistence(std::make_unique<TPMXTreeCellPersistence>());
    FOwnRowSettings = std::make_unique<TPMXTreeRowSettings>();
    FOwnRowSettings->setParent(this);
    FOwnRowSettings->Assign(rowSettings);
    // Assign leaves the group colour out; without it a new group row's cells
    // would be painted black.
    if (rowSettings)
        FOwnRowSettings->setGroupColor(rowSettings->groupColor());
    FRowSettings = FOwnRowSettings.get();
    FOwnColSettings = std::make_unique<TPMXTreeColSettings>();
    FOwnColSettings->setParent(this);
    FOwnColSettings->Assign(colSettings);
    FColSettings = FOwnColSettings.get();
    FDataType = dataType;
    FParent = parent;
    // Passes the given settings on, not the copies made above. They are read by the arranger's
    // view, so they have to stay alive as long as it does.
    buildArranger(rowSettings, colSettings);
}

void TPMXTreeCell::setLoadedParts(TPMXTreeRowSettings *rowSettings, TPMXTreeColSettings *colSettings,
                                  TPMXTreeCellType *dataType)
{
    // Only the pointers change: copies made by Init stay owned, and the current arranger keeps
    // reading what it was built on. Follow this with buildArranger or buildArrangerWhenWanted, as
    // doLoad does.
    FRowSettings = rowSettings;
    FColSettings = colSettings;
    FDataType = dataType;
}

void TPMXTreeCell::buildArranger(TPMXTreeRowSettings *rowSettings, TPMXTreeColSettings *colSettings)
{
    // The old arranger must not outlive the view it reads.
    auto view = std::make_unique<TPMXTreeTextSettings>(rowSettings, colSettings);
    auto arranger = std::make_unique<TPMXTextArranger>(view.get());
    // The old view is parked in a local, so it is still alive while SetTextArranger replaces the
    // arranger that reads it. It is freed when this method returns.
    std::unique_ptr<TPMXTreeTextSettings> old = std::move(FTextSettings);
    FTextSettings = std::move(view);
    SetTextArranger(std::move(arranger));
}

void TPMXTreeCell::buildArrangerWhenWanted()
{
    FArrangerDue = true;
}

void TPMXTreeCell::arrangerWanted() const
{
    if (!FArrangerDue)
        return;
    // Made as the loader would have made it; the cell is the same cell.
    auto *self = const_cast<TPMXTreeCell *>(this);
    // Uses the settings held now, at the first request, not those held when the build was put off.
    // The due flag is cleared on the way, in SetTextArranger, so later requests return early.
    self->buildArranger(FRowSettings, FColSettings);
}

void TPMXTreeCell::SetTextArranger(std::unique_ptr<TPMXTextArranger> Value)
{
    // Cancels a build that is still pending. Otherwise the next request would replace the arranger
    // given here.
    FArrangerDue = false;
    TPMXCell::SetTextArranger(std::move(Value));
}

TClassPMXTreeCellType TPMXTreeCell::DataTypeClass() const
{
    return pmxTreeCellTypeClass<TPMXTreeCellType>();
}

bool TPMXTreeCell::lessThan(TPMXTreeCell *)
{
    return false;
}

const TPMXClassInfo *TPMXTreeCell::sortKind() const
{
    return &getClassInfo();
}

TPMXTreeRow *TPMXTreeCell::row() const
{
    return dynamic_cast<TPMXTreeRow *>(FParent);
}

TPMXTreeGrid *TPMXTreeCell::tree() const
{
    TPMXDocumentSetup *doc = pmxTopDocument(this);
    return doc ? doc->GetTree() : nullptr;
}

void TPMXTreeCell::FocusCell(bool value)
{
    // Stored before the grid is told, so Focused already answers true during noteCellFocused.
    // Clearing the mark tells the grid nothing.
    FFocused = value;
    if (value)
        if (TPMXTreeGrid *g = tree())
            g->noteCellFocused(this);
}

int TPMXTreeCell::GetColumnIndex() const
{
    TPMXTreeRow *r = row();
    return r ? r->getCellIndex(this) : -1;
}

int TPMXTreeCell::fitHeight()
{
    // Asking through TextArranger() makes an arranger that is still due. Only after that may
    // FTextArranger be used directly, as below.
    if (!TextArranger())
        return 0;
    PMX_TREE_ASSERT(row() != nullptr, "pmxTreeCell");
    int width = 0;
    if (TPMXTreeGrid *g = tree())
        if (TPMXTreeHeader *h = g->header())
            width = h->getCellWidth(GetColumnIndex());
    // The wrap comes first because fitHeight takes no width and reports on the text last wrapped.
    // The "A" gives an empty cell the height of a line of text. Wrapping is on here whatever
    // WordWrap says, unlike in Draw.
    FTextArranger->wordWrapText(FText.isEmpty() ? QStringLiteral("A") : FText, width, true);
    return FTextArranger->fitHeight();
}

int TPMXTreeCell::getMaxWidth()
{
    if (!TextArranger())
        return 0;
    PMX_TREE_ASSERT(row() != nullptr, "pmxTreeCell");
    if (FText.isEmpty())
        return 10;
    QString longest;
    for (QString line : FText.split(QStringLiteral("\r\n"))) {
        // A lone LF does not split a line: "ab\ncd" counts as one line of four characters.
        line.remove(QLatin1Char('\n'));
        // Length is counted in characters and the first of equals wins: of "ab", "abcd" and
        // "wxyz", only "abcd" is measured.
        if (line.size() > longest.size())
            longest = line;
    }
    return FTextArranger->getTextWidth(longest);
}

void TPMXTreeCell::saveCommon(const QString &typeID, const QString &objID, IPMXMedia &ds,
                              TPMXEntityFactory &factory)
{
    // The key names written here are the ones doLoad and its children look up, so a renamed key
    // has to change on both sides.
    ds.setStrProperty(objID, QStringLiteral("typeID"), typeID);
    if (FRowSettings) {
        const QString id = FRowSettings->getUID();
        ds.setStrProperty(objID, QStringLiteral("rowSettings"), id);
        factory.saveObject(id, ds, FRowSettings);
    }
    if (FColSettings) {
        const QString id = FColSettings->getUID();
        ds.setStrProperty(objID, QStringLiteral("colSettings"), id);
        factory.saveObject(id, ds, FColSettings);
    }
    const QString typeId = FDataType ? FDataType->getUID() : QString();
    ds.setStrProperty(objID, QStringLiteral("dataType"), typeId);
    if (FDataType)
        factory.saveObject(typeId, ds, FDataType);
}

void TPMXTreeCell::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    // The base kind writes its common keys so that it loads again (a cell
    // that wrote nothing would come back as an unknown type id).
    saveCommon(TPMXTreeCellPersistence::typeId(), objID, ds, factory);
}

// ---------------------------------------------------------------------------
// TPMXTreeCellDrawer

TPMXTreeCellDrawer::TPMXTreeCellDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

bool TPMXTreeCellDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXTreeCell *c = element();
    TRect R = getLayout();
    if (!c || !pmxCellCornerVisible(R, vc.getVisibleArea()))
        return true;
    TPMXTreeRow *row = c->row();
    TPMXTreeGrid *grid = c->tree();

    bool UserDraw = false;
    // The application is asked before anything is painted. If it sets UserDraw, the fill, grid
    // lines and text below are all skipped, but the control area is still handled.
    if (TPMXDocumentSetup *doc = pmxTopDocument(c))
        doc->events().drawCell(row ? row->rowIndex() : -1, c->GetColumnIndex(), R, c, vc, UserDraw);

    if (!UserDraw) {
        TPMXTreeTextSettings *ts = c->treeTextSettings();
        if (ts) {
            TPMXTreeNode *node = row ? row->node() : nullptr;
            // The view is brought up to date with the row's state on every paint, before GetColor
            // and GetFont are asked.
            ts->setGroupRow(node && node->hasChildren());
            ts->setFocused(row && row->focused());
            ts->setSelected(row && row->selected());
        }
        vc.FillArea(R, ts ? ts->GetColor() : clWhite, bsSolid);
        vc.drawRect(R, psSolid, grid ? grid->GridLineColor() : TColor(0x808080));
        // Keeps the text off the grid lines: a cell at (10, 20, 110, 40) becomes (12, 21, 108,
        // 39), and its text wraps at 96. R stays inset for the control area below.
        R.Left += 2;
        R.Right -= 2;
        R.Top += 1;
        R.Bottom -= 1;
        if (TPMXTextArranger *ta = c->TextArranger()) {
            ta->wordWrapText(c->Text(), R.Right - R.Left, c->WordWrap());
            vc.SetClipRect(R);
            TColor textColor = clDefault;
            if (ts)
                if (TFont *f = ts->GetFont())
                    textColor = f->Color;
            // The read-only colour overrides the font's colour, but a focused cell drawn in the
            // branch below uses the grid's focus colours instead.
            if (grid && grid->DrawReadOnlyColumnsDarker() && c->DataType() && c->DataType()->ReadOnly())
                textColor = grid->DrawReadOnlyColumnsTextColor();
            if (grid && grid->CellFocusing() && c->Focused())
                ta->drawTextwhileFocused(vc, R, grid->focusedCellColor(), grid->focusedRowColor());
            else
                ta->drawText(vc, R, true, textColor);
            vc.ResetClipRect();
        }
    }

    // Tested again because the inset can move the last visible corner out. With a visible area
    // starting at y = 40, a cell ending at 40 passes the first test, but its inset bottom of 39
    // fails this one and the old control area stays.
    if (pmxCellCornerVisible(R, vc.getVisibleArea())) {
        if (c->Edited()) {
            // The control lies over the cell: let it paint over the fresh
            // paint instead of moving it.
            if (c->DataType())
                if (TPMXEditorControl *control = c->DataType()->existingControl())
                    control->repaint();
        } else {
            // Clipped so that an editor laid here does not reach past the painted region. The area
            // is left alone while the cell is edited.
            TRect area;
            IntersectRect(area, R, vc.clippingArea());
            c->setControlArea(area);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// TPMXTreeCellPersistence

std::unique_ptr<TPMXTreeCell> TPMXTreeCellPersistence::readCell(const QString &, IPMXMedia &, TPMXEntityFactory &)
{
    return std::make_unique<TPMXTreeCell>();
}

void pmxReadCellText(TPMXTreeCell &cell, const QString &objID, IPMXMedia &ds)
{
    QString text;
    ds.getStrProperty(objID, QStringLiteral("text"), QString(), text);
    cell.TPMXCell::SetText(text);
}

std::unique_ptr<TPMXGanttObject> TPMXTreeCellPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                TPMXEntityFactory &factory)
{
    // The cell has to exist first, since the settings and type are loaded as its children.
    std::unique_ptr<TPMXTreeCell> cell = readCell(objID, ds, factory);
    auto *rs = loadChildAs<TPMXTreeRowSettings>(QStringLiteral("rowSettings"), ds, factory, cell.get());
    auto *cs = loadChildAs<TPMXTreeColSettings>(QStringLiteral("colSettings"), ds, factory, cell.get());
    auto *type = loadChildAs<TPMXTreeCellType>(QStringLiteral("dataType"), ds, factory, cell.get());
    // Must come before the arranger request: a kind may override buildArrangerWhenWanted to build
    // at once, and it then needs the loaded settings in place.
    cell->setLoadedParts(rs, cs, type);
    cell->buildArrangerWhenWanted();
    return cell;
}

PMX_DEFINE_PERSISTENCE(TPMXTreeCellPersistence)

// ---------------------------------------------------------------------------
// TPMXTreeCellEditor

TPMXTreeCellEditor::TPMXTreeCellEditor() = default;

TPMXTreeCellEditor::~TPMXTreeCellEditor() = default;

TPMXEditorControl *TPMXTreeCellEditor::watchedControl()
{
    TPMXEditorControl *control = Cell && Cell->DataType() ? Cell->DataType()->editorControl() : nullptr;
    if (control)
        if (TPMXEditorWatch *watch = editorWatch())
            control->watchWith(*watch);
    return control;
}

std::unique_ptr<TPMXOperation> TPMXTreeCellEditor::edit(TPMXPublishedObject *obj)
{
    // Remembered even if the column turns out to be read-only, so IsModal can be asked after a
    // refused edit.
    Cell = dynamic_cast<TPMXTreeCell *>(obj);
    if (!Cell)
        return nullptr;
    TPMXTreeCellType *type = Cell->DataType();
    if (type && type->ReadOnly())
        return nullptr;
    if (TPMXTreeRow *row = Cell->row())
        if (TPMXTreeGrid *g = Cell->tree())
            g->FocusCell(row->rowIndex(), Cell->GetColumnIndex());
    // From here on Draw repaints the control instead of updating the control area.
    Cell->setEdited(true);
    TPMXEditorControl *control = type ? type->editorControl() : nullptr;
    // Taken before the blank is put in, so for an empty cell it is empty and FinishEditing looks
    // for no PERT node to rename.
    FTextBefore = Cell->Text();
    // The state before the blank that an empty cell shows while edited: an
    // undo gives the empty text back.
    FEditObjectOperation = std::make_unique<TPMXEditObjectOperation>(eventsDocument(Cell), Cell);
    if (Cell->Text().isEmpty())
        Cell->SetText(QStringLiteral(" "));
    if (control) {
        if (FController && FController->getControl())
            control->setParentWidget(FController->getControl());
        const TRect &A = Cell->controlArea();
        // Undoes Draw's inset at the left and adds two units at the top: an area of (12, 21, 108,
        // 39) gives bounds of (10, 19, 108, 39).
        control->setBounds(TRect{A.Left - 2, A.Top - 2, A.Right, A.Bottom});
        control->show();
    }
    // Nothing to perform yet: the operation waits in FEditObjectOperation until FinishEditing.
    return nullptr;
}

std::unique_ptr<TPMXOperation> TPMXTreeCellEditor::FinishEditing()
{
    if (!Cell)
        return nullptr;
    // A finished editor that the controller frees later must not answer
    // the control's events any more (the next edit installs its own).
    detachHandlers();
    Cell->setEdited(false);
    if (TPMXTreeCellType *type = Cell->DataType())
        if (TPMXEditorControl *control = type->existingControl())
            control->hide();
    // Empty after a refused edit, and also on a second call, because the first one moved the
    // operation out.
    if (!FEditObjectOperation)
        return nullptr;
    // A PERT node named after this cell (its main text is the cell's text)
    // keeps its name: it is renamed with the cell, in the same undo entry.
    const QString renamed = Cell->Text();
    // Found only on an exact match with the old text. If a cell goes from "Design" to "Plan", a
    // node named "Design" follows, while one named "D1" keeps its name. A blank old text never
    // counts as a name.
    TPMXPertBarSection *named = nullptr;
    if (renamed != FTextBefore && !FTextBefore.trimmed().isEmpty())
        if (TPMXTreeRow *row = Cell->row())
            if (TPMXGanttRow *chartRow = row->GanttRow())
                if (TPMXPertBar *node = chartRow->pertBar())
                    if (TPMXPertBarSection *main = node->MainSection(); main && main->Text() == FTextBefore)
                        named = main;
    // Takes the snapshot after editing and puts the cell back as it was, which is why the new text
    // was read beforehand.
    FEditObjectOperation->Activate();
    if (!named)
        return std::move(FEditObjectOperation);
    TPMXDocumentSetup *doc = eventsDocument(Cell);
    // Created before setText so that it captures the node's old name; Activate then records the
    // new one.
    auto rename = std::make_unique<TPMXEditObjectOperation>(doc, named);
    named->setText(renamed);
    rename->Activate();
    auto both = std::make_unique<TPMXMultipleOperations>(doc);
    both->addOperation(std::move(FEditObjectOperation));
    both->addOperation(std::move(rename));
    return both;
}

bool TPMXTreeCellEditor::IsModal()
{
    PMX_TREE_ASSERT(Cell != nullptr, "pmxTreeCell");
    // A cell that edit refused as read-only was never marked edited, so the answer for it is true.
    return !Cell->Edited();
}
