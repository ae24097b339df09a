// The read-only mapping under the reader: what can be opened, view lengths in
// whole pages cut to the file size, reuse of a covering view, release.
#include "patterns/mapped_file.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

TEST(MappedFile, Open_RefusesWhatCantBeMappedWhole)
{
    // Five ways for a file to be unfit: no bytes, no entry, a folder, a pipe and a device. The
    // empty one exists and can be read, yet there is nothing in it to map.
    const CTempDir dir;
    // A plain open of a FIFO for reading waits until a writer comes. None comes here, so an Open
    // that did that would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
    const std::filesystem::path paths[] = {
        dir.Write("empty", ""),
        dir.Path() / "missing",
        dir.Path(),
        dir.Path() / "fifo",
        "/dev/null",
    };
    for (const std::filesystem::path& path : paths)
    {
        CMappedFile file;
        EXPECT_FALSE(file.Open(path)) << path;
        EXPECT_FALSE(file.IsOpen()) << path;
        // -1 means that no file is open, so it can't be mistaken for the length of an empty file.
        EXPECT_EQ(file.GetFileSize(), -1) << path;
        EXPECT_FALSE(file.Map(1)) << path;
    }
}

TEST(MappedFile, Open_RefusesAnUnreadableFile)
{
    // The superuser reads a file whatever its mode, so the chmod below would refuse nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions don't bind the superuser";
    const CTempDir dir;
    const std::filesystem::path path = dir.Write("secret", "{}");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    CMappedFile file;
    EXPECT_FALSE(file.Open(path));
}

TEST(MappedFile, Map_ViewIsWholePagesCutToTheFileSize)
{
    const CTempDir dir;
    const std::uint32_t page = CMappedFile::GetGranularity();
    // The last page is partial. With pages of 4096 bytes the size is 12293: a request for 12289
    // rounds up to 16384 and is cut to 12293.
    const std::uint32_t size = 3 * page + 5;
    std::string content(size, 'a');
    content[size - 1] = 'z';
    CMappedFile file;
    ASSERT_TRUE(file.Open(dir.Write("big", content)));
    EXPECT_EQ(file.GetFileSize(), size);

    struct CMapCase
    {
        std::uint32_t length;
        std::uint32_t dataLength;
        std::uint32_t viewLength;
    };
    const CMapCase cases[] = {
        {1, 1, page},
        {page, page, page},
        {page + 1, page + 1, 2 * page},
        {3 * page + 1, 3 * page + 1, size},
        {size, size, size},
        {size + 100, size, size},
    };
    for (const CMapCase& c : cases)
    {
        // A view that already covers the next length would be kept, as after the case of `size`,
        // so each case starts without one. The first pass unmaps when nothing is mapped, which
        // must succeed too.
        ASSERT_TRUE(file.Unmap());
        ASSERT_TRUE(file.Map(c.length)) << "length " << c.length;
        EXPECT_EQ(file.GetDataLength(), c.dataLength) << "length " << c.length;
        EXPECT_EQ(file.GetViewLength(), c.viewLength) << "length " << c.length;
    }
    EXPECT_EQ(file.GetData()[size - 1], 'z');
}

TEST(MappedFile, Map_KeepsAViewThatCoversTheRange)
{
    const CTempDir dir;
    const std::uint32_t page = CMappedFile::GetGranularity();
    CMappedFile file;
    ASSERT_TRUE(file.Open(dir.Write("f", std::string(2 * page, 'b'))));
    ASSERT_TRUE(file.Map(2 * page));
    const std::uint8_t* first = file.GetData();
    // Ten bytes lie within the two pages already mapped: the address and the view length stay, and
    // the data length alone shrinks to 10.
    ASSERT_TRUE(file.Map(10));
    EXPECT_EQ(file.GetData(), first);
    EXPECT_EQ(file.GetDataLength(), 10u);
    EXPECT_EQ(file.GetViewLength(), 2 * page);

    // Length 0 only releases the view.
    EXPECT_TRUE(file.Map(0));
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_EQ(file.GetViewLength(), 0u);
    EXPECT_TRUE(file.IsOpen());
}

TEST(MappedFile, Close_ResetsEverything)
{
    const CTempDir dir;
    CMappedFile file;
    ASSERT_TRUE(file.Open(dir.Write("f", "{}")));
    ASSERT_TRUE(file.Map(2));
    EXPECT_EQ(std::memcmp(file.GetData(), "{}", 2), 0);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_EQ(file.GetFileSize(), -1);
    EXPECT_EQ(file.GetDataLength(), 0u);
    EXPECT_TRUE(file.Close());

    // Open closes what was open before.
    ASSERT_TRUE(file.Open(dir.Write("g", "[1]")));
    ASSERT_TRUE(file.Map(3));
    // There is no Close before this Open. The view of "g" must go with its file, and the size
    // becomes the 4 bytes of "[12]".
    ASSERT_TRUE(file.Open(dir.Write("h", "[12]")));
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_EQ(file.GetFileSize(), 4);
}

} // namespace
