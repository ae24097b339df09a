// The sample patterns in res/patterns: each loads and behaves as documented,
// on a bounded field large enough for what is checked. Where the field's
// edges take part (gliders that reach them), the figures are those bgolly
// 3.3 gives for the same bounded plane (B3/S23:Pw,h) with the pattern placed
// as here.
#include "patterns/text_pattern.h"

#include "core/playfield.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const std::filesystem::path kSamples = std::filesystem::path(BRIMORA_SOURCE_DIR) / "res/patterns";

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

CTextPattern ReadSample(const std::string& name)
{
    const std::filesystem::path path = kSamples / name;
    const std::string text = FileText(path);
    return ReadTextPattern(SniffPatternFile(path.filename().string(), text), text);
}

// A run of a sample on a width x height field, the pattern centred as a
// loaded pattern is.
class CSampleRun
{
public:
    CSampleRun(const std::string& name, int width, int height)
    {
        const CTextPattern pattern = ReadSample(name);
        const CPatternPlacement placement =
            PlacePattern(pattern.m_nWidth, pattern.m_nHeight, width, height, 60, 40, false);
        m_pPlayfield = BuildTextPatternPlayfield(pattern, placement);
    }

    // Runs up to generation g.
    CPlayfield& At(int g)
    {
        while (m_pPlayfield->m_nGeneration < g)
        {
            m_pPlayfield->Step();
            m_pPlayfield->SwapGenerations();
        }
        return *m_pPlayfield;
    }
    std::uint32_t Population(int g) { return At(g).m_history[static_cast<std::size_t>(g)]; }

    // The live cells of the current generation.
    [[nodiscard]] std::set<std::pair<int, int>> Cells() const
    {
        std::set<std::pair<int, int>> cells;
        for (int y = 0; y < m_pPlayfield->m_nHeight; ++y)
            for (int x = 0; x < m_pPlayfield->m_nWidth; ++x)
                if (m_pPlayfield->m_current[y][x] == kCellAlive)
                    cells.emplace(x, y);
        return cells;
    }

private:
    std::unique_ptr<CPlayfield> m_pPlayfield;
};

std::set<std::pair<int, int>> Shifted(const std::set<std::pair<int, int>>& cells, int dx, int dy)
{
    std::set<std::pair<int, int>> shifted;
    for (const auto& [x, y] : cells)
        shifted.emplace(x + dx, y + dy);
    return shifted;
}

TEST(SamplePatterns, EveryFile_LoadsWithNameAndComment)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kSamples))
    {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        CTextPattern pattern;
        ASSERT_NO_THROW(pattern = ReadSample(name));
        EXPECT_FALSE(pattern.m_notes.strName.empty());
        EXPECT_FALSE(pattern.m_notes.comments.empty());
        EXPECT_GT(pattern.m_nPopulation, 0u);
        ++files;
    }
    EXPECT_GE(files, 10);
}

TEST(SamplePatterns, GliderAndLwss_MoveAsSpaceships)
{
    CSampleRun glider("glider.rle", 20, 20);
    const auto start = glider.Cells();
    glider.At(4);
    EXPECT_EQ(glider.Cells(), Shifted(start, 1, 1));

    CSampleRun lwss("lwss.rle", 80, 20);
    const auto ship = lwss.Cells();
    lwss.At(4);
    EXPECT_EQ(lwss.Cells(), Shifted(ship, -2, 0));
    lwss.At(40);
    EXPECT_EQ(lwss.Cells(), Shifted(ship, -20, 0));
}

TEST(SamplePatterns, Oscillators_PulsarPeriod3AndPentadecathlonPeriod15)
{
    CSampleRun pulsar("pulsar.rle", 40, 40);
    const auto pulsarStart = pulsar.Cells();
    EXPECT_EQ(pulsar.Population(0), 48u);
    EXPECT_EQ(pulsar.Population(1), 56u);
    EXPECT_EQ(pulsar.Population(2), 72u);
    pulsar.At(3);
    EXPECT_EQ(pulsar.Cells(), pulsarStart);

    CSampleRun pentadecathlon("pentadecathlon.rle", 40, 40);
    const auto start = pentadecathlon.Cells();
    for (int g = 1; g < 15; ++g)
    {
        pentadecathlon.At(g);
        EXPECT_NE(pentadecathlon.Cells(), start) << "generation " << g;
    }
    pentadecathlon.At(15);
    EXPECT_EQ(pentadecathlon.Cells(), start);
}

TEST(SamplePatterns, GosperGun_FiresAGliderEvery30Generations)
{
    // The gliders fly to the bottom right; they are far from the edges
    // until generation 500.
    CSampleRun gun("gosper-glider-gun.rle", 400, 400);
    const CTextPattern pattern = ReadSample("gosper-glider-gun.rle");
    const CPatternPlacement placement =
        PlacePattern(pattern.m_nWidth, pattern.m_nHeight, 400, 400, 60, 40, false);
    auto gunCells = [&]
    {
        std::set<std::pair<int, int>> cells;
        for (const auto& cell : gun.Cells())
            if (cell.first < placement.nLeft + pattern.m_nWidth &&
                cell.second < placement.nTop + pattern.m_nHeight)
                cells.insert(cell);
        return cells;
    };
    gun.At(120);
    const auto gunAt120 = gunCells();
    gun.At(150);
    EXPECT_EQ(gunCells(), gunAt120);
    for (int g = 120; g < 300; ++g)
        EXPECT_EQ(gun.Population(g + 30), gun.Population(g) + 5) << "generation " << g;
}

TEST(SamplePatterns, Methuselahs_RPentominoAndDiehard)
{
    CSampleRun r("r-pentomino.rle", 600, 600);
    EXPECT_EQ(r.Population(1102), 118u);
    for (int g = 1103; g <= 1110; ++g)
        EXPECT_EQ(r.Population(g), 116u) << "generation " << g;

    CSampleRun diehard("diehard.rle", 200, 200);
    EXPECT_GT(diehard.Population(129), 0u);
    EXPECT_EQ(diehard.Population(130), 0u);
}

// The two long-lived methuselahs take billions of cell updates: seconds in an
// optimised build, many minutes under the sanitizers, which the other sample
// and step tests already run the same code under.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSlowBuild = true;
#else
constexpr bool kSlowBuild = false;
#endif

TEST(SamplePatterns, Acorn_StabilisesAtGeneration5206)
{
    if (kSlowBuild)
        GTEST_SKIP() << "too long under the sanitizers";
    // Acorn's 13 gliders stay clear of a 2500 x 2500 field's edges up to its
    // stabilisation.
    CSampleRun acorn("acorn.rle", 2500, 2500);
    EXPECT_EQ(acorn.Population(5205), 635u);
    EXPECT_EQ(acorn.Population(5206), 633u);
    EXPECT_EQ(acorn.Population(5210), 633u);
}

TEST(SamplePatterns, Rabbits_MatchBoundedFieldFigures)
{
    if (kSlowBuild)
        GTEST_SKIP() << "too long under the sanitizers";
    // Rabbits' gliders meet a 1000 x 1000 field's edges long before it would
    // settle on an unbounded plane: bgolly's figures for that field.
    CSampleRun rabbits("rabbits.rle", 1000, 1000);
    EXPECT_EQ(rabbits.Population(1000), 385u);
    EXPECT_EQ(rabbits.Population(5000), 959u);
    EXPECT_EQ(rabbits.Population(10000), 1241u);
    EXPECT_EQ(rabbits.Population(17330), 1744u);
    EXPECT_EQ(rabbits.Population(17331), 1750u);
}

TEST(SamplePatterns, PufferTrain_MovesAtHalfTheSpeedOfLightLeavingDebris)
{
    CSampleRun puffer("puffer-train.rle", 300, 600);
    auto top = [&]
    {
        int y = puffer.At(0).m_nHeight;
        for (const auto& cell : puffer.Cells())
            y = std::min(y, cell.second);
        return y;
    };
    puffer.At(100);
    const int top100 = top();
    puffer.At(300);
    EXPECT_EQ(top100 - top(), 100);
    EXPECT_GT(puffer.Population(300), puffer.Population(100) + 100);
}

} // namespace
