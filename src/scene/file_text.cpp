#include "scene/file_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Scenes {

namespace {

// What kind of file `mode` is, for refusing one that is not a regular file.
const char* kind_of(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

}  // namespace

// The kind is asked before opening, and again of what was opened (the open does not wait for a
// pipe's writer), so nothing swapped in between is read either.
bool read_file_text(const std::string& path, long max_bytes, std::string& text, std::string& error) {
    // Not even opened when it is no regular file: a writer waiting at a pipe would be let go.
    struct stat named {};
    if (stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode)) {
        error = path + ": cannot read: " + kind_of(named.st_mode) + ", not a scene file";
        return false;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int reason = errno;
        error = path + ": cannot read: " +
                (S_ISDIR(info.st_mode) ? std::strerror(EISDIR)
                                       : info.st_mode == 0 ? std::strerror(reason)
                                                           : std::string(kind_of(info.st_mode)) + ", not a scene file");
        close(fd);
        return false;
    }
    // A regular file never blocks, but reads go back to the ordinary blocking kind anyway.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = path + ": cannot read: " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > static_cast<std::size_t>(max_bytes)) break;  // the caller reports it
    }
    close(fd);
    return true;
}

bool ends_with(const std::string& name, const std::string& suffix) {
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace Scenes
