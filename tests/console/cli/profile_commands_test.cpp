// The words of the profile commands and their downloads: reading profile numbers (what is
// accepted, what fails, and when a failure only ends the list), and downloaded profiles going
// to the file named after their slot, whatever order they came in.
#include "console/cli/profile_commands.hpp"
#include "tests/console/cli/argument_list.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <iterator>
#include <vector>
#include <utility>

namespace vistrel {
namespace {

TEST(parse_profile_number, reads_whole_decimal_numbers_from_0_to_255)
{
    const struct {
        const char* word;
        profile_id_t number;
    } cases[] = {{"0", 0}, {"7", 7}, {"255", 255}, {"007", 7}, {"0000000000000000000003", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        argument_list args({c.word, "next"});
        arg_cursor cursor = args.first();
        std::vector<profile_id_t> numbers{9};
        EXPECT_TRUE(parse_profile_number(cursor, args.end(), numbers));
        EXPECT_EQ(numbers, (std::vector<profile_id_t>{9, c.number}));
        EXPECT_EQ(cursor, args.first() + 1);
    }
}

// Words that std::stoi would have read as another slot, or as one at all, and words that no
// reading takes: each is refused with a line that quotes it, never taken for a slot.
const char* const refused_numbers[] = {
    "0x7", "1e1", "3.9", "3abc", "+3", "-1", "-0", " 3", "3 ", "\t4", "2=3", "256", "300", "4294967299", "-99999999999",
};

const char* const refused_first_words[] = {"", "abc", "x1", "-", "all"};

std::string refusal_of(const std::string& word)
{
    return "Profile number \"" + word + "\" is not a whole number from 0 to 255.";
}

// Runs parse_profile_number on `word` after `numbers`: the text of the runtime_error it
// throws, "unrecognised" for unrecognised_word, "false" or "true" for its result.
std::string outcome_of(std::vector<profile_id_t> numbers, arg_cursor& cursor, argument_list& args)
{
    try {
        return parse_profile_number(cursor, args.end(), numbers) ? "true" : "false";
    } catch (const std::runtime_error& error) {
        return error.what();
    } catch (const unrecognised_word&) {
        return "unrecognised";
    }
}

TEST(parse_profile_number, refuses_every_other_first_word_by_quoting_it)
{
    std::vector<const char*> words(std::begin(refused_numbers), std::end(refused_numbers));
    words.insert(words.end(), std::begin(refused_first_words), std::end(refused_first_words));
    for (const char* word : words) {
        SCOPED_TRACE(word);
        argument_list args({word, "a.bin"});
        arg_cursor cursor = args.first();
        EXPECT_EQ(outcome_of({}, cursor, args), refusal_of(word));
        EXPECT_EQ(cursor, args.first());
    }
}

TEST(parse_profile_number, a_later_word_meant_as_a_number_is_refused_too)
{
    for (const char* word : refused_numbers) {
        SCOPED_TRACE(word);
        argument_list args({word, "b.bin"});
        arg_cursor cursor = args.first();
        EXPECT_EQ(outcome_of({1}, cursor, args), refusal_of(word));
        EXPECT_EQ(cursor, args.first());
    }
}

// A later word that is no number at all (another subcommand, an option, a stray word) ends
// the numbers and is left for the registry to match.
TEST(parse_profile_number, any_other_later_word_ends_the_list_without_consuming_it)
{
    for (const char* word : {"", "abc", "x1", "-", "all", "list", "-t", "-h", "--help"}) {
        SCOPED_TRACE(word);
        argument_list args({word});
        arg_cursor cursor = args.first();
        EXPECT_EQ(outcome_of({1}, cursor, args), "false");
        EXPECT_EQ(cursor, args.first());
    }
}

TEST(parse_profile_number, an_option_first_is_an_unrecognised_word)
{
    for (const char* word : {"-t", "-h", "--help"}) {
        SCOPED_TRACE(word);
        argument_list args({word});
        arg_cursor cursor = args.first();
        EXPECT_EQ(outcome_of({}, cursor, args), "unrecognised");
        EXPECT_EQ(cursor, args.first());
    }
}

TEST(parse_profile_number, with_no_word_left_reads_nothing)
{
    argument_list args({});
    arg_cursor cursor = 0;
    std::vector<profile_id_t> numbers;
    EXPECT_FALSE(parse_profile_number(cursor, args.end(), numbers));
    EXPECT_TRUE(numbers.empty());
    EXPECT_EQ(cursor, 0);
}

std::vector<profile> records_of(const std::vector<int>& slots)
{
    std::vector<profile> records;
    for (const int slot : slots) {
        profile record;
        record.id = static_cast<std::uint8_t>(slot);
        records.push_back(record);
    }
    return records;
}

std::vector<download_target> targets_of(const std::vector<int>& slots)
{
    std::vector<download_target> targets;
    for (const int slot : slots) {
        targets.push_back({static_cast<profile_id_t>(slot), "slot" + std::to_string(slot)});
    }
    return targets;
}

struct pairing_case {
    const char* name;
    std::vector<int> asked;
    std::vector<int> returned;
    std::vector<std::pair<std::size_t, std::size_t>> saved;  // (record, target)
    std::vector<std::size_t> unrequested;
    std::vector<std::size_t> missing;
};

TEST(pair_downloads, pairs_by_slot_number)
{
    const pairing_case cases[] = {
        {"in the order asked", {3, 5}, {3, 5}, {{0, 0}, {1, 1}}, {}, {}},
        {"reversed", {3, 5}, {5, 3}, {{0, 1}, {1, 0}}, {}, {}},
        {"one missing", {3, 4, 5}, {5, 3}, {{0, 2}, {1, 0}}, {}, {1}},
        {"nothing returned", {1, 2}, {}, {}, {}, {0, 1}},
        {"one not asked for", {3}, {3, 4}, {{0, 0}}, {1}, {}},
        {"another slot instead", {3, 4}, {4, 6}, {{0, 1}}, {1}, {0}},
        {"same slot asked twice", {2, 2}, {2, 2}, {{0, 0}, {1, 1}}, {}, {}},
        {"same slot asked twice, returned once", {2, 2}, {2}, {{0, 0}}, {}, {1}},
        {"same slot returned twice, asked once", {2}, {2, 2}, {{0, 0}}, {1}, {}},
        {"empty request", {}, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pairing = pair_downloads(targets_of(c.asked), records_of(c.returned));
        std::vector<std::pair<std::size_t, std::size_t>> saved;
        for (const auto& match : pairing.saved) {
            saved.emplace_back(match.record, match.target);
        }
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(pairing.unrequested, c.unrequested);
        EXPECT_EQ(pairing.missing, c.missing);
    }
}

}  // namespace
}  // namespace vistrel
