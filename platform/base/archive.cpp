/*
 * Supplies a file held in memory, which can grow as it is written, and a buffered binary archive
 * over any CFile. When storing, the archive gathers small writes and passes them on when the
 * buffer fills or at Flush, Close or destruction; when loading, it refills the same buffer from
 * the file. The typed operators go through Write and ReadExact and fix the byte order as
 * little-endian. Close a storing archive explicitly, because the destructor swallows the errors of
 * its last flush.
 */
#include "platform/base/archive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

void AfxThrowArchiveException(int cause, const std::string& fileName)
{
    throw CArchiveException(static_cast<CArchiveException::Cause>(cause), fileName);
}

void AfxThrowFileException(int cause, long osError, const std::string& fileName)
{
    throw CFileException(static_cast<CFileException::Cause>(cause), osError, fileName);
}

CFile::~CFile() = default;

CMemFile::CMemFile(UINT growBytes) : m_nGrowBytes(growBytes) {}

CMemFile::CMemFile(BYTE* buffer, UINT size, UINT growBytes)
{
    Attach(buffer, size, growBytes);
}

CMemFile::~CMemFile()
{
    if (m_bAutoDelete)
        std::free(m_lpBuffer);
}

void CMemFile::Attach(BYTE* buffer, UINT size, UINT growBytes)
{
    // Only a block the file allocated itself is freed; an attached one stays the caller's.
    if (m_bAutoDelete)
        std::free(m_lpBuffer);
    m_lpBuffer = buffer;
    m_nBufferSize = size;
    // As with the framework: a non-growing attached block is the file's whole
    // content; a growing one starts empty.
    m_nFileSize = growBytes == 0 ? size : 0;
    m_nPosition = 0;
    m_nGrowBytes = growBytes;
    m_bAutoDelete = false;
}

BYTE* CMemFile::Detach()
{
    BYTE* block = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    // The caller now owns the block and releases it with std::free. With a null buffer marked as
    // its own, the next growing Write allocates through realloc.
    m_bAutoDelete = true;
    return block;
}

void CMemFile::Write(const void* data, std::size_t count)
{
    if (count == 0)
        return;
    const std::size_t end = m_nPosition + count;
    if (end > m_nBufferSize)
    {
        if (m_nGrowBytes == 0)
            throw CMemoryException();
        // Rounds up to a multiple of the growth step: with steps of 1024, an end of 1500 gives
        // 2048.
        const std::size_t steps = (end + m_nGrowBytes - 1) / m_nGrowBytes;
        const std::size_t newSize = steps * m_nGrowBytes;
        void* grown = m_bAutoDelete ? std::realloc(m_lpBuffer, newSize) : nullptr;
        if (!m_bAutoDelete)
        {
            // An attached block is not ours to realloc: copy it into our own.
            grown = std::malloc(newSize);
            if (grown != nullptr && m_nFileSize != 0)
                std::memcpy(grown, m_lpBuffer, m_nFileSize);
        }
        // m_lpBuffer is replaced only after this check, so a failed allocation leaves the old
        // content intact.
        if (grown == nullptr)
            throw CMemoryException();
        m_lpBuffer = static_cast<BYTE*>(grown);
        m_nBufferSize = newSize;
        m_bAutoDelete = true;
    }
    std::memcpy(m_lpBuffer + m_nPosition, data, count);
    m_nPosition = end;
    if (m_nPosition > m_nFileSize)
        m_nFileSize = m_nPosition;
}

std::size_t CMemFile::Read(void* data, std::size_t count)
{
    const std::size_t left = m_nFileSize > m_nPosition ? m_nFileSize - m_nPosition : 0;
    const std::size_t n = count < left ? count : left;
    if (n != 0)
        std::memcpy(data, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return n;
}

CArchive::CArchive(CFile* file, Mode mode, int bufferSize)
    : m_pFile(file), m_mode(mode),
      m_buffer(static_cast<std::size_t>(bufferSize > 0 ? bufferSize : 4096))
{
}

CArchive::~CArchive()
{
    if (!m_bClosed && IsStoring())
    {
        try
        {
            Flush();
        }
        catch (...)
        {
        }
    }
}

void CArchive::Write(const void* data, std::size_t count)
{
    if (!IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly);
    const BYTE* p = static_cast<const BYTE*>(data);
    if (count >= m_buffer.size())
    {
        // Large blocks go straight through, after what is buffered.
        Flush();
        m_pFile->Write(p, count);
        return;
    }
    // `count` is smaller than the buffer here, so it fits once Flush has emptied it.
    if (m_nBufPos + count > m_buffer.size())
        Flush();
    std::memcpy(m_buffer.data() + m_nBufPos, p, count);
    m_nBufPos += count;
}

std::size_t CArchive::Read(void* data, std::size_t count)
{
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    BYTE* p = static_cast<BYTE*>(data);
    std::size_t done = 0;
    while (done < count)
    {
        // Refills only when the buffer is used up, and by a whole buffer, so the file's position
        // can run ahead of what was read here.
        if (m_nBufPos == m_nBufLen)
        {
            m_nBufPos = 0;
            m_nBufLen = m_pFile->Read(m_buffer.data(), m_buffer.size());
            if (m_nBufLen == 0)
                break;
        }
        const std::size_t n = std::min(count - done, m_nBufLen - m_nBufPos);
        std::memcpy(p + done, m_buffer.data() + m_nBufPos, n);
        m_nBufPos += n;
        done += n;
    }
    return done;
}

void CArchive::ReadExact(void* data, std::size_t count)
{
    if (Read(data, count) != count)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

void CArchive::Flush()
{
    if (IsStoring() && m_nBufPos != 0)
    {
        const std::size_t n = m_nBufPos;
        // Reset before the write, so that if it throws, the destructor's flush does not send the
        // same bytes again.
        m_nBufPos = 0;
        m_pFile->Write(m_buffer.data(), n);
    }
    if (IsStoring())
        m_pFile->Flush();
}

void CArchive::Close()
{
    if (m_bClosed)
        return;
    // Set before Flush, so a flush that fails is not retried by the destructor.
    m_bClosed = true;
    Flush();
}

void CArchive::Abort()
{
    m_bClosed = true;
    m_nBufPos = m_nBufLen = 0;
}

CArchive& CArchive::operator<<(BYTE v)
{
    Write(&v, 1);
    return *this;
}

CArchive& CArchive::operator<<(bool v)
{
    return *this << static_cast<BYTE>(v ? 1 : 0);
}

CArchive& CArchive::operator<<(std::uint32_t v)
{
    // 0x12345678 is stored as 78 56 34 12.
    const BYTE b[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
    Write(b, 4);
    return *this;
}

CArchive& CArchive::operator<<(std::int32_t v)
{
    return *this << static_cast<std::uint32_t>(v);
}

CArchive& CArchive::operator>>(BYTE& v)
{
    ReadExact(&v, 1);
    return *this;
}

CArchive& CArchive::operator>>(bool& v)
{
    BYTE b = 0;
    *this >> b;
    v = b != 0;
    return *this;
}

CArchive& CArchive::operator>>(std::uint32_t& v)
{
    BYTE b[4];
    ReadExact(b, 4);
    // Each byte is widened to unsigned first; shifted left by 24 as an int, 0x80 or more would
    // reach the sign bit.
    v = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
        std::uint32_t(b[3]) << 24;
    return *this;
}

CArchive& CArchive::operator>>(std::int32_t& v)
{
    std::uint32_t u = 0;
    *this >> u;
    v = static_cast<std::int32_t>(u);
    return *this;
}
