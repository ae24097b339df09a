#include "platform/base/save_file.h"

#include "platform/base/close_descriptor.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace
{

constexpr std::size_t kBlockSize = std::size_t{256} * 1024;

// Ends every temporary name: distinct enough that removing a file of that
// name can only remove one of ours.
constexpr const char* kTempSuffix = ".brimora.tmp";

// The folder refuses new files: a target that exists may still be writable.
bool IsFolderNotWritable(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// FNV-1a: a hash that is the same in every run and on every system.
std::uint64_t StableHash(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text)
    {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

CFileException::Cause FileExceptionCauseFromErrno(int error)
{
    switch (error)
    {
    case ENOENT:
        return CFileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return CFileException::badPath;
    case EMFILE:
    case ENFILE:
        return CFileException::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
        return CFileException::accessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return CFileException::diskFull;
    case EIO:
        return CFileException::hardIO;
    default:
        return CFileException::genericException;
    }
}

std::string CSaveFile::TempNameFor(const std::string& name, std::size_t nameMax)
{
    const std::size_t suffix = std::strlen(kTempSuffix);
    std::size_t keep = name.size();
    bool hashed = false;
    if (1 + keep + suffix > nameMax)
    {
        // ".", the start of the name, "~", 16 hex digits of the hash, the
        // suffix. The name is longer than what is kept; a UTF-8 character is
        // not split.
        const std::size_t fixed = 2 + 16 + suffix;
        keep = nameMax > fixed ? nameMax - fixed : 0;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
        hashed = true;
    }
    // Built with single characters and spans: GCC 12 misreports string
    // concatenation here as overlapping copies (-Wrestrict).
    std::string temp(1, '.');
    temp.append(name.data(), keep);
    if (hashed)
    {
        char hash[18];
        std::snprintf(hash, sizeof hash, "~%016llx",
                      static_cast<unsigned long long>(StableHash(name)));
        temp.append(hash, 17);
    }
    temp.append(kTempSuffix, suffix);
    return temp;
}

CSaveFile::CSaveFile(const std::filesystem::path& target, bool allowUnnamed) : m_target(target)
{
    std::error_code ec;
    // A link is replaced by writing to what it names, as an in-place write would.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(m_target, ec)))
    {
        const std::filesystem::path resolved = std::filesystem::canonical(m_target, ec);
        if (!ec)
            m_target = resolved;
    }

    struct stat existing = {};
    m_bExisted = ::stat(m_target.c_str(), &existing) == 0;
    if (m_bExisted)
    {
        if (!S_ISREG(existing.st_mode))
            Fail(S_ISDIR(existing.st_mode) ? EISDIR : EACCES);
        if (::access(m_target.c_str(), W_OK) != 0)
            Fail(errno);
        m_nExistingMode = existing.st_mode & 07777;
        m_nExistingOwner = existing.st_uid;
        m_nExistingGroup = existing.st_gid;
    }

    const std::filesystem::path folder = m_target.parent_path();
    const char* folderName = folder.empty() ? "." : folder.c_str();
    const long nameMax = ::pathconf(folderName, _PC_NAME_MAX);
    const std::string tempName = TempNameFor(m_target.filename().string(),
                                             nameMax > 0 ? static_cast<std::size_t>(nameMax) : 255);
    m_temp = folder.empty() ? std::filesystem::path(tempName) : folder / tempName;
    // What a save of this target that was killed left behind.
    ::unlink(m_temp.c_str());

    if (!(allowUnnamed && OpenUnnamed(folder)))
        OpenNamed();
    if (m_method != EMethod::inPlace && m_bExisted)
        KeepOwnerAndMode();
    m_buffer.reserve(kBlockSize);
}

bool CSaveFile::OpenUnnamed(const std::filesystem::path& folder)
{
    // Commit names the file through /proc; without it the named file is used.
    if (::access("/proc/self/fd", X_OK) != 0)
        return false;
    // 0666 before the umask, as for any newly created file.
    m_hFile = ::open(folder.empty() ? "." : folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    if (m_hFile >= 0)
    {
        m_method = EMethod::unnamedTemporary;
        return true;
    }
    if (IsFolderNotWritable(errno))
    {
        OpenInPlace(errno);
        return true;
    }
    // The file system (or the kernel) has no unnamed files.
    return false;
}

bool CSaveFile::OpenNamed()
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        m_hFile = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_hFile >= 0)
        {
            m_method = EMethod::namedTemporary;
            m_bTempNamed = true;
            return true;
        }
        if (errno != EEXIST)
            break;
        // Made since the clean-up above by another save of the same target.
        ::unlink(m_temp.c_str());
    }
    if (IsFolderNotWritable(errno))
    {
        OpenInPlace(errno);
        return true;
    }
    Fail(errno);
}

void CSaveFile::OpenInPlace(int createError)
{
    if (!m_bExisted)
        Fail(createError);
    m_hFile = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (m_hFile < 0)
        Fail(errno);
    m_method = EMethod::inPlace;
}

void CSaveFile::KeepOwnerAndMode()
{
    // The owner first: changing it may clear the set-user-ID bits that the
    // mode then restores. Only a privileged process may give a file away; any
    // process may give it one of its own groups.
    const bool owned = ::fchown(m_hFile, m_nExistingOwner, m_nExistingGroup) == 0 ||
                       ::fchown(m_hFile, static_cast<uid_t>(-1), m_nExistingGroup) == 0;
    static_cast<void>(owned); // else the new file stays this process's own
    ::fchmod(m_hFile, m_nExistingMode);
}

CSaveFile::~CSaveFile()
{
    if (!m_bCommitted)
        Abort();
}

void CSaveFile::Abort() noexcept
{
    if (m_hFile >= 0)
    {
        CloseDescriptor(m_hFile);
        m_hFile = -1;
    }
    if (m_bTempNamed)
    {
        ::unlink(m_temp.c_str());
        m_bTempNamed = false;
    }
    m_buffer.clear();
}

void CSaveFile::Fail(int error)
{
    Abort();
    CFileException e(FileExceptionCauseFromErrno(error), error, m_target.string());
    e.m_bExistingFileKept = m_bExisted && !m_bTouched;
    throw e;
}

void CSaveFile::Write(const void* data, std::size_t count)
{
    if (m_hFile < 0)
        AfxThrowFileException(CFileException::genericException, EBADF, m_target.string());
    const auto* bytes = static_cast<const std::byte*>(data);
    // In place, nothing reaches the file before Commit.
    if (m_method != EMethod::inPlace && m_buffer.size() + count > kBlockSize)
    {
        WriteThrough(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        if (count >= kBlockSize)
        {
            WriteThrough(bytes, count);
            return;
        }
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + count);
}

std::size_t CSaveFile::Read(void* /*data*/, std::size_t /*count*/)
{
    return 0;
}

void CSaveFile::WriteThrough(const void* data, std::size_t count)
{
    const auto* p = static_cast<const char*>(data);
    while (count > 0)
    {
        const ssize_t n = ::write(m_hFile, p, count);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        if (n == 0)
            Fail(ENOSPC);
        p += n;
        count -= static_cast<std::size_t>(n);
    }
}

void CSaveFile::CommitInPlace()
{
    const auto length = static_cast<off_t>(m_buffer.size());
    // Space is claimed before the first byte changes, so that a full disk
    // fails the save while the file is still whole.
    if (length > 0 && ::fallocate(m_hFile, FALLOC_FL_KEEP_SIZE, 0, length) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        Fail(errno);
    m_bTouched = true;
    WriteThrough(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    if (::ftruncate(m_hFile, length) != 0 || ::fsync(m_hFile) != 0)
        Fail(errno);
    const int fd = m_hFile;
    m_hFile = -1;
    if (!CloseDescriptor(fd))
        Fail(errno);
    m_bCommitted = true;
}

void CSaveFile::Commit()
{
    if (m_hFile < 0 || m_bCommitted)
        AfxThrowFileException(CFileException::genericException, EBADF, m_target.string());
    if (m_method == EMethod::inPlace)
    {
        CommitInPlace();
        return;
    }
    WriteThrough(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    // The data must be on disk before a name points to it, or a crash right
    // after the rename could leave an empty file where the old one was.
    if (::fsync(m_hFile) != 0)
        Fail(errno);

    bool placed = false;
    if (m_method == EMethod::unnamedTemporary)
    {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_hFile);
        // A new target gets the file's name at once; an existing one is
        // replaced through the temporary name, since a link never replaces.
        placed = !m_bExisted &&
                 ::linkat(AT_FDCWD, self, AT_FDCWD, m_target.c_str(), AT_SYMLINK_FOLLOW) == 0;
        if (!placed)
        {
            int linked = ::linkat(AT_FDCWD, self, AT_FDCWD, m_temp.c_str(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno == EEXIST)
            {
                ::unlink(m_temp.c_str());
                linked = ::linkat(AT_FDCWD, self, AT_FDCWD, m_temp.c_str(), AT_SYMLINK_FOLLOW);
            }
            if (linked != 0)
                Fail(errno);
            m_bTempNamed = true;
        }
    }
    const int fd = m_hFile;
    m_hFile = -1;
    if (!CloseDescriptor(fd))
        Fail(errno);
    if (!placed && ::rename(m_temp.c_str(), m_target.c_str()) != 0)
        Fail(errno);
    m_bTempNamed = false;
    m_bCommitted = true;

    // Make the new name durable; the file is already complete, so a failure
    // here is not a failed save.
    const std::filesystem::path folder = m_target.parent_path();
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        CloseDescriptor(dir);
    }
}
