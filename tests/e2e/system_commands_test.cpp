// "system information" against the simulator, and the local "_service check" copy.
#include "tests/e2e/profile_fixture.hpp"
#include "tests/support/temporary_folder.hpp"

#include <filesystem>

namespace vistrel::e2e {
namespace {

namespace fs = std::filesystem;

// Each request is one JSON object on a line that ends with a newline, the form that the requests
// list compares.
const std::string information_request = "{\"category\":\"system\",\"case\":\"get\",\"sort\":\"information\"}\n";

TEST(system_information, prints_the_five_lines)
{
    // In "other versions" the simulator flags set the four values, and "information" given twice
    // sends two requests and prints the block twice. In "no answer" a silent simulator, with -t 1,
    // ends in the time-out error and status 1.
    const sim_case cases[] = {
        {"defaults",
         {"system", "information"},
         {},
         {information_request},
         "system information:\n"
         "hardware version: 1.3.B\n"
         "firmware version: 2.7\n"
         "json schema version: 1.1\n"
         "schema url: https://vistrel.example/schema/device-1.1.json\n",
         "",
         0},
        {"other versions",
         {"system", "information", "information"},
         {"--hardware", "10.0", "--firmware", "3.12.rc1", "--schema", "2.0", "--schema-url", "urn:vistrel:2"},
         {information_request, information_request},
         std::string("system information:\n"
                     "hardware version: 10.0\n"
                     "firmware version: 3.12.rc1\n"
                     "json schema version: 2.0\n"
                     "schema url: urn:vistrel:2\n")
             + "system information:\n"
               "hardware version: 10.0\n"
               "firmware version: 3.12.rc1\n"
               "json schema version: 2.0\n"
               "schema url: urn:vistrel:2\n",
         "",
         0},
        {"no answer",
         {"system", "information", "-t", "1"},
         {"--fault", R"({"reply":"silent"})"},
         {information_request},
         "",
         "std::runtime_error - waiting for result timeouted\n",
         1},
    };
    for (const auto& c : cases) {
        run_sim_case(c);
    }
}

// Wraps the item objects in a system "state" reply of sort "information", for use as a faked reply
// text.
std::string information_reply_of(const std::string& items)
{
    return "{\"category\":\"system\",\"case\":\"state\",\"sort\":\"information\",\"data\":[" + items + "]}";
}

// The expected five lines. A version that is not received prints as "0.0", and a missing url as an
// empty line end.
std::string information_lines(const std::string& hardware, const std::string& firmware, const std::string& schema,
                              const std::string& url)
{
    return "system information:\nhardware version: " + hardware + "\nfirmware version: " + firmware
        + "\njson schema version: " + schema + "\nschema url: " + url + "\n";
}

// Each item object gives at most the one version its own "item" names; nothing of an item
// carries over to the next one.
TEST(system_information, takes_each_version_only_from_its_own_item)
{
    // The hardware note is printed after the minor number with a dot, so this item shows as
    // "1.3.B".
    const std::string hardware = R"({"item":"hardware","version":{"major":1,"minor":3,"note":"B"}})";
    const std::string firmware = R"({"item":"firmware","version":{"major":2,"minor":7}})";
    const std::string schema = R"({"item":"JSON schema","version":{"major":1,"minor":1},"url":"urn:s"})";
    struct item_case {
        const char* name;
        std::string items;
        std::string output;
    };
    // Unknown items are skipped wherever they stand. The url counts only from the "JSON schema"
    // item. A version 0.0 prints without its note. Members split across two items give nothing. A
    // major or minor outside 0 to 4294967295 leaves that whole version at 0.0.
    const item_case cases[] = {
        {"an unknown item first",
         R"({"item":"bootloader","version":{"major":9,"minor":4}},)" + hardware + "," + firmware + "," + schema,
         information_lines("1.3.B", "2.7", "1.1", "urn:s")},
        {"an unknown item with its version first",
         R"({"version":{"major":9,"minor":4,"note":"x"},"item":"bootloader"},)" + firmware + "," + hardware + ","
             + schema,
         information_lines("1.3.B", "2.7", "1.1", "urn:s")},
        {"an unknown item between",
         hardware + R"(,{"item":"bootloader","version":{"major":9,"minor":4}},)" + firmware + "," + schema,
         information_lines("1.3.B", "2.7", "1.1", "urn:s")},
        {"schema without url before firmware",
         hardware + R"(,{"item":"JSON schema","version":{"major":1,"minor":1}},)" + firmware,
         information_lines("1.3.B", "2.7", "0.0", "")},
        {"url in another item",
         R"({"item":"hardware","url":"urn:wrong","version":{"major":1,"minor":3}},)"
         R"({"item":"JSON schema","version":{"major":1,"minor":1}})",
         information_lines("1.3", "0.0", "0.0", "")},
        {"note of a version 0.0", R"({"item":"hardware","version":{"major":0,"minor":0,"note":"x"}},)" + firmware,
         information_lines("0.0", "2.7", "0.0", "")},
        {"version 0.0, then a version without item",
         R"({"item":"firmware","version":{"major":0,"minor":0}},{"version":{"major":4,"minor":2}})",
         information_lines("0.0", "0.0", "0.0", "")},
        {"item name alone, then its version alone",
         R"({"item":"hardware"},{"version":{"major":1,"minor":3}},)" + firmware,
         information_lines("0.0", "2.7", "0.0", "")},
        {"version first in its item", R"({"version":{"major":2,"minor":7},"item":"firmware"})",
         information_lines("0.0", "2.7", "0.0", "")},
        {"only the hardware", hardware, information_lines("1.3.B", "0.0", "0.0", "")},
        // A number outside 32 bits is not received, never a part of it.
        {"a major above 32 bits", R"({"item":"hardware","version":{"major":4294967297,"minor":3}},)" + firmware,
         information_lines("0.0", "2.7", "0.0", "")},
        {"a negative minor", R"({"item":"firmware","version":{"major":2,"minor":-1}},)" + hardware,
         information_lines("1.3.B", "0.0", "0.0", "")},
        {"the largest 32-bit numbers", R"({"item":"firmware","version":{"major":4294967295,"minor":4294967295}})",
         information_lines("0.0", "4294967295.4294967295", "0.0", "")},
    };
    // Every case sends the same one request and must succeed with status 0. Only the printed lines
    // differ.
    for (const auto& c : cases) {
        run_sim_case({c.name,
                      {"system", "information"},
                      {"--fault", test_support::text_reply_rule(information_reply_of(c.items))},
                      {information_request},
                      c.output,
                      "",
                      0});
    }
}

// Each test gets its own temporary folder, which is the working directory of every check run.
class service_check : public ::testing::Test {
protected:
    // Runs "_service check" with the given words, inside the folder and without a USB bus.
    test_support::process_result check(const std::vector<std::string>& words)
    {
        std::vector<std::string> arguments = {"_service", "check"};
        arguments.insert(arguments.end(), words.begin(), words.end());
        test_support::process_options options;
        options.working_directory = folder.path().string();
        return run_vistrel(arguments, no_usb_bus, options);
    }
    // The full path of a name inside the folder, used to put and read files there.
    std::string at(const std::string& name) const { return (folder.path() / name).string(); }

    test_support::temporary_folder folder;
};

TEST_F(service_check, copies_the_first_256_bytes_to_the_d_file)
{
    // 300 bytes, so the copy must stop at 256. The source file must stay unchanged.
    const std::string bytes = numbered_bytes(300, 7);
    put_file(at("screen.bin"), bytes);
    expect_result(check({"screen.bin"}), "", "", 0);
    EXPECT_EQ(file_bytes(at("screen.bin.D")), bytes.substr(0, 256));
    EXPECT_EQ(file_bytes(at("screen.bin")), bytes);
}

TEST_F(service_check, fails_without_writing_on_files_it_cannot_use)
{
    put_file(at("short.bin"), numbered_bytes(128, 7));
    put_file(at("taken.bin"), numbered_bytes(256, 7));
    // A folder already stands at the target name, so the copy cannot be opened for writing.
    fs::create_directory(at("taken.bin.D"));

    expect_result(check({"short.bin"}), "",
                  "std::runtime_error - Cannot read 256 bytes from file \"short.bin\": it holds 128.\n", 1);
    EXPECT_FALSE(fs::exists(at("short.bin.D")));
    expect_result(check({"missing.bin"}), "",
                  "std::runtime_error - Cannot read file \"missing.bin\": No such file or directory.\n", 1);
    EXPECT_FALSE(fs::exists(at("missing.bin.D")));
    expect_result(check({"taken.bin"}), "",
                  "std::runtime_error - Cannot open file taken.bin.D for writing: it is a folder.\n", 1);
    // The refused copy leaves the existing folder in place.
    EXPECT_TRUE(fs::is_directory(at("taken.bin.D")));
    // With no file name, the check fails before touching any file.
    expect_result(check({}), "", "std::runtime_error - missing file name\n", 1);
}

}  // namespace
}  // namespace vistrel::e2e
