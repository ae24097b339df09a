// Closing a POSIX file descriptor once.
#pragma once

#include <cerrno>
#include <unistd.h>

// True when the descriptor is closed. POSIX leaves its state unspecified after
// EINTR; on Linux it is closed either way, so a retry could close a
// descriptor that another thread opened meanwhile.
inline bool CloseDescriptor(int fd)
{
    return ::close(fd) == 0 || errno == EINTR;
}
