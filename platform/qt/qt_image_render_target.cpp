#include "platform/qt/qt_image_render_target.h"

#include "platform/base/pixel_blend.h"
#include "platform/base/pixel_lines.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <QSemaphore>
#include <QString>
#include <QThreadPool>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

QColor ToQColor(const CD2DSolidColorBrush& brush)
{
    return QColor(brush.R(), brush.G(), brush.B(), brush.A());
}

#if defined(__SSE2__)
// BlendOver on the pixels held as 16-bit channels in s and d.
inline __m128i BlendOver16(__m128i s, __m128i d)
{
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i t = _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), alpha));
    const __m128i rounded = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
    return _mm_add_epi16(rounded, s);
}
#endif

// BlendOver of n source pixels onto n destination pixels, four or two at a
// time where SSE2 is there; the same rounding in every lane.
inline void BlendRun(std::uint32_t* dst, const std::uint32_t* src, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4)
    {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = BlendOver16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = BlendOver16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    if (i + 2 <= n)
    {
        const __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = BlendOver16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, zero));
        i += 2;
    }
#endif
    for (; i < n; ++i)
        dst[i] = BlendOver(src[i], dst[i]);
}

// BlendOver of the one source pixel src onto n destination pixels.
inline void BlendColour(std::uint32_t* dst, std::uint32_t src, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i s = _mm_unpacklo_epi8(_mm_set1_epi32(int(src)), zero);
    for (; i + 4 <= n; i += 4)
    {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = BlendOver16(s, _mm_unpacklo_epi8(d, zero));
        const __m128i hi = BlendOver16(s, _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        dst[i] = BlendOver(src, dst[i]);
}

// (x * (256 - f) + y * f) / 256 on the four channels, f in 0 ... 256.
inline std::uint32_t Lerp256(std::uint32_t x, std::uint32_t y, std::uint32_t f)
{
    const std::uint32_t g = 256u - f;
    const std::uint32_t rb = (((x & 0xff00ffu) * g + (y & 0xff00ffu) * f) >> 8) & 0xff00ffu;
    const std::uint32_t ag =
        (((x >> 8) & 0xff00ffu) * g + ((y >> 8) & 0xff00ffu) * f) & 0xff00ff00u;
    return rb | ag;
}

// A whole number in int range that converts exactly (no libm call: this runs
// once per cell). NaN fails the range test.
inline bool IsIntegral(float v)
{
    return v >= -1.0e7f && v <= 1.0e7f && float(static_cast<int>(v)) == v;
}

int StretchPercent(int stretch)
{
    // DirectWrite's stretch 1 ... 9 (5 normal) as QFont's percentages.
    static constexpr int kPercent[] = {100, 50, 62, 75, 87, 100, 112, 125, 150, 200};
    return stretch >= 1 && stretch <= 9 ? kPercent[stretch] : 100;
}

// The one way an ellipse is handed to QPainter, so that the sprites and the
// direct path draw exactly the same shape.
void PaintEllipse(QPainter& painter, bool outline, QPointF centre, qreal rx, qreal ry,
                  const QColor& colour, qreal strokeWidth)
{
    if (outline)
    {
        QPen pen(colour, strokeWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    }
    else
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
    }
    painter.drawEllipse(centre, rx, ry);
}

// The premultiplied palette of an 8-bit DIB.
std::array<std::uint32_t, 256> PremultipliedPalette(const CDibSection& bitmap)
{
    std::array<std::uint32_t, 256> palette{};
    for (int i = 0; i < 256; ++i)
        palette[std::size_t(i)] = qPremultiply(bitmap.PaletteArgb(i));
    return palette;
}

const BYTE* DibRow(const CDibSection& bitmap, int y)
{
    return bitmap.Bits() + std::ptrdiff_t(bitmap.Height() - 1 - y) * bitmap.Stride();
}

class CQtTextLayout : public CD2DTextLayout
{
public:
    CQtTextLayout(std::string_view text, QString qtText, const QFont& font, qreal ascent,
                  float width, float height, DWriteTextAlignment alignment, CD2DSizeF maxSize)
        : m_strText(text), m_text(std::move(qtText)), m_font(font), m_maxSize(maxSize),
          m_fAscent(ascent)
    {
        m_metrics.width = width;
        m_metrics.height = height;
        switch (alignment)
        {
        case DWriteTextAlignment::Leading:
            m_metrics.left = 0.0f;
            break;
        case DWriteTextAlignment::Center:
            m_metrics.left = (maxSize.width - m_metrics.width) / 2.0f;
            break;
        case DWriteTextAlignment::Trailing:
            m_metrics.left = maxSize.width - m_metrics.width;
            break;
        }
    }

    [[nodiscard]] DWriteTextMetrics GetMetrics() const override { return m_metrics; }
    [[nodiscard]] const std::string& Text() const override { return m_strText; }
    [[nodiscard]] CD2DSizeF MaxSize() const override { return m_maxSize; }

    [[nodiscard]] const QString& QtText() const { return m_text; }
    [[nodiscard]] const QFont& Font() const { return m_font; }
    [[nodiscard]] qreal Ascent() const { return m_fAscent; }

private:
    std::string m_strText;
    QString m_text;
    QFont m_font;
    CD2DSizeF m_maxSize;
    DWriteTextMetrics m_metrics;
    qreal m_fAscent = 0.0;
};

} // namespace

// A circle rendered once by QPainter, as runs relative to its centre: solid
// runs are filled with one opaque colour, the others blended pixel by pixel.
struct CImageRenderTarget::Sprite
{
    struct Run
    {
        int dy;
        int dx;
        int length;
        bool solid;
        std::uint32_t offset; // first pixel of a blended run in m_pixels
    };
    std::uint32_t solidColour = 0;
    int minDx = 0, maxDx = -1, minDy = 0, maxDy = -1;
    std::vector<Run> runs;
    std::vector<std::uint32_t> pixels;
};

CImageRenderTarget::CImageRenderTarget() = default;

CImageRenderTarget::~CImageRenderTarget()
{
    EndPainter();
}

void CImageRenderTarget::Resize(int widthPx, int heightPx, qreal devicePixelRatio)
{
    FlushLines();
    EndPainter();
    m_image =
        QImage(std::max(0, widthPx), std::max(0, heightPx), QImage::Format_ARGB32_Premultiplied);
    if (!m_image.isNull())
        m_image.fill(0xFFFFFFFFu);
    m_dpr = devicePixelRatio > 0.0 ? devicePixelRatio : 1.0;
    RefreshBits();
}

void CImageRenderTarget::RefreshBits()
{
    m_pBits = m_image.isNull() ? nullptr : reinterpret_cast<std::uint32_t*>(m_image.bits());
    m_nStride = m_image.bytesPerLine() / 4;
    m_nImageWidth = m_image.width();
    m_nImageHeight = m_image.height();
    UpdateDirect();
}

void CImageRenderTarget::ReCreate()
{
    FlushLines();
    EndPainter();
    RefreshBits();
    m_transform = CD2DMatrix3x2F::Identity();
    UpdateDirect();
    m_sprites.clear();
    m_spriteSlots.fill(SpriteSlot{});
    m_bPainterStateDirty = true;
}

void CImageRenderTarget::BeginDraw()
{
    // The painter begins lazily; a pass of blits alone never needs one.
    RefreshBits();
}

std::int32_t CImageRenderTarget::EndDraw()
{
    FlushLines();
    EndPainter();
    if (m_bFailNextEndDraw)
    {
        m_bFailNextEndDraw = false;
        return D2DERR_RECREATE_TARGET;
    }
    return 0;
}

void CImageRenderTarget::SetUnitMode(D2DUnitMode mode)
{
    FlushLines();
    m_unitMode = mode;
    m_bPainterStateDirty = true;
    UpdateDirect();
}

void CImageRenderTarget::SetTransform(const CD2DMatrix3x2F& m)
{
    FlushLines();
    m_transform = m;
    m_bPainterStateDirty = true;
    UpdateDirect();
}

CD2DSizeF CImageRenderTarget::GetDpi() const
{
    const float dpi = float(96.0 * m_dpr);
    return {dpi, dpi};
}

void CImageRenderTarget::SetAntialiasMode(D2DAntialiasMode mode)
{
    FlushLines();
    m_antialias = mode;
    m_bPainterStateDirty = true;
}

QTransform CImageRenderTarget::EffectiveTransform() const
{
    QTransform t(m_transform.m11, m_transform.m12, m_transform.m21, m_transform.m22, m_transform.dx,
                 m_transform.dy);
    if (m_unitMode == D2DUnitMode::Dips && m_dpr != 1.0)
        t *= QTransform::fromScale(m_dpr, m_dpr);
    return t;
}

void CImageRenderTarget::UpdateDirect()
{
    const bool identity = m_transform == CD2DMatrix3x2F::Identity() &&
                          (m_unitMode == D2DUnitMode::Pixels || m_dpr == 1.0);
    m_bDirect = m_bFastPaths && identity && m_pBits != nullptr;
}

QPainter& CImageRenderTarget::Painter()
{
    if (!m_pPainter)
    {
        m_pPainter = std::make_unique<QPainter>();
        m_pPainter->begin(&m_image);
        m_bPainterFontSet = false;
        m_bPainterStateDirty = true;
        RefreshBits();
    }
    if (m_bPainterStateDirty)
        ApplyPainterState();
    return *m_pPainter;
}

void CImageRenderTarget::ApplyPainterState()
{
    m_pPainter->setWorldTransform(EffectiveTransform());
    m_pPainter->setRenderHint(QPainter::Antialiasing,
                              m_antialias == D2DAntialiasMode::PerPrimitive);
    m_pPainter->setRenderHint(QPainter::TextAntialiasing, true);
    m_bPainterStateDirty = false;
}

void CImageRenderTarget::EndPainter()
{
    if (m_pPainter)
    {
        m_pPainter->end();
        m_pPainter.reset();
    }
}

void CImageRenderTarget::Clear(BYTE r, BYTE g, BYTE b, BYTE a)
{
    FlushLines();
    if (m_image.isNull())
        return;
    // Clear ignores the transform and replaces the pixels, alpha included.
    const std::uint32_t pixel = qPremultiply(qRgba(r, g, b, a));
    auto* bits = reinterpret_cast<std::uint32_t*>(m_image.bits());
    std::fill_n(bits, std::size_t(m_image.sizeInBytes() / 4), pixel);
}

// ---- Circles ---------------------------------------------------------------

const CImageRenderTarget::Sprite* CImageRenderTarget::FindSprite(SpriteKind kind,
                                                                 const CD2DSolidColorBrush& brush,
                                                                 int radius, float strokeWidth)
{
    const bool aa = m_antialias == D2DAntialiasMode::PerPrimitive;
    const std::uint64_t key = std::uint64_t(brush.Argb()) | std::uint64_t(radius) << 32 |
                              std::uint64_t(aa) << 40 | std::uint64_t(kind) << 41;
    const std::uint64_t mixed = key * 0x9E3779B97F4A7C15ull;
    SpriteSlot& slot = m_spriteSlots[std::size_t(mixed >> 56)];
    if (slot.key == key)
        return slot.sprite;
    auto it = m_sprites.find(key);
    if (it == m_sprites.end())
        it = m_sprites.emplace(key, RenderSprite(kind, brush.Argb(), radius, strokeWidth)).first;
    slot.key = key;
    slot.sprite = it->second.get();
    return slot.sprite;
}

std::unique_ptr<CImageRenderTarget::Sprite>
CImageRenderTarget::RenderSprite(SpriteKind kind, std::uint32_t argb, int radius,
                                 float strokeWidth) const
{
    // The circle is drawn around an integer centre c of a transparent image
    // wide enough for the stroke and the antialiased rim.
    const int margin = 3 + int(std::ceil(strokeWidth));
    const int c = radius + margin;
    const int size = 2 * c;
    QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(0u);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing,
                              m_antialias == D2DAntialiasMode::PerPrimitive);
        PaintEllipse(painter, kind == SpriteKind::Outline, QPointF(c, c), radius, radius,
                     QColor::fromRgba(argb), strokeWidth);
    }

    auto sprite = std::make_unique<Sprite>();
    sprite->solidColour = qPremultiply(argb);
    const bool opaqueColour = qAlpha(argb) == 255;
    for (int y = 0; y < size; ++y)
    {
        const auto* line = reinterpret_cast<const std::uint32_t*>(canvas.constScanLine(y));
        int x = 0;
        while (x < size)
        {
            if (line[x] == 0)
            {
                ++x;
                continue;
            }
            const bool solid = opaqueColour && line[x] == sprite->solidColour;
            int end = x + 1;
            while (end < size && line[end] != 0 &&
                   (opaqueColour && line[end] == sprite->solidColour) == solid)
                ++end;
            Sprite::Run run{y - c, x - c, end - x, solid, std::uint32_t(sprite->pixels.size())};
            if (!solid)
                sprite->pixels.insert(sprite->pixels.end(), line + x, line + end);
            sprite->runs.push_back(run);
            sprite->minDx = std::min(sprite->minDx, run.dx);
            sprite->maxDx = std::max(sprite->maxDx, run.dx + run.length - 1);
            sprite->minDy = std::min(sprite->minDy, run.dy);
            sprite->maxDy = std::max(sprite->maxDy, run.dy);
            x = end;
        }
    }
    return sprite;
}

bool CImageRenderTarget::BlitSprite(const Sprite& sprite, int cx, int cy)
{
    if (sprite.runs.empty())
        return true;
    if (cx + sprite.minDx < 0 || cx + sprite.maxDx >= m_nImageWidth || cy + sprite.minDy < 0 ||
        cy + sprite.maxDy >= m_nImageHeight)
        return false;
    const std::ptrdiff_t stride = m_nStride;
    std::uint32_t* centre = m_pBits + cy * stride + cx;
    for (const Sprite::Run& run : sprite.runs)
    {
        std::uint32_t* dst = centre + run.dy * stride + run.dx;
        if (run.solid)
        {
            std::fill_n(dst, run.length, sprite.solidColour);
        }
        else
        {
            BlendRun(dst, sprite.pixels.data() + run.offset, run.length);
        }
    }
    return true;
}

bool CImageRenderTarget::TryCircle(SpriteKind kind, const CD2DEllipse& e,
                                   const CD2DSolidColorBrush& brush, float strokeWidth)
{
    if (!m_bDirect || e.radiusX != e.radiusY || !IsIntegral(e.radiusX) || e.radiusX < 1.0f ||
        e.radiusX > float(kMaxSpriteRadius) || !IsIntegral(e.point.x) || !IsIntegral(e.point.y) ||
        strokeWidth != 1.0f)
        return false;
    const Sprite* sprite = FindSprite(kind, brush, int(e.radiusX), strokeWidth);
    return BlitSprite(*sprite, int(e.point.x), int(e.point.y));
}

void CImageRenderTarget::FillEllipse(const CD2DEllipse& e, const CD2DSolidColorBrush& brush)
{
    FlushLines();
    if (m_image.isNull())
        return;
    if (TryCircle(SpriteKind::Fill, e, brush, 1.0f))
        return;
    PaintEllipse(Painter(), false, QPointF(e.point.x, e.point.y), e.radiusX, e.radiusY,
                 ToQColor(brush), 1.0);
}

void CImageRenderTarget::DrawEllipse(const CD2DEllipse& e, const CD2DSolidColorBrush& brush,
                                     float strokeWidth)
{
    FlushLines();
    if (m_image.isNull())
        return;
    if (TryCircle(SpriteKind::Outline, e, brush, strokeWidth))
        return;
    PaintEllipse(Painter(), true, QPointF(e.point.x, e.point.y), e.radiusX, e.radiusY,
                 ToQColor(brush), strokeWidth);
}

// ---- Rectangles, lines, text -----------------------------------------------

void CImageRenderTarget::FillRectangle(const CD2DRectF& r, const CD2DSolidColorBrush& brush)
{
    FlushLines();
    if (m_image.isNull())
        return;
    if (m_bDirect && brush.A() == 255 && IsIntegral(r.left) && IsIntegral(r.top) &&
        IsIntegral(r.right) && IsIntegral(r.bottom))
    {
        // A pixel-aligned opaque fill covers whole pixels in either antialias mode.
        const int left = std::max(0, int(r.left));
        const int top = std::max(0, int(r.top));
        const int right = std::min(m_nImageWidth, int(r.right));
        const int bottom = std::min(m_nImageHeight, int(r.bottom));
        if (left >= right || top >= bottom)
            return;
        const std::uint32_t pixel = qPremultiply(brush.Argb());
        for (int y = top; y < bottom; ++y)
            std::fill_n(m_pBits + y * m_nStride + left, right - left, pixel);
        return;
    }
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    if (TryCentredFill(r, brush.Argb()))
        return;
    Painter().fillRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)), ToQColor(brush));
}

void CImageRenderTarget::DrawRectangle(const CD2DRectF& r, const CD2DSolidColorBrush& brush,
                                       float strokeWidth)
{
    FlushLines();
    if (m_image.isNull())
        return;
    // A pixel-aligned frame (the chart's) goes straight to the bits, as the
    // lines in DrawLine do.
    if (m_bFastPaths && m_pBits != nullptr)
    {
        const QTransform t = EffectiveTransform();
        CPixelBuffer buffer{m_pBits, m_nImageWidth, m_nImageHeight, int(m_nStride)};
        if (t.type() <= QTransform::TxTranslate &&
            DrawPixelAlignedRectangle(buffer, r.left + t.dx(), r.top + t.dy(), r.right + t.dx(),
                                      r.bottom + t.dy(), strokeWidth, qPremultiply(brush.Argb()),
                                      m_antialias == D2DAntialiasMode::PerPrimitive))
            return;
    }
    QPainter& painter = Painter();
    painter.setPen(QPen(ToQColor(brush), strokeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)));
}

void CImageRenderTarget::DrawLine(CD2DPointF from, CD2DPointF to, const CD2DSolidColorBrush& brush,
                                  float strokeWidth)
{
    if (m_image.isNull())
        return;
    // Axis-parallel one-pixel lines on pixel centres, the chart's axes and
    // grid, go straight to the bits, pixel for pixel as QPainter draws them
    // (pixel_lines.h); QPainter spends 100 us and more on each long one.
    if (m_bFastPaths && m_pBits != nullptr)
    {
        const QTransform t = EffectiveTransform();
        if (t.type() <= QTransform::TxTranslate)
        {
            const double x1 = from.x + t.dx();
            const double y1 = from.y + t.dy();
            const double x2 = to.x + t.dx();
            const double y2 = to.y + t.dy();
            if (IsPixelAlignedLine(x1, y1, x2, y2, strokeWidth))
                FlushLines();
            CPixelBuffer buffer{m_pBits, m_nImageWidth, m_nImageHeight, int(m_nStride)};
            if (DrawPixelAlignedLine(buffer, x1, y1, x2, y2, strokeWidth,
                                     qPremultiply(brush.Argb()),
                                     m_antialias == D2DAntialiasMode::PerPrimitive))
                return;
            if (TryHorizontalLine(x1, y1, x2, y2, strokeWidth, brush.Argb()))
                return;
        }
    }
    const QLineF line(QPointF(from.x, from.y), QPointF(to.x, to.y));
    if (m_bFastPaths && m_antialias == D2DAntialiasMode::PerPrimitive)
    {
        // Runs of antialiased lines with one pen, the chart's curve, go to
        // QPainter in one call; the raster engine strokes each line of the
        // batch on its own, as it strokes single lines. (Aliased, its
        // cosmetic stroker joins the lines of a batch and leaves out pixels
        // where they meet, so those are drawn one by one.)
        if (!m_pendingLines.empty() &&
            (m_nPendingArgb != brush.Argb() || m_fPendingWidth != strokeWidth))
            FlushLines();
        if (m_pendingLines.empty())
        {
            m_nPendingArgb = brush.Argb();
            m_fPendingWidth = strokeWidth;
        }
        m_pendingLines.push_back(line);
        if (m_pendingLines.size() >= kMaxPendingLines)
            FlushLines();
        return;
    }
    StrokeLines(&line, 1, brush.Argb(), strokeWidth);
}

const CImageRenderTarget::LineProfile& CImageRenderTarget::ProfileFor(double fraction,
                                                                      bool leftToRight)
{
    std::uint64_t key = 0;
    std::memcpy(&key, &fraction, sizeof key);
    // A fraction in [0, 1) leaves the sign bit clear: room for the direction.
    key = key << 1 | std::uint64_t(leftToRight);
    if (m_lineProfiles.size() >= kMaxLineProfiles)
        m_lineProfiles.clear();
    auto it = m_lineProfiles.find(key);
    if (it != m_lineProfiles.end())
        return it->second;

    // QPainter draws the line in opaque white on transparent pixels, at the
    // same fraction of a pixel: each pixel's alpha is the coverage its
    // raster engine gives, which depends on the fractions alone.
    constexpr int kWidth = 16;
    constexpr int kHeight = 2 * LineProfile::kRowOffset + 1;
    constexpr int kLeft = 2;
    constexpr int kRight = 12;
    QImage probe(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    probe.fill(0u);
    {
        QPainter painter(&probe);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPen pen(QColor(255, 255, 255, 255), 1.0);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        const double y = LineProfile::kRowOffset + fraction;
        const QPointF a(kLeft + 0.5, y);
        const QPointF b(kRight + 0.5, y);
        painter.drawLine(leftToRight ? QLineF(a, b) : QLineF(b, a));
    }
    LineProfile profile;
    profile.usable = true;
    for (int row = 0; row < kHeight && profile.usable; ++row)
    {
        const auto* line = reinterpret_cast<const std::uint32_t*>(probe.constScanLine(row));
        // Every channel of a pixel holds its coverage, and the inner pixels agree.
        for (int x = 0; x < kWidth; ++x)
        {
            const std::uint32_t a = line[x] >> 24;
            const bool grey = line[x] == a * 0x01010101u;
            const bool inside = x >= kLeft && x <= kRight;
            const bool matchesInner = x <= kLeft || x >= kRight || line[x] == line[kLeft + 1];
            if (!grey || (!inside && a != 0) || !matchesInner)
                profile.usable = false;
        }
        profile.rows[std::size_t(row)] = {std::uint8_t(line[kLeft] >> 24),
                                          std::uint8_t(line[kLeft + 1] >> 24),
                                          std::uint8_t(line[kRight] >> 24)};
    }
    return m_lineProfiles.emplace(key, profile).first->second;
}

bool CImageRenderTarget::TryHorizontalLine(double x1, double y1, double x2, double y2,
                                           float strokeWidth, std::uint32_t argb)
{
    // An antialiased one-pixel line along a row between two pixel centres, at
    // any height (the chart's grid lines), with the coverage QPainter gives.
    if (m_antialias != D2DAntialiasMode::PerPrimitive || strokeWidth != 1.0f || y1 != y2 ||
        !(std::fabs(y1) < 1.0e6) || !(std::fabs(x1) < 1.0e6) || !(std::fabs(x2) < 1.0e6))
        return false;
    const double fx1 = x1 - 0.5;
    const double fx2 = x2 - 0.5;
    if (fx1 != std::floor(fx1) || fx2 != std::floor(fx2))
        return false;
    const int a = int(std::min(fx1, fx2));
    const int b = int(std::max(fx1, fx2));
    const double whole = std::floor(y1);
    const int top = int(whole) - LineProfile::kRowOffset;
    // Short lines and lines that leave the image are QPainter's.
    if (b - a < 3 || a < 0 || b >= m_nImageWidth || top < 0 ||
        top + int(LineProfile::kRows) > m_nImageHeight)
        return false;
    const LineProfile& profile = ProfileFor(y1 - whole, x1 < x2);
    if (!profile.usable)
        return false;
    FlushLines();
    const std::uint32_t colour = qPremultiply(argb);
    const auto blend = [](std::uint32_t* p, int n, std::uint32_t c)
    {
        const std::uint32_t keep = 255u - (c >> 24);
        for (int i = 0; i < n; ++i)
            p[i] = c + ByteMul(p[i], keep);
    };
    for (std::size_t r = 0; r < LineProfile::kRows; ++r)
    {
        const auto& cover = profile.rows[r];
        std::uint32_t* row = m_pBits + std::ptrdiff_t(top + int(r)) * m_nStride;
        if (cover[0] != 0)
            blend(row + a, 1, ByteMul(colour, cover[0]));
        if (cover[1] != 0)
            blend(row + a + 1, b - a - 1, cover[1] == 255 ? colour : ByteMul(colour, cover[1]));
        if (cover[2] != 0)
            blend(row + b, 1, ByteMul(colour, cover[2]));
    }
    return true;
}

bool CImageRenderTarget::TryCentredFill(const CD2DRectF& r, std::uint32_t argb)
{
    // An antialiased fill whose edges all lie on pixel centres (the chart's
    // background, drawn half a pixel shifted): whole pixels inside, the
    // coverage QPainter gives along the edges and at the corners.
    if (!m_bFastPaths || m_pBits == nullptr || m_antialias != D2DAntialiasMode::PerPrimitive)
        return false;
    const QTransform t = EffectiveTransform();
    if (t.type() > QTransform::TxTranslate)
        return false;
    const auto centreIndex = [](double v, int& k)
    {
        const double f = v - 0.5;
        if (!(std::fabs(f) < 1.0e6) || f != std::floor(f))
            return false;
        k = int(f);
        return true;
    };
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!centreIndex(r.left + t.dx(), left) || !centreIndex(r.top + t.dy(), top) ||
        !centreIndex(r.right + t.dx(), right) || !centreIndex(r.bottom + t.dy(), bottom) ||
        right - left < 3 || bottom - top < 3 || left < 0 || top < 0 || right >= m_nImageWidth ||
        bottom >= m_nImageHeight)
        return false;
    if (!m_bCentredFillProbed)
    {
        // QPainter fills such a rectangle in opaque white on transparent
        // pixels: each alpha is a coverage. Edge rows and columns must agree
        // along their length and the inside must be covered fully.
        constexpr int kSize = 10;
        constexpr int kFirst = 2;
        constexpr int kLast = 7;
        QImage probe(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
        probe.fill(0u);
        {
            QPainter painter(&probe);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.fillRect(
                QRectF(QPointF(kFirst + 0.5, kFirst + 0.5), QPointF(kLast + 0.5, kLast + 0.5)),
                QColor(255, 255, 255, 255));
        }
        const auto classOf = [](int v) { return v == kFirst ? 0 : v == kLast ? 2 : 1; };
        bool usable = true;
        std::array<bool, 9> seen{};
        for (int y = 0; y < kSize; ++y)
        {
            for (int x = 0; x < kSize; ++x)
            {
                const std::uint32_t pixel = probe.pixel(x, y);
                const std::uint32_t a = pixel >> 24;
                const bool inside = x >= kFirst && x <= kLast && y >= kFirst && y <= kLast;
                if (pixel != a * 0x01010101u || (!inside && a != 0))
                {
                    usable = false;
                    continue;
                }
                if (!inside)
                    continue;
                const std::size_t c = std::size_t(classOf(y)) * 3 + std::size_t(classOf(x));
                if (!seen[c])
                    m_centredFillCover[c] = std::uint8_t(a);
                else if (m_centredFillCover[c] != a)
                    usable = false;
                seen[c] = true;
            }
        }
        m_bCentredFillUsable = usable && m_centredFillCover[4] == 255;
        m_bCentredFillProbed = true;
    }
    if (!m_bCentredFillUsable)
        return false;
    FlushLines();
    const std::uint32_t colour = qPremultiply(argb);
    const auto span = [this, colour](int y, int x0, int x1, std::uint8_t cover)
    {
        if (cover == 0 || x0 > x1)
            return;
        const std::uint32_t c = cover == 255 ? colour : ByteMul(colour, cover);
        std::uint32_t* p = m_pBits + std::ptrdiff_t(y) * m_nStride;
        if ((c >> 24) == 255u)
        {
            std::fill(p + x0, p + x1 + 1, c);
            return;
        }
        BlendColour(p + x0, c, x1 - x0 + 1);
    };
    const auto row = [&](int y, std::size_t rowClass)
    {
        const std::uint8_t* cover = m_centredFillCover.data() + 3 * rowClass;
        span(y, left, left, cover[0]);
        span(y, left + 1, right - 1, cover[1]);
        span(y, right, right, cover[2]);
    };
    row(top, 0);
    row(bottom, 2);
    // Bands of rows on the worker threads once the inside is big enough.
    const int minRows = std::max(16, (1 << 17) / std::max(1, right - left));
    ForRowBands(
        top + 1, bottom,
        [&row](int first, int last)
        {
            for (int y = first; y < last; ++y)
                row(y, 1);
        },
        minRows);
    return true;
}

void CImageRenderTarget::StrokeLines(const QLineF* lines, int count, std::uint32_t argb,
                                     float strokeWidth)
{
    QPainter& painter = Painter();
    QPen pen(QColor::fromRgba(argb), strokeWidth);
    // Direct2D's default stroke ends flat at the end points.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    if (count == 1)
        painter.drawLine(lines[0]);
    else
        painter.drawLines(lines, count);
}

void CImageRenderTarget::FlushLines()
{
    if (m_pendingLines.empty())
        return;
    StrokeLines(m_pendingLines.data(), int(m_pendingLines.size()), m_nPendingArgb, m_fPendingWidth);
    m_pendingLines.clear();
}

std::unique_ptr<CD2DTextLayout> CImageRenderTarget::CreateTextLayout(std::string_view text,
                                                                     const CD2DTextFormat& format,
                                                                     CD2DSizeF maxSize)
{
    FontEntry& font = FontFor(format);
    QString qtText = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // The chart measures the same few dozen labels every frame.
    if (font.advances.size() > kMaxCachedAdvances)
        font.advances.clear();
    auto it = font.advances.find(text);
    if (it == font.advances.end())
        it = font.advances.emplace(std::string(text), float(font.metrics.horizontalAdvance(qtText)))
                 .first;
    return std::make_unique<CQtTextLayout>(text, std::move(qtText), font.font, font.ascent,
                                           it->second, font.lineSpacing, format.GetTextAlignment(),
                                           maxSize);
}

CImageRenderTarget::FontEntry& CImageRenderTarget::FontFor(const CD2DTextFormat& format)
{
    const int pixelSize = std::max(1, int(std::lround(format.Size())));
    const int weight = std::clamp(format.Weight(), 1, 1000);
    const int stretch = StretchPercent(format.Stretch());
    for (const std::unique_ptr<FontEntry>& entry : m_fonts)
    {
        if (entry->pixelSize == pixelSize && entry->weight == weight &&
            entry->italic == format.Italic() && entry->stretch == stretch &&
            entry->family == format.Family())
            return *entry;
    }
    QFont font(QString::fromStdString(format.Family()));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(format.Italic());
    font.setStretch(stretch);
    // Unhinted metrics scale with the size as DirectWrite's layout does.
    font.setHintingPreference(QFont::PreferNoHinting);
    auto entry = std::make_unique<FontEntry>(FontEntry{format.Family(),
                                                       pixelSize,
                                                       weight,
                                                       format.Italic(),
                                                       stretch,
                                                       font,
                                                       QFontMetricsF(font),
                                                       0.0,
                                                       0.0f,
                                                       {}});
    entry->ascent = entry->metrics.ascent();
    entry->lineSpacing = float(entry->metrics.lineSpacing());
    // A program makes a handful of text formats; the list stays short.
    if (m_fonts.size() >= kMaxCachedFonts)
        m_fonts.erase(m_fonts.begin());
    m_fonts.push_back(std::move(entry));
    return *m_fonts.back();
}

void CImageRenderTarget::DrawTextLayout(CD2DPointF origin, const CD2DTextLayout& layout,
                                        const CD2DSolidColorBrush& brush)
{
    FlushLines();
    const auto* qtLayout = dynamic_cast<const CQtTextLayout*>(&layout);
    if (qtLayout == nullptr || m_image.isNull())
        return;
    QPainter& painter = Painter();
    painter.setPen(ToQColor(brush));
    // Setting a font makes the painter resolve it anew; labels share one.
    if (!m_bPainterFontSet || !(m_painterFont == qtLayout->Font()))
    {
        painter.setFont(qtLayout->Font());
        m_painterFont = qtLayout->Font();
        m_bPainterFontSet = true;
    }
    painter.drawText(QPointF(origin.x + qtLayout->GetMetrics().left, origin.y + qtLayout->Ascent()),
                     qtLayout->QtText());
}

// ---- Bitmaps ---------------------------------------------------------------

void CImageRenderTarget::DrawBitmap(const CDibSection& bitmap, const CD2DRectF& dest, float opacity,
                                    D2DInterpolation interpolation)
{
    FlushLines();
    if (m_image.isNull() || bitmap.Width() <= 0 || bitmap.Height() <= 0 || opacity <= 0.0f ||
        !(dest.right > dest.left) || !(dest.bottom > dest.top))
        return;
    if (m_bDirect && opacity >= 1.0f && IsIntegral(dest.left) && IsIntegral(dest.top) &&
        IsIntegral(dest.right) && IsIntegral(dest.bottom))
    {
        const int left = int(dest.left);
        const int top = int(dest.top);
        const int width = int(dest.right) - left;
        const int height = int(dest.bottom) - top;
        const CRect visible{std::max(0, left), std::max(0, top),
                            std::min(m_nImageWidth, left + width),
                            std::min(m_nImageHeight, top + height)};
        if (visible.left >= visible.right || visible.top >= visible.bottom)
            return;
        if (interpolation == D2DInterpolation::NearestNeighbor)
            ScaleNearest(bitmap, left, top, width, height, visible);
        else
            ScaleLinear(bitmap, left, top, width, height, visible);
        return;
    }

    // The general case: a top-down copy through the palette, drawn by QPainter.
    const auto palette = PremultipliedPalette(bitmap);
    QImage source(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        const BYTE* row = DibRow(bitmap, y);
        auto* out = reinterpret_cast<std::uint32_t*>(source.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x)
            out[x] = palette[row[x]];
    }
    QPainter& painter = Painter();
    painter.save();
    painter.setOpacity(std::min(1.0f, opacity));
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          interpolation == D2DInterpolation::Linear);
    painter.drawImage(QRectF(QPointF(dest.left, dest.top), QPointF(dest.right, dest.bottom)),
                      source);
    painter.restore();
}

void CImageRenderTarget::ForRowBands(int begin, int end, const std::function<void(int, int)>& body,
                                     int minRows)
{
    // Bands of at least minRows rows, at most kMaxBands of them; the calling
    // thread takes the first band and waits for the others.
    const int rows = end - begin;
    const int bands = std::clamp(rows / std::max(1, minRows), 1, kMaxBands);
    if (bands == 1)
    {
        body(begin, end);
        return;
    }
    if (!m_pPool)
    {
        m_pPool = std::make_unique<QThreadPool>();
        m_pPool->setMaxThreadCount(kMaxBands - 1);
    }
    const auto bandStart = [&](int b) { return begin + int(std::int64_t(rows) * b / bands); };
    QSemaphore done;
    for (int b = 1; b < bands; ++b)
    {
        const int first = bandStart(b);
        const int last = bandStart(b + 1);
        m_pPool->start(
            [&body, &done, first, last]
            {
                body(first, last);
                done.release();
            });
    }
    body(begin, bandStart(1));
    // Waiting for the bands, not for the pool: QThreadPool::waitForDone also
    // ends the pool's threads, and every pass would start new ones.
    done.acquire(bands - 1);
}

// Pixel j of the destination samples source column floor((j + 0.5) * sw / dw):
// the source pixel under the destination pixel's centre.
void CImageRenderTarget::ScaleNearest(const CDibSection& bitmap, int left, int top, int width,
                                      int height, const CRect& visible)
{
    const int x0 = visible.left;
    const int x1 = visible.right;
    const int y0 = visible.top;
    const int y1 = visible.bottom;
    const std::int64_t sw = bitmap.Width();
    const std::int64_t sh = bitmap.Height();
    std::vector<std::uint32_t> columns(std::size_t(x1 - x0));
    for (int x = x0; x < x1; ++x)
        columns[std::size_t(x - x0)] =
            std::uint32_t((2 * std::int64_t(x - left) + 1) * sw / (2 * std::int64_t(width)));
    const auto palette = PremultipliedPalette(bitmap);
    const std::uint32_t* pal = palette.data();
    const std::uint32_t* map = columns.data();
    const int count = x1 - x0;

    ForRowBands(y0, y1,
                [&](int bandBegin, int bandEnd)
                {
                    std::int64_t previousRow = -1;
                    std::uint32_t* previousOut = nullptr;
                    for (int y = bandBegin; y < bandEnd; ++y)
                    {
                        const std::int64_t sy =
                            (2 * std::int64_t(y - top) + 1) * sh / (2 * std::int64_t(height));
                        auto* out = m_pBits + std::ptrdiff_t(y) * m_nStride + x0;
                        if (sy == previousRow)
                        {
                            // Enlarged rows repeat: copy the line made for the row above.
                            std::memcpy(out, previousOut, std::size_t(count) * 4);
                            continue;
                        }
                        const BYTE* row = DibRow(bitmap, int(sy));
                        const auto at = [pal, row, map](int j) { return pal[row[map[j]]]; };
                        int i = 0;
#if defined(__SSE2__)
                        // Streaming stores: the frame is written once and read
                        // later by the screen, it need not go through the cache.
                        for (; i < count && (reinterpret_cast<std::uintptr_t>(out + i) & 15) != 0;
                             ++i)
                            out[i] = at(i);
                        for (; i + 4 <= count; i += 4)
                            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i),
                                             _mm_set_epi32(int(at(i + 3)), int(at(i + 2)),
                                                           int(at(i + 1)), int(at(i))));
#else
                        for (; i + 4 <= count; i += 4)
                        {
                            out[i] = at(i);
                            out[i + 1] = at(i + 1);
                            out[i + 2] = at(i + 2);
                            out[i + 3] = at(i + 3);
                        }
#endif
                        for (; i < count; ++i)
                            out[i] = at(i);
                        previousRow = sy;
                        previousOut = out;
                    }
#if defined(__SSE2__)
                    // Streamed stores are ordered before the band reports done.
                    _mm_sfence();
#endif
                });
}

// Bilinear with Direct2D's sampling: destination pixel j samples the source
// at (j + 0.5) * sw / dw - 0.5 in pixel-centre coordinates; positions beyond
// the outer pixel centres take the edge pixels. Weights have 8 bits.
void CImageRenderTarget::ScaleLinear(const CDibSection& bitmap, int left, int top, int width,
                                     int height, const CRect& visible)
{
    const int x0 = visible.left;
    const int x1 = visible.right;
    const int y0 = visible.top;
    const int y1 = visible.bottom;
    struct Sample
    {
        int first;
        int second;
        std::uint32_t weight; // of the second, 0 ... 255 out of 256
    };
    // 16.16 fixed-point position of the sample for pixel j of n over a source of s.
    const auto sample = [](std::int64_t j, std::int64_t n, std::int64_t s)
    {
        const std::int64_t u = ((2 * j + 1) * s * 32768) / n - 32768;
        Sample out{};
        if (u <= 0)
            return Sample{0, 0, 0};
        const std::int64_t whole = u >> 16;
        if (whole >= s - 1)
            return Sample{int(s - 1), int(s - 1), 0};
        out.first = int(whole);
        out.second = int(whole + 1);
        out.weight = std::uint32_t((u >> 8) & 0xff);
        return out;
    };
    const int count = x1 - x0;
    std::vector<Sample> columns(static_cast<std::size_t>(count));
    for (int x = x0; x < x1; ++x)
        columns[std::size_t(x - x0)] = sample(x - left, width, bitmap.Width());
    const auto palette = PremultipliedPalette(bitmap);
    const std::uint32_t* pal = palette.data();
#if defined(__SSE2__)
    // Each column's weight in the four 16-bit lanes of one pixel.
    std::vector<std::uint64_t> weights(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        weights[std::size_t(i)] = columns[std::size_t(i)].weight * 0x0001000100010001ull;
    const auto lerp16 = [](__m128i a, __m128i b, __m128i f)
    {
        const __m128i g = _mm_sub_epi16(_mm_set1_epi16(256), f);
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, f)), 8);
    };
#endif

    ForRowBands(
        y0, y1,
        [&](int bandBegin, int bandEnd)
        {
            for (int y = bandBegin; y < bandEnd; ++y)
            {
                const Sample rows = sample(y - top, height, bitmap.Height());
                const BYTE* upper = DibRow(bitmap, rows.first);
                const BYTE* lower = DibRow(bitmap, rows.second);
                auto* out = m_pBits + std::ptrdiff_t(y) * m_nStride + x0;
                const Sample* col = columns.data();
                int i = 0;
#if defined(__SSE2__)
                const __m128i zero = _mm_setzero_si128();
                const __m128i fy = _mm_set1_epi16(short(rows.weight));
                const auto gather = [pal, col, &i](const BYTE* row, bool second)
                {
                    const auto at = [&](int j)
                    { return int(pal[row[second ? col[i + j].second : col[i + j].first]]); };
                    return _mm_set_epi32(at(3), at(2), at(1), at(0));
                };
                for (; i + 4 <= count; i += 4)
                {
                    const __m128i fxLo =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights.data() + i));
                    const __m128i fxHi =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights.data() + i + 2));
                    const __m128i a = gather(upper, false);
                    const __m128i b = gather(upper, true);
                    const __m128i c = gather(lower, false);
                    const __m128i d = gather(lower, true);
                    const __m128i topLo =
                        lerp16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), fxLo);
                    const __m128i topHi =
                        lerp16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), fxHi);
                    const __m128i bottomLo =
                        lerp16(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero), fxLo);
                    const __m128i bottomHi =
                        lerp16(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero), fxHi);
                    _mm_storeu_si128(
                        reinterpret_cast<__m128i*>(out + i),
                        _mm_packus_epi16(lerp16(topLo, bottomLo, fy), lerp16(topHi, bottomHi, fy)));
                }
#endif
                for (; i < count; ++i)
                {
                    const std::uint32_t a =
                        Lerp256(pal[upper[col[i].first]], pal[upper[col[i].second]], col[i].weight);
                    const std::uint32_t b =
                        Lerp256(pal[lower[col[i].first]], pal[lower[col[i].second]], col[i].weight);
                    out[i] = Lerp256(a, b, rows.weight);
                }
            }
        });
}
