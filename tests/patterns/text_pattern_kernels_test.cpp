// The text patterns' vector kernels against the portable ones. The RLE
// reader's: on random texts (runs of every kind, counts of any number of
// digits, row ends, blanks, CR LF, long lines, bad bytes and cut-off texts)
// every kernel must give the same pattern, or the same refusal, byte for
// byte. The stamp's: the same playfield, mirror included, for random
// patterns of every width at every offset.
#include "patterns/rle.h"
#include "patterns/rle_rows.h"
#include "patterns/text_pattern.h"

#include "core/playfield.h"
#include "core/step_pool.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// What a read gave: the refusal's text, or the pattern in a comparable form.
struct CReadResult
{
    std::string strRefusal;
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    std::int32_t nFieldWidth = 0;
    std::int32_t nFieldHeight = 0;
    std::uint32_t nPopulation = 0;
    std::size_t nRows = 0;           // the rows the grid holds
    std::vector<std::uint64_t> bits; // the grid, its empty rows left out

    bool operator==(const CReadResult&) const = default;
};

// Reads an exact-size copy of `text` (the address sanitizer sees a read past
// its end) with read(text).
template <typename Read> CReadResult ReadBy(Read read, const std::string& text)
{
    const std::vector<std::uint8_t> bytes = Bytes(text);
    CReadResult result;
    try
    {
        const CTextPattern pattern =
            read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        result.nRows = pattern.GetRowCount();
        result.nWidth = pattern.m_nWidth;
        result.nHeight = pattern.m_nHeight;
        result.nFieldWidth = pattern.m_nFieldWidth;
        result.nFieldHeight = pattern.m_nFieldHeight;
        result.nPopulation = pattern.m_nPopulation;
        std::uint32_t counted = 0;
        for (std::size_t y = 0; y < pattern.GetRowCount(); ++y)
        {
            for (std::size_t w = 0; w < kPatternRowWords; ++w)
            {
                const std::uint64_t word = pattern.GetRow(y)[w];
                if (word != 0)
                {
                    result.bits.push_back(y * kPatternRowWords + w);
                    result.bits.push_back(word);
                }
                for (std::uint64_t rest = word; rest != 0; rest &= rest - 1)
                    ++counted;
            }
        }
        // The reader's population is that of its grid.
        EXPECT_EQ(counted, pattern.m_nPopulation);
    }
    catch (const std::runtime_error& e)
    {
        result.strRefusal = e.what();
    }
    return result;
}

// ReadBy with `kernel`, on one thread.
CReadResult ReadWith(CCpuLevel kernel, const std::string& text)
{
    return ReadBy([kernel](std::string_view bytes) { return ReadRleWith(kernel, bytes); }, text);
}

std::vector<CCpuLevel> FastKernels()
{
    std::vector<CCpuLevel> kernels;
    for (const CCpuLevel kernel : {CCpuLevel::Sse2, CCpuLevel::Avx2})
    {
        if (kernel <= DetectedCpuLevel())
            kernels.push_back(kernel);
    }
    return kernels;
}

// A random RLE text. Most items are what a writer produces (counts of one or
// two digits, 'b' and 'o'), the rest everything a reader must also take or
// refuse: other letters and '.', counts of 0 or of many digits, row ends
// with counts, blanks of every kind, and now and then a bad byte, a count
// beyond 32 bits or a missing '!'.
std::string RandomText(std::mt19937& random, bool rare)
{
    auto chance = [&random](int percent) { return static_cast<int>(random() % 100) < percent; };
    auto below = [&random](std::uint32_t bound) { return random() % bound; };

    std::string text =
        chance(50) ? "x = 0, y = 0\n" : "#N random\r\nx = 40, y = 12, rule = B3/S23\r\n";
    const std::size_t items = 1 + below(chance(30) ? 4000 : 300);
    const int blankPercent = chance(50) ? 0 : static_cast<int>(below(30));
    const std::uint32_t lineLength = chance(50) ? 70 : 1 + below(5000);
    std::size_t line = 0;
    for (std::size_t i = 0; i < items; ++i)
    {
        std::string item;
        const std::uint32_t kind = below(100);
        if (kind < 8)
        {
            item = "$";
        }
        else
        {
            const char* letters = rare ? "bbbboooo.AxZ" : "bbbbbooo";
            item = std::string(1, letters[below(rare ? 12 : 8)]);
        }
        // The count: none, one or two digits mostly, some long ones.
        const std::uint32_t digits = below(100);
        std::string count;
        if (digits < 35)
            count = "";
        else if (digits < 70)
            count = std::to_string(2 + below(8));
        else if (digits < 92)
            count = std::to_string(10 + below(90));
        else if (rare && digits < 96)
            count = std::to_string(below(3)) + std::to_string(below(10));
        else if (digits < 99)
            count = std::to_string(100 + below(kind < 8 ? 3 : 2400));
        else if (rare)
            count = std::to_string(below(2) == 0 ? 2147483647u : 2147483648u + below(100));
        if (item == "$" && !count.empty() && count.size() > 2 && !rare)
            count = "2";
        item = count + item;
        if (blankPercent > 0 && chance(blankPercent))
        {
            static const char* const blanks[] = {" ", "\t", "\n", "\r\n", "  \r\n "};
            // Blanks stand between items, and in a rare text anywhere.
            const std::string blank = blanks[below(5)];
            if (rare && chance(10) && item.size() > 1)
                item.insert(1, blank);
            else
                item = blank + item;
        }
        if (line + item.size() > lineLength)
        {
            text += chance(50) ? "\n" : "\r\n";
            line = 0;
        }
        text += item;
        line += item.size();
        if (rare && chance(1))
            text += static_cast<char>(below(2) == 0 ? '?' : 0x80 + below(128));
    }
    if (!rare || !chance(10))
        text += "!";
    if (chance(30))
        text += "\n";
    return text;
}

TEST(RleKernels, RandomTexts_GiveWhatThePortableReaderGives)
{
    const std::vector<CCpuLevel> kernels = FastKernels();
    if (kernels.empty())
        GTEST_SKIP() << "this build has no kernel but the portable one";
    std::mt19937 random(20261222);
    int accepted = 0;
    int refused = 0;
    for (int i = 0; i < 600; ++i)
    {
        const std::string text = RandomText(random, i % 3 == 0);
        const CReadResult expected = ReadWith(CCpuLevel::Portable, text);
        (expected.strRefusal.empty() ? accepted : refused) += 1;
        for (const CCpuLevel kernel : kernels)
        {
            ASSERT_EQ(ReadWith(kernel, text), expected)
                << "kernel " << static_cast<int>(kernel) << ", text " << i << ":\n"
                << text.substr(0, 400) << "\nportable: " << expected.strRefusal;
        }
    }
    // Both outcomes were tried often.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 50);
}

// Blocks meet texts of their own making: counts and runs straddling every
// block boundary, a whole row of 2500 cells, live runs of 15 to 17 cells, and
// rows ending at the limit or one cell past it.
TEST(RleKernels, BlockEdges_GiveWhatThePortableReaderGives)
{
    std::vector<std::string> texts;
    for (int shift = 0; shift < 20; ++shift)
    {
        const std::string pad(static_cast<std::size_t>(shift), 'b');
        for (const char* run : {"15o", "16o", "17o", "99b", "9o", "10o", "2$", "o2b3o"})
            texts.push_back("x = 0, y = 0\n" + pad + run + "bo2bo3bo$" + pad + "o!");
    }
    std::string full;
    for (int i = 0; i < 1250; ++i)
        full += "bo";
    texts.push_back("x = 0, y = 0\n" + full + "!");
    texts.push_back("x = 0, y = 0\n" + full + "o!");
    texts.push_back("x = 0, y = 0\n" + full + "b!");
    texts.push_back("x = 0, y = 0\n2499b" + full.substr(0, 40) + "!");
    std::string rows;
    for (int i = 0; i < 2500; ++i)
        rows += "bo$";
    texts.push_back("x = 0, y = 0\n" + rows + "o!");
    texts.push_back("x = 0, y = 0\n" + rows + "!");

    for (const CCpuLevel kernel : FastKernels())
    {
        for (const std::string& text : texts)
            EXPECT_EQ(ReadWith(kernel, text), ReadWith(CCpuLevel::Portable, text)) << text;
    }
}

// RandomText with what matters where the body is cut into bands: a '!'
// before the end with more runs after it, row ends with long counts (down
// past the box's limit, with or without live cells there), blanks between a
// count and its '$', and row ends close together.
std::string BandedText(std::mt19937& random, bool rare)
{
    std::string text = RandomText(random, rare);
    const std::size_t bodyAt = text.find('\n') + 1;
    const std::size_t length = text.size() - bodyAt;
    auto insert = [&](const std::string& item)
    {
        // At an item's start: before a count or a letter, not inside a count.
        std::size_t at = bodyAt + random() % (length + 1);
        while (at < text.size() && static_cast<unsigned>(text[at - 1] - '0') < 10u)
            ++at;
        text.insert(std::min(at, text.size()), item);
    };
    const std::uint32_t kind = random() % 8;
    if (kind == 0)
        insert("!3o$bo$");
    else if (kind == 1)
        insert("2400$");
    else if (kind == 2)
        insert(random() % 2 == 0 ? "2147483647$b" : "2147483647$o");
    else if (kind == 3)
        insert(random() % 2 == 0 ? "12 $" : "1\r\n2$");
    else if (kind == 4)
        insert("$$$3$0$00$");
    return text;
}

// The body cut into bands and read on several threads gives what one thread
// gives, the same pattern or the same refusal, for every number of bands and
// threads: errors in any band, early '!', rows beyond the limit, CR LF.
TEST(RleBands, RandomTexts_GiveWhatOneThreadGives)
{
    std::vector<std::unique_ptr<CParallelExecutor>> pools;
    for (const int threads : {1, 2, 3, 5})
        pools.push_back(std::make_unique<CParallelExecutor>(threads));
    std::vector<CCpuLevel> kernels = FastKernels();
    kernels.push_back(CCpuLevel::Portable);
    std::mt19937 random(20261223);
    int banded = 0;
    int accepted = 0;
    int refused = 0;
    for (int i = 0; i < 600; ++i)
    {
        const std::string text = BandedText(random, i % 3 == 0);
        const CCpuLevel kernel = kernels[static_cast<std::size_t>(i) % kernels.size()];
        const CReadResult expected = ReadWith(kernel, text);
        (expected.strRefusal.empty() ? accepted : refused) += 1;
        CParallelExecutor& pool = *pools[static_cast<std::size_t>(i) % pools.size()];
        for (const int bands : {2, 3, 7, 16, 64})
        {
            const CReadResult banded = ReadBy(
                [&](std::string_view bytes) { return ReadRleInBands(kernel, bytes, pool, bands); },
                text);
            ASSERT_EQ(banded, expected)
                << bands << " bands on " << pool.GetThreadCount() << " threads, kernel "
                << static_cast<int>(kernel) << ", text " << i << ":\n"
                << text.substr(0, 400) << "\none thread: " << expected.strRefusal;
        }
        // The bands themselves took many of the texts one thread takes (the
        // others, with a '!' before the last band or too few row ends to cut
        // at, went back to one thread).
        if (expected.strRefusal.empty())
        {
            CTextPattern grid;
            CRleBodyResult body;
            const std::size_t bodyAt = text.find('\n', text.find("x = "));
            if (ReadRleBodyInBands(text, bodyAt, kernel, pool, 7, grid, body))
            {
                ++banded;
                EXPECT_EQ(body.nPopulation, expected.nPopulation);
                EXPECT_EQ(grid.GetRowCount(), expected.nRows);
            }
        }
    }
    EXPECT_GT(banded, accepted / 3);
    // Both outcomes were tried often.
    EXPECT_GT(accepted, 40);
    EXPECT_GT(refused, 50);
}

// ReadRle takes a large text to the shared threads: a soup of 1200 x 1200
// cells as the writer writes it, and the same text with a bad byte in its
// last rows, give what one thread gives.
TEST(RleBands, LargeText_ReadRleGivesWhatOneThreadGives)
{
    auto playfield = std::make_unique<CPlayfield>(1200, 1200, false);
    std::mt19937 random(5);
    for (int y = 0; y < 1200; ++y)
    {
        for (int x = 0; x < 1200; ++x)
        {
            if (random() % 3 == 0)
                playfield->m_current[static_cast<std::size_t>(y)][x] = kCellAlive;
        }
    }
    std::string text = FormatRle(*playfield, NamedNotes("soup"), CRleExtent::LiveBox);
    ASSERT_GE(text.size(), kRleBandedBytes);
    auto read = [](std::string_view bytes) { return ReadRle(bytes); };
    EXPECT_EQ(ReadBy(read, text), ReadWith(CCpuLevel::Portable, text));
    text[text.size() - 100] = '?';
    const CReadResult refused = ReadBy(read, text);
    EXPECT_NE(refused.strRefusal, "");
    EXPECT_EQ(refused, ReadWith(CCpuLevel::Portable, text));
}

// The cells of a playfield's current generation and of its mirror, row by
// row, and its population and history.
std::string Cells(const CPlayfield& playfield)
{
    std::string text;
    for (std::int32_t y = 0; y < playfield.m_nHeight; ++y)
    {
        const auto* row = playfield.m_current[static_cast<std::size_t>(y)];
        text.append(reinterpret_cast<const char*>(row),
                    static_cast<std::size_t>(playfield.m_nWidth));
        if (playfield.m_hBitmap != nullptr)
        {
            const BYTE* pixels = playfield.m_bitmapRows[static_cast<std::size_t>(y)];
            text.append(reinterpret_cast<const char*>(pixels),
                        static_cast<std::size_t>(playfield.m_nWidth));
        }
    }
    text += " population " + std::to_string(playfield.m_nPopulation) + " history " +
            std::to_string(playfield.m_history.size());
    return text;
}

TEST(StampKernels, RandomPatterns_GiveThePortablePlayfield)
{
    if (DetectedCpuLevel() < CCpuLevel::Avx2)
        GTEST_SKIP() << "this build or processor has no vector stamp";
    std::mt19937 random(7);
    for (int i = 0; i < 120; ++i)
    {
        CTextPattern pattern;
        const std::int32_t widths[] = {1, 31, 32, 63, 64, 65, 127, 128, 129, 200, 700};
        pattern.m_nWidth = widths[random() % std::size(widths)];
        pattern.m_nHeight = 1 + static_cast<std::int32_t>(random() % 12);
        const std::uint32_t density = random() % 101;
        for (std::int32_t y = 0; y < pattern.m_nHeight; ++y)
        {
            for (std::int32_t x = 0; x < pattern.m_nWidth; ++x)
            {
                if (random() % 100 < density)
                    pattern.SetAlive(x, y);
            }
        }
        pattern.CountPopulation();
        const bool mirror = i % 2 == 0;
        const std::int32_t left = static_cast<std::int32_t>(random() % 40);
        const std::int32_t top = static_cast<std::int32_t>(random() % 5);
        const std::int32_t width =
            pattern.m_nWidth + left + static_cast<std::int32_t>(random() % 40);
        const std::int32_t height = pattern.m_nHeight + top + 2;

        auto plain = std::make_unique<CPlayfield>(width, height, mirror);
        auto vector = std::make_unique<CPlayfield>(width, height, mirror);
        StampPatternWith(CCpuLevel::Portable, pattern, *plain, left, top);
        StampPatternWith(CCpuLevel::Avx2, pattern, *vector, left, top);
        ASSERT_EQ(Cells(*vector), Cells(*plain))
            << "pattern " << i << ": " << pattern.m_nWidth << " x " << pattern.m_nHeight << " at "
            << left << ", " << top << (mirror ? " with" : " without") << " mirror";
    }
}

// Stamped in bands of rows on several threads, a pattern gives the playfield
// one thread gives, mirror included, whatever the bands and threads.
TEST(StampBands, RandomPatterns_GiveTheOneThreadPlayfield)
{
    std::vector<CCpuLevel> kernels = {CCpuLevel::Portable};
    if (DetectedCpuLevel() >= CCpuLevel::Avx2)
        kernels.push_back(CCpuLevel::Avx2);
    std::vector<std::unique_ptr<CParallelExecutor>> pools;
    for (const int threads : {1, 2, 3})
        pools.push_back(std::make_unique<CParallelExecutor>(threads));
    std::mt19937 random(8);
    for (int i = 0; i < 60; ++i)
    {
        CTextPattern pattern;
        pattern.m_nWidth = 1 + static_cast<std::int32_t>(random() % 300);
        pattern.m_nHeight = 1 + static_cast<std::int32_t>(random() % 40);
        for (std::int32_t y = 0; y < pattern.m_nHeight; ++y)
        {
            for (std::int32_t x = 0; x < pattern.m_nWidth; ++x)
            {
                if (random() % 3 == 0)
                    pattern.SetAlive(x, y);
            }
        }
        pattern.CountPopulation();
        const bool mirror = i % 2 == 0;
        const std::int32_t left = static_cast<std::int32_t>(random() % 20);
        const std::int32_t top = static_cast<std::int32_t>(random() % 5);
        const std::int32_t width = pattern.m_nWidth + left + 7;
        const std::int32_t height = pattern.m_nHeight + top + 3;
        const CCpuLevel kernel = kernels[static_cast<std::size_t>(i) % kernels.size()];
        auto one = std::make_unique<CPlayfield>(width, height, mirror);
        StampPatternWith(kernel, pattern, *one, left, top);
        for (const int bands : {2, 5, 64})
        {
            CParallelExecutor& pool = *pools[static_cast<std::size_t>(i + bands) % pools.size()];
            auto banded = std::make_unique<CPlayfield>(width, height, mirror);
            StampPatternInBands(kernel, pattern, *banded, left, top, pool, bands);
            ASSERT_EQ(Cells(*banded), Cells(*one))
                << "pattern " << i << ", " << bands << " bands on " << pool.GetThreadCount()
                << " threads";
            EXPECT_EQ(banded->m_nMaxPopulation, one->m_nMaxPopulation);
        }
    }
}

} // namespace
