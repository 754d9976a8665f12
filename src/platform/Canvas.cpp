/*
 * Draws lines, shapes, text and pictures through a QPainter while the pen, brush, font, mapping
 * and clip are kept in the canvas. A typical call gets the painter from Painter(), which begins it
 * if needed and resets its transform, then settles the background mode and colour in
 * realizeBrush(), maps its points with LPtoDP and fills device rectangles. Wide lines and text set
 * MappingTransform() on the painter instead and reset it afterwards. Because the state lives here,
 * Release() can end a painter and the next one starts with the same clip. Text is measured on a
 * separate 96-dpi image, independent of the target.
 */
#include "Canvas.h"

#include "FontMap.h"
#include "Graphics.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QtMath>
#include <cmath>
#include <cstdlib>

namespace tarveno {

// Rounds by comparing twice the remainder with the divisor: MulDiv(10, 96, 72) is 960 / 72 = 13
// remainder 24, and 48 < 72 keeps 13. MulDiv(-5, 1, 2) gives -2 remainder -1, and 2 >= 2 moves it
// to -3.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product of two ints can exceed 32 bits, so it is formed in 64.
    const long long p = static_cast<long long>(a) * b;
    long long q = p / c;
    const long long r = p % c;
    // Division truncates toward zero, so the correction must step away from zero. The sign comes
    // from the operands because q itself may be 0, as in -1 / 2.
    if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(c)))
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

namespace {

bool g_textAntialiasing = true;

QColor toQColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Right and Bottom are exclusive in TRect, so the rectangle is passed as a size; QRect's own
// right() and bottom() would be one less. An inverted rectangle becomes an empty one.
QRect toQRect(const TRect &r)
{
    return QRect(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
}

// Mapping with a negative extent flips an axis and swaps the corners; this restores Left <= Right
// and Top <= Bottom, which the code that takes widths and heights relies on.
TRect normalized(TRect r)
{
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    return r;
}

// The fixed-resolution image all text is measured on.
QImage &measuringImage()
{
    static QImage image = [] {
        QImage im(1, 1, QImage::Format_RGB32);
        // 96 / 0.0254 is about 3779.5, stored as 3780 dots per metre, which Qt reads back as 96
        // dpi.
        const int dotsPerMeter = qRound(96 / 0.0254);
        im.setDotsPerMeterX(dotsPerMeter);
        im.setDotsPerMeterY(dotsPerMeter);
        return im;
    }();
    return image;
}

struct MetricsCache {
    TFont font;
    std::optional<QFontMetrics> metrics;
};

// Keeps the metrics of the last font used on each thread. The returned reference holds until the
// next call on that thread with a different font, since emplace destroys the old metrics.
const QFontMetrics &metricsFor(const TFont &font)
{
    thread_local MetricsCache cache;
    // Equality covers every field of the font, so a change of colour alone also rebuilds the
    // metrics.
    if (!cache.metrics || !(cache.font == font)) {
        cache.font = font;
        // The font is built with antialiasing on whatever the global switch says, so the switch
        // does not alter measured extents.
        cache.metrics.emplace(font.ToQFont(true), &measuringImage());
    }
    return *cache.metrics;
}

// How wide `text` is where fonts are not hinted to whole pixels (a printer,
// a PDF file: their glyphs are hundreds of pixels high), in the font's own
// pixels: measured at 64 times the size.
double unhintedWidth(const TFont &font, const QString &text)
{
    constexpr int kScale = 64;
    QFont large = font.ToQFont(true);
    if (large.pixelSize() <= 0)
        return 0.0;
    large.setPixelSize(large.pixelSize() * kScale);
    return QFontMetricsF(large, &measuringImage()).horizontalAdvance(text) / kScale;
}

// Dash lengths of styled 1-pixel pens: on, off, on, off, ...
const std::vector<int> *dashPattern(TPenStyle style)
{
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
        dashDotDot{9, 3, 3, 3, 3, 3}, alternate{1, 1};
    switch (style) {
    case psDash: return &dash;
    case psDot: return &dot;
    case psDashDot: return &dashDot;
    case psDashDotDot: return &dashDotDot;
    case psAlternate: return &alternate;
    default: return nullptr;
    }
}

// Walks the pattern until the position falls inside an entry; even entries are ink, odd ones gaps.
// For dash-dot (9, 6, 3, 6) at phase 16: 16 - 9 = 7, 7 - 6 = 1, and 1 < 3 in entry 2, so the pixel
// is on. The phase must not be negative.
bool dashOn(const std::vector<int> *pattern, int phase)
{
    if (!pattern)
        return true;
    int total = 0;
    for (int v : *pattern) total += v;
    int pos = phase % total;
    for (size_t i = 0; i < pattern->size(); ++i) {
        if (pos < (*pattern)[i])
            return i % 2 == 0;
        pos -= (*pattern)[i];
    }
    return true;
}

// The clip and a margin around it: what is drawn there is kept even though
// it is clipped away, since a PDF viewer that smooths edges lets a little of
// what lies just outside a clip show (a pixel of the viewer's can cover
// many printer pixels).
TRect clipSurroundings(const TRect &clip)
{
    constexpr int kMargin = 64;
    return TRect(clip.Left - kMargin, clip.Top - kMargin, clip.Right + kMargin, clip.Bottom + kMargin);
}

// Solid fills leave the painter with no pen and the fill's brush, so that a
// run of fills of one colour sets them once: a PDF printer writes its colour
// and graphics state again each time the brush changes (QPainter::fillRect
// sets a brush and puts the old one back, twice a fill). Nothing the canvas
// draws later relies on the painter's pen or brush: it sets its own.
void fillSolid(QPainter *p, const QRect *rects, int count, const QColor &color)
{
    if (p->pen().style() != Qt::NoPen)
        p->setPen(Qt::NoPen);
    // The transform is compared as well, because a solid brush of the right colour may still carry
    // one.
    const QBrush &b = p->brush();
    if (b.style() != Qt::SolidPattern || b.color() != color || !b.transform().isIdentity())
        p->setBrush(color);
    p->drawRects(rects, count);
}

// The width stays in logical units, so the caller must have MappingTransform() set on the painter
// for the pen to scale with the drawing.
QPen widePen(const TPen &pen)
{
    const Qt::PenCapStyle cap = pen.EndCap == pecSquare ? Qt::SquareCap
                                : pen.EndCap == pecFlat ? Qt::FlatCap
                                                        : Qt::RoundCap;
    const Qt::PenJoinStyle join = pen.EndCap == pecRound ? Qt::RoundJoin : Qt::MiterJoin;
    return QPen(toQColor(pen.Color), pen.Width, Qt::SolidLine, cap, join);
}

// x and y are positions inside the 8 x 8 tile, 0 to 7. The diagonals run corner to corner, so they
// continue unbroken from one tile to the next.
bool hatchBit(TBrushStyle style, int x, int y)
{
    const bool h = y == 0, v = x == 0, f = x == y, b = x + y == 7;
    switch (style) {
    case bsHorizontal: return h;
    case bsVertical: return v;
    case bsFDiagonal: return f; // "\"
    case bsBDiagonal: return b; // "/"
    case bsCross: return h || v;
    case bsDiagCross: return f || b;
    default: return false;
    }
}

// The 8 x 8 device-pixel hatch tile; gaps filled only in OPAQUE mode.
QBrush hatchBrush(TBrushStyle style, TColor color, std::optional<TColor> background)
{
    // The format needs an alpha channel: without a background the gaps are fully transparent and
    // let what is underneath show.
    QImage tile(8, 8, QImage::Format_ARGB32);
    const QRgb on = toQColor(color).rgb();
    const QRgb off = background ? toQColor(*background).rgb() : qRgba(0, 0, 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y, hatchBit(style, x, y) ? on : off);
    return QBrush(tile);
}

} // namespace

void SetCanvasTextAntialiasing(bool on) { g_textAntialiasing = on; }
bool CanvasTextAntialiasing() { return g_textAntialiasing; }

// Used for both measuring and drawing, so the two agree on face, style and size. Orientation is
// not part of the result; TextOut applies it as a rotation.
QFont TFont::ToQFont(bool antialias) const
{
    QFont f(pmxMappedFace(Name));
    f.setStyleStrategy(antialias ? QFont::PreferDefault : QFont::NoAntialias);
    // Kerning would change the advance widths, so it is off for measuring and drawing alike.
    f.setKerning(false);
    f.setBold(Style.Contains(fsBold));
    f.setItalic(Style.Contains(fsItalic));
    f.setUnderline(Style.Contains(fsUnderline));
    f.setStrikeOut(Style.Contains(fsStrikeOut));
    int em = 12; // a height of 0 takes the default
    if (Height < 0) {
        em = -Height;
    } else if (Height > 0) {
        // A positive height is the cell height: find the em giving it.
        QFont probe = f;
        // Measuring at 1000 pixels keeps rounding small. If ascent plus descent came to 1150
        // there, a cell height of 23 would give 23 * 1000 / 1150 = 20 pixels of em.
        probe.setPixelSize(1000);
        const QFontMetricsF fm(probe, &measuringImage());
        const double cell = fm.ascent() + fm.descent();
        em = cell > 0 ? std::max(1, int(std::lround(Height * 1000.0 / cell))) : Height;
    }
    // Qt requires a pixel size above 0, so a tiny font is held at 1.
    f.setPixelSize(std::max(1, em));
    return f;
}

TSize MeasureText(const TFont &font, const QString &text)
{
    const QFontMetrics &fm = metricsFor(font);
    return TSize{fm.horizontalAdvance(text), fm.height()};
}

// --------------------------------------------------------------------------

TCanvas::TCanvas() = default;

TCanvas::TCanvas(QPaintDevice *device) : m_device(device) {}

// m_external is set even for a null painter, so begin() will not start one of its own. As no clip
// is selected yet, applyClip() switches off any clip the caller had set on an active painter.
TCanvas::TCanvas(QPainter *externalPainter)
    : m_device(externalPainter ? externalPainter->device() : nullptr), m_painter(externalPainter),
      m_external(true)
{
    if (m_painter && m_painter->isActive())
        applyClip();
}

TCanvas::~TCanvas() { Release(); }

// Release() comes first so that an own painter ends while its old device is still attached. An
// external painter is merely forgotten, not ended, and from then on the canvas begins its own.
void TCanvas::SetDevice(QPaintDevice *device)
{
    Release();
    if (m_external) {
        m_external = false;
        m_painter = nullptr;
    }
    m_device = device;
    m_deviceSize.reset();
}

QImage *TCanvas::Image() const
{
    if (m_device && m_device->devType() == QInternal::Image)
        return static_cast<QImage *>(m_device);
    return nullptr;
}

bool TCanvas::IsPrinter() const { return m_device && m_device->devType() == QInternal::Printer; }

qreal TCanvas::DevicePixelRatio() const
{
    return m_device ? m_device->devicePixelRatio() : 1.0;
}

// Sizes are rounded up so the image covers the whole area: 101 pixels at a ratio of 1.25 are
// 126.25, hence 127 of the image's own pixels.
QImage TCanvas::BlankImageLike(int width, int height, QImage::Format format) const
{
    const qreal ratio = DevicePixelRatio();
    QImage image = BlankImage(int(std::ceil(width * ratio)), int(std::ceil(height * ratio)), format);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

// The device reports its own pixels; dividing by the ratio gives canvas pixels, so a 1250-pixel
// image at ratio 1.25 is 1000 wide. Fractions are cut off.
TSize TCanvas::DeviceSize() const
{
    if (!m_device)
        return {};
    if (!m_deviceSize) {
        const qreal ratio = m_device->devicePixelRatio();
        m_deviceSize = TSize{int(m_device->width() / ratio), int(m_device->height() / ratio)};
    }
    return *m_deviceSize;
}

// Does nothing on an external painter, which belongs to the caller. m_painter points at the object
// m_ownPainter holds, so both are cleared together.
void TCanvas::Release()
{
    if (m_external || !m_ownPainter)
        return;
    if (m_ownPainter->isActive())
        m_ownPainter->end();
    m_ownPainter.reset();
    m_painter = nullptr;
    m_deviceSize.reset();
}

// Returns true at once if a painter is active, so it can be called before each drawing. An
// external painter that is not active yields false, because beginning it is the caller's business.
bool TCanvas::begin()
{
    if (m_painter && m_painter->isActive())
        return true;
    if (m_external || !m_device)
        return false;
    // A null image has no pixels to paint on, so it is refused before QPainter tries it.
    if (QImage *img = Image(); img && img->isNull())
        return false;
    m_ownPainter = std::make_unique<QPainter>();
    if (!m_ownPainter->begin(m_device)) {
        m_ownPainter.reset();
        return false;
    }
    m_painter = m_ownPainter.get();
    m_deviceSize.reset();
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // A new painter starts unclipped; this hands it the clip selected before it existed or before
    // Release().
    applyClip();
    return true;
}

// Callers must test for nullptr. The transform is reset each time because most drawing works
// directly in device pixels, and a transform left by a user of the raw painter would shift it.
QPainter *TCanvas::Painter()
{
    if (!begin())
        return nullptr;
    m_painter->resetTransform();
    return m_painter;
}

// The transform is reset first because Qt reads a clip rectangle through the current transform,
// while m_clip is in device units. Without an active painter nothing happens here; begin() applies
// the clip later.
void TCanvas::applyClip()
{
    if (!m_painter || !m_painter->isActive())
        return;
    m_painter->resetTransform();
    if (m_clip)
        m_painter->setClipRect(toQRect(*m_clip), Qt::ReplaceClip);
    else
        m_painter->setClipping(false);
}

// Compares Brush by value with the one last realized, so a colour changed and changed back before
// drawing counts as no change. While the brush stays the same, a mode or colour set with SetBkMode
// or SetBkColor survives from one drawing to the next.
void TCanvas::realizeBrush()
{
    if (m_realizedBrush && *m_realizedBrush == Brush)
        return;
    if (Brush.Style == bsSolid) {
        m_bkMode = OPAQUE;
        m_bkColor = Brush.Color;
    } else {
        // Nothing uses the background colour then; keep it unlike the brush.
        m_bkMode = TRANSPARENT;
        // The complement within 24 bits differs from the brush in every bit: 0x0000FF gives
        // 0xFFFF00.
        m_bkColor = ~ColorToRGB(Brush.Color) & 0xFFFFFF;
    }
    m_realizedBrush = Brush;
}

// Any other mode is ignored, but the current one is still returned.
int TCanvas::SetBkMode(int mode)
{
    const int old = m_bkMode;
    if (mode == TRANSPARENT || mode == OPAQUE)
        m_bkMode = mode;
    return old;
}

TColor TCanvas::SetBkColor(TColor color)
{
    const TColor old = m_bkColor;
    m_bkColor = color;
    return old;
}

// --- mapping ---------------------------------------------------------------

int TCanvas::SetMapMode(int mode)
{
    const int old = m_mapMode;
    if (mode == MM_TEXT || mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC)
        m_mapMode = mode;
    return old;
}

TPoint TCanvas::SetWindowOrg(int x, int y)
{
    const TPoint old = m_windowOrg;
    m_windowOrg = {x, y};
    return old;
}

TPoint TCanvas::SetViewportOrg(int x, int y)
{
    const TPoint old = m_viewportOrg;
    m_viewportOrg = {x, y};
    return old;
}

// Zero extents are ignored because the mapping functions divide by them. Negative ones are
// accepted and mirror the axis. Extents set earlier are kept through a spell of MM_TEXT and count
// again once the mode changes back.
TSize TCanvas::SetWindowExt(int cx, int cy)
{
    const TSize old = WindowExt();
    if (m_mapMode != MM_TEXT && cx != 0 && cy != 0)
        m_windowExt = {cx, cy};
    return old;
}

TSize TCanvas::SetViewportExt(int cx, int cy)
{
    const TSize old = ViewportExt();
    if (m_mapMode != MM_TEXT && cx != 0 && cy != 0)
        m_viewportExt = {cx, cy};
    return old;
}

TSize TCanvas::WindowExt() const { return m_mapMode == MM_TEXT ? TSize{1, 1} : m_windowExt; }
TSize TCanvas::ViewportExt() const { return m_mapMode == MM_TEXT ? TSize{1, 1} : m_viewportExt; }

// Folds both origins into the translation. With window origin 100, extent 1000, viewport origin 10
// and extent 500, the scale is 0.5 and the offset 10 - 50 = -40, so logical 300 lands on 110.
QTransform TCanvas::MappingTransform() const
{
    const TSize we = WindowExt(), ve = ViewportExt();
    const double sx = double(ve.cx) / we.cx, sy = double(ve.cy) / we.cy;
    return QTransform(sx, 0, 0, sy, m_viewportOrg.X - m_windowOrg.X * sx,
                      m_viewportOrg.Y - m_windowOrg.Y * sy);
}

// floor(x + 0.5) sends halves upward on both sides of zero (2.5 to 3, -2.5 to -2), so a shape
// keeps its pixel size when it moves across the origin. Rounding halves away from zero, as MulDiv
// does, would not.
TPoint TCanvas::LPtoDP(TPoint p) const
{
    const TSize we = WindowExt(), ve = ViewportExt();
    const double x = double(p.X - m_windowOrg.X) * ve.cx / we.cx + m_viewportOrg.X;
    const double y = double(p.Y - m_windowOrg.Y) * ve.cy / we.cy + m_viewportOrg.Y;
    return {int(std::floor(x + 0.5)), int(std::floor(y + 0.5))};
}

TPoint TCanvas::DPtoLP(TPoint p) const
{
    const TSize we = WindowExt(), ve = ViewportExt();
    const double x = double(p.X - m_viewportOrg.X) * we.cx / ve.cx + m_windowOrg.X;
    const double y = double(p.Y - m_viewportOrg.Y) * we.cy / ve.cy + m_windowOrg.Y;
    return {int(std::floor(x + 0.5)), int(std::floor(y + 0.5))};
}

TRect TCanvas::LPtoDP(const TRect &r) const
{
    return normalized(TRect(LPtoDP(r.TopLeft()), LPtoDP(r.BottomRight())));
}

TRect TCanvas::DPtoLP(const TRect &r) const
{
    return normalized(TRect(DPtoLP(r.TopLeft()), DPtoLP(r.BottomRight())));
}

// --- clipping --------------------------------------------------------------

void TCanvas::SelectClipRect(const TRect &deviceRect)
{
    m_clip = normalized(deviceRect);
    applyClip();
}

void TCanvas::SelectNoClip()
{
    m_clip.reset();
    applyClip();
}

// The rectangle is mapped now and kept in device units. If it shares nothing with the current
// clip, m_clip stays set to the empty result; resetting it instead would mean no clip at all.
void TCanvas::IntersectClipRect(const TRect &logicalRect)
{
    const TRect d = LPtoDP(logicalRect);
    if (m_clip) {
        TRect r;
        IntersectRect(r, *m_clip, d);
        m_clip = r;
    } else {
        m_clip = d;
    }
    applyClip();
}

bool TCanvas::GetClipRgnBox(TRect &box) const
{
    if (!m_clip) {
        box = TRect();
        return false;
    }
    box = *m_clip;
    return true;
}

// Converts back through DPtoLP, so under a scaling mapping the edges are rounded to whole logical
// units.
TRect TCanvas::ClipRect() const
{
    const TSize size = DeviceSize();
    TRect box(0, 0, size.cx, size.cy);
    if (m_clip)
        IntersectRect(box, box, *m_clip);
    return DPtoLP(box);
}

// --- lines -----------------------------------------------------------------

bool TCanvas::penIsThin() const
{
    if (Pen.Width <= 1 && dashPattern(Pen.Style))
        return true;
    if (Pen.Width <= 1) {
        const QTransform t = MappingTransform();
        // The geometric mean of both axis scales, for mappings that stretch x and y differently. A
        // pen of width 1 at scale 2 is wide, one of width 0 stays thin; the 1e-9 absorbs
        // floating-point error at a scale of 1.
        const double scale = std::sqrt(std::abs(t.m11() * t.m22()));
        return Pen.Width * scale <= 1.0 + 1e-9;
    }
    return false;
}

// Walks the longer axis one pixel per step and computes the other coordinate from the step number,
// so no error builds up. Points must already be in device pixels and Painter() must have
// succeeded. A line of zero length draws nothing unless includeLast is set, and then one pixel.
void TCanvas::thinLine(TPoint d1, TPoint d2, int &phase, bool includeLast)
{
    QPainter *p = m_painter;
    // 64 bits: far-away points of a damaged plan must not overflow.
    const qint64 dx = qint64(d2.X) - d1.X, dy = qint64(d2.Y) - d1.Y;
    const qint64 n = std::max(std::abs(dx), std::abs(dy));
    const qint64 count = includeLast ? n + 1 : n;
    if (count <= 0)
        return;
    const std::vector<int> *pattern = dashPattern(Pen.Style);
    const bool opaque = m_bkMode == OPAQUE && pattern;
    const QColor penColor = toQColor(Pen.Color), bkColor = toQColor(m_bkColor);
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const bool axisAligned = dx == 0 || dy == 0;

    // Only the steps whose pixel can land on the device, near the clip, are
    // walked; the dash phase still counts the others, so the pattern stays
    // where it was.
    qint64 lo = 0, hi = count - 1;
    const TSize size = DeviceSize();
    // One pixel wider than the device on each side, so rounding at the border loses no pixel.
    TRect bounds(-1, -1, size.cx + 1, size.cy + 1);
    if (m_clip) {
        const TRect around = clipSurroundings(*m_clip);
        bounds = TRect(std::max(bounds.Left, around.Left), std::max(bounds.Top, around.Top),
                       std::min(bounds.Right, around.Right), std::min(bounds.Bottom, around.Bottom));
    }
    // Without a device the size is unknown, so the whole line is walked; with n == 0 there is no
    // step length to divide by.
    if (n > 0 && m_device) {
        // Solves start + i * perStep for the steps i that lie between the bounds, with a step to
        // spare on either side. A horizontal line from -1000000 to 1000000 on a device 800 wide is
        // cut to steps 999998 to 1000802, 805 in place of two million.
        const auto keep = [&](double start, double perStep, double minV, double maxV) {
            if (perStep == 0) {
                if (start < minV || start > maxV)
                    hi = -1;
                return;
            }
            double a = (minV - start) / perStep, b = (maxV - start) / perStep;
            if (a > b)
                std::swap(a, b);
            lo = std::max(lo, qint64(std::max(std::floor(a), -1.0)) - 1);
            hi = std::min(hi, qint64(std::min(std::ceil(b), double(count))) + 1);
        };
        keep(d1.X, double(dx) / double(n), bounds.Left, bounds.Right);
        keep(d1.Y, double(dy) / double(n), bounds.Top, bounds.Bottom);
    }
    const int phase0 = phase;
    // A solid axis-aligned line is one run: its rect, without the walk.
    if (axisAligned && !pattern) {
        if (lo <= hi) {
            const auto pixel = [&](qint64 i) {
                if (n == 0)
                    return QPoint(int(d1.X), int(d1.Y));
                return dx != 0 ? QPoint(int(d1.X + (dx > 0 ? i : -i)), int(d1.Y))
                               : QPoint(int(d1.X), int(d1.Y + (dy > 0 ? i : -i)));
            };
            const QPoint a = pixel(lo), b = pixel(hi);
            // QRect built from two points includes both of them, so no 1 is added.
            const QRect r(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                          QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
            fillSolid(p, &r, 1, penColor);
        }
        // Advances by the full count, not the walked part, so the next segment's dashes do not
        // depend on clipping.
        phase = int((phase0 + count) % 24);
        return;
    }

    // Runs of pixels of one kind along an axis-aligned line become one rect.
    // Each rect is a fill of its own, in the order of the line (a viewer
    // smooths the edges of one fill of many rects otherwise); fillSolid sets
    // the colour only when it changes.
    const auto fill = [&](const QRect &r, int kind) { fillSolid(p, &r, 1, kind == 1 ? penColor : bkColor); };
    // -1 means no open run, 0 a gap left unpainted, 1 pen colour, 2 a gap in the background
    // colour. flush() paints the last two and closes the run in every case.
    int runKind = -1;
    QPoint runFirst;
    auto flush = [&](QPoint last) {
        if (runKind > 0)
            fill(QRect(QPoint(std::min(runFirst.x(), last.x()), std::min(runFirst.y(), last.y())),
                       QPoint(std::max(runFirst.x(), last.x()), std::max(runFirst.y(), last.y()))),
                 runKind);
        runKind = -1;
    };
    QPoint prev;
    for (qint64 i = lo; i <= hi; ++i) {
        qint64 x, y;
        if (n == 0) {
            x = d1.X; y = d1.Y;
        } else if (xMajor) {
            x = d1.X + (dx > 0 ? i : -i);
            // nearest row, halves rounded up
            y = d1.Y + qint64(std::floor(double(i) * double(dy) / double(n) + 0.5));
        } else {
            y = d1.Y + (dy > 0 ? i : -i);
            x = d1.X + qint64(std::floor(double(i) * double(dx) / double(n) + 0.5));
        }
        // Every pattern's length divides 24.
        const bool on = dashOn(pattern, int((phase0 + i) % 24));
        const int kind = on ? 1 : (opaque ? 2 : 0);
        const QPoint pt{int(x), int(y)};
        if (axisAligned) {
            if (kind != runKind) {
                flush(prev);
                runKind = kind;
                runFirst = pt;
            }
            prev = pt;
        } else if (kind) {
            fill(QRect(int(x), int(y), 1, 1), kind);
        }
    }
    // The loop paints a run when the next kind begins, so the last one is still open here.
    if (axisAligned)
        flush(prev);
    phase = int((phase0 + count) % 24);
}

// The transform scales the pen along with the line, which is why the points stay logical. It must
// be reset afterwards, as the device-pixel code expects none.
void TCanvas::wideLine(TPoint l1, TPoint l2)
{
    QPainter *p = m_painter;
    p->setWorldTransform(MappingTransform());
    p->setPen(widePen(Pen));
    p->drawLine(QPointF(l1.X, l1.Y), QPointF(l2.X, l2.Y));
    p->resetTransform();
}

void TCanvas::MoveTo(int x, int y) { PenPos = {x, y}; }

// PenPos moves before any check, so it advances even without a device or with a clear pen. The
// dash phase starts at 0 on each call; Polyline carries it from one segment to the next.
void TCanvas::LineTo(int x, int y)
{
    const TPoint from = PenPos;
    PenPos = {x, y};
    if (!Painter())
        return;
    realizeBrush();
    if (!penVisible())
        return;
    if (penIsThin()) {
        int phase = 0;
        thinLine(LPtoDP(from), LPtoDP(PenPos), phase);
    } else {
        wideLine(from, PenPos);
    }
}

void TCanvas::Polyline(const std::vector<TPoint> &points)
{
    if (points.size() < 2 || !Painter())
        return;
    realizeBrush();
    if (!penVisible())
        return;
    if (penIsThin()) {
        int phase = 0;
        // Each segment omits its end point and the next one starts there, so inner vertices are
        // drawn once. With dash 18/6 a first segment of 20 pixels leaves phase 20, and the second
        // begins with the 4 gap pixels still due.
        for (size_t i = 1; i < points.size(); ++i)
            thinLine(LPtoDP(points[i - 1]), LPtoDP(points[i]), phase);
    } else {
        m_painter->setWorldTransform(MappingTransform());
        m_painter->setPen(widePen(Pen));
        QPolygon poly;
        for (const TPoint &pt : points) poly << QPoint(pt.X, pt.Y);
        // Drawn in one call, since separate lines would get end caps at the vertices instead of
        // joins.
        m_painter->drawPolyline(poly);
        m_painter->resetTransform();
    }
}

// --- fills -----------------------------------------------------------------

void TCanvas::fillDevice(const QRect &deviceRect, const TBrush &brush)
{
    if (brush.Style == bsClear || deviceRect.isEmpty())
        return;
    // A rectangle wholly clipped away would still be written into a PDF.
    if (m_clip && !deviceRect.intersects(toQRect(clipSurroundings(*m_clip))))
        return;
    if (brush.Style == bsSolid) {
        fillSolid(m_painter, &deviceRect, 1, toQColor(brush.Color));
        return;
    }
    // Ties the hatch to the device origin, so neighbouring fills continue each other's pattern.
    m_painter->setBrushOrigin(0, 0);
    m_painter->fillRect(deviceRect, hatchBrush(brush.Style, brush.Color,
                                               m_bkMode == OPAQUE ? std::optional<TColor>(m_bkColor)
                                                                  : std::nullopt));
}

// Leaves the painter with neither pen nor brush, except for a clear brush, where it returns
// without touching either.
void TCanvas::fillDevicePath(const QPainterPath &devicePath, const TBrush &brush)
{
    if (brush.Style == bsClear)
        return;
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrushOrigin(0, 0);
    if (brush.Style == bsSolid)
        m_painter->setBrush(toQColor(brush.Color));
    else
        m_painter->setBrush(hatchBrush(brush.Style, brush.Color,
                                       m_bkMode == OPAQUE ? std::optional<TColor>(m_bkColor)
                                                          : std::nullopt));
    m_painter->drawPath(devicePath);
    m_painter->setBrush(Qt::NoBrush);
}

void TCanvas::FillRect(const TRect &r)
{
    if (!Painter())
        return;
    realizeBrush();
    fillDevice(toQRect(LPtoDP(r)), Brush);
}

void TCanvas::FrameRect(const TRect &r)
{
    if (!Painter())
        return;
    realizeBrush();
    const TRect d = LPtoDP(r);
    if (d.IsEmpty())
        return;
    // The frame is solid even when the brush is a hatch; a clear brush draws none.
    TBrush solid{Brush.Color, bsSolid};
    if (Brush.Style == bsClear)
        return;
    fillDevice(QRect(d.Left, d.Top, d.Width(), 1), solid);
    fillDevice(QRect(d.Left, d.Bottom - 1, d.Width(), 1), solid);
    fillDevice(QRect(d.Left, d.Top, 1, d.Height()), solid);
    fillDevice(QRect(d.Right - 1, d.Top, 1, d.Height()), solid);
}

// Fills the inside first and then lays the outline over it. A thin outline is traced in device
// pixels, a wide one is built from four filled bands.
void TCanvas::Rectangle(int l, int t, int r, int b)
{
    if (!Painter())
        return;
    realizeBrush();
    const TRect lr = normalized(TRect(l, t, r, b));
    const TRect d = LPtoDP(lr);
    fillDevice(QRect(d.Left, d.Top, d.Width() - 1, d.Height() - 1), Brush);
    if (!penVisible())
        return;
    if (penIsThin()) {
        int phase = 0;
        const TPoint a(d.Left, d.Top), bb(d.Right - 1, d.Top), c(d.Right - 1, d.Bottom - 1),
            e(d.Left, d.Bottom - 1);
        // A box one pixel wide or high has no separate way back, so it is a single line that
        // includes its last pixel.
        if (d.Width() == 1 || d.Height() == 1) {
            thinLine(a, c, phase, true);
            return;
        }
        // Four sides, each without its end point, close the outline with no pixel drawn twice: a 4
        // x 3 box takes 3 + 2 + 3 + 2 = 10 pixels. The shared phase runs the dashes around the
        // corners.
        thinLine(a, bb, phase);
        thinLine(bb, c, phase);
        thinLine(c, e, phase);
        thinLine(e, a, phase);
        return;
    }
    // A wide pen is centred on the outermost pixels (inside for InsideFrame).
    const int w = Pen.Width, h = Pen.Style == psInsideFrame ? 0 : w / 2;
    // With width 4 and a left edge at 10, the band covers 8 to 12, or 10 to 14 for psInsideFrame.
    // Bands are computed in logical units and mapped one by one, so their thickness follows the
    // mapping.
    const TRect outer(lr.Left - h, lr.Top - h, lr.Right + h, lr.Bottom + h);
    const TRect bands[4] = {
        TRect(outer.Left, outer.Top, outer.Right, outer.Top + w),
        TRect(outer.Left, outer.Bottom - w, outer.Right, outer.Bottom),
        TRect(outer.Left, outer.Top, outer.Left + w, outer.Bottom),
        TRect(outer.Right - w, outer.Top, outer.Right, outer.Bottom),
    };
    const TBrush penBrush{Pen.Color, bsSolid};
    for (const TRect &band : bands)
        fillDevice(toQRect(LPtoDP(band)), penBrush);
}

void TCanvas::Polygon(const std::vector<TPoint> &points)
{
    if (points.size() < 2 || !Painter())
        return;
    realizeBrush();
    std::vector<TPoint> dev;
    dev.reserve(points.size());
    QPolygon poly;
    for (const TPoint &pt : points) {
        dev.push_back(LPtoDP(pt));
        poly << QPoint(dev.back().X, dev.back().Y);
    }
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(poly);
    path.closeSubpath();
    fillDevicePath(path, Brush);
    if (!penVisible())
        return;
    if (penIsThin()) {
        int phase = 0;
        // The modulo joins the last point to the first, so callers need not repeat the first one.
        for (size_t i = 0; i < dev.size(); ++i)
            thinLine(dev[i], dev[(i + 1) % dev.size()], phase);
    } else {
        QPolygon logical;
        for (const TPoint &pt : points) logical << QPoint(pt.X, pt.Y);
        m_painter->setWorldTransform(MappingTransform());
        m_painter->setPen(widePen(Pen));
        // Needed for a clear brush: fillDevicePath then returned early, and the painter may still
        // hold the brush of an earlier solid fill, with which drawPolygon would fill the shape.
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawPolygon(logical);
        m_painter->resetTransform();
    }
}

// Works wholly in device pixels, with no transform on the painter, so the pen width has to be
// scaled here by hand.
void TCanvas::Ellipse(int l, int t, int r, int b)
{
    if (!Painter())
        return;
    realizeBrush();
    const TRect d = LPtoDP(normalized(TRect(l, t, r, b)));
    if (d.IsEmpty())
        return;
    // Pixel centres of the outermost pixels, so the outline stays in the box.
    const QRectF box(d.Left + 0.5, d.Top + 0.5, d.Width() - 1, d.Height() - 1);
    QPainterPath path;
    path.addEllipse(QRectF(d.Left, d.Top, d.Width(), d.Height()));
    fillDevicePath(path, Brush);
    if (!penVisible())
        return;
    QPen pen(toQColor(Pen.Color));
    if (penIsThin()) {
        // Width 0 is Qt's cosmetic pen, one device pixel wide at any scale.
        pen.setWidth(0);
        if (const std::vector<int> *pattern = dashPattern(Pen.Style)) {
            QList<qreal> dashes;
            for (int v : *pattern) dashes << v;
            pen.setDashPattern(dashes);
        }
    } else {
        const QTransform tr = MappingTransform();
        pen.setWidthF(Pen.Width * std::sqrt(std::abs(tr.m11() * tr.m22())));
    }
    m_painter->setPen(pen);
    // As in Polygon, a brush left by an earlier solid fill would otherwise fill the ellipse.
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawEllipse(box);
}

// --- text ------------------------------------------------------------------

void TCanvas::TextOut(int x, int y, const QString &text)
{
    const TSize ext = TextExtent(text);
    if (QPainter *p = Painter()) {
        realizeBrush();
        QTransform t = MappingTransform();
        t.translate(x, y);
        // Qt turns clockwise for positive angles since y points down, hence the minus: Orientation
        // 900 becomes -90 degrees and the text runs upward. Rotating after the translation turns
        // it about (x, y).
        if (Font.Orientation != 0)
            t.rotate(-Font.Orientation / 10.0);
        p->setWorldTransform(t);
        if (m_bkMode == OPAQUE)
            p->fillRect(QRect(0, 0, ext.cx, ext.cy), toQColor(m_bkColor));
        // Layouts are measured at 96 dpi, where glyphs are hinted to whole
        // pixels; on paper the same text runs wider and would overflow the
        // cell, box or column measured for it (its last characters cut off):
        // it is narrowed to the width it was measured with.
        if (IsPrinter() && ext.cx > 0) {
            const double natural = unhintedWidth(Font, text);
            // A text measured at 100 that would run 104 wide is scaled by 100 / 104. The
            // background was filled before this, so its box keeps the measured width.
            if (natural > ext.cx)
                t.scale(ext.cx / natural, 1.0);
            p->setWorldTransform(t);
        }
        p->setFont(Font.ToQFont(g_textAntialiasing));
        p->setPen(toQColor(Font.Color));
        // drawText takes the baseline, which lies one ascent below the top of the cell.
        p->drawText(QPointF(0, metricsFor(Font).ascent()), text);
        p->resetTransform();
    }
    PenPos = {x + ext.cx, y};
}

// Narrows the painter's clip without touching m_clip, so the applyClip() at the end restores the
// canvas's own clip.
void TCanvas::TextRect(const TRect &r, int x, int y, const QString &text)
{
    QPainter *p = Painter();
    if (!p)
        return;
    // Must come before m_bkMode is overridden below. TextOut realizes the brush too, and a brush
    // still pending there would set the mode again and undo the override.
    realizeBrush();
    const QRect d = toQRect(LPtoDP(r));
    p->setClipRect(d, m_clip ? Qt::IntersectClip : Qt::ReplaceClip);
    if (Brush.Style != bsClear)
        p->fillRect(d, toQColor(m_bkColor));
    const int mode = m_bkMode;
    // The background is already painted over r, so TextOut must not fill the text cell again.
    m_bkMode = TRANSPARENT;
    TextOut(x, y, text);
    m_bkMode = mode;
    applyClip();
}

// --- pixels and pictures ---------------------------------------------------

TColor TCanvas::Pixels(int x, int y) const
{
    const QImage *img = Image();
    const TPoint d = LPtoDP(TPoint(x, y));
    const TSize size = DeviceSize();
    if (!img || d.X < 0 || d.Y < 0 || d.X >= size.cx || d.Y >= size.cy)
        return CLR_INVALID;
    if (m_clip && !PtInRect(*m_clip, d))
        return CLR_INVALID;
    const qreal ratio = img->devicePixelRatio();
    // The limit keeps the scaled position inside the image.
    const QRgb c = img->pixel(std::min(img->width() - 1, int(d.X * ratio)), std::min(img->height() - 1, int(d.Y * ratio)));
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

void TCanvas::SetPixels(int x, int y, TColor color)
{
    if (QPainter *p = Painter()) {
        const TPoint d = LPtoDP(TPoint(x, y));
        p->fillRect(QRect(d.X, d.Y, 1, 1), toQColor(color));
    }
}

// srcRect goes through the source's mapping and dest through this canvas's, so the two may differ
// in scale. Both are normalized, so a flipped rectangle does not mirror the picture.
void TCanvas::CopyRect(const TRect &dest, const TCanvas &source, const TRect &srcRect)
{
    const QImage *src = source.Image();
    if (!src)
        return;
    const QRect logical = toQRect(source.LPtoDP(srcRect));
    if (logical.isEmpty())
        return;
    // The source's own pixels (finer than the canvas's at a ratio above 1).
    const qreal ratio = src->devicePixelRatio();
    // Rounds outward to cover partial pixels: left 3 and width 5 at ratio 1.5 give a start of 4
    // and a width of 8.
    const QRect s = ratio == 1.0 ? logical
                                 : QRect(QPoint(qFloor(logical.left() * ratio), qFloor(logical.top() * ratio)),
                                         QSize(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio)));
    const QRect d = toQRect(LPtoDP(dest));
    // From another image, inside it, unscaled: the pixels straight from the
    // source, which a copy of the part would only repeat (for a screen-sized
    // buffer a few megabytes each paint, fresh from the system the first
    // time). Otherwise a copy: source and target may be one image, and a
    // part beyond the source reads as 0.
    const QImage *target = Image();
    // Two QImage objects can share one pixel buffer, so the data pointers are compared as well as
    // the objects.
    const bool same = target && (target == src || target->constBits() == src->constBits());
    const bool direct = !same && src->rect().contains(s) && d.size() == logical.size() && ratio == DevicePixelRatio();
    // Taken before Painter() is called, so the pixels are those from before this copy draws
    // anything.
    const QImage part = direct ? QImage() : src->copy(s);
    if (QPainter *p = Painter()) {
        // Source mode replaces the target pixels, alpha included, instead of blending. The painter
        // lives on between calls, so the usual mode must be put back.
        p->setCompositionMode(QPainter::CompositionMode_Source);
        if (direct)
            p->drawImage(d.topLeft(), *src, s);
        else
            p->drawImage(d, part);
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

// The picture's size is added in logical units, so a mapping that scales also scales the picture.
void TCanvas::Draw(int x, int y, const TGraphic &graphic)
{
    StretchDraw(TRect(x, y, x + graphic.Width(), y + graphic.Height()), graphic);
}

void TCanvas::StretchDraw(const TRect &dest, const TGraphic &graphic)
{
    if (graphic.Empty())
        return;
    if (QPainter *p = Painter()) {
        const QRect d = toQRect(LPtoDP(dest));
        if (!d.isEmpty())
            p->drawImage(d, graphic.DrawImage());
    }
}

} // namespace tarveno
