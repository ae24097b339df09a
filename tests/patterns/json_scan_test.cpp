// The string scanners and the long-row paths of ReadRows: every scanner
// against the byte-at-a-time reference with the special byte at every
// offset of the vector blocks, texts ending right at the end of a mapping,
// and rows long enough for every vector loop and counter flush.
#include "core/playfield.h"
#include "patterns/json_document.h"
#include "patterns/json_scan.h"
#include "patterns/mapped_file.h"
#include "patterns/pattern_file.h"
#include "patterns/pattern_rows.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using Byte = std::uint8_t;
using ScanFunction = const Byte* (*)(const Byte*, const Byte*);

struct CScanner
{
    const char* name;
    ScanFunction function;
};

// The scanners this processor runs.
std::vector<CScanner> Scanners()
{
    std::vector<CScanner> scanners = {{"bytewise", &FindStringSpecialBytewise},
                                      {"words", &FindStringSpecialWords},
                                      {"dispatched", &FindStringSpecial}};
#if BRIMORA_SSE2
    scanners.push_back({"sse2", &FindStringSpecialSse2});
#endif
#if BRIMORA_HAVE_AVX2_TARGET
    if (DetectedCpuLevel() >= CCpuLevel::Avx2)
        scanners.push_back({"avx2", &FindStringSpecialAvx2});
#endif
    return scanners;
}

// Bytes a string holds as they are, the neighbours of the special ones
// among them, and the special ones.
const Byte kOrdinary[] = {'a', ' ', '!', '#', '[', ']', 0x7F, 0x80, 0xA2, 0xDC, 0xFF, 'x'};
const Byte kSpecial[] = {'"', '\\', 0x00, 0x01, 0x0A, 0x1F};

std::vector<Byte> OrdinaryRun(std::size_t length)
{
    std::vector<Byte> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = kOrdinary[(i * 7) % sizeof kOrdinary];
    return bytes;
}

TEST(JsonScan, NoSpecialByte_EveryScannerStopsAtTheEnd)
{
    for (const CScanner& scanner : Scanners())
    {
        for (std::size_t length = 0; length <= 200; ++length)
        {
            // Exactly `length` bytes on the heap: a read past them is caught
            // by the address sanitizer.
            const std::vector<Byte> bytes = OrdinaryRun(length);
            const Byte* end = bytes.data() + length;
            EXPECT_EQ(scanner.function(bytes.data(), end), end)
                << scanner.name << ", length " << length;
        }
    }
}

TEST(JsonScan, SpecialByteAtEveryOffset_EveryScannerFindsTheFirst)
{
    for (const CScanner& scanner : Scanners())
    {
        for (std::size_t length = 1; length <= 160; ++length)
        {
            for (std::size_t at = 0; at < length; ++at)
            {
                for (const Byte special : kSpecial)
                {
                    std::vector<Byte> bytes = OrdinaryRun(length);
                    bytes[at] = special;
                    // A second one later must not be the one reported.
                    if (at + 5 < length)
                        bytes[at + 5] = '"';
                    const Byte* found = scanner.function(bytes.data(), bytes.data() + length);
                    EXPECT_EQ(found - bytes.data(), static_cast<std::ptrdiff_t>(at))
                        << scanner.name << ", length " << length << ", byte 0x" << std::hex
                        << int{special} << std::dec << " at " << at;
                }
            }
        }
    }
}

TEST(JsonScan, StartInsideABlock_ScannersAgreeWithTheReference)
{
    // Strings start anywhere in the text: unaligned starts and short spans.
    std::vector<Byte> bytes = OrdinaryRun(300);
    bytes[97] = '\\';
    bytes[211] = 0x1F;
    for (const CScanner& scanner : Scanners())
    {
        for (std::size_t from = 0; from < bytes.size(); ++from)
        {
            for (const std::size_t to : {from, from + 1, from + 17, from + 64, bytes.size()})
            {
                if (to > bytes.size())
                    continue;
                const Byte* begin = bytes.data() + from;
                const Byte* end = bytes.data() + to;
                EXPECT_EQ(scanner.function(begin, end), FindStringSpecialBytewise(begin, end))
                    << scanner.name << ", [" << from << ", " << to << ")";
            }
        }
    }
}

TEST(JsonScan, StringsReachingTheEndOfTheMapping_StopThereWithTheirErrors)
{
    // A file of whole pages, so that the byte after the text is unmapped: a
    // scanner reading past the end would fault here.
    const std::size_t size = 2 * CMappedFile::GetGranularity();
    struct CCase
    {
        std::string text;
        int status;
    };
    const CCase cases[] = {
        {"[\"" + std::string(size - 2, 'a'), kJsonStringError},            // no closing quote
        {"[\"" + std::string(size - 3, 'a') + "\"", kJsonSyntaxError},     // no closing bracket
        {"[\"" + std::string(size - 4, 'a') + "\"]", kJsonValid},          // just fits
        {"[\"" + std::string(size - 3, 'a') + "\\", kJsonStringError},     // escape cut off
        {"[\"" + std::string(size - 7, 'a') + "\\u00a", kJsonStringError}, // \u cut off
    };
    const CTempDir dir;
    for (const CCase& c : cases)
    {
        ASSERT_EQ(c.text.size(), size) << c.text.substr(c.text.size() - 8);
        const CJsonDocument doc(dir.Write("edge.json", c.text));
        EXPECT_EQ(doc.m_nStatus, c.status) << "ending " << c.text.substr(c.text.size() - 8);
        if (c.status != kJsonValid)
        {
            EXPECT_EQ(doc.GetPosition(), doc.GetTextEnd()) << "ending " << c.text.substr(size - 8);
        }
    }
}

TEST(JsonScan, HasEscapes_TrueExactlyForStringsWithABackslash)
{
    const std::vector<Byte> bytes = Bytes(R"(["plain", "a\"b", "\\", "\u0041", 12, true, ""])");
    const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
    ASSERT_EQ(doc.m_nStatus, kJsonValid);
    const bool expected[] = {false, true, true, true, false, false, false};
    ASSERT_EQ(doc.GetCount(), std::size(expected));
    for (std::size_t i = 0; i < doc.GetCount(); ++i)
        EXPECT_EQ(doc.GetAt(i).HasEscapes(), expected[i]) << doc.GetAt(i).GetText();
    EXPECT_FALSE(doc.HasEscapes());
}

// A row text of 'x', '.' and other bytes, the same for the same arguments.
std::string RowText(std::size_t length, std::uint32_t seed)
{
    static const char kBytes[] = {'x', '.', 'x', 'X', ' ', 'x', 'o', '.'};
    std::string row(length, '.');
    for (std::size_t i = 0; i < length; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        row[i] = kBytes[seed >> 29];
    }
    return row;
}

TEST(PatternReadLongRows, EveryWidth_MarksMirrorsAndCountsLikeTheCellByCellRule)
{
    // Widths around the 16- and 32-byte vectors and around the 255-block
    // counter flushes of both.
    const int widths[] = {1,    15,   16,   17,   31,   32,   33,   63,   64,   65,   100, 4079,
                          4080, 4081, 4095, 4096, 4097, 8159, 8160, 8161, 8192, 8193, 8400};
    for (const bool withBitmap : {false, true})
    {
        for (const int width : widths)
        {
            const int height = 4;
            CPlayfield playfield(width, height, withBitmap);
            // Cells already alive or dying, some where the rows say '.',
            // some past the end of a short row.
            std::uint32_t state = 77;
            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x)
                {
                    state = state * 1664525u + 1013904223u;
                    const std::uint32_t pick = state >> 28;
                    if (pick < 2)
                        playfield.m_current[y][x] = kCellAlive;
                    else if (pick < 4)
                        playfield.m_current[y][x] = static_cast<CellState>(pick * 3);
                }
            }
            std::vector<std::vector<CellState>> cellsBefore;
            std::vector<std::vector<BYTE>> pixelsBefore;
            for (int y = 0; y < height; ++y)
            {
                cellsBefore.emplace_back(playfield.m_current[y], playfield.m_current[y] + width);
                if (withBitmap)
                    pixelsBefore.emplace_back(playfield.m_bitmapRows[y],
                                              playfield.m_bitmapRows[y] + width);
            }

            // A full row, half a row, an empty one, and a full row of live
            // cells (every counter at its largest).
            const std::size_t lengths[] = {static_cast<std::size_t>(width),
                                           static_cast<std::size_t>(width) / 2, 0,
                                           static_cast<std::size_t>(width)};
            std::vector<std::string> rows;
            std::string text = "{\"data\":[";
            for (int y = 0; y < height; ++y)
            {
                rows.push_back(
                    y == 3 ? std::string(lengths[y], 'x')
                           : RowText(lengths[y], static_cast<std::uint32_t>(width * 3 + y)));
                text += (y == 0 ? "\"" : ",\"") + rows.back() + "\"";
            }
            text += "]}";
            const std::vector<Byte> bytes = Bytes(text);
            const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
            ASSERT_EQ(doc.m_nStatus, kJsonValid);
            ReadRows(playfield, doc);

            std::uint32_t population = 0;
            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x)
                {
                    const bool marked =
                        static_cast<std::size_t>(x) < rows[y].size() && rows[y][x] == 'x';
                    const CellState cell = marked ? kCellAlive : cellsBefore[y][x];
                    population += cell == kCellAlive;
                    ASSERT_EQ(playfield.m_current[y][x], cell)
                        << "width " << width << ", bitmap " << withBitmap << ", cell " << x << ","
                        << y;
                    if (withBitmap)
                    {
                        ASSERT_EQ(playfield.m_bitmapRows[y][x],
                                  marked ? BYTE{kCellAlive} : pixelsBefore[y][x])
                            << "width " << width << ", pixel " << x << "," << y;
                    }
                }
            }
            EXPECT_EQ(playfield.m_nPopulation, population) << "width " << width;
            ASSERT_FALSE(playfield.m_history.empty());
            EXPECT_EQ(playfield.m_history.back(), population) << "width " << width;
        }
    }
}

} // namespace
