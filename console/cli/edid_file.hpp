// EDID files: raw binary files that hold one profile's EDID block and nothing else.
#pragma once

#include "console/events/profile.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace vistrel {

// Reads exactly the first 256 bytes of the file into the record's edid and sets edid_size to
// 256; later bytes are ignored. Only a regular file (or a link to one) is read: anything else,
// such as a pipe that might never deliver, is refused before it is opened. Raises
// std::runtime_error naming the file and why: "Cannot read file "<name>": <reason>." or
// "Cannot read 256 bytes from file "<name>": it holds <n>.".
void read_edid_file(const std::string& name, profile& record);

// Writes the record's first edid_size bytes (at most 256), nothing else. A regular file (or a
// name that does not exist yet) is replaced only once the new contents are complete on the
// disk; through a symbolic link, the file it leads to is replaced and the link stays. Anything
// else (a device, a pipe, /dev/stdout whatever it leads to) is written directly; a folder is
// refused. Raises std::runtime_error "Cannot open file <name> for writing: <reason>." when no
// byte could be written, "Cannot write file <name>: <reason>." when writing failed later; a
// file that was there stays as it was.
void write_edid_file(const std::string& name, const profile& record);

// The file that writing to `name` replaces: symbolic links followed to their end, absolute and
// without "." or ".." steps, so that two spellings of one file compare equal. None when the
// write goes straight to what `name` opens (a device, a pipe, /dev/stdout).
std::optional<std::filesystem::path> replaced_file(const std::string& name);

}  // namespace vistrel
