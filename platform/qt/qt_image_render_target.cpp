/*
 * Draws filled shapes, outlines, lines, text and palette bitmaps into a premultiplied 32-bit
 * QImage, writing the pixels itself where the geometry is simple and leaving the rest to a
 * QPainter. Both routes write to the same pixels, so the painter begins only when first needed and
 * the pixel pointer is taken again after it begins. Antialiased lines without a direct route wait
 * in a batch, which has to be stroked before anything else is drawn and before the transform, unit
 * mode or antialiasing changes. State changes only mark the painter dirty, and the next use of the
 * painter applies them.
 */
#include "platform/qt/qt_image_render_target.h"

#include "platform/base/bitmap_scalers.h"
#include "platform/base/pixel_lines.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace
{

QColor ToQColor(const CD2DSolidColorBrush& brush)
{
    return QColor(brush.R(), brush.G(), brush.B(), brush.A());
}

// A whole number in int range that converts exactly (no libm call: this runs
// once per cell). NaN fails the range test.
inline bool IsIntegral(float v)
{
    // The range test has to come first, because casting a float beyond int's range is undefined
    // behaviour. Within ten million a float holds whole numbers exactly, so 3.0 survives the round
    // trip while 3.5 becomes 3 and fails.
    return v >= -1.0e7f && v <= 1.0e7f && float(static_cast<int>(v)) == v;
}

int StretchPercent(int stretch)
{
    // DirectWrite's stretch 1 ... 9 (5 normal) as QFont's percentages.
    static constexpr int kPercent[] = {100, 50, 62, 75, 87, 100, 112, 125, 150, 200};
    // Entry 0 of the table is only there so that the stretch value can be the index. A value
    // outside 1 to 9 counts as normal width.
    return stretch >= 1 && stretch <= 9 ? kPercent[stretch] : 100;
}

// The premultiplied palette of an 8-bit DIB.
std::array<std::uint32_t, 256> PremultipliedPalette(const CDibSection& bitmap)
{
    // Multiplying the 256 entries once per bitmap leaves a table lookup for each pixel drawn.
    std::array<std::uint32_t, 256> palette{};
    for (int i = 0; i < 256; ++i)
        palette[std::size_t(i)] = qPremultiply(bitmap.PaletteArgb(i));
    return palette;
}

// A measured line of text. It holds its own copies of the text and the font, so it stays drawable
// after the target's font cache has dropped the entry it was made from.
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
        // The left offset places the measured width inside the box: text 40 wide in a box of 100
        // starts at 30 when centred and at 60 when trailing. Text wider than the box gets a
        // negative offset, so 120 in 100 starts at -10 when centred and sticks out equally on both
        // sides.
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
    // Distance from the top of the line to its baseline. Layouts are positioned by their top,
    // QPainter's text by its baseline.
    qreal m_fAscent = 0.0;
};

// An antialiased one-pixel line along a row between two pixel centres, at
// any height (the chart's grid lines): the pixels a to b of the rows from
// top, with the coverage QPainter gives.
struct CRowLine
{
    // Both end columns are inclusive; the inner pixels run from a + 1 to b - 1.
    int a = 0;
    int b = 0;
    int top = 0;
    // Borrowed from the coverage probes, not owned; DrawLine blends the row line before it asks
    // for another probe.
    const CLineCoverage* pProfile = nullptr;
};

// The row line from (x1, y1) to (x2, y2) in device pixels on an image of
// width x height, or nothing when the line is not one (short lines and lines
// that leave the image are QPainter's).
std::optional<CRowLine> RowLineOf(double x1, double y1, double x2, double y2, float strokeWidth,
                                  int width, int height, CCoverageProbes& probes)
{
    // The comparisons are negated so that NaN is refused too, and the limit of a million keeps the
    // int conversions below in range.
    if (strokeWidth != 1.0f || y1 != y2 || !(std::fabs(y1) < 1.0e6) || !(std::fabs(x1) < 1.0e6) ||
        !(std::fabs(x2) < 1.0e6))
        return std::nullopt;
    // A pixel centre lies at index + 0.5, so an end at 2.5 gives column 2, while one at 2.25
    // leaves a fraction and is refused.
    const double fx1 = x1 - 0.5;
    const double fx2 = x2 - 0.5;
    if (fx1 != std::floor(fx1) || fx2 != std::floor(fx2))
        return std::nullopt;
    CRowLine line;
    line.a = int(std::min(fx1, fx2));
    line.b = int(std::max(fx1, fx2));
    // The line splits into a whole row and a fraction: y = 10.25 gives row 10 and fraction 0.25,
    // and the nine rows 6 to 14 are blended. The bounds test below covers that whole block, so
    // BlendRowLine needs no clipping.
    const double whole = std::floor(y1);
    line.top = int(whole) - CLineCoverage::kRowOffset;
    // A distance of at least 3 between the end columns leaves two or more inner pixels, which
    // share one coverage value per row.
    if (line.b - line.a < 3 || line.a < 0 || line.b >= width || line.top < 0 ||
        line.top + int(CLineCoverage::kRows) > height)
        return std::nullopt;
    // The direction is part of the request because the probe is drawn the same way round as the
    // line; a and b are already sorted and no longer tell it.
    line.pProfile = &probes.Line(y1 - whole, x1 < x2);
    if (!line.pProfile->usable)
        return std::nullopt;
    return line;
}

void BlendRowLine(const CPixelBuffer& pixels, const CRowLine& line, std::uint32_t argb)
{
    // The colour is premultiplied because the image's pixels are; the coverage is then applied to
    // it span by span.
    const std::uint32_t colour = qPremultiply(argb);
    for (std::size_t r = 0; r < CLineCoverage::kRows; ++r)
    {
        const auto& cover = line.pProfile->rows[r];
        std::uint32_t* row = pixels.bits + std::ptrdiff_t(line.top + int(r)) * pixels.stride;
        // Left end, inner run and right end. RowLineOf has checked that all of them lie inside the
        // image.
        BlendCoveredSpan(row + line.a, 1, colour, cover[0]);
        BlendCoveredSpan(row + line.a + 1, line.b - line.a - 1, colour, cover[1]);
        BlendCoveredSpan(row + line.b, 1, colour, cover[2]);
    }
}

// An antialiased fill whose edges all lie on pixel centres (the chart's
// background, drawn half a pixel shifted): the pixel rectangle between the
// centres, or nothing when `r` (moved by the translation t) is not one.
std::optional<QRect> CentredFillOf(const CD2DRectF& r, const QTransform& t, int width, int height)
{
    // Adding dx and dy moves the edges correctly only under a pure translation. With scaling, such
    // as DIPs at a pixel ratio of 2, the fill is left to QPainter.
    if (t.type() > QTransform::TxTranslate)
        return std::nullopt;
    // Gives the index of the pixel whose centre is at v, so 10.5 gives 10, and fails for any other
    // position. NaN fails the negated range test.
    const auto centreIndex = [](double v, int& k)
    {
        const double f = v - 0.5;
        if (!(std::fabs(f) < 1.0e6) || f != std::floor(f))
            return false;
        k = int(f);
        return true;
    };
    // The edge pixels themselves are blended, so right and bottom must be real columns and rows of
    // the image, hence >= and not > in the test. The least distance of 3 keeps an inside between
    // the edges.
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!centreIndex(r.left + t.dx(), left) || !centreIndex(r.top + t.dy(), top) ||
        !centreIndex(r.right + t.dx(), right) || !centreIndex(r.bottom + t.dy(), bottom) ||
        right - left < 3 || bottom - top < 3 || left < 0 || top < 0 || right >= width ||
        bottom >= height)
        return std::nullopt;
    // Built from two corner points, so right() and bottom() are the last covered pixels, not one
    // past them: edges at 0.5 and 10.5 give columns 0 to 10.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Whole pixels inside `box`, the coverage QPainter gives along its edges and
// at its corners; the inside in bands of rows on `bands` once it is big
// enough.
void BlendCentredFill(const CPixelBuffer& pixels, const QRect& box,
                      const CCentredFillCoverage& fill, std::uint32_t argb, CRowBandPool& bands)
{
    const std::uint32_t colour = qPremultiply(argb);
    const int left = box.left();
    const int right = box.right();
    // Blends one row; rowClass picks its three coverages from the nine: 0 for the top edge, 1 for
    // the inside, 2 for the bottom edge.
    const auto row = [&](int y, std::size_t rowClass)
    {
        const std::uint8_t* cover = fill.cover.data() + 3 * rowClass;
        std::uint32_t* p = pixels.bits + std::ptrdiff_t(y) * pixels.stride;
        BlendCoveredSpan(p + left, 1, colour, cover[0]);
        BlendCoveredSpan(p + left + 1, right - left - 1, colour, cover[1]);
        BlendCoveredSpan(p + right, 1, colour, cover[2]);
    };
    // The two edge rows are blended here and the bands below cover only the rows strictly between
    // them. No row may be blended twice, since a translucent colour would then come out too
    // strong.
    row(box.top(), 0);
    row(box.bottom(), 2);
    // Aims at about 131072 pixels for a band: a box 1000 pixels across gives 131 rows. From 8192
    // pixels across the floor of 16 rows takes over.
    const int minRows = std::max(16, (1 << 17) / std::max(1, right - left));
    bands.ForRowBands(
        box.top() + 1, box.bottom(),
        [&row](int first, int last)
        {
            for (int y = first; y < last; ++y)
                row(y, 1);
        },
        minRows);
}

} // namespace

CImageRenderTarget::CImageRenderTarget() = default;

CImageRenderTarget::~CImageRenderTarget()
{
    // The painter has to end while the image it draws on still exists.
    EndPainter();
}

void CImageRenderTarget::Resize(int widthPx, int heightPx, qreal devicePixelRatio)
{
    // Waiting lines belong to the old image, and the painter must let go of it before it is
    // replaced.
    FlushLines();
    EndPainter();
    m_image =
        QImage(std::max(0, widthPx), std::max(0, heightPx), QImage::Format_ARGB32_Premultiplied);
    // Opaque white. A width or height of zero or less gives a null image, which the drawing
    // methods check for before they draw.
    if (!m_image.isNull())
        m_image.fill(0xFFFFFFFFu);
    m_dpr = devicePixelRatio > 0.0 ? devicePixelRatio : 1.0;
    RefreshBits();
}

void CImageRenderTarget::RefreshBits()
{
    // The non-const bits() gives the image a buffer of its own if it shares one with a copy, so
    // the address can change and has to be fetched again. Null here switches the direct routes
    // off.
    m_pBits = m_image.isNull() ? nullptr : reinterpret_cast<std::uint32_t*>(m_image.bits());
    // Counted in 32-bit pixels, not bytes, because it is added to a pointer to pixels.
    m_nStride = m_image.bytesPerLine() / 4;
    m_nImageWidth = m_image.width();
    m_nImageHeight = m_image.height();
    UpdateDirect();
}

void CImageRenderTarget::ReCreate()
{
    // Puts the transform back to identity and empties the sprite cache; the image itself is kept.
    // The lines are flushed first so that they are still stroked under the old transform.
    FlushLines();
    EndPainter();
    RefreshBits();
    m_transform = CD2DMatrix3x2F::Identity();
    // RefreshBits judged the direct route by the old transform, so it is decided again after the
    // reset.
    UpdateDirect();
    m_sprites.Clear();
    m_bPainterStateDirty = true;
}

// Fetches the pixel address anew, as a copy of the image taken since the last pass makes the next
// writable access move to another buffer.
void CImageRenderTarget::BeginDraw()
{
    // The painter begins lazily; a pass of blits alone never needs one.
    RefreshBits();
}

std::int32_t CImageRenderTarget::EndDraw()
{
    // The last lines of a pass may still be waiting; they need the painter, so they are stroked
    // before it ends.
    FlushLines();
    EndPainter();
    // Reports a lost target once and clears the request, so the following pass succeeds again. The
    // drawing of this pass has already reached the image.
    if (m_bFailNextEndDraw)
    {
        m_bFailNextEndDraw = false;
        return D2DERR_RECREATE_TARGET;
    }
    return 0;
}

void CImageRenderTarget::SetUnitMode(D2DUnitMode mode)
{
    // Waiting lines are stored in the coordinates the caller gave and get their transform only
    // when stroked, so they must be stroked before the mode changes. SetTransform flushes for the
    // same reason.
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
    // 96 is the DPI at which one DIP is one pixel; a ratio of 1.5 reports 144.
    const float dpi = float(96.0 * m_dpr);
    return {dpi, dpi};
}

void CImageRenderTarget::SetAntialiasMode(D2DAntialiasMode mode)
{
    // The batch holds antialiased lines only, so it has to go out before the hint can be turned
    // off.
    FlushLines();
    m_antialias = mode;
    m_bPainterStateDirty = true;
}

QTransform CImageRenderTarget::EffectiveTransform() const
{
    QTransform t(m_transform.m11, m_transform.m12, m_transform.m21, m_transform.m22, m_transform.dx,
                 m_transform.dy);
    // The scale is applied after the caller's transform, so translations scale too: with dx = 10
    // and a ratio of 2, x = 3 lands on pixel 26. In pixel mode the ratio plays no part.
    if (m_unitMode == D2DUnitMode::Dips && m_dpr != 1.0)
        t *= QTransform::fromScale(m_dpr, m_dpr);
    return t;
}

void CImageRenderTarget::UpdateDirect()
{
    // Direct means that the caller's coordinates are already device pixels. The flag is stored
    // rather than worked out per shape, so each change to the transform, the unit mode, the ratio
    // or the pixel pointer has to end in a call to this method.
    const bool identity = m_transform == CD2DMatrix3x2F::Identity() &&
                          (m_unitMode == D2DUnitMode::Pixels || m_dpr == 1.0);
    m_bDirect = m_bFastPaths && identity && m_pBits != nullptr;
}

QPainter& CImageRenderTarget::Painter()
{
    if (!m_pPainter)
    {
        // Beginning on an image that shares its buffer detaches it, so the pixel address is
        // refreshed afterwards. A new painter has default settings, hence the dirty state and the
        // forgotten font.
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
    // Transform and hints are set together, so several changes between two painter calls cost one
    // update. Text stays antialiased whatever the mode for shapes.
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
    // Waiting lines were drawn before the clear; left in the batch, they would appear on top of
    // it.
    FlushLines();
    if (m_image.isNull())
        return;
    // Clear ignores the transform and replaces the pixels, alpha included.
    const std::uint32_t pixel = qPremultiply(qRgba(r, g, b, a));
    auto* bits = reinterpret_cast<std::uint32_t*>(m_image.bits());
    std::fill_n(bits, std::size_t(m_image.sizeInBytes() / 4), pixel);
}

// ---- Circles ---------------------------------------------------------------

bool CImageRenderTarget::TryCircle(CircleKind kind, const CD2DEllipse& e,
                                   const CD2DSolidColorBrush& brush, float strokeWidth)
{
    // A sprite is made for a whole radius and blitted at a whole centre, so a fractional value, a
    // true ellipse or another stroke width is refused. False tells the caller to paint through
    // QPainter.
    if (!m_bDirect || e.radiusX != e.radiusY || !IsIntegral(e.radiusX) || e.radiusX < 1.0f ||
        e.radiusX > float(kMaxSpriteRadius) || !IsIntegral(e.point.x) || !IsIntegral(e.point.y) ||
        strokeWidth != 1.0f)
        return false;
    // Colour and antialiasing are part of the lookup, so a change of either gets another sprite
    // and cannot reuse a stale one.
    const CCircleSprite& sprite = m_sprites.Find(kind, brush.Argb(), int(e.radiusX), strokeWidth,
                                                 m_antialias == D2DAntialiasMode::PerPrimitive);
    return BlitSprite(sprite, Pixels(), int(e.point.x), int(e.point.y));
}

void CImageRenderTarget::FillEllipse(const CD2DEllipse& e, const CD2DSolidColorBrush& brush)
{
    FlushLines();
    if (m_image.isNull())
        return;
    // A fill has no stroke; the width of 1 only satisfies the test in TryCircle.
    if (TryCircle(CircleKind::Fill, e, brush, 1.0f))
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
    if (TryCircle(CircleKind::Outline, e, brush, strokeWidth))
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
        // Covers empty and inverted rectangles as well as those wholly outside the image.
        if (left >= right || top >= bottom)
            return;
        const std::uint32_t pixel = qPremultiply(brush.Argb());
        for (int y = top; y < bottom; ++y)
            std::fill_n(m_pBits + y * m_nStride + left, right - left, pixel);
        return;
    }
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // Only the pixel pointer is required here, not the direct flag, since a half-pixel translation
    // is just what this route serves. The probe is asked for only once the geometry fits; when it
    // is unusable, the fill goes on to QPainter.
    if (m_bFastPaths && m_pBits != nullptr && m_antialias == D2DAntialiasMode::PerPrimitive)
        if (const std::optional<QRect> box =
                CentredFillOf(r, EffectiveTransform(), m_nImageWidth, m_nImageHeight))
            if (const CCentredFillCoverage& fill = m_probes.CentredFill(); fill.usable)
            {
                FlushLines();
                BlendCentredFill(Pixels(), *box, fill, brush.Argb(), m_bands);
                return;
            }
    Painter().fillRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)), ToQColor(brush));
}

void CImageRenderTarget::FillRectangles(std::span<const CD2DRectF> rects,
                                        const CD2DSolidColorBrush& brush)
{
    FlushLines();
    if (m_image.isNull() || rects.empty())
        return;
    const auto aligned = [](const CD2DRectF& r) {
        return IsIntegral(r.left) && IsIntegral(r.top) && IsIntegral(r.right) &&
               IsIntegral(r.bottom);
    };
    // One rectangle that is not aligned, or a colour that is not opaque, sends the whole list to
    // the base class.
    if (!m_bDirect || brush.A() != 255 || !std::all_of(rects.begin(), rects.end(), aligned))
    {
        CRenderTarget::FillRectangles(rects, brush);
        return;
    }
    // Each rectangle cut to the image, those of the same rows together; then
    // each such group row by row.
    std::vector<CRect> cut;
    cut.reserve(rects.size());
    for (const CD2DRectF& r : rects)
    {
        const CRect c{std::max(0, int(r.left)), std::max(0, int(r.top)),
                      std::min(m_nImageWidth, int(r.right)),
                      std::min(m_nImageHeight, int(r.bottom))};
        if (c.left < c.right && c.top < c.bottom)
            cut.push_back(c);
    }
    // Reordering is harmless because all the rectangles have the same opaque colour, so overlaps
    // look the same in any order. Sorting puts rectangles with equal rows next to each other for
    // the grouping below.
    std::sort(cut.begin(), cut.end(),
              [](const CRect& a, const CRect& b)
              { return a.top != b.top ? a.top < b.top : a.bottom < b.bottom; });
    const std::uint32_t pixel = qPremultiply(brush.Argb());
    for (std::size_t first = 0; first < cut.size();)
    {
        // Finds the end of the run with the same top and bottom. Three rectangles with rows 5-8,
        // 5-8 and 9-12 give the groups [0, 2) and [2, 3).
        std::size_t end = first + 1;
        while (end < cut.size() && cut[end].top == cut[first].top &&
               cut[end].bottom == cut[first].bottom)
            ++end;
        // Each pixel row is written across the whole group before the next one, so memory is
        // walked row by row instead of down each rectangle in turn.
        for (int y = cut[first].top; y < cut[first].bottom; ++y)
        {
            std::uint32_t* row = m_pBits + y * m_nStride;
            for (std::size_t i = first; i < end; ++i)
            {
                if (cut[i].right - cut[i].left == 1)
                    row[cut[i].left] = pixel;
                else
                    std::fill_n(row + cut[i].left, cut[i].right - cut[i].left, pixel);
            }
        }
        first = end;
    }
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
        CPixelBuffer buffer = Pixels();
        // The device coordinates are only right without scaling, so the transform type is tested
        // before the call. When the helper returns false the frame is drawn by QPainter below.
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
    // Unlike the other drawing methods this one does not flush at the start, as the line may join
    // the batch. It flushes only before writing to the pixels directly, so that earlier lines stay
    // underneath.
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
            CPixelBuffer buffer = Pixels();
            if (DrawPixelAlignedLine(buffer, x1, y1, x2, y2, strokeWidth,
                                     qPremultiply(brush.Argb()),
                                     m_antialias == D2DAntialiasMode::PerPrimitive))
                return;
            // The probes hold antialiased coverage, so aliased lines must not use them.
            if (m_antialias == D2DAntialiasMode::PerPrimitive)
                if (const std::optional<CRowLine> row = RowLineOf(
                        x1, y1, x2, y2, strokeWidth, m_nImageWidth, m_nImageHeight, m_probes))
                {
                    FlushLines();
                    BlendRowLine(Pixels(), *row, brush.Argb());
                    return;
                }
        }
    }
    // Kept in the caller's coordinates, without the translation added above, because the painter
    // applies the transform when it strokes.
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
        // The first line of a batch sets its colour and width; a line that differs in either has
        // flushed the batch just above.
        if (m_pendingLines.empty())
        {
            m_nPendingArgb = brush.Argb();
            m_fPendingWidth = strokeWidth;
        }
        m_pendingLines.push_back(line);
        // Keeps the batch from growing without limit within a long run.
        if (m_pendingLines.size() >= kMaxPendingLines)
            FlushLines();
        return;
    }
    StrokeLines(&line, 1, brush.Argb(), strokeWidth);
}

void CImageRenderTarget::StrokeLines(const QLineF* lines, int count, std::uint32_t argb,
                                     float strokeWidth)
{
    // Painter() applies any waiting state first, so the lines get the transform and antialiasing
    // in force now.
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
    // StrokeLines reads straight from the vector, so it is emptied only afterwards. Painter()
    // never flushes, so this cannot call itself again.
    StrokeLines(m_pendingLines.data(), int(m_pendingLines.size()), m_nPendingArgb, m_fPendingWidth);
    m_pendingLines.clear();
}

std::unique_ptr<CD2DTextLayout> CImageRenderTarget::CreateTextLayout(std::string_view text,
                                                                     const CD2DTextFormat& format,
                                                                     CD2DSizeF maxSize)
{
    // Advances are cached per font, by the UTF-8 text. When a cache has passed its limit it is
    // emptied whole and fills again with the labels still in use.
    FontEntry& font = FontFor(format);
    QString qtText = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // The chart measures the same few dozen labels every frame.
    if (font.advances.size() > kMaxCachedAdvances)
        font.advances.clear();
    auto it = font.advances.find(text);
    if (it == font.advances.end())
        it = font.advances.emplace(std::string(text), float(font.metrics.horizontalAdvance(qtText)))
                 .first;
    // The height is a single line spacing whatever the text, and maxSize serves the alignment
    // only: nothing is wrapped or cut to it here.
    return std::make_unique<CQtTextLayout>(text, std::move(qtText), font.font, font.ascent,
                                           it->second, font.lineSpacing, format.GetTextAlignment(),
                                           maxSize);
}

CImageRenderTarget::FontEntry& CImageRenderTarget::FontFor(const CD2DTextFormat& format)
{
    // Sizes are rounded to whole pixels before the lookup, so 11.6 and 12 share one entry. The
    // least is 1, because QFont accepts only pixel sizes above zero.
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
    // Ascent and line spacing come from the metrics object inside the entry, so they are filled in
    // once it exists.
    entry->ascent = entry->metrics.ascent();
    entry->lineSpacing = float(entry->metrics.lineSpacing());
    // A program makes a handful of text formats; the list stays short.
    if (m_fonts.size() >= kMaxCachedFonts)
        m_fonts.erase(m_fonts.begin());
    // New entries go to the end, so the one erased from the front is the oldest made, not the
    // least used. The returned reference holds only until its entry is evicted.
    m_fonts.push_back(std::move(entry));
    return *m_fonts.back();
}

void CImageRenderTarget::DrawTextLayout(CD2DPointF origin, const CD2DTextLayout& layout,
                                        const CD2DSolidColorBrush& brush)
{
    FlushLines();
    // Only layouts made by this kind of target carry a QString and a QFont; any other is ignored.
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
    // The origin is the top left of the layout box, while drawText wants the baseline: origin (10,
    // 20) with left 30 and ascent 12 draws at (40, 32).
    painter.drawText(QPointF(origin.x + qtLayout->GetMetrics().left, origin.y + qtLayout->Ascent()),
                     qtLayout->QtText());
}

// ---- Bitmaps ---------------------------------------------------------------

void CImageRenderTarget::DrawBitmap(const CDibSection& bitmap, const CD2DRectF& dest, float opacity,
                                    D2DInterpolation interpolation)
{
    FlushLines();
    // The comparisons of the edges are negated so that a rectangle with a NaN edge is refused
    // along with empty and inverted ones.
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
        // The part of the destination inside the image. The scalers get it beside the uncut
        // destination, because the scale follows from the full size: a bitmap drawn from -50 to
        // 150 must not shrink to the visible 0 to 100.
        const CRect visible{std::max(0, left), std::max(0, top),
                            std::min(m_nImageWidth, left + width),
                            std::min(m_nImageHeight, top + height)};
        if (visible.left >= visible.right || visible.top >= visible.bottom)
            return;
        // The source refers to this table by pointer, so it has to live until the last band has
        // been scaled.
        const auto palette = PremultipliedPalette(bitmap);
        const CIndexedPixels source = IndexedPixelsOf(bitmap, palette.data());
        const CRect destination{left, top, left + width, top + height};
        const CPixelBuffer pixels = Pixels();
        if (interpolation == D2DInterpolation::NearestNeighbor)
        {
            const CNearestScaler scaler(source, destination, visible);
            // The bands share one const scaler and each writes only its own rows.
            m_bands.ForRowBands(visible.top, visible.bottom,
                                [&](int first, int last) { scaler.Rows(pixels, first, last); });
        }
        else
        {
            const CLinearScaler scaler(source, destination, visible);
            m_bands.ForRowBands(visible.top, visible.bottom,
                                [&](int first, int last) { scaler.Rows(pixels, first, last); });
        }
        return;
    }

    // The general case: a top-down copy through the palette, drawn by QPainter.
    const auto palette = PremultipliedPalette(bitmap);
    const CIndexedPixels pixels = IndexedPixelsOf(bitmap, palette.data());
    // Full-colour copy at the bitmap's own size; the scaling to the destination happens in
    // drawImage.
    QImage source(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        const BYTE* row = pixels.top + std::ptrdiff_t(y) * pixels.stride;
        auto* out = reinterpret_cast<std::uint32_t*>(source.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x)
            out[x] = palette[row[x]];
    }
    QPainter& painter = Painter();
    // Opacity and the smoothing hint are not among the settings ApplyPainterState restores, so
    // without the save and restore they would carry over to later shapes.
    painter.save();
    painter.setOpacity(std::min(1.0f, opacity));
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          interpolation == D2DInterpolation::Linear);
    painter.drawImage(QRectF(QPointF(dest.left, dest.top), QPointF(dest.right, dest.bottom)),
                      source);
    painter.restore();
}
