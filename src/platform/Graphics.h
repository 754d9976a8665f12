#pragma once

#include "tarveno_export.h"
// Pictures on QImage: bitmaps (with a pixel format and a canvas of their own),
// JPEG and PNG images. Files are read and written through Qt's image readers
// with the format fixed by the class, never guessed from the content.
//
// Transparency: a transparent bitmap leaves out the pixels of its transparent
// colour when drawn. Unless a colour was set, that colour is the one of the
// bottom-left pixel (as on the platform). A PNG image is drawn with its alpha
// channel; a JPEG image is always opaque.

#include "Canvas.h"
#include "Color.h"

#include <QImage>
#include <QString>
#include <memory>
#include <optional>

namespace tarveno {

// An image of the size and format, its pixels not set. A screen-sized one
// (the buffer a chart draws a frame into) takes its pixels in huge pages:
// fresh 4 KiB pages, faulted in one by one, cost more than drawing the
// frame the first time (HugePages.h). Null for an empty size.
TARVENO_EXPORT QImage BlankImage(int width, int height, QImage::Format format);

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };

// The base of the pictures: an image with its size, transparency and file
// forms.
class TARVENO_EXPORT TGraphic {
public:
    virtual ~TGraphic();

    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    bool Empty() const { return m_image.isNull(); }

    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on) { m_transparent = on; }

    // Reads the file in the class's format. On failure the picture is left
    // as it was and false is answered.
    bool LoadFromFile(const QString &fileName);
    // The same from the bytes of such a file.
    bool LoadFromBytes(const QByteArray &bytes);
    // Writes the file in the class's format; false on failure.
    bool SaveToFile(const QString &fileName) const;
    // The bytes SaveToFile would write; empty on failure.
    QByteArray SaveToBytes() const;

    // The colour a picture without an alpha channel of its own (a bitmap)
    // draws as transparent, as stored (clDefault: its corner pixel's), and
    // how it was chosen; none for the other kinds.
    struct TColorKey {
        TColor color;
        TTransparentMode mode;
    };
    virtual std::optional<TColorKey> colorKey() const { return std::nullopt; }

    // Takes the pixels of another picture (converted to this class's format).
    virtual void Assign(const TGraphic &source);
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    // The pixels, as stored.
    virtual const QImage &Image() const { return m_image; }
    // The pixels as they are drawn: transparency applied.
    virtual QImage DrawImage() const;

    // Qt's format name for files of this class ("bmp", "jpeg", "png").
    virtual const char *FileFormat() const = 0;

protected:
    TGraphic() = default;
    TGraphic(const TGraphic &) = default;
    virtual void setImage(QImage image) { m_image = std::move(image); }
    // Quality handed to the image writer; -1 for the format's default.
    virtual int writeQuality() const { return -1; }
    QImage m_image;
    bool m_transparent = false;
};

// A bitmap with a pixel format and its own canvas. A new bitmap is empty;
// SetSize fills new pixels white.
class TARVENO_EXPORT TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int width, int height, TPixelFormat format = pfDevice);
    TBitmap(const TBitmap &other);
    ~TBitmap() override;

    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }
    TPixelFormat PixelFormat() const { return m_format; }
    // Converts the pixels (pfDevice and pf32bit are 32-bit RGB, pf24bit is
    // 24-bit, the others are kept as 32-bit RGB).
    void SetPixelFormat(TPixelFormat format);

    // The bitmap's canvas, created on first use; it stays valid for the
    // bitmap's lifetime (also across SetSize).
    TCanvas &Canvas();
    const QImage &Image() const override;

    TColor TransparentColor() const;
    // Setting a colour switches the mode to tmFixed.
    void SetTransparentColor(TColor color);
    TTransparentMode TransparentMode() const { return m_transparentMode; }
    void SetTransparentMode(TTransparentMode mode) { m_transparentMode = mode; }

    std::optional<TColorKey> colorKey() const override { return TColorKey{m_transparentColor, m_transparentMode}; }

    // Also takes the source's colour key, when it has one.
    void Assign(const TGraphic &source) override;
    std::unique_ptr<TGraphic> Clone() const override;
    QImage DrawImage() const override;
    const char *FileFormat() const override { return "bmp"; }

protected:
    void setImage(QImage image) override;

private:
    void releaseCanvas() const;
    TPixelFormat m_format = pfDevice;
    TColor m_transparentColor = clDefault;
    TTransparentMode m_transparentMode = tmAuto;
    std::unique_ptr<TCanvas> m_canvas;
};

// A JPEG picture.
class TARVENO_EXPORT TJPEGImage : public TGraphic {
public:
    TJPEGImage() = default;
    // 1..100, used when writing.
    int CompressionQuality = 90;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TJPEGImage>(*this); }
    QImage DrawImage() const override;
    const char *FileFormat() const override { return "jpeg"; }

protected:
    void setImage(QImage image) override;
    int writeQuality() const override { return CompressionQuality; }
};

// A PNG picture.
class TARVENO_EXPORT TPngImage : public TGraphic {
public:
    TPngImage() = default;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TPngImage>(*this); }
    QImage DrawImage() const override;
    const char *FileFormat() const override { return "png"; }
};

} // namespace tarveno
