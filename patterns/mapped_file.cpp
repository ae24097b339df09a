#include "patterns/mapped_file.h"

#include "platform/base/close_descriptor.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Sizes are held in 32 bits: a file must be below 4 GiB to be mapped whole.
constexpr std::int64_t kFileSizeLimit = std::int64_t{1} << 32;

// The bytes of a view read in at once when it is made.
constexpr std::uint64_t kReadAtOnceBytes = std::uint64_t{16} << 20;

// The views that the SIGBUS handler may repair. A slot is taken by setting its
// begin (from 0) and then its end, and given back in the opposite order, so
// the handler, which only reads them, never matches a half-made entry. More
// views than slots at once go unguarded; the program maps one at a time.
struct CGuardedView
{
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> lost{false};
};
constexpr int kGuardSlots = 32;
CGuardedView g_guarded[kGuardSlots];
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the signal handler reads these");

struct sigaction g_previousBusHandler = {};
std::uintptr_t g_pageSize = 4096;

// A read of a guarded view met a page that the file no longer has. The rest of
// the view from that page on becomes zero pages (mmap is a plain system call,
// safe here), the slot remembers it, and returning repeats the read, which
// now sees zeros. Any other fault is handed to the handler installed before.
void OnBusError(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (CGuardedView& view : g_guarded)
    {
        const std::uintptr_t begin = view.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = view.end.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= end)
            continue;
        const std::uintptr_t page = address & ~(g_pageSize - 1);
        void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED)
            break;
        view.lost.store(true, std::memory_order_release);
        errno = savedErrno;
        return;
    }
    errno = savedErrno;
    if ((g_previousBusHandler.sa_flags & SA_SIGINFO) != 0)
    {
        g_previousBusHandler.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previousBusHandler.sa_handler != SIG_DFL && g_previousBusHandler.sa_handler != SIG_IGN)
    {
        g_previousBusHandler.sa_handler(signal);
        return;
    }
    // The default action: returning repeats the faulting read, which now
    // ends the process as it would have without this handler.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
}

void InstallBusHandler()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       g_pageSize = CMappedFile::GetGranularity();
                       struct sigaction action = {};
                       action.sa_sigaction = OnBusError;
                       action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
                       ::sigemptyset(&action.sa_mask);
                       ::sigaction(SIGBUS, &action, &g_previousBusHandler);
                   });
}

// A slot for the view [begin, begin + length), or -1 when all are taken.
int GuardView(const void* begin, std::size_t length)
{
    InstallBusHandler();
    const auto address = reinterpret_cast<std::uintptr_t>(begin);
    for (int i = 0; i < kGuardSlots; ++i)
    {
        std::uintptr_t expected = 0;
        if (g_guarded[i].begin.compare_exchange_strong(expected, address,
                                                       std::memory_order_acq_rel))
        {
            g_guarded[i].lost.store(false, std::memory_order_relaxed);
            g_guarded[i].end.store(address + length, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void ReleaseGuard(int slot)
{
    g_guarded[slot].end.store(0, std::memory_order_release);
    g_guarded[slot].begin.store(0, std::memory_order_release);
}

EMappedFileFailure FailureFromErrno(int error)
{
    switch (error)
    {
    case ENOENT:
    case ENOTDIR:
        return EMappedFileFailure::notFound;
    case EACCES:
    case EPERM:
        return EMappedFileFailure::permissionDenied;
    case EISDIR:
        return EMappedFileFailure::isFolder;
    case ENXIO: // a socket, or a device without its driver
    case ENODEV:
        return EMappedFileFailure::notRegularFile;
    default:
        return EMappedFileFailure::systemError;
    }
}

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
    SetFailure(EMappedFileFailure::none, 0);
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        SetFailure(FailureFromErrno(errno), errno);
        return false;
    }
    m_hFile = fd;

    struct stat info = {};
    if (::fstat(fd, &info) != 0)
    {
        const int error = errno;
        Close();
        SetFailure(EMappedFileFailure::systemError, error);
        return false;
    }
    m_nFileSize = static_cast<std::int64_t>(info.st_size);
    // What can't be mapped as one read-only view of the whole file fails here,
    // as creating the mapping object would: directories, devices and FIFOs,
    // empty files, and files too large for the 32-bit lengths.
    EMappedFileFailure failure = EMappedFileFailure::none;
    if (S_ISDIR(info.st_mode))
        failure = EMappedFileFailure::isFolder;
    else if (!S_ISREG(info.st_mode))
        failure = EMappedFileFailure::notRegularFile;
    else if (m_nFileSize <= 0)
        failure = EMappedFileFailure::empty;
    else if (m_nFileSize >= kFileSizeLimit)
        failure = EMappedFileFailure::tooLarge;
    if (failure != EMappedFileFailure::none)
    {
        Close();
        SetFailure(failure, 0);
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
        // Only a bounded first window is read at once (the readers walk the
        // bytes front to back and would fault every page of it in anyway);
        // the rest comes on demand with the system's read-ahead, told that
        // the walk is sequential. So a text refused at its first bytes costs
        // that window at most, whatever the file's size. Both are advice: a
        // system without them reads each page on demand.
        void* view = ::mmap(nullptr, static_cast<std::size_t>(viewLength), PROT_READ, MAP_PRIVATE,
                            m_hFile, 0);
        if (view == MAP_FAILED)
        {
            SetFailure(FailureFromErrno(errno), errno);
            return false;
        }
        (void)::madvise(view, static_cast<std::size_t>(viewLength), MADV_SEQUENTIAL);
#ifdef MADV_POPULATE_READ
        (void)::madvise(view, static_cast<std::size_t>(std::min(viewLength, kReadAtOnceBytes)),
                        MADV_POPULATE_READ);
#endif
        m_pView = view;
        m_nViewLength = static_cast<std::uint32_t>(viewLength);
        m_nGuardSlot = GuardView(view, static_cast<std::size_t>(viewLength));
    }
    m_pData = static_cast<const std::uint8_t*>(m_pView);
    m_nDataLength = length;
    SetFailure(EMappedFileFailure::none, 0);
    return true;
}

bool CMappedFile::CheckUnchanged()
{
    if (m_pView == nullptr)
        return true;
    bool unchanged =
        m_nGuardSlot < 0 || !g_guarded[m_nGuardSlot].lost.load(std::memory_order_acquire);
    struct stat info = {};
    if (unchanged && ::fstat(m_hFile, &info) == 0)
        unchanged = static_cast<std::int64_t>(info.st_size) == m_nFileSize;
    if (!unchanged)
        SetFailure(EMappedFileFailure::changed, 0);
    return unchanged;
}

bool CMappedFile::Unmap()
{
    bool ok = true;
    if (m_nGuardSlot >= 0)
    {
        // Given back before the pages go, so the handler can't repair an
        // address that is no longer this view's.
        ReleaseGuard(m_nGuardSlot);
        m_nGuardSlot = -1;
    }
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

void CMappedFile::SetFailure(EMappedFileFailure failure, int error)
{
    m_failure = failure;
    m_nSystemError = error;
}

std::string CMappedFile::GetFailureText() const
{
    switch (m_failure)
    {
    case EMappedFileFailure::none:
        return {};
    case EMappedFileFailure::notFound:
        return "the file does not exist";
    case EMappedFileFailure::permissionDenied:
        return "permission to read the file was denied";
    case EMappedFileFailure::isFolder:
        return "it is a folder, not a file";
    case EMappedFileFailure::notRegularFile:
        return "it is not a regular file";
    case EMappedFileFailure::empty:
        return "the file is empty";
    case EMappedFileFailure::tooLarge:
        return "the file is 4 GiB or larger";
    case EMappedFileFailure::changed:
        return "the file was changed by another program while it was read";
    case EMappedFileFailure::systemError:
        break;
    }
    if (m_nSystemError == 0)
        return "the system refused to read it";
    return std::strerror(m_nSystemError);
}
