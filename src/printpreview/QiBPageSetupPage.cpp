/*
 * Gives the page-setup pages what they share: the font, colour and picture questions, which start
 * out as the platform's dialogs, and helpers for captions, line breaks, colours, spin boxes,
 * alignment buttons and layout. A page asks through TQiBPageSetupContext, which passes a copy of
 * the value to the query and takes the copy over when the query says yes. A cancelled question
 * leaves the value as it was.
 */
#include "QiBPageSetupPage.h"

#include "Conversions.h"
#include "QiBCommonDefs.h"
#include "QiBPrintContext.h"
#include "pmxSpin.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace tarveno;

namespace {

TColor fromQColor(const QColor &c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// The chosen Qt font on the platform's font; the colour stays.
TFont fromQFont(const QFont &q, const TFont &base)
{
    TFont f = base;
    f.Name = q.family();
    // A Qt font has its size in pixels or in points, and pixelSize is -1 for points. 16 pixels
    // become Height -16, negative for a character height; a point size that rounds to 0 becomes 1.
    if (q.pixelSize() > 0)
        f.Height = -q.pixelSize();
    else
        f.SetSize(std::max(1, RoundToInt(q.pointSizeF())));
    f.Style = TFontStyles();
    f.Style.Set(fsBold, q.bold());
    f.Style.Set(fsItalic, q.italic());
    f.Style.Set(fsUnderline, q.underline());
    f.Style.Set(fsStrikeOut, q.strikeOut());
    return f;
}

bool platformFontQuery(QWidget *parent, TFont &font)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font.ToQFont(), parent);
    if (ok)
        font = fromQFont(chosen, font);
    return ok;
}

bool platformColorQuery(QWidget *parent, TColor &color)
{
    const QColor chosen = QColorDialog::getColor(QiBPageSetup::toQColor(color), parent);
    if (!chosen.isValid())
        return false;
    color = fromQColor(chosen);
    return true;
}

bool platformPictureQuery(QWidget *parent, QString &fileName)
{
    // absolutePath cuts off the last part, so fileName must end in a name and not in the folder;
    // askPicture sees to that for an empty one.
    const QString start = QFileInfo(fileName).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(
        parent, QString(), start, QStringLiteral("Bilder (*.png *.jpg *.jpeg *.bmp);;PNG-Bilder (*.png);;JPEG-Bilder (*.jpg *.jpeg);;Bitmaps (*.bmp)"));
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

// The file dialog may change the current folder: it is put back.
class KeepCurrentDir {
public:
    KeepCurrentDir() : m_dir(QDir::currentPath()) {}
    ~KeepCurrentDir() { QDir::setCurrent(m_dir); }

private:
    QString m_dir;
};

// The question asked on a copy of the value, which becomes the value only
// when it is answered.
template <class T, class Query>
bool ask(const Query &query, QWidget *parent, T &value, T start)
{
    // start is this function's own copy, so whatever the query did to it is lost when it says no.
    // An empty query counts as no.
    if (!query || !query(parent, start))
        return false;
    value = std::move(start);
    return true;
}

} // namespace

TQiBPageSetupContext::TQiBPageSetupContext(TQiBPrintContext *owner)
    : PrintPreview(owner),
      FontQuery(platformFontQuery),
      ColorQuery(platformColorQuery),
      PictureQuery(platformPictureQuery)
{
}

bool TQiBPageSetupContext::askFont(QWidget *parent, TFont &font) const
{
    return ask(FontQuery, parent, font, font);
}

bool TQiBPageSetupContext::askColor(QWidget *parent, TColor &color) const
{
    return ask(ColorQuery, parent, color, color);
}

bool TQiBPageSetupContext::askPicture(QWidget *parent, QString &fileName) const
{
    // Lives until the function returns, so the folder is put back after the dialog closes,
    // answered or not.
    KeepCurrentDir keep;
    // Without a file name, the made-up name x is put in the picture folder: D:/Bilder gives
    // D:/Bilder/x, which platformPictureQuery cuts back to D:/Bilder to start there.
    return ask(PictureQuery, parent, fileName,
               fileName.isEmpty() ? QDir(pictureFolder()).filePath(QStringLiteral("x")) : fileName);
}

QString TQiBPageSetupContext::pictureFolder() const
{
    return PrintPreview ? PrintPreview->PrintOptions().CurrentDir() : QString();
}

int TQiBPageSetupContext::labelPage() const
{
    // Without sources the labels are expanded for page 1, with a page count of 0.
    return CurrentPageSource ? CurrentPageSource() : 1;
}

int TQiBPageSetupContext::labelPageCount() const
{
    return PageCountSource ? PageCountSource() : 0;
}

TQiBPageSetupPage::TQiBPageSetupPage(const TQiBPageSetupContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
}

TQiBPageSetupPage::~TQiBPageSetupPage() = default;

namespace QiBPageSetup {

QString toCRLF(QString s)
{
    // Line ends are made uniform first; replacing straight away would turn an existing CR LF into
    // CR CR LF.
    s = toLF(std::move(s));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

QString toLF(QString s)
{
    // The pairs go first. In the other order one CR LF would become two line feeds.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QColor toQColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TpmxSpinEdit *spin(int min, int max, QWidget *parent)
{
    auto *s = new TpmxSpinEdit(parent);
    s->setMinValue(min);
    s->setMaxValue(max);
    s->setMinimumWidth(60);
    return s;
}

QString caption(const char *key, const char *design)
{
    return QiBCommonDefs::LocalizedText(key, QString::fromUtf8(design));
}

namespace {

// Lines of text placed at the left, centre or right of a page (k 0, 1, 2),
// or a short block of them at its top, middle or bottom.
QIcon alignIcon(bool vertical, std::size_t k)
{
    constexpr int w = 20, h = 18;
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    if (!vertical) {
        constexpr std::array<int, 4> lengths = {16, 10, 14, 8};
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            const int len = lengths[i];
            // For the second line, 10 long, x is 2 at the left, (20 - 10) / 2 = 5 centred and 20 -
            // 2 - 10 = 8 at the right.
            const int x = k == 0 ? 2 : k == 1 ? (w - len) / 2 : w - 2 - len;
            const int y = 3 + int(i) * 4;
            p.drawLine(x, y, x + len - 1, y);
        }
    } else {
        p.drawRect(1, 1, w - 3, h - 3);
        const int top = k == 0 ? 4 : k == 1 ? (h - 5) / 2 : h - 8;
        for (int i = 0; i < 2; ++i)
            p.drawLine(4, top + i * 3, w - 6, top + i * 3);
    }
    return QIcon(pixmap);
}

} // namespace

std::array<QToolButton *, 3> alignButtons(QGroupBox *group, bool vertical,
                                          const std::function<void(int alignment)> &chosen)
{
    // The stored values in button order: left or top is 0, the centre 2, right or bottom 1.
    // checkAlignButton holds the reverse mapping and has to match.
    constexpr std::array<int, 3> alignments = {0, 2, 1};
    auto *row = new QHBoxLayout(group);
    std::array<QToolButton *, 3> buttons{};
    for (std::size_t k = 0; k < 3; ++k) {
        auto *b = new QToolButton(group);
        b->setIcon(alignIcon(vertical, k));
        b->setIconSize(QSize(20, 18));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        row->addWidget(b);
        QObject::connect(b, &QToolButton::clicked, group, [chosen, a = alignments[k]] { chosen(a); });
        buttons[k] = b;
    }
    return buttons;
}

void alignHints(const std::array<QToolButton *, 3> &buttons, bool vertical)
{
    buttons[0]->setToolTip(vertical ? caption("pp_mi_top", "Oben") : caption("pp_mi_left", "Links"));
    buttons[1]->setToolTip(caption("pp_mi_center", "Zentral"));
    buttons[2]->setToolTip(vertical ? caption("pp_mi_bottom", "Unten") : caption("pp_mi_right", "Rechts"));
    // The buttons show an icon without text, so the tool tip serves as the name for screen
    // readers.
    for (QToolButton *b : buttons)
        b->setAccessibleName(b->toolTip());
}

void checkAlignButton(const std::array<QToolButton *, 3> &buttons, int alignment)
{
    // 1 checks the third button, 2 the second and any other value the first. setChecked does not
    // emit clicked, so the chosen callback is not called.
    buttons[alignment == 1 ? 2 : alignment == 2 ? 1 : 0]->setChecked(true);
}

QLabel *samplePicture(QGroupBox *group, const QSize &size)
{
    auto *layout = new QVBoxLayout(group);
    auto *picture = new QLabel(group);
    picture->setFixedSize(size);
    layout->addWidget(picture);
    return picture;
}

void layOutBesideSample(QWidget *page, std::initializer_list<QWidget *> controls, QWidget *sample)
{
    auto *grid = new QGridLayout(page);
    int row = 0;
    for (QWidget *w : controls)
        grid->addWidget(w, row++, 0);
    // row is now the number of controls. With three, the empty row 3 takes the spare height and
    // keeps them at the top, while the sample spans rows 0 to 3.
    grid->setRowStretch(row, 1);
    grid->addWidget(sample, 0, 1, row + 1, 1);
}

} // namespace QiBPageSetup
