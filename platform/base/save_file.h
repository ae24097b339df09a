// A file that replaces its target only when it is complete: the bytes go into
// a new temporary file in the target's folder, and Commit makes them durable
// (fsync) and renames that file over the target in one step. Until then, and
// whenever anything fails, an existing target stays exactly as it was.
//
// Failures raise CFileException with the cause that fits the system's error,
// the error number as the OS error, and the target's path as the file name.
#pragma once

#include "platform/base/archive.h"

#include <cstddef>
#include <filesystem>
#include <vector>

class CSaveFile : public CFile
{
public:
    // Creates the temporary file beside `target` (a symbolic link is followed
    // to the file it names). Throws CFileException when it can't be created or
    // when an existing target is not writable.
    explicit CSaveFile(const std::filesystem::path& target);
    // Without a successful Commit the temporary file is removed.
    ~CSaveFile() override;

    // Writes are gathered and handed to the system in large blocks; errors
    // may therefore surface at a later Write or at Commit.
    void Write(const void* data, std::size_t count) override;
    // The file is write-only: nothing is read.
    std::size_t Read(void* data, std::size_t count) override;

    // Writes what is gathered, syncs the file to disk and renames it over the
    // target, which then holds every byte written. Throws CFileException (and
    // removes the temporary file, leaving the target as it was) on failure.
    void Commit();
    // Drops everything written; the target stays as it was.
    void Abort() noexcept;

    [[nodiscard]] const std::filesystem::path& GetTargetPath() const { return m_target; }
    [[nodiscard]] const std::filesystem::path& GetTempPath() const { return m_temp; }

private:
    void WriteThrough(const void* data, std::size_t count);
    [[noreturn]] void Fail(int error);

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    int m_hFile = -1;
    bool m_bCommitted = false;
    std::vector<std::byte> m_buffer;
};

// The CFileException cause that describes a system error number.
[[nodiscard]] CFileException::Cause FileExceptionCauseFromErrno(int error);
