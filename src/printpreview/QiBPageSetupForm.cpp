#include "QiBPageSetupForm.h"

#include "DateTime.h"
#include "Dialogs.h"
#include "QiBCommonDefs.h"
#include "QiBPrintContext.h"
#include "QiBTextArranger.h"
#include "pmxDataSource.h"
#include "pmxDocumentCalendar.h"
#include "pmxGanttDocument.h"
#include "pmxLocalization.h"
#include "pmxResources.h"
#include "pmxSpin.h"
#include "pmxTreeGrid.h"
#include "pmxTreeHeader.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TQiBPageSetupForm *PageSetupForm = nullptr;

namespace {

using QiBCommonDefs::LocalizedText;

// The size of a box's picture on the header and footer page.
constexpr int kBoxPictureW = 186;
constexpr int kBoxPictureH = 88;

int roundEven(double v)
{
    return std::isfinite(v) ? int(std::nearbyint(v)) : 0;
}

QString toCRLF(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

// The memo shows line breaks as LF.
QString toLF(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QColor toQColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor fromQColor(const QColor &c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// The chosen Qt font on the platform's font; the colour stays.
TFont fromQFont(const QFont &q, const TFont &base)
{
    TFont f = base;
    f.Name = q.family();
    if (q.pixelSize() > 0)
        f.Height = -q.pixelSize();
    else
        f.SetSize(std::max(1, roundEven(q.pointSizeF())));
    f.Style = TFontStyles();
    f.Style.Set(fsBold, q.bold());
    f.Style.Set(fsItalic, q.italic());
    f.Style.Set(fsUnderline, q.underline());
    f.Style.Set(fsStrikeOut, q.strikeOut());
    return f;
}

bool defaultFontQuery(QWidget *parent, TFont &font)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font.ToQFont(), parent);
    if (ok)
        font = fromQFont(chosen, font);
    return ok;
}

bool defaultColorQuery(QWidget *parent, TColor &color)
{
    const QColor chosen = QColorDialog::getColor(toQColor(color), parent);
    if (!chosen.isValid())
        return false;
    color = fromQColor(chosen);
    return true;
}

bool defaultPictureQuery(QWidget *parent, QString &fileName)
{
    const QString start = QFileInfo(fileName).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(
        parent, QString(), start, QStringLiteral("JPEG-Bilder (*.jpg);;Bilder (*.bmp)"));
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

// The file dialog may change the current folder, which plans and
// settings files are found by: it is put back.
class KeepCurrentDir {
public:
    KeepCurrentDir() : m_dir(QDir::currentPath()) {}
    ~KeepCurrentDir() { QDir::setCurrent(m_dir); }

private:
    QString m_dir;
};

QPixmap pixmapOf(const QImage &image)
{
    return QPixmap::fromImage(image);
}

// A small page picture for the orientation buttons.
QPixmap pagePicture(bool landscape)
{
    const int w = landscape ? 40 : 30, h = landscape ? 30 : 40;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawRect(0, 0, w - 1, h - 1);
    for (int y = 6; y < h - 4; y += 5)
        p.drawLine(5, y, w - 6, y);
    return QPixmap::fromImage(img);
}

QToolButton *toolButton(const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setCheckable(true);
    b->setAutoExclusive(true);
    return b;
}

TpmxSpinEdit *spin(int min, int max, QWidget *parent)
{
    auto *s = new TpmxSpinEdit(parent);
    s->setMinValue(min);
    s->setMaxValue(max);
    s->setMinimumWidth(60);
    return s;
}

// A field's text as a number, or false when it holds none.
bool valueOf(const TpmxSpinEdit *e, int &v)
{
    bool ok = false;
    v = e->text().trimmed().toInt(&ok);
    return ok;
}

TDateTime fromQDate(const QDate &d)
{
    TDateTime t = 0.0;
    return TryEncodeDate(d.year(), d.month(), d.day(), t) ? t : Date();
}

QDate toQDate(TDateTime t)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(t, y, m, d);
    return QDate(y, m, d);
}

} // namespace

void TQiBHdrFtrFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && OnClick) {
        OnClick();
        event->accept();
        return;
    }
    QGroupBox::mousePressEvent(event);
}

// ---- building ---------------------------------------------------------------------

TQiBPageSetupForm::TQiBPageSetupForm(TQiBPrintContext *owner, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPageSetupForm.Create"));
    PrintPreview = owner;
    setWindowTitle(QStringLiteral("Seite einrichten"));
    FontQuery = defaultFontQuery;
    ColorQuery = defaultColorQuery;
    PictureQuery = defaultPictureQuery;
    titleFont.Name = QStringLiteral("Arial");
    titleFont.SetSize(10);

    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    OKBtn->setFixedSize(75, 25);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelBtn->setFixedSize(75, 25);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPageSetupForm.Create (2)"));

    buildPrinterPage();
    buildTitlePage();
    buildBorderPage();
    buildBackgroundPage();
    buildHdrFtrPage();
    buildChartPage();
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPageSetupForm.Create (3)"));

    // The printers a user can choose; the box shows a name only once the
    // options are read.
    FFilling = true;
    try {
        StdPrinterCombo->addItems(QiBCommonDefs::PrinterNames());
    } catch (...) {
    }
    StdPrinterCombo->setCurrentIndex(-1);
    FFilling = false;
    initPapersList();
    BkGraphic.reset();
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPageSetupForm.Create (4)"));
    for (int i = 1; i <= 6; ++i) {
        HdrFtrLabelColors[i] = clWhite;
        HdrFtrImgStyles[i] = 1;
    }
    HdrFtrSelectedBox = -1;
    HdrFtrChangeSelected(1);
    resize(586, 530);
    QiBCommonDefs::addlogQuietly(QStringLiteral("TQiBPageSetupForm.Create - end"));
}

TQiBPageSetupForm::~TQiBPageSetupForm() = default;

void TQiBPageSetupForm::buildPrinterPage()
{
    tsStdPageSetup = new QWidget;
    PageControl->addTab(tsStdPageSetup, QStringLiteral("Druckereinstellungen"));
    auto *grid = new QGridLayout(tsStdPageSetup);

    gbPrinterPaper = new QGroupBox(QStringLiteral("Drucker und Papierformat"), tsStdPageSetup);
    auto *pp = new QVBoxLayout(gbPrinterPaper);
    StdPrinterCombo = new QComboBox(gbPrinterPaper);
    StdPrinterCombo->setEnabled(false);
    StdPaperFormatCombo = new QComboBox(gbPrinterPaper);
    StdPaperFormatCombo->setEditable(true);
    StdPaperFormatCombo->setEnabled(false);
    pp->addWidget(StdPrinterCombo);
    pp->addWidget(StdPaperFormatCombo);
    grid->addWidget(gbPrinterPaper, 0, 0);

    gbLayout = new QGroupBox(QStringLiteral("Layout"), tsStdPageSetup);
    auto *lay = new QGridLayout(gbLayout);
    PortraitRB = new QRadioButton(QStringLiteral("Hochformat"), gbLayout);
    LandscapeRB = new QRadioButton(QStringLiteral("Querformat"), gbLayout);
    PortraitRB->setEnabled(false);
    LandscapeRB->setEnabled(false);
    PortraitRB->setChecked(true);
    PortraitImg = new QLabel(gbLayout);
    PortraitImg->setPixmap(pagePicture(false));
    LandscapeImg = new QLabel(gbLayout);
    LandscapeImg->setPixmap(pagePicture(true));
    LandscapeImg->setVisible(false);
    Image1 = new QLabel(gbLayout);
    Image1->setText(QStringLiteral("i"));
    Image1->setVisible(false);
    StaticText2 = new QLabel(gbLayout);
    StaticText2->setWordWrap(true);
    lay->addWidget(PortraitRB, 0, 0);
    lay->addWidget(LandscapeRB, 1, 0);
    lay->addWidget(PortraitImg, 0, 1, 2, 1);
    lay->addWidget(LandscapeImg, 0, 2, 2, 1);
    lay->addWidget(Image1, 2, 0);
    lay->addWidget(StaticText2, 2, 1, 1, 2);
    grid->addWidget(gbLayout, 1, 0);

    rgZoom = new QGroupBox(QStringLiteral("Skalierung"), tsStdPageSetup);
    auto *zl = new QGridLayout(rgZoom);
    rgZoomFit = new QRadioButton(QStringLiteral("Auf eine Seite verkleinern"), rgZoom);
    rgZoomFactor = new QRadioButton(QStringLiteral("Zoomfaktor:"), rgZoom);
    rgZoomFactor->setChecked(true);
    seZoom = spin(1, 500, rgZoom);
    seZoom->SetValue(100);
    zl->addWidget(rgZoomFit, 0, 0, 1, 2);
    zl->addWidget(rgZoomFactor, 1, 0);
    zl->addWidget(seZoom, 1, 1);
    grid->addWidget(rgZoom, 2, 0);
    connect(rgZoomFit, &QRadioButton::toggled, this, [this] { rgZoomPropertiesChange(); });

    gbMargins = new QGroupBox(QStringLiteral("Seitenränder"), tsStdPageSetup);
    auto *ml = new QGridLayout(gbMargins);
    MargLeft = spin(0, 0, gbMargins);
    MargTop = spin(0, 0, gbMargins);
    MargHdr = spin(0, 0, gbMargins);
    MargRight = spin(0, 0, gbMargins);
    MargBottom = spin(0, 0, gbMargins);
    MargFtr = spin(0, 0, gbMargins);
    PgOffsetX = spin(0, 0, gbMargins);
    PgOffsetY = spin(0, 0, gbMargins);
    MargTitle = spin(0, 0, gbMargins);
    // Three columns: left, top, header | right, bottom, footer | offsets and
    // the title margin.
    const std::array<TpmxSpinEdit *, 9> fields = {MargLeft, MargTop, MargHdr, MargRight, MargBottom,
                                                  MargFtr, PgOffsetX, PgOffsetY, MargTitle};
    for (int k = 0; k < 9; ++k) {
        MarginLabels[std::size_t(k)] = new QLabel(gbMargins);
        MarginLabels[std::size_t(k)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        MarginLabels[std::size_t(k)]->setBuddy(fields[std::size_t(k)]);
        ml->addWidget(MarginLabels[std::size_t(k)], k % 3, (k / 3) * 2);
        ml->addWidget(fields[std::size_t(k)], k % 3, (k / 3) * 2 + 1);
        fields[std::size_t(k)]->OnChange = [this] { marginChanged(); };
    }
    grid->addWidget(gbMargins, 3, 0, 1, 2);

    gbSchematic = new QGroupBox(QStringLiteral("Schematische Vorschau"), tsStdPageSetup);
    auto *sl = new QVBoxLayout(gbSchematic);
    PreviewImg = new QLabel(gbSchematic);
    PreviewImg->setFixedSize(265, 321);
    sl->addWidget(PreviewImg);
    grid->addWidget(gbSchematic, 0, 1, 3, 1);
}

void TQiBPageSetupForm::buildTitlePage()
{
    tsStdPageTitle = new QWidget;
    PageControl->addTab(tsStdPageTitle, QStringLiteral("Überschrift"));
    auto *l = new QVBoxLayout(tsStdPageTitle);
    gbTitlePreview = new QGroupBox(QStringLiteral("Vorschau"), tsStdPageTitle);
    auto *pl = new QVBoxLayout(gbTitlePreview);
    Preview = new QLabel(gbTitlePreview);
    Preview->setFixedSize(553, 153);
    Preview->setAutoFillBackground(true);
    Preview->setWordWrap(true);
    pl->addWidget(Preview);
    l->addWidget(gbTitlePreview);

    auto *row = new QHBoxLayout;
    gbTitleAlign = new QGroupBox(QStringLiteral("Horizontale Ausrichtung"), tsStdPageTitle);
    auto *al = new QHBoxLayout(gbTitleAlign);
    cxButton1 = toolButton(QStringLiteral("L"), gbTitleAlign);
    cxButton2 = toolButton(QStringLiteral("Z"), gbTitleAlign);
    cxButton3 = toolButton(QStringLiteral("R"), gbTitleAlign);
    al->addWidget(cxButton1);
    al->addWidget(cxButton2);
    al->addWidget(cxButton3);
    row->addWidget(gbTitleAlign);
    connect(cxButton1, &QToolButton::clicked, this, [this] { titleHAlign = 0; showTitlePreview(); });
    connect(cxButton2, &QToolButton::clicked, this, [this] { titleHAlign = 2; showTitlePreview(); });
    connect(cxButton3, &QToolButton::clicked, this, [this] { titleHAlign = 1; showTitlePreview(); });

    auto *placement = new QVBoxLayout;
    TitlePrint = new QCheckBox(QStringLiteral("Überschrift drucken"), tsStdPageTitle);
    eachPageRadio = new QRadioButton(QStringLiteral("Auf jeder Seite"), tsStdPageTitle);
    FirstPageRadio = new QRadioButton(QStringLiteral("Zentriert"), tsStdPageTitle);
    FirstPageRadio->setChecked(true);
    placement->addWidget(TitlePrint);
    placement->addWidget(eachPageRadio);
    placement->addWidget(FirstPageRadio);
    row->addLayout(placement);
    l->addLayout(row);
    connect(TitlePrint, &QCheckBox::toggled, this, [this] { TitlePrintPropertiesChange(); });

    gbTitle = new QGroupBox(QStringLiteral("Überschrift"), tsStdPageTitle);
    auto *tl = new QGridLayout(gbTitle);
    TitleText = new QPlainTextEdit(gbTitle);
    ChangeTtitleFontBtn = new QPushButton(QStringLiteral("Schriftart"), gbTitle);
    BkGndBtn = new QPushButton(QStringLiteral("Hintergrund"), gbTitle);
    tl->addWidget(TitleText, 0, 0, 3, 1);
    tl->addWidget(ChangeTtitleFontBtn, 0, 1);
    tl->addWidget(BkGndBtn, 1, 1);
    l->addWidget(gbTitle, 1);
    connect(TitleText, &QPlainTextEdit::textChanged, this, [this] {
        if (!FFilling)
            extractTitleText();
    });
    connect(ChangeTtitleFontBtn, &QPushButton::clicked, this, [this] {
        TFont f = titleFont;
        if (FontQuery && FontQuery(this, f)) {
            titleFont = f;
            showTitlePreview();
        }
    });
    connect(BkGndBtn, &QPushButton::clicked, this, [this] {
        TColor c = titleColor;
        if (ColorQuery && ColorQuery(this, c)) {
            titleColor = c;
            showTitlePreview();
        }
    });
}

void TQiBPageSetupForm::buildBorderPage()
{
    tsStdPageBorder = new QWidget;
    PageControl->addTab(tsStdPageBorder, QStringLiteral("Rahmen"));
    auto *l = new QGridLayout(tsStdPageBorder);
    BorderShow = new QCheckBox(QStringLiteral("Rahmen drucken"), tsStdPageBorder);
    gbBorderWidth = new QGroupBox(QStringLiteral("Rahmenbreite"), tsStdPageBorder);
    auto *wl = new QHBoxLayout(gbBorderWidth);
    BorderSize = spin(1, 100, gbBorderWidth);
    BorderSize->SetValue(1);
    wl->addWidget(BorderSize);
    wl->addWidget(new QLabel(QStringLiteral("Pixel"), gbBorderWidth));
    BorderColorBtn = new QPushButton(QStringLiteral("Farbe ändern"), tsStdPageBorder);
    gbBorderPreview = new QGroupBox(QStringLiteral("Vorschau"), tsStdPageBorder);
    auto *pl = new QVBoxLayout(gbBorderPreview);
    BorderPreview = new QLabel(gbBorderPreview);
    BorderPreview->setFixedSize(275, 417);
    pl->addWidget(BorderPreview);
    l->addWidget(BorderShow, 0, 0);
    l->addWidget(gbBorderWidth, 1, 0);
    l->addWidget(BorderColorBtn, 2, 0);
    l->setRowStretch(3, 1);
    l->addWidget(gbBorderPreview, 0, 1, 4, 1);
    connect(BorderShow, &QCheckBox::toggled, this, [this] { BorderShowClick(); });
    BorderSize->OnChange = [this] {
        if (!FFilling)
            displayBorder();
    };
    connect(BorderColorBtn, &QPushButton::clicked, this, [this] {
        TColor c = BorderColor;
        if (ColorQuery && ColorQuery(this, c)) {
            BorderColor = c;
            displayBorder();
        }
    });
}

void TQiBPageSetupForm::buildBackgroundPage()
{
    tsStdPageBackground = new QWidget;
    PageControl->addTab(tsStdPageBackground, QStringLiteral("Hintergrund"));
    auto *l = new QGridLayout(tsStdPageBackground);
    BgImage = new QCheckBox(QStringLiteral("Bild verwenden"), tsStdPageBackground);
    gbBgPosition = new QGroupBox(QStringLiteral("Position"), tsStdPageBackground);
    auto *pl = new QVBoxLayout(gbBgPosition);
    BgImgStyle = new QComboBox(gbBgPosition);
    BgImgStyle->addItems({QStringLiteral("gestreckt"), QStringLiteral("zentriert"), QStringLiteral("gekachelt")});
    BgImgStyle->setCurrentIndex(0);
    pl->addWidget(BgImgStyle);
    BgSelectBtn = new QPushButton(QStringLiteral("Farbe ändern"), tsStdPageBackground);
    gbBgPreview = new QGroupBox(QStringLiteral("Vorschau"), tsStdPageBackground);
    auto *vl = new QVBoxLayout(gbBgPreview);
    BgPreview = new QLabel(gbBgPreview);
    BgPreview->setFixedSize(275, 409);
    vl->addWidget(BgPreview);
    l->addWidget(BgImage, 0, 0);
    l->addWidget(gbBgPosition, 1, 0);
    l->addWidget(BgSelectBtn, 2, 0);
    l->setRowStretch(3, 1);
    l->addWidget(gbBgPreview, 0, 1, 4, 1);
    connect(BgImage, &QCheckBox::toggled, this, [this] {
        if (!FFilling)
            BgImageClick();
    });
    connect(BgImgStyle, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            showBackgroundSample();
    });
    connect(BgSelectBtn, &QPushButton::clicked, this, [this] { BgSelectBtnClick(); });
}

void TQiBPageSetupForm::buildHdrFtrPage()
{
    tsStdHdrFtr = new QWidget;
    PageControl->addTab(tsStdHdrFtr, QStringLiteral("Kopf- und Fußzeile"));
    auto *l = new QGridLayout(tsStdHdrFtr);
    for (int i = 1; i <= 6; ++i) {
        auto *frame = new TQiBHdrFtrFrame(tsStdHdrFtr);
        frame->setFixedSize(190, 105);
        auto *image = new QLabel(frame);
        auto *label = new QLabel(frame);
        image->setGeometry(2, 15, kBoxPictureW, kBoxPictureH);
        label->setGeometry(2, 15, kBoxPictureW, kBoxPictureH);
        label->setAutoFillBackground(true);
        label->setWordWrap(true);
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        frame->OnClick = [this, i] { HdrFtrChangeSelected(i); };
        HdrFtrBoxes[i] = frame;
        HdrFtrImages[i] = image;
        HdrFtrLabels[i] = label;
        l->addWidget(frame, (i - 1) / 3, (i - 1) % 3);
    }

    auto *tools = new QHBoxLayout;
    HdrFtrHAGroup = new QGroupBox(QStringLiteral("Horizontale Ausrichtung"), tsStdHdrFtr);
    auto *hl = new QHBoxLayout(HdrFtrHAGroup);
    HdrFtrHALeft = toolButton(QStringLiteral("L"), HdrFtrHAGroup);
    HdrFtrHACenter = toolButton(QStringLiteral("Z"), HdrFtrHAGroup);
    HdrFtrHARight = toolButton(QStringLiteral("R"), HdrFtrHAGroup);
    hl->addWidget(HdrFtrHALeft);
    hl->addWidget(HdrFtrHACenter);
    hl->addWidget(HdrFtrHARight);
    connect(HdrFtrHALeft, &QToolButton::clicked, this, [this] { setHAlign(0); });
    connect(HdrFtrHACenter, &QToolButton::clicked, this, [this] { setHAlign(2); });
    connect(HdrFtrHARight, &QToolButton::clicked, this, [this] { setHAlign(1); });
    HdrFtrVAGroup = new QGroupBox(QStringLiteral("Vertikale Ausrichtung"), tsStdHdrFtr);
    auto *vl = new QHBoxLayout(HdrFtrVAGroup);
    HdrFtrVATop = toolButton(QStringLiteral("O"), HdrFtrVAGroup);
    HdrFtrVAMiddle = toolButton(QStringLiteral("M"), HdrFtrVAGroup);
    HdrFtrVABottom = toolButton(QStringLiteral("U"), HdrFtrVAGroup);
    vl->addWidget(HdrFtrVATop);
    vl->addWidget(HdrFtrVAMiddle);
    vl->addWidget(HdrFtrVABottom);
    connect(HdrFtrVATop, &QToolButton::clicked, this, [this] { setVAlign(0); });
    connect(HdrFtrVAMiddle, &QToolButton::clicked, this, [this] { setVAlign(2); });
    connect(HdrFtrVABottom, &QToolButton::clicked, this, [this] { setVAlign(1); });
    HdrFtrContentGroup = new QGroupBox(QStringLiteral("Inhalt"), tsStdHdrFtr);
    auto *cl = new QHBoxLayout(HdrFtrContentGroup);
    HdrFtrImage = new QRadioButton(QStringLiteral("Bild"), HdrFtrContentGroup);
    HdrFtrText = new QRadioButton(QStringLiteral("Text"), HdrFtrContentGroup);
    HdrFtrText->setChecked(true);
    cl->addWidget(HdrFtrImage);
    cl->addWidget(HdrFtrText);
    connect(HdrFtrImage, &QRadioButton::clicked, this, [this] { HdrFtrSetSelectedIsImage(true); });
    connect(HdrFtrText, &QRadioButton::clicked, this, [this] { HdrFtrSetSelectedIsImage(false); });
    tools->addWidget(HdrFtrContentGroup);
    tools->addWidget(HdrFtrHAGroup);
    tools->addWidget(HdrFtrVAGroup);
    l->addLayout(tools, 2, 0, 1, 3);

    auto *edit = new QGridLayout;
    HdrFtrEditText = new QPlainTextEdit(tsStdHdrFtr);
    connect(HdrFtrEditText, &QPlainTextEdit::textChanged, this, [this] {
        if (FFilling || HdrFtrSelectedBox < 1 || HdrFtrBoxIsImage[HdrFtrSelectedBox])
            return;
        HdrFtrTextContents[HdrFtrSelectedBox] = HdrFtrEditText->toPlainText();
        HdrFtrUpdateLabel(HdrFtrSelectedBox);
    });
    HdrFtrImgStyleLabel = new QLabel(QStringLiteral("Bildposition"), tsStdHdrFtr);
    HdrFtrImgStyle = new QComboBox(tsStdHdrFtr);
    HdrFtrImgStyle->addItems({QStringLiteral("Anpassen"), QStringLiteral("Ausrichten"), QStringLiteral("Kacheln")});
    HdrFtrImgStyle->setCurrentIndex(1);
    connect(HdrFtrImgStyle, &QComboBox::activated, this, [this] { HdrFtrImgStylePropertiesChange(); });
    HdrFtrFontBtn = new QPushButton(QStringLiteral("Schriftart"), tsStdHdrFtr);
    HdrFtrBkImgBtn = new QPushButton(QStringLiteral("Hintergrund"), tsStdHdrFtr);
    connect(HdrFtrFontBtn, &QPushButton::clicked, this, [this] { HdrFtrFontBtnClick(); });
    connect(HdrFtrBkImgBtn, &QPushButton::clicked, this, [this] { HdrFtrBkImgBtnClick(); });
    HdrFtrAutoTextTokens = new QGroupBox(QStringLiteral("Autotext Felder"), tsStdHdrFtr);
    auto *tl = new QHBoxLayout(HdrFtrAutoTextTokens);
    const std::array<int, 6> tokenOrder = {1, 2, 3, 6, 5, 4};
    const std::array<const char *, 6> tokenLabels = {"Zeit", "Datum", "D+Z", "#", "##", "# / #"};
    for (std::size_t k = 0; k < 6; ++k) {
        auto *b = new QToolButton(HdrFtrAutoTextTokens);
        b->setText(QString::fromUtf8(tokenLabels[k]));
        tl->addWidget(b);
        HdrFtrTokenButtons[k] = b;
        connect(b, &QToolButton::clicked, this, [this, index = tokenOrder[k]] { HdrFtrInsertAutoText(index); });
    }
    edit->addWidget(HdrFtrEditText, 0, 0, 3, 1);
    edit->addWidget(HdrFtrFontBtn, 0, 1);
    edit->addWidget(HdrFtrBkImgBtn, 1, 1);
    edit->addWidget(HdrFtrImgStyleLabel, 0, 2);
    edit->addWidget(HdrFtrImgStyle, 1, 2);
    edit->addWidget(HdrFtrAutoTextTokens, 3, 0, 1, 3);
    l->addLayout(edit, 3, 0, 1, 3);
}

void TQiBPageSetupForm::buildChartPage()
{
    StdGanttOptions = new QWidget;
    PageControl->addTab(StdGanttOptions, QStringLiteral("Diagramm"));
    auto *l = new QGridLayout(StdGanttOptions);

    gbTimeRange = new QGroupBox(QStringLiteral("Zeitbereich"), StdGanttOptions);
    auto *tr = new QVBoxLayout(gbTimeRange);
    auto *radios = new QHBoxLayout;
    GOManualTR = new QRadioButton(QStringLiteral("Auswahl"), gbTimeRange);
    GOAutoTR = new QRadioButton(QStringLiteral("Alles"), gbTimeRange);
    GOAutoTR->setChecked(true);
    radios->addWidget(GOManualTR);
    radios->addWidget(GOAutoTR);
    tr->addLayout(radios);
    gbManualTR = new QGroupBox(QStringLiteral("Zeitbereich"), gbTimeRange);
    auto *ml = new QGridLayout(gbManualTR);
    GOStartDate = new QDateEdit(gbManualTR);
    GOEndDate = new QDateEdit(gbManualTR);
    GOStartDate->setCalendarPopup(true);
    GOEndDate->setCalendarPopup(true);
    ml->addWidget(new QLabel(QStringLiteral("Start"), gbManualTR), 0, 0);
    ml->addWidget(GOStartDate, 0, 1);
    ml->addWidget(new QLabel(QStringLiteral("Ende"), gbManualTR), 1, 0);
    ml->addWidget(GOEndDate, 1, 1);
    gbAutoTR = new QGroupBox(QStringLiteral("Zusätzliche Tage anzeigen"), gbTimeRange);
    auto *al = new QGridLayout(gbAutoTR);
    GOLeftOffset = spin(0, 100, gbAutoTR);
    GORightOffset = spin(0, 100, gbAutoTR);
    GOLeftOffset->SetValue(1);
    GORightOffset->SetValue(1);
    al->addWidget(new QLabel(QStringLiteral("Links"), gbAutoTR), 0, 0);
    al->addWidget(GOLeftOffset, 0, 1);
    al->addWidget(new QLabel(QStringLiteral("Tage(e)"), gbAutoTR), 0, 2);
    al->addWidget(new QLabel(QStringLiteral("Rechts"), gbAutoTR), 1, 0);
    al->addWidget(GORightOffset, 1, 1);
    al->addWidget(new QLabel(QStringLiteral("Tage(e)"), gbAutoTR), 1, 2);
    gbManualTR->setVisible(false);
    tr->addWidget(gbManualTR);
    tr->addWidget(gbAutoTR);
    l->addWidget(gbTimeRange, 0, 0);
    connect(GOManualTR, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            GOManualTRClick();
    });
    connect(GOAutoTR, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            GOAutoTRClick();
    });

    auto *checks = new QVBoxLayout;
    cbFitWeeks = new QCheckBox(QStringLiteral("Jede Kalenderwoche auf eine neue Seite drucken."), StdGanttOptions);
    cbTimeScaleUnder = new QCheckBox(QStringLiteral("Zeitskala auch unterhalb des Diagramms drucken."),
                                     StdGanttOptions);
    checks->addWidget(cbFitWeeks);
    checks->addWidget(cbTimeScaleUnder);
    l->addLayout(checks, 1, 0);
    connect(cbFitWeeks, &QCheckBox::toggled, this, [this] {
        if (!FFilling)
            cbFitWeeksClick();
    });

    gbBarText = new QGroupBox(QStringLiteral("Balkenbeschriftung"), StdGanttOptions);
    auto *bl = new QVBoxLayout(gbBarText);
    GOBTPrint = new QCheckBox(QStringLiteral("Balkenbeschriftung drucken"), gbBarText);
    gbBTPos = new QGroupBox(gbBarText);
    auto *pl = new QGridLayout(gbBTPos);
    cbBTLeft = new QCheckBox(QStringLiteral("Links"), gbBTPos);
    cbBTTop = new QCheckBox(QStringLiteral("Oben"), gbBTPos);
    cbBTCenter = new QCheckBox(QStringLiteral("Zentral"), gbBTPos);
    cbBTBottom = new QCheckBox(QStringLiteral("Unten"), gbBTPos);
    cbBTRight = new QCheckBox(QStringLiteral("Rechts"), gbBTPos);
    pl->addWidget(cbBTTop, 0, 1);
    pl->addWidget(cbBTLeft, 1, 0);
    pl->addWidget(cbBTCenter, 1, 1);
    pl->addWidget(cbBTRight, 1, 2);
    pl->addWidget(cbBTBottom, 2, 1);
    GOConnectionsPrint = new QCheckBox(QStringLiteral("Verknüpfungen drucken"), gbBarText);
    GOConnectionsPrint->setVisible(false);
    bl->addWidget(GOBTPrint);
    bl->addWidget(gbBTPos);
    bl->addWidget(GOConnectionsPrint);
    l->addWidget(gbBarText, 2, 0);
    // The positions follow the print box when the user clicks it.
    connect(GOBTPrint, &QCheckBox::clicked, this, [this] { GOBTPrintPropertiesChange(); });

    gbPagination = new QGroupBox(QStringLiteral("Seitenumbruch"), StdGanttOptions);
    auto *ql = new QVBoxLayout(gbPagination);
    GORowSplit = new QCheckBox(QStringLiteral("Umbruch innerhalb eines Vorgangs vermeiden"), gbPagination);
    GOColumnSplit = new QCheckBox(QStringLiteral("Umbruch innerhalb einer Spalte vermeiden"), gbPagination);
    ql->addWidget(GORowSplit);
    ql->addWidget(GOColumnSplit);
    l->addWidget(gbPagination, 3, 0);

    gbColumns = new QGroupBox(QStringLiteral("Spalte auf jeder Seite anzeigen."), StdGanttOptions);
    auto *cl = new QVBoxLayout(gbColumns);
    clbColumns = new QListWidget(gbColumns);
    cl->addWidget(clbColumns);
    l->addWidget(gbColumns, 0, 1, 4, 1);
}

// ---- showing -------------------------------------------------------------------------

int TQiBPageSetupForm::execute(TQiBPageSetupTab tab)
{
    QWidget *page = PageControl->widget(int(tab));
    // The visibility of the pages is settled when the dialog is shown; ask
    // the same question here.
    bool visible = page != nullptr;
    if (tab == pstTitle)
        visible = !(PrintPreview && PrintPreview->HideTitleOptions());
    else if (tab == pstChart)
        visible = PrintPreview && PrintPreview->PrintOptions().PrintGraph() && PrintPreview->isGantt();
    PageControl->setCurrentIndex(visible ? int(tab) : int(pstPrinter));
    const int r = QiBCommonDefs::ShowModal(*this);
    return r == mrOk ? mrOk : mrCancel;
}

void TQiBPageSetupForm::localize()
{
    auto T = [](const char *key, const char *design) { return LocalizedText(key, QString::fromUtf8(design)); };
    setWindowTitle(T("pp_ps_pagesetup", "Seite einrichten"));
    PageControl->setTabText(pstPrinter, T("pp_ps_printeroptions", "Druckereinstellungen"));
    PageControl->setTabText(pstTitle, T("pp_ps_caption", "Überschrift"));
    PageControl->setTabText(pstBorder, T("pp_ps_border", "Rahmen"));
    PageControl->setTabText(pstBackground, T("pp_ps_background", "Hintergrund"));
    PageControl->setTabText(pstHeaderFooter, T("pp_ps_headerfooter", "Kopf- und Fußzeile"));
    PageControl->setTabText(pstChart, T("pp_ps_ganttchart", "Diagramm"));
    CancelBtn->setText(T("pp_bn_Cancel", "Abbrechen"));
    // Printer page.
    gbPrinterPaper->setTitle(T("pp_ps_printerpaperformat", "Drucker und Papierformat"));
    gbSchematic->setTitle(T("pp_ps_preview", "Vorschau"));
    gbLayout->setTitle(T("pp_ps_layout", "Layout"));
    rgZoom->setTitle(T("pp_ps_scaling", "Skalierung"));
    rgZoomFit->setText(T("pp_ps_fittopage", "Auf eine Seite verkleinern"));
    rgZoomFactor->setText(T("pp_label_zoomfactor", "Zoomfaktor:"));
    gbMargins->setTitle(T("pp_ps_pageborder", "Seitenränder"));
    PortraitRB->setText(T("pp_pf_portrait", "Hochformat"));
    LandscapeRB->setText(T("pp_pf_landscape", "Querformat"));
    const std::array<const char *, 9> marginKeys = {"pp_mi_left",   "pp_mi_top",    "pp_mi_header",
                                                    "pp_mi_right",  "pp_mi_bottom", "pp_mi_footer",
                                                    "pp_ps_offsetleft", "pp_ps_offsettop", "pp_ps_caption"};
    const std::array<const char *, 9> marginDesign = {"Links",  "Oben",    "Kopfzeile",   "Rechts",   "Unten",
                                                      "Fußzeile", "Offset Links", "Offset Oben", "Überschrift"};
    for (std::size_t k = 0; k < 9; ++k)
        MarginLabels[k]->setText(T(marginKeys[k], marginDesign[k]));
    // Title page.
    gbTitlePreview->setTitle(T("pp_ps_preview", "Vorschau"));
    gbTitleAlign->setTitle(T("pp_ps_horizontalalignment", "Horizontale Ausrichtung"));
    gbTitle->setTitle(T("pp_ps_caption", "Überschrift"));
    ChangeTtitleFontBtn->setText(T("pp_bn_font", "Schriftart"));
    BkGndBtn->setText(T("pp_bn_background", "Hintergrund"));
    TitlePrint->setText(T("pp_ps_printcaption", "Überschrift drucken"));
    eachPageRadio->setText(T("pp_ps_caption_eachpage", "Auf jeder Seite"));
    FirstPageRadio->setText(T("pp_ps_caption_centered", "Zentriert"));
    // Border page.
    BorderShow->setText(T("pp_ps_border_printborder", "Rahmen drucken"));
    gbBorderWidth->setTitle(T("pp_ps_border_borderwidth", "Rahmenbreite"));
    BorderColorBtn->setText(T("pp_bn_border_changecolor", "Farbe ändern"));
    gbBorderPreview->setTitle(T("pp_ps_preview", "Vorschau"));
    // Background page.
    BgImage->setText(T("pp_ps_background_useimage", "Bild verwenden"));
    gbBgPosition->setTitle(T("pp_ps_background_position", "Position"));
    gbBgPreview->setTitle(T("pp_ps_preview", "Vorschau"));
    BgSelectBtn->setText(T("pp_bn_border_changecolor", "Farbe ändern"));
    if (BgImgStyle->count() == 3) {
        BgImgStyle->setItemText(0, T("pp_ps_border_item1", "gestreckt"));
        BgImgStyle->setItemText(1, T("pp_ps_border_item2", "zentriert"));
        BgImgStyle->setItemText(2, T("pp_ps_border_item3", "gekachelt"));
    }
    // Header and footer page.
    const std::array<const char *, 6> boxKeys = {"pp_ps_headerleft", "pp_ps_headercenter", "pp_ps_headerright",
                                                 "pp_ps_footerleft", "pp_ps_footercenter", "pp_ps_footerright"};
    const std::array<const char *, 6> boxDesign = {"Kopfzeile links", "Kopfzeile Mitte", "Kopfzeile rechts",
                                                   "Fußzeile links",  "Fußzeile Mitte",  "Fußzeile rechts"};
    for (int i = 1; i <= 6; ++i)
        HdrFtrBoxes[i]->setTitle(T(boxKeys[std::size_t(i - 1)], boxDesign[std::size_t(i - 1)]));
    HdrFtrHAGroup->setTitle(T("pp_ps_horizontalalignment", "Horizontale Ausrichtung"));
    HdrFtrVAGroup->setTitle(T("pp_ps_verticalalignment", "Vertikale Ausrichtung"));
    HdrFtrContentGroup->setTitle(T("pp_ps_content", "Inhalt"));
    HdrFtrImage->setText(T("pp_ps_image", "Bild"));
    HdrFtrText->setText(T("pp_ps_text", "Text"));
    HdrFtrFontBtn->setText(T("pp_bn_font", "Schriftart"));
    HdrFtrAutoTextTokens->setTitle(T("pp_ps_autotextfields", "Autotext Felder"));
    const std::array<const char *, 6> hintKeys = {"pp_ht_time", "pp_ht_date",      "pp_ht_datetime",
                                                  "pp_ht_page", "pp_ht_pagecount", "pp_ht_pageof"};
    // The hint is each button's text too, so it reads in the program's language.
    for (std::size_t k = 0; k < 6; ++k) {
        HdrFtrTokenButtons[k]->setText(T(hintKeys[k], ""));
        HdrFtrTokenButtons[k]->setToolTip(T(hintKeys[k], ""));
    }
    // Chart page.
    gbTimeRange->setTitle(T("pp_ps_timerange", "Zeitbereich"));
    GOManualTR->setText(T("pp_ps_selection", "Auswahl"));
    GOAutoTR->setText(T("pp_ps_auto", "Alles"));
    gbManualTR->setTitle(T("pp_ps_timerange", "Zeitbereich"));
    gbAutoTR->setTitle(T("pp_ps_additionaldays", "Zusätzliche Tage anzeigen"));
    if (auto *g = qobject_cast<QGridLayout *>(gbManualTR->layout())) {
        if (auto *lbl = qobject_cast<QLabel *>(g->itemAtPosition(0, 0)->widget()))
            lbl->setText(T("pp_ps_timerange_start", "Start"));
        if (auto *lbl = qobject_cast<QLabel *>(g->itemAtPosition(1, 0)->widget()))
            lbl->setText(T("pp_ps_timerange_end", "Ende"));
    }
    if (auto *g = qobject_cast<QGridLayout *>(gbAutoTR->layout())) {
        const std::array<std::pair<int, const char *>, 4> cells = {
            {{0, "pp_mi_left"}, {1, "pp_mi_right"}, {0, "pp_mi_days"}, {1, "pp_mi_days"}}};
        for (std::size_t k = 0; k < cells.size(); ++k)
            if (auto *lbl = qobject_cast<QLabel *>(g->itemAtPosition(cells[k].first, k < 2 ? 0 : 2)->widget()))
                lbl->setText(T(cells[k].second, lbl->text().toUtf8().constData()));
    }
    cbFitWeeks->setText(T("pp_ps_calendric_week", "Jede Kalenderwoche auf eine neue Seite drucken."));
    cbTimeScaleUnder->setText(T("pp_ps_timescale_under", "Zeitskala auch unterhalb des Diagramms drucken."));
    gbColumns->setTitle(T("pp_ps_coloneachpage", "Spalte auf jeder Seite anzeigen."));
    gbBarText->setTitle(T("pp_bc_barcaption", "Balkenbeschriftung"));
    GOBTPrint->setText(T("pp_bc_printbarcaption", "Balkenbeschriftung drucken"));
    cbBTLeft->setText(T("pp_mi_left", "Links"));
    cbBTRight->setText(T("pp_mi_right", "Rechts"));
    cbBTTop->setText(T("pp_mi_top", "Oben"));
    cbBTCenter->setText(T("pp_mi_center", "Zentral"));
    cbBTBottom->setText(T("pp_mi_bottom", "Unten"));
    gbPagination->setTitle(T("pp_ps_pagination", "Seitenumbruch"));
    GOConnectionsPrint->setText(T("pp_ps_printconnections", "Verknüpfungen drucken"));
    GORowSplit->setText(T("pp_ps_nobreakonrow", "Umbruch innerhalb eines Vorgangs vermeiden"));
    GOColumnSplit->setText(T("pp_ps_nobreakoncolumn", "Umbruch innerhalb einer Spalte vermeiden"));
}

void TQiBPageSetupForm::showEvent(QShowEvent *event)
{
    const TQiBSpecialProgramOptions special = PrintPreview ? PrintPreview->SpecialProgramOptions() : poNone;
    Image1->setVisible(special != poNone);
    if (special == poZentoman)
        StaticText2->setText(QStringLiteral("Hinweis: Stellen Sie bitte im Zentomanager Drucker, Format und Layout ein."));
    else if (special == poBrix)
        StaticText2->setText(QStringLiteral("Hinweis: Stellen Sie bitte im Brix-Manager Drucker, Format und Layout ein."));
    else
        StaticText2->clear();
    localize();
    readPrintOptions();
    initPapersList();
    displayPreview();
    displayBorder();
    showBackgroundSample();
    PageControl->setTabVisible(pstChart, PrintPreview && PrintPreview->PrintOptions().PrintGraph()
                                             && PrintPreview->isGantt());
    PageControl->setTabVisible(pstTitle, !(PrintPreview && PrintPreview->HideTitleOptions()));
    if (LandscapeRB->isChecked())
        LandscapeRBClick();
    else
        PortraitRBClick();
    QDialog::showEvent(event);
}

QString TQiBPageSetupForm::pictureFolder() const
{
    return PrintPreview ? PrintPreview->PrintOptions().CurrentDir() : QString();
}

// ---- the options ---------------------------------------------------------------------

void TQiBPageSetupForm::initPapersList()
{
    const QString name = PrintPreview ? PrintPreview->PrintOptions().paperformatName : QString();
    StdPaperFormatCombo->clear();
    StdPaperFormatCombo->setEditText(name);
}

void TQiBPageSetupForm::populateColumns()
{
    clbColumns->clear();
    if (!PrintPreview)
        return;
    TQiBPrintOptions &o = PrintPreview->PrintOptions();
    o.TableWidth = 0;
    o.TableColumnWidths.clear();
    TPMXTreeGrid *tree = PrintPreview->tree();
    TPMXTreeHeader *h = tree ? tree->header() : nullptr;
    if (!h)
        return;
    for (int i = 0; i < h->countCells(); ++i) {
        TPMXTreeHeaderCell *c = h->getHeaderCell(i);
        if (!c || !c->visible())
            continue;
        o.TableColumnWidths.push_back(c->getWidth() - 1);
        o.TableWidth += c->getWidth();
        auto *item = new QListWidgetItem(c->title(), clbColumns);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TQiBPageSetupForm::readPrintOptions()
{
    if (!PrintPreview)
        return;
    TQiBPrintOptions &o = PrintPreview->PrintOptions();
    FFilling = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{FFilling};

    // Printer and paper, the table's columns.
    const int known = StdPrinterCombo->findText(o.printerName);
    if (!o.printerName.isEmpty() && known >= 0)
        StdPrinterCombo->setCurrentIndex(known);
    else
        StdPrinterCombo->setCurrentIndex(StdPrinterCombo->findText(PrintPreview->Printer().CurrentPrinterName()));
    o.paperformatName = PrintPreview->Printer().device().pageLayout().pageSize().name();
    StdPaperFormatCombo->setEditText(o.paperformatName);
    populateColumns();

    // The paper size comes from the printer.
    QPrinter &printer = PrintPreview->Printer().device();
    const TQiBDeviceMetrics metrics = QiBCommonDefs::DeviceMetrics(printer);
    if (metrics.HORZSIZE > 0 && metrics.VERTSIZE > 0) {
        pageWidth = metrics.HORZSIZE;
        pageHeight = metrics.VERTSIZE;
        if (o.PageWidth() != pageWidth)
            o.SetPageWidth(pageWidth);
        if (o.PageHeight() != pageHeight)
            o.SetPageHeight(pageHeight);
    } else {
        pageWidth = 202;
        pageHeight = 287;
        ShowMessage(LocalizedText("pp_msg_noprinter_pre", QString()) + PrintPreview->Printer().CurrentPrinterName()
                    + LocalizedText("pp_msg_noprinter_post", QString()));
    }

    // Margins, offsets, scaling.
    // No limits while the values are set: the fields take what the options
    // hold, and setMargLimits then keeps them consistent.
    for (TpmxSpinEdit *e : {MargLeft, MargRight, MargTop, MargBottom, MargHdr, MargFtr, MargTitle, PgOffsetX, PgOffsetY}) {
        e->setMinValue(0);
        e->setMaxValue(0);
    }
    MargLeft->SetValue(o.PageMarginLeft());
    MargRight->SetValue(o.PageMarginRight());
    MargTop->SetValue(o.PageMarginTop());
    MargBottom->SetValue(o.PageMarginBottom());
    MargHdr->SetValue(o.PageMarginHeader());
    MargFtr->SetValue(o.PageMarginFooter());
    MargTitle->SetValue(o.PageMarginTitle());
    PgOffsetX->SetValue(o.PageOffsetX());
    PgOffsetY->SetValue(o.PageOffsetY());
    {
        const std::array<TpmxSpinEdit *, 9> margins = {MargLeft, MargRight, MargTop, MargBottom, MargHdr,
                                                       MargFtr, MargTitle, PgOffsetX, PgOffsetY};
        for (std::size_t k = 0; k < margins.size(); ++k)
            FShown.margins[k] = margins[k]->Value();
    }
    (o.FitToPage() ? rgZoomFit : rgZoomFactor)->setChecked(true);
    seZoom->SetValue(roundEven(o.ManualZoom()));
    FShown.zoom = seZoom->Value();
    FShown.manualZoom = o.ManualZoom();
    seZoom->setEnabled(rgZoomFactor->isChecked());
    setMargLimits();

    // Orientation, from the printer.
    o.paperOrientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    (o.paperOrientation ? LandscapeRB : PortraitRB)->setChecked(true);
    LandscapeImg->setVisible(o.paperOrientation != 0);
    PortraitImg->setVisible(o.paperOrientation == 0);

    // Title.
    TitlePrint->setChecked(o.TitleShow());
    titleFont = o.titleOptions().font;
    TitleText->setPlainText(toLF(o.titleOptions().contents));
    titleColor = o.titleOptions().color;
    titleHAlign = o.titleOptions().halign;
    eachPageRadio->setChecked(o.TitleEachPage());
    FirstPageRadio->setChecked(!o.TitleEachPage());
    showTitlePreview();
    TitlePrintPropertiesChange();

    // Border.
    BorderShow->setChecked(o.BorderShow());
    BorderColor = o.BorderColor();
    BorderSize->SetValue(o.BorderSize());
    FShown.borderSize = BorderSize->Value();
    FShown.optionBorderSize = o.BorderSize();
    BorderShowClick();

    // Background.
    BkFile = o.bkFileName;
    BkIsImage = o.bkIsImage;
    BkColor = o.bkColor;
    BgImage->setChecked(BkIsImage);
    BgImgStyle->setEnabled(BkIsImage);
    updateBgSelectCaption();
    BgImgStyle->setCurrentIndex(std::clamp(o.bkStyle, 0, 2));
    BkGraphic = setGraphic(BkFile, pictureFolder());

    // Boxes.
    for (int i = 1; i <= 6; ++i) {
        const TQiBHdrFtrBoxOptions &b = o.HdrFtrOptions[i];
        HdrFtrLabelFonts[i] = b.font;
        HdrFtrLabelColors[i] = b.color;
        HdrFtrVAlign[i] = b.valign;
        HdrFtrHAlign[i] = b.halign;
        HdrFtrBoxIsImage[i] = b.isImage;
        HdrFtrImageFiles[i] = b.imageFile;
        HdrFtrImgStyles[i] = b.imageStyle;
        HdrFtrGraphics[i] = setGraphic(b.imageFile, pictureFolder());
        HdrFtrTextContents[i] = toLF(b.contents);
        HdrFtrUpdateLabel(i);
    }
    for (int i = 1; i <= 6; ++i) {
        HdrFtrBoxes[i]->setFlat(false);
        if (HdrFtrBoxIsImage[i])
            displayBoxPicture(i);
    }
    HdrFtrSelectedBox = -1;
    HdrFtrChangeSelected(1);

    // Chart page.
    GORowSplit->setChecked(o.PageBreak());
    GOColumnSplit->setChecked(o.ColumnBreak());
    GOManualTR->setChecked(!o.TimeRangeAuto());
    GOAutoTR->setChecked(o.TimeRangeAuto());
    if (o.TimeRangeAuto())
        GOAutoTRClick();
    else
        GOManualTRClick();
    GOStartDate->setDate(toQDate(o.StartDate()));
    GOEndDate->setDate(toQDate(o.EndDate()));
    GOLeftOffset->SetValue(o.TimeRangeLeftOffset());
    GORightOffset->SetValue(o.TimeRangeRightOffset());
    FShown.startDate = GOStartDate->date();
    FShown.endDate = GOEndDate->date();
    FShown.optionStartDate = o.StartDate();
    FShown.optionEndDate = o.EndDate();
    FShown.leftOffset = GOLeftOffset->Value();
    FShown.rightOffset = GORightOffset->Value();
    FShown.optionLeftOffset = o.TimeRangeLeftOffset();
    FShown.optionRightOffset = o.TimeRangeRightOffset();
    GOBTPrint->setChecked(o.PrintBarText());
    GOBTPrintPropertiesChange();
    GOConnectionsPrint->setChecked(o.PrintConnections());
    cbBTLeft->setChecked(o.PrintBarTextLeft());
    cbBTRight->setChecked(o.PrintBarTextRight());
    cbBTTop->setChecked(o.PrintBarTextTop());
    cbBTBottom->setChecked(o.PrintBarTextBottom());
    cbBTCenter->setChecked(o.PrintBarTextCenter());
    cbFitWeeks->setChecked(o.FitWeeks());
    cbTimeScaleUnder->setChecked(o.PrintTimeScaleUnder());
    TPMXGanttDocument *doc = PrintPreview->document();
    TPMXDocumentCalendar *cal = doc ? doc->calendar() : nullptr;
    if (PrintPreview->isGantt() && cal && cal->getTimeMode() != tmDay) {
        cbFitWeeks->setChecked(false);
        cbFitWeeks->setEnabled(false);
    } else {
        cbFitWeeks->setEnabled(true);
    }
    // One week per page needs the breaks between time columns.
    if (cbFitWeeks->isChecked())
        GOColumnSplit->setChecked(true);
    GOColumnSplit->setEnabled(!cbFitWeeks->isChecked());

    // The repeated table columns, by title.
    o.SetDisplayColumnsWidth(0);
    o.selectedColumns.clear();
    if (o.PrintTable()) {
        for (int position = 0; position < clbColumns->count(); ++position) {
            QListWidgetItem *item = clbColumns->item(position);
            if (o.DisplayColumns().contains(item->text()) && position < int(o.TableColumnWidths.size())) {
                item->setCheckState(Qt::Checked);
                o.selectedColumns.push_back(position);
                o.SetDisplayColumnsWidth(o.DisplayColumnsWidth() + o.TableColumnWidths[std::size_t(position)]);
            }
        }
    }

    // The embedding program's own captions.
    if (PrintPreview->SpecialProgramOptions() == poZentoman) {
        gbBarText->setTitle(QStringLiteral("Balkenbeschriftungen / Verknüpfungen"));
        GOConnectionsPrint->setVisible(true);
    }
}

void TQiBPageSetupForm::writePrintOptions()
{
    if (!PrintPreview)
        return;
    TQiBPrintOptions &o = PrintPreview->PrintOptions();
    o.printerName = StdPrinterCombo->currentText();
    auto value = [](const TpmxSpinEdit *e) { return e->CheckValue(e->Value()); };
    o.SetPageMarginLeft(value(MargLeft));
    o.SetPageMarginRight(value(MargRight));
    o.SetPageMarginTop(value(MargTop));
    o.SetPageMarginBottom(value(MargBottom));
    o.SetPageMarginHeader(value(MargHdr));
    o.SetPageMarginFooter(value(MargFtr));
    o.SetPageMarginTitle(value(MargTitle));
    o.SetPageOffsetX(value(PgOffsetX));
    o.SetPageOffsetY(value(PgOffsetY));
    o.SetPageWidth(pageWidth);
    o.SetPageHeight(pageHeight);
    // A field still showing what reading put there keeps the option's
    // value, which the field may show only rounded or limited.
    o.SetManualZoom(value(seZoom) == FShown.zoom ? FShown.manualZoom : value(seZoom));
    o.SetFitToPage(rgZoomFit->isChecked());
    o.SetFitWeeks(cbFitWeeks->isChecked());
    o.SetPrintTimeScaleUnder(cbTimeScaleUnder->isChecked());
    o.SetTitleShow(TitlePrint->isChecked());
    o.titleOptions().font = titleFont;
    o.titleOptions().contents = toCRLF(TitleText->toPlainText());
    o.titleOptions().color = titleColor;
    o.titleOptions().halign = titleHAlign;
    o.SetTitleEachPage(eachPageRadio->isChecked());
    o.SetBorderShow(BorderShow->isChecked());
    o.SetBorderColor(BorderColor);
    o.SetBorderSize(value(BorderSize) == FShown.borderSize ? FShown.optionBorderSize : value(BorderSize));
    o.bkFileName = BkFile;
    o.bkIsImage = BkIsImage;
    o.bkColor = BkColor;
    o.bkStyle = std::max(BgImgStyle->currentIndex(), 0);
    for (int i = 1; i <= 6; ++i) {
        TQiBHdrFtrBoxOptions &b = o.HdrFtrOptions[i];
        b.font = HdrFtrLabelFonts[i];
        b.color = HdrFtrLabelColors[i];
        b.halign = HdrFtrHAlign[i];
        b.valign = HdrFtrVAlign[i];
        b.isImage = HdrFtrBoxIsImage[i];
        b.imageFile = HdrFtrImageFiles[i];
        b.imageStyle = HdrFtrImgStyles[i];
        b.contents = toCRLF(HdrFtrTextContents[i]);
    }
    o.SetPageBreak(GORowSplit->isChecked());
    o.SetColumnBreak(GOColumnSplit->isChecked());
    o.SetTimeRangeAuto(GOAutoTR->isChecked());
    if (GOAutoTR->isChecked()) {
        o.SetTimeRangeLeftOffset(value(GOLeftOffset) == FShown.leftOffset ? FShown.optionLeftOffset
                                                                           : value(GOLeftOffset));
        o.SetTimeRangeRightOffset(value(GORightOffset) == FShown.rightOffset ? FShown.optionRightOffset
                                                                              : value(GORightOffset));
    } else {
        o.SetStartDate(GOStartDate->date() == FShown.startDate ? FShown.optionStartDate
                                                               : fromQDate(GOStartDate->date()));
        o.SetEndDate(GOEndDate->date() == FShown.endDate ? FShown.optionEndDate : fromQDate(GOEndDate->date()));
    }
    o.SetPrintBarText(GOBTPrint->isChecked());
    o.SetPrintConnections(GOConnectionsPrint->isChecked());
    o.SetPrintBarTextLeft(cbBTLeft->isChecked());
    o.SetPrintBarTextRight(cbBTRight->isChecked());
    o.SetPrintBarTextTop(cbBTTop->isChecked());
    o.SetPrintBarTextBottom(cbBTBottom->isChecked());
    o.SetPrintBarTextCenter(cbBTCenter->isChecked());
    o.DisplayColumns().clear();
    o.SetDisplayColumnsWidth(0);
    o.selectedColumns.clear();
    if (o.PrintTable()) {
        for (int position = 0; position < clbColumns->count(); ++position) {
            QListWidgetItem *item = clbColumns->item(position);
            if (item->checkState() != Qt::Checked || position >= int(o.TableColumnWidths.size()))
                continue;
            o.DisplayColumns().append(item->text());
            o.selectedColumns.push_back(position);
            o.SetDisplayColumnsWidth(o.DisplayColumnsWidth() + o.TableColumnWidths[std::size_t(position)]);
        }
    }
}

// ---- OK and Cancel -----------------------------------------------------------------------

void TQiBPageSetupForm::OKBtnClick()
{
    // The memo's text goes into the box being edited.
    if (HdrFtrSelectedBox >= 1) {
        HdrFtrBoxes[HdrFtrSelectedBox]->setFlat(false);
        if (!HdrFtrBoxIsImage[HdrFtrSelectedBox])
            HdrFtrTextContents[HdrFtrSelectedBox] = HdrFtrEditText->toPlainText();
    }
    writePrintOptions();
    done(mrOk);
}

void TQiBPageSetupForm::CancelBtnClick()
{
    // The printer is left as it is: its paper is never chosen here.
    if (HdrFtrSelectedBox >= 1)
        HdrFtrBoxes[HdrFtrSelectedBox]->setFlat(false);
    readPrintOptions();
    done(mrCancel);
}

void TQiBPageSetupForm::reject()
{
    CancelBtnClick();
}

// ---- the printer page ------------------------------------------------------------------------

void TQiBPageSetupForm::PortraitRBClick()
{
    PortraitImg->setVisible(true);
    LandscapeImg->setVisible(false);
    if (pageWidth > pageHeight) {
        std::swap(pageWidth, pageHeight);
        setMargLimits();
        displayPreview();
    }
}

void TQiBPageSetupForm::LandscapeRBClick()
{
    PortraitImg->setVisible(false);
    LandscapeImg->setVisible(true);
    if (pageHeight > pageWidth) {
        std::swap(pageWidth, pageHeight);
        setMargLimits();
        displayPreview();
    }
}

void TQiBPageSetupForm::rgZoomPropertiesChange()
{
    seZoom->setEnabled(rgZoomFactor->isChecked());
}

void TQiBPageSetupForm::marginChanged()
{
    if (FFilling)
        return;
    displayPreview();
    setMargLimits();
}

bool TQiBPageSetupForm::correctValues() const
{
    int v = 0;
    for (const TpmxSpinEdit *e : {MargLeft, MargRight, MargTop, MargBottom, MargHdr, MargFtr, MargTitle, PgOffsetX, PgOffsetY})
        if (!valueOf(e, v))
            return false;
    return true;
}

void TQiBPageSetupForm::setMargLimits()
{
    if (!correctValues())
        return;
    // A value being typed may lie outside its field's range for a moment
    // (the field limits it when it is left); the others are computed from
    // it as limited, so that they never follow a value that cannot stay.
    auto limited = [](const TpmxSpinEdit *e) {
        int v = 0;
        valueOf(e, v);
        return e->MinValue() < e->MaxValue() ? std::clamp(v, e->MinValue(), e->MaxValue()) : v;
    };
    const int L = limited(MargLeft), R = limited(MargRight), T = limited(MargTop), B = limited(MargBottom);
    const int H = limited(MargHdr), F = limited(MargFtr), Ti = limited(MargTitle);
    const int W = pageWidth, Hp = pageHeight;
    struct Limit {
        TpmxSpinEdit *field;
        int min, max;
    };
    // In the order of FShown.margins.
    const Limit limits[] = {
        {MargLeft, 0, W - R - 1},  {MargRight, 0, W - L - 1},  {MargTop, Ti, Hp - B - 1},
        {MargBottom, F, Hp - T - 1}, {MargHdr, 0, Ti},          {MargFtr, 0, B},
        {MargTitle, H, T},         {PgOffsetX, 0, W},          {PgOffsetY, 0, Hp},
    };
    // Reading only widens the ranges; an edit that leaves a field no room
    // sets it, as the user made it so.
    const bool reading = FFilling;
    FFilling = true;
    for (std::size_t k = 0; k < std::size(limits); ++k) {
        const Limit &l = limits[k];
        if (l.min >= l.max && (!reading || l.field->Value() == l.min)) {
            l.field->setMinValue(l.min);
            l.field->setMaxValue(l.min);
            l.field->setEnabled(false);
            if (l.field->Value() != l.min)
                l.field->SetValue(l.min);
            continue;
        }
        // A profile's value outside what the others leave (the footer
        // margin beyond the bottom margin, as the profiles' own defaults
        // have it) stays reachable: the limits never move it.
        const int kept = FShown.margins[k];
        l.field->setMinValue(std::min(l.min, kept));
        l.field->setMaxValue(std::max(l.max, kept));
        l.field->setEnabled(true);
    }
    FFilling = reading;
}

void TQiBPageSetupForm::displayPreview()
{
    if (!correctValues() || pageWidth <= 0 || pageHeight <= 0)
        return;
    const int Wi = PreviewImg->width(), Hi = PreviewImg->height();
    TBitmap bmp(Wi, Hi, pf24bit);
    TCanvas &c = bmp.Canvas();
    c.Brush.Style = bsSolid;
    c.Brush.Color = clGray;
    c.FillRect(TRect(0, 0, Wi, Hi));
    const double W = pageWidth, Hp = pageHeight;
    double s = (Wi - 25) / W;
    if (Hi - 25 < Hp * s)
        s = (Hi - 25) / Hp;
    const int x0 = roundEven(Wi - W * s) / 2, y0 = roundEven(Hi - Hp * s) / 2;
    const int x1 = Wi - x0 + 1, y1 = Hi - y0 + 1;
    c.Brush.Color = clWhite;
    c.FillRect(TRect(x0, y0, x1, y1));
    auto m = [&](const TpmxSpinEdit *e) { return roundEven(s * e->Value()); };
    c.Pen = TPen{clBlack, psDash, 1, pecRound};
    c.SetBkMode(TRANSPARENT);
    for (int y : {y0 + m(MargHdr), y0 + m(MargTitle), y0 + m(MargTop), y1 - m(MargFtr), y1 - m(MargBottom)}) {
        c.MoveTo(x0, y);
        c.LineTo(x1, y);
    }
    for (int x : {x0 + m(MargLeft), x1 - m(MargRight)}) {
        c.MoveTo(x, y0);
        c.LineTo(x, y1);
    }
    c.SetBkMode(OPAQUE);
    c.SetBkColor(TColor(0xC0C0C0));
    c.Brush.Style = bsCross;
    c.Brush.Color = clBlack;
    c.FillRect(TRect(x0 + m(MargLeft) + 1, y0 + m(MargTop) + 1, x1 - m(MargRight), y1 - m(MargBottom)));
    c.Brush.Style = bsSolid;
    c.Release();
    PreviewImg->setPixmap(pixmapOf(bmp.Image()));
}

// ---- the title page ------------------------------------------------------------------------

void TQiBPageSetupForm::extractTitleText()
{
    Preview->setText(TitleText->toPlainText());
}

void TQiBPageSetupForm::showTitlePreview()
{
    Preview->setFont(titleFont.ToQFont());
    QPalette pal = Preview->palette();
    pal.setColor(QPalette::Window, toQColor(titleColor));
    pal.setColor(QPalette::WindowText, toQColor(titleFont.Color));
    Preview->setPalette(pal);
    const Qt::Alignment h = titleHAlign == 1 ? Qt::AlignRight : titleHAlign == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    Preview->setAlignment(h | Qt::AlignVCenter);
    (titleHAlign == 1 ? cxButton3 : titleHAlign == 2 ? cxButton2 : cxButton1)->setChecked(true);
    extractTitleText();
}

void TQiBPageSetupForm::TitlePrintPropertiesChange()
{
    const bool on = TitlePrint->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{eachPageRadio, FirstPageRadio, TitleText, ChangeTtitleFontBtn,
                                                      BkGndBtn, cxButton1, cxButton2, cxButton3})
        w->setEnabled(on);
}

// ---- the border page ------------------------------------------------------------------------

void TQiBPageSetupForm::BorderShowClick()
{
    const bool on = BorderShow->isChecked();
    BorderPreview->setEnabled(on);
    BorderSize->setEnabled(on);
    BorderColorBtn->setEnabled(on);
    displayBorder();
}

void TQiBPageSetupForm::displayBorder()
{
    const int w = BorderPreview->width(), h = BorderPreview->height();
    TBitmap bmp(w, h, pf24bit);
    TCanvas &c = bmp.Canvas();
    c.Brush.Style = bsSolid;
    c.Brush.Color = clWhite;
    c.FillRect(TRect(0, 0, w, h));
    const int a = roundEven(0.75 * w), b = roundEven(0.75 * h);
    TRect r((w - a) / 2, (h - b) / 2, (w + a) / 2, (h + b) / 2);
    c.Brush.Color = BorderColor;
    c.FillRect(r);
    const int bw = BorderSize->CheckValue(BorderSize->Value());
    TRect inner(r.Left + bw, r.Top + bw, r.Right - bw, r.Bottom - bw);
    if (inner.Right < inner.Left)
        inner.Right = inner.Left;
    if (inner.Bottom < inner.Top)
        inner.Bottom = inner.Top;
    c.Brush.Color = clWhite;
    c.FillRect(inner);
    c.Release();
    BorderPreview->setPixmap(pixmapOf(bmp.Image()));
}

// ---- the background page ------------------------------------------------------------------------

void TQiBPageSetupForm::updateBgSelectCaption()
{
    BgSelectBtn->setText(BgImage->isChecked() ? LocalizedText("pp_bn_border_OpenImage", QStringLiteral("Auswählen"))
                                              : LocalizedText("pp_bn_border_changecolor", QStringLiteral("Farbe ändern")));
}

void TQiBPageSetupForm::BgImageClick()
{
    BkIsImage = BgImage->isChecked();
    BgImgStyle->setEnabled(BkIsImage);
    updateBgSelectCaption();
    showBackgroundSample();
}

void TQiBPageSetupForm::BgSelectBtnClick()
{
    if (BgImage->isChecked()) {
        QString file = BkFile.isEmpty() ? QDir(pictureFolder()).filePath(QStringLiteral("x")) : BkFile;
        bool chosen = false;
        {
            KeepCurrentDir keep;
            chosen = PictureQuery && PictureQuery(this, file);
        }
        // The picture chosen is the background's file, from whatever folder.
        if (chosen)
            BkFile = file;
        QString problem;
        BkGraphic = setGraphic(BkFile, pictureFolder(), &problem);
        if (chosen && !problem.isEmpty())
            MessageDlg(problem, TMsgDlgType::mtError, mbOK);
    } else {
        TColor c = BkColor;
        if (ColorQuery && ColorQuery(this, c))
            BkColor = c;
    }
    BkIsImage = BgImage->isChecked();
    showBackgroundSample();
}

void TQiBPageSetupForm::showBackgroundSample()
{
    const int w = BgPreview->width(), h = BgPreview->height();
    TBitmap bmp(w, h, pf24bit);
    displayBkGround(bmp.Canvas(), w, h);
    bmp.Canvas().Release();
    BgPreview->setPixmap(pixmapOf(bmp.Image()));
}

void TQiBPageSetupForm::displayBkGround(TCanvas &canvas, int Width, int Height)
{
    if (BkIsImage) {
        putImage(canvas, BkGraphic.get(), TRect(0, 0, Width, Height), std::max(BgImgStyle->currentIndex(), 0), 1, 1,
                 false);
    } else {
        const TBrush old = canvas.Brush;
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = BkColor;
        canvas.FillRect(TRect(0, 0, Width, Height));
        canvas.Brush = old;
    }
}

// ---- the chart page ------------------------------------------------------------------------

void TQiBPageSetupForm::GOManualTRClick()
{
    GOAutoTR->setChecked(false);
    gbAutoTR->setVisible(false);
    gbManualTR->setVisible(true);
}

void TQiBPageSetupForm::GOAutoTRClick()
{
    GOManualTR->setChecked(false);
    gbManualTR->setVisible(false);
    gbAutoTR->setVisible(true);
}

void TQiBPageSetupForm::GOBTPrintPropertiesChange()
{
    const bool on = GOBTPrint->isChecked();
    gbBTPos->setEnabled(on);
    for (QCheckBox *b : {cbBTLeft, cbBTTop, cbBTCenter, cbBTBottom, cbBTRight})
        b->setEnabled(on);
}

void TQiBPageSetupForm::cbFitWeeksClick()
{
    GOColumnSplit->setChecked(cbFitWeeks->isChecked());
    GOColumnSplit->setEnabled(!cbFitWeeks->isChecked());
}

// ---- the header and footer page ------------------------------------------------------------------------

int TQiBPageSetupForm::labelPage() const
{
    return CurrentPageSource ? CurrentPageSource() : 1;
}

int TQiBPageSetupForm::labelPageCount() const
{
    return PageCountSource ? PageCountSource() : 0;
}

TQiBHdrFtrBoxLook TQiBPageSetupForm::boxLook(int i) const
{
    return {HdrFtrBoxIsImage[i], HdrFtrTextContents[i], HdrFtrHAlign[i],      HdrFtrVAlign[i],
            HdrFtrImgStyles[i],  HdrFtrLabelFonts[i],   HdrFtrLabelColors[i], HdrFtrGraphics[i].get()};
}

void TQiBPageSetupForm::HdrFtrUpdateLabel(int i)
{
    // A row of three labels is placed as the printed band of its boxes.
    const TRect row(0, 0, 3 * kBoxPictureW, kBoxPictureH);
    const TQiBHdrFtrPlacedBox placed = TQiBHdrFtrBoxes::splitBand(
        row, i <= 3, labelPage(), labelPageCount(), [this](int n) { return boxLook(n); })[std::size_t((i - 1) % 3)];
    QLabel *label = HdrFtrLabels[i];
    label->setText(placed.text);
    label->setFont(placed.look.font.ToQFont());
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, toQColor(placed.look.color));
    pal.setColor(QPalette::WindowText, toQColor(placed.look.font.Color));
    label->setPalette(pal);
    label->setAlignment(placed.alignment);
    label->setVisible(!placed.look.isImage);
    HdrFtrImages[i]->setVisible(placed.look.isImage);
}

void TQiBPageSetupForm::HdrFtrChangeSelected(int i)
{
    const bool wasFilling = FFilling;
    FFilling = true;
    const int old = HdrFtrSelectedBox;
    if (old >= 1) {
        HdrFtrBoxes[old]->setFlat(false);
        if (!HdrFtrBoxIsImage[old] && old != i)
            HdrFtrTextContents[old] = HdrFtrEditText->toPlainText();
    }
    HdrFtrBoxes[i]->setFlat(true);
    HdrFtrEditText->setPlainText(HdrFtrTextContents[i]);
    HdrFtrSelectedBox = i;
    const bool image = HdrFtrBoxIsImage[i];
    (image ? HdrFtrImage : HdrFtrText)->setChecked(true);
    HdrFtrEditText->setVisible(!image);
    HdrFtrFontBtn->setVisible(!image);
    HdrFtrAutoTextTokens->setVisible(!image);
    HdrFtrBkImgBtn->setText(image ? LocalizedText("pp_bn_border_OpenImage", QStringLiteral("Auswählen"))
                                  : LocalizedText("pp_bn_background", QStringLiteral("Hintergrund")));
    HdrFtrImgStyle->setCurrentIndex(std::clamp(HdrFtrImgStyles[i], 0, 2));
    showHdrFtrAlignGroups();
    const int h = HdrFtrHAlign[i], v = HdrFtrVAlign[i];
    (h == 1 ? HdrFtrHARight : h == 2 ? HdrFtrHACenter : HdrFtrHALeft)->setChecked(true);
    (v == 1 ? HdrFtrVABottom : v == 2 ? HdrFtrVAMiddle : HdrFtrVATop)->setChecked(true);
    FFilling = wasFilling;
}

void TQiBPageSetupForm::showHdrFtrAlignGroups()
{
    const int i = HdrFtrSelectedBox;
    if (i < 1)
        return;
    const bool image = HdrFtrBoxIsImage[i];
    const int style = HdrFtrImgStyles[i];
    HdrFtrVAGroup->setVisible(!image || style == 1);
    HdrFtrHAGroup->setVisible(!image || style == 0 || style == 1);
    HdrFtrImgStyle->setVisible(image);
    HdrFtrImgStyleLabel->setVisible(image);
}

void TQiBPageSetupForm::HdrFtrSetSelectedIsImage(bool isImage)
{
    const int i = HdrFtrSelectedBox;
    if (i < 1)
        return;
    if (!HdrFtrBoxIsImage[i])
        HdrFtrTextContents[i] = HdrFtrEditText->toPlainText();
    HdrFtrBoxIsImage[i] = isImage;
    HdrFtrUpdateLabel(i);
    HdrFtrSelectedBox = -1;
    HdrFtrChangeSelected(i);
    if (isImage)
        HdrFtrDisplayPicture();
}

void TQiBPageSetupForm::HdrFtrDisplayPicture()
{
    if (HdrFtrSelectedBox >= 1)
        displayBoxPicture(HdrFtrSelectedBox);
}

void TQiBPageSetupForm::displayBoxPicture(int i)
{
    TBitmap bmp(kBoxPictureW, kBoxPictureH, pf24bit);
    putImage(bmp.Canvas(), HdrFtrGraphics[i].get(), TRect(0, 0, kBoxPictureW, kBoxPictureH), HdrFtrImgStyles[i],
             HdrFtrVAlign[i], HdrFtrHAlign[i], HdrFtrImgStyles[i] == 0);
    bmp.Canvas().Release();
    HdrFtrImages[i]->setPixmap(pixmapOf(bmp.Image()));
}

void TQiBPageSetupForm::setHAlign(int halign)
{
    const int i = HdrFtrSelectedBox;
    if (i < 1)
        return;
    HdrFtrHAlign[i] = halign;
    HdrFtrUpdateLabel(i);
    if (HdrFtrBoxIsImage[i])
        HdrFtrDisplayPicture();
}

void TQiBPageSetupForm::setVAlign(int valign)
{
    const int i = HdrFtrSelectedBox;
    if (i < 1)
        return;
    HdrFtrVAlign[i] = valign;
    HdrFtrUpdateLabel(i);
    if (HdrFtrBoxIsImage[i])
        HdrFtrDisplayPicture();
}

void TQiBPageSetupForm::HdrFtrImgStylePropertiesChange()
{
    const int i = HdrFtrSelectedBox;
    if (i < 1)
        return;
    HdrFtrImgStyles[i] = std::max(HdrFtrImgStyle->currentIndex(), 0);
    showHdrFtrAlignGroups();
    HdrFtrDisplayPicture();
}

void TQiBPageSetupForm::HdrFtrFontBtnClick()
{
    const int i = HdrFtrSelectedBox;
    if (i < 1)
        return;
    TFont f = HdrFtrLabelFonts[i];
    if (FontQuery && FontQuery(this, f)) {
        HdrFtrLabelFonts[i] = f;
        HdrFtrUpdateLabel(i);
    }
}

void TQiBPageSetupForm::HdrFtrBkImgBtnClick()
{
    const int i = HdrFtrSelectedBox;
    if (i < 1)
        return;
    if (HdrFtrBoxIsImage[i]) {
        QString file = HdrFtrImageFiles[i].isEmpty() ? QDir(pictureFolder()).filePath(QStringLiteral("x"))
                                                     : HdrFtrImageFiles[i];
        bool chosen = false;
        {
            KeepCurrentDir keep;
            chosen = PictureQuery && PictureQuery(this, file);
        }
        if (chosen) {
            HdrFtrImageFiles[i] = file;
            QString problem;
            HdrFtrGraphics[i] = setGraphic(file, pictureFolder(), &problem);
            if (!problem.isEmpty())
                MessageDlg(problem, TMsgDlgType::mtError, mbOK);
        }
        HdrFtrDisplayPicture();
    } else {
        TColor c = HdrFtrLabelColors[i];
        if (ColorQuery && ColorQuery(this, c)) {
            HdrFtrLabelColors[i] = c;
            HdrFtrUpdateLabel(i);
        }
    }
}

void TQiBPageSetupForm::HdrFtrInsertAutoText(int Index)
{
    const int i = HdrFtrSelectedBox;
    if (i < 1 || Index < 1 || Index > 6 || HdrFtrBoxIsImage[i])
        return;
    QTextCursor cursor = HdrFtrEditText->textCursor();
    cursor.insertText(TQiBHdrFtrBoxes::HdrFtrToken(Index));
    HdrFtrEditText->setTextCursor(cursor);
    HdrFtrTextContents[i] = HdrFtrEditText->toPlainText();
    HdrFtrUpdateLabel(i);
    HdrFtrEditText->setFocus();
}

// ---- drawing ------------------------------------------------------------------

void TQiBPageSetupForm::HdrFtrDisplayOn(TCanvas &Canvas, const TRect &Rect, bool Header, int currentPage,
                                        int pageCount)
{
    TQiBHdrFtrBoxes::drawBand(Canvas, Rect, Header, currentPage, pageCount, [this](int n) { return boxLook(n); });
}
