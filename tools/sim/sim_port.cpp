/*
 * Writes reply bytes through the descriptor that requests are read from, retrying only when a
 * signal interrupts the write.
 */
#include "tools/sim/sim_port.hpp"

#include <cerrno>

#include <unistd.h>

namespace vistrel::sim {

long sim_port::write_some(std::string_view bytes)
{
    const int fd = read_fd();
    if (fd < 0) {
        errno = EIO;
        return -1;
    }
    for (;;) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // A short count or EAGAIN goes back to the caller as it is.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        return static_cast<long>(written);
    }
}

}  // namespace vistrel::sim
