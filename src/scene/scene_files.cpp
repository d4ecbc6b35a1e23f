// Finding and reading scene files: bundled scenes by name, anything else by path.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "scene/json_reader.hpp"
#include "scene/scene.hpp"

namespace Scenes {

namespace {

namespace fs = std::filesystem;

bool is_path(const std::string& name_or_path) {
    const std::string suffix = ".json";
    return name_or_path.find('/') != std::string::npos ||
           (name_or_path.size() >= suffix.size() &&
            name_or_path.compare(name_or_path.size() - suffix.size(), suffix.size(), suffix) == 0);
}

// What kind of file `mode` is, for refusing one that is not a regular file.
const char* kind_of(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// The whole file, or false with `error` set to the reason. Only a regular file is read: a
// named pipe or a device could block the program until someone writes to it, or never end.
// The open does not wait (a pipe without a writer would hold it), and the kind is taken from
// what was opened, so nothing can be swapped in between.
bool read_file(const std::string& path, std::string& text, std::string& error) {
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
        if (text.size() > static_cast<std::size_t>(MAX_SCENE_FILE_BYTES)) break;  // parse_scene reports it
    }
    close(fd);
    return true;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

}  // namespace

std::string bundled_scene_dir_for(const std::string& program) {
    std::error_code error;
    const fs::path installed = fs::path(program).parent_path() / ".." / "share" / "ikdemo" / "scenes";
    if (!program.empty() && fs::is_directory(installed, error)) return installed.lexically_normal().string();
    return IKDEMO_SCENE_SOURCE_DIR;
}

std::string bundled_scene_dir() {
    // An installed program finds its scenes at PREFIX/share/ikdemo/scenes beside PREFIX/bin.
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return bundled_scene_dir_for(error ? std::string() : exe.string());
}

std::vector<std::string> bundled_scene_names() {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(bundled_scene_dir(), error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".json") names.push_back(it->path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

LoadResult load_scene(const std::string& name_or_path) {
    std::string path = name_or_path;
    if (!is_path(name_or_path)) {
        const std::vector<std::string> names = bundled_scene_names();
        if (std::find(names.begin(), names.end(), name_or_path) == names.end()) {
            LoadResult result;
            result.error = Json::one_line(name_or_path + ": no bundled scene of that name (bundled: " + joined(names) +
                                          ", in " + bundled_scene_dir() + ")");
            return result;
        }
        path = bundled_scene_dir() + "/" + name_or_path + ".json";
    }
    std::string text;
    LoadResult result;
    if (!read_file(path, text, result.error)) {
        result.error = Json::one_line(result.error);
        return result;
    }
    return parse_scene(text, path);
}

}  // namespace Scenes
