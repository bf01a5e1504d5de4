/*
 * Builds a FileWriter that passes writes through to the descriptor until a byte budget runs out,
 * then fails them with ENOSPC.
 */
#include "diskfull.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unistd.h>

namespace nubo::test {

FileWriter DiskFullAfter(qint64 budget)
{
    auto left = std::make_shared<qint64>(budget);
    return FileWriter { [left](int fd, const void* data, std::size_t size) -> ssize_t {
        if (*left <= 0) {
            errno = ENOSPC;
            return -1;
        }
        // With 10 bytes left, a 16-byte write passes only 10, and the next call fails.
        const std::size_t n = std::min<std::size_t>(size, std::size_t(*left));
        const ssize_t w = ::write(fd, data, n);
        if (w > 0)
            *left -= w;
        return w;
    } };
}

} // namespace nubo::test
