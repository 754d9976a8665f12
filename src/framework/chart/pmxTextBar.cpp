/*
 * Lets a chart row carry a word-wrapped note and lets the user edit that note in place. The bar
 * holds the text, the height and an edit control made on demand; its drawer works out the
 * rectangle and paints the wrapped text into it. The editor copies the text into the control after
 * changing its line ends, takes the undo snapshot and shows the control. FinishEditing then writes
 * the text back and hands out the operation. Whether an edit is running is read from the control
 * itself: a control that is not hidden means editing, and painting then stops early.
 */
#include "pmxTextBar.h"

#include <algorithm>

#include "Canvas.h"
#include "pmxCalendar.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTextArranger.h"
#include "pmxTextSettings.h"
#include "pmxTextualHalo.h"
#include "pmxVisualContext.h"

using namespace tarveno;

PMX_DEFINE_PERSISTENCE(TPMXTextBarPersistence)

namespace {

const QString CRLF = QStringLiteral("\r\n");

} // namespace

// ---------------------------------------------------------------------------
// TPMXTextBar

PMX_PUBLISHED(TPMXTextBar, TPMXGanttBar, pmxProperty("Text", &TPMXTextBar::Text, &TPMXTextBar::setText),
              pmxProperty("height", &TPMXTextBar::height, &TPMXTextBar::setHeight))

TPMXTextBar::TPMXTextBar(TDateTime startDate, TDateTime endDate, int row)
    : TPMXGanttBar(startDate, endDate, row), FTextArranger(std::make_unique<TPMXTextArranger>(nullptr))
{
    setDrawer(std::make_unique<TPMXTextBarDrawer>(this));
    FHeight = 50;
    FVerticalRowOffset = 0;
    setPersistence(std::make_unique<TPMXTextBarPersistence>());
}

// The chart control may have taken the memo as its child; if it is still
// alive the control frees it with itself.
TPMXTextBar::~TPMXTextBar() = default;

void TPMXTextBar::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), TPMXTextBarPersistence::typeId());
    saveSettingsAndHalo(objID, ds, factory, getSettings());
    ds.setStrProperty(objID, QStringLiteral("text"), FText);
    saveDates(objID, ds);
    ds.setIntProperty(objID, QStringLiteral("height"), FHeight);
}

std::unique_ptr<TPMXObjectEditorIntf> TPMXTextBar::DefaultEditor() const
{
    return std::make_unique<TPMXTextBarEditor>();
}

bool TPMXTextBar::Resize(double dc, int dr, bool right)
{
    IPMXCalendar &cal = requireCalendar();
    if (right) {
        const TDateTime e = cal.RealAdd(FendDate, dc);
        // A move that would empty or reverse the period is dropped and the old date stays: with
        // the start at 10, a computed end of 10 is refused because it is not after the start.
        if (e > FstartDate)
            FendDate = e;
    } else {
        const TDateTime s = cal.RealAdd(FstartDate, dc);
        if (s < FendDate)
            FstartDate = s;
    }
    noteDatesChanged();
    // The height changes even when the date move was refused. The limit of setHeight applies, so
    // 12 with dr -5 ends at 10.
    setHeight(FHeight + dr);
    return true;
}

IPMXTextSettings *TPMXTextBar::getSettings()
{
    if (FSettings)
        return FSettings;
    // The document is asked only once there is a parent, so a bar outside a plan can answer null
    // here. Draw and edit test for that.
    if (!FParent)
        return nullptr;
    TPMXDocumentSetup *doc = document();
    // Document settings of another type fail the cast and count as no settings.
    return doc ? dynamic_cast<IPMXTextSettings *>(doc->getTextBarSettings()) : nullptr;
}

void TPMXTextBar::setHeight(int h)
{
    FHeight = std::max(10, h);
}

TPMXEditorControl *TPMXTextBar::memoControl()
{
    // Asks for a live widget, not just for FMemo: the wrapper can outlast its widget when the
    // chart control destroyed it. Assigning FMemo then frees the old wrapper.
    if (!existingMemoControl())
        if (TPMXEditorFactory *factory = pmxEditorFactory()) {
            TPMXEditorRequest request{ekMultiLine};
            request.Frame = false;
            request.HorizontalScrollBar = false;
            FMemo = factory->createEditor(request);
        }
    return existingMemoControl();
}

QPlainTextEdit *TPMXTextBar::memo()
{
    TPMXEditorControl *control = memoControl();
    return control ? control->plainTextEdit() : nullptr;
}

TPMXEditorControl *TPMXTextBar::existingMemoControl() const
{
    // Painting and isEditing look through here, so neither of them creates a widget.
    return FMemo && FMemo->widget() ? FMemo.get() : nullptr;
}

QPlainTextEdit *TPMXTextBar::existingMemo() const
{
    TPMXEditorControl *control = existingMemoControl();
    return control ? control->plainTextEdit() : nullptr;
}

bool TPMXTextBar::isEditing() const
{
    TPMXEditorControl *control = existingMemoControl();
    return control && !control->isHidden();
}

// ---------------------------------------------------------------------------
// TPMXTextBarDrawer

TPMXTextBarDrawer::TPMXTextBarDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

TRect TPMXTextBarDrawer::getRect(TDateTime relativeStart)
{
    TRect r = TPMXGanttBarDrawer::getRect(relativeStart);
    TPMXTextBar *b = element();
    // Bottom is set from the row's top before the offset goes in. With top 100, height 50 and
    // offset 20 the result is 120 to 170; moving Top first would count the offset twice and give
    // 190.
    r.Bottom = r.Top + b->FHeight;
    r.Top += b->FVerticalRowOffset;
    r.Bottom += b->FVerticalRowOffset;
    return r;
}

bool TPMXTextBarDrawer::Draw(TPMXVisualContext &vc)
{
    TPMXTextBar *b = element();
    TPMXGanttRow *row = b ? b->parentRow() : nullptr;
    TPMXDocumentSetup *doc = b ? b->document() : nullptr;
    TPMXGanttTable *tbl = b ? b->table() : nullptr;
    if (!row || !doc || !tbl || !b->calendar()) {
        clearLastRect();
        return false;
    }
    IPMXTextSettings *settings = b->getSettings();
    TPMXTextArranger &arranger = *b->textArranger();
    // Set at each draw because getSettings can answer another object after setSettings or a change
    // in the document.
    arranger.setTextSettings(settings);
    if (!row->IsVisible()) {
        clearLastRect();
        return false;
    }
    const TDateTime D = doc->getStartDate();
    if (b->getEndDate() < D || b->getStartDate() > doc->getEndDate())
        return false;

    TRect R = getRect(D);
    // Stored before the editing test, so the bar has a current rectangle even while the edit
    // control covers it.
    lastRect = R;
    if (b->isEditing())
        return false;
    if (TPMXEditorControl *m = b->existingMemoControl())
        m->setBounds(R);

    if (paintedByApplication(vc, R))
        return false;

    // Leaves two pixels free on each side, so a bar 100 wide wraps its text at 96. The min and max
    // keep each edge inside R when the bar is narrower than the margins.
    const TRect T(std::min(R.Left + 2, R.Right), std::min(R.Top + 2, R.Bottom), std::max(R.Right - 2, R.Left),
                  std::max(R.Bottom - 2, R.Top));
    // Wrapping comes before drawText, which paints the lines arranged here, and uses the same
    // width as the clip.
    arranger.wordWrapText(b->FText, T.Width(), true);
    vc.SetClipRect(T);
    arranger.drawText(vc, T, true, clDefault);
    vc.ResetClipRect();

    // Drawn after the text; the clear brush leaves the inside untouched, so only the outline is
    // added.
    if (!settings || !settings->GetTransparent())
        vc.FillArea(R, clBlack, bsClear);

    if (b->focused()) {
        const int t = tbl->focusedFrameThickness();
        // The frame fills the space between R and R shrunk by t on each side, so it grows inwards
        // and stays within the bar.
        TRect inner = R;
        InflateRect(inner, -t, -t);
        vc.fillBounds(R, inner, tbl->focusedFrameColor(), bsSolid);
    }

    highlight(vc, R);
    return true;
}

// ---------------------------------------------------------------------------
// TPMXTextBarEditor

TPMXTextBarEditor::TPMXTextBarEditor() = default;

TPMXTextBarEditor::~TPMXTextBarEditor()
{
    // Handlers go first, so that hiding the control is not taken for leaving it.
    // FEditObjectOperation is still set only if an edit began and FinishEditing has not handed it
    // out.
    detachHandlers();
    if (TPMXEditorControl *m = memoOfEdit(); m && FEditObjectOperation)
        m->hide();
}

TPMXEditorControl *TPMXTextBarEditor::memoOfEdit() const
{
    // The memo dies with its bar: while it lives, so does the bar.
    return FMemo && TextBar ? TextBar->existingMemoControl() : nullptr;
}

bool TPMXTextBarEditor::consumesKey(QChar key) const
{
    return key == QChar(27);
}

std::unique_ptr<TPMXOperation> TPMXTextBarEditor::edit(TPMXPublishedObject *obj)
{
    auto *bar = dynamic_cast<TPMXTextBar *>(obj);
    QWidget *control = FController ? FController->getControl() : nullptr;
    // Without a chart control there is nowhere to lay the memo.
    if (!bar || !control)
        return nullptr;
    TextBar = bar;
    TPMXEditorControl *m = bar->memoControl();
    if (!m)
        return nullptr;
    // A QPointer becomes null when its object dies. This is what tells memoOfEdit that the raw
    // TextBar pointer may no longer be used.
    FMemo = m->object();
    m->setParentWidget(control);

    // Detaching before installing keeps a repeated edit from attaching the handlers twice.
    detachHandlers();
    installHandlers(m->widget());

    TPMXEditorValue value;
    value.Text = QString(bar->FText).replace(CRLF, QStringLiteral("\n"));
    if (IPMXTextSettings *s = bar->getSettings()) {
        TPMXEditorLook look;
        look.Color = s->GetColor();
        look.Window = false;
        if (const TFont *font = s->GetFont())
            look.Font = *font;
        value.Look = look;
    }
    m->setValue(value);

    // Must be made while the bar still holds its old text, since undo goes back to this state.
    FEditObjectOperation = std::make_unique<TPMXEditObjectOperation>(eventsDocument(bar), bar);

    // The drawer keeps the memo on the bar at every paint; a memo made just
    // now has not been painted over yet.
    if (TPMXDocumentSetup *doc = bar->document()) {
        if (bar->table() && bar->calendar())
            m->setBounds(bar->getRect(doc->getStartDate()));
    }
    m->show();
    m->focus();
    // The edit is only starting; its operation comes later from FinishEditing.
    return nullptr;
}

std::unique_ptr<TPMXOperation> TPMXTextBarEditor::FinishEditing()
{
    // A second call ends here, because the move at the end of the first one leaves
    // FEditObjectOperation empty.
    if (!TextBar || !FEditObjectOperation)
        return nullptr;
    // Hiding the memo moves the focus away; that is not a second exit.
    detachHandlers();
    TPMXEditorControl *m = memoOfEdit();
    if (!m) {
        // The chart control went and took the memo with it: nothing to keep.
        FEditObjectOperation.reset();
        return nullptr;
    }
    m->hide();
    // Reverses the conversion made in edit. It relies on the control giving bare line feeds: a CR
    // LF in its text would become CR CR LF.
    TextBar->FText = m->value().Text.replace(QStringLiteral("\n"), CRLF);
    FEditObjectOperation->Activate();
    return std::move(FEditObjectOperation);
}

void TPMXTextBarEditor::ControlKeyPress(QWidget *, QChar &Key)
{
    TPMXControllerIntf *controller = FController;
    if (controller && Key.unicode() == 27)
        controller->editorStopped();
}

// ---------------------------------------------------------------------------
// TPMXTextBarPersistence

std::unique_ptr<TPMXGanttBar> TPMXTextBarPersistence::doLoadBar(const QString &objID, IPMXMedia &ds,
                                                                TPMXEntityFactory &factory)
{
    auto b = std::make_unique<TPMXTextBar>(0.0, 0.0, 0);
    b->setDrawer(std::make_unique<TPMXTextBarDrawer>(b.get()));
    b->FSettings = loadChildAs<IPMXTextSettings>(QStringLiteral("settings"), ds, factory, b.get());
    // Only a starting value, as Draw sets the arranger's settings again from getSettings.
    b->FTextArranger->setTextSettings(b->FSettings);
    b->FText = ds.readStr(objID, QStringLiteral("text"), QString());
    loadDates(objID, ds, *b);
    // The reader lets 0 to 32767 through and setHeight raises what is below 10, so a stored 4
    // loads as 10.
    b->setHeight(ds.readBoundedInt(objID, QStringLiteral("height"), 50, 0, 32767));
    return b;
}
