// Windows: the new file is made with CREATE_NEW under a name of its own in the target's folder
// and moved over the target with MoveFileExW, which replaces it in one step on one volume.
#include "console/cli/replace_file.hpp"

#include <string>

#include <windows.h>

namespace vistrel {
namespace {

// The last error, as the C library would name it where it has a name for it ("No space left
// on device"), so that the reasons read the same as those of the other file operations.
std::error_code last_error()
{
    const std::error_code code(static_cast<int>(::GetLastError()), std::system_category());
    const std::error_condition condition = code.default_error_condition();
    if (condition.category() == std::generic_category()) {
        return {condition.value(), std::generic_category()};
    }
    return code;
}

// The new file beside `target`, created for writing, or INVALID_HANDLE_VALUE.
HANDLE create_beside(const std::filesystem::path& target, std::wstring& name)
{
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        name = (folder
                / (L"." + target.filename().wstring() + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-"
                   + std::to_wstring(attempt) + L".part"))
                   .wstring();
        const HANDLE file =
            ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

bool write_all(HANDLE file, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(bytes.size());
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}

}  // namespace

void replace_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes)
{
    std::wstring name;
    const HANDLE file = create_beside(target, name);
    if (file == INVALID_HANDLE_VALUE) {
        throw replace_file_error(last_error(), true);
    }
    bool done = write_all(file, bytes) && ::FlushFileBuffers(file);
    std::error_code error = done ? std::error_code() : last_error();
    if (!::CloseHandle(file) && done) {
        done = false;
        error = last_error();
    }
    if (done
        && !::MoveFileExW(name.c_str(), target.wstring().c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        done = false;
        error = last_error();
    }
    if (!done) {
        ::DeleteFileW(name.c_str());
        throw replace_file_error(error, false);
    }
}

}  // namespace vistrel
