#include "core/playfield.h"

#include "core/cell_count.h"
#include "platform/base/cpu_features.h"

#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <utility>

namespace
{

// The processor's random-number instruction where the library offers it: the
// library's default source on such machines is the much slower seed
// instruction, which would keep a large field's seeding (two draws per cell
// / 8) busy for about a second.
void MakeRandomDevice(std::optional<std::random_device>& device)
{
    try
    {
        device.emplace("rdrand");
    }
    catch (const std::exception&)
    {
        device.emplace();
    }
}

} // namespace

const char* CBadAllocation::what() const noexcept
{
    return "bad allocation";
}

std::uint32_t DrawUniform(const CRandomSource& next, std::uint32_t bound)
{
    // 2^32 mod bound draws at the top of the range would make the low values
    // more likely than the others; those draws are thrown away.
    const std::uint32_t surplus = (0u - bound) % bound;
    const std::uint32_t last = std::numeric_limits<std::uint32_t>::max() - surplus;
    for (;;)
    {
        const std::uint32_t r = next();
        if (r <= last)
            return r % bound;
    }
}

CPlayfield::CPlayfield(int width, int height, bool withBitmap)
    : m_nWidth(width), m_nHeight(height), m_bHasBitmap(withBitmap)
{
    // The product is formed wide: a count that does not fit 32 bits would wrap
    // to a small or negative size, and the rows would then reach past the
    // buffers. Such sizes are refused like negative ones.
    const long long cells = static_cast<long long>(width) * height;
    if (height < 0 || cells < 0 || cells > std::numeric_limits<std::int32_t>::max())
        throw std::length_error("vector too long");
    m_nCellCount = static_cast<std::int32_t>(cells);

    try
    {
        m_cellsA.assign(static_cast<std::size_t>(cells), kCellEmpty);
        m_cellsB.assign(static_cast<std::size_t>(cells), kCellEmpty);
        m_current.resize(static_cast<std::size_t>(height));
        m_next.resize(static_cast<std::size_t>(height));
        // With no cells (a width of 0 or less) every row starts at offset 0.
        const std::size_t rowLength = width > 0 ? static_cast<std::size_t>(width) : 0;
        for (int y = 0; y < height; ++y)
        {
            m_current[y] = m_cellsA.data() + y * rowLength;
            m_next[y] = m_cellsB.data() + y * rowLength;
        }

        if (withBitmap && width != 0 && height != 0)
        {
            // BITMAPINFOHEADER, little-endian; the fields not set stay 0.
            auto put32 = [this](int offset, std::uint32_t value)
            {
                for (int i = 0; i < 4; ++i)
                    m_bitmapInfo[offset + i] = static_cast<BYTE>(value >> (8 * i));
            };
            put32(0, kBitmapInfoHeaderSize);
            put32(4, static_cast<std::uint32_t>(width));
            put32(8, static_cast<std::uint32_t>(height)); // positive: bottom-up rows
            m_bitmapInfo[12] = 1;                         // biPlanes
            m_bitmapInfo[14] = 8;                         // biBitCount
            BYTE* palette = m_bitmapInfo.data() + kBitmapInfoHeaderSize;
            palette[2] = 255; // entry 0: red (blue, green, red, reserved)
            for (int k = 1; k <= kCellLastFading; ++k)
            {
                const auto shade = static_cast<BYTE>(CellShade(k));
                palette[4 * k + 0] = shade;
                palette[4 * k + 1] = shade;
                palette[4 * k + 2] = shade;
            }

            // The row table is sized first, so that nothing can fail once the
            // DIB section exists.
            m_bitmapRows.resize(static_cast<std::size_t>(height));
            void* bits = nullptr;
            m_hBitmap =
                CreateDIBSection(nullptr, m_bitmapInfo.data(), DIB_RGB_COLORS, &bits, nullptr, 0);
            if (m_hBitmap == nullptr)
                throw CBadAllocation();
            m_pBitmapBits = static_cast<BYTE*>(bits);
            const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
            for (int y = 0; y < height; ++y)
            {
                m_bitmapRows[y] = m_pBitmapBits + static_cast<std::size_t>(height - 1 - y) * stride;
                std::memset(m_bitmapRows[y], kCellLastFading, static_cast<std::size_t>(width));
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        // The arrays release themselves; the text is the one the user sees.
        throw CBadAllocation();
    }
}

CPlayfield::~CPlayfield()
{
    if (m_hBitmap != nullptr)
        DeleteObject(m_hBitmap);
}

void CPlayfield::Seed(int count, const CRandomSource& source)
{
    if (count == 0)
        count = m_nCellCount / 8;
    if (m_nCellCount > 0 && count > 0)
    {
        std::optional<std::random_device> device;
        CRandomSource next = source;
        if (!next)
        {
            MakeRandomDevice(device);
            next = [&device] { return static_cast<std::uint32_t>((*device)()); };
        }
        const auto rows = static_cast<std::uint32_t>(m_nHeight);
        const auto columns = static_cast<std::uint32_t>(m_nWidth);
        for (int i = 0; i < count; ++i)
        {
            const std::uint32_t y = DrawUniform(next, rows);
            const std::uint32_t x = DrawUniform(next, columns);
            m_current[y][x] = kCellAlive;
            if (m_hBitmap != nullptr)
                m_bitmapRows[y][x] = kCellAlive;
        }
    }
    CountPopulation();
    if (m_nPopulation > m_nMaxPopulation)
        m_nMaxPopulation = m_nPopulation;
    m_history.push_back(m_nPopulation);
}

namespace
{

constexpr int kBlock = 32;

// 32 pixels from their cells; an empty cell keeps the pixel's last state.
inline void MirrorBlock(const CellState* BRIMORA_RESTRICT cells, BYTE* BRIMORA_RESTRICT pixels)
{
#if BRIMORA_SSE2
    // Blocks whose cells are all empty are common (quiet regions, the trail's
    // far end) and cost no store at all.
    const __m128i empty = _mm_set1_epi8(static_cast<char>(kCellEmpty));
    const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
    const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 16));
    const __m128i keep0 = _mm_cmpeq_epi8(c0, empty);
    const __m128i keep1 = _mm_cmpeq_epi8(c1, empty);
    if (_mm_movemask_epi8(_mm_and_si128(keep0, keep1)) == 0xFFFF)
        return;
    __m128i* out = reinterpret_cast<__m128i*>(pixels);
    const __m128i p0 = _mm_loadu_si128(out);
    const __m128i p1 = _mm_loadu_si128(out + 1);
    const __m128i r0 = _mm_or_si128(_mm_and_si128(keep0, p0), _mm_andnot_si128(keep0, c0));
    const __m128i r1 = _mm_or_si128(_mm_and_si128(keep1, p1), _mm_andnot_si128(keep1, c1));
    // Unchanged pixels are not written back: still lifes and settled regions
    // then leave the mirror's cache lines clean for the scaler that reads them.
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(r0, p0), _mm_cmpeq_epi8(r1, p1));
    if (_mm_movemask_epi8(same) == 0xFFFF)
        return;
    _mm_storeu_si128(out, r0);
    _mm_storeu_si128(out + 1, r1);
#else
    for (int j = 0; j < kBlock; ++j)
        pixels[j] = cells[j] == kCellEmpty ? pixels[j] : cells[j];
#endif
}

} // namespace

void CPlayfield::CountPopulation()
{
    std::uint32_t population = 0;
    if (m_nWidth > 0)
        for (int y = 0; y < m_nHeight; ++y)
            population += CountAliveCells(m_current[y], static_cast<std::size_t>(m_nWidth));
    m_nPopulation = population;
}

void CPlayfield::SwapGenerations()
{
    m_current.swap(m_next);
}

void CPlayfield::UpdateBitmap()
{
    if (m_hBitmap == nullptr)
        return;
    const int width = m_nWidth;
    for (int y = 0; y < m_nHeight; ++y)
    {
        const CellState* cells = m_next[y];
        BYTE* pixels = m_bitmapRows[y];
        if (width < kBlock)
        {
            for (int x = 0; x < width; ++x)
                pixels[x] = cells[x] == kCellEmpty ? pixels[x] : cells[x];
            continue;
        }
        // The mirror never holds 25. A last block overlapping the one before
        // gives the same pixels again.
        int x = 0;
        for (; x + kBlock < width; x += kBlock)
            MirrorBlock(cells + x, pixels + x);
        MirrorBlock(cells + width - kBlock, pixels + width - kBlock);
    }
}

void CPlayfield::ThinHistory()
{
    if (m_history.size() <= kHistoryThinAt)
        return;
    const std::size_t dropped = m_history.size() - kHistoryKept;
    m_history.erase(m_history.begin(), m_history.begin() + static_cast<std::ptrdiff_t>(dropped));
    m_nHistoryFirst += static_cast<std::int32_t>(dropped);
}
