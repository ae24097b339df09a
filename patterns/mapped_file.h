// A read-only memory mapping of one whole file, over POSIX open / fstat /
// mmap. The JSON reader parses the mapped bytes in place; nothing is copied.
//
// Only a regular file of at least one byte and below 4 GiB can be mapped: an
// empty file, a missing one, a directory, a device or an unreadable file all
// fail in Open. Views always start at the file's first byte and are whole
// multiples of the page size (the mapping granularity, asked of the system
// once per process), but never longer than the file.
//
// A file that another process truncates while it is mapped makes reads of the
// lost pages fault (SIGBUS); the program's own saves replace files by renaming
// a new one over them, which leaves an existing mapping intact.
#pragma once

#include <cstdint>
#include <filesystem>

class CMappedFile
{
public:
    CMappedFile() = default;
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // Closes whatever is open, then opens `path` for reading and stores its
    // size. False (and everything closed) when the file can't be opened or is
    // not a regular file of 1 byte up to 4 GiB - 1.
    [[nodiscard]] bool Open(const std::filesystem::path& path);
    // Maps the first `length` bytes (cut to the file size). A view that already
    // covers them is kept. Length 0 only releases the view and returns that
    // result. False when nothing is open or the system refuses the view.
    [[nodiscard]] bool Map(std::uint32_t length);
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

    // The mapping granularity: the system's page size, fetched on first use.
    [[nodiscard]] static std::uint32_t GetGranularity();

private:
    int m_hFile = -1;         // open file descriptor, -1 when closed
    bool m_bMappable = false; // the open file can be mapped (stands for the mapping object)
    const std::uint8_t* m_pData = nullptr; // first byte of the file in the view
    void* m_pView = nullptr;               // base of the view (the same address)
    std::int64_t m_nFileSize = -1;
    std::uint32_t m_nDataLength = 0;
    std::uint32_t m_nViewLength = 0;
};
