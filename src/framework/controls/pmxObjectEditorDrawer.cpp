/*
 * Lays out, paints and runs a property sheet in which line i of both paint boxes belongs to type
 * editor i. The constructor moves the editors' controls onto the form, hooks the paint boxes up to
 * this object and highlights the first line. A mouse press in either box becomes a line index, and
 * HighlightEditor swaps the visible control accordingly. LastSelected is the state shared by
 * pressing, resizing and painting; it may lie outside the list, so each use checks its range.
 */
#include "pmxObjectEditorDrawer.h"

#include "pmxObjectEditor.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

#include <algorithm>

using namespace tarveno;

TPMXGanttObjectEditorDrawer::TPMXGanttObjectEditorDrawer(const std::vector<TPMXTypeEditor *> &editors)
    : Form(CreateObjectEditorForm()), TypeEditors(editors)
{
    QWidget *parent = Form->ControlParent();
    // Controls start hidden, since only the highlighted line shows one. They share one parent,
    // whose coordinates placeControl uses.
    for (TPMXTypeEditor *e : TypeEditors) {
        QWidget *c = e->GetControl();
        c->setParent(parent);
        c->hide();
        c->setGeometry(0, 0, c->width(), ControlHeight);
    }
    const int boxHeight = LineHeight * static_cast<int>(TypeEditors.size());
    Form->SetBoxHeight(boxHeight);
    // The boxes keep the full height while the form is clamped: 3 editors give 48 and a form of
    // 100, 30 editors give 480 and a form of 400.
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
    // Highlighting the same line again does not hide its control first. An index outside the list
    // still hides the old control, which leaves no line highlighted.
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
        // Set anew for each line, because the dotted pen is left active by the one before.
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
    // Values are read from the editors at each paint, so a repaint shows what was edited
    // meanwhile.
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
