#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace Lab {

// A private file in $TMPDIR (else /tmp) for the program's own use, removed when done.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& suffix) {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") + "/iklab-XXXXXX" + suffix;
        const int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
        if (fd >= 0) {
            close(fd);
            path = pattern;
        }
    }
    ~TemporaryFile() {
        if (!path.empty()) std::remove(path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    std::string path;  // empty if none could be made
};

}  // namespace Lab
