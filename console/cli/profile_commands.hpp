// The handlers of the profile commands (upload, download, reset, list), the reading of
// their words (profile numbers, file names), and which downloaded profile goes into which
// file.
#pragma once

#include "console/cli/registry.hpp"
#include "console/events/profile.hpp"
#include "console/link/read_back.hpp"
#include "console/link/request.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace vistrel {

// The handlers read their words and queue what they do (command_plan.hpp); a subcommand that
// gets no slot at all, or whose first word is an option it does not know, does not match
// (unrecognised_word).

// profile upload <profile_number> <edid_file> ...: every file is read while the command line
// is matched, so a missing or short file sends nothing. Success is silence: nothing is
// printed. With verification on (the command context's `verify`), the uploaded slots are then
// downloaded in one more exchange and compared with their files; each slot that differs or
// does not come back is named on standard error with its file, and fails the command.
void run_upload(arg_cursor& cursor, arg_vector args);

// profile download <profile_number> <filename> ...: saves each returned profile into the
// file named after its slot number. Two slots named for one file (also spelled differently,
// or through a link) are refused before anything is sent. Every slot is accounted for: a
// success line on standard output, or on standard error why it was not saved (not returned,
// returned unusable, its file not written); a profile that no file name was given for is not
// saved and fails the command once the others are saved.
void run_download(arg_cursor& cursor, arg_vector args);

// profile reset (all | <profile_number> ...): "all", or the profile numbers up to the first
// word that is not one. Success is silence.
void run_reset(arg_cursor& cursor, arg_vector args);

// profile list: downloads every slot and prints one table row per returned profile, with the
// data string; prints nothing at all when the device returned no profile.
void run_list(arg_cursor& cursor, arg_vector args);

// Reads the current word as a profile number: a whole decimal number from 0 to 255, digits
// only. On success appends the number, consumes the word and returns true. A word that is no
// such number raises std::runtime_error 'Profile number "<word>" is not a whole number from 0
// to 255.' when it is the first one, or when it is meant as a number (a digit first, or a sign
// and a digit); a first word that is an option's ("-h") raises unrecognised_word. Any other
// later word ends the numbers: returns false without consuming it. No word left: false.
bool parse_profile_number(arg_cursor& cursor, arg_vector args, std::vector<profile_id_t>& numbers);

// Returns the current word and consumes it; with no word left raises std::runtime_error with
// `missing_text`.
std::string take_file_name(arg_cursor& cursor, arg_vector args, const std::string& missing_text);

// The text for a profile number that is the last word: "missing file name for profile <n>".
std::string missing_file_name_for(unsigned number);

// One "<profile_number> <filename>" pair of the download command.
struct download_target {
    profile_id_t number = 0;
    std::string file_name;
};

struct download_pairing {
    struct match {
        std::size_t record = 0;  // index into the returned records
        std::size_t target = 0;  // index into the targets
    };
    std::vector<match> saved;  // in the order the records were returned
    std::vector<std::size_t> unrequested;  // records that no target asked for, in returned order
    std::vector<std::size_t> missing;  // targets whose slot did not come back, in asked order
};

// Pairs by slot number, whatever order the device answered in: each returned record goes to
// the first target of its number that has not been served yet. A number asked for twice is
// served by the first two records of that number.
download_pairing pair_downloads(const std::vector<download_target>& targets, const std::vector<profile>& records);

// The line that names a slot whose read-back failed, and the file uploaded into it.
std::string read_back_failure_text(const read_back_failure& failure, const std::string& file_name);

}  // namespace vistrel
