// The RLE reader and writer.
#include "patterns/rle.h"

#include "core/playfield.h"
#include "platform/base/cpu_features.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#if defined(__GNUC__) || defined(__clang__)
#define BRIMORA_RLE_RESTRICT __restrict__
#else
#define BRIMORA_RLE_RESTRICT
#endif

namespace
{

constexpr std::int64_t kMaxRunCount = std::numeric_limits<std::int32_t>::max();

// Byte classes of the body: 0 ... 9 are the digits' values.
enum : std::uint8_t
{
    kDeadRun = 10,
    kLiveRun = 11,
    kRowEnd = 12,
    kPatternEnd = 13,
    kSpace = 14,
    kBad = 15,
};

constexpr std::array<std::uint8_t, 256> MakeClasses()
{
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c)
    {
        std::uint8_t k = kBad;
        if (c >= '0' && c <= '9')
            k = static_cast<std::uint8_t>(c - '0');
        else if (c == 'b' || c == '.')
            k = kDeadRun;
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            k = kLiveRun;
        else if (c == '$')
            k = kRowEnd;
        else if (c == '!')
            k = kPatternEnd;
        else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            k = kSpace;
        classes[static_cast<std::size_t>(c)] = k;
    }
    return classes;
}
constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

// The body's row buffer: one byte per cell (0xFF alive), packed into the
// pattern's bits at each row end. Every run stores kStore bytes at its
// column whatever its length (long live runs aside), so the common case has
// no branch on the run's kind or length: the bytes past a run's end are
// overwritten by the next run, and the row end clears those of the last.
constexpr std::size_t kStore = 16;
constexpr std::size_t kRowBytes = kMaxPatternSide + 4 * kStore;
alignas(16) constexpr std::array<std::array<std::uint8_t, kStore>, 2> kFill = {
    std::array<std::uint8_t, kStore>{},
    std::array<std::uint8_t, kStore>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

// The bits of bytes[0 .. 64): bit i set when byte i is 0xFF.
std::uint64_t PackBytes(const std::uint8_t* bytes)
{
#if BRIMORA_SSE2
    std::uint64_t bits = 0;
    for (int i = 0; i < 4; ++i)
    {
        const __m128i v =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + std::ptrdiff_t{16} * i));
        bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(v)))
                << (16 * i);
    }
    return bits;
#else
    std::uint64_t bits = 0;
    for (int i = 0; i < 64; ++i)
        bits |= static_cast<std::uint64_t>(bytes[i] >> 7) << i;
    return bits;
#endif
}

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

std::string LimitText()
{
    return std::to_string(kMaxPatternSide) + " x " + std::to_string(kMaxPatternSide);
}

// Where the body's current row stands.
struct CRunState
{
    std::int64_t nX = 0;
    std::int64_t nCount = 0;                  // the pending count; 0 for none
    std::int64_t nRowLimit = kMaxPatternSide; // 0 below the limit: any live cell is refused
    std::int64_t nRowEnd = 0;                 // the end of the row's last live run
};

// The common case of the body, single-digit counts and short runs, from
// text[p] on. Digits and letters come in no order a predictor could learn,
// so they share one path of masks (all ones where the byte is a digit, a live
// letter) and the loop's one branch leaves it. Returns the position of the
// first byte left to the caller: one that is no digit or letter, a count's
// second digit, or a live run that is too long for one store or leaves the
// limit (or size).
std::size_t ScanRuns(const std::uint8_t* text, std::size_t p, std::size_t size,
                     std::uint8_t* BRIMORA_RLE_RESTRICT row, CRunState& state)
{
    std::int64_t x = state.nX;
    std::int64_t count = state.nCount;
    std::int64_t rowEnd = state.nRowEnd;
    const std::int64_t rowLimit = state.nRowLimit;
    constexpr auto kStoreCells = static_cast<std::int64_t>(kStore);
    for (; p < size; ++p)
    {
        const std::uint8_t k = kClasses[text[p]];
        const std::int64_t digit = -static_cast<std::int64_t>(k < 10);
        const std::int64_t live = -static_cast<std::int64_t>(k == kLiveRun);
        const std::int64_t n = count + (count == 0);
        // Negative when a live run leaves the limit or needs more than a store.
        const std::int64_t rare = ((rowLimit - x - n) | (kStoreCells - n)) & live;
        if ((k > kLiveRun) | ((digit & count) != 0) | (rare < 0))
            break;
        // Dead runs may reach far past the row: their stores stop at its end.
        const std::int64_t at = std::min<std::int64_t>(x, kMaxPatternSide);
        std::memcpy(row + at, kFill[static_cast<std::size_t>(live & 1)].data(), kStore);
        rowEnd ^= ((x + n) ^ rowEnd) & live;
        x += n & ~digit;
        count = k & digit;
    }
    state.nX = x;
    state.nCount = count;
    state.nRowEnd = rowEnd;
    return p;
}

#if BRIMORA_SSE2
// 16 bytes of 0xFF, then 16 of 0: the 16 bytes from kRunMask + 16 - n are a
// run of n live cells followed by dead ones.
alignas(16) constexpr std::array<std::uint8_t, 32> kRunMask = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The runs of the 16 bytes at q, all at once, when they hold only digits,
// 'b', 'o' and blanks, and every count has at most two digits (the bytes
// before q are read for the counts that begin there). Each letter's run
// length comes from the one or two digits before it; the runs' ends are the
// prefix sums of the lengths; each live run stores its exact cells, so dead
// runs store nothing. Returns false, with `state` untouched, for a block of
// any other kind (a row end, a longer count, a blank after a count, a count
// of 0, a live run longer than 16 cells or beyond the limit), which the
// caller reads byte by byte; the cells stored by then are stored again the
// same way. Expects state.nCount == 0 and 3 readable bytes before q.
bool ScanBlock(const std::uint8_t* q, std::uint8_t* BRIMORA_RLE_RESTRICT row, CRunState& state)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i nine = _mm_set1_epi8(9);
    auto load = [](const std::uint8_t* at)
    { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    auto digitValue = [](__m128i v) { return _mm_sub_epi8(v, _mm_set1_epi8('0')); };
    auto isDigit = [nine](__m128i d) { return _mm_cmpeq_epi8(_mm_min_epu8(d, nine), d); };

    const __m128i v = load(q);
    const __m128i d1 = digitValue(load(q - 1));
    const __m128i d2 = digitValue(load(q - 2));
    const __m128i isDigit0 = isDigit(digitValue(v));
    const __m128i isDigit1 = isDigit(d1);
    const __m128i isDigit2 = isDigit(d2);
    const __m128i isDigit3 = isDigit(digitValue(load(q - 3)));
    const __m128i isLive = _mm_cmpeq_epi8(v, _mm_set1_epi8('o'));
    const __m128i isLetter = _mm_or_si128(isLive, _mm_cmpeq_epi8(v, _mm_set1_epi8('b')));
    const __m128i isBlank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
                                         _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
    const __m128i known = _mm_or_si128(_mm_or_si128(isDigit0, isLetter), isBlank);

    // The count before each letter: 1, d1, or 10 * d2 + d1 (at most 99).
    const __m128i twice = _mm_add_epi8(d2, d2);
    const __m128i eight = _mm_add_epi8(_mm_add_epi8(twice, twice), _mm_add_epi8(twice, twice));
    const __m128i tens =
        _mm_and_si128(_mm_and_si128(isDigit2, isDigit1), _mm_add_epi8(eight, twice));
    const __m128i counted = _mm_add_epi8(_mm_and_si128(d1, isDigit1), tens);
    const __m128i count = _mm_or_si128(_mm_and_si128(isDigit1, counted),
                                       _mm_andnot_si128(isDigit1, _mm_set1_epi8(1)));
    const __m128i n = _mm_and_si128(count, isLetter);

    const __m128i refused = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(known, zero), _mm_and_si128(isBlank, isDigit1)),
        _mm_and_si128(isLetter,
                      _mm_or_si128(_mm_and_si128(_mm_and_si128(isDigit1, isDigit2), isDigit3),
                                   _mm_cmpeq_epi8(count, zero))));
    if (_mm_movemask_epi8(refused) != 0)
        return false;

    // Inclusive prefix sums of the lengths, in 16 bits.
    __m128i low = _mm_unpacklo_epi8(n, zero);
    __m128i high = _mm_unpackhi_epi8(n, zero);
    low = _mm_add_epi16(low, _mm_slli_si128(low, 2));
    high = _mm_add_epi16(high, _mm_slli_si128(high, 2));
    low = _mm_add_epi16(low, _mm_slli_si128(low, 4));
    high = _mm_add_epi16(high, _mm_slli_si128(high, 4));
    low = _mm_add_epi16(low, _mm_slli_si128(low, 8));
    high = _mm_add_epi16(high, _mm_slli_si128(high, 8));
    high = _mm_add_epi16(high, _mm_shuffle_epi32(_mm_shufflehi_epi16(low, 0xFF), 0xFF));
    alignas(16) std::uint16_t ends[16];
    alignas(16) std::uint8_t lengths[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(ends), low);
    _mm_store_si128(reinterpret_cast<__m128i*>(ends + 8), high);
    _mm_store_si128(reinterpret_cast<__m128i*>(lengths), n);

    const std::int64_t x = state.nX;
    // The bytes a byte-by-byte run left past its end.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + std::min<std::int64_t>(x, kMaxPatternSide)),
                     zero);
    std::int64_t rowEnd = state.nRowEnd;
    for (auto live = static_cast<unsigned>(_mm_movemask_epi8(isLive)); live != 0; live &= live - 1)
    {
        const int i = std::countr_zero(live);
        const std::int64_t end = x + ends[i];
        const std::int64_t length = lengths[i];
        if (end > state.nRowLimit || length > static_cast<std::int64_t>(kStore))
            return false;
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(row + (end - length)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRunMask.data() + 16 - length)));
        rowEnd = end;
    }
    state.nX = x + ends[15];
    state.nRowEnd = rowEnd;
    return true;
}
#endif

class CRleReader
{
public:
    explicit CRleReader(std::string_view text) : m_text(text) {}

    CTextPattern Read()
    {
        ReadComments();
        ReadHeader();
        ReadBody();
        return std::move(m_pattern);
    }

private:
    [[noreturn]] void Fail(std::size_t at, const std::string& reason) const
    {
        ThrowPatternError(m_text, at, reason);
    }

    [[nodiscard]] bool AtEnd() const { return m_p >= m_text.size(); }
    [[nodiscard]] char Peek() const { return AtEnd() ? '\0' : m_text[m_p]; }

    void SkipSpaces()
    {
        while (!AtEnd() && (m_text[m_p] == ' ' || m_text[m_p] == '\t'))
            ++m_p;
    }

    void Expect(char c, const char* what)
    {
        SkipSpaces();
        if (Peek() != c)
            Fail(m_p, std::string(what) + " expected in the header");
        ++m_p;
    }

    // A decimal number, saturated at 2147483647.
    std::int32_t ReadNumber()
    {
        SkipSpaces();
        if (!std::isdigit(static_cast<unsigned char>(Peek())))
            Fail(m_p, "a number expected in the header");
        std::int64_t value = 0;
        while (std::isdigit(static_cast<unsigned char>(Peek())))
        {
            value = std::min<std::int64_t>(value * 10 + (m_text[m_p] - '0'), kMaxRunCount);
            ++m_p;
        }
        return static_cast<std::int32_t>(value);
    }

    // The '#' lines (and blank lines) before the header.
    void ReadComments()
    {
        for (;;)
        {
            while (!AtEnd() && (m_text[m_p] == ' ' || m_text[m_p] == '\t' || m_text[m_p] == '\r' ||
                                m_text[m_p] == '\n'))
                ++m_p;
            if (Peek() != '#')
                return;
            std::size_t lineEnd = m_text.find('\n', m_p);
            if (lineEnd == std::string_view::npos)
                lineEnd = m_text.size();
            const std::string_view line = m_text.substr(m_p, lineEnd - m_p);
            const std::string_view rest =
                line.size() > 2 ? TrimBlanks(line.substr(2)) : std::string_view();
            const char tag = line.size() > 1 ? line[1] : '\0';
            if (tag == 'N')
                m_pattern.m_strName = rest;
            else if (tag == 'C' || tag == 'c')
                m_pattern.m_comments.emplace_back(rest);
            else if (tag == 'O')
                m_pattern.m_strAuthor = rest;
            m_p = lineEnd;
        }
    }

    // "x = W, y = H[, rule = R]" on one line.
    void ReadHeader()
    {
        if (Peek() != 'x')
            Fail(m_p, "the header \"x = <width>, y = <height>\" expected");
        ++m_p;
        Expect('=', "'='");
        SkipSpaces();
        const std::size_t widthAt = m_p;
        m_pattern.m_nWidth = ReadNumber();
        Expect(',', "','");
        SkipSpaces();
        const std::size_t heightAt = m_p;
        Expect('y', "'y'");
        Expect('=', "'='");
        m_pattern.m_nHeight = ReadNumber();
        if (m_pattern.m_nWidth > kMaxPatternSide || m_pattern.m_nHeight > kMaxPatternSide)
        {
            Fail(m_pattern.m_nWidth > kMaxPatternSide ? widthAt : heightAt,
                 BoxLimitReason(m_pattern.m_nWidth, m_pattern.m_nHeight));
        }
        SkipSpaces();
        if (Peek() == ',')
        {
            ++m_p;
            SkipSpaces();
            if (m_text.substr(m_p, 4) != "rule")
                Fail(m_p, "\"rule\" expected in the header");
            m_p += 4;
            Expect('=', "'='");
            SkipSpaces();
            std::size_t lineEnd = m_text.find('\n', m_p);
            if (lineEnd == std::string_view::npos)
                lineEnd = m_text.size();
            m_ruleAt = m_p;
            ReadRule(TrimBlanks(m_text.substr(m_p, lineEnd - m_p)));
            m_p = lineEnd;
        }
        SkipSpaces();
        if (Peek() == '\r')
            ++m_p;
        if (!AtEnd() && Peek() != '\n')
            Fail(m_p, "unexpected text after the header");
    }

    // Conway's Life in one of its spellings, and the bounded plane if any.
    void ReadRule(std::string_view rule)
    {
        const std::size_t colon = rule.find(':');
        std::string base(rule.substr(0, colon));
        for (char& c : base)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (base != "b3/s23" && base != "23/3")
            Fail(m_ruleAt,
                 "rule " + Quoted(rule) + " refused: only Conway's Life (B3/S23) is played here");
        if (colon == std::string_view::npos)
            return;

        const std::string_view suffix = rule.substr(colon + 1);
        const std::size_t comma = suffix.find(',');
        auto parse = [](std::string_view digits, std::int64_t& value)
        {
            if (digits.empty() || digits.size() > 9)
                return false;
            const auto result =
                std::from_chars(digits.data(), digits.data() + digits.size(), value);
            return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
        };
        std::int64_t width = 0;
        std::int64_t height = 0;
        if (suffix.empty() || (suffix[0] != 'P' && suffix[0] != 'p') ||
            comma == std::string_view::npos || !parse(suffix.substr(1, comma - 1), width) ||
            !parse(suffix.substr(comma + 1), height) || (width == 0) != (height == 0))
        {
            Fail(m_ruleAt, "rule " + Quoted(rule) +
                               " refused: of the bounded grids only a plane (:Pwidth,height) "
                               "is played here");
        }
        if (width > kMaxPatternSide || height > kMaxPatternSide)
        {
            Fail(m_ruleAt, "rule " + Quoted(rule) + " refused: its field of " +
                               std::to_string(width) + " x " + std::to_string(height) +
                               " cells exceeds the limit of " + LimitText());
        }
        // ":P0,0" is Golly's unbounded plane: no field of its own.
        m_pattern.m_nFieldWidth = static_cast<std::int32_t>(width);
        m_pattern.m_nFieldHeight = static_cast<std::int32_t>(height);
    }

    // Moves the finished row's live cells into the pattern's bits and clears
    // the bytes the row used.
    void FinishRow(std::int64_t y, std::int64_t rowEnd)
    {
        if (rowEnd == 0)
            return;
        const auto end = static_cast<std::size_t>(rowEnd);
        m_pattern.ReserveRows(static_cast<std::size_t>(y) + 1);
        std::uint64_t* bits = m_pattern.GetRow(static_cast<std::size_t>(y));
        const std::size_t words = (end + 63) / 64;
        for (std::size_t w = 0; w < words; ++w)
            bits[w] = PackBytes(m_row.data() + 64 * w);
        if (end % 64 != 0)
            bits[words - 1] &= (std::uint64_t{1} << (end % 64)) - 1;
        std::memset(m_row.data(), 0, std::min(kRowBytes, end + kStore));
        m_nLiveWidth = std::max(m_nLiveWidth, rowEnd);
        m_nLiveHeight = y + 1;
    }

    void ReadBody()
    {
        m_row.assign(kRowBytes, 0);
        const auto* text = reinterpret_cast<const std::uint8_t*>(m_text.data());
        const std::size_t size = m_text.size();
        std::uint8_t* row = m_row.data();
        CRunState s;
        std::int64_t y = 0;
        std::size_t scalarUntil = 0; // ScanBlock is not tried before this byte
        for (std::size_t p = m_p;; ++p)
        {
#if BRIMORA_SSE2
            if (p >= scalarUntil && s.nCount == 0)
            {
                const std::size_t start = p;
                while (p >= 3 && size - p >= 16 && ScanBlock(text + p, row, s))
                    p += 16;
                // The block refused (or the text's tail) goes the scalar way,
                // from the start of the count that runs into it: ScanBlock
                // passed its digits by.
                scalarUntil = std::min(size, p + 16);
                while (p > start && static_cast<unsigned>(text[p - 1] - '0') < 10u)
                    --p;
            }
#endif
            const std::size_t stop = std::max(scalarUntil, std::min(size, p + 16));
            p = ScanRuns(text, p, stop, row, s);
            if (p >= size)
                Fail(size, "the pattern ends without '!'");
            if (p >= stop)
            {
                --p; // the loop's ++p
                continue;
            }
            const std::uint8_t k = kClasses[text[p]];
            if (k < 10)
            {
                // A count's second or later digit.
                s.nCount = s.nCount * 10 + k;
                if (s.nCount > kMaxRunCount)
                    Fail(p, "run count beyond " + std::to_string(kMaxRunCount));
                continue;
            }
            const std::int64_t n = s.nCount != 0 ? s.nCount : 1;
            if (k == kLiveRun)
            {
                // A live run too long for one store, or beyond the limit.
                if (s.nX + n > s.nRowLimit)
                    Fail(p, CellsBeyondLimitReason());
                std::memset(row + s.nX, 0xFF, static_cast<std::size_t>(n));
                s.nX += n;
                s.nRowEnd = s.nX;
                s.nCount = 0;
                continue;
            }
            if (k == kSpace)
                continue;
            if (k == kRowEnd)
            {
                FinishRow(y, s.nRowEnd);
                y += n;
                s.nX = 0;
                s.nCount = 0;
                s.nRowEnd = 0;
                s.nRowLimit = y < kMaxPatternSide ? kMaxPatternSide : 0;
                continue;
            }
            if (k == kPatternEnd)
            {
                if (s.nCount != 0)
                    Fail(p, "a run count without its cell");
                FinishRow(y, s.nRowEnd);
                Finish();
                return;
            }
            const char c = static_cast<char>(text[p]);
            char shown[16];
            if (std::isprint(static_cast<unsigned char>(c)))
                std::snprintf(shown, sizeof shown, "'%c'", c);
            else
                std::snprintf(shown, sizeof shown, "byte 0x%02X", text[p]);
            Fail(p, std::string("unexpected ") + shown + " among the cells");
        }
    }

    // The box takes in the live cells; a rule's field must hold it.
    void Finish()
    {
        m_pattern.m_nWidth = std::max(m_pattern.m_nWidth, static_cast<std::int32_t>(m_nLiveWidth));
        m_pattern.m_nHeight =
            std::max(m_pattern.m_nHeight, static_cast<std::int32_t>(m_nLiveHeight));
        if (m_pattern.m_nFieldWidth != 0 && (m_pattern.m_nWidth > m_pattern.m_nFieldWidth ||
                                             m_pattern.m_nHeight > m_pattern.m_nFieldHeight))
        {
            Fail(m_ruleAt, "the pattern's box of " + std::to_string(m_pattern.m_nWidth) + " x " +
                               std::to_string(m_pattern.m_nHeight) +
                               " cells does not fit the field of its rule, " +
                               std::to_string(m_pattern.m_nFieldWidth) + " x " +
                               std::to_string(m_pattern.m_nFieldHeight));
        }
        m_pattern.CountPopulation();
    }

    std::string_view m_text;
    std::size_t m_p = 0;
    std::size_t m_ruleAt = 0;
    CTextPattern m_pattern;
    std::vector<std::uint8_t> m_row;
    std::int64_t m_nLiveWidth = 0;
    std::int64_t m_nLiveHeight = 0;
};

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

// The first cell from x on whose state differs from `alive`, or width.
std::int32_t RunEnd(const std::uint64_t* bits, std::int32_t x, bool alive, std::int32_t width)
{
    const std::uint64_t flip = alive ? ~std::uint64_t{0} : 0;
    const auto words = static_cast<std::size_t>((width + 63) / 64);
    auto w = static_cast<std::size_t>(x / 64);
    std::uint64_t word = (bits[w] ^ flip) & (~std::uint64_t{0} << (x % 64));
    while (word == 0)
    {
        if (++w == words)
            return width;
        word = bits[w] ^ flip;
    }
    return std::min(width, static_cast<std::int32_t>(w * 64) + std::countr_zero(word));
}

} // namespace

CTextPattern ReadRle(std::string_view text)
{
    return CRleReader(text).Read();
}

std::string FormatRle(const CPlayfield& playfield, std::string_view name)
{
    const CLiveBox box = FindLiveBox(playfield);
    // A run of n >= 2 cells takes at most n characters and a single cell one,
    // so the body has at most a character per cell, plus each row's end and
    // every line's LF; an item is stored as 8 bytes, whatever its length.
    const std::size_t cells = static_cast<std::size_t>(box.nWidth) * box.nHeight;
    const std::size_t body = cells + 12 * static_cast<std::size_t>(box.nHeight) + 2;
    const std::size_t capacity = name.size() + 64 + body + body / 69 + 1 + 16;
    const std::unique_ptr<char[]> buffer(new char[capacity]);
    char* out = buffer.get();

    if (!name.empty())
    {
        out = std::copy_n("#N ", 3, out);
        for (const char c : name)
            *out++ = c == '\r' || c == '\n' ? ' ' : c;
        *out++ = '\n';
    }
    const int length =
        std::snprintf(out, 64, "x = %d, y = %d, rule = B3/S23\n", box.nWidth, box.nHeight);
    out += length;

    CRleBody items(out);
    std::vector<std::uint64_t> bits((static_cast<std::size_t>(box.nWidth) + 63) / 64 + 1);
    std::int64_t rowEnds = 0; // '$' items owed before the next run
    const std::int32_t width = box.nWidth;
    for (std::int32_t y = 0; y < box.nHeight; ++y)
    {
        PackRow(
            playfield.m_current[static_cast<std::size_t>(box.nTop) + static_cast<std::size_t>(y)] +
                box.nLeft,
            static_cast<std::size_t>(width), bits.data());
        std::int32_t x = 0;
        bool alive = (bits[0] & 1) != 0;
        while (x < width)
        {
            const std::int32_t end = RunEnd(bits.data(), x, alive, width);
            // A row's trailing dead cells are left out.
            if (alive || end < width)
            {
                if (rowEnds != 0)
                {
                    items.Add(rowEnds, '$');
                    rowEnds = 0;
                }
                items.Add(end - x, alive ? 'o' : 'b');
            }
            x = end;
            alive = !alive;
        }
        ++rowEnds;
    }
    items.Add(1, '!');
    out = items.End();
    *out++ = '\n';
    return {buffer.get(), static_cast<std::size_t>(out - buffer.get())};
}
