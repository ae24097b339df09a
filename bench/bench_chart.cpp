// The population chart with a long history (10000 generations, grid and labels
// on) drawn on the window render target at 1920 x 1080, against the literal
// full redraw of a 60 x 40 playfield (one antialiased QPainter drawEllipse per
// cell, radius 6) on an image of the same size. The chart is drawn in every
// frame while it is shown, so it must cost well under a small full redraw.
#include "bench_support.h"
#include "core/playfield.h"
#include "platform/qt/qt_image_render_target.h"
#include "render/chart.h"
#include "render/palette.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace
{

constexpr int kClientWidth = 1920;
constexpr int kClientHeight = 1080;
constexpr int kColumns = 60;
constexpr int kRows = 40;
constexpr int kGenerations = 10000;

// The chart rectangle of the 1920 x 1080 client area.
CRect ChartRect()
{
    const int bottom = kClientHeight - 30;
    return {30, bottom - (bottom - 30) / 4, kClientWidth - 30, bottom};
}

// A lively game's population: a random walk of up to 12 cells a generation.
std::vector<std::uint32_t> WalkingHistory()
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> change(-12, 12);
    std::vector<std::uint32_t> history;
    history.reserve(kGenerations);
    int population = 600;
    for (int g = 0; g < kGenerations; ++g)
    {
        population = std::clamp(population + change(random), 100, kColumns * kRows);
        history.push_back(std::uint32_t(population));
    }
    return history;
}

// A harsher curve: jumps of up to 120 cells from one generation to the next.
std::vector<std::uint32_t> JaggedHistory()
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> swing(0, 119);
    std::vector<std::uint32_t> history;
    history.reserve(kGenerations);
    for (int g = 0; g < kGenerations; ++g)
        history.push_back(std::uint32_t(300 + g % 700 + swing(random)));
    return history;
}

void RunChart(benchmark::State& state, const std::vector<std::uint32_t>& history)
{
    CImageRenderTarget target;
    target.Resize(kClientWidth, kClientHeight, 1.0);
    CChartStyle style;
    style.nXZoom = 2;
    style.bDrawGrid = true;
    style.bDrawAxisValues = true;
    SetChartBrushes(style, CreateChartBrushes(target));
    CChartFonts fonts;
    CreateChartTextFormats(target, fonts);

    CChartData data;
    data.pHistory = &history;
    data.nMaxPopulation = *std::max_element(history.begin(), history.end());
    data.nCellCount = kColumns * kRows;

    const CRect chart = ChartRect();
    for (auto _ : state)
    {
        target.SetUnitMode(D2DUnitMode::Pixels);
        target.BeginDraw();
        DrawPopulationChart(target, chart, data, style, fonts);
        benchmark::DoNotOptimize(target.EndDraw());
        benchmark::ClobberMemory();
    }
}

void BM_Chart10000(benchmark::State& state)
{
    RunChart(state, WalkingHistory());
}
BENCHMARK(BM_Chart10000)->Unit(benchmark::kMillisecond);

void BM_Chart10000Jagged(benchmark::State& state)
{
    RunChart(state, JaggedHistory());
}
BENCHMARK(BM_Chart10000Jagged)->Unit(benchmark::kMillisecond);

// The literal full redraw: clear to white, then for every cell (all
// non-empty, states drawn at random) its brush and one antialiased ellipse at
// its lattice centre.
void BM_FullRedrawEllipseBaseline60x40(benchmark::State& state)
{
    constexpr qreal kRadius = 6.0;
    const auto colours = CellColours();
    std::mt19937 random(1);
    std::uniform_int_distribution<int> stateOf(0, 24);
    std::vector<int> cells(std::size_t(kColumns * kRows));
    for (int& s : cells)
        s = stateOf(random);

    QImage image(kClientWidth, kClientHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        image.fill(Qt::white);
        for (int i = 0; i < kRows; ++i)
        {
            const int y = ((i + 1) * kClientHeight) / (kRows + 1);
            for (int k = 0; k < kColumns; ++k)
            {
                const int x = ((k + 1) * kClientWidth) / (kColumns + 1);
                painter.setBrush(colours[std::size_t(cells[std::size_t(i * kColumns + k)])]);
                painter.drawEllipse(QPointF(x, y), kRadius, kRadius);
            }
        }
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_FullRedrawEllipseBaseline60x40)->Unit(benchmark::kMillisecond);

} // namespace
