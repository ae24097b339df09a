#include "patterns/mapped_file.h"

#include "platform/base/close_descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Sizes are held in 32 bits: a file must be below 4 GiB to be mapped whole.
constexpr std::int64_t kFileSizeLimit = std::int64_t{1} << 32;

} // namespace

CMappedFile::~CMappedFile()
{
    Close();
}

std::uint32_t CMappedFile::GetGranularity()
{
    static const std::uint32_t granularity = []
    {
        const long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<std::uint32_t>(page) : 4096u;
    }();
    return granularity;
}

bool CMappedFile::Open(const std::filesystem::path& path)
{
    Close();
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    m_hFile = fd;

    struct stat info = {};
    if (::fstat(fd, &info) != 0)
    {
        Close();
        return false;
    }
    m_nFileSize = static_cast<std::int64_t>(info.st_size);
    // What can't be mapped as one read-only view of the whole file fails here,
    // as creating the mapping object would: directories, devices and FIFOs,
    // empty files, and files too large for the 32-bit lengths.
    if (!S_ISREG(info.st_mode) || m_nFileSize <= 0 || m_nFileSize >= kFileSizeLimit)
    {
        Close();
        return false;
    }
    m_bMappable = true;
    return true;
}

bool CMappedFile::Map(std::uint32_t length)
{
    if (length == 0)
        return Unmap();
    if (!m_bMappable)
        return false;
    if (length > m_nFileSize)
        length = static_cast<std::uint32_t>(m_nFileSize);

    const std::uint64_t granularity = GetGranularity();
    std::uint64_t viewLength = (length + granularity - 1) / granularity * granularity;
    if (viewLength > static_cast<std::uint64_t>(m_nFileSize))
        viewLength = static_cast<std::uint64_t>(m_nFileSize);

    if (m_pView == nullptr || m_nViewLength < length)
    {
        Unmap();
        // The reader walks every byte once, front to back: populating the
        // view up front costs far less than a page fault per page.
        void* view = ::mmap(nullptr, static_cast<std::size_t>(viewLength), PROT_READ,
                            MAP_PRIVATE | MAP_POPULATE, m_hFile, 0);
        if (view == MAP_FAILED)
            return false;
        m_pView = view;
        m_nViewLength = static_cast<std::uint32_t>(viewLength);
    }
    m_pData = static_cast<const std::uint8_t*>(m_pView);
    m_nDataLength = length;
    return true;
}

bool CMappedFile::Unmap()
{
    bool ok = true;
    if (m_pView != nullptr)
        ok = ::munmap(m_pView, m_nViewLength) == 0;
    m_pView = nullptr;
    m_pData = nullptr;
    m_nDataLength = 0;
    m_nViewLength = 0;
    return ok;
}

bool CMappedFile::Close()
{
    bool ok = Unmap();
    m_bMappable = false;
    if (m_hFile >= 0)
    {
        ok = CloseDescriptor(m_hFile) && ok;
        m_hFile = -1;
    }
    m_nFileSize = -1;
    m_nDataLength = 0;
    return ok;
}
