// Saves that are killed, long file names, folders that can't be written and
// what a replaced file keeps: the save file leaves a complete target (old or
// new) and, after the next save, nothing else.
#include "platform/base/save_file.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

using EMethod = CSaveFile::EMethod;

std::vector<std::string> NamesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

void Save(const fs::path& target, const std::string& content, bool allowUnnamed = true)
{
    CSaveFile file(target, allowUnnamed);
    file.Write(content.data(), content.size());
    file.Commit();
}

TEST(SaveFileRobust, TempName_FitsTheLimitAndIsFixedPerTarget)
{
    EXPECT_EQ(CSaveFile::TempNameFor("glider.gameoflife", 255), ".glider.gameoflife.brimora.tmp");
    const std::string e = "\xc3\xa9"; // a two-byte character
    std::string accented;
    while (accented.size() < 250)
        accented += e;
    for (const std::size_t length : {241u, 242u, 250u, 255u})
    {
        const std::string a = std::string(length - 11, 'a') + ".gameoflife";
        const std::string b = std::string(length - 11, 'a') + ".gameoflifx";
        const std::string tempA = CSaveFile::TempNameFor(a, 255);
        EXPECT_LE(tempA.size(), 255u) << length;
        EXPECT_EQ(tempA, CSaveFile::TempNameFor(a, 255)) << length;
        EXPECT_NE(tempA, CSaveFile::TempNameFor(b, 255)) << length;
        EXPECT_EQ(tempA.rfind(".brimora.tmp"), tempA.size() - 12) << length;
    }
    // A long name of two-byte characters is cut between characters.
    const std::string temp = CSaveFile::TempNameFor(accented, 255);
    EXPECT_LE(temp.size(), 255u);
    EXPECT_EQ(temp.substr(1, temp.find('~') - 1).size() % 2, 0u);
    // A folder with a shorter limit gets shorter names.
    EXPECT_LE(CSaveFile::TempNameFor(std::string(140, 'n'), 143).size(), 143u);
}

TEST(SaveFileRobust, LongNames_UpTo255Bytes_SaveAndReplace)
{
    const CTempDir dir;
    std::string accented;
    while (accented.size() + 2 <= 255 - 11)
        accented += "\xc3\xa9";
    const std::string names[] = {
        std::string(241 - 11, 'a') + ".gameoflife",
        std::string(250 - 11, 'b') + ".gameoflife",
        std::string(255 - 11, 'c') + ".gameoflife",
        accented + ".gameoflife",
    };
    for (const bool allowUnnamed : {true, false})
    {
        for (const std::string& name : names)
        {
            const fs::path target = dir.Path() / name;
            Save(target, "first", allowUnnamed);
            Save(target, "second", allowUnnamed);
            EXPECT_EQ(ReadWholeFile(target), "second") << name.size();
            EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{name}) << name.size();
            fs::remove(target);
        }
    }
}

TEST(SaveFileRobust, LeftoverOfAKilledSave_IsRemovedByTheNextSave)
{
    const CTempDir dir;
    const fs::path target = dir.Write("a.gameoflife", "old");
    const fs::path leftover = dir.Write(CSaveFile::TempNameFor("a.gameoflife", 255), "half");
    for (const bool allowUnnamed : {true, false})
    {
        CSaveFile file(target, allowUnnamed);
        EXPECT_EQ(file.GetTempPath(), leftover);
        EXPECT_EQ(file.GetMethod(),
                  allowUnnamed ? EMethod::unnamedTemporary : EMethod::namedTemporary);
        file.Write("new", 3);
        file.Commit();
        EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"a.gameoflife"});
        dir.Write(leftover.filename().string(), "half");
    }
}

// A child saves one of two large contents again and again and is killed at
// a random moment; the target is then always one of them whole, and after
// one more save the folder holds the target alone.
TEST(SaveFileRobust, KilledMidway_LeavesAWholeTargetAndNothingAfterTheNextSave)
{
    const std::string contents[] = {std::string(6u << 20, 'A'), std::string(5u << 20, 'B')};
    std::mt19937 random(2024);
    for (const bool allowUnnamed : {true, false})
    {
        const CTempDir dir;
        const fs::path target = dir.Path() / "big.gameoflife";
        int leftovers = 0; // rounds that left a temporary file behind
        for (int round = 0; round < 25; ++round)
        {
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0)
            {
                ::close(ready[0]);
                for (unsigned i = 0;; ++i)
                {
                    const std::string& content = contents[i % 2];
                    CSaveFile file(target, allowUnnamed);
                    if (i == 0 && ::write(ready[1], "r", 1) != 1)
                        ::_exit(3);
                    // Small writes, so that the kill can land between them.
                    for (std::size_t at = 0; at < content.size(); at += 65536)
                        file.Write(content.data() + at, 65536);
                    file.Commit();
                }
            }
            ::close(ready[1]);
            char byte = 0;
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
            ::close(ready[0]);
            // A random moment into the saves, without a clock.
            std::atomic<unsigned> counted{0};
            const unsigned spins = random() % 3000000;
            for (unsigned i = 0; i < spins; ++i)
                counted.fetch_add(1, std::memory_order_relaxed);
            ::kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status));

            for (const std::string& name : NamesIn(dir.Path()))
                leftovers += name != "big.gameoflife" ? 1 : 0;
            std::error_code ec;
            if (fs::exists(target, ec))
            {
                const std::string now = ReadWholeFile(target);
                EXPECT_TRUE(now == contents[0] || now == contents[1])
                    << "round " << round << ": " << now.size() << " bytes";
            }
        }
        RecordProperty(allowUnnamed ? "leftovers_unnamed" : "leftovers_named", leftovers);
        Save(target, "after", allowUnnamed);
        EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"big.gameoflife"})
            << (allowUnnamed ? "unnamed" : "named");
    }
}

TEST(SaveFileRobust, ReplacedFile_KeepsItsOwnerGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may give a file to another user";
    const CTempDir dir;
    const fs::path target = dir.Write("theirs.gameoflife", "x");
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    for (const bool allowUnnamed : {true, false})
    {
        Save(target, "y", allowUnnamed);
        struct stat info = {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_gid, 65534u);
        EXPECT_EQ(info.st_mode & 07777, 0604u);
        EXPECT_EQ(ReadWholeFile(target), "y");
    }
}

// A folder the process may not write to, with a file in it that it may.
class CLockedFolder
{
public:
    CLockedFolder()
    {
        m_target = m_dir.Write("open.gameoflife", "the old content, longer than the new");
        // The folder is the superuser's, the file anyone's: for the
        // unprivileged child that runs the saves, only the file is writable.
        ::chmod(m_target.c_str(), 0666);
        ::chmod(m_dir.Path().c_str(), ::geteuid() == 0 ? 0755 : 0555);
    }
    ~CLockedFolder() { ::chmod(m_dir.Path().c_str(), 0700); }
    CLockedFolder(const CLockedFolder&) = delete;
    CLockedFolder& operator=(const CLockedFolder&) = delete;

    [[nodiscard]] const fs::path& Folder() const { return m_dir.Path(); }
    [[nodiscard]] const fs::path& Target() const { return m_target; }

private:
    CTempDir m_dir;
    fs::path m_target;
};

TEST(SaveFileRobust, FolderNotWritable_WritesAnExistingFileInPlace)
{
    const CLockedFolder folder;
    EXPECT_TRUE(RunUnprivileged(
        [&]
        {
            CSaveFile file(folder.Target());
            if (file.GetMethod() != EMethod::inPlace)
                return false;
            file.Write("new", 3);
            file.Commit();
            return ReadWholeFile(folder.Target()) == "new";
        }));
    EXPECT_EQ(ReadWholeFile(folder.Target()), "new");
    EXPECT_EQ(NamesIn(folder.Folder()), std::vector<std::string>{"open.gameoflife"});
    struct stat info = {};
    ASSERT_EQ(::stat(folder.Target().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u);

    // Without a commit the file stays as it was.
    EXPECT_TRUE(RunUnprivileged(
        [&]
        {
            CSaveFile file(folder.Target());
            file.Write("dropped", 7);
            return true;
        }));
    EXPECT_EQ(ReadWholeFile(folder.Target()), "new");
}

TEST(SaveFileRobust, Failures_SayWhetherAnExistingFileWasKept)
{
    const CTempDir dir;
    // A new file in a missing folder: there was nothing to keep.
    try
    {
        Save(dir.Path() / "missing" / "new.gameoflife", "x");
        ADD_FAILURE() << "saved into a missing folder";
    }
    catch (const CFileException& e)
    {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_FALSE(e.m_bExistingFileKept);
    }

    // A new file in a folder that refuses it.
    const CLockedFolder folder;
    EXPECT_TRUE(RunUnprivileged(
        [&]
        {
            try
            {
                Save(folder.Folder() / "new.gameoflife", "x");
            }
            catch (const CFileException& e)
            {
                return e.m_cause == CFileException::accessDenied && !e.m_bExistingFileKept;
            }
            return false;
        }));

    // The system refuses the bytes (a file size limit stands for a full
    // disk): a file replaced through a temporary one is kept; one written in
    // place is kept exactly when the failure says so.
    const CTempDir open;
    ::chmod(open.Path().c_str(), 0777);
    const fs::path replaced = open.Write("replaced.gameoflife", "old");
    ::chmod(replaced.c_str(), 0666);
    const auto failedSaveKeptOnlyWhatItSays = [](const fs::path& path, bool inPlace)
    {
        rlimit limited = {4096, 4096};
        ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limited);
        try
        {
            CSaveFile file(path);
            if ((file.GetMethod() == EMethod::inPlace) != inPlace)
                return false;
            const std::string block(100000, 'n');
            file.Write(block.data(), block.size());
            file.Commit();
        }
        catch (const CFileException& e)
        {
            const bool unchanged = ReadWholeFile(path) == "old";
            return e.m_cause == CFileException::diskFull && (inPlace || e.m_bExistingFileKept) &&
                   (!e.m_bExistingFileKept || unchanged);
        }
        return false;
    };
    EXPECT_TRUE(RunUnprivileged([&] { return failedSaveKeptOnlyWhatItSays(replaced, false); }));
    {
        const CLockedFolder locked;
        const std::string old = "old";
        ::chmod(locked.Folder().c_str(), 0777);
        std::ofstream(locked.Target(), std::ios::trunc) << old;
        ::chmod(locked.Folder().c_str(), ::geteuid() == 0 ? 0755 : 0555);
        EXPECT_TRUE(
            RunUnprivileged([&] { return failedSaveKeptOnlyWhatItSays(locked.Target(), true); }));
    }
}

} // namespace
