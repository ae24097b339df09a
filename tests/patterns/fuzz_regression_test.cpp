// The fuzz target's checks over its seeds and over every input that once made
// it fail (fuzz/regressions/), in the ordinary test build.
#include "fuzz/fuzz_json_document.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

// Reads each regular file of a folder whole, hands its bytes to the fuzz entry point and counts
// it. A missing folder and an empty one both give 0, so the caller decides whether that is a
// failure.
std::size_t RunFolder(const std::filesystem::path& folder)
{
    std::size_t inputs = 0;
    if (!std::filesystem::is_directory(folder))
        return 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (!entry.is_regular_file() || entry.path().filename() == "README.md")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                         bytes.size()),
                  0);
        ++inputs;
    }
    return inputs;
}

TEST(FuzzRegression, SeedsAndFoundInputsPassTheFuzzChecks)
{
    const std::filesystem::path fuzz = std::filesystem::path(BRIMORA_SOURCE_DIR) / "fuzz";
    EXPECT_GT(RunFolder(fuzz / "seeds"), 0u);
    // The count is dropped: a regressions folder that is absent or holds only its README is no
    // failure.
    RunFolder(fuzz / "regressions");
}

} // namespace
