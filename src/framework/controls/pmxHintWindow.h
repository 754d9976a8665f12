#pragma once

#include "tarveno_export.h"
// The hint window: a small frameless window that shows the hint text of a
// bar's text halo, word-wrapped in the document's hint text settings. The
// library never creates or shows one (the chart controls show their own
// hints); it is offered to the application together with the unit variable
// HintWindow, which the library leaves empty.
//
// The window sizes itself to the arranged text (its widest line + 4 by the
// text height + 4) whenever it arranges: in displayHint and again in each
// paint.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace tarveno { class TCanvas; }
class TPMXTextArranger;
class TPMXTextHalo;
class TPMXTextSettings;

// What the Gantt view's bar alignment remembers of a bar.
struct TARVENO_EXPORT TBarInfo {
    std::int32_t TagVal = 0;
    std::int32_t oldTagVal = 0;
    double distanceToStart = 0.0;
};

class TARVENO_EXPORT TPMXHintWindow : public QWidget {
    Q_OBJECT
public:
    // Frameless, stays on top, yellow, font "MS Sans Serif" of height -11,
    // client size 115 x 2; runs FormCreate.
    explicit TPMXHintWindow(QWidget *parent = nullptr);
    ~TPMXHintWindow() override;

    // The arranger, created by FormCreate without text settings; owned.
    TPMXTextArranger *textArranger() const { return FTextArranger.get(); }

    // Moves the window to (x, y), gives the arranger text settings of the
    // window's own (made on first use) that take the values of the halo's
    // document's hint text settings, takes the halo's hint as hintText and
    // shows the window when that is not empty. `settings` is not used.
    void displayHint(TPMXTextHalo *halo, int x, int y, TPMXTextSettings *settings);

    // Arranges hintText (alignments set to centred, wrapped to its own width
    // + 5), sizes the window, and paints background, text and frame on
    // `canvas` over the client rectangle. Errors while painting are
    // swallowed; false when painting did not complete.
    bool FormPaint(tarveno::TCanvas &canvas);

    QString hintText;

protected:
    void FormCreate();
    void paintEvent(QPaintEvent *event) override;

private:
    // Steps shared by displayHint and FormPaint: arrange the text and size
    // the window. False without text settings.
    bool arrange();

    std::unique_ptr<TPMXTextArranger> FTextArranger;
    // The text settings given to the arranger by displayHint.
    std::unique_ptr<TPMXTextSettings> FOwnSettings;
};

// Offered to the application; the library leaves it empty.
extern TARVENO_EXPORT TPMXHintWindow *HintWindow;
