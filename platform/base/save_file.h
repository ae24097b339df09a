// A file that replaces its target only when it is complete: the bytes go into
// a new temporary file in the target's folder, and Commit makes them durable
// (fsync) and renames that file over the target in one step. Until then, and
// whenever anything fails, an existing target stays exactly as it was.
//
// The temporary file has no name while it is written where the system allows
// it (O_TMPFILE): a save that is killed leaves nothing behind. Elsewhere, and
// for the moment between naming it and the rename, it has one fixed name per
// target, ".NAME.brimora.tmp" (the middle of a long NAME replaced by a hash,
// so that the name stays within the folder's limit), which the next save of
// the same target removes first.
//
// A replaced file keeps its permission bits and, where the process may set
// them, its owner and group. When the folder is not writable but an existing
// target is, the target is written in place instead: the bytes are held in
// memory until Commit, which reserves the space, overwrites the file and cuts
// it to the new length. A failure from then on may leave it incomplete.
//
// Failures raise CFileException with the cause that fits the system's error,
// the error number as the OS error, the target's path as the file name, and
// m_bExistingFileKept set when a target existed and is still as it was.
#pragma once

#include "platform/base/archive.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

class CSaveFile : public CFile
{
public:
    // How the bytes reach the target.
    enum class EMethod
    {
        unnamedTemporary, // O_TMPFILE, linked and renamed at Commit
        namedTemporary,   // the fixed temporary name, renamed at Commit
        inPlace,          // the folder is not writable: the target itself
    };

    // Creates the temporary file beside `target` (a symbolic link is followed
    // to the file it names). Throws CFileException when it can't be created
    // (and the target can't be written in place), or when an existing target
    // is not a writable regular file. With `allowUnnamed` false the named
    // temporary file is used even where O_TMPFILE works (for tests of that
    // path).
    explicit CSaveFile(const std::filesystem::path& target, bool allowUnnamed = true);
    // Without a successful Commit the temporary file is removed (an in-place
    // target is left as it is).
    ~CSaveFile() override;

    // Writes are gathered and handed to the system in large blocks; errors
    // may therefore surface at a later Write or at Commit.
    void Write(const void* data, std::size_t count) override;
    // The file is write-only: nothing is read.
    std::size_t Read(void* data, std::size_t count) override;

    // Writes what is gathered, syncs the file to disk and puts it in the
    // target's place, which then holds every byte written. Throws
    // CFileException (removing the temporary file) on failure.
    void Commit();
    // Drops everything written; the target stays as it was.
    void Abort() noexcept;

    [[nodiscard]] EMethod GetMethod() const { return m_method; }
    [[nodiscard]] const std::filesystem::path& GetTargetPath() const { return m_target; }
    // The fixed temporary name of this target (whether or not it is in use).
    [[nodiscard]] const std::filesystem::path& GetTempPath() const { return m_temp; }

    // The name of the temporary file of a target called `name` in a folder
    // whose names may have up to `nameMax` bytes: ".NAME.brimora.tmp", or
    // with NAME's end replaced by a hash of the whole name when that is too
    // long.
    [[nodiscard]] static std::string TempNameFor(const std::string& name, std::size_t nameMax);

private:
    bool OpenUnnamed(const std::filesystem::path& folder);
    bool OpenNamed();
    void OpenInPlace(int createError);
    void KeepOwnerAndMode();
    void WriteThrough(const void* data, std::size_t count);
    void CommitInPlace();
    [[noreturn]] void Fail(int error);

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    int m_hFile = -1;
    EMethod m_method = EMethod::namedTemporary;
    bool m_bTempNamed = false; // m_temp names this save's file right now
    bool m_bExisted = false;   // the target existed when the save began
    bool m_bTouched = false;   // an in-place write has begun changing it
    bool m_bCommitted = false;
    unsigned m_nExistingMode = 0;
    unsigned m_nExistingOwner = 0;
    unsigned m_nExistingGroup = 0;
    std::vector<std::byte> m_buffer;
};

// The CFileException cause that describes a system error number.
[[nodiscard]] CFileException::Cause FileExceptionCauseFromErrno(int error);
