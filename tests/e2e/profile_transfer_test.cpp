// "profile upload", "download" and "reset" against the simulator: the requests they send, the
// files they read and write, and what they print.
#include "tests/e2e/profile_fixture.hpp"

#include <filesystem>

namespace vistrel::e2e {
namespace {

namespace fs = std::filesystem;

// Drops the last character of the request (the newline every request line ends with) and wraps the
// rest in "JSON <…>", the way the program quotes a request in its "error in" line on standard
// error.
std::string shown(const std::string& request)
{
    return "JSON <" + request.substr(0, request.size() - 1) + ">";
}

// The line that download prints on standard output for each slot it saved, with the file name in
// double quotes exactly as it was given.
std::string saved_line(int slot, const std::string& file)
{
    return "Profile " + std::to_string(slot) + " successfully downloaded and saved to file \"" + file + "\".\n";
}

// Two 256-byte contents from different seeds. The verification cases rely on them differing, so a
// file that reaches the wrong slot shows up in the comparison.
const std::string edid_a = numbered_bytes(256, 1);
const std::string edid_b = numbered_bytes(256, 2);

// Writes the input files into the simulator's folder, which the command runs in, so relative names
// resolve there. long.bin is b followed by a (512 bytes), so only edid_b, its first 256 bytes, may
// be sent. short.bin holds 100 bytes and empty.bin holds none.
void put_edid_files(const test_support::sim_process& sim)
{
    put_file(file_path(sim, "a.bin"), edid_a);
    put_file(file_path(sim, "b.bin"), edid_b);
    put_file(file_path(sim, "long.bin"), edid_b + edid_a);
    put_file(file_path(sim, "short.bin"), edid_a.substr(0, 100));
    put_file(file_path(sim, "empty.bin"), "");
}

// Upload and reset succeed on silence; where only that success is checked, -t 0 ends the
// wait at once (the full wait is tested with the exchanges).
TEST(profile_upload, sends_the_files_and_prints_nothing)
{
    // The standard-error line for a std::runtime_error that stops the program, as in
    // "std::runtime_error - <text>\n".
    const auto refusal = [](const std::string& text) { return "std::runtime_error - " + text + "\n"; };
    // Each case lists its name, the vistrel arguments, the simulator arguments, the requests the
    // simulator must receive in order, the expected standard output, the expected standard error
    // and the exit status. A refused command line expects an empty request list, so nothing may
    // reach the device.
    const sim_case cases[] = {
        {"two pairs in order",
         {"profile", "upload", "-t", "0", "1", "a.bin", "2", "b.bin"},
         {},
         {upload_request({{1, edid_a}, {2, edid_b}})},
         "",
         "",
         0},
        {"512-byte file sends 256 bytes",
         {"profile", "upload", "-t", "0", "3", "long.bin"},
         {},
         {upload_request({{3, edid_b}})},
         "",
         "",
         0},
        {"no pairs sends nothing", {"profile", "upload", "-t", "0"}, {}, {}, "", profile_help("<empty>"), 1},
        {"100-byte file sends nothing",
         {"profile", "upload", "1", "a.bin", "2", "short.bin"},
         {},
         {},
         "",
         refusal("Cannot read 256 bytes from file \"short.bin\": it holds 100."),
         1},
        {"empty file sends nothing",
         {"profile", "upload", "1", "empty.bin"},
         {},
         {},
         "",
         refusal("Cannot read 256 bytes from file \"empty.bin\": it holds 0."),
         1},
        {"missing file sends nothing",
         {"profile", "upload", "1", "none.bin"},
         {},
         {},
         "",
         refusal("Cannot read file \"none.bin\": No such file or directory."),
         1},
        {"folder sends nothing",
         {"profile", "upload", "1", "."},
         {},
         {},
         "",
         refusal("Cannot read file \".\": it is not a regular file."),
         1},
        {"a bad file of a later subcommand sends nothing",
         {"profile", "upload", "-t", "0", "1", "a.bin", "upload", "2", "none.bin"},
         {},
         {},
         "",
         refusal("Cannot read file \"none.bin\": No such file or directory."),
         1},
        {"slot out of range",
         {"profile", "upload", "300", "a.bin"},
         {},
         {},
         "",
         refusal("Profile number \"300\" is not a whole number from 0 to 255."),
         1},
        {"no number",
         {"profile", "upload", "a.bin"},
         {},
         {},
         "",
         refusal("Profile number \"a.bin\" is not a whole number from 0 to 255."),
         1},
        {"a number std::stoi would have cut",
         {"profile", "upload", "1e1", "a.bin"},
         {},
         {},
         "",
         refusal("Profile number \"1e1\" is not a whole number from 0 to 255."),
         1},
        {"number without file name",
         {"profile", "upload", "1", "a.bin", "2"},
         {},
         {},
         "",
         "std::runtime_error - missing file name for profile 2\n",
         1},
        {"word after the pairs sends nothing",
         {"profile", "upload", "-t", "0", "1", "a.bin", "x"},
         {},
         {},
         "",
         profile_help("x"),
         1},
        {"two subcommands send two requests",
         {"profile", "upload", "-t", "0", "1", "a.bin", "upload", "-t", "0", "2", "b.bin"},
         {},
         {upload_request({{1, edid_a}}), upload_request({{2, edid_b}})},
         "",
         "",
         0},
        {"device refuses the slot",
         {"profile", "upload", "-t", "1", "9", "a.bin"},
         {},
         {upload_request({{9, edid_a}})},
         "",
         "error in " + shown(upload_request({{9, edid_a}})) + " - [User profiles/error - no such profile slot (3)]\n",
         1},
    };
    // Each case writes the files afresh before its run. The "later subcommand" case shows that
    // every file is read before the first request goes out: the good first pair still sends
    // nothing.
    for (const auto& c : cases) {
        run_sim_case(c, put_edid_files);
    }
}

TEST(profile_download, writes_the_slot_bytes_and_names_each_file)
{
    // The empty braces give no setup. The last argument runs after the command and checks the
    // written file against default_slot(3), the content the simulator holds in slot 3 before any
    // upload.
    run_sim_case({"one slot",
                  {"profile", "download", "3", "out.bin"},
                  {},
                  {download_request({3})},
                  saved_line(3, "out.bin"),
                  "",
                  0},
                 {}, [](const test_support::sim_process& sim) {
                     EXPECT_EQ(file_bytes(file_path(sim, "out.bin")), default_slot(3));
                 });
    // "-t=1" is the option written with an equals sign. Both slots go out in one request, in
    // command-line order, and each file receives only its own slot.
    run_sim_case({"two slots",
                  {"profile", "download", "-t=1", "5", "five.bin", "0", "zero.bin"},
                  {},
                  {download_request({5, 0})},
                  saved_line(5, "five.bin") + saved_line(0, "zero.bin"),
                  "",
                  0},
                 {}, [](const test_support::sim_process& sim) {
                     EXPECT_EQ(file_bytes(file_path(sim, "five.bin")), default_slot(5));
                     EXPECT_EQ(file_bytes(file_path(sim, "zero.bin")), default_slot(0));
                 });
}

// The device may answer in another order, leave a slot out or add one: every file gets the
// EDID of the slot it was named after, or none.
TEST(profile_download, pairs_the_returned_slots_with_files_by_number)
{
    // Contents distinct from the simulator's defaults, so a file shows whether it came from the
    // faked reply.
    const std::string edid_3 = numbered_bytes(256, 3);
    const std::string edid_4 = numbered_bytes(256, 4);
    const std::string edid_5 = numbered_bytes(256, 5);
    // Slots 3 and 5 with their file names, shared by every case below.
    const std::vector<std::string> asked = {"profile", "download", "3", "three.bin", "5", "five.bin"};
    // Builds the check for the two files. An empty expectation means the file must not exist, and
    // its bytes must then read as empty too.
    const auto files_hold = [](std::string three, std::string five) {
        return [three, five](const test_support::sim_process& sim) {
            // The pair is built from a const char* name and a std::string content, so name can go
            // straight to file_path and SCOPED_TRACE.
            for (const auto& [name, bytes] : {std::pair{"three.bin", three}, std::pair{"five.bin", five}}) {
                SCOPED_TRACE(name);
                EXPECT_EQ(fs::exists(file_path(sim, name)), !bytes.empty());
                EXPECT_EQ(file_bytes(file_path(sim, name)), bytes);
            }
        };
    };

    // The saved lines follow the order of the reply, 5 then 3, not the order of the command line.
    run_sim_case({"reordered",
                  asked,
                  {"--fault", test_support::text_reply_rule(download_reply({{5, edid_5}, {3, edid_3}}))},
                  {download_request({3, 5})},
                  saved_line(5, "five.bin") + saved_line(3, "three.bin"),
                  "",
                  0},
                 {}, files_hold(edid_3, edid_5));
    // A slot missing from the reply is named on standard error and turns the exit status to 1, but
    // the other slot is still saved.
    run_sim_case({"one slot missing",
                  asked,
                  {"--fault", test_support::text_reply_rule(download_reply({{5, edid_5}}))},
                  {download_request({3, 5})},
                  saved_line(5, "five.bin"),
                  "Profile 3 was not returned by the device.\n",
                  1},
                 {}, files_hold("", edid_5));
    // Slot 4 was not asked for. It is reported as an error after the missing slot 5, yet slot 3
    // from the same reply is still written.
    run_sim_case({"another slot instead",
                  asked,
                  {"--fault", test_support::text_reply_rule(download_reply({{4, edid_4}, {3, edid_3}}))},
                  {download_request({3, 5})},
                  saved_line(3, "three.bin"),
                  "Profile 5 was not returned by the device.\n"
                  "std::runtime_error - Profile 4 was returned by the device without a file name "
                  "to save it to.\n",
                  1},
                 {}, files_hold(edid_3, ""));
    // One file name and two returned slots. The extra slot 5 fails the command, but three.bin is
    // still written.
    run_sim_case({"more slots than file names",
                  {"profile", "download", "3", "three.bin"},
                  {"--fault", test_support::text_reply_rule(download_reply({{3, edid_3}, {5, edid_5}}))},
                  {download_request({3})},
                  saved_line(3, "three.bin"),
                  "std::runtime_error - Profile 5 was returned by the device without a file name "
                  "to save it to.\n",
                  1},
                 {}, files_hold(edid_3, ""));
    // An empty data list names every asked slot as missing, in command-line order, and writes no
    // file.
    run_sim_case({"nothing returned",
                  asked,
                  {"--fault", test_support::text_reply_rule(download_reply({}))},
                  {download_request({3, 5})},
                  "",
                  "Profile 3 was not returned by the device.\n"
                  "Profile 5 was not returned by the device.\n",
                  1},
                 {}, files_hold("", ""));
}

// An item object is the unit of pairing: an item without a usable EDID gives its slot no
// file, and never lends its number or its EDID to the item next to it.
TEST(profile_download, takes_number_and_edid_only_from_the_same_item)
{
    const std::string edid_5 = numbered_bytes(256, 5);
    const std::string edid_6 = numbered_bytes(256, 6);
    // The replies carry each EDID as base64 text, so the neighbouring item is built from that
    // text.
    const std::string text_6 = base64_of(edid_6);
    // The good slot-6 item in both member orders, so a value kept from the preceding item would be
    // caught whichever member comes first.
    const std::pair<std::string, std::string> neighbours[] = {
        {"number first", "{\"profile\":6,\"edid\":\"" + text_6 + "\"}"},
        {"EDID first", "{\"edid\":\"" + text_6 + "\",\"profile\":6}"},
    };
    // Each unusable item before slot 6 in both member orders, and the good item first: what
    // follows it takes nothing from it either.
    std::vector<std::pair<std::string, std::string>> replies;
    // unusable_items gives named slot-5 items that must not yield a file. Each one is paired with
    // both forms of the slot-6 item, so every pairing is tried.
    for (const auto& [item_name, item] : unusable_items(5, edid_5)) {
        for (const auto& [neighbour_name, neighbour] : neighbours) {
            replies.emplace_back(item_name + ", then slot 6 " + neighbour_name, item + "," + neighbour);
        }
    }
    // The reverse order: a good item followed by one with an empty EDID. Slot 5 must not take slot
    // 6's EDID.
    replies.emplace_back("slot 6, then an empty EDID for slot 5",
                         neighbours[0].second + ",{\"edid\":\"\",\"profile\":5}");
    // Whatever the reply, the expectation is the same: six.bin holds edid_6, and five.bin,
    // reported as not returned, does not exist.
    for (const auto& [name, items] : replies) {
        run_sim_case({name,
                      {"profile", "download", "5", "five.bin", "6", "six.bin"},
                      {"--fault", test_support::text_reply_rule(download_reply_of(items))},
                      {download_request({5, 6})},
                      saved_line(6, "six.bin"),
                      "Profile 5 was not returned by the device.\n",
                      1},
                     {}, [&](const test_support::sim_process& sim) {
                         EXPECT_FALSE(fs::exists(file_path(sim, "five.bin")));
                         EXPECT_EQ(file_bytes(file_path(sim, "six.bin")), edid_6);
                     });
    }
}

TEST(profile_download, fails_on_files_it_cannot_write)
{
    // In each case below the slot that can be written is 3, so every check looks only at
    // three.bin.
    const auto only_three_bin = [](const test_support::sim_process& sim) {
        EXPECT_EQ(file_bytes(file_path(sim, "three.bin")), default_slot(3));
    };
    // Every slot is accounted for: the one saved on standard output, the other on standard
    // error with its file and the system's reason.
    run_sim_case({"cannot create",
                  {"profile", "download", "5", "none/five.bin", "3", "three.bin"},
                  {},
                  {download_request({5, 3})},
                  saved_line(3, "three.bin"),
                  "Profile 5 was not saved: Cannot open file none/five.bin for writing: No such file or directory.\n",
                  1},
                 {}, only_three_bin);
    // Under Wine /dev/full is no device of Windows.
    if (fs::is_character_file("/dev/full") && !test_support::runs_on_windows()) {
        // Opening /dev/full succeeds but writing to it fails, so this case reaches the write error
        // rather than the open error.
        run_sim_case({"disk full",
                      {"profile", "download", "3", "three.bin", "5", "/dev/full"},
                      {},
                      {download_request({3, 5})},
                      saved_line(3, "three.bin"),
                      "Profile 5 was not saved: Cannot write file /dev/full: No space left on device.\n",
                      1},
                     {}, only_three_bin);
    }
    // A slot without a file name is refused before anything is sent, so even the complete pair
    // before it writes nothing.
    run_sim_case({"no file name",
                  {"profile", "download", "3", "three.bin", "5"},
                  {},
                  {},
                  "",
                  "std::runtime_error - missing file name for profile 5\n",
                  1},
                 {},
                 [](const test_support::sim_process& sim) { EXPECT_FALSE(fs::exists(file_path(sim, "three.bin"))); });
    // A word that the command line does not know refuses the whole of it: nothing is sent,
    // no file written.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"3", "c.bin", "x", "4", "d.bin"}, {"3", "c.bin", "-t", "1", "4", "d.bin"}}) {
        // words[2] is the word the command line does not know. The second list shows that an
        // option such as -t is not taken after the slots have begun.
        std::vector<std::string> arguments{"profile", "download"};
        arguments.insert(arguments.end(), words.begin(), words.end());
        run_sim_case({"unknown word " + words[2], arguments, {}, {}, "", profile_help(words[2]), 1}, {},
                     [](const test_support::sim_process& sim) {
                         EXPECT_FALSE(fs::exists(file_path(sim, "c.bin")));
                         EXPECT_FALSE(fs::exists(file_path(sim, "d.bin")));
                     });
    }
    // -h stands where the first slot number should be and gets the profile help naming it. The
    // case has no setup and no check.
    run_sim_case(
        {"an option where the slots belong", {"profile", "download", "-h"}, {}, {}, "", profile_help("-h"), 1});
    // 256 is one past the largest slot number, so it is refused before any request.
    run_sim_case({"slot out of range",
                  {"profile", "download", "256", "x.bin"},
                  {},
                  {},
                  "",
                  "std::runtime_error - Profile number \"256\" is not a whole number from 0 to 255.\n",
                  1});
}

TEST(profile_reset, sends_the_numbers_and_prints_nothing)
{
    // "all" stands alone and sends slots 0 to 7 in one request. A number before or after it makes
    // the whole line unknown. Words such as "0x7" or "3.9" are refused whole instead of being read
    // up to their first non-digit.
    const sim_case cases[] = {
        {"all", {"profile", "reset", "-t", "0", "all"}, {}, {reset_request({0, 1, 2, 3, 4, 5, 6, 7})}, "", "", 0},
        {"two", {"profile", "reset", "-t", "0", "2", "5"}, {}, {reset_request({2, 5})}, "", "", 0},
        {"none sends nothing", {"profile", "reset", "-t", "0"}, {}, {}, "", profile_help("<empty>"), 1},
        {"then an unknown word sends nothing",
         {"profile", "reset", "-t", "0", "2", "all"},
         {},
         {},
         "",
         profile_help("all"),
         1},
        {"all, then a number sends nothing", {"profile", "reset", "all", "3"}, {}, {}, "", profile_help("3"), 1},
        {"not a number",
         {"profile", "reset", "some"},
         {},
         {},
         "",
         "std::runtime_error - Profile number \"some\" is not a whole number from 0 to 255.\n",
         1},
        {"a word std::stoi would have read as slot 0",
         {"profile", "reset", "0x7"},
         {},
         {},
         "",
         "std::runtime_error - Profile number \"0x7\" is not a whole number from 0 to 255.\n",
         1},
        {"a later word std::stoi would have read as slot 3",
         {"profile", "reset", "2", "3.9"},
         {},
         {},
         "",
         "std::runtime_error - Profile number \"3.9\" is not a whole number from 0 to 255.\n",
         1},
        {"device refuses the slot",
         {"profile", "reset", "-t", "1", "8"},
         {},
         {reset_request({8})},
         "",
         "error in " + shown(reset_request({8})) + " - [User profiles/error - no such profile slot (3)]\n",
         1},
    };
    // No setup is needed, because reset reads no files.
    for (const auto& c : cases) {
        run_sim_case(c);
    }
}

// With VISTREL_VERIFY=1 an upload that the device took in silence is read back in one more
// exchange and compared with its files.
struct verify_case {
    // Shown by SCOPED_TRACE when a case fails.
    std::string name;
    std::string verify;  // the value of VISTREL_VERIFY
    std::vector<std::string> arguments;  // after "-c <port>"
    std::vector<std::string> faults;  // fault rules of the simulator
    // The requests the simulator must have received, in order. With verification on, a download of
    // the uploaded slots follows the upload.
    std::vector<std::string> requests;
    // The expected standard error. Standard output must always be empty for these cases.
    std::string error;
    int status = 0;
};

// A rule that answers only the download requests with `text`.
std::string on_download(const std::string& text)
{
    // rule.substr(1) removes the opening brace of the reply rule, so the category and sort filters
    // join the same object. If the rule is {R}, the result is {"category":"user
    // profiles","sort":"download",R}.
    std::string rule = test_support::text_reply_rule(text);
    return R"({"category":"user profiles","sort":"download",)" + rule.substr(1);
}

TEST(profile_upload, verified_reads_the_slots_back_and_names_each_one_that_differs)
{
    const std::vector<std::string> upload_a_b = {"profile", "upload", "-t", "0", "1", "a.bin", "2", "b.bin"};
    const std::string a_then_b = upload_request({{1, edid_a}, {2, edid_b}});
    // The three kinds of verification message. The first names a slot whose bytes differ; the next
    // two name a slot that did not come back, each with its file.
    const std::string differs_2 = "Profile 2 read back from the device differs from file \"b.bin\".\n";
    const std::string missing_2 = "Profile 2 was not read back from the device after the upload of file \"b.bin\".\n";
    const std::string missing_1 = "Profile 1 was not read back from the device after the upload of file \"a.bin\".\n";
    // An error reply to the upload itself. The case that uses it expects no read-back request at
    // all.
    const std::string upload_refused_rule =
        R"({"category":"user profiles","sort":"upload","reply":"error","number":261,"message":"busy"})";
    const std::string shown_upload = "JSON <" + a_then_b.substr(0, a_then_b.size() - 1) + ">";
    const std::string shown_download =
        "JSON <" + download_request({1, 2}).substr(0, download_request({1, 2}).size() - 1) + ">";

    // "a slot given twice" reads slot 1 back once and compares it with its last file, b.bin. In
    // "one slot of a sent twice differs", slot 2 comes back twice and is reported although its
    // first copy matches. In "other slots do not stand in", slot 3 does not replace the missing
    // slot 1.
    const verify_case cases[] = {
        {"device holds what was sent", "1", upload_a_b, {}, {a_then_b, download_request({1, 2})}, "", 0},
        {"verification off", "0", upload_a_b, {}, {a_then_b}, "", 0},
        {"a slot given twice holds its last file",
         "1",
         {"profile", "upload", "-t", "0", "1", "a.bin", "1", "b.bin"},
         {},
         {upload_request({{1, edid_a}, {1, edid_b}}), download_request({1})},
         "",
         0},
        {"one slot differs",
         "1",
         upload_a_b,
         {on_download(download_reply({{1, edid_a}, {2, edid_a}}))},
         {a_then_b, download_request({1, 2})},
         differs_2,
         1},
        {"one slot of a sent twice differs",
         "1",
         upload_a_b,
         {on_download(download_reply({{2, edid_b}, {1, edid_a}, {2, edid_a}}))},
         {a_then_b, download_request({1, 2})},
         differs_2,
         1},
        {"a shorter EDID differs",
         "1",
         upload_a_b,
         {on_download(download_reply({{1, edid_a}, {2, edid_b.substr(0, 128)}}))},
         {a_then_b, download_request({1, 2})},
         differs_2,
         1},
        {"one slot does not come back",
         "1",
         upload_a_b,
         {on_download(download_reply({{1, edid_a}}))},
         {a_then_b, download_request({1, 2})},
         missing_2,
         1},
        {"other slots do not stand in",
         "1",
         upload_a_b,
         {on_download(download_reply({{3, edid_a}, {2, edid_a}}))},
         {a_then_b, download_request({1, 2})},
         missing_1 + differs_2,
         1},
        {"an upload the device refused is not read back",
         "1",
         {"profile", "upload", "-t", "2", "1", "a.bin", "2", "b.bin"},
         {upload_refused_rule},
         {a_then_b},
         "error in " + shown_upload + " - [User profiles/error - busy (261)]\n",
         1},
        {"a read-back that fails is reported as a download",
         "1",
         upload_a_b,
         {R"({"category":"user profiles","sort":"download","reply":"error","number":261,"message":"busy"})"},
         {a_then_b, download_request({1, 2})},
         "error in " + shown_download + " - [User profiles/error - busy (261)]\n",
         1},
        // It waits the default time-out, although the upload was given none.
        {"a silent read-back",
         "1",
         upload_a_b,
         {R"({"category":"user profiles","sort":"download","reply":"silent"})"},
         {a_then_b, download_request({1, 2})},
         "std::runtime_error - waiting for result timeouted\n",
         1},
    };
    for (const verify_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each fault rule becomes its own "--fault <rule>" pair of simulator arguments.
        std::vector<std::string> sim_arguments;
        for (const std::string& fault : c.faults) {
            sim_arguments.insert(sim_arguments.end(), {"--fault", fault});
        }
        test_support::sim_process sim(sim_arguments);
        put_edid_files(sim);
        std::vector<std::string> arguments = c.arguments;
        // The port of this case's simulator goes in front, because verify_case keeps the arguments
        // without it.
        arguments.insert(arguments.begin(), {"-c", test_support::port_of(sim)});
        test_support::process_options options;
        // Running in the simulator's folder lets a.bin and b.bin resolve as relative names.
        options.working_directory = sim.folder();
        // run_vistrel first takes VISTREL_VERIFY from the environment and then sets it from
        // options, so each case decides verification with its own value.
        options.set_environment.emplace_back("VISTREL_VERIFY", c.verify);
        expect_result(run_vistrel(arguments, no_usb_bus, options), "", c.error, c.status);
        // The requests are compared only after the simulator has logged this note, at most 5
        // seconds later. If the note never comes, the case stops at this ASSERT.
        ASSERT_TRUE(sim.wait_for_note("unread bytes discarded", std::chrono::seconds(5)));
        EXPECT_EQ(sim.requests(), c.requests);
    }
}

// Upload a file, download it again, reset the slot: the bytes come back unchanged, then the
// default returns. One simulator keeps its slots between the runs.
TEST(profile_round_trip, returns_the_uploaded_bytes)
{
    // A single simulator for every run, so the upload's bytes are still in slot 4 for the
    // download.
    test_support::sim_process sim;
    put_file(file_path(sim, "in.bin"), edid_a);

    expect_result(run_on(sim, {"profile", "upload", "-t", "0", "4", "in.bin"}), "", "", 0);
    expect_result(run_on(sim, {"profile", "download", "4", "out.bin"}), saved_line(4, "out.bin"), "", 0);
    EXPECT_EQ(file_bytes(file_path(sim, "out.bin")), edid_a);

    // After the reset, the same download returns the simulator's default for slot 4 instead of
    // edid_a.
    expect_result(run_on(sim, {"profile", "reset", "-t", "0", "4"}), "", "", 0);
    expect_result(run_on(sim, {"profile", "download", "4", "out.bin"}), saved_line(4, "out.bin"), "", 0);
    EXPECT_EQ(file_bytes(file_path(sim, "out.bin")), default_slot(4));
}

}  // namespace
}  // namespace vistrel::e2e
