#include "pmxTextBar.h"

#include <algorithm>

#include <QColor>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "Canvas.h"
#include "pmxCalendar.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttRow.h"
#include "pmxGanttTable.h"
#include "pmxTextArranger.h"
#include "pmxTextSettings.h"
#include "pmxTextualHalo.h"
#include "pmxVisualContext.h"

PMX_DEFINE_PERSISTENCE(TPMXTextBarPersistence)

namespace {

const QString CRLF = QStringLiteral("\r\n");

QColor toQColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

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

TPMXTextBar::~TPMXTextBar()
{
    // The chart control may have taken the memo as its child; if it is
    // still alive it is ours to free.
    delete FMemo.data();
}

void TPMXTextBar::doSave(const QString &objID, IPMXMedia &ds, TPMXEntityFactory &factory)
{
    ds.setStrProperty(objID, QStringLiteral("typeID"), QStringLiteral("Text Bar"));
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
        if (e > FstartDate)
            FendDate = e;
    } else {
        const TDateTime s = cal.RealAdd(FstartDate, dc);
        if (s < FendDate)
            FstartDate = s;
    }
    setHeight(FHeight + dr);
    return true;
}

IPMXTextSettings *TPMXTextBar::getSettings()
{
    if (FSettings)
        return FSettings;
    if (!FParent)
        return nullptr;
    TPMXDocumentSetup *doc = document();
    return doc ? dynamic_cast<IPMXTextSettings *>(doc->getTextBarSettings()) : nullptr;
}

void TPMXTextBar::setHeight(int h)
{
    FHeight = std::max(10, h);
}

QPlainTextEdit *TPMXTextBar::memo()
{
    if (!FMemo) {
        auto *m = new QPlainTextEdit();
        m->hide();
        m->setFrameShape(QFrame::NoFrame);
        m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FMemo = m;
    }
    return FMemo.data();
}

QPlainTextEdit *TPMXTextBar::existingMemo() const
{
    return FMemo.data();
}

bool TPMXTextBar::isEditing() const
{
    return FMemo && !FMemo->isHidden();
}

// ---------------------------------------------------------------------------
// TPMXTextBarDrawer

TPMXTextBarDrawer::TPMXTextBarDrawer(TPMXGanttObject *Target) : TPMXDrawerOf(Target) {}

TRect TPMXTextBarDrawer::getRect(TDateTime relativeStart)
{
    TRect r = TPMXGanttBarDrawer::getRect(relativeStart);
    TPMXTextBar *b = element();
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
    arranger.setTextSettings(settings);
    if (!row->IsVisible()) {
        clearLastRect();
        return false;
    }
    const TDateTime D = doc->getStartDate();
    if (b->getEndDate() < D || b->getStartDate() > doc->getEndDate())
        return false;

    TRect R = getRect(D);
    lastRect = R;
    if (b->isEditing())
        return false;
    if (QPlainTextEdit *m = b->existingMemo())
        m->setGeometry(R.Left, R.Top, R.Width(), R.Height());

    if (paintedByApplication(vc, R))
        return false;

    const TRect T(std::min(R.Left + 2, R.Right), std::min(R.Top + 2, R.Bottom), std::max(R.Right - 2, R.Left),
                  std::max(R.Bottom - 2, R.Top));
    arranger.wordWrapText(b->FText, T.Width(), true);
    vc.SetClipRect(T);
    arranger.drawText(vc, T, true, clDefault);
    vc.ResetClipRect();

    if (!settings || !settings->GetTransparent())
        vc.FillArea(R, clBlack, bsClear);

    if (b->focused()) {
        const int t = tbl->focusedFrameThickness();
        TRect inner = R;
        InflateRect(inner, -t, -t);
        vc.fillBounds(R, inner, tbl->focusedFrameColor(), bsSolid);
    }

    highlight(vc, R);
    return true;
}

// ---------------------------------------------------------------------------
// TPMXTextBarEditor

// Turns the memo's Qt events into the editor's handlers. The controller may
// free the editor while it handles stopEditing: the filter touches nothing
// of the editor after calling it, and the editor clears FEditor when it goes.
class TPMXTextBarEditor::THandlerFilter : public QObject {
public:
    THandlerFilter(TPMXTextBarEditor *editor, QWidget *control) : QObject(control), FEditor(editor) {}
    TPMXTextBarEditor *FEditor;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!FEditor || !w)
            return false;
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            if (ke->key() == Qt::Key_Escape) {
                QChar k(27);
                FEditor->ControlKeyPress(w, k);
                return true;
            }
            if (ke->text().isEmpty())
                return false;
            QChar k = ke->text().at(0);
            FEditor->ControlKeyPress(w, k);
            // A handler that clears the key swallows it.
            return k.isNull();
        }
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // The memo's own context menu or another window taking the focus
            // is not leaving the memo.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                FEditor->ControlExit(w);
        }
        return false;
    }
};

TPMXTextBarEditor::TPMXTextBarEditor() = default;

TPMXTextBarEditor::~TPMXTextBarEditor()
{
    removeHandlers();
    if (auto *m = qobject_cast<QPlainTextEdit *>(FMemo.data()); m && FEditObjectOperation)
        m->hide();
}

void TPMXTextBarEditor::removeHandlers()
{
    if (auto *f = static_cast<THandlerFilter *>(FFilter.data())) {
        f->FEditor = nullptr;
        f->deleteLater();
    }
    FFilter = nullptr;
}

std::unique_ptr<TPMXOperation> TPMXTextBarEditor::edit(TPMXPublishedObject *obj)
{
    auto *bar = dynamic_cast<TPMXTextBar *>(obj);
    QWidget *control = FController ? FController->getControl() : nullptr;
    // Without a chart control there is nowhere to lay the memo.
    if (!bar || !control)
        return nullptr;
    TextBar = bar;
    QPlainTextEdit *m = bar->memo();
    FMemo = m;
    if (m->parentWidget() != control)
        m->setParent(control);

    removeHandlers();
    auto *f = new THandlerFilter(this, m);
    m->installEventFilter(f);
    FFilter = f;

    m->setPlainText(QString(bar->FText).replace(CRLF, QStringLiteral("\n")));
    if (IPMXTextSettings *s = bar->getSettings()) {
        if (const TFont *font = s->GetFont()) {
            m->setFont(font->ToQFont());
            QPalette p = m->palette();
            p.setColor(QPalette::Text, toQColor(font->Color));
            p.setColor(QPalette::Base, toQColor(s->GetColor()));
            m->setPalette(p);
        } else {
            QPalette p = m->palette();
            p.setColor(QPalette::Base, toQColor(s->GetColor()));
            m->setPalette(p);
        }
    }

    FEditObjectOperation = std::make_unique<TPMXEditObjectOperation>(eventsDocument(bar), bar);

    // The drawer keeps the memo on the bar at every paint; a memo made just
    // now has not been painted over yet.
    if (TPMXDocumentSetup *doc = bar->document()) {
        if (bar->table() && bar->calendar()) {
            const TRect R = bar->getRect(doc->getStartDate());
            m->setGeometry(R.Left, R.Top, R.Width(), R.Height());
        }
    }
    m->show();
    m->raise();
    m->setFocus(Qt::OtherFocusReason);
    m->moveCursor(QTextCursor::End);
    return nullptr;
}

std::unique_ptr<TPMXOperation> TPMXTextBarEditor::FinishEditing()
{
    if (!TextBar || !FEditObjectOperation)
        return nullptr;
    // Hiding the memo moves the focus away; that is not a second exit.
    removeHandlers();
    auto *m = qobject_cast<QPlainTextEdit *>(FMemo.data());
    if (!m) {
        // The chart control went and took the memo with it: nothing to keep.
        FEditObjectOperation.reset();
        return nullptr;
    }
    m->hide();
    TextBar->FText = m->toPlainText().replace(QStringLiteral("\n"), CRLF);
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

std::unique_ptr<TPMXGanttObject> TPMXTextBarPersistence::doLoad(const QString &objID, IPMXMedia &ds,
                                                                TPMXEntityFactory &factory)
{
    auto b = std::make_unique<TPMXTextBar>(0.0, 0.0, 0);
    b->setDrawer(std::make_unique<TPMXTextBarDrawer>(b.get()));
    b->FSettings = loadChildAs<IPMXTextSettings>(QStringLiteral("settings"), ds, factory, b.get());
    b->FTextArranger->setTextSettings(b->FSettings);
    b->FText = ds.readStr(objID, QStringLiteral("text"), QString());
    loadDates(objID, ds, *b);
    b->setHeight(ds.readBoundedInt(objID, QStringLiteral("height"), 50, 0, 32767));
    return b;
}
