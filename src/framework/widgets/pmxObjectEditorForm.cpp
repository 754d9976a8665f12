/*
 * Builds the property sheet and lays it out by hand, and makes sheets through a replaceable
 * factory. The constructor nests two paint boxes in a splitter, the splitter in a content widget
 * and that in a scroll area, with the button panel as a sibling below. Each resize goes through
 * layoutForm, which places the scroll area and panel and then has FormResize place the buttons.
 * The paint boxes hold no content of their own and pass painting, presses and size changes to
 * whatever handlers are set.
 */
#include "pmxObjectEditorForm.h"

#include "Canvas.h"
#include "Color.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace tarveno;

// ---------------------------------------------------------------- paint box

TPMXPaintBox::TPMXPaintBox(QWidget *parent) : QWidget(parent) {}

void TPMXPaintBox::paintEvent(QPaintEvent *)
{
    if (!OnPaint)
        return;
    QPainter painter(this);
    OnPaint(this, painter);
}

void TPMXPaintBox::mousePressEvent(QMouseEvent *event)
{
    if (OnMouseDown) {
        const QPoint p = event->position().toPoint();
        OnMouseDown(this, p.x(), p.y());
    }
    // QWidget's own handler ignores the press, so Qt also offers it to the parent widget after
    // OnMouseDown has run.
    QWidget::mousePressEvent(event);
}

void TPMXPaintBox::resizeEvent(QResizeEvent *event)
{
    // The handler comes last, so it already sees the new size.
    QWidget::resizeEvent(event);
    if (OnResize)
        OnResize(this);
}

// ---------------------------------------------------------------- form

namespace {
// ColorToRGB keeps red in the lowest byte, the reverse of QRgb: 0x00008080 gives red 128, green
// 128, blue 0.
QColor toQColor(TColor color)
{
    const auto rgb = static_cast<unsigned>(ColorToRGB(color));
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}
} // namespace

TPMXObjectEditorForm::TPMXObjectEditorForm(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("PMXObjectEditorForm"));
    setSizeGripEnabled(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(clBtnFace));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    sbObjectEditor = new QScrollArea(this);
    sbObjectEditor->setObjectName(QStringLiteral("sbObjectEditor"));
    sbObjectEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbObjectEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content's width follows the viewport, which is why no horizontal scroll bar is needed;
    // its height comes from SetBoxHeight.
    sbObjectEditor->setWidgetResizable(true);

    // Created without a parent, because setWidget below hands it to the scroll area, which then
    // owns it.
    FContent = new QWidget;
    FContent->setObjectName(QStringLiteral("sbObjectEditorContent"));
    auto *contentLayout = new QVBoxLayout(FContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    Splitter = new QSplitter(Qt::Horizontal, FContent);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(SplitterWidth);
    Splitter->setChildrenCollapsible(false);
    pbNames = new TPMXPaintBox;
    pbNames->setObjectName(QStringLiteral("pbNames"));
    pbValues = new TPMXPaintBox;
    pbValues->setObjectName(QStringLiteral("pbValues"));
    Splitter->addWidget(pbNames);
    Splitter->addWidget(pbValues);
    // With factors 0 and 1 a wider sheet gives the extra width to the values; the names keep
    // theirs.
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    // Handle 1 lies between the two boxes; Qt keeps handle 0 hidden.
    Splitter->handle(1)->setCursor(Qt::SplitHCursor);
    contentLayout->addWidget(Splitter);
    sbObjectEditor->setWidget(FContent);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    btnOK = new QPushButton(tr("OK"), Panel1);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->resize(75, 25);
    btnCancel = new QPushButton(tr("Cancel"), Panel1);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->resize(75, 25);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(FormWidth, FormHeight);
    layoutForm();
    // The values box gets 308 - 105 - 3 = 200 pixels.
    Splitter->setSizes({NamesWidth, FormWidth - NamesWidth - SplitterWidth});
}

TPMXObjectEditorForm::~TPMXObjectEditorForm() = default;

TModalResult TPMXObjectEditorForm::ShowModal()
{
    return exec() == QDialog::Accepted ? mrOk : mrCancel;
}

void TPMXObjectEditorForm::SetBoxHeight(int height)
{
    // The fixed height stops the resizable scroll area from stretching the content to the
    // viewport.
    FContent->setFixedHeight(height);
    pbNames->setMinimumHeight(height);
    pbValues->setMinimumHeight(height);
}

QWidget *TPMXObjectEditorForm::ControlParent() const
{
    return FContent;
}

void TPMXObjectEditorForm::FormResize()
{
    const int half = Panel1->width() / 2;
    // At the starting size half is 154 and top is (38 - 25) / 2 = 6, so OK stands at x 64 and
    // Cancel at x 169.
    const int top = (PanelHeight - btnOK->height()) / 2;
    btnOK->move(half - btnOK->width() - 15, top);
    btnCancel->move(half + 15, top);
}

void TPMXObjectEditorForm::layoutForm()
{
    const int w = width();
    const int h = height();
    // A sheet lower than the panel leaves the scroll area a height of 0 instead of a negative one.
    sbObjectEditor->setGeometry(0, 0, w, std::max(0, h - PanelHeight));
    Panel1->setGeometry(0, h - PanelHeight, w, PanelHeight);
    FormResize();
}

void TPMXObjectEditorForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutForm();
}

// ---------------------------------------------------------------- factory

namespace {
TPMXObjectEditorFormFactory &formFactory()
{
    static TPMXObjectEditorFormFactory factory;
    return factory;
}
} // namespace

std::unique_ptr<TPMXObjectEditorForm> CreateObjectEditorForm()
{
    if (const auto &factory = formFactory())
        return factory();
    return std::make_unique<TPMXObjectEditorForm>();
}

TPMXObjectEditorFormFactory SetObjectEditorFormFactory(TPMXObjectEditorFormFactory factory)
{
    return std::exchange(formFactory(), std::move(factory));
}
