// The window render target: paints into a persistent ARGB32_Premultiplied
// QImage in device pixels, the backing surface of the view.
//
// Every primitive follows Direct2D's float pixel coordinates (pixel (x, y)
// covers [x, x + 1) x [y, y + 1)) and the transform set with SetTransform.
// General drawing goes through QPainter. The shapes the cell renderer draws
// by the hundred thousand take fast paths that write the image bits directly
// and give the pixels QPainter would:
// - a circle (equal radii, integer centre, radius up to kMaxSpriteRadius)
//   filled or outlined with an identity transform is blitted from a sprite that
//   QPainter's own ellipse rendered once per colour, radius, stroke and
//   antialias mode: identical pixels when aliased; antialiased, within one
//   colour level from the rounding of the premultiplied blend (two at the
//   rare pixels that QPainter's one-pixel pen blends twice, where its line
//   segments meet);
// - an opaque fill of a pixel-aligned rectangle is a span fill, and a set of
//   them (FillRectangles) is filled row by row;
// - a DIB drawn at opacity 1 into a pixel-aligned rectangle is scaled by hand
//   from the 8-bit rows through the palette, nearest-neighbour or bilinear
//   with Direct2D's sampling (pixel centres, edges clamped); big frames are
//   split into bands of rows on a few worker threads.
// The population chart, drawn half a pixel shifted, takes these (translation
// only, pixel for pixel QPainter's):
// - one-pixel lines and rectangle outlines on pixel centres (pixel_lines.h);
// - antialiased one-pixel lines along a row between pixel centres at any
//   height, and antialiased fills with their edges on pixel centres, with the
//   coverage QPainter gave a probe of the same shape at the same fraction of
//   a pixel, blended as its raster engine blends a coverage span;
// - antialiased runs of lines with one pen (the curve) held back and handed
//   to QPainter in one drawLines call;
// - one QFont per distinct text format, its metrics and the advances of the
//   texts measured with it kept, set on the painter only when it changes.
// Anything else (a rotated or scaled transform, a circle that leaves the
// image, an odd rectangle) is drawn with QPainter.
//
// The target is the adapter between those: the sprites live in
// circle_sprites.h, the probed coverages in coverage_probes.h, the worker
// threads in row_band_pool.h, and the pixel work itself, free of Qt, in
// platform/base (pixel_blend.h, pixel_lines.h, bitmap_scalers.h).
//
// The image has a device pixel ratio of 1: it is painted in device pixels,
// and whoever shows it on a widget scales it by 1 / DevicePixelRatio().
#pragma once

#include "platform/base/pixel_blend.h"
#include "platform/base/render_target.h"
#include "platform/qt/circle_sprites.h"
#include "platform/qt/coverage_probes.h"
#include "platform/qt/row_band_pool.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPainter>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CImageRenderTarget : public CRenderTarget
{
public:
    // Circles with a larger radius are drawn by QPainter.
    static constexpr int kMaxSpriteRadius = 64;

    // A target of 0 x 0 pixels at a device pixel ratio of 1, per-primitive
    // antialiasing, identity transform, units of device-independent pixels.
    CImageRenderTarget();
    ~CImageRenderTarget() override;

    // Recreates the image at widthPx x heightPx device pixels (negative sizes
    // count as 0), filled with opaque white; GetDpi then answers 96 x ratio.
    void Resize(int widthPx, int heightPx, qreal devicePixelRatio);
    // The backing image. Valid until the next Resize. The direct paths write
    // through the pixel address taken here and at BeginDraw: a shallow copy
    // of the image taken during a pass sees the rest of that pass.
    [[nodiscard]] QImage& Image()
    {
        FlushLines();
        RefreshBits();
        return m_image;
    }
    [[nodiscard]] const QImage& Image() const { return m_image; }
    [[nodiscard]] qreal DevicePixelRatio() const { return m_dpr; }

    // Re-creation after a lost device: ends a pass in progress, keeps the size,
    // the picture, the brushes, text formats and the antialias mode, drops the
    // cached sprites and resets the transform to identity, as a new device
    // target starts.
    void ReCreate();
    // The next EndDraw reports D2DERR_RECREATE_TARGET.
    void FailNextEndDrawForTesting() { m_bFailNextEndDraw = true; }
    // Turns the direct-to-bits paths off (everything through QPainter) or on;
    // for comparing the two in tests and benchmarks.
    void SetFastPathsEnabled(bool enabled)
    {
        FlushLines();
        m_bFastPaths = enabled;
        UpdateDirect();
    }
    // Number of sprites cached so far (tests).
    [[nodiscard]] std::size_t SpriteCount() const { return m_sprites.Count(); }

    void BeginDraw() override;
    std::int32_t EndDraw() override;
    void SetUnitMode(D2DUnitMode mode) override;
    [[nodiscard]] D2DUnitMode GetUnitMode() const { return m_unitMode; }

    void Clear(BYTE r, BYTE g, BYTE b, BYTE a) override;
    void FillEllipse(const CD2DEllipse& e, const CD2DSolidColorBrush& brush) override;
    void DrawEllipse(const CD2DEllipse& e, const CD2DSolidColorBrush& brush,
                     float strokeWidth = 1.0f) override;
    void FillRectangle(const CD2DRectF& r, const CD2DSolidColorBrush& brush) override;
    // Opaque pixel-aligned rectangles are filled row by row, all of them in
    // each row: thin columns then cost no cache miss per pixel.
    void FillRectangles(std::span<const CD2DRectF> rects,
                        const CD2DSolidColorBrush& brush) override;
    void DrawRectangle(const CD2DRectF& r, const CD2DSolidColorBrush& brush,
                       float strokeWidth = 1.0f) override;
    void DrawLine(CD2DPointF from, CD2DPointF to, const CD2DSolidColorBrush& brush,
                  float strokeWidth = 1.0f) override;
    void DrawBitmap(const CDibSection& bitmap, const CD2DRectF& dest, float opacity,
                    D2DInterpolation interpolation) override;

    [[nodiscard]] std::unique_ptr<CD2DTextLayout> CreateTextLayout(std::string_view text,
                                                                   const CD2DTextFormat& format,
                                                                   CD2DSizeF maxSize) override;
    void DrawTextLayout(CD2DPointF origin, const CD2DTextLayout& layout,
                        const CD2DSolidColorBrush& brush) override;

    [[nodiscard]] CD2DMatrix3x2F GetTransform() const override { return m_transform; }
    void SetTransform(const CD2DMatrix3x2F& m) override;
    [[nodiscard]] CD2DSizeF GetDpi() const override;
    [[nodiscard]] D2DAntialiasMode GetAntialiasMode() const override { return m_antialias; }
    void SetAntialiasMode(D2DAntialiasMode mode) override;

private:
    // The painter, begun on first use and ended by EndDraw, with the current
    // transform and antialias mode applied.
    QPainter& Painter();
    void EndPainter();
    // The transform primitives are drawn with: the user transform, scaled by
    // the device pixel ratio in DIP units.
    [[nodiscard]] QTransform EffectiveTransform() const;
    // Sets m_bDirect: fast paths on, an image, and primitives that map to
    // device pixels unchanged (identity transform, pixel units or ratio 1).
    void UpdateDirect();
    void ApplyPainterState();
    // Takes the image's pixel address and geometry for the direct paths
    // (detaching the image first if a copy shares it).
    void RefreshBits();
    // The image's pixels as the direct paths write them.
    [[nodiscard]] CPixelBuffer Pixels() const
    {
        return {m_pBits, m_nImageWidth, m_nImageHeight, int(m_nStride)};
    }

    // A circle blitted from its sprite; false when the circle is not one the
    // sprites draw or it would leave the image (the caller falls back to
    // QPainter).
    bool TryCircle(CircleKind kind, const CD2DEllipse& e, const CD2DSolidColorBrush& brush,
                   float strokeWidth);

    // Lines for QPainter are held back while they share one pen and drawn
    // together before anything else touches the image or the painter state.
    void FlushLines();
    void StrokeLines(const QLineF* lines, int count, std::uint32_t argb, float strokeWidth);
    static constexpr std::size_t kMaxPendingLines = 1024;

    // A font made once per distinct text format, with its metrics and the
    // advances of the texts measured with it.
    struct FontEntry
    {
        std::string family;
        int pixelSize;
        int weight;
        bool italic;
        int stretch;
        QFont font;
        QFontMetricsF metrics;
        qreal ascent;
        float lineSpacing;
        std::map<std::string, float, std::less<>> advances;
    };
    static constexpr std::size_t kMaxCachedFonts = 16;
    static constexpr std::size_t kMaxCachedAdvances = 4096;
    [[nodiscard]] FontEntry& FontFor(const CD2DTextFormat& format);

    QImage m_image;
    std::uint32_t* m_pBits = nullptr;
    std::ptrdiff_t m_nStride = 0; // in pixels
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    qreal m_dpr = 1.0;
    std::unique_ptr<QPainter> m_pPainter;
    CRowBandPool m_bands;
    bool m_bPainterStateDirty = true;
    bool m_bFailNextEndDraw = false;
    bool m_bFastPaths = true;
    bool m_bDirect = false;
    D2DUnitMode m_unitMode = D2DUnitMode::Dips;
    D2DAntialiasMode m_antialias = D2DAntialiasMode::PerPrimitive;
    CD2DMatrix3x2F m_transform;

    CCircleSpriteCache m_sprites;
    CCoverageProbes m_probes;
    std::vector<std::unique_ptr<FontEntry>> m_fonts;
    // The font last set on the painter of this pass.
    QFont m_painterFont;
    bool m_bPainterFontSet = false;
    std::vector<QLineF> m_pendingLines;
    std::uint32_t m_nPendingArgb = 0;
    float m_fPendingWidth = 1.0f;
};
