// Integer and float geometry value types shared by every layer.
//
// CRect follows the Win32 meaning: right and bottom are exclusive, a rectangle
// whose right <= left or bottom <= top is empty. The float types follow
// Direct2D: plain pixel coordinates, no rounding rule of their own.
#pragma once

#include <algorithm>

struct CPoint
{
    int x = 0;
    int y = 0;
};

struct CRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    // True when the rectangle covers no pixel (Win32 IsRectEmpty).
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool PtInRect(CPoint p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    friend constexpr bool operator==(const CRect&, const CRect&) = default;
};

// Win32 IntersectRect: true when a and b share at least one pixel; an empty
// rectangle meets nothing. The intersection goes to *out when it is given.
constexpr bool IntersectRect(const CRect& a, const CRect& b, CRect* out = nullptr)
{
    const CRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
    const bool meets = !a.IsRectEmpty() && !b.IsRectEmpty() && !r.IsRectEmpty();
    if (out != nullptr)
        *out = meets ? r : CRect{};
    return meets;
}

struct CD2DPointF
{
    float x = 0.0f;
    float y = 0.0f;
    friend constexpr bool operator==(const CD2DPointF&, const CD2DPointF&) = default;
};

struct CD2DSizeF
{
    float width = 0.0f;
    float height = 0.0f;
    friend constexpr bool operator==(const CD2DSizeF&, const CD2DSizeF&) = default;
};

struct CD2DRectF
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    constexpr CD2DRectF() = default;
    constexpr CD2DRectF(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b)
    {
    }
    explicit constexpr CD2DRectF(const CRect& r)
        : left(float(r.left)), top(float(r.top)), right(float(r.right)), bottom(float(r.bottom))
    {
    }
    friend constexpr bool operator==(const CD2DRectF&, const CD2DRectF&) = default;
};

struct CD2DEllipse
{
    CD2DPointF point;
    float radiusX = 0.0f;
    float radiusY = 0.0f;
    friend constexpr bool operator==(const CD2DEllipse&, const CD2DEllipse&) = default;
};

// Direct2D's 3 x 2 matrix: a point (x, y) maps to
// (x*m11 + y*m21 + dx, x*m12 + y*m22 + dy).
struct CD2DMatrix3x2F
{
    float m11 = 1.0f;
    float m12 = 0.0f;
    float m21 = 0.0f;
    float m22 = 1.0f;
    float dx = 0.0f;
    float dy = 0.0f;
    static constexpr CD2DMatrix3x2F Identity() { return {}; }
    friend constexpr bool operator==(const CD2DMatrix3x2F&, const CD2DMatrix3x2F&) = default;
};
