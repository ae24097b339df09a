#include "platform/base/save_file.h"

#include "platform/base/close_descriptor.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace
{

constexpr std::size_t kBlockSize = std::size_t{256} * 1024;

std::atomic<unsigned> g_tempCounter{0};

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

CSaveFile::CSaveFile(const std::filesystem::path& target) : m_target(target)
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
    const bool exists = ::stat(m_target.c_str(), &existing) == 0;
    if (exists)
    {
        if (!S_ISREG(existing.st_mode))
            Fail(S_ISDIR(existing.st_mode) ? EISDIR : EACCES);
        if (::access(m_target.c_str(), W_OK) != 0)
            Fail(errno);
    }

    const std::filesystem::path folder = m_target.parent_path();
    // Built by append: GCC 12 misreports `"." + std::string` as overlapping
    // copies (-Wrestrict) in optimised builds.
    std::string base(".");
    base += m_target.filename().string();
    base += '.';
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const std::string name = base + std::to_string(::getpid()) + "-" +
                                 std::to_string(g_tempCounter.fetch_add(1)) + ".tmp";
        m_temp = folder.empty() ? std::filesystem::path(name) : folder / name;
        // 0666 before the umask, as for any newly created file.
        m_hFile = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_hFile >= 0 || errno != EEXIST)
            break;
    }
    if (m_hFile < 0)
    {
        const int error = errno;
        m_temp.clear();
        Fail(error);
    }
    // A replaced file keeps its permissions.
    if (exists)
        ::fchmod(m_hFile, existing.st_mode & 07777);
    m_buffer.reserve(kBlockSize);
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
    if (!m_temp.empty())
    {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
    m_buffer.clear();
}

void CSaveFile::Fail(int error)
{
    Abort();
    AfxThrowFileException(FileExceptionCauseFromErrno(error), error, m_target.string());
}

void CSaveFile::Write(const void* data, std::size_t count)
{
    if (m_hFile < 0)
        AfxThrowFileException(CFileException::genericException, EBADF, m_target.string());
    const auto* bytes = static_cast<const std::byte*>(data);
    if (m_buffer.size() + count > kBlockSize)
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

void CSaveFile::Commit()
{
    if (m_hFile < 0 || m_bCommitted)
        AfxThrowFileException(CFileException::genericException, EBADF, m_target.string());
    WriteThrough(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    // The data must be on disk before the name points to it, or a crash right
    // after the rename could leave an empty file where the old one was.
    if (::fsync(m_hFile) != 0)
        Fail(errno);
    const int fd = m_hFile;
    m_hFile = -1;
    if (!CloseDescriptor(fd))
        Fail(errno);
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
        Fail(errno);
    m_temp.clear();
    m_bCommitted = true;

    // Make the rename itself durable; the file is already complete, so a
    // failure here is not a failed save.
    const std::filesystem::path folder = m_target.parent_path();
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        CloseDescriptor(dir);
    }
}
