// The RLE reader: the comments, the header and the rule here, the body's
// runs by the kernels of patterns/rle_body.h.
#include "patterns/rle.h"

#include "core/step_pool.h"
#include "patterns/pattern_rule.h"
#include "patterns/rle_body.h"
#include "patterns/rle_rows.h"
#include "platform/base/cpu_features.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace
{

class CRleReader
{
public:
    // With a pool, the body is read in `bands` bands on its threads.
    CRleReader(std::string_view text, CCpuLevel kernel, CParallelExecutor* pool = nullptr,
               int bands = 1)
        : m_text(text), m_kernel(kernel), m_pPool(pool), m_nBands(bands)
    {
    }

    // The three steps share m_p and must run in this order, each starting where the one before
    // stopped. The result is moved out of m_pattern, so a reader serves for one Read.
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
    // The '\0' at the end matches no expected character and is no digit, so callers can test
    // Peek() without checking AtEnd() first.
    [[nodiscard]] char Peek() const { return AtEnd() ? '\0' : m_text[m_p]; }

    void SkipSpaces()
    {
        while (!AtEnd() && (m_text[m_p] == ' ' || m_text[m_p] == '\t'))
            ++m_p;
    }

    // Skips blanks before the character but not after it; `what` is the quoted form shown in the
    // message, which points at the byte found instead.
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
            // Clamping after each digit keeps the 64-bit product small however many digits follow:
            // at the cap, one more 9 gives 21474836479, which is clamped again. An oversized width
            // thus still reaches the box limit test as a large positive number.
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
            // The text starts after the '#' and the tag letter, so "#N Glider" yields "Glider"; a
            // line of only "#N" yields an empty name, and a lone '#' has no tag and is skipped.
            const std::string_view rest =
                line.size() > 2 ? TrimBlanks(line.substr(2)) : std::string_view();
            const char tag = line.size() > 1 ? line[1] : '\0';
            if (tag == 'N')
                m_pattern.m_notes.strName = rest;
            else if (tag == 'C' || tag == 'c')
                m_pattern.m_notes.comments.emplace_back(rest);
            else if (tag == 'O')
                m_pattern.m_notes.strAuthor = rest;
            // Stays on the line end, which the blank skipping at the top of the loop consumes.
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
        // Checked before the body is read, so that no cells are read for a box that is refused
        // anyway. When both sides are too large, the error points at the width.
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
            // The rule takes the whole rest of the line, a CR included, so nothing can follow it
            // in the header; trimming is left to ReadPatternRule.
            std::size_t lineEnd = m_text.find('\n', m_p);
            if (lineEnd == std::string_view::npos)
                lineEnd = m_text.size();
            m_ruleAt = m_p;
            ReadPatternRule(m_text, m_ruleAt, m_text.substr(m_p, lineEnd - m_p), m_pattern);
            m_p = lineEnd;
        }
        // Matters for a header without a rule: blanks and a CR may end the line, but "x = 3, y = 3
        // z" is refused at the 'z'. The line end itself is left for the body.
        SkipSpaces();
        if (Peek() == '\r')
            ++m_p;
        if (!AtEnd() && Peek() != '\n')
            Fail(m_p, "unexpected text after the header");
    }

    void ReadBody()
    {
        CRleBodyResult body;
        // The null test must come first, as the pool is dereferenced in the second operand. When
        // the banded read returns false, the one-thread read does the work and its result replaces
        // body.
        if (m_pPool == nullptr ||
            !ReadRleBodyInBands(m_text, m_p, m_kernel, *m_pPool, m_nBands, m_pattern, body))
            body = ReadRleBody(m_text, m_p, m_kernel, m_pattern);
        m_nLiveWidth = body.nLiveWidth;
        m_nLiveHeight = body.nLiveHeight;
        Finish(body.nPopulation);
    }

    // The box takes in the live cells; a rule's field must hold it. The runs
    // counted `population` live cells, every one of them in the grid.
    void Finish(std::int64_t population)
    {
        // The header's box can grow but not shrink: x = 3 with a live cell in the fifth column
        // gives width 5, while x = 10 with the same cell stays 10.
        m_pattern.m_nWidth = std::max(m_pattern.m_nWidth, static_cast<std::int32_t>(m_nLiveWidth));
        m_pattern.m_nHeight =
            std::max(m_pattern.m_nHeight, static_cast<std::int32_t>(m_nLiveHeight));
        // Has to follow the widening. With x = 3, y = 3 on a 4 x 4 field, the header's box would
        // fit, but a live cell in the fifth column makes the box 5 wide and the pattern is
        // refused.
        CheckPatternFitsField(m_text, m_ruleAt, m_pattern);
        m_pattern.m_nPopulation = static_cast<std::uint32_t>(population);
    }

    // A view, not a copy: the caller's text has to outlive the reader.
    std::string_view m_text;
    CCpuLevel m_kernel; // how the body is read where it can be
    std::size_t m_p = 0;
    // Kept from the header so that a misfit found only after the body is still reported at the
    // rule.
    std::size_t m_ruleAt = 0;
    CParallelExecutor* m_pPool;
    int m_nBands;
    CTextPattern m_pattern;
    std::int64_t m_nLiveWidth = 0;
    std::int64_t m_nLiveHeight = 0;
};

} // namespace

CTextPattern ReadRle(std::string_view text)
{
    if (text.size() < kRleBandedBytes)
        return CRleReader(text, ActiveCpuLevel()).Read();
    CParallelExecutor& pool = CParallelExecutor::Shared();
    // With a single thread, bands would bring their overhead and no gain.
    if (pool.GetThreadCount() == 1)
        return CRleReader(text, ActiveCpuLevel()).Read();
    // The smaller of two limits: enough bands per thread to even out the load, and not so many
    // that they get too short. With 8 threads, 256 KiB gives min(32, 8) = 8 bands and 4 MiB gives
    // min(32, 128) = 32. The size test above guarantees that the second limit is at least 8.
    const auto bands = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(pool.GetThreadCount()) * kRleBandsPerThread,
                              text.size() / kRleMinBandBytes));
    return CRleReader(text, ActiveCpuLevel(), &pool, bands).Read();
}

CTextPattern ReadRleWith(CCpuLevel level, std::string_view text)
{
    return CRleReader(text, level).Read();
}

// Passes `bands` on as given and applies neither the size threshold nor the thread count test of
// ReadRle, so small texts can take the banded path too.
CTextPattern ReadRleInBands(CCpuLevel kernel, std::string_view text, CParallelExecutor& pool,
                            int bands)
{
    return CRleReader(text, kernel, &pool, bands).Read();
}
