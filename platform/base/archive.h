// Byte files and a little-endian archive: the stand-ins for the framework's
// CFile, CMemFile, CArchive and their exceptions.
//
// The exceptions here are the framework's own kinds: they deliberately do not
// derive from std::exception, so code that catches standard exceptions (the
// user-visible failure texts) lets them pass to the framework's report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using BYTE = std::uint8_t;
using UINT = std::uint32_t;

class CArchiveException
{
public:
    enum Cause
    {
        none = 0,
        genericException = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
    };
    explicit CArchiveException(Cause cause, std::string fileName = {})
        : m_cause(cause), m_strFileName(std::move(fileName))
    {
    }
    Cause m_cause;
    std::string m_strFileName;
};

// Raises an archive exception of the given cause (AfxThrowArchiveException).
[[noreturn]] void AfxThrowArchiveException(int cause, const std::string& fileName = {});

class CFileException
{
public:
    enum Cause
    {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };
    CFileException(Cause cause, long osError, std::string fileName)
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
    {
    }
    Cause m_cause;
    long m_lOsError;
    std::string m_strFileName; // UTF-8 path
    // What the system said about the file, as words a report can add after
    // its own text ("the file does not exist", "permission was denied"); empty
    // when the thrower knows no more than the cause. The load of a pattern
    // keeps the cause accessDenied whatever happened and puts the real reason
    // here.
    std::string m_strReason;
    // Set by a failed save when a file of that name existed and is still
    // exactly as it was; clear when there was none, or when it had to be
    // written in place and may be incomplete.
    bool m_bExistingFileKept = false;
};

// Raises a file exception (AfxThrowFileException).
[[noreturn]] void AfxThrowFileException(int cause, long osError, const std::string& fileName);

// The framework's out-of-memory exception (not a std::bad_alloc).
class CMemoryException
{
};

// A sequential byte file. Write raises CFileException on failure; Read returns
// the number of bytes read (0 at the end).
class CFile
{
public:
    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    virtual void Write(const void* data, std::size_t count) = 0;
    virtual std::size_t Read(void* data, std::size_t count) = 0;
    virtual void Flush() {}
};

// A file in memory. Growing files allocate in steps of the grow size with
// malloc/realloc; a file with grow size 0 never grows (writing past its end
// raises CMemoryException, as the framework does).
class CMemFile : public CFile
{
public:
    explicit CMemFile(UINT growBytes = 1024);
    // Attaches an existing block of `size` bytes, read from its start.
    CMemFile(BYTE* buffer, UINT size, UINT growBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* buffer, UINT size, UINT growBytes = 0);
    // Hands the block to the caller (free it with free()) and empties the file.
    BYTE* Detach();
    [[nodiscard]] std::uint64_t GetLength() const { return m_nFileSize; }

    void Write(const void* data, std::size_t count) override;
    std::size_t Read(void* data, std::size_t count) override;

private:
    BYTE* m_lpBuffer = nullptr;
    std::size_t m_nBufferSize = 0;
    std::size_t m_nFileSize = 0;
    std::size_t m_nPosition = 0;
    UINT m_nGrowBytes = 0;
    bool m_bAutoDelete = true; // owns m_lpBuffer (false for an attached block)
};

// A buffered little-endian archive over a CFile, in one direction. Reading past
// the end of the file raises CArchiveException(endOfFile). Close (or the
// destructor of a storing archive) flushes the buffer into the file.
class CArchive
{
public:
    enum Mode
    {
        store = 0,
        load = 1,
    };
    CArchive(CFile* file, Mode mode, int bufferSize = 4096);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    // A storing archive that was not closed flushes here; errors are swallowed
    // (a destructor must not throw), so callers that care call Close().
    ~CArchive();

    [[nodiscard]] bool IsStoring() const { return m_mode == store; }
    [[nodiscard]] bool IsLoading() const { return m_mode == load; }

    void Write(const void* data, std::size_t count);
    // Reads up to count bytes; returns how many were read.
    std::size_t Read(void* data, std::size_t count);
    void Flush();
    void Close();
    // Drops the buffer without writing (used on the way out of a failure).
    void Abort();

    CArchive& operator<<(BYTE v);
    CArchive& operator<<(bool v); // one byte, 0 or 1
    CArchive& operator<<(std::int32_t v);
    CArchive& operator<<(std::uint32_t v);
    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(bool& v); // any non-zero byte is true
    CArchive& operator>>(std::int32_t& v);
    CArchive& operator>>(std::uint32_t& v);

private:
    void ReadExact(void* data, std::size_t count);

    CFile* m_pFile;
    Mode m_mode;
    std::vector<BYTE> m_buffer;
    std::size_t m_nBufPos = 0; // storing: bytes buffered; loading: next byte to hand out
    std::size_t m_nBufLen = 0; // loading: bytes in the buffer
    bool m_bClosed = false;
};
