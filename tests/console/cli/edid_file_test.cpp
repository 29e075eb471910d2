// Reading and writing EDID files: exact sizes, unreadable and unwritable files, and no partial
// file left behind by a failed write.
#include "console/cli/edid_file.hpp"
#include "tests/support/temporary_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ios>
#include <optional>
#include <iterator>
#include <algorithm>
#include <stdexcept>
#include <string>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vistrel {
namespace {

namespace fs = std::filesystem;

// Bytes that differ from their neighbours, so a shift or a cut shows: i=0 gives 3, i=1 gives 10,
// and i=37 gives 262&0xff=6. The value repeats every 256 bytes, so pattern(256) is the first 256
// bytes of every longer pattern.
std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xff);
    }
    return bytes;
}

void put_file(const fs::path& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // test reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string file_bytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string edid_text(const profile& record)
{
    // The whole EDID array, whatever edid_size says, so bytes written past the size would also
    // show.
    return {reinterpret_cast<const char*>(record.edid.data()), record.edid.size()};
}

class edid_file : public ::testing::Test {
protected:
    fs::path at(const std::string& name) const { return folder.path() / name; }
    test_support::temporary_folder folder;
};

TEST_F(edid_file, read_takes_exactly_the_first_256_bytes)
{
    // Exactly 256, one over, and double; each must give the same first 256 bytes, and the slot id
    // set beforehand must survive.
    for (const std::size_t size : {256u, 257u, 512u}) {
        SCOPED_TRACE(size);
        put_file(at("in.bin"), pattern(size));
        profile record;
        record.id = 4;
        read_edid_file(at("in.bin").string(), record);
        EXPECT_EQ(edid_text(record), pattern(256));
        EXPECT_EQ(record.edid_size, 256u);
        EXPECT_EQ(record.id, 4);
    }
}

// The text of the runtime_error that reading `name` raises, or "(read)".
std::string read_failure(const std::string& name)
{
    try {
        profile record;
        read_edid_file(name, record);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(read)";
}

TEST_F(edid_file, read_names_the_file_and_why_it_cannot_be_read)
{
    put_file(at("empty.bin"), "");
    put_file(at("short.bin"), pattern(100));
    put_file(at("almost.bin"), pattern(255));
    fs::create_directory(at("folder"));
    fs::create_symlink(at("missing.bin"), at("dangling.bin"));
    // Asserted because the fifo and fifo-link cases below need the pipe to exist.
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    fs::create_symlink(at("fifo"), at("fifo-link"));
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"empty.bin", "Cannot read 256 bytes from file \"<>\": it holds 0."},
        {"short.bin", "Cannot read 256 bytes from file \"<>\": it holds 100."},
        {"almost.bin", "Cannot read 256 bytes from file \"<>\": it holds 255."},
        {"missing.bin", "Cannot read file \"<>\": No such file or directory."},
        {"dangling.bin", "Cannot read file \"<>\": No such file or directory."},
        {"folder", "Cannot read file \"<>\": it is not a regular file."},
        // A pipe without a writer would block the read for ever: it is never opened.
        {"fifo", "Cannot read file \"<>\": it is not a regular file."},
        {"fifo-link", "Cannot read file \"<>\": it is not a regular file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected = c.text;
        const std::string name = at(c.name).string();
        // The messages name the file by the full path that was passed, so the placeholder takes
        // that path.
        expected.replace(expected.find("<>"), 2, name);
        EXPECT_EQ(read_failure(name), expected);
    }
}

TEST_F(edid_file, read_follows_a_link_to_a_regular_file)
{
    put_file(at("in.bin"), pattern(300));
    fs::create_symlink("in.bin", at("link.bin"));
    profile record;
    read_edid_file(at("link.bin").string(), record);
    EXPECT_EQ(edid_text(record), pattern(256));
}

TEST_F(edid_file, write_stores_the_first_edid_size_bytes_in_place_of_the_old_file)
{
    put_file(at("out.bin"), pattern(1000));
    // Uncommon permissions, so the check shows whether a replacement file takes over the old
    // file's mode.
    fs::permissions(at("out.bin"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    profile record;
    const std::string bytes = pattern(256);
    std::copy(bytes.begin(), bytes.end(), record.edid.begin());
    // Sizes go down, so each write must shrink the file; 0 must leave it empty rather than keep
    // old bytes.
    for (const std::size_t size : {256u, 128u, 0u}) {
        SCOPED_TRACE(size);
        record.edid_size = size;
        write_edid_file(at("out.bin").string(), record);
        EXPECT_EQ(file_bytes(at("out.bin")), bytes.substr(0, size));
        EXPECT_EQ(fs::status(at("out.bin")).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST_F(edid_file, write_through_a_link_replaces_the_file_and_keeps_the_link)
{
    fs::create_directory(at("store"));
    put_file(at("store/slot.bin"), "old");
    // A chain link2.bin to link.bin to store/slot.bin with relative targets; the write must land
    // in the last file and leave both links as links.
    fs::create_symlink("store/slot.bin", at("link.bin"));
    fs::create_symlink("link.bin", at("link2.bin"));
    profile record;
    record.edid_size = 128;
    record.edid[0] = 0x42;
    write_edid_file(at("link2.bin").string(), record);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(at("link.bin"))));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(at("link2.bin"))));
    EXPECT_EQ(file_bytes(at("store/slot.bin")).size(), 128u);
    EXPECT_EQ(file_bytes(at("store/slot.bin"))[0], '\x42');
}

TEST_F(edid_file, write_names_the_file_it_cannot_create_and_why)
{
    const std::string name = at("no-such-folder/out.bin").string();
    try {
        // A default profile; the write fails at opening, before any of its bytes matter.
        write_edid_file(name, profile{});
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + name + " for writing: No such file or directory.");
    }
}

TEST(write_edid_file, reports_a_full_device_and_leaves_it_alone)
{
    // Writing to /dev/full always fails with no space left, so it stands in for a full disk.
    if (!fs::is_character_file("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    profile record;
    record.edid_size = 256;
    try {
        write_edid_file("/dev/full", record);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot write file /dev/full: No space left on device.");
    }
    // The device must still be a character device, not replaced by a regular file.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A file size limit makes the write stop part-way, like a disk that fills up: the earlier
// contents stay whole, and no new file is left beside them. Run in a child process so the limit
// does not reach the test program.
TEST_F(edid_file, a_write_that_stops_part_way_keeps_the_old_file)
{
    const std::string name = at("cut.bin").string();
    put_file(name, "earlier copy");
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Ignored so that a write past the limit returns an error instead of killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // 100 bytes, below the 256 to be written, so the write stops part-way.
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        profile record;
        record.edid_size = 256;
        // Exit 0 for the expected message, 2 for any other message, and 3 when no exception came.
        try {
            write_edid_file(name, record);
        } catch (const std::runtime_error& error) {
            ::_exit(std::string(error.what()) == "Cannot write file " + name + ": File too large." ? 0 : 2);
        }
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The old contents stay whole, and no leftover file sits beside them.
    EXPECT_EQ(file_bytes(name), "earlier copy");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST_F(edid_file, replaced_file_is_the_same_for_every_spelling_of_one_file)
{
    fs::create_directory(at("sub"));
    put_file(at("a.bin"), "a");
    fs::create_symlink("a.bin", at("link.bin"));
    fs::create_symlink("new.bin", at("dangling.bin"));
    // The reference spelling, which every other spelling of a.bin must match.
    const std::optional<fs::path> a = replaced_file(at("a.bin").string());
    ASSERT_TRUE(a);
    // A dot segment, a parent segment, a link, and a link reached through a parent segment all
    // name a.bin.
    for (const std::string& other : {at("./a.bin").string(), at("sub/../a.bin").string(), at("link.bin").string(),
                                     (folder.path() / "sub" / ".." / "link.bin").string()}) {
        EXPECT_EQ(replaced_file(other), a) << other;
    }
    // A dangling link resolves to its target, so it matches new.bin even though neither file
    // exists.
    EXPECT_EQ(replaced_file(at("dangling.bin").string()), replaced_file(at("new.bin").string()));
    EXPECT_NE(replaced_file(at("b.bin").string()), a);
    // A same-named file in another folder is a different file.
    EXPECT_NE(replaced_file(at("sub/a.bin").string()), a);
}

// Devices, pipes and the program's own descriptors are written as they are, never replaced:
// /dev/stdout redirected into a file must not swap that file for another.
TEST_F(edid_file, a_device_or_descriptor_is_written_directly)
{
    put_file(at("out.txt"), "");
    for (const char* name : {"/dev/null", "/dev/stdout", "/proc/self/fd/1"}) {
        // None of these gets a replacement path; each is written in place.
        EXPECT_FALSE(replaced_file(name)) << name;
    }
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Standard output into a file, as a shell redirection makes it.
        const int out = ::open(at("out.txt").c_str(), O_WRONLY);
        ::dup2(out, 1);
        profile record;
        record.edid_size = 3;
        record.edid[0] = 'a';
        record.edid[1] = 'b';
        record.edid[2] = 'c';
        // Exit 2 when a write throws, 3 when /dev/stdout is still taken as a file to replace, and
        // 0 otherwise.
        try {
            write_edid_file("/dev/stdout", record);
            write_edid_file("/dev/null", record);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(replaced_file("/dev/stdout") ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Only the write to /dev/stdout reaches the file, and no replacement file took its place.
    EXPECT_EQ(file_bytes(at("out.txt")), "abc");
}

}  // namespace
}  // namespace vistrel
