// Files that must fail without harm: sizes that would take the machine's
// memory, texts whose tree would, a very long bad line, files that can't be
// read (each with the system's reason) and files cut short while they are
// read.
#include "core/playfield.h"
#include "patterns/json_document.h"
#include "patterns/mapped_file.h"
#include "patterns/pattern_file.h"
#include "platform/base/archive.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The text of a valid pattern of width x height, every cell alive.
std::string FullPattern(int width, int height)
{
    std::string text = "{\"version\":1,\"width\":" + std::to_string(width) +
                       ",\"height\":" + std::to_string(height) + ",\"data\":[";
    const std::string row = "\"" + std::string(static_cast<std::size_t>(width), 'x') + "\"";
    for (int y = 0; y < height; ++y)
    {
        if (y > 0)
            text += ',';
        text += row;
    }
    return text + "]}";
}

// The message ReadPatternSize gives for the sizes, or "" when they pass.
std::string SizeError(const std::string& width, const std::string& height)
{
    const std::string text =
        "{\"version\":1,\"width\":" + width + ",\"height\":" + height + ",\"data\":[]}";
    const std::vector<std::uint8_t> bytes = Bytes(text);
    const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
    EXPECT_EQ(doc.m_nStatus, kJsonValid) << text;
    try
    {
        static_cast<void>(ReadPatternSize(doc));
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return {};
}

TEST(BadPatternFiles, HugeSizes_RefusedBeforeAnythingIsBuilt_NamingTheLimit)
{
    struct CCase
    {
        std::string width;
        std::string height;
        std::string error;
    };
    const CCase cases[] = {
        // The 56-byte file that asked for two billion cells.
        {"2000000000", "1",
         "pattern size 2000000000 x 1 refused: a side may be at most 65535 cells"},
        {"1", "65536", "pattern size 1 x 65536 refused: a side may be at most 65535 cells"},
        {"5001", "5000", "pattern size 5001 x 5000 refused: more than 25000000 cells"},
        {"65535", "382", "pattern size 65535 x 382 refused: more than 25000000 cells"},
        // What the options make, and the largest files that still load.
        {"2500", "2500", ""},
        {"5000", "5000", ""},
        {"65535", "381", ""},
        {"381", "65535", ""},
        {"65535", "1", ""},
        // Negative sizes are the playfield's to refuse, as before.
        {"-1", "2000000000", ""},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(SizeError(c.width, c.height), c.error) << c.width << " x " << c.height;
}

TEST(BadPatternFiles, HugeSize_LoadGivesTheLimitText_NotAnAllocation)
{
    const std::string text = R"({"version":1,"width":2000000000,"height":1,"data":["x"]})";
    ASSERT_EQ(text.size(), 56u);
    const std::vector<std::uint8_t> bytes = Bytes(text);
    const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
    ASSERT_EQ(doc.m_nStatus, kJsonValid);
    EXPECT_THROW(static_cast<void>(BuildPatternPlayfield(doc, true)), std::runtime_error);
}

// A text whose tree would take many times its size is refused as memory
// that ran out; it is generated, 50 MB, and the reader must stop early.
TEST(BadPatternFiles, TreeBeyondTheBudget_IsAMemoryFailure)
{
    constexpr std::size_t kSize = 50u << 20;
    std::string zeros = "[";
    zeros.reserve(kSize + 2);
    while (zeros.size() < kSize)
        zeros += "0,";
    zeros += "0]";
    const std::vector<std::uint8_t> bytes = Bytes(zeros);
    EXPECT_THROW(CJsonDocument(bytes.data(), bytes.data() + bytes.size()), CMemoryException);
}

// Nesting past the bound is a syntax error on the bracket that passes it,
// however the levels are made and however much memory there is.
TEST(BadPatternFiles, NestedPastTheBound_IsAFormatErrorThere)
{
    const std::size_t depth = kJsonMaxDepth;
    std::string arrays(50u << 20, '[');
    std::string objects = "\n";
    while (objects.size() < (20u << 20))
        objects += "{\"a\":";
    std::string mixed = "{\"data\":";
    for (std::size_t i = 1; i < depth; ++i)
        mixed += i % 2 == 0 ? "{\"a\":" : "[";
    mixed += "0";
    struct CCase
    {
        const std::string* text;
        int line;
        std::size_t pos;
    };
    const CCase cases[] = {
        {&arrays, 1, depth + 1},
        {&objects, 2, 5 * depth + 1},
        {&mixed, 0, 0}, // depth reached, not passed: the text ends first
    };
    for (const CCase& c : cases)
    {
        const std::vector<std::uint8_t> bytes = Bytes(*c.text);
        const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
        EXPECT_EQ(doc.m_nStatus, kJsonSyntaxError) << c.text->substr(0, 12);
        int line = -1;
        int pos = -1;
        static_cast<void>(doc.GetErrorPosition(line, pos, 10));
        EXPECT_EQ(line, c.line) << c.text->substr(0, 12);
        EXPECT_EQ(pos, static_cast<int>(c.pos)) << c.text->substr(0, 12);
        EXPECT_EQ(std::string(doc.GetErrorReason()), c.line == 0 ? "" : "nested too deeply")
            << c.text->substr(0, 12);
    }
}

TEST(BadPatternFiles, TreeOfTheLargestPatterns_StaysWithinTheBudget)
{
    // The most rows a pattern can have, and a 2500 x 2500 one.
    for (const auto& [width, height] : {std::pair{1, 65535}, std::pair{2500, 2500}})
    {
        const std::string text = FullPattern(width, height);
        const std::vector<std::uint8_t> bytes = Bytes(text);
        const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
        ASSERT_EQ(doc.m_nStatus, kJsonValid) << width << " x " << height;
        const std::unique_ptr<CPlayfield> playfield = BuildPatternPlayfield(doc, false);
        EXPECT_EQ(playfield->m_nPopulation, width * height);
    }
}

TEST(BadPatternFiles, ErrorOnAVeryLongLine_CopiesOnlyWhatIsAsked)
{
    // One 20 MB line with the error at its end, and one with it at its start.
    const std::string tail = "[" + std::string(20u << 20, ' ') + "x]";
    const std::string head = "[x" + std::string(20u << 20, ' ') + "]";
    struct CCase
    {
        const std::string* text;
        int pos;
    };
    for (const CCase& c : {CCase{&tail, (20 << 20) + 2}, CCase{&head, 2}})
    {
        const std::vector<std::uint8_t> bytes = Bytes(*c.text);
        const CJsonDocument doc(bytes.data(), bytes.data() + bytes.size());
        ASSERT_EQ(doc.m_nStatus, kJsonSyntaxError);
        int line = 0;
        int pos = 0;
        const std::string shown = doc.GetErrorPosition(line, pos, 1001);
        EXPECT_EQ(line, 1);
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(shown, c.text->substr(0, 1001));
        // Without a limit the whole line, as the reader always gave it.
        EXPECT_EQ(doc.GetErrorPosition(line, pos).size(), c.text->size());
    }
}

TEST(BadPatternFiles, Unreadable_FailsWithTheSystemsReason)
{
    const CTempDir dir;
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
    struct CCase
    {
        fs::path path;
        EMappedFileFailure failure;
        std::string text;
    };
    const CCase cases[] = {
        {dir.Path() / "missing.gameoflife", EMappedFileFailure::notFound,
         "the file does not exist"},
        {dir.Path() / "no-folder" / "a.gameoflife", EMappedFileFailure::notFound,
         "the file does not exist"},
        {dir.Write("empty.gameoflife", ""), EMappedFileFailure::empty, "the file is empty"},
        {dir.Path(), EMappedFileFailure::isFolder, "it is a folder, not a file"},
        {dir.Path() / "fifo", EMappedFileFailure::notRegularFile, "it is not a regular file"},
        {"/dev/null", EMappedFileFailure::notRegularFile, "it is not a regular file"},
        {dir.Write("file", "{}") / "below", EMappedFileFailure::notFound,
         "the file does not exist"},
    };
    for (const CCase& c : cases)
    {
        const CJsonDocument doc(c.path);
        EXPECT_EQ(doc.m_nStatus, kJsonNothingRead) << c.path;
        EXPECT_EQ(doc.GetFileFailure(), c.failure) << c.path;
        EXPECT_EQ(doc.GetFileFailureText(), c.text) << c.path;
    }

    // A file that this process may not read.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const fs::path secret = dir.Write("secret.gameoflife", "{}");
    ASSERT_EQ(::chmod(secret.c_str(), 0), 0);
    EXPECT_TRUE(RunUnprivileged(
        [&]
        {
            const CJsonDocument doc(secret);
            return doc.m_nStatus == kJsonNothingRead &&
                   doc.GetFileFailure() == EMappedFileFailure::permissionDenied &&
                   doc.GetFileFailureText() == "permission to read the file was denied";
        }));

    // A readable file says nothing.
    const CJsonDocument good(dir.Write("good.gameoflife", "{}"));
    EXPECT_EQ(good.m_nStatus, kJsonValid);
    EXPECT_EQ(good.GetFileFailure(), EMappedFileFailure::none);
    EXPECT_EQ(good.GetFileFailureText(), "");
}

// The sum of every byte of the view: a read of all of it.
unsigned SumOfView(const CMappedFile& file)
{
    unsigned sum = 0;
    const volatile std::uint8_t* p = file.GetData();
    for (std::uint32_t i = 0; i < file.GetDataLength(); ++i)
        sum += p[i];
    return sum;
}

TEST(BadPatternFiles, TruncatedBetweenMapAndRead_ReadsZerosAndReportsAChange)
{
    const CTempDir dir;
    const std::uint32_t page = CMappedFile::GetGranularity();
    // Cut after mapping: to nothing, to a page boundary (the lost pages fault), and into the
    // middle of a page (no fault: only the size tells).
    for (const std::uint32_t newSize : {0u, page, page + 100})
    {
        const fs::path path = dir.Write("cut.gameoflife", std::string(8 * page, '\x01'));
        CMappedFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Map(8 * page));
        ASSERT_TRUE(file.CheckUnchanged());
        ASSERT_EQ(::truncate(path.c_str(), newSize), 0);
        EXPECT_EQ(SumOfView(file), newSize) << "the lost bytes read as zeros";
        EXPECT_FALSE(file.CheckUnchanged()) << newSize;
        EXPECT_EQ(file.GetFailure(), EMappedFileFailure::changed) << newSize;
        EXPECT_TRUE(file.Close());
    }

    // A document whose file is cut after the parse: the sizes and rows read
    // zeros (here the sizes become 0 x 0 and the rows don't fit), and the
    // document then tells that the file changed.
    const fs::path path = dir.Write("rows.gameoflife", FullPattern(2000, 2000));
    CJsonDocument doc(path);
    ASSERT_EQ(doc.m_nStatus, kJsonValid);
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    EXPECT_THROW(static_cast<void>(BuildPatternPlayfield(doc, false)), std::runtime_error);
    EXPECT_FALSE(doc.CheckFileUnchanged());
    EXPECT_EQ(doc.GetFileFailureText(),
              "the file was changed by another program while it was read");
}

// Another thread cuts the file at a random moment while it is loaded, over
// and over: every load either reads the whole file or reports the change;
// none crashes, none passes off a partial file as whole.
TEST(BadPatternFiles, TruncatedWhileLoading_FailsAsAFileError)
{
    const CTempDir dir;
    const std::string text = FullPattern(2500, 2500);
    std::mt19937 random(12345);
    int changed = 0;
    for (int round = 0; round < 40; ++round)
    {
        const fs::path path = dir.Write("moving.gameoflife", text);
        const std::uint32_t cutAt = static_cast<std::uint32_t>(random() % text.size());
        const int spins = static_cast<int>(random() % 200000);
        std::atomic<bool> go{false};
        std::thread cutter(
            [&]
            {
                while (!go.load())
                {
                }
                // A random moment into the load, without a clock.
                std::atomic<int> counted{0};
                for (int i = 0; i < spins; ++i)
                    counted.fetch_add(1, std::memory_order_relaxed);
                EXPECT_EQ(::truncate(path.c_str(), cutAt), 0);
            });
        bool sawTheCut = false;
        {
            go.store(true);
            CJsonDocument doc(path);
            if (doc.m_nStatus == kJsonValid)
            {
                std::unique_ptr<CPlayfield> playfield;
                try
                {
                    playfield = BuildPatternPlayfield(doc, false);
                }
                catch (const std::runtime_error&)
                {
                }
                // Checked while the file is still open and mapped: whole
                // means read whole before the cut.
                if (doc.CheckFileUnchanged())
                {
                    ASSERT_NE(playfield, nullptr) << "round " << round;
                    EXPECT_EQ(playfield->m_nPopulation, 2500 * 2500) << "round " << round;
                }
                else
                {
                    sawTheCut = true;
                }
            }
            else if (doc.m_nStatus == kJsonNothingRead)
            {
                // Cut during the parse, or to nothing before the open.
                sawTheCut = doc.GetFileFailure() == EMappedFileFailure::changed;
                EXPECT_TRUE(sawTheCut || doc.GetFileFailure() == EMappedFileFailure::empty)
                    << "round " << round;
            }
            // Any other status: cut before the open, and what was left read
            // consistently (a prefix is never valid).
        }
        cutter.join();
        changed += sawTheCut ? 1 : 0;
    }
    // Most cuts land during the load (which takes a few milliseconds).
    EXPECT_GT(changed, 0);
}

} // namespace
