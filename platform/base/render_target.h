// The drawing surface the renderer and the chart paint on: the stand-in for
// the Direct2D render target and its brushes, text formats and text layouts.
//
// Coordinates are Direct2D float pixels: a pixel's centre is at (x + 0.5,
// y + 0.5) and a transform set with SetTransform applies to every primitive.
// This header is Qt-free; the QImage implementation and the recording one for
// tests live beside it.
#pragma once

#include "platform/base/dib.h"
#include "platform/base/geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// An 8-bit colour with an 8-bit alpha; each channel and the opacity are the
// value divided by 255. Owned by the render target that created it.
class CD2DSolidColorBrush
{
public:
    CD2DSolidColorBrush(BYTE r, BYTE g, BYTE b, BYTE a) : m_r(r), m_g(g), m_b(b), m_a(a) {}
    [[nodiscard]] BYTE R() const { return m_r; }
    [[nodiscard]] BYTE G() const { return m_g; }
    [[nodiscard]] BYTE B() const { return m_b; }
    [[nodiscard]] BYTE A() const { return m_a; }
    [[nodiscard]] float GetOpacity() const { return float(m_a) / 255.0f; }
    // 0xAARRGGBB, not premultiplied.
    [[nodiscard]] std::uint32_t Argb() const
    {
        return std::uint32_t(m_a) << 24 | std::uint32_t(m_r) << 16 | std::uint32_t(m_g) << 8 | m_b;
    }

private:
    BYTE m_r, m_g, m_b, m_a;
};

enum class DWriteTextAlignment
{
    Leading,
    Trailing,
    Center,
};

// A font description for text layouts (family, size in pixels, weight, style,
// stretch, locale, alignment), as DirectWrite's text format.
class CD2DTextFormat
{
public:
    CD2DTextFormat(std::string family, float size, int weight = 400, bool italic = false,
                   int stretch = 5, std::string locale = {})
        : m_strFamily(std::move(family)), m_fSize(size), m_nWeight(weight), m_bItalic(italic),
          m_nStretch(stretch), m_strLocale(std::move(locale))
    {
    }
    void SetTextAlignment(DWriteTextAlignment a) { m_alignment = a; }
    [[nodiscard]] DWriteTextAlignment GetTextAlignment() const { return m_alignment; }
    [[nodiscard]] const std::string& Family() const { return m_strFamily; }
    [[nodiscard]] float Size() const { return m_fSize; }
    [[nodiscard]] int Weight() const { return m_nWeight; }
    [[nodiscard]] bool Italic() const { return m_bItalic; }
    [[nodiscard]] int Stretch() const { return m_nStretch; }
    [[nodiscard]] const std::string& Locale() const { return m_strLocale; }

private:
    std::string m_strFamily;
    float m_fSize;
    int m_nWeight;
    bool m_bItalic;
    int m_nStretch;
    std::string m_strLocale;
    DWriteTextAlignment m_alignment = DWriteTextAlignment::Leading;
};

// The fields of DWRITE_TEXT_METRICS that the chart uses: the left edge of the
// text inside the layout box (moved by the alignment), its width and height.
struct DWriteTextMetrics
{
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// A laid-out text: made by the render target, measured, drawn, discarded.
class CD2DTextLayout
{
public:
    virtual ~CD2DTextLayout() = default;
    [[nodiscard]] virtual DWriteTextMetrics GetMetrics() const = 0;
    [[nodiscard]] virtual const std::string& Text() const = 0;
    [[nodiscard]] virtual CD2DSizeF MaxSize() const = 0;
};

enum class D2DAntialiasMode
{
    PerPrimitive,
    Aliased,
};

enum class D2DInterpolation
{
    NearestNeighbor,
    Linear,
};

enum class D2DUnitMode
{
    Dips,
    Pixels,
};

// EndDraw's answer when the device was lost and the target must be re-created.
constexpr std::int32_t D2DERR_RECREATE_TARGET = static_cast<std::int32_t>(0x8899000CU);

class CRenderTarget
{
public:
    CRenderTarget() = default;
    CRenderTarget(const CRenderTarget&) = delete;
    CRenderTarget& operator=(const CRenderTarget&) = delete;
    virtual ~CRenderTarget() = default;

    // Resources owned by the target; they live as long as the target does.
    CD2DSolidColorBrush* CreateSolidColorBrush(BYTE r, BYTE g, BYTE b, BYTE a);
    CD2DTextFormat* CreateTextFormat(const std::string& family, float size);
    // Destroys a text format made by CreateTextFormat (null is ignored).
    void DestroyTextFormat(CD2DTextFormat* format);
    // The brushes made so far, in the order of their creation.
    [[nodiscard]] std::size_t BrushCount() const { return m_brushes.size(); }
    [[nodiscard]] const CD2DSolidColorBrush* BrushAt(std::size_t i) const
    {
        return i < m_brushes.size() ? m_brushes[i].get() : nullptr;
    }

    virtual void BeginDraw() = 0;
    // 0 on success, D2DERR_RECREATE_TARGET when the target must be re-created.
    virtual std::int32_t EndDraw() = 0;
    virtual void SetUnitMode(D2DUnitMode mode) = 0;

    virtual void Clear(BYTE r, BYTE g, BYTE b, BYTE a) = 0;
    virtual void FillEllipse(const CD2DEllipse& e, const CD2DSolidColorBrush& brush) = 0;
    virtual void DrawEllipse(const CD2DEllipse& e, const CD2DSolidColorBrush& brush,
                             float strokeWidth = 1.0f) = 0;
    virtual void FillRectangle(const CD2DRectF& r, const CD2DSolidColorBrush& brush) = 0;
    // FillRectangle of each of `rects` in turn; a target may fill them
    // together (the grid lines between cells) when that gives the same pixels.
    virtual void FillRectangles(std::span<const CD2DRectF> rects, const CD2DSolidColorBrush& brush)
    {
        for (const CD2DRectF& r : rects)
            FillRectangle(r, brush);
    }
    virtual void DrawRectangle(const CD2DRectF& r, const CD2DSolidColorBrush& brush,
                               float strokeWidth = 1.0f) = 0;
    virtual void DrawLine(CD2DPointF from, CD2DPointF to, const CD2DSolidColorBrush& brush,
                          float strokeWidth = 1.0f) = 0;
    // Draws the whole DIB scaled into `dest`.
    virtual void DrawBitmap(const CDibSection& bitmap, const CD2DRectF& dest, float opacity,
                            D2DInterpolation interpolation) = 0;

    [[nodiscard]] virtual std::unique_ptr<CD2DTextLayout>
    CreateTextLayout(std::string_view text, const CD2DTextFormat& format, CD2DSizeF maxSize) = 0;
    virtual void DrawTextLayout(CD2DPointF origin, const CD2DTextLayout& layout,
                                const CD2DSolidColorBrush& brush) = 0;

    [[nodiscard]] virtual CD2DMatrix3x2F GetTransform() const = 0;
    virtual void SetTransform(const CD2DMatrix3x2F& m) = 0;
    // Dots per inch, x and y (96 at a device pixel ratio of 1).
    [[nodiscard]] virtual CD2DSizeF GetDpi() const = 0;
    [[nodiscard]] virtual D2DAntialiasMode GetAntialiasMode() const = 0;
    virtual void SetAntialiasMode(D2DAntialiasMode mode) = 0;

private:
    std::vector<std::unique_ptr<CD2DSolidColorBrush>> m_brushes;
    std::vector<std::unique_ptr<CD2DTextFormat>> m_textFormats;
};
