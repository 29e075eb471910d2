// Linux: the new file is made with O_EXCL under a name of its own in the target's folder, so
// that the final rename(2) replaces the target in one step on the same file system.
#include "console/cli/replace_file.hpp"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrel {
namespace {

std::error_code last_error()
{
    return {errno, std::generic_category()};
}

// The new file beside `target`, created for writing; its descriptor, or -1 with errno set.
int create_beside(const std::filesystem::path& target, std::string& name)
{
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        name = (folder
                / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt)
                   + ".part"))
                   .string();
        const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    return -1;
}

bool write_all(int descriptor, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

void replace_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes)
{
    std::string name;
    const int descriptor = create_beside(target, name);
    if (descriptor < 0) {
        throw replace_file_error(last_error(), true);
    }
    struct stat old_file {};
    bool done = ::stat(target.c_str(), &old_file) != 0 || ::fchmod(descriptor, old_file.st_mode & 07777) == 0;
    done = done && write_all(descriptor, bytes) && ::fsync(descriptor) == 0;
    std::error_code error = done ? std::error_code() : last_error();
    if (::close(descriptor) != 0 && done) {
        done = false;
        error = last_error();
    }
    if (done && ::rename(name.c_str(), target.c_str()) != 0) {
        done = false;
        error = last_error();
    }
    if (!done) {
        ::unlink(name.c_str());
        throw replace_file_error(error, false);
    }
}

}  // namespace vistrel
