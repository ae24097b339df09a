// One game of Life: a rectangle of cells in two generation buffers,
// its counters and population history, and an optional 8-bit bitmap mirror.
//
// Cell encoding (CellState, one byte per cell): 0 alive; 1 ... 24 dead for that
// many generations; 25 empty (never alive, or dead for 25 generations or more).
// Cell (x, y) of a generation is m_current[y][x] / m_next[y][x], y from the top.
//
// The layers above work on the fields: the drawing passes (DrawAll ...) are in
// render/cell_renderer.h, the pattern rows (ReadRows, WriteRows) in
// patterns/pattern_rows.h.
#pragma once

#include "core/rule.h"
#include "platform/base/dib.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

using CellState = std::uint8_t;

constexpr CellState kCellAlive = 0;
constexpr CellState kCellLastFading = 24;
constexpr CellState kCellEmpty = 25;
// A cell that ages from this state or later raises the fading flag.
constexpr CellState kCellFadingFlagFrom = 12;

// The population history's bounds (CPlayfield::ThinHistory).
constexpr std::size_t kHistoryThinAt = std::size_t{1} << 20;
constexpr std::size_t kHistoryKept = std::size_t{1} << 16;

// Grey level of dead state k (1 ... 24): 180 for a fresh death up to 255.
constexpr int CellShade(int k)
{
    return 180 + ((k - 1) * 75) / 23;
}

// The allocation failure a playfield reports: a std::bad_alloc whose what() is
// the text the user is shown, "bad allocation".
class CBadAllocation : public std::bad_alloc
{
public:
    [[nodiscard]] const char* what() const noexcept override;
};

// Where Seed's random numbers come from: 32 random bits per call. An empty
// source stands for a std::random_device; tests hand Seed a scripted one.
using CRandomSource = std::function<std::uint32_t()>;

// A value uniformly drawn from 0 ... bound - 1 (bound >= 1) from the 32-bit
// draws of `next`: draws in the short last stretch of the 32-bit range are
// rejected and drawn again, so that every value is equally likely.
std::uint32_t DrawUniform(const CRandomSource& next, std::uint32_t bound);

class CPlayfield
{
public:
    // Builds a playfield of width x height empty cells, with a bitmap mirror
    // when withBitmap is set and both sizes are non-zero.
    // Throws std::length_error("vector too long") for a negative cell count or
    // height, std::bad_alloc ("bad allocation") when the mirror or the arrays
    // cannot be had; nothing of a partly built playfield survives.
    CPlayfield(int width, int height, bool withBitmap);
    ~CPlayfield();
    CPlayfield(const CPlayfield&) = delete;
    CPlayfield& operator=(const CPlayfield&) = delete;

    // Makes `count` random draws (0 means cells / 8, negative none) of a row,
    // then a column, from `source` (empty: a random device), and sets each
    // drawn cell of m_current (and its mirror pixel) alive; then counts and
    // records the population.
    void Seed(int count, const CRandomSource& source = {});
    // m_nPopulation = the number of state-0 cells of m_current.
    void CountPopulation();
    // Computes the next generation into m_next by m_rule on a field of
    // m_topology (for birth on 0, by EffectiveRule of the generation), counts
    // it, advances the generation counter, appends the population to the
    // history; returns the fading flag (some cell aged from state 12 or
    // later). Throws
    // std::bad_alloc when the history cannot grow, with nothing changed.
    bool Step();
    // Exchanges the two row tables; no cell is copied.
    void SwapGenerations();
    // Copies every non-empty cell of m_next into the bitmap mirror.
    void UpdateBitmap();

    // Edits of the current generation (mouse drawing, Clear, Undo), made
    // between two steps. SetCell gives cell (x, y) of m_current the state s
    // (0 ... 25) and returns the state it had; its mirror pixel follows (an
    // empty cell shows white), and so do the population, the last history
    // entry and the maximum. Expects 0 <= x < m_nWidth, 0 <= y < m_nHeight.
    CellState SetCell(int x, int y, CellState s);
    // Empties every cell of m_current and whitens the mirror; the population
    // and the last history entry become 0, the generation stays.
    void ClearCells();
    // Sets every mirror pixel from m_current (an empty cell white), for a
    // picture whose generations were not all mirrored one by one.
    void SyncBitmap();
    // Bounds the population history of a long run: once it holds more than
    // kHistoryThinAt entries, the oldest are dropped and the newest
    // kHistoryKept stay (far more generations than the chart shows at one
    // pixel per generation); m_nHistoryFirst counts the dropped ones.
    void ThinHistory();

    // The border probe: true when (x, y) lies inside and m_current holds 0.
    [[nodiscard]] bool IsAliveAt(int x, int y) const;
    // Live cells among the eight neighbours of (x, y): on a bounded field the
    // cells outside count dead, on a wrapped one the neighbours of an edge
    // cell lie on the opposite edge.
    [[nodiscard]] int CountNeighbours(int x, int y) const;
    // The rule the next Step applies to cell (x, y) of m_current with n live
    // neighbours; counts a live result into m_nPopulation and raises `fading`
    // when it ages a state of 12 or more.
    CellState NextState(int x, int y, int n, bool& fading);

    // Fields, in the order of the data model. Other layers read them directly.
    std::uint32_t m_nMaxPopulation = 0;
    // Entry i is the population of generation m_nHistoryFirst + i.
    std::vector<std::uint32_t> m_history;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_nCellCount = 0;
    bool m_bHasBitmap = false;
    std::uint32_t m_nPopulation = 0;
    std::int32_t m_nGeneration = 0;
    std::vector<CellState> m_cellsA;
    std::vector<CellState> m_cellsB;
    std::vector<CellState*> m_current;
    std::vector<CellState*> m_next;
    HBITMAP m_hBitmap = nullptr;
    std::vector<BYTE*> m_bitmapRows;
    std::array<BYTE, kBitmapInfoSize> m_bitmapInfo{};
    BYTE* m_pBitmapBits = nullptr;
    // The generation of m_history[0]: 0 until ThinHistory drops entries.
    std::int32_t m_nHistoryFirst = 0;

    // The rule and the field's topology Step applies: Conway's Life on a
    // bounded field unless the game sets others. Any state of the cells is a
    // valid start for any rule.
    CRule m_rule;
    CTopology m_topology = CTopology::Bounded;
};
