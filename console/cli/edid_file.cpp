#include "console/cli/edid_file.hpp"

#include "console/cli/replace_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <system_error>

namespace vistrel {
namespace {

namespace fs = std::filesystem;

// Enough for any chain of links that the system itself would follow.
constexpr int longest_link_chain = 40;

std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

[[noreturn]] void cannot_read(const std::string& name, const std::string& reason)
{
    throw std::runtime_error("Cannot read file " + quoted(name) + ": " + reason + ".");
}

// The system's text for errno, or for `fallback` when errno is not set.
std::string errno_text(int fallback)
{
    return std::error_code(errno != 0 ? errno : fallback, std::generic_category()).message();
}

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

// A device or a pipe takes the bytes as they come; there is nothing to replace.
void write_directly(const std::string& name, std::span<const std::uint8_t> bytes)
{
    errno = 0;
    std::FILE* opened = std::fopen(name.c_str(), "wb");
    if (opened == nullptr) {
        throw std::runtime_error("Cannot open file " + name + " for writing: " + errno_text(EIO) + ".");
    }
    file_handle file(opened);
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() || std::fflush(file.get()) != 0) {
        throw std::runtime_error("Cannot write file " + name + ": " + errno_text(EIO) + ".");
    }
    if (std::fclose(file.release()) != 0) {
        throw std::runtime_error("Cannot write file " + name + ": " + errno_text(EIO) + ".");
    }
}

// "/proc/...": the process file system, whose links name open descriptors.
bool is_under_proc(const fs::path& path)
{
    auto part = path.begin();
    return part != path.end() && ++part != path.end() && *part == "proc";
}

// Where a write of `name` goes: the file it replaces at the end of its chain of symbolic
// links, or none when the write goes straight to what `name` opens: a device, a pipe, a
// socket, or a descriptor of this process through /proc (/dev/stdout), which a replaced file
// would no longer be.
std::optional<fs::path> replaced_path(const std::string& name)
{
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return std::nullopt;
    }
    fs::path path = name;
    for (int step = 0; step < longest_link_chain && fs::is_symlink(fs::symlink_status(path, error)); ++step) {
        const fs::path target = fs::read_symlink(path, error);
        if (error) {
            break;
        }
        if (target.is_absolute() && is_under_proc(target)) {
            return std::nullopt;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

}  // namespace

void read_edid_file(const std::string& name, profile& record)
{
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    if (error) {
        cannot_read(name, error.message());
    }
    if (!fs::is_regular_file(status)) {
        cannot_read(name, "it is not a regular file");
    }
    errno = 0;
    const file_handle file(std::fopen(name.c_str(), "rb"));
    if (!file) {
        cannot_read(name, errno_text(EIO));
    }
    edid_bytes bytes{};
    errno = 0;
    const std::size_t count = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (count < bytes.size()) {
        if (std::ferror(file.get()) != 0) {
            cannot_read(name, errno_text(EIO));
        }
        throw std::runtime_error("Cannot read " + std::to_string(bytes.size()) + " bytes from file " + quoted(name)
                                 + ": it holds " + std::to_string(count) + ".");
    }
    record.edid = bytes;
    record.edid_size = bytes.size();
}

void write_edid_file(const std::string& name, const profile& record)
{
    const auto size = std::min<std::uint64_t>(record.edid_size, record.edid.size());
    const std::span<const std::uint8_t> bytes(record.edid.data(), static_cast<std::size_t>(size));

    std::error_code error;
    if (fs::is_directory(fs::status(name, error))) {
        throw std::runtime_error("Cannot open file " + name + " for writing: it is a folder.");
    }
    const std::optional<fs::path> target = replaced_path(name);
    if (!target) {
        write_directly(name, bytes);
        return;
    }
    try {
        replace_file(*target, bytes);
    } catch (const replace_file_error& failure) {
        if (failure.not_created()) {
            throw std::runtime_error("Cannot open file " + name + " for writing: " + failure.code().message() + ".");
        }
        throw std::runtime_error("Cannot write file " + name + ": " + failure.code().message() + ".");
    }
}

std::optional<fs::path> replaced_file(const std::string& name)
{
    const std::optional<fs::path> path = replaced_path(name);
    if (!path) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::path absolute = fs::absolute(*path, error);
    if (error) {
        return path->lexically_normal();
    }
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : canonical;
}

}  // namespace vistrel
