#pragma once

#include "tarveno_export.h"
// A drawing canvas with the semantics of the platform the components were
// written for, on top of QPainter.
//
// Coordinates given to a canvas are logical units; they become device pixels
// through the mapping (window and viewport, below). Everything except text is
// rasterized in device pixels with the platform's rules:
//   - a line leaves out its end point (MoveTo/LineTo, Polyline);
//   - FillRect covers [Left, Right) x [Top, Bottom);
//   - Rectangle fills [Left, Right - 1) x [Top, Bottom - 1) with the brush and
//     draws a 1-pixel outline on the outermost pixels of [Left, Right) x
//     [Top, Bottom), so with a pen the whole box is covered; with a clear pen
//     the box is one pixel smaller on the right and at the bottom;
//   - styled 1-pixel pens use dash lengths in device pixels: dash 18/6,
//     dot 3/3, dash-dot 9/6/3/6, dash-dot-dot 9/3/3/3/3/3, alternate 1/1;
//     wider pens (in device pixels) are solid with round ends;
//   - hatch brushes are 8 x 8 device-pixel patterns aligned to the device
//     origin; backward diagonal is "/", forward diagonal is "\";
//   - the background mode decides whether dash gaps, hatch gaps and the box
//     behind text are filled with the background colour;
//   - text is placed by the top-left corner of its cell and turned by the
//     font's Orientation (tenths of a degree, counter-clockwise) around it.
// Shapes are never antialiased.
//
// Brush realization: as on the platform, the brush is (re)selected by the
// first operation that needs it after it changed (everything except MoveTo,
// pixel access and copies). Selecting a solid brush sets the background mode
// to OPAQUE and the background colour to the brush colour; any other style
// sets TRANSPARENT. A SetBkMode between a brush change and the next drawing
// is therefore overridden, exactly as callers written for that platform see.
//
// Text is measured on one fixed 96-dpi image, never on the target device, so
// that screen, preview and printer agree on layouts. A font given in points
// gets the pixel height MulDiv(size, 96, 72) on every target.

#include "Color.h"
#include "Flags.h"
#include "Geometry.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;

namespace tarveno {

class TGraphic;

// a * b / c with the quotient rounded to the nearest integer, halves away
// from zero; -1 when c is 0.
TARVENO_EXPORT int MulDiv(int a, int b, int c);

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// Set of TFontStyle values, under the names its callers use.
class TARVENO_EXPORT TFontStyles : public TFlags<TFontStyle> {
public:
    using TFlags::TFlags;
    constexpr bool Contains(TFontStyle s) const { return contains(s); }
    constexpr void Include(TFontStyle s) { *this += s; }
    constexpr void Exclude(TFontStyle s) { *this -= s; }
    constexpr void Set(TFontStyle s, bool on) { on ? Include(s) : Exclude(s); }
    constexpr bool Empty() const { return empty(); }
};

// Background modes (SetBkMode).
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Mapping modes (SetMapMode). MM_ISOTROPIC is treated as MM_ANISOTROPIC:
// the extents are used as given.
constexpr int MM_TEXT = 1;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// What a pixel read answers where there is no pixel to read (outside the
// device or the clip region, or a device that cannot be read back).
constexpr TColor CLR_INVALID = TColor(0xFFFFFFFFu);

// Ends (and joins) of pens wider than one device pixel.
enum TPenEndCap { pecRound, pecSquare, pecFlat };

// Pen of a canvas. Width is in logical units; 0 and 1 draw one device pixel
// unless the mapping magnifies (then a solid pen grows with it).
struct TARVENO_EXPORT TPen {
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
    int Width = 1;
    // Round ends and joins as on the platform; square ends join mitred.
    TPenEndCap EndCap = pecRound;
    friend bool operator==(const TPen &, const TPen &) = default;
};

// The canvas's brush: fill colour and style (solid, clear or a hatch).
struct TARVENO_EXPORT TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    friend bool operator==(const TBrush &, const TBrush &) = default;
};

// Font of a canvas. Height follows the platform's sign rule: negative is the
// em height (character height without internal leading), positive the cell
// height (ascent + descent), in logical units. Size is in points and always
// converted at 96 pixels per inch: Height = -MulDiv(Size, 96, 72).
// Name is the face as the plan gives it ("Arial"); the face actually used is
// pmxMappedFace(Name).
struct TARVENO_EXPORT TFont {
    static constexpr int PixelsPerInch = 96;

    QString Name = QStringLiteral("MS Sans Serif");
    int Height = -11;
    TColor Color = clWindowText;
    TFontStyles Style;
    // Escapement of the baseline in tenths of a degree, counter-clockwise.
    int Orientation = 0;

    int Size() const { return -MulDiv(Height, 72, PixelsPerInch); }
    void SetSize(int points) { Height = -MulDiv(points, PixelsPerInch, 72); }
    void Assign(const TFont &other) { *this = other; }

    // The Qt font that renders this one at its pixel height.
    QFont ToQFont(bool antialias = true) const;
    friend bool operator==(const TFont &, const TFont &) = default;
};

// Process-wide switch for antialiased text (on by default; pixel tests switch
// it off so glyphs are exact). Shapes are never antialiased.
TARVENO_EXPORT void SetCanvasTextAntialiasing(bool on);
TARVENO_EXPORT bool CanvasTextAntialiasing();

// Text extent measured on the fixed 96-dpi measuring image.
TARVENO_EXPORT TSize MeasureText(const TFont &font, const QString &text);

// The canvas. It draws on a QPaintDevice (a QImage for screen buffers,
// bitmaps and preview pages, a QPrinter for paper) through its own QPainter,
// begun on first use and ended by Release() or the destructor; or on a
// QPainter that the caller has begun and keeps (not owned, never ended).
// Only a canvas on a QImage can be read back (Pixels, CopyRect as source).
// An image with a device pixel ratio above 1 (a screen buffer on a scaled
// screen) is drawn in its device-independent pixels: the canvas's device
// pixels are those, Qt draws them finer, and reading and copying take its
// pixels at that ratio.
// The canvas does not own its device; the device must outlive the painter
// (call Release() before the image is resized, reassigned or destroyed; it
// may be shown, read and saved while the painter is active). On an external
// painter the canvas takes over its clip, transform, pen and brush.
class TARVENO_EXPORT TCanvas {
public:
    TCanvas();
    explicit TCanvas(QPaintDevice *device);
    explicit TCanvas(QPainter *externalPainter);
    ~TCanvas();
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    // Ends the own painter (drawing begins it again) and attaches another
    // device. The state (pen, brush, font, mapping, clip) is kept.
    void SetDevice(QPaintDevice *device);
    QPaintDevice *Device() const { return m_device; }
    // The image drawn on, when the device is a QImage; else nullptr.
    QImage *Image() const;
    bool CanReadPixels() const { return Image() != nullptr; }
    // Whether Pen draws lines one device pixel wide, at whole device
    // pixels: a dashed pen of width 0 or 1 always, a solid one unless the
    // mapping magnifies it past one pixel.
    bool penIsThin() const;
    bool IsPrinter() const;
    // The device's pixels per device pixel of the canvas (1 without a device).
    qreal DevicePixelRatio() const;
    // A white image of `width` x `height` device pixels of this canvas, at
    // its device pixel ratio: what is drawn there and copied here keeps every
    // pixel.
    QImage BlankImageLike(int width, int height, QImage::Format format) const;
    // Size of the device in device pixels. Asked of the device once and kept
    // (a printer's answer is costly) until the painter ends, the device is
    // replaced or ForgetDeviceSize is called.
    TSize DeviceSize() const;
    // Forgets the kept device size: a printer's page may differ from the one
    // before, so a page engine calls this before it draws each page.
    void ForgetDeviceSize() { m_deviceSize.reset(); }
    // Ends the own painter (a printer's job ends with it) so the device can
    // be resized or replaced; the next drawing begins it again with the same
    // state.
    void Release();

    TPen Pen;
    TBrush Brush;
    TFont Font;
    TPoint PenPos;

    // Background mode and colour; each setter answers the previous value.
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }
    TColor SetBkColor(TColor color);
    TColor GetBkColor() const { return m_bkColor; }

    // Mapping: device = (logical - window origin) * viewport extent / window
    // extent + viewport origin, rounded to the nearest pixel. Under MM_TEXT
    // both extents are (1, 1) and SetWindowExt/SetViewportExt are ignored.
    int SetMapMode(int mode);
    int GetMapMode() const { return m_mapMode; }
    TPoint SetWindowOrg(int x, int y);
    TPoint SetViewportOrg(int x, int y);
    TSize SetWindowExt(int cx, int cy);
    TSize SetViewportExt(int cx, int cy);
    TPoint WindowOrg() const { return m_windowOrg; }
    TPoint ViewportOrg() const { return m_viewportOrg; }
    TSize WindowExt() const;
    TSize ViewportExt() const;
    TPoint LPtoDP(TPoint p) const;
    TPoint DPtoLP(TPoint p) const;
    // Both corners converted; the result is normalized (Left <= Right).
    TRect LPtoDP(const TRect &r) const;
    TRect DPtoLP(const TRect &r) const;
    // Logical to device as a transform (used for text and scaled pens).
    QTransform MappingTransform() const;

    // Clipping.

    // The clip region is one rectangle in device units; it stays where it
    // is when the mapping changes afterwards.
    void SelectClipRect(const TRect &deviceRect);
    void SelectNoClip();
    // Intersects the clip region (or the whole device) with a logical rect.
    void IntersectClipRect(const TRect &logicalRect);
    // Answers whether a clip region is set and, if so, its box in device
    // units (GetClipRgn); otherwise box becomes (0, 0, 0, 0).
    bool GetClipRgnBox(TRect &box) const;
    // The box of what can be drawn now, in logical units: the clip region
    // cut to the device, or the whole device without one (GetClipBox).
    TRect ClipRect() const;

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(const std::vector<TPoint> &points);
    // Filled (alternate rule) with the brush, outlined with the pen.
    void Polygon(const std::vector<TPoint> &points);
    void Rectangle(int l, int t, int r, int b);
    void Rectangle(const TRect &r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    // Fills [Left, Right) x [Top, Bottom) with the brush; no pen.
    void FillRect(const TRect &r);
    // A 1-pixel frame in the brush colour around the inside of r.
    void FrameRect(const TRect &r);
    void Ellipse(int l, int t, int r, int b);
    void Ellipse(const TRect &r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }

    // Text with its cell's top-left corner at (x, y); in OPAQUE mode the cell
    // is filled with the background colour first. PenPos moves to
    // (x + TextWidth(text), y).
    void TextOut(int x, int y, const QString &text);
    // As TextOut, clipped to r; in OPAQUE mode r is filled first.
    void TextRect(const TRect &r, int x, int y, const QString &text);
    TSize TextExtent(const QString &text) const { return MeasureText(Font, text); }
    int TextWidth(const QString &text) const { return TextExtent(text).cx; }
    int TextHeight(const QString &text) const { return TextExtent(text).cy; }

    // Pixel at a logical point; CLR_INVALID outside the device or the clip
    // region, or on a device that cannot be read.
    TColor Pixels(int x, int y) const;
    void SetPixels(int x, int y, TColor color);

    // Copies source's srcRect (its logical units) onto dest, stretched when
    // the sizes differ. Nothing when the source cannot be read.
    void CopyRect(const TRect &dest, const TCanvas &source, const TRect &srcRect);
    // Pictures, unscaled with their top-left corner at (x, y), or stretched.
    // A transparent picture leaves its transparent pixels out.
    void Draw(int x, int y, const TGraphic &graphic);
    void StretchDraw(const TRect &dest, const TGraphic &graphic);

    // The painter, begun if needed; nullptr without a device. Drawing through
    // it directly bypasses the canvas's rules.
    QPainter *Painter();

private:
    bool begin();
    void realizeBrush();
    void fillDevice(const QRect &deviceRect, const TBrush &brush);
    void fillDevicePath(const class QPainterPath &devicePath, const TBrush &brush);
    // One-pixel line in device pixels, end point left out; `phase` carries
    // the dash position across connected segments.
    void thinLine(TPoint d1, TPoint d2, int &phase, bool includeLast = false);
    void wideLine(TPoint l1, TPoint l2);
    bool penVisible() const { return Pen.Style != psClear; }
    void applyClip();

    QPaintDevice *m_device = nullptr;
    QPainter *m_painter = nullptr;
    std::unique_ptr<QPainter> m_ownPainter;
    bool m_external = false;

    int m_bkMode = OPAQUE;
    TColor m_bkColor = clWhite;
    std::optional<TBrush> m_realizedBrush;

    int m_mapMode = MM_TEXT;
    TPoint m_windowOrg, m_viewportOrg;
    TSize m_windowExt{1, 1}, m_viewportExt{1, 1};

    std::optional<TRect> m_clip; // device units
    mutable std::optional<TSize> m_deviceSize;
};

} // namespace tarveno
