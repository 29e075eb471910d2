// Putting new contents into a regular file without ever leaving it half written: the bytes go
// into a new file beside it, reach the disk, and only then take the old file's place.
// One implementation per platform: replace_file_linux.cpp, replace_file_windows.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

namespace vistrel {

// A failed replacement: the system's reason, and whether it failed before a single byte could
// be written (the new file could not be created beside the target).
class replace_file_error : public std::system_error {
public:
    replace_file_error(std::error_code code, bool not_created) : std::system_error(code), not_created_(not_created) {}
    bool not_created() const { return not_created_; }

private:
    bool not_created_;
};

// Writes `bytes` into a new file in the folder of `target` (a regular file's path, or one that
// does not exist yet; no symbolic link), flushes it to the disk and renames it over `target`.
// An existing target keeps its permissions. On failure the new file is removed, the target is
// left as it was and replace_file_error is thrown.
void replace_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

}  // namespace vistrel
