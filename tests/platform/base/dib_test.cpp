// The plain-memory DIB section behind the playfield's mirror.
#include "platform/base/dib.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace
{

// Header fields that MakeInfo serialises. The defaults describe a picture the tests expect
// CreateDIBSection to accept, so a test overrides just the field it wants refused.
struct Header
{
    std::int32_t size = 40;
    std::int32_t width = 5;
    std::int32_t height = 3;
    std::int32_t planes = 1;
    std::int32_t bitCount = 8;
    std::int32_t compression = 0;
};

// Fills the header byte by byte at fixed offsets instead of through a struct, so padding and host
// byte order play no part. Bytes not written stay zero, which leaves the other palette entries
// black.
std::array<BYTE, kBitmapInfoSize> MakeInfo(const Header& h)
{
    std::array<BYTE, kBitmapInfoSize> info{};
    auto put = [&](int offset, std::uint32_t value, int bytes)
    {
        // Lowest byte first: a width of -5 arrives as 0xFFFFFFFB and is stored as FB FF FF FF.
        for (int i = 0; i < bytes; ++i)
            info[offset + i] = static_cast<BYTE>(value >> (8 * i));
    };
    put(0, static_cast<std::uint32_t>(h.size), 4);
    put(4, static_cast<std::uint32_t>(h.width), 4);
    put(8, static_cast<std::uint32_t>(h.height), 4);
    // Planes and bit count are two bytes each, sharing the four bytes from offset 12.
    put(12, static_cast<std::uint32_t>(h.planes), 2);
    put(14, static_cast<std::uint32_t>(h.bitCount), 2);
    put(16, static_cast<std::uint32_t>(h.compression), 4);
    // Palette entry 1: blue 10, green 20, red 30, reserved 99 (ignored).
    info[44] = 10;
    info[45] = 20;
    info[46] = 30;
    info[47] = 99;
    return info;
}

TEST(DibSectionTest, EightBitBottomUpHeader_GivesZeroedPixelsAndThePalette)
{
    const auto info = MakeInfo({});
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, info.data(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(bits, dib->Bits());
    EXPECT_EQ(dib->Width(), 5);
    EXPECT_EQ(dib->Height(), 3);
    // Rows are padded to a multiple of four bytes, so 5 one-byte pixels take 8.
    EXPECT_EQ(dib->Stride(), 8);
    // Covers the padding too: 3 rows of 8 bytes, 24 in all.
    for (int i = 0; i < 8 * 3; ++i)
        EXPECT_EQ(dib->Bits()[i], 0) << "byte " << i;
    EXPECT_EQ(dib->PaletteArgb(0), 0xFF000000u);
    // 30, 20, 10 are 0x1E, 0x14, 0x0A. Alpha is 0xFF whatever the reserved byte holds, here 99.
    EXPECT_EQ(dib->PaletteArgb(1), 0xFF1E140Au);
    EXPECT_EQ(dib->Palette()[1], 0xFF1E140Au);
    EXPECT_TRUE(DeleteObject(dib));
}

TEST(DibSectionTest, HeadersItCannotRepresent_GiveNoBitmap)
{
    struct Case
    {
        std::string what;
        Header header;
    };
    // Each row differs from the accepted header in one field, so a refusal can only come from that
    // field.
    const Case cases[] = {
        {"header size 124", {124, 5, 3, 1, 8, 0}}, {"width 0", {40, 0, 3, 1, 8, 0}},
        {"negative width", {40, -5, 3, 1, 8, 0}},  {"top-down", {40, 5, -3, 1, 8, 0}},
        {"height 0", {40, 5, 0, 1, 8, 0}},         {"two planes", {40, 5, 3, 2, 8, 0}},
        {"24 bits", {40, 5, 3, 1, 24, 0}},         {"run-length", {40, 5, 3, 1, 8, 1}},
    };
    const int liveBefore = CountLiveDibSectionsForTesting();
    for (const Case& c : cases)
    {
        const auto info = MakeInfo(c.header);
        // Starts non-null, so the check below proves that the failed call cleared it.
        void* bits = &bits;
        EXPECT_EQ(CreateDIBSection(nullptr, info.data(), DIB_RGB_COLORS, &bits, nullptr, 0),
                  nullptr)
            << c.what;
        EXPECT_EQ(bits, nullptr) << c.what;
    }
    // Compared with the count taken before the loop, so sections alive elsewhere do not matter; a
    // refused call must leave none behind.
    EXPECT_EQ(CountLiveDibSectionsForTesting(), liveBefore);
}

TEST(DibSectionTest, ArgumentsThatMustBeNull_GiveNoBitmapOtherwise)
{
    const auto info = MakeInfo({});
    // Only its address is used, as a non-null pointer.
    int dummy = 0;
    void* bits = nullptr;
    EXPECT_EQ(CreateDIBSection(&dummy, info.data(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, info.data(), DIB_RGB_COLORS, &bits, &dummy, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, info.data(), DIB_RGB_COLORS, &bits, nullptr, 4), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, info.data(), 1, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, info.data(), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

TEST(DibSectionTest, FailNext_FailsThatManyCallsThenRecovers)
{
    const auto info = MakeInfo({});
    void* bits = nullptr;
    // The two failures must be used up here, or a leftover one would fail a later creation in the
    // same process.
    FailNextDibSectionsForTesting(2);
    EXPECT_EQ(CreateDIBSection(nullptr, info.data(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, info.data(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    HBITMAP dib = CreateDIBSection(nullptr, info.data(), DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_NE(dib, nullptr);
    EXPECT_TRUE(DeleteObject(dib));
}

TEST(DibSectionTest, DeleteObject_NullHandle_ReturnsFalse)
{
    EXPECT_FALSE(DeleteObject(nullptr));
}

} // namespace
