// The RLE writer.
#include "patterns/rle.h"

#include "core/playfield.h"
#include "core/rule.h"
#include "platform/base/cpu_features.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// The text of counts 2 ... 99 (1 has none), two bytes each.
struct CCountText
{
    std::array<char, 2> text;
    std::uint8_t nLength;
};
constexpr std::array<CCountText, 100> MakeCountTexts()
{
    std::array<CCountText, 100> texts{};
    for (int n = 2; n < 100; ++n)
    {
        if (n < 10)
            texts[static_cast<std::size_t>(n)] = {{static_cast<char>('0' + n), '\0'}, 1};
        else
            texts[static_cast<std::size_t>(n)] = {
                {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}, 2};
    }
    return texts;
}
constexpr std::array<CCountText, 100> kCountTexts = MakeCountTexts();

// A run of 1 ... 99 dead (index n) or live (index 100 + n) cells as written,
// "b" to "99o", in the low bytes, and its length in the top byte.
constexpr std::array<std::uint32_t, 200> MakeRunTokens()
{
    std::array<std::uint32_t, 200> tokens{};
    for (std::size_t alive = 0; alive < 2; ++alive)
    {
        for (std::size_t n = 1; n < 100; ++n)
        {
            const std::uint32_t item = alive != 0 ? std::uint32_t{'o'} : std::uint32_t{'b'};
            std::uint32_t token = 0;
            if (n == 1)
                token = item | 1u << 24;
            else if (n < 10)
                token = static_cast<std::uint32_t>('0' + n) | item << 8 | 2u << 24;
            else
                token = static_cast<std::uint32_t>('0' + n / 10) |
                        static_cast<std::uint32_t>('0' + n % 10) << 8 | item << 16 | 3u << 24;
            tokens[100 * alive + n] = token;
        }
    }
    return tokens;
}
constexpr std::array<std::uint32_t, 200> kRunTokens = MakeRunTokens();

// Room for the header line: four numbers of at most 11 characters.
constexpr std::size_t kHeaderBytes = 96;
static_assert(std::endian::native == std::endian::little, "CRleBody stores items little-endian");

// Writes the body's items into a buffer sized for the worst case, breaking
// lines before an item that would make one longer than 70 characters.
class CRleBody
{
public:
    explicit CRleBody(char* out) : m_pOut(out) {}

    void Add(std::int64_t count, char item)
    {
        // The item is formed in a register and stored as 8 bytes: a token
        // built in memory and copied would stall every store on the load.
        std::uint64_t token = 0;
        std::size_t length = 0;
        if (count < 100)
        {
            const CCountText& text = kCountTexts[static_cast<std::size_t>(count)];
            token = static_cast<std::uint8_t>(text.text[0]) |
                    static_cast<std::uint64_t>(static_cast<std::uint8_t>(text.text[1])) << 8;
            length = text.nLength;
        }
        else
        {
            char digits[24];
            length = static_cast<std::size_t>(
                std::to_chars(digits, digits + sizeof digits, count).ptr - digits);
            if (m_nLine + length + 1 > kLineLength)
                Break();
            std::memcpy(m_pOut, digits, length);
            m_pOut += length;
            m_nLine += length;
            length = 0;
        }
        token |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(item)) << (8 * length);
        ++length;
        if (m_nLine + length > kLineLength)
            Break();
        std::memcpy(m_pOut, &token, 8);
        m_pOut += length;
        m_nLine += length;
    }
    // A run of `count` cells, live if `alive` is 1, dead if 0: the common
    // short run is one table entry, stored as 4 bytes (the top one is
    // overwritten by what follows).
    void AddRun(std::int32_t count, std::size_t alive)
    {
        if (count >= 100)
        {
            Add(count, alive != 0 ? 'o' : 'b');
            return;
        }
        const std::uint32_t token = kRunTokens[100 * alive + static_cast<std::size_t>(count)];
        const std::size_t length = token >> 24;
        if (m_nLine + length > kLineLength)
            Break();
        std::memcpy(m_pOut, &token, 4);
        m_pOut += length;
        m_nLine += length;
    }
    [[nodiscard]] char* End() const { return m_pOut; }

private:
    void Break()
    {
        *m_pOut++ = '\n';
        m_nLine = 0;
    }

    static constexpr std::size_t kLineLength = 70;
    char* m_pOut;
    std::size_t m_nLine = 0;
};

// Bit x % 64 of bits[x / 64] set for each live cell among cells[0 .. width);
// the bits past width are 0.
void PackRow(const CellState* cells, std::size_t width, std::uint64_t* bits)
{
    const std::size_t words = (width + 63) / 64;
    std::size_t x = 0;
#if BRIMORA_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; x + 64 <= width; x += 64)
    {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < 4; ++i)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + x + 16 * i));
            word |= static_cast<std::uint64_t>(
                        static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))))
                    << (16 * i);
        }
        bits[x / 64] = word;
    }
#endif
    for (std::size_t w = x / 64; w < words; ++w)
        bits[w] = 0;
    for (; x < width; ++x)
        bits[x / 64] |= static_cast<std::uint64_t>(cells[x] == kCellAlive) << (x % 64);
}

} // namespace

std::string FormatRle(const CPlayfield& playfield, const CPatternNotes& notes, CRleExtent extent)
{
    // A field beyond what the reader takes is saved as its live box, which
    // reopens wherever it fits.
    // A wrapped field is always saved whole, as the torus it is.
    const bool wrapped = playfield.m_topology == CTopology::Wrapped;
    const bool field = (extent == CRleExtent::Field || wrapped) && playfield.m_nWidth > 0 &&
                       playfield.m_nHeight > 0 && playfield.m_nWidth <= kMaxPatternSide &&
                       playfield.m_nHeight <= kMaxPatternSide;
    const CLiveBox box =
        field ? CLiveBox{0, 0, playfield.m_nWidth, playfield.m_nHeight} : FindLiveBox(playfield);
    const std::string head = FormatNoteLines(notes, "#N ", "#O ", "#C ");
    // A run of n >= 2 cells takes at most n characters and a single cell one,
    // so the body has at most a character per cell, plus each row's end and
    // every line's LF; an item is stored as 8 bytes, whatever its length.
    const std::size_t cells = static_cast<std::size_t>(box.nWidth) * box.nHeight;
    const std::size_t body = cells + 12 * static_cast<std::size_t>(box.nHeight) + 2;
    const std::size_t capacity = head.size() + kHeaderBytes + body + body / 69 + 1 + 16;
    const std::unique_ptr<char[]> buffer(new char[capacity]);
    char* out = std::copy(head.begin(), head.end(), buffer.get());
    const std::string rule = RuleText(playfield.m_rule);
    const int length =
        field
            ? std::snprintf(out, kHeaderBytes, "x = %d, y = %d, rule = %s:%c%d,%d\n", box.nWidth,
                            box.nHeight, rule.c_str(), wrapped ? 'T' : 'P', box.nWidth, box.nHeight)
            : std::snprintf(out, kHeaderBytes, "x = %d, y = %d, rule = %s\n", box.nWidth,
                            box.nHeight, rule.c_str());
    out += length;

    CRleBody items(out);
    std::vector<std::uint64_t> bits((static_cast<std::size_t>(box.nWidth) + 63) / 64 + 1);
    std::int64_t rowEnds = 0; // '$' items owed before the next run
    const std::int32_t width = box.nWidth;
    const auto words = static_cast<std::size_t>((width + 63) / 64);
    // Bits at or past width in the last word: a live last cell followed by
    // the 0 padding would read as a boundary there.
    const std::uint64_t lastMask =
        width % 64 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (width % 64)) - 1;
    for (std::int32_t y = 0; y < box.nHeight; ++y)
    {
        PackRow(
            playfield.m_current[static_cast<std::size_t>(box.nTop) + static_cast<std::size_t>(y)] +
                box.nLeft,
            static_cast<std::size_t>(width), bits.data());
        std::uint64_t any = 0;
        for (std::size_t w = 0; w < words; ++w)
            any |= bits[w];
        if (any == 0)
        {
            ++rowEnds;
            continue;
        }
        if (rowEnds != 0)
            items.Add(rowEnds, '$');
        rowEnds = 1;

        // A run ends where a cell differs from the one before it: the set
        // bits of word ^ (word << 1), walked lowest first, so that each run
        // depends on the one before only through a bit clear.
        const bool firstAlive = (bits[0] & 1) != 0;
        std::size_t alive = firstAlive ? 1 : 0;
        std::uint64_t carry = firstAlive ? 1 : 0;
        std::int32_t start = 0;
        for (std::size_t w = 0; w < words; ++w)
        {
            const std::uint64_t word = bits[w];
            std::uint64_t ends = word ^ (word << 1 | carry);
            carry = word >> 63;
            if (w + 1 == words)
                ends &= lastMask;
            const auto base = static_cast<std::int32_t>(w * 64);
            while (ends != 0)
            {
                const std::int32_t end = base + std::countr_zero(ends);
                ends &= ends - 1;
                items.AddRun(end - start, alive);
                start = end;
                alive ^= 1;
            }
        }
        // A row's trailing dead cells are left out.
        if (alive != 0)
            items.AddRun(width - start, 1);
    }
    items.Add(1, '!');
    out = items.End();
    *out++ = '\n';
    return {buffer.get(), static_cast<std::size_t>(out - buffer.get())};
}
