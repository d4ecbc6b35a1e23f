#include "app/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void reopen_closed_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is taken, which is fd itself once the lower ones are open.
        const int null_fd = open("/dev/null", O_RDWR);
        if (null_fd < 0) return;  // nothing better to offer; the program runs as before
        if (null_fd != fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
}
