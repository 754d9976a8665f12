/*
 * Shows a text halo's hint in a small yellow tooltip window that fits its size to the text. Values
 * go from the hint settings of the halo's document into a settings object owned by the window,
 * which the text arranger reads while wrapping and drawing. displayHint fills in settings and
 * text, arranges them and then shows the window; each paint arranges again before it draws.
 * Without settings in the arranger, arranging fails and FormPaint draws nothing.
 */
#include "pmxHintWindow.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <exception>

#include "Canvas.h"
#include "Exceptions.h"
#include "pmxCanvasVC.h"
#include "pmxTextArranger.h"
#include "pmxTextSettings.h"
#include "pmxTextualHalo.h"

using namespace tarveno;

TPMXHintWindow *HintWindow = nullptr;

namespace {

// The hint text settings of the halo's document, or none (a halo outside a
// plan has no document).
TPMXTextSettings *hintSettingsOf(TPMXTextHalo *halo)
{
    if (!halo)
        return nullptr;
    // An exception during the lookup counts as having no settings, so displayHint keeps the values
    // it already has and can still show the hint.
    try {
        TPMXDocumentSetup *doc = halo->GetDocumentSetup();
        return doc ? dynamic_cast<TPMXTextSettings *>(doc->getHintTextSettings()) : nullptr;
    } catch (const Exception &) {
        return nullptr;
    }
}

} // namespace

TPMXHintWindow::TPMXHintWindow(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 0));
    setPalette(pal);
    setAutoFillBackground(true);
    TFont f;
    f.Name = QStringLiteral("MS Sans Serif");
    f.Height = -11;
    setFont(f.ToQFont());
    resize(115, 2);
    FormCreate();
}

TPMXHintWindow::~TPMXHintWindow() = default;

void TPMXHintWindow::FormCreate()
{
    FTextArranger = std::make_unique<TPMXTextArranger>(nullptr);
}

void TPMXHintWindow::displayHint(TPMXTextHalo *halo, int x, int y, TPMXTextSettings *)
{
    move(x, y);
    if (!FTextArranger->textSettings()) {
        FOwnSettings = std::make_unique<TPMXTextSettings>();
        FTextArranger->setTextSettings(FOwnSettings.get());
    }
    // The plan's hint settings go into the window's own settings while the
    // arranger shows those (settings given to it from outside stay theirs).
    if (TPMXTextSettings *from = hintSettingsOf(halo))
        if (FOwnSettings && FTextArranger->textSettings() == FOwnSettings.get())
            FOwnSettings->Assign(from);
    hintText = halo ? halo->Hint() : QString();
    if (!hintText.isEmpty()) {
        // Sized before it is shown, so that it does not appear at its
        // design size first.
        arrange();
        show();
    }
}

bool TPMXHintWindow::arrange()
{
    IPMXTextSettings *settings = FTextArranger->textSettings();
    if (!settings)
        return false;
    settings->SetVAlign(2);
    settings->SetHAlign(2);
    const TFont *font = settings->GetFont();
    const int w = font ? MeasureText(*font, hintText).cx : 0;
    // The limit is the measured width plus 5: a text 100 wide is wrapped at 105. Without a font
    // the width counts as 0 and the limit is 5.
    FTextArranger->wordWrapText(hintText, w + 5, true);
    const QSize wanted(FTextArranger->getTextWidthMAX() + 4, FTextArranger->getTextHeight() + 4);
    // This also runs in each paint, so the window is left alone when its size already fits.
    if (size() != wanted)
        resize(wanted);
    return true;
}

bool TPMXHintWindow::FormPaint(TCanvas &canvas)
{
    try {
        // hintText is public and may have changed since displayHint, so the size is brought up to
        // date before the client rectangle is taken from it.
        if (!arrange())
            return false;
        IPMXTextSettings *settings = FTextArranger->textSettings();
        const TFont *font = settings->GetFont();
        if (font)
            canvas.Font = *font;
        TPMXCanvasVC vc(&canvas);
        const TRect client(0, 0, width(), height());
        // The fill comes first because it covers the whole client area; the frame comes last so
        // that it lies over fill and text.
        vc.FillArea(client, settings->GetColor(), bsSolid);
        FTextArranger->drawText(vc, client, true, clDefault);
        vc.drawRect(client, psSolid, font ? font->Color : clBlack);
        return true;
    } catch (const Exception &) {
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

void TPMXHintWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    TCanvas canvas(&painter);
    FormPaint(canvas);
}
