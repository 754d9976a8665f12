/*
 * Holds images for bitmaps, JPEG and PNG behind one interface that loads, saves, assigns and draws
 * them. Loading and assigning end in the class's own setImage(), which settles the stored pixel
 * format, and DrawImage() gives the picture as it should appear. A TBitmap also lends out a canvas
 * that paints straight on m_image, so the canvas is released before that image is replaced. Large
 * blank bitmaps take their pixels from the huge page allocator.
 */
#include "Graphics.h"

#include "HugePages.h"

#include <QImageReader>
#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

namespace tarveno {

namespace {

QImage::Format formatFor(TPixelFormat f)
{
    return f == pf24bit ? QImage::Format_RGB888 : QImage::Format_RGB32;
}

// Has the signature QImage expects of a cleanup function; it runs when the last QImage sharing the
// block goes.
void freePixels(void *block)
{
    HugePageFree(block);
}

// Pixels of `color` become fully transparent.
QImage withTransparentColor(const QImage &source, TColor color)
{
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    // Only the 24 colour bits are compared, so a pixel matches whatever its alpha is. The other
    // pixels keep the alpha they had.
    const QRgb key = qRgb(GetRValue(color), GetGValue(color), GetBValue(color)) & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return out;
}

} // namespace

QImage BlankImage(int width, int height, QImage::Format format)
{
    // Depth 0 marks a format this function does not lay out itself, and sends it to the plain
    // QImage below.
    const int depth = format == QImage::Format_RGB888 ? 24 : format == QImage::Format_RGB32 ? 32 : 0;
    // Scan lines as QImage lays them out itself: whole 32-bit words.
    const qsizetype line = ((qsizetype(width) * depth + 31) >> 5) << 2;
    // Three pixels of 24 bits make 72 bits, rounded up to three words or 12 bytes a line. At 32
    // bits, 1024 x 1024 comes to exactly 4 MiB, the smallest size that takes the special
    // allocation; the largest is 256 MiB.
    const qsizetype bytes = line * height;
    // Past a few screens' worth, QImage decides as it always has.
    if (depth == 0 || width <= 0 || height <= 0 || bytes < (qsizetype(4) << 20) || bytes > (qsizetype(256) << 20))
        return QImage(width, height, format);
    void *pixels = nullptr;
    try {
        pixels = HugePageAlloc(std::size_t(bytes));
    } catch (const std::bad_alloc &) {
        return QImage(width, height, format);
    }
    // The contents are not set here, so the caller has to fill the image before reading it.
    return QImage(static_cast<uchar *>(pixels), width, height, line, format, freePixels, pixels);
}

TGraphic::~TGraphic() = default;

bool TGraphic::LoadFromFile(const QString &fileName)
{
    QImageReader reader(fileName, FileFormat());
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    // A failed read returns before setImage(), so the old picture stays.
    if (image.isNull())
        return false;
    setImage(std::move(image));
    return true;
}

bool TGraphic::LoadFromBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, FileFormat());
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        return false;
    setImage(std::move(image));
    return true;
}

bool TGraphic::SaveToFile(const QString &fileName) const
{
    QImageWriter writer(fileName, FileFormat());
    // A negative quality leaves the choice to Qt's writer.
    if (writeQuality() >= 0)
        writer.setQuality(writeQuality());
    return writer.write(Image());
}

QByteArray TGraphic::SaveToBytes() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, FileFormat());
    if (writeQuality() >= 0)
        writer.setQuality(writeQuality());
    // Drops anything written before the failure; an empty array means that saving failed.
    if (!writer.write(Image()))
        return QByteArray();
    return bytes;
}

void TGraphic::Assign(const TGraphic &source)
{
    if (&source == this)
        return;
    // copy() gives this object pixels of its own instead of sharing the source's.
    setImage(source.Image().copy());
    m_transparent = source.m_transparent;
}

QImage TGraphic::DrawImage() const { return Image(); }

// --- TBitmap ---------------------------------------------------------------

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) : m_format(format) { SetSize(width, height); }

TBitmap::TBitmap(const TBitmap &other)
    : TGraphic(other), m_format(other.m_format), m_transparentColor(other.m_transparentColor),
      m_transparentMode(other.m_transparentMode)
{
    // The canvas is not copied, since it would paint on the other bitmap; this one makes its own
    // when asked.
    m_image = other.m_image.copy();
}

TBitmap::~TBitmap()
{
    // The painter must end before the image it paints on goes.
    m_canvas.reset();
}

void TBitmap::releaseCanvas() const
{
    if (m_canvas)
        m_canvas->Release();
}

void TBitmap::SetSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    // The same size keeps the pixels as they are and does not whiten them.
    if (width == Width() && height == Height() && !m_image.isNull())
        return;
    releaseCanvas();
    QImage image = BlankImage(width, height, formatFor(m_format));
    image.fill(Qt::white);
    if (!m_image.isNull() && !image.isNull()) {
        // keep the pixels that remain inside
        QPainter p(&image);
        // Source mode replaces the white instead of blending with it. Growing from 10 to 20
        // columns keeps the old picture at the left and leaves the new columns white.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_image);
    }
    m_image = std::move(image);
    if (width == 0 || height == 0)
        m_image = QImage();
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == m_format)
        return;
    m_format = format;
    if (m_image.isNull())
        return;
    releaseCanvas();
    // Neither target format has an alpha channel, so transparency held in the pixels is lost here.
    m_image = m_image.convertToFormat(formatFor(format));
}

TCanvas &TBitmap::Canvas()
{
    // Made on first use and then kept. It holds the address of m_image, so the member may get a
    // new image but must stay in place.
    if (!m_canvas)
        m_canvas = std::make_unique<TCanvas>(&m_image);
    return *m_canvas;
}

const QImage &TBitmap::Image() const { return m_image; }

void TBitmap::setImage(QImage image)
{
    releaseCanvas();
    // Alpha survives only in a bitmap that is not pf24bit.
    const QImage::Format f = image.hasAlphaChannel() && m_format != pf24bit ? QImage::Format_ARGB32
                                                                             : formatFor(m_format);
    m_image = image.convertToFormat(f);
}

TColor TBitmap::TransparentColor() const
{
    if (m_transparentMode == tmFixed && m_transparentColor != clDefault)
        return m_transparentColor;
    if (m_image.isNull())
        return clDefault;
    // In automatic mode the bottom left pixel names the colour, so painting over that corner
    // changes what is transparent.
    const QRgb c = m_image.pixel(0, m_image.height() - 1);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

void TBitmap::SetTransparentColor(TColor color)
{
    m_transparentColor = color;
    // Passing clDefault returns to the automatic choice.
    m_transparentMode = color == clDefault ? tmAuto : tmFixed;
}

void TBitmap::Assign(const TGraphic &source)
{
    if (&source == this)
        return;
    TGraphic::Assign(source);
    // A source without a colour key leaves this bitmap's own colour and mode untouched.
    if (const std::optional<TColorKey> key = source.colorKey()) {
        m_transparentColor = key->color;
        m_transparentMode = key->mode;
    }
}

std::unique_ptr<TGraphic> TBitmap::Clone() const { return std::make_unique<TBitmap>(*this); }

QImage TBitmap::DrawImage() const
{
    if (m_image.isNull())
        return m_image;
    // An opaque bitmap must not let stored alpha through, so it is converted to RGB32 for drawing.
    if (!m_transparent)
        return m_image.hasAlphaChannel() ? m_image.convertToFormat(QImage::Format_RGB32) : m_image;
    return withTransparentColor(m_image, ColorToRGB(TransparentColor()));
}

// --- JPEG and PNG ----------------------------------------------------------

void TJPEGImage::setImage(QImage image) { m_image = image.convertToFormat(QImage::Format_RGB32); }

// setImage() has already stored RGB32, so there is no alpha to remove.
QImage TJPEGImage::DrawImage() const { return m_image; }

// Goes out unconverted, with any alpha it has.
QImage TPngImage::DrawImage() const { return m_image; }

} // namespace tarveno
