#pragma once

#include "tarveno_export.h"
// Integer geometry with the semantics the components rely on: a rectangle's
// Right and Bottom are exclusive (the pixel column Right is not inside).

#include <QPoint>
#include <QRect>

#include <algorithm>

namespace tarveno {

// A point in integer coordinates.
struct TARVENO_EXPORT TPoint {
    int X = 0;
    int Y = 0;
    constexpr TPoint() = default;
    constexpr TPoint(int x, int y) : X(x), Y(y) {}
    friend constexpr bool operator==(const TPoint &, const TPoint &) = default;
};

// A width and a height.
struct TARVENO_EXPORT TSize {
    int cx = 0;
    int cy = 0;
    friend constexpr bool operator==(const TSize &, const TSize &) = default;
};

// A rectangle whose Right and Bottom are exclusive (see the top).
struct TARVENO_EXPORT TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    constexpr TRect() = default;
    constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    constexpr TRect(TPoint topLeft, TPoint bottomRight)
        : Left(topLeft.X), Top(topLeft.Y), Right(bottomRight.X), Bottom(bottomRight.Y) {}

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    // Empty when it covers no pixel: Left >= Right or Top >= Bottom.
    constexpr bool IsEmpty() const { return Left >= Right || Top >= Bottom; }
    friend constexpr bool operator==(const TRect &, const TRect &) = default;
};

constexpr TPoint Point(int x, int y) { return {x, y}; }
constexpr TRect Rect(int l, int t, int r, int b) { return {l, t, r, b}; }
constexpr TRect Bounds(int l, int t, int w, int h) { return {l, t, l + w, t + h}; }

// True when (x, y) lies in [Left, Right) x [Top, Bottom).
constexpr bool PtInRect(const TRect &r, const TPoint &p)
{
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

// Writes the intersection of a and b to dst and answers whether it is not
// empty. Disjoint or empty inputs give (0, 0, 0, 0).
constexpr bool IntersectRect(TRect &dst, const TRect &a, const TRect &b)
{
    TRect r(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom));
    if (a.IsEmpty() || b.IsEmpty() || r.IsEmpty()) {
        dst = TRect();
        return false;
    }
    dst = r;
    return true;
}

// Smallest rectangle holding both; an empty input is ignored. Answers whether
// the result is not empty.
constexpr bool UnionRect(TRect &dst, const TRect &a, const TRect &b)
{
    if (a.IsEmpty()) { dst = b.IsEmpty() ? TRect() : b; return !b.IsEmpty(); }
    if (b.IsEmpty()) { dst = a; return true; }
    dst = TRect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                std::max(a.Bottom, b.Bottom));
    return true;
}

// Grows (dx, dy > 0) or shrinks the rectangle on every side.
constexpr void InflateRect(TRect &r, int dx, int dy)
{
    r.Left -= dx; r.Right += dx; r.Top -= dy; r.Bottom += dy;
}

constexpr void OffsetRect(TRect &r, int dx, int dy)
{
    r.Left += dx; r.Right += dx; r.Top += dy; r.Bottom += dy;
}

constexpr bool IsRectEmpty(const TRect &r) { return r.IsEmpty(); }

// The one place where our rectangles meet Qt's: QRect's right() and bottom()
// are inclusive, so the conversion goes through width and height.
inline QRect TRectToQRect(const TRect &r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
inline TRect QRectToTRect(const QRect &r)
{
    return TRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}
inline QPoint TPointToQPoint(const TPoint &p) { return QPoint(p.X, p.Y); }
inline TPoint QPointToTPoint(const QPoint &p) { return TPoint(p.x(), p.y()); }

} // namespace tarveno
