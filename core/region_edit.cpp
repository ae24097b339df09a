#include "core/region_edit.h"

#include "core/cell_count.h"
#include "platform/base/cpu_features.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{

// The mirror never holds 25: an empty cell shows the white of state 24.
constexpr BYTE MirrorPixel(CellState s)
{
    return s > kCellLastFading ? kCellLastFading : s;
}

CRect Bounding(const CRect& a, const CRect& b)
{
    return CRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

std::size_t AreaCells(const CRect& area)
{
    return area.IsRectEmpty() ? 0 : std::size_t(area.Width()) * std::size_t(area.Height());
}

// The cells of `area` (inside the field), row after row.
std::vector<CellState> ReadArea(const CPlayfield& field, const CRect& area)
{
    std::vector<CellState> cells(AreaCells(area));
    const std::size_t width = std::size_t(std::max(area.Width(), 0));
    for (int y = area.top; y < area.bottom && width > 0; ++y)
        std::memcpy(cells.data() + std::size_t(y - area.top) * width,
                    field.m_current[std::size_t(y)] + area.left, width);
    return cells;
}

// Writes `cells` into `area` (inside the field); the mirror, the population,
// the last history entry and the maximum follow.
void WriteArea(CPlayfield& field, const CRect& area, const std::vector<CellState>& cells)
{
    if (area.IsRectEmpty())
        return;
    const std::size_t width = std::size_t(area.Width());
    std::uint32_t removed = 0;
    std::uint32_t added = 0;
    for (int y = area.top; y < area.bottom; ++y)
    {
        CellState* row = field.m_current[std::size_t(y)] + area.left;
        const CellState* from = cells.data() + std::size_t(y - area.top) * width;
        removed += CountAliveCells(row, width);
        added += CountAliveCells(from, width);
        std::memcpy(row, from, width);
        if (field.m_hBitmap != nullptr)
        {
            BYTE* pixels = field.m_bitmapRows[std::size_t(y)] + area.left;
            for (std::size_t x = 0; x < width; ++x)
                pixels[x] = MirrorPixel(from[x]);
        }
    }
    field.m_nPopulation = field.m_nPopulation - removed + added;
    if (!field.m_history.empty())
        field.m_history.back() = field.m_nPopulation;
    field.m_nMaxPopulation = std::max(field.m_nMaxPopulation, field.m_nPopulation);
}

// ---- Turning a rectangle of a row table in place ----------------------
//
// A flip left-right reverses each row's part; a flip top-bottom exchanges
// rows. A rotation of a square is a transposition (cell (x, y) exchanged with
// (y, x)) with a flip top-bottom: before it for a clockwise turn, after it for
// an anticlockwise one. The transposition goes by tiles of 16 x 16 bytes,
// each exchanged with its mirror tile across the diagonal; the rows and
// columns past the last whole tile are exchanged one byte at a time.

void FlipRowsTopBottom(const std::vector<BYTE*>& rows, const CRect& area)
{
    const std::size_t width = std::size_t(area.Width());
    for (int top = area.top, bottom = area.bottom - 1; top < bottom; ++top, --bottom)
    {
        BYTE* BRIMORA_RESTRICT a = rows[std::size_t(top)] + area.left;
        BYTE* BRIMORA_RESTRICT b = rows[std::size_t(bottom)] + area.left;
        std::size_t x = 0;
#if BRIMORA_SSE2
        for (; x + 32 <= width; x += 32)
        {
            auto* pa = reinterpret_cast<__m128i*>(a + x);
            auto* pb = reinterpret_cast<__m128i*>(b + x);
            const __m128i a0 = _mm_loadu_si128(pa);
            const __m128i a1 = _mm_loadu_si128(pa + 1);
            const __m128i b0 = _mm_loadu_si128(pb);
            const __m128i b1 = _mm_loadu_si128(pb + 1);
            _mm_storeu_si128(pa, b0);
            _mm_storeu_si128(pa + 1, b1);
            _mm_storeu_si128(pb, a0);
            _mm_storeu_si128(pb + 1, a1);
        }
#endif
        for (; x < width; ++x)
        {
            const BYTE t = a[x];
            a[x] = b[x];
            b[x] = t;
        }
    }
}

#if BRIMORA_SSE2
inline __m128i Reverse16(__m128i v)
{
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}
#endif

void ReverseBytes(BYTE* first, BYTE* last)
{
#if BRIMORA_SSE2
    // Sixteen bytes from each end at a time, while the two ends do not meet.
    while (last - first >= 32)
    {
        last -= 16;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first), Reverse16(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(last), Reverse16(a));
        first += 16;
    }
#endif
    std::reverse(first, last);
}

void FlipRowsLeftRight(const std::vector<BYTE*>& rows, const CRect& area)
{
    for (int y = area.top; y < area.bottom; ++y)
    {
        BYTE* row = rows[std::size_t(y)];
        ReverseBytes(row + area.left, row + area.right);
    }
}

constexpr int kTile = 16;

// Each of the 16 rows of the tile at (x, y) of `rows`.
inline BYTE* TileRow(const std::vector<BYTE*>& rows, int x, int y, int i)
{
    return rows[std::size_t(y) + std::size_t(i)] + x;
}

// One round of the transposition of 16 rows: each output pair interleaves
// row i with row i + 8. A cell's row and column indices are 4 bits each, and
// a round turns their 8 bits one place to the left, so four rounds exchange
// row and column. Unrolled, so that the rows stay in registers.
template <class V, class Lo, class Hi>
[[gnu::always_inline]] inline void TransposeRound(const V (&r)[kTile], V (&t)[kTile], Lo lo, Hi hi)
{
#pragma GCC unroll 8
    for (std::size_t i = 0; i < 8; ++i)
    {
        t[2 * i] = lo(r[i], r[i + 8]);
        t[2 * i + 1] = hi(r[i], r[i + 8]);
    }
}

template <class V, class Lo, class Hi>
[[gnu::always_inline]] inline void Transpose16(V (&r)[kTile], Lo lo, Hi hi)
{
    V t[kTile];
    TransposeRound(r, t, lo, hi);
    TransposeRound(t, r, lo, hi);
    TransposeRound(r, t, lo, hi);
    TransposeRound(t, r, lo, hi);
}

#if BRIMORA_SSE2
inline void Transpose16x16(__m128i (&r)[kTile])
{
    Transpose16(
        r, [](__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); },
        [](__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); });
}

inline void LoadTile(const std::vector<BYTE*>& rows, int x, int y, __m128i (&r)[kTile])
{
#pragma GCC unroll 16
    for (int i = 0; i < kTile; ++i)
        r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(TileRow(rows, x, y, i)));
}

inline void StoreTile(const std::vector<BYTE*>& rows, int x, int y, const __m128i (&r)[kTile])
{
#pragma GCC unroll 16
    for (int i = 0; i < kTile; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(TileRow(rows, x, y, i)), r[i]);
}

void TransposeTileSse2(const std::vector<BYTE*>& rows, int x, int y)
{
    __m128i r[kTile];
    LoadTile(rows, x, y, r);
    Transpose16x16(r);
    StoreTile(rows, x, y, r);
}

void ExchangeTilesSse2(const std::vector<BYTE*>& rows, int ax, int ay, int bx, int by)
{
    __m128i a[kTile];
    __m128i b[kTile];
    LoadTile(rows, ax, ay, a);
    Transpose16x16(a);
    LoadTile(rows, bx, by, b);
    StoreTile(rows, bx, by, a);
    Transpose16x16(b);
    StoreTile(rows, ax, ay, b);
}
#endif

#if BRIMORA_HAVE_AVX2_TARGET
// Two tiles at once: tile a in the low 16 bytes of each register, tile b in
// the high ones (the unpacks work on each half alone).
BRIMORA_AVX2_TARGET void ExchangeTilesAvx2(const std::vector<BYTE*>& rows, int ax, int ay, int bx,
                                           int by)
{
    __m256i r[kTile];
#pragma GCC unroll 16
    for (int i = 0; i < kTile; ++i)
        r[i] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(TileRow(rows, bx, by, i)),
                                   reinterpret_cast<const __m128i*>(TileRow(rows, ax, ay, i)));
    // The rounds of TransposeRound, written out: a function compiled for
    // AVX2 takes no generic helper's body.
    __m256i t[kTile];
#pragma GCC unroll 2
    for (int twice = 0; twice < 2; ++twice)
    {
#pragma GCC unroll 8
        for (std::size_t i = 0; i < 8; ++i)
        {
            t[2 * i] = _mm256_unpacklo_epi8(r[i], r[i + 8]);
            t[2 * i + 1] = _mm256_unpackhi_epi8(r[i], r[i + 8]);
        }
#pragma GCC unroll 8
        for (std::size_t i = 0; i < 8; ++i)
        {
            r[2 * i] = _mm256_unpacklo_epi8(t[i], t[i + 8]);
            r[2 * i + 1] = _mm256_unpackhi_epi8(t[i], t[i + 8]);
        }
    }
    // a's transposition goes where b was, and b's where a was.
#pragma GCC unroll 16
    for (int i = 0; i < kTile; ++i)
        _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(TileRow(rows, ax, ay, i)),
                             reinterpret_cast<__m128i*>(TileRow(rows, bx, by, i)), r[i]);
}
#endif

void TransposeSquare(const std::vector<BYTE*>& rows, const CRect& area)
{
    const int side = area.Width();
    int tiled = 0;
#if BRIMORA_SSE2
    const int tiles = side / kTile;
    tiled = tiles * kTile;
#if BRIMORA_HAVE_AVX2_TARGET
    const bool avx2 = CpuRuns(CCpuLevel::Avx2);
#endif
    // Tiles in groups of 4 x 4 (64 x 64 bytes), so that the cache lines of
    // both tiles of a pair are used whole while they are at hand.
    constexpr int kGroup = 4;
    for (int gi = 0; gi < tiles; gi += kGroup)
        for (int gj = gi; gj < tiles; gj += kGroup)
            for (int ti = gi; ti < std::min(gi + kGroup, tiles); ++ti)
                for (int tj = std::max(gj, ti); tj < std::min(gj + kGroup, tiles); ++tj)
                {
                    const int ax = area.left + tj * kTile;
                    const int ay = area.top + ti * kTile;
                    if (ti == tj)
                    {
                        TransposeTileSse2(rows, ax, ay);
                        continue;
                    }
                    const int bx = area.left + ti * kTile;
                    const int by = area.top + tj * kTile;
#if BRIMORA_HAVE_AVX2_TARGET
                    if (avx2)
                    {
                        ExchangeTilesAvx2(rows, ax, ay, bx, by);
                        continue;
                    }
#endif
                    ExchangeTilesSse2(rows, ax, ay, bx, by);
                }
#endif
    // The pairs that the tiles left: those with a column past the last tile.
    for (int y = 0; y < side; ++y)
        for (int x = std::max(y + 1, tiled); x < side; ++x)
            std::swap(rows[std::size_t(area.top) + std::size_t(y)][area.left + x],
                      rows[std::size_t(area.top) + std::size_t(x)][area.left + y]);
}

// Turns `area` of `rows` in place; a rotation expects a square.
void TurnInPlace(const std::vector<BYTE*>& rows, const CRect& area, CTurn turn)
{
    switch (turn)
    {
    case CTurn::FlipLeftRight:
        FlipRowsLeftRight(rows, area);
        break;
    case CTurn::FlipTopBottom:
        FlipRowsTopBottom(rows, area);
        break;
    case CTurn::Clockwise:
        FlipRowsTopBottom(rows, area);
        TransposeSquare(rows, area);
        break;
    case CTurn::Anticlockwise:
        TransposeSquare(rows, area);
        FlipRowsTopBottom(rows, area);
        break;
    }
}

void TurnField(CPlayfield& field, const CRect& area, CTurn turn)
{
    TurnInPlace(field.m_current, area, turn);
    if (field.m_hBitmap != nullptr)
        TurnInPlace(field.m_bitmapRows, area, turn);
}

// Where cell (x, y) of a width x height block lands in the turned block.
CPoint TurnedCell(int x, int y, int width, int height, CTurn turn)
{
    switch (turn)
    {
    case CTurn::Clockwise:
        return CPoint{height - 1 - y, x};
    case CTurn::Anticlockwise:
        return CPoint{y, width - 1 - x};
    case CTurn::FlipLeftRight:
        return CPoint{width - 1 - x, y};
    case CTurn::FlipTopBottom:
        return CPoint{x, height - 1 - y};
    }
    return CPoint{x, y};
}

bool IsRotation(CTurn turn)
{
    return turn == CTurn::Clockwise || turn == CTurn::Anticlockwise;
}

} // namespace

CRect TurnedRect(const CRect& area, CTurn turn)
{
    if (!IsRotation(turn))
        return area;
    const int width = area.Width();
    const int height = area.Height();
    // Truncating division is odd in its argument, so the opposite rotation
    // takes exactly the shift back.
    const int left = area.left + (width - height) / 2;
    const int top = area.top + (height - width) / 2;
    return CRect{left, top, left + height, top + width};
}

CRect ClipToField(const CPlayfield& field, const CRect& area)
{
    CRect clipped;
    IntersectRect(area, CRect{0, 0, field.m_nWidth, field.m_nHeight}, &clipped);
    return clipped;
}

// ---- CCellBlock ------------------------------------------------------------

CCellBlock::CCellBlock(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    m_nWidth = width;
    m_nHeight = height;
    m_cells.assign(std::size_t(width) * std::size_t(height), kCellEmpty);
}

CCellBlock::CCellBlock(const CPlayfield& field, const CRect& area)
{
    const CRect clipped = ClipToField(field, area);
    if (clipped.IsRectEmpty())
        return;
    m_nWidth = clipped.Width();
    m_nHeight = clipped.Height();
    m_cells = ReadArea(field, clipped);
}

std::size_t CCellBlock::Population() const
{
    return CountAliveCells(m_cells.data(), m_cells.size());
}

CCellBlock CCellBlock::Turned(CTurn turn) const
{
    const bool rotation = IsRotation(turn);
    CCellBlock turned(rotation ? m_nHeight : m_nWidth, rotation ? m_nWidth : m_nHeight);
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            const CPoint to = TurnedCell(x, y, m_nWidth, m_nHeight, turn);
            turned.Set(to.x, to.y, At(x, y));
        }
    return turned;
}

// ---- CRegionEdit -----------------------------------------------------------

CRegionEdit CRegionEdit::Cells(const CRect& area, std::vector<CellState> before,
                               std::vector<CellState> after)
{
    CRegionEdit edit;
    edit.m_area = area;
    edit.m_before = std::move(before);
    edit.m_after = std::move(after);
    return edit;
}

CRegionEdit CRegionEdit::SquareTurn(const CRect& area, CTurn turn)
{
    CRegionEdit edit;
    edit.m_area = area;
    edit.m_turn = turn;
    return edit;
}

void CRegionEdit::Undo(CPlayfield& field) const
{
    if (m_turn)
        TurnField(field, m_area, OppositeTurn(*m_turn));
    else
        WriteArea(field, m_area, m_before);
}

void CRegionEdit::Redo(CPlayfield& field) const
{
    if (m_turn)
        TurnField(field, m_area, *m_turn);
    else
        WriteArea(field, m_area, m_after);
}

std::vector<CPoint> CRegionEdit::ChangedCells() const
{
    std::vector<CPoint> cells;
    if (m_area.IsRectEmpty())
        return cells;
    const int width = m_area.Width();
    for (int y = 0; y < m_area.Height(); ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            if (m_turn || m_before[i] != m_after[i])
                cells.push_back(CPoint{m_area.left + x, m_area.top + y});
        }
    return cells;
}

bool CRegionEdit::IsLarge() const
{
    return AreaCells(m_area) > kLargeEditCells;
}

std::size_t CRegionEdit::Bytes() const
{
    return sizeof(*this) + m_before.capacity() + m_after.capacity();
}

// ---- The operations ----------------------------------------------------------

CRegionEdit StampBlock(CPlayfield& field, const CCellBlock& block, CPoint at, CStampMode mode)
{
    const CRect area =
        ClipToField(field, CRect{at.x, at.y, at.x + block.Width(), at.y + block.Height()});
    if (area.IsRectEmpty())
        return {};
    std::vector<CellState> before = ReadArea(field, area);
    std::vector<CellState> after = before;
    const std::size_t width = std::size_t(area.Width());
    for (int y = area.top; y < area.bottom; ++y)
    {
        const CellState* from = block.Row(y - at.y) + (area.left - at.x);
        CellState* to = after.data() + std::size_t(y - area.top) * width;
        for (std::size_t x = 0; x < width; ++x)
        {
            const bool alive = from[x] == kCellAlive;
            switch (mode)
            {
            case CStampMode::Or:
                to[x] = alive ? kCellAlive : to[x];
                break;
            case CStampMode::Copy:
                to[x] = alive ? kCellAlive : kCellEmpty;
                break;
            case CStampMode::Xor:
                if (alive)
                    to[x] = to[x] == kCellAlive ? kCellEmpty : kCellAlive;
                break;
            }
        }
    }
    WriteArea(field, area, after);
    return CRegionEdit::Cells(area, std::move(before), std::move(after));
}

std::optional<CRegionEdit> TurnCells(CPlayfield& field, const CRect& area, CTurn turn)
{
    const CRect source = ClipToField(field, area);
    if (source.IsRectEmpty())
        return CRegionEdit{};
    const CRect target = TurnedRect(source, turn);
    if (!(ClipToField(field, target) == target))
        return std::nullopt;
    if (target == source)
    {
        TurnField(field, source, turn);
        return CRegionEdit::SquareTurn(source, turn);
    }
    // A rotation of an oblong: it reaches cells beyond the area and leaves
    // some of the area's behind.
    const CRect box = Bounding(source, target);
    std::vector<CellState> before = ReadArea(field, box);
    std::vector<CellState> after = before;
    const auto index = [&box](int x, int y)
    { return std::size_t(y - box.top) * std::size_t(box.Width()) + std::size_t(x - box.left); };
    for (int y = source.top; y < source.bottom; ++y)
        for (int x = source.left; x < source.right; ++x)
            after[index(x, y)] = kCellEmpty;
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
        {
            const CPoint to = TurnedCell(x, y, source.Width(), source.Height(), turn);
            after[index(target.left + to.x, target.top + to.y)] =
                before[index(source.left + x, source.top + y)];
        }
    WriteArea(field, box, after);
    return CRegionEdit::Cells(box, std::move(before), std::move(after));
}

CRegionEdit ClearInside(CPlayfield& field, const CRect& area)
{
    const CRect clipped = ClipToField(field, area);
    std::vector<CellState> before = ReadArea(field, clipped);
    std::vector<CellState> after(before.size(), kCellEmpty);
    WriteArea(field, clipped, after);
    return CRegionEdit::Cells(clipped, std::move(before), std::move(after));
}

CRegionEdit ClearOutside(CPlayfield& field, const CRect& area)
{
    const CRect whole = ClipToField(field, CRect{0, 0, field.m_nWidth, field.m_nHeight});
    const CRect keep = ClipToField(field, area);
    std::vector<CellState> before = ReadArea(field, whole);
    std::vector<CellState> after(before.size(), kCellEmpty);
    const std::size_t width = std::size_t(std::max(whole.Width(), 0));
    for (int y = keep.top; y < keep.bottom; ++y)
    {
        const std::size_t row = std::size_t(y) * width;
        std::copy(before.begin() + std::ptrdiff_t(row + std::size_t(keep.left)),
                  before.begin() + std::ptrdiff_t(row + std::size_t(keep.right)),
                  after.begin() + std::ptrdiff_t(row + std::size_t(keep.left)));
    }
    WriteArea(field, whole, after);
    return CRegionEdit::Cells(whole, std::move(before), std::move(after));
}

CRegionEdit FillRandom(CPlayfield& field, const CRect& area, int draws, const CRandomSource& source)
{
    const CRect clipped = ClipToField(field, area);
    if (clipped.IsRectEmpty())
        return {};
    // The draws are the seeding's own, made on a field of the area's size
    // (where a count of 0 would mean a default one: no draws is -1 there).
    CPlayfield seeded(clipped.Width(), clipped.Height(), false);
    seeded.Seed(draws > 0 ? draws : -1, source);
    std::vector<CellState> before = ReadArea(field, clipped);
    std::vector<CellState> after = ReadArea(seeded, CRect{0, 0, clipped.Width(), clipped.Height()});
    WriteArea(field, clipped, after);
    return CRegionEdit::Cells(clipped, std::move(before), std::move(after));
}
