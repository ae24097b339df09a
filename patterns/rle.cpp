// The RLE reader: the comments, the header and the rule here, the body's
// runs by the kernels of patterns/rle_body.h.
#include "patterns/rle.h"

#include "patterns/rle_body.h"
#include "platform/base/cpu_features.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

std::string LimitText()
{
    return std::to_string(kMaxPatternSide) + " x " + std::to_string(kMaxPatternSide);
}

class CRleReader
{
public:
    CRleReader(std::string_view text, CRleBodyKernel kernel) : m_text(text), m_kernel(kernel) {}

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
            value = std::min<std::int64_t>(value * 10 + (m_text[m_p] - '0'), kMaxRleRunCount);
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

    // Notes that the row's bytes from column `from` up to column `to` (each
    // clamped to the row) may have been stored into: only the 64-byte words
    // of those are packed and cleared at the row's end.
    void MarkStored(std::int64_t from, std::int64_t to)
    {
        constexpr auto kLast = static_cast<std::int64_t>(kMaxPatternSide + kRleStore);
        const auto first = static_cast<unsigned>(std::min(from, kLast) / 64);
        const auto end = static_cast<unsigned>((std::min(to, kLast) + 63) / 64);
        m_nStoredWords |= ((std::uint64_t{1} << end) - 1) & ~((std::uint64_t{1} << first) - 1);
    }

    // Moves the finished row's live cells, those in bits (m_blockBits) and
    // those in the bytes stored into, into the pattern's bits, and clears both.
    void FinishRow(std::int64_t y, std::int64_t rowEnd)
    {
        // ScanRleBlocksAvx2 leaves its runs' end to be found here.
        for (std::size_t w = m_blockBits.size(); w-- > 0;)
        {
            if (m_blockBits[w] != 0)
            {
                rowEnd = std::max(rowEnd, static_cast<std::int64_t>(64 * w + 64) -
                                              std::countl_zero(m_blockBits[w]));
                break;
            }
        }
        const auto end = static_cast<std::size_t>(rowEnd);
        const std::size_t words = (end + 63) / 64;
        std::uint64_t* bits = nullptr;
        if (rowEnd != 0)
        {
            m_pattern.ReserveRows(static_cast<std::size_t>(y) + 1);
            bits = m_pattern.GetRow(static_cast<std::size_t>(y));
            for (std::size_t w = 0; w < words; ++w)
            {
                bits[w] = m_blockBits[w];
                m_blockBits[w] = 0;
            }
            m_nLiveWidth = std::max(m_nLiveWidth, rowEnd);
            m_nLiveHeight = y + 1;
        }
        // A live run's store may have left live bytes up to kRleStore past the
        // end: they are cleared with the rest.
        for (std::uint64_t stored = m_nStoredWords; stored != 0; stored &= stored - 1)
        {
            const auto w = static_cast<std::size_t>(std::countr_zero(stored));
            const std::uint64_t packed = PackAndClearRleBytes(m_row.data() + 64 * w);
            if (w < words)
                bits[w] |= packed;
        }
        if (end % 64 != 0)
            bits[words - 1] &= (std::uint64_t{1} << (end % 64)) - 1;
        m_nStoredWords = 0;
    }

    void ReadBody()
    {
        m_row.assign(kRleRowBytes, 0);
        const auto* text = reinterpret_cast<const std::uint8_t*>(m_text.data());
        const std::size_t size = m_text.size();
        std::uint8_t* row = m_row.data();
        CRleRunState s;
        std::int64_t y = 0;
        std::size_t scalarUntil = 0; // ScanBlock is not tried before this byte
        for (std::size_t p = m_p;; ++p)
        {
#if BRIMORA_SSE2
            if (m_kernel != CRleBodyKernel::Portable && p >= scalarUntil && s.nCount == 0 && p >= 3)
            {
                const std::size_t start = p;
#if BRIMORA_HAVE_AVX2_TARGET
                if (m_kernel == CRleBodyKernel::Avx2)
                    p = ScanRleBlocksAvx2(text, p, size, row, m_blockBits.data(), s);
                else
#endif
                {
                    const std::int64_t from = s.nX;
                    p = ScanRleBlocksSse2(text, p, size, row, s);
                    MarkStored(from, s.nX + static_cast<std::int64_t>(kRleStore));
                }
                // The block refused (or the text's tail) goes the scalar way,
                // from the start of the count that runs into it: the block
                // reader passed its digits by.
                scalarUntil = std::min(size, p + 16);
                while (p > start && static_cast<unsigned>(text[p - 1] - '0') < 10u)
                    --p;
            }
#endif
            const std::size_t stop = std::max(scalarUntil, std::min(size, p + 16));
            const std::int64_t from = s.nX;
            p = ScanRleRuns(text, p, stop, row, s);
            MarkStored(from, s.nX + static_cast<std::int64_t>(kRleStore));
            if (p >= size)
                Fail(size, "the pattern ends without '!'");
            if (p >= stop)
            {
                --p; // the loop's ++p
                continue;
            }
            const std::uint8_t k = kRleClasses[text[p]];
            if (k < 10)
            {
                // A count's second or later digit.
                s.nCount = s.nCount * 10 + k;
                if (s.nCount > kMaxRleRunCount)
                    Fail(p, "run count beyond " + std::to_string(kMaxRleRunCount));
                continue;
            }
            const std::int64_t n = s.nCount != 0 ? s.nCount : 1;
            if (k == kRleLiveRun)
            {
                // A live run too long for one store, or beyond the limit.
                if (s.nX + n > s.nRowLimit)
                    Fail(p, CellsBeyondLimitReason());
                std::memset(row + s.nX, 0xFF, static_cast<std::size_t>(n));
                MarkStored(s.nX, s.nX + n);
                s.nPopulation += n;
                s.nX += n;
                s.nRowEnd = s.nX;
                s.nCount = 0;
                continue;
            }
            if (k == kRleSpace)
                continue;
            if (k == kRleRowEnd)
            {
                FinishRow(y, s.nRowEnd);
                y += n;
                s.nX = 0;
                s.nCount = 0;
                s.nRowEnd = 0;
                s.nRowLimit = y < kMaxPatternSide ? kMaxPatternSide : 0;
                continue;
            }
            if (k == kRlePatternEnd)
            {
                if (s.nCount != 0)
                    Fail(p, "a run count without its cell");
                FinishRow(y, s.nRowEnd);
                Finish(s.nPopulation);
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

    // The box takes in the live cells; a rule's field must hold it. The runs
    // counted `population` live cells, every one of them in the grid.
    void Finish(std::int64_t population)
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
        m_pattern.m_nPopulation = static_cast<std::uint32_t>(population);
    }

    std::string_view m_text;
    CRleBodyKernel m_kernel; // how the body is read where it can be
    std::size_t m_p = 0;
    std::size_t m_ruleAt = 0;
    CTextPattern m_pattern;
    std::vector<std::uint8_t> m_row;
    // The row's cells set in bits by ScanRleBlocksAvx2, besides those in m_row.
    std::array<std::uint64_t, kPatternRowWords + 1> m_blockBits{};
    // The 64-byte words of m_row that may hold stored bytes, bit w for word w.
    std::uint64_t m_nStoredWords = 0;
    std::int64_t m_nLiveWidth = 0;
    std::int64_t m_nLiveHeight = 0;
};

} // namespace

bool IsRleBodyKernelAvailable(CRleBodyKernel kernel)
{
    switch (kernel)
    {
    case CRleBodyKernel::Portable:
        return true;
    case CRleBodyKernel::Sse2:
        return BRIMORA_SSE2 != 0;
    case CRleBodyKernel::Avx2:
        return BRIMORA_SSE2 != 0 && BRIMORA_HAVE_AVX2_TARGET != 0 && CpuHasAvx2();
    }
    return false;
}

CTextPattern ReadRle(std::string_view text)
{
    static const CRleBodyKernel fastest =
        IsRleBodyKernelAvailable(CRleBodyKernel::Avx2)   ? CRleBodyKernel::Avx2
        : IsRleBodyKernelAvailable(CRleBodyKernel::Sse2) ? CRleBodyKernel::Sse2
                                                         : CRleBodyKernel::Portable;
    return CRleReader(text, fastest).Read();
}

CTextPattern ReadRleWith(CRleBodyKernel kernel, std::string_view text)
{
    return CRleReader(text, kernel).Read();
}
