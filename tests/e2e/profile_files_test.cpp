// The files of "profile download" and "upload" where a bench user can lose data: two slots
// named for one file, EDIDs the device sent too short or for a slot number out of range, a
// disk that fills up or a file-size limit part-way, and upload files that are no files.
#include "tests/e2e/profile_fixture.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>

namespace vistrel::e2e {
namespace {

namespace fs = std::filesystem;

std::string saved_line(int slot, const std::string& file)
{
    return "Profile " + std::to_string(slot) + " successfully downloaded and saved to file \"" + file + "\".\n";
}

std::string file_names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const auto& name : names) {
        text += name + " ";
    }
    return text;
}

// The names of the temporary files that a new copy was written to, if any stayed behind.
std::string parts_left(const fs::path& folder)
{
    std::string names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() == ".part") {
            names += entry.path().filename().string() + " ";
        }
    }
    return names;
}

TEST(profile_download, refuses_one_file_for_two_slots_before_anything_is_sent)
{
    struct shared_case {
        const char* name;
        std::vector<std::string> words;  // after "profile download"
        std::string error;
        bool needs_links;
    };
    const std::string tail = ": each profile needs a file of its own.\n";
    const shared_case cases[] = {
        {"one spelling",
         {"1", "a.bin", "2", "a.bin"},
         "Profiles 1 and 2 would both be saved to file \"a.bin\"" + tail,
         false},
        {"one slot twice",
         {"1", "a.bin", "1", "a.bin"},
         "Profiles 1 and 1 would both be saved to file \"a.bin\"" + tail,
         false},
        {"with ./",
         {"1", "a.bin", "2", "./a.bin"},
         "Profiles 1 and 2 would both be saved to file \"a.bin\" (also named \"./a.bin\")" + tail,
         false},
        {"through a folder and back",
         {"3", "sub/../a.bin", "1", "b.bin", "2", "a.bin"},
         "Profiles 3 and 2 would both be saved to file \"sub/../a.bin\" (also named \"a.bin\")" + tail,
         false},
        {"through a link",
         {"1", "link.bin", "2", "a.bin"},
         "Profiles 1 and 2 would both be saved to file \"link.bin\" (also named \"a.bin\")" + tail,
         true},
        {"through a link to a file not there yet",
         {"1", "new-link.bin", "2", "new.bin"},
         "Profiles 1 and 2 would both be saved to file \"new-link.bin\" (also named \"new.bin\")" + tail,
         true},
    };
    for (const auto& c : cases) {
        if (c.needs_links && test_support::runs_on_windows()) {
            continue;  // Wine shows a link as the file it leads to
        }
        std::vector<std::string> arguments{"profile", "download"};
        arguments.insert(arguments.end(), c.words.begin(), c.words.end());
        run_sim_case(
            {c.name, arguments, {}, {}, "", "std::runtime_error - " + c.error, 1},
            [](const test_support::sim_process& sim) {
                fs::create_directory(file_path(sim, "sub"));
                put_file(file_path(sim, "a.bin"), "earlier copy");
                fs::create_symlink("a.bin", file_path(sim, "link.bin"));
                fs::create_symlink("new.bin", file_path(sim, "new-link.bin"));
            },
            [](const test_support::sim_process& sim) {
                EXPECT_EQ(file_bytes(file_path(sim, "a.bin")), "earlier copy");
                EXPECT_FALSE(fs::exists(file_path(sim, "b.bin")));
                EXPECT_FALSE(fs::exists(file_path(sim, "new.bin")));
            });
    }
}

TEST(profile_download, two_files_of_their_own_are_saved)
{
    run_sim_case(
        {"a.bin and sub/a.bin",
         {"profile", "download", "1", "a.bin", "2", "sub/a.bin"},
         {},
         {download_request({1, 2})},
         saved_line(1, "a.bin") + saved_line(2, "sub/a.bin"),
         "",
         0},
        [](const test_support::sim_process& sim) { fs::create_directory(file_path(sim, "sub")); },
        [](const test_support::sim_process& sim) {
            EXPECT_EQ(file_bytes(file_path(sim, "a.bin")), default_slot(1));
            EXPECT_EQ(file_bytes(file_path(sim, "sub/a.bin")), default_slot(2));
        });
}

// An item that cannot be a profile of its slot yields no file, and the slot is named with the
// reason when there is one to tell: an EDID shorter than a block, or a slot number that only
// a cut to fewer bits would turn into the slot asked for.
TEST(profile_download, an_unusable_item_saves_nothing_for_its_slot)
{
    const std::string edid_6 = numbered_bytes(256, 6);
    const std::string six = profile_items({{6, edid_6}});
    const struct {
        const char* name;
        std::string item;
        std::string error;
    } cases[] = {
        {"one byte", R"({"profile":5,"edid":"AA=="})",
         "Profile 5 was not returned by the device: its EDID of 1 byte is shorter than an EDID block (128 bytes).\n"},
        {"one byte, EDID first", R"({"edid":"AA==","profile":5})",
         "Profile 5 was not returned by the device: its EDID of 1 byte is shorter than an EDID block (128 bytes).\n"},
        {"127 bytes", "{\"profile\":5,\"edid\":\"" + base64_of(numbered_bytes(127, 5)) + "\"}",
         "Profile 5 was not returned by the device: its EDID of 127 bytes is shorter than an EDID block (128 "
         "bytes).\n"},
        {"slot 2^32 + 5", "{\"profile\":4294967301,\"edid\":\"" + base64_of(numbered_bytes(256, 5)) + "\"}",
         "Profile 5 was not returned by the device.\n"},
        {"slot -2^32 + 5", "{\"profile\":-4294967291,\"edid\":\"" + base64_of(numbered_bytes(256, 5)) + "\"}",
         "Profile 5 was not returned by the device.\n"},
    };
    for (const auto& c : cases) {
        for (const std::string& items : {c.item + "," + six, six + "," + c.item}) {
            run_sim_case({c.name,
                          {"profile", "download", "5", "five.bin", "6", "six.bin"},
                          {"--fault", test_support::text_reply_rule(download_reply_of(items))},
                          {download_request({5, 6})},
                          saved_line(6, "six.bin"),
                          c.error,
                          1},
                         {}, [&](const test_support::sim_process& sim) {
                             EXPECT_FALSE(fs::exists(file_path(sim, "five.bin")));
                             EXPECT_EQ(file_bytes(file_path(sim, "six.bin")), edid_6);
                         });
        }
    }
}

// A write that fails part-way leaves the earlier copy whole and nothing beside it; every
// slot is accounted for.
TEST(profile_download, a_file_size_limit_keeps_the_earlier_copies)
{
    if (test_support::runs_on_windows() || !fs::exists("/usr/bin/prlimit")) {
        GTEST_SKIP() << "needs prlimit and a POSIX file-size limit";
    }
    test_support::sim_process sim;
    put_file(file_path(sim, "three.bin"), "earlier three");
    put_file(file_path(sim, "five.bin"), "earlier five");
    test_support::process_options options;
    options.working_directory = sim.folder();
    options.unset_environment = {"VISTREL_TRACE", "VISTREL_VERIFY"};
    const auto result = test_support::run_process("/usr/bin/prlimit",
                                                  {"--fsize=200", vistrel_program, "-c", test_support::port_of(sim),
                                                   "profile", "download", "3", "three.bin", "5", "five.bin"},
                                                  options);
    expect_result(result, "",
                  "Profile 3 was not saved: Cannot write file three.bin: File too large.\n"
                  "Profile 5 was not saved: Cannot write file five.bin: File too large.\n",
                  1);
    EXPECT_EQ(file_bytes(file_path(sim, "three.bin")), "earlier three");
    EXPECT_EQ(file_bytes(file_path(sim, "five.bin")), "earlier five");
    EXPECT_EQ(parts_left(sim.folder()), "");
}

// A small file system of its own that is full but for a few bytes: the new copy does not fit,
// the old one stays.
TEST(profile_download, a_full_disk_keeps_the_earlier_copy)
{
    if (test_support::runs_on_windows()) {
        GTEST_SKIP() << "mounts a tmpfs";
    }
    test_support::sim_process sim;
    const std::string disk = file_path(sim, "disk");
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0) {
        GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
    }
    put_file(disk + "/slot.bin", "earlier copy");
    {
        // Fills the rest of the file system.
        std::ofstream filler(disk + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 16 && filler; ++i) {
            filler.write(block.data(), static_cast<std::streamsize>(block.size()));
            filler.flush();
        }
    }
    const auto result = run_on(sim, {"profile", "download", "2", "disk/slot.bin", "4", "four.bin"});
    expect_result(result, saved_line(4, "four.bin"),
                  "Profile 2 was not saved: Cannot write file disk/slot.bin: No space left on device.\n", 1);
    EXPECT_EQ(file_bytes(disk + "/slot.bin"), "earlier copy");
    EXPECT_EQ(file_names(disk), "filler slot.bin ");
    EXPECT_EQ(parts_left(sim.folder()), "");
    EXPECT_EQ(file_bytes(file_path(sim, "four.bin")), default_slot(4));
    ::umount(disk.c_str());
}

// Anything that is not a regular file is refused before it is read: a pipe without a writer
// would otherwise block the command for ever, past any time-out.
TEST(profile_upload, refuses_files_that_are_no_regular_files_at_once)
{
    if (test_support::runs_on_windows()) {
        GTEST_SKIP() << "makes a FIFO";
    }
    for (const char* name : {"fifo", "fifo-link"}) {
        run_sim_case(
            {name,
             {"profile", "upload", "1", name},
             {},
             {},
             "",
             "std::runtime_error - Cannot read file \"" + std::string(name) + "\": it is not a regular file.\n",
             1},
            [](const test_support::sim_process& sim) {
                ASSERT_EQ(::mkfifo(file_path(sim, "fifo").c_str(), 0600), 0);
                fs::create_symlink("fifo", file_path(sim, "fifo-link"));
            });
    }
}

}  // namespace
}  // namespace vistrel::e2e
