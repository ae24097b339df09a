// A read-only memory mapping of one whole file, over POSIX open / fstat /
// mmap. The JSON reader parses the mapped bytes in place; nothing is copied.
//
// Only a regular file of at least one byte and below 4 GiB can be mapped: an
// empty file, a missing one, a directory, a device or an unreadable file all
// fail in Open, and GetFailure says which it was.
// Views always start at the file's first byte and are whole multiples of the
// page size (the mapping granularity, asked of the system once per process),
// but never longer than the file.
//
// Another process may shrink the file while it is mapped (an editor saving in
// place, a download restarting). Reading a page that was cut off would raise
// SIGBUS; a view is guarded against that: a process-wide SIGBUS handler puts
// zero pages where the lost ones were, so the read goes on and sees zeros, and
// CheckUnchanged afterwards reports the file as changed. Faults at any other
// address go to the handler that was installed before. The bytes of a view
// can therefore only be trusted once CheckUnchanged has said so.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Why a file could not be opened or mapped, or why the bytes of its view
// can't be trusted.
enum class EMappedFileFailure
{
    none,
    notFound,         // no such file, or a folder on the way is missing
    permissionDenied, // not readable for this process
    isFolder,
    notRegularFile, // a device, a FIFO or a socket
    empty,
    tooLarge,    // 4 GiB or more
    changed,     // shrunk, grown or cut off while it was mapped
    systemError, // anything else: GetSystemError has the error number
};

class CMappedFile
{
public:
    CMappedFile() = default;
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // Closes whatever is open, then opens `path` for reading and stores its
    // size. False (and everything closed, GetFailure saying why) when the file
    // can't be opened or is not a regular file of 1 byte up to 4 GiB - 1.
    [[nodiscard]] bool Open(const std::filesystem::path& path);
    // Maps the first `length` bytes (cut to the file size). A view that already
    // covers them is kept. Length 0 only releases the view and returns that
    // result. False when nothing is open or the system refuses the view.
    [[nodiscard]] bool Map(std::uint32_t length);
    // Whether the bytes read from the view so far are the file's: false (and
    // GetFailure() == changed) when a read met a page the file had lost, or
    // when the file's size is no longer the size that was mapped. True
    // without a view.
    [[nodiscard]] bool CheckUnchanged();
    // Releases the view, if any; true when there was none or it was released.
    bool Unmap();
    // Unmap, then closes the file; true only if every release succeeded.
    bool Close();

    // The first mapped byte, or null without a view.
    [[nodiscard]] const std::uint8_t* GetData() const { return m_pData; }
    // The bytes asked for by the last successful Map (0 without a view).
    [[nodiscard]] std::uint32_t GetDataLength() const { return m_nDataLength; }
    // The bytes actually mapped (0 without a view).
    [[nodiscard]] std::uint32_t GetViewLength() const { return m_nViewLength; }
    // The size of the open file, -1 when closed.
    [[nodiscard]] std::int64_t GetFileSize() const { return m_nFileSize; }
    [[nodiscard]] bool IsOpen() const { return m_hFile >= 0; }

    // What went wrong in the last failed Open, Map or CheckUnchanged (none
    // after a success), and the system's error number for it (0 when the
    // system reported none, as for an empty file).
    [[nodiscard]] EMappedFileFailure GetFailure() const { return m_failure; }
    [[nodiscard]] int GetSystemError() const { return m_nSystemError; }
    // The failure in words, for a report to add after its own text: "the file
    // does not exist", "the file is empty", "permission was denied", ...;
    // empty without a failure.
    [[nodiscard]] std::string GetFailureText() const;

    // The mapping granularity: the system's page size, fetched on first use.
    [[nodiscard]] static std::uint32_t GetGranularity();

private:
    void SetFailure(EMappedFileFailure failure, int error);

    int m_hFile = -1;         // open file descriptor, -1 when closed
    bool m_bMappable = false; // the open file can be mapped (stands for the mapping object)
    const std::uint8_t* m_pData = nullptr; // first byte of the file in the view
    void* m_pView = nullptr;               // base of the view (the same address)
    std::int64_t m_nFileSize = -1;
    std::uint32_t m_nDataLength = 0;
    std::uint32_t m_nViewLength = 0;
    int m_nGuardSlot = -1; // the view's entry among the guarded views, -1 without
    EMappedFileFailure m_failure = EMappedFileFailure::none;
    int m_nSystemError = 0;
};
