#include "render/chart.h"

#include "platform/base/render_target.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace
{

constexpr int kGenerationLabelEvery = 20;
// The least space between two generation labels, in the chart's units.
constexpr float kLabelGap = 2.0f;

// Restores the transform the chart found when it goes out of scope, on every
// way out of the drawing.
class CTransformRestorer
{
public:
    CTransformRestorer(CRenderTarget& target, const CD2DMatrix3x2F& saved)
        : m_target(target), m_saved(saved)
    {
    }
    ~CTransformRestorer() { m_target.SetTransform(m_saved); }
    CTransformRestorer(const CTransformRestorer&) = delete;
    CTransformRestorer& operator=(const CTransformRestorer&) = delete;

private:
    CRenderTarget& m_target;
    CD2DMatrix3x2F m_saved;
};

// Does not clamp: a rectangle narrower than twice `by` comes out inverted, so the caller must
// check the result.
CRect Deflated(const CRect& r, int by)
{
    return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

} // namespace

void IntToText(std::string& text, std::int32_t value)
{
    char buffer[21];
    // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of
    // room. No terminator is written, hence the assignment by end pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.assign(buffer, result.ptr);
}

CRect ChartRectFromClient(const CRect& client)
{
    CRect chart;
    chart.left = client.left + 30;
    chart.right = client.right - 30;
    chart.bottom = client.bottom - 30;
    // Uses the bottom already moved up. For a client from 0 to 630 the bottom is 600 and the top
    // 600 - 570 / 4 = 458.
    chart.top = chart.bottom - (chart.bottom - client.top - 30) / 4;
    return chart;
}

CScaledChart ScaledChartFromClient(const CRect& client, float scale)
{
    // The negated comparison also catches NaN, which would otherwise reach the divisions below.
    if (!(scale > 0.0f) || scale == 1.0f)
    {
        const CRect chart = ChartRectFromClient(client);
        return {client, chart, chart};
    }
    CScaledChart scaled;
    scaled.clientDips = {static_cast<int>(float(client.left) / scale),
                         static_cast<int>(float(client.top) / scale),
                         static_cast<int>(float(client.right) / scale),
                         static_cast<int>(float(client.bottom) / scale)};
    scaled.chartDips = ChartRectFromClient(scaled.clientDips);
    // Rounding outward keeps partly covered pixels inside the rectangle. At scale 1.25 a chart
    // from 30 to 770 DIPs spans 37.5 to 962.5 pixels and becomes 37 to 963.
    scaled.chartPixels = {static_cast<int>(std::floor(float(scaled.chartDips.left) * scale)),
                          static_cast<int>(std::floor(float(scaled.chartDips.top) * scale)),
                          static_cast<int>(std::ceil(float(scaled.chartDips.right) * scale)),
                          static_cast<int>(std::ceil(float(scaled.chartDips.bottom) * scale))};
    return scaled;
}

int ChartFontSize(float dpiY)
{
    return dpiY > 96.0f ? 14 : 10;
}

std::uint32_t ChartGridStep(std::uint32_t m)
{
    if (m < 100)
        return 10;
    if (m < 500)
        return 50;
    if (m < 1000)
        return 100;
    if (m < 5000)
        return 500;
    if (m < 10000)
        return 1000;
    if (m < 50000)
        return 5000;
    if (m < 100000)
        return 10000;
    return 100000;
}

void CreateChartTextFormats(CRenderTarget& target, CChartFonts& fonts)
{
    const auto size = static_cast<float>(fonts.nFontSize);
    fonts.pXLabelFormat = target.CreateTextFormat("Arial", size);
    fonts.pXLabelFormat->SetTextAlignment(DWriteTextAlignment::Center);
    fonts.pYLabelFormat = target.CreateTextFormat("Arial", size);
    fonts.pYLabelFormat->SetTextAlignment(DWriteTextAlignment::Trailing);
}

void DrawPopulationChart(CRenderTarget& target, CRect chart, const CChartData& data,
                         const CChartStyle& style, CChartFonts& fonts)
{
    // Lines one pixel wide at integer coordinates cover whole pixels when
    // shifted by half a pixel before the target's own transform.
    const CD2DMatrix3x2F t0 = target.GetTransform();
    CD2DMatrix3x2F shifted = t0;
    shifted.dx = 0.5f * t0.m11 + 0.5f * t0.m21 + t0.dx;
    shifted.dy = 0.5f * t0.m12 + 0.5f * t0.m22 + t0.dy;
    target.SetTransform(shifted);
    const CTransformRestorer restorer(target, t0);

    target.DrawRectangle(CD2DRectF(chart), *style.pFrameBrush, 1.0f);
    chart = Deflated(chart, 1);
    target.FillRectangle(CD2DRectF(chart), *style.pBackBrush);
    chart = Deflated(chart, 3);
    const CRect inner = chart;
    if (inner.right - inner.left < 2 || inner.bottom - inner.top < 2)
        return;

    // The chart's units are t0's: device pixels, or DIPs under a scale.
    const float unitScale = std::hypot(t0.m12, t0.m22);
    float dpiY = target.GetDpi().height;
    if (unitScale > 0.0f && unitScale != 1.0f)
    {
        // 96 x 1.1 / 1.1 must stay 96 in spite of float rounding.
        dpiY = std::round(dpiY / unitScale * 100.0f) / 100.0f;
    }
    const int fontSize = ChartFontSize(dpiY);
    if (fontSize != fonts.nFontSize)
    {
        fonts.nFontSize = fontSize;
        target.DestroyTextFormat(fonts.pXLabelFormat);
        target.DestroyTextFormat(fonts.pYLabelFormat);
        fonts.pXLabelFormat = nullptr;
        fonts.pYLabelFormat = nullptr;
        CreateChartTextFormats(target, fonts);
    }

    const bool labels = style.bDrawAxisValues && inner.right - inner.left > 30 &&
                        inner.bottom - inner.top > 30 && fonts.pXLabelFormat != nullptr &&
                        fonts.pYLabelFormat != nullptr;

    std::string text;
    int xA = inner.left;
    int yA = inner.bottom;
    if (labels)
    {
        // The widest population label possible sets the margin.
        IntToText(text, data.nCellCount);
        const auto layout = target.CreateTextLayout(
            text, *fonts.pYLabelFormat,
            {float(inner.right - inner.left), float(inner.bottom - inner.top)});
        xA = static_cast<int>(float(inner.left) + layout->GetMetrics().width);
        yA = inner.bottom - 10;
    }

    target.DrawLine({float(xA), float(yA)}, {float(xA), float(inner.top)}, *style.pAxisBrush, 1.0f);
    target.DrawLine({float(xA), float(yA)}, {float(inner.right), float(yA)}, *style.pAxisBrush,
                    1.0f);

    const int x0 = xA + 1;
    const int y0 = yA - 1;
    const std::uint32_t m = data.nMaxPopulation;
    if (m == 0 || data.pHistory == nullptr)
        return;

    const float hs = float(y0 - inner.top);
    const float yBase = float(y0 - 1);
    const float mf = float(m);
    auto heightOf = [&](std::uint32_t v) { return yBase - (float(v) * hs) / mf; };

    if (style.bDrawGrid || labels)
    {
        const std::uint32_t step = ChartGridStep(m);
        // The step table gives at most 10 values up to a maximum of a million
        // and a value every 100000 past it. There a label that would come
        // closer than kLabelGap to the one drawn below it is left out (a grid
        // line every few pixels on a short chart); its grid line stays.
        const bool thinned = std::uint64_t{m} > std::uint64_t{10} * step;
        float lastLabelTop = std::numeric_limits<float>::infinity();
        // 64 bits: the last step may pass the largest 32-bit value.
        for (std::uint64_t v = 0; v < m; v += step)
        {
            const float y = heightOf(static_cast<std::uint32_t>(v));
            if (style.bDrawGrid && v > 0)
                target.DrawLine({float(x0), y}, {float(inner.right), y}, *style.pGridBrush, 1.0f);
            if (labels && y0 - inner.top > 0)
            {
                IntToText(text, static_cast<std::int32_t>(v));
                const auto layout =
                    target.CreateTextLayout(text, *fonts.pYLabelFormat,
                                            {float(x0 - inner.left - 1), float(y0 - inner.top)});
                const DWriteTextMetrics metrics = layout->GetMetrics();
                const float top = y - metrics.height / 2.0f;
                if (!thinned || top + metrics.height <= lastLabelTop - kLabelGap)
                {
                    target.DrawTextLayout({float(inner.left - 2), top}, *layout, *style.pTextBrush);
                    lastLabelTop = top;
                }
            }
        }
    }

    const std::vector<std::uint32_t>& history = *data.pHistory;
    const int zoom = style.nXZoom < 1 ? 1 : style.nXZoom;
    const std::int64_t n = static_cast<std::int64_t>(history.size());
    const std::int64_t p = (inner.right - x0) / zoom;
    const std::int64_t first = n > p ? n - p : 0;
    const std::int64_t count = p < n ? p : n;

    CD2DPointF previous;
    float lastLabelRight = -std::numeric_limits<float>::infinity();
    for (std::int64_t i = 0; i < count; ++i)
    {
        const std::int64_t g = data.nFirstGeneration + first + i;
        const float x = float(x0 + static_cast<int>(i) * zoom);
        const float y = heightOf(history[static_cast<std::size_t>(first + i)]);
        if (g % kGenerationLabelEvery == 0)
        {
            if (style.bDrawGrid && i > 0)
                target.DrawLine({x, float(y0)}, {x, float(inner.top)}, *style.pGridBrush, 1.0f);
            if (labels && inner.bottom - y0 > 0)
            {
                IntToText(text, static_cast<std::int32_t>(g));
                const auto layout = target.CreateTextLayout(
                    text, *fonts.pXLabelFormat,
                    {float(inner.right - inner.left), float(inner.bottom - y0)});
                const DWriteTextMetrics metrics = layout->GetMetrics();
                // Centred on x; a label that would reach the right edge is left
                // out, and so is one that would come closer than kLabelGap to
                // the last one drawn (long numbers at a small x zoom): every
                // other label, or fewer, then stays readable.
                const float u = x - (metrics.width / 2.0f + metrics.left);
                const float left = u + metrics.left;
                if (left + metrics.width < float(inner.right) && left >= lastLabelRight + kLabelGap)
                {
                    target.DrawTextLayout({u, float(y0 + 2)}, *layout, *style.pTextBrush);
                    lastLabelRight = left + metrics.width;
                }
            }
        }
        if (i > 0)
            target.DrawLine(previous, {x, y}, *style.pCurveBrush, 1.0f);
        previous = {x, y};
    }
}
