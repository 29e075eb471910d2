/*
 * Parses profile numbers and file names from the cursor, checks them while the command line is
 * matched, and then queues a plan_step closure that holds copies of what was parsed. Upload files
 * are read and download targets are checked for shared files before anything is queued. The queued
 * steps use device_for_command and report slot by slot. failure_reported means the failure is
 * already printed; a runtime_error carries its own message. pair_downloads decides which returned
 * record goes into which download target.
 */
#include "console/cli/profile_commands.hpp"

#include "console/cli/command_plan.hpp"
#include "console/cli/edid_file.hpp"
#include "console/cli/system_commands.hpp"
#include "console/cli/command_context.hpp"
#include "console/cli/console_device.hpp"
#include "contract/device_contract.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace vistrel {
namespace {

bool is_digit(char character)
{
    return character >= '0' && character <= '9';
}

// "-t", "-h", "--help": an option's word, which no profile number is mistaken for ("-1" is a
// number, if a refused one).
bool looks_like_option(std::string_view word)
{
    // A lone "-" is not an option, and "-1" is not one either, so both reach the profile-number
    // refusal.
    return word.size() >= 2 && word[0] == '-' && !is_digit(word[1]);
}

// A word that is meant as a number, whether or not it is a valid one: "3", "3abc", "0x7",
// "+3", "-1", " 3": what std::stoi would read a number from.
bool looks_like_number(std::string_view word)
{
    // An empty or all-blank word gives npos, which fails both checks below. Example: " +3" gives
    // index 1, the sign moves it to 2, and '3' is a digit, so true; "+" alone moves past the end,
    // so false.
    std::size_t first = word.find_first_not_of(" \t\n\v\f\r");
    if (first < word.size() && (word[first] == '+' || word[first] == '-')) {
        ++first;
    }
    return first < word.size() && is_digit(word[first]);
}

[[noreturn]] void refuse_profile_number(std::string_view word)
{
    // The upper bound comes from profile_id_t itself, so the message follows its range.
    throw std::runtime_error("Profile number \"" + std::string(word) + "\" is not a whole number from 0 to "
                             + std::to_string(std::numeric_limits<profile_id_t>::max()) + ".");
}

// The refusal of a download that would save two slots into one file; empty when every slot
// has a file of its own. Devices and pipes are no files: they take one slot after another.
std::string shared_file_refusal(const std::vector<download_target>& targets)
{
    // One entry per target, in the same order; devices and pipes give none.
    std::vector<std::optional<std::filesystem::path>> files;
    for (const download_target& target : targets) {
        files.push_back(replaced_file(target.file_name));
    }
    for (std::size_t later = 1; later < targets.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            // A target with no file never conflicts, so two slots sent to /dev/stdout pass. Pairs
            // are checked by later index first. Example: "a" and "./a" resolve alike, giving
            // "Profiles 1 and 2 would both be saved to file "a" (also named "./a")".
            if (!files[later] || files[earlier] != files[later]) {
                continue;
            }
            const download_target& first = targets[earlier];
            const download_target& second = targets[later];
            std::string text = "Profiles " + std::to_string(first.number) + " and " + std::to_string(second.number)
                + " would both be saved to file \"" + first.file_name + "\"";
            if (second.file_name != first.file_name) {
                text += " (also named \"" + second.file_name + "\")";
            }
            return text + ": each profile needs a file of its own.";
        }
    }
    return {};
}

// 97 inner characters plus two bars give 99.
constexpr std::size_t table_inner_width = 97;  // between the outer bars of the 99-character frame

const std::string frame_line = "+" + std::string(table_inner_width, '-') + "+";
const std::string separator_line = "|" + std::string(table_inner_width, '-') + "|";

std::string title_line()
{
    std::string line = "| Available profiles:";
    // Pads the title with spaces to 98 characters, one bar and 97 inner, so the closing bar lands
    // at column 99.
    line.resize(table_inner_width + 1, ' ');
    return line + "|";
}

// Reads the uploaded slots back and names every slot that does not hold its file's bytes,
// with the last file given for it.
void verify_upload(const std::vector<profile>& records, const std::vector<std::string>& file_names)
{
    const std::vector<read_back_failure> failures = device_for_command().read_back(records);
    for (const read_back_failure& failure : failures) {
        std::string file_name;
        // A slot that matches no record leaves the file name empty. Both sizes bound the index.
        for (std::size_t i = 0; i < records.size() && i < file_names.size(); ++i) {
            if (records[i].id == failure.number) {
                file_name = file_names[i];
            }
        }
        std::cerr << read_back_failure_text(failure, file_name) << std::endl;
    }
    if (!failures.empty()) {
        throw failure_reported{};  // the slots are named above
    }
}

// Downloads the slots and saves each into the file named after it. Every slot asked for is
// accounted for: saved (standard output), or not saved and why (standard error); a file that
// cannot be written does not keep the others from being saved.
void download_into_files(const std::vector<profile_id_t>& numbers, const std::vector<download_target>& targets)
{
    const downloaded_profiles reply = device_for_command().download(numbers);
    const std::vector<profile>& records = reply.profiles;
    const download_pairing pairing = pair_downloads(targets, records);

    // Indexed by target, so each failure text stays with its target; an empty text means the file
    // was written.
    std::vector<std::string> write_failures(targets.size());
    // Every write is tried before any line is printed, so one failing file does not stop the
    // others.
    for (const auto& match : pairing.saved) {
        try {
            write_edid_file(targets[match.target].file_name, records[match.record]);
        } catch (const std::runtime_error& failure) {
            write_failures[match.target] = failure.what();
        }
    }
    // Starts false when some asked slot did not come back at all.
    bool all_saved = pairing.missing.empty();
    for (const auto& match : pairing.saved) {
        const unsigned number = records[match.record].id;
        const std::string& failure = write_failures[match.target];
        if (failure.empty()) {
            std::cout << "Profile " << number << " successfully downloaded and saved to file \""
                      << targets[match.target].file_name << "\"." << std::endl;
        } else {
            std::cerr << "Profile " << number << " was not saved: " << failure << std::endl;
            all_saved = false;
        }
    }
    for (const std::size_t target : pairing.missing) {
        std::cerr << not_returned_text(targets[target].number, reply.refused) << std::endl;
    }
    // Only the first unrequested record is named. The throw comes after every other line is
    // printed, so the saved files stay saved.
    if (!pairing.unrequested.empty()) {
        const unsigned number = records[pairing.unrequested.front()].id;
        throw std::runtime_error("Profile " + std::to_string(number)
                                 + " was returned by the device without a file name to save it to.");
    }
    if (!all_saved) {
        throw failure_reported{};  // the slots are named above
    }
}

void print_profile_list()
{
    const std::vector<profile> records = device_for_command().download(all_profile_slots()).profiles;
    // An empty reply prints no frame at all.
    if (records.empty()) {
        return;
    }

    std::cout << frame_line << std::endl;
    std::cout << title_line() << '\n';
    std::cout << separator_line << std::endl;
    std::cout << "| profile slot | resolution   | screen size | part number   | data string     "
                 "| ECU     | CAN BUS |"
              << std::endl;
    std::cout << separator_line << std::endl;
    for (const profile& record : records) {
        // The cast prints the slot as a number.
        std::cout << "|      " << static_cast<unsigned>(record.id) << "       | "
                  << format_profile_row(record.edid, false, true) << " |" << std::endl;
    }
    std::cout << frame_line << std::endl;
}

}  // namespace

void run_upload(arg_cursor& cursor, arg_vector args)
{
    std::vector<profile_id_t> numbers;
    std::vector<profile> records;
    std::vector<std::string> file_names;
    // Each number takes the next word as its file, and the file is read at once. A missing or
    // short file throws during matching, before anything is queued.
    while (parse_profile_number(cursor, args, numbers)) {
        profile record;
        record.id = numbers.back();
        file_names.push_back(take_file_name(cursor, args, missing_file_name_for(record.id)));
        read_edid_file(file_names.back(), record);
        records.push_back(record);
    }
    // parse_profile_number throws on a first word that is no number, so this is reached only when
    // no words are left.
    if (records.empty()) {
        throw unrecognised_word{};
    }
    // The closure holds its own copies. verify is read when the step runs, from the context
    // plan_step copied.
    plan_step([records, file_names] {
        device_for_command().upload(records);
        if (command_settings().verify) {
            verify_upload(records, file_names);
        }
    });
}

void run_download(arg_cursor& cursor, arg_vector args)
{
    std::vector<profile_id_t> numbers;
    std::vector<download_target> targets;
    while (parse_profile_number(cursor, args, numbers)) {
        const profile_id_t number = numbers.back();
        targets.push_back({number, take_file_name(cursor, args, missing_file_name_for(number))});
    }
    if (targets.empty()) {
        throw unrecognised_word{};
    }
    // Refused before planning, so nothing is sent to the device.
    if (const std::string refusal = shared_file_refusal(targets); !refusal.empty()) {
        throw std::runtime_error(refusal);
    }
    plan_step([numbers, targets] { download_into_files(numbers, targets); });
}

void run_reset(arg_cursor& cursor, arg_vector args)
{
    std::vector<profile_id_t> numbers;
    // A negative cursor means a word is left. "all" consumes only itself; later words stay for the
    // caller.
    if (cursor < 0 && std::string_view(args[cursor]) == "all") {
        ++cursor;
        numbers = all_profile_slots();
    } else {
        // The loop body is empty: parse_profile_number appends and consumes.
        while (parse_profile_number(cursor, args, numbers)) {
        }
    }
    if (numbers.empty()) {
        throw unrecognised_word{};
    }
    plan_step([numbers] { device_for_command().reset(numbers); });
}

void run_list(arg_cursor& /*cursor*/, arg_vector /*args*/)
{
    // Consumes no words; any that follow are left for the caller to match.
    plan_step(print_profile_list);
}

bool parse_profile_number(arg_cursor& cursor, arg_vector args, std::vector<profile_id_t>& numbers)
{
    if (cursor >= 0) {
        return false;
    }
    const std::string_view word(args[cursor]);
    // The type's maximum is the bound handed to read_whole_number.
    if (const std::optional<std::uint32_t> number = read_whole_number(word, std::numeric_limits<profile_id_t>::max())) {
        numbers.push_back(static_cast<profile_id_t>(*number));
        ++cursor;
        return true;
    }
    // First word: "-h" gives unrecognised_word, while "abc" or "-1" is refused as a number.
    if (numbers.empty()) {
        if (looks_like_option(word)) {
            throw unrecognised_word{};
        }
        refuse_profile_number(word);
    }
    // Later words: "3abc" is refused, while "-t" or any other word ends the numbers, left
    // unconsumed for the caller.
    if (looks_like_number(word)) {
        refuse_profile_number(word);
    }
    return false;
}

std::string take_file_name(arg_cursor& cursor, arg_vector args, const std::string& missing_text)
{
    if (cursor >= 0) {
        throw std::runtime_error(missing_text);
    }
    // Any word is taken as the file name, even one that looks like an option.
    std::string name = args[cursor];
    ++cursor;
    return name;
}

std::string missing_file_name_for(unsigned number)
{
    return "missing file name for profile " + std::to_string(number);
}

download_pairing pair_downloads(const std::vector<download_target>& targets, const std::vector<profile>& records)
{
    download_pairing pairing;
    // The served flags let a number asked for twice take two records.
    std::vector<bool> served(targets.size(), false);
    for (std::size_t record = 0; record < records.size(); ++record) {
        bool paired = false;
        // Stops at the first unserved target of that number. Example: targets (3,a),(3,b) and
        // records 3,3,3 give saved (0,0),(1,1) and unrequested [2].
        for (std::size_t target = 0; target < targets.size() && !paired; ++target) {
            if (!served[target] && targets[target].number == records[record].id) {
                served[target] = true;
                pairing.saved.push_back({record, target});
                paired = true;
            }
        }
        if (!paired) {
            pairing.unrequested.push_back(record);
        }
    }
    for (std::size_t target = 0; target < targets.size(); ++target) {
        if (!served[target]) {
            pairing.missing.push_back(target);
        }
    }
    return pairing;
}

std::string read_back_failure_text(const read_back_failure& failure, const std::string& file_name)
{
    const std::string number = std::to_string(static_cast<unsigned>(failure.number));
    // Every kind other than differs is reported as not read back.
    if (failure.what == read_back_failure::kind::differs) {
        return "Profile " + number + " read back from the device differs from file \"" + file_name + "\".";
    }
    return "Profile " + number + " was not read back from the device after the upload of file \"" + file_name + "\".";
}

}  // namespace vistrel
