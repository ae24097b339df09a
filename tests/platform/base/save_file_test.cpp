// The save file: the target is replaced only by a complete file, and a failed
// save leaves an existing file as it was and says why.
#include "platform/base/save_file.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{

namespace fs = std::filesystem;

// Counts the direct entries of the folder without descending into subfolders. The tests compare it
// with 1, so a temporary file left beside the target shows up as 2.
std::size_t FilesIn(const fs::path& dir)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
        ++n;
    return n;
}

TEST(SaveFile, Commit_ReplacesTheTargetWithEveryByteWritten)
{
    const CTempDir dir;
    const fs::path target = dir.Write("a.gameoflife", "old content that is longer");
    std::string expected;
    {
        // The pieces "0," to "4999," come to 23890 bytes in writes of two to five bytes each, so
        // the content is put together from many small calls and a lost or reordered piece changes
        // the result.
        CSaveFile file(target);
        for (int i = 0; i < 5000; ++i)
        {
            const std::string piece = std::to_string(i) + ",";
            file.Write(piece.data(), piece.size());
            expected += piece;
        }
        // Until the commit the old file is untouched.
        EXPECT_EQ(ReadWholeFile(target), "old content that is longer");
        file.Commit();
    }
    EXPECT_EQ(ReadWholeFile(target), expected);
    EXPECT_EQ(FilesIn(dir.Path()), 1u) << "the temporary file is gone";
}

TEST(SaveFile, Commit_CreatesAMissingTarget)
{
    const CTempDir dir;
    const fs::path target = dir.Path() / "new.gameoflife";
    CSaveFile file(target);
    file.Write("{}", 2);
    file.Commit();
    EXPECT_EQ(ReadWholeFile(target), "{}");
}

TEST(SaveFile, NoCommit_LeavesTheTargetAsItWas)
{
    const CTempDir dir;
    const fs::path target = dir.Write("a.gameoflife", "keep me");
    {
        // The inner scope destroys the object without a commit, so the checks below see the folder
        // after its destructor has run.
        CSaveFile file(target);
        file.Write("half a fi", 9);
    }
    EXPECT_EQ(ReadWholeFile(target), "keep me");
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(SaveFile, WriteFailure_ReportsAndLeavesTheTargetAsItWas)
{
    const CTempDir dir;
    const std::string original(10000, 'o');
    const fs::path target = dir.Write("a.gameoflife", original);

    // A file size limit makes the system refuse the bytes, as a full disk would.
    rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write past the
    // limit fails with an error that the save file can turn into an exception.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again after the test.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    bool thrown = false;
    try
    {
        // The object lives inside the try block, so unwinding destroys it before the folder is
        // counted. Which of the three writes or the commit throws does not matter here.
        CSaveFile file(target);
        const std::string block(100000, 'n');
        file.Write(block.data(), block.size());
        file.Write(block.data(), block.size());
        file.Write(block.data(), block.size());
        file.Commit();
    }
    catch (const CFileException& e)
    {
        thrown = true;
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
        EXPECT_EQ(e.m_strFileName, target.string());
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler belong to the whole process, so both are put back before the remaining
    // checks.
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(thrown);
    EXPECT_EQ(ReadWholeFile(target), original);
    EXPECT_EQ(FilesIn(dir.Path()), 1u) << "the temporary file is removed";
}

TEST(SaveFile, Creation_FailsWithTheCauseAndTheTargetsName)
{
    const CTempDir dir;
    struct CCase
    {
        fs::path target;
        CFileException::Cause cause;
    };
    // The second case names an existing folder as the target and expects accessDenied.
    const CCase cases[] = {
        {dir.Path() / "missing-folder" / "a.gameoflife", CFileException::fileNotFound},
        {dir.Path(), CFileException::accessDenied},
    };
    for (const CCase& c : cases)
    {
        try
        {
            CSaveFile file(c.target);
            ADD_FAILURE() << "no exception for " << c.target;
        }
        catch (const CFileException& e)
        {
            EXPECT_EQ(e.m_cause, c.cause) << c.target;
            EXPECT_EQ(e.m_strFileName, c.target.string());
        }
    }
}

TEST(SaveFile, ReplacedFile_KeepsItsPermissions)
{
    const CTempDir dir;
    const fs::path target = dir.Write("a.gameoflife", "x");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    CSaveFile file(target);
    file.Write("y", 1);
    file.Commit();
    struct stat info = {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(SaveFile, SymbolicLink_ReplacesTheFileItNames)
{
    const CTempDir dir;
    const fs::path real = dir.Write("real.gameoflife", "old");
    const fs::path link = dir.Path() / "link.gameoflife";
    fs::create_symlink(real, link);
    CSaveFile file(link);
    file.Write("new", 3);
    file.Commit();
    // is_symlink looks at the link itself. A save that renamed its file over the link would leave
    // a regular file here and the old content in the real one.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(real), "new");
}

} // namespace
