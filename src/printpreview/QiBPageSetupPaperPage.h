#pragma once

#include "tarveno_export.h"
// The printer page of the page-setup dialog: the printer, its paper and its
// orientation as the printer has them (shown, not chosen), the scaling, the
// seven margins and two offsets, each kept within the limits the others
// leave, and the schematic page that shows them.
//
// READS from the options (read): the printer's name, the margins and
// offsets, FitToPage and ManualZoom. It takes from the printer, into the
// options: the paper format's name (paperformatName), the paper size
// (PageWidth, PageHeight; a printer whose size cannot be read leaves them,
// the page is taken as 202 x 287 mm and the user is told) and the
// orientation (paperOrientation).
// WRITES (write), in this order: printerName, the four chart margins, the
// header and footer margins, the title margin, the offsets, PageWidth and
// PageHeight (swapped to the orientation), ManualZoom, FitToPage.
// EMITS nothing: the dialog reads the page on OK.
//
// User-interface thread only.

#include "QiBPageLayout.h"
#include "QiBPageSetupPage.h"
#include "QiBPrintOptions.h"

#include <QWidget>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TpmxSpinEdit;

// The page's controls, by the names the dialog gives them too.
struct TARVENO_EXPORT TQiBPageSetupPaperControls {
    QGroupBox *gbPrinterPaper = nullptr;
    QComboBox *StdPrinterCombo = nullptr;
    QComboBox *StdPaperFormatCombo = nullptr;
    QGroupBox *gbLayout = nullptr;
    QRadioButton *PortraitRB = nullptr;
    QRadioButton *LandscapeRB = nullptr;
    QLabel *PortraitImg = nullptr;
    QLabel *LandscapeImg = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *StaticText2 = nullptr;
    QGroupBox *rgZoom = nullptr;
    QRadioButton *rgZoomFit = nullptr;
    QRadioButton *rgZoomFactor = nullptr;
    TpmxSpinEdit *seZoom = nullptr;
    QGroupBox *gbMargins = nullptr;
    TpmxSpinEdit *MargLeft = nullptr;
    TpmxSpinEdit *MargRight = nullptr;
    TpmxSpinEdit *MargTop = nullptr;
    TpmxSpinEdit *MargBottom = nullptr;
    TpmxSpinEdit *MargHdr = nullptr;
    TpmxSpinEdit *MargFtr = nullptr;
    TpmxSpinEdit *MargTitle = nullptr;
    TpmxSpinEdit *PgOffsetX = nullptr;
    TpmxSpinEdit *PgOffsetY = nullptr;
    std::array<QLabel *, 9> MarginLabels{};
    QGroupBox *gbSchematic = nullptr;
    QLabel *PreviewImg = nullptr;
};

class TARVENO_EXPORT TQiBPageSetupPaperPage : public TQiBPageSetupPage, public TQiBPageSetupPaperControls {
    Q_OBJECT
public:
    // Lists the installed printers (errors while listing are swallowed);
    // the printer box shows a name only once the options are read.
    explicit TQiBPageSetupPaperPage(const TQiBPageSetupContext &context, QWidget *parent = nullptr);
    ~TQiBPageSetupPaperPage() override;

    void localize() override;
    // The hint below the layout pictures for an embedding program.
    void showSpecialHint(TQiBSpecialProgramOptions special);
    void read(TQiBPrintOptions &o) override;
    void write(TQiBPrintOptions &o) const override;

    // The paper format name of the options into the paper box.
    void initPapersList();
    // False while a margin or offset field holds no number.
    bool correctValues() const;
    // Each margin and offset field kept within what the others leave (see
    // the source), and within reach of the value the options held when the
    // page read them, so that the limits never move a value by themselves;
    // a field whose range an edit left empty is disabled and set to its
    // minimum.
    void setMargLimits();
    // The schematic page: the paper, the margins' lines, the bands that hold
    // text as the page lays them out and the chart's area between them.
    void displayPreview();
    // How high the title's and the boxes' texts are as the options hold
    // them, in a band as wide as the margins shown leave; and where the bands
    // lie for them, millimetres from the paper's top, with those margins.
    TQiBBandText bandText() const;
    TQiBPageBands bands(const TQiBBandText &text) const;

    void PortraitRBClick();
    void LandscapeRBClick();
    // The handler of the checked orientation button.
    void applyOrientation();
    void rgZoomPropertiesChange();
    void marginChanged();

    // The page size in millimetres as the page sees it: the printer's,
    // swapped to match the orientation.
    int pageWidth = 0;
    int pageHeight = 0;

private:
    void swapPageTo(bool landscape);

    // The margins and offsets as read, in the order of setMargLimits.
    std::array<int, 9> FShownMargins{};
    TQiBShownValue<int, double> FShownZoom;
};
