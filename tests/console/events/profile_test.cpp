/*
 * Checks the one-line profile summary that format_profile_row builds from raw EDID bytes, and its
 * device part, which comes from format_device_info. An edid_builder assembles the 256 bytes: a
 * base block with descriptors and an optional extension holding data blocks. row formats these
 * with or without labels, with the data-string column switched by a global flag that
 * data_string_column sets for a scope. The tests pin the column widths against the list heading,
 * the resolution and rounded screen-size fields, the text rules, the checksum and header notes,
 * and a device block lookup that never reads past byte 255.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/events/profile.hpp"
#include "tests/console/events/edid_builder.hpp"

namespace vistrel {
namespace {

using test::edid_builder;

// Descriptor tags given to edid_builder::text for the part-number and data-string descriptors.
constexpr std::uint8_t part_number = 0xFC;
constexpr std::uint8_t data_string = 0xFE;

// Whether the rows of `row` carry the data-string column, as the profile list's do.
bool data_string_shown = false;

// Shows the data-string column in rows made while the object lives.
class data_string_column {
public:
    // Saves the current flag and sets the new one; the destructor puts the saved value back.
    // Nested objects therefore undo in reverse order, as in
    // data_string_only_when_the_running_command_asks.
    explicit data_string_column(bool show = true) : previous_(data_string_shown) { data_string_shown = show; }
    ~data_string_column() { data_string_shown = previous_; }
    // Copying is deleted so that only one object restores a given saved value.
    data_string_column(const data_string_column&) = delete;
    data_string_column& operator=(const data_string_column&) = delete;

private:
    // Flag value at construction, restored when the object is destroyed.
    bool previous_;
};

// Passes the current global flag, so the same EDID gives a different row depending on which
// data_string_column objects are alive.
std::string row(const edid_bytes& edid, bool with_labels)
{
    return format_profile_row(edid, with_labels, data_string_shown);
}

// A complete profile: 1920x720 on 293 mm x 110 mm, part number, data string, and the
// device block for ECU HUD on CAN bus MIB.
edid_builder full_profile()
{
    // Slots 0 to 3 fill all four base-block descriptors, and the extension is added before its
    // device block.
    edid_builder builder;
    builder.timing(0, 1920, 720, 293, 110)
        .text(1, part_number, "PN-1234\n")
        .text(2, data_string, "DS-01\n")
        .range_limits(3)
        .extension()
        .device_block(false, 0x01, 1, 4);
    return builder;
}

TEST(profile_row, full_row_fields)
{
    const edid_bytes edid = full_profile().build();
    // The part-number field ends with one more space here than in the rows with the data-string
    // column. The device part follows straight after it.
    EXPECT_EQ(row(edid, false), "1920x720  px | 12.4\"       | PN-1234        | HUD     | MIB    ");
    EXPECT_EQ(row(edid, true),
              "resolution: 1920x720  px | screen size: 12.4\"       | part number: PN-1234        | HUD     | MIB    ");

    // From here to the end of this test the data-string column is shown, and the data string
    // appears inside quotes.
    const data_string_column column;
    EXPECT_EQ(row(edid, false), "1920x720  px | 12.4\"       | PN-1234       | \"DS-01       \"  | HUD     | MIB    ");
    EXPECT_EQ(row(edid, true),
              "resolution: 1920x720  px | screen size: 12.4\"       | part number: PN-1234       | data string: "
              "\"DS-01       \"  | HUD     | MIB    ");
}

TEST(profile_row, columns_line_up_with_the_list_heading)
{
    // The heading comes from the profile list. The framed row adds the slot column in front and a
    // closing bar, and every bar must fall at the same index as in the heading.
    const std::string heading =
        "| profile slot | resolution   | screen size | part number   | data string     | ECU     | CAN BUS |";
    const data_string_column column;
    const std::string framed = "|      3       | " + row(full_profile().build(), false) + " |";

    // Collects the index of every '|', so a missing or shifted bar shows up as a differing vector.
    auto bars = [](const std::string& line) {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '|') {
                at.push_back(i);
            }
        }
        return at;
    };
    EXPECT_EQ(bars(framed), bars(heading)) << framed << "\n" << heading;
    EXPECT_EQ(framed.size(), heading.size());
}

TEST(profile_row, data_string_only_when_the_running_command_asks)
{
    const edid_bytes edid = full_profile().build();
    // A false column hides the data string inside the block. Once the block ends, shown takes over
    // for the rest of the test.
    const std::string without = row(edid, false);
    {
        const data_string_column hidden(false);
        EXPECT_EQ(row(edid, false), without);
    }
    const data_string_column shown;
    edid_builder no_data_string;
    no_data_string.timing(0, 1920, 720, 293, 110).text(1, part_number, "PN-1234\n");
    // With the column shown and no data-string descriptor, the row ends with the no data string
    // note. With no extension, there is no device part after it.
    EXPECT_EQ(row(no_data_string.build(), false), "1920x720  px | 12.4\"       | PN-1234       | no data string");
}

struct resolution_case {
    unsigned h_pixels, v_pixels;
    const char* field;
};

TEST(profile_row, resolution_field)
{
    // The field is 13 characters: the width right-aligned in four, 'x', the height left-aligned in
    // four, then " px ". 4095 fills both places.
    const resolution_case cases[] = {
        {1920, 720, "1920x720  px "},
        {800, 480, " 800x480  px "},
        {4095, 4095, "4095x4095 px "},
        {1, 1, "   1x1    px "},
    };
    for (const auto& c : cases) {
        edid_builder builder;
        builder.timing(0, c.h_pixels, c.v_pixels, 100, 50);
        // Only the first 13 characters are compared, so the rest of the row does not matter here.
        EXPECT_EQ(row(builder.build(), false).substr(0, 13), c.field) << c.h_pixels << "x" << c.v_pixels;
    }
}

struct screen_case {
    unsigned h_mm, v_mm;
    const char* field;
};

TEST(profile_row, screen_size_rounding)
{
    // The trailing notes give the diagonal in tenths of an inch. For example, sqrt(293^2 + 110^2)
    // = 313.0 mm, and 313.0 / 25.4 = 12.32 inches, or 123.2 tenths. Any fraction of a tenth rounds
    // up, so 123.2 shows as 12.4 and 100.39 as 10.1, while exactly 100 stays 10.0.
    const screen_case cases[] = {
        {293, 110, "12.4\"       "},  // 123.2 tenths
        {156, 89, " 7.1\"       "},  // 70.7 tenths
        {310, 174, "14.0\"       "},  // 139.96 tenths
        {254, 0, "10.0\"       "},  // exactly 100 tenths
        {255, 0, "10.1\"       "},  // 100.39 tenths
        {0, 0, " 0.0\"       "},     {4095, 4095, "228.0\"       "},  // wider than its column; nothing is cut
    };
    for (const auto& c : cases) {
        edid_builder builder;
        builder.timing(0, 1920, 720, c.h_mm, c.v_mm);
        const std::string shown_row = row(builder.build(), false);
        // The field starts at index 15, after the 13-character resolution and "| ". Comparing only
        // the expected length lets the 228.0 case run past its column.
        EXPECT_EQ(shown_row.substr(15, std::string(c.field).size()), c.field)
            << c.h_mm << "x" << c.v_mm << ": " << shown_row;
    }
}

TEST(profile_row, timing_is_the_first_descriptor_with_a_pixel_clock)
{
    edid_builder builder;
    // The range limits and the text descriptor before the timing are skipped, and of the two
    // timings the one in slot 2 wins. With no extension, the row ends after the part number.
    builder.range_limits(0).text(1, part_number, "X\n").timing(2, 1024, 600, 156, 89).timing(3, 640, 480, 1, 1);
    EXPECT_EQ(row(builder.build(), false), "1024x600  px |  7.1\"       | X             ");
}

struct text_case {
    const char* name;
    std::string bytes;  // the 13 bytes of the text field
    std::string shown;  // the part number field
};

TEST(profile_row, part_number_text)
{
    // A line feed ends the text only when nothing but spaces follows it. A line feed at the first
    // byte gives <empty>, yet all spaces stay blank, and text after a line feed is kept with the
    // line feed. Every case comes out 14 characters wide, so thirteen letters get one space.
    const text_case cases[] = {
        {"line feed then spaces", "ABC\n         ", "ABC           "},
        {"trailing spaces without line feed", "ABC          ", "ABC           "},
        {"line feed at the first byte", "\n            ", "<empty>       "},
        {"all spaces", "             ", "              "},
        {"thirteen letters", "ABCDEFGHIJKLM", "ABCDEFGHIJKLM "},
        {"line feed followed by text", "AB\nCD        ", "AB\nCD         "},
    };
    for (const auto& c : cases) {
        edid_builder builder;
        builder.timing(0, 1920, 720, 293, 110).text(3, part_number, c.bytes);
        EXPECT_EQ(row(builder.build(), false), "1920x720  px | 12.4\"       | " + c.shown) << c.name;
    }
}

TEST(profile_row, data_string_text)
{
    const text_case cases[] = {
        {"line feed then spaces", "ABC\n         ", "\"ABC         \" "},
        {"line feed at the first byte", "\n            ", "\"<empty>     \" "},
        {"thirteen letters", "ABCDEFGHIJKLM", "\"ABCDEFGHIJKLM\" "},
    };
    // The builder sets no timing here, so resolution, screen size and part number all read
    // unknown, and only the quoted text differs between cases.
    const data_string_column column;
    for (const auto& c : cases) {
        edid_builder builder;
        builder.text(0, data_string, c.bytes);
        EXPECT_EQ(row(builder.build(), false), "unknown  | unknown    | unknown    | " + c.shown) << c.name;
    }
}

TEST(profile_row, all_zero_edid)
{
    // Zero bytes sum to zero, so the checksum passes while the header check fails. The row then
    // starts with the header note, and every field reads unknown.
    const edid_bytes zeros{};
    EXPECT_TRUE(edid_checksum_ok(edid_base_block(zeros)));
    EXPECT_FALSE(edid_header_ok(zeros));
    EXPECT_EQ(row(zeros, false), "<EDID unrecognized header pattern> unknown  | unknown    | unknown    ");
    const data_string_column column;
    EXPECT_EQ(row(zeros, false),
              "<EDID unrecognized header pattern> unknown  | unknown    | unknown    | no data string");
}

TEST(profile_row, checksum_and_header_notes)
{
    edid_builder broken_sum;
    // A wrong base checksum puts its note in front, but the fields are still read from the bytes.
    broken_sum.timing(0, 800, 480, 156, 89).wrong_base_checksum();
    EXPECT_EQ(row(broken_sum.build(), false),
              "<EDID checksum verification failed!>  800x480  px |  7.1\"       | unknown    ");

    edid_bytes both = broken_sum.build();
    both[1] = 0x00;  // breaks the header; the checksum stays wrong
    // With both problems, the checksum note comes before the header note.
    EXPECT_EQ(row(both, false),
              "<EDID checksum verification failed!> <EDID unrecognized header pattern>  800x480  px |  7.1\"       | "
              "unknown    ");
}

struct device_case {
    const char* name;
    edid_builder builder;
    std::string device_info;  // format_device_info
};

TEST(profile_row, device_info)
{
    // Each case starts from a builder that already has an extension, so the cases differ only in
    // what they add after it.
    auto with = [](auto&& change) {
        edid_builder builder;
        builder.extension();
        change(builder);
        return builder;
    };
    // Formats 0x01, 0x10 and 0x11 yield names, while 0x02 yields unknown in both columns, as does
    // any index without a name or above 255. The first matching block wins. An empty result means
    // no device block was found, which is also the case for an extension of another kind or of
    // revision 2.
    const device_case cases[] = {
        {"vendor block", with([](edid_builder& b) { b.device_block(false, 0x01, 1, 4); }), "| HUD     | MIB    "},
        {"extended tag block", with([](edid_builder& b) { b.device_block(true, 0x01, 2, 3); }), "| iID/FID | AB     "},
        {"format 0x10", with([](edid_builder& b) { b.device_block(false, 0x10, 0, 0); }), "| NONE    | NONE   "},
        {"format 0x11", with([](edid_builder& b) { b.device_block(true, 0x11, 0, 5); }), "| PID     | NONE   "},
        {"format 0x02", with([](edid_builder& b) { b.device_block(false, 0x02, 1, 4); }), "| unknown | unknown"},
        {"unknown ECU", with([](edid_builder& b) { b.device_block(false, 0x01, 1, 6); }), "| unknown | MIB    "},
        {"unknown CAN bus", with([](edid_builder& b) { b.device_block(false, 0x01, 3, 2); }), "| CDD     | unknown"},
        {"indexes above 255", with([](edid_builder& b) { b.device_block(false, 0x01, 0x0101, 0x0100); }),
         "| unknown | unknown"},
        {"wrong extension checksum",
         with([](edid_builder& b) { b.device_block(false, 0x01, 1, 1).wrong_extension_checksum(); }),
         "| ABT     | MIB    <checksum verification failed>"},
        {"after other blocks", with([](edid_builder& b) {
             b.data_block({0x43, 0x01, 0x02, 0x03})  // video block
                 .data_block({0x66, 0x03, 0x0C, 0x00, 'T', 'Z', 1})  // another vendor
                 .device_block(false, 0x01, 2, 1);
         }),
         "| ABT     | AB     "},
        {"first match wins",
         with([](edid_builder& b) { b.device_block(true, 0x01, 1, 1).device_block(false, 0x01, 2, 2); }),
         "| ABT     | MIB    "},
        {"no device block", with([](edid_builder& b) {
             b.data_block({0x43, 0x01, 0x02, 0x03});
         }),
         ""},
        {"wrong signature", with([](edid_builder& b) {
             b.data_block({0x6A, 0, 0, 0, 'T', 'Y', 1, 1, 0, 1, 0});
         }),
         ""},
        {"other extension kind", with([](edid_builder& b) { b.extension(0x70, 0x03).device_block(false, 0x01, 1, 1); }),
         ""},
        {"CTA revision 2", with([](edid_builder& b) { b.extension(0x02, 0x02).device_block(false, 0x01, 1, 1); }), ""},
    };
    for (const auto& c : cases) {
        // Only the device part is compared, without the base-block fields of the row.
        EXPECT_EQ(format_device_info(c.builder.build()), c.device_info) << c.name;
    }
}

TEST(profile_row, device_info_ends_the_row)
{
    edid_builder builder = full_profile();
    // A wrong extension checksum still shows the device names, and its note follows the CAN bus
    // column at the very end of the row.
    builder.wrong_extension_checksum();
    EXPECT_EQ(row(builder.build(), false),
              "1920x720  px | 12.4\"       | PN-1234        | HUD     | MIB    <checksum verification failed>");
}

TEST(profile_row, device_block_needs_an_extension_count)
{
    edid_bytes edid = full_profile().build();
    // Byte 126 of the base block is the extension count. With it zeroed, the extension is not
    // searched even though its bytes are still there.
    edid[126] = 0;
    EXPECT_EQ(format_device_info(edid), "");
}

TEST(profile_row, device_block_outside_the_collection_is_not_found)
{
    for (const int end : {0, 3, 4, 10}) {
        edid_bytes edid = full_profile().build();
        // Byte 2 of the extension gives where the data block collection ends. 0 and 3 end before
        // it starts, 4 leaves it empty, and 10 ends inside the device block.
        edid[128 + 2] = static_cast<std::uint8_t>(end);
        EXPECT_EQ(format_device_info(edid), "") << end;
    }
}

TEST(profile_row, device_block_reads_stay_inside_the_edid)
{
    // A block header near the end of the extension whose signature and payload would lie
    // past byte 255: the bytes beyond read as zero, so the block does not match.
    edid_bytes edid = edid_builder().extension().build();
    edid[128 + 2] = 255;  // the collection claims to run past the block
    for (std::size_t i = 128 + 4; i < 256; ++i) {
        edid[i] = 0x00;  // tag 0, length 0 blocks up to the end
    }
    edid[250] = 0x65;  // tag 3, length 5, signature cut off at the end
    edid[251] = 0;
    edid[252] = 0;
    edid[253] = 0;
    edid[254] = 'T';
    edid[255] = 'Z';
    EXPECT_FALSE(find_device_block(edid_extension_block(edid)));

    // A matching signature whose payload runs past the end: the missing bytes are zero.
    edid[248] = 0x67;  // tag 3, length 7
    edid[249] = 0;
    edid[250] = 0;
    edid[251] = 0;
    edid[252] = 'T';
    edid[253] = 'Z';
    edid[254] = 0x01;
    edid[255] = 0x01;  // format code; everything after it is past the end
    // The block ends at index 255, so only the format code is read from the EDID, and the other
    // five payload fields come out as zero.
    const auto payload = find_device_block(edid_extension_block(edid));
    ASSERT_TRUE(payload);
    EXPECT_EQ(*payload, (device_block_payload{0x01, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace vistrel
