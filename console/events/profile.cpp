/*
 * Reads a profile's EDID into the pieces of one profile-list row and formats that row.
 * read_profile_fields checks the base block's checksum and header. It takes the resolution and
 * screen diagonal from the first detailed timing, and text from the part-number and data-string
 * descriptors. It also takes the ECU and CAN bus names from the device's own data block in the CTA
 * extension. format_profile_row prints these as padded columns and shows a placeholder for each
 * piece that is absent.
 */
#include "console/events/profile.hpp"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <utility>

namespace vistrel {

bool edid_checksum_ok(edid_block block)
{
    // The sum wraps modulo 256, so bytes adding up to 256 or 512 pass.
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : block) {
        sum = static_cast<std::uint8_t>(sum + byte);
    }
    return sum == 0;
}

bool edid_header_ok(const edid_bytes& edid)
{
    constexpr std::array<std::uint8_t, 8> header{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    return std::equal(header.begin(), header.end(), edid.begin());
}

namespace {

// Byte 126 of the base block holds the number of extension blocks.
constexpr std::size_t extension_count_offset = 126;
constexpr std::size_t collection_start = 4;
constexpr std::uint8_t cta_extension_tag = 0x02;
constexpr std::uint8_t cta_revision = 0x03;
constexpr unsigned vendor_specific_tag = 3;
constexpr unsigned extended_tag = 7;
constexpr std::uint8_t vendor_specific_video_code = 0x01;
constexpr std::uint8_t device_block_version = 0x01;

// Reads byte `offset` of the extension block; offsets past its end read as zero.
std::uint8_t byte_at(edid_block extension, std::size_t offset)
{
    // Because this returns zero past the end, signature_at and payload_at need no bounds checks of
    // their own.
    return offset < extension.size() ? extension[offset] : std::uint8_t{0};
}

// Checks `zeros` zero bytes from `first`, then "TZ" and the version byte.
bool signature_at(edid_block extension, std::size_t first, std::size_t zeros)
{
    for (std::size_t i = 0; i < zeros; ++i) {
        if (byte_at(extension, first + i) != 0) {
            return false;
        }
    }
    const std::size_t at = first + zeros;
    return byte_at(extension, at) == 'T' && byte_at(extension, at + 1) == 'Z'
        && byte_at(extension, at + 2) == device_block_version;
}

device_block_payload payload_at(edid_block extension, std::size_t start)
{
    device_block_payload payload{};
    for (std::size_t i = 0; i < payload.size(); ++i) {
        payload[i] = byte_at(extension, start + i);
    }
    return payload;
}

bool names_readable(std::uint8_t format)
{
    return format == 0x01 || format == 0x10 || format == 0x11;
}

}  // namespace

std::optional<device_block_payload> find_device_block(edid_block extension)
{
    if (extension[0] != cta_extension_tag || extension[1] != cta_revision) {
        return std::nullopt;
    }
    // The collection never reaches past the block, whatever byte 2 claims.
    std::size_t end = extension[2];
    // A byte 2 of 200 is cut to 128.
    if (end > extension.size()) {
        end = extension.size();
    }
    std::size_t header = collection_start;
    while (header < end) {
        // The top three bits hold the tag and the low five the payload length; for example 0x67
        // gives tag 3 and length 7.
        const unsigned tag = extension[header] >> 5U;
        const std::size_t length = extension[header] & 0x1FU;
        // header < end holds here, so end - header cannot underflow; with end 20, header 15 and
        // length 5, the block would reach the end, and the scan stops.
        if (length >= end - header) {
            break;
        }
        // The header byte is followed by three zero bytes at +1..+3, then 'T', 'Z' and the version
        // at +4..+6, so the payload starts at +7.
        if (tag == vendor_specific_tag && signature_at(extension, header + 1, 3)) {
            return payload_at(extension, header + 7);
        }
        // Here byte +1 is the extended tag, which shifts the signature and the payload one byte
        // further on.
        if (tag == extended_tag && byte_at(extension, header + 1) == vendor_specific_video_code
            && signature_at(extension, header + 2, 3)) {
            return payload_at(extension, header + 8);
        }
        // Skips the header byte and its payload.
        header += length + 1;
    }
    return std::nullopt;
}

std::optional<device_names> read_device_names(const edid_bytes& edid)
{
    // Without an extension the second block is never looked at.
    if (edid[extension_count_offset] == 0) {
        return std::nullopt;
    }
    const edid_block extension = edid_extension_block(edid);
    const std::optional<device_block_payload> payload = find_device_block(extension);
    if (!payload) {
        return std::nullopt;
    }
    device_names names;
    if (names_readable((*payload)[0])) {
        // Little-endian: bytes 0x01 and 0x00 at positions 4 and 5 give ECU index 1, "ABT"; an
        // index past the table stays none.
        names.can_bus = name_at(can_bus_names, (*payload)[2] | ((*payload)[3] << 8U));
        names.ecu = name_at(ecu_names, (*payload)[4] | ((*payload)[5] << 8U));
    }
    // The extension's checksum is recorded even when the format left both names none.
    names.extension_checksum_ok = edid_checksum_ok(extension);
    return names;
}

std::string format_device_info(const edid_bytes& edid)
{
    const std::optional<device_names> names = read_device_names(edid);
    if (!names) {
        return {};
    }
    std::ostringstream out;
    const auto column = [&out](std::optional<std::string_view> name) {
        if (name) {
            out << std::setw(7) << *name;
        } else {
            out << "unknown";
        }
    };
    // std::left is set before the first column call, so names are padded on the right to 7, the
    // same width as "unknown".
    out << std::left << "| ";
    column(names->ecu);
    out << " | ";
    column(names->can_bus);
    if (!names->extension_checksum_ok) {
        out << "<checksum verification failed>";
    }
    return out.str();
}

namespace {

constexpr std::size_t descriptor_size = 18;
// Four 18-byte descriptors fill bytes 54 to 125 of the base block.
constexpr std::array<std::size_t, 4> descriptor_offsets{54, 72, 90, 108};
constexpr std::uint8_t part_number_tag = 0xFC;
constexpr std::uint8_t data_string_tag = 0xFE;
constexpr std::size_t text_first = 5;
constexpr std::size_t text_last = 17;

using descriptor = std::span<const std::uint8_t, descriptor_size>;

descriptor descriptor_at(const edid_bytes& edid, std::size_t offset)
{
    return descriptor(edid.data() + offset, descriptor_size);
}

// The first descriptor with a pixel clock, that is a detailed timing.
std::optional<descriptor> find_timing(const edid_bytes& edid)
{
    for (const std::size_t offset : descriptor_offsets) {
        const descriptor d = descriptor_at(edid, offset);
        // A nonzero pixel clock in bytes 0 and 1 marks a detailed timing; display descriptors have
        // zero there.
        if (d[0] != 0 || d[1] != 0) {
            return d;
        }
    }
    return std::nullopt;
}

// The text of the first text descriptor with `tag`: up to a line feed that only spaces
// follow, else all 13 bytes.
std::optional<std::string> find_text(const edid_bytes& edid, std::uint8_t tag)
{
    for (const std::size_t offset : descriptor_offsets) {
        const descriptor d = descriptor_at(edid, offset);
        if (d[0] != 0 || d[1] != 0 || d[3] != tag) {
            continue;
        }
        std::size_t last = text_last;
        while (last > text_first && d[last] == ' ') {
            --last;
        }
        // For "ABC\n" followed by spaces, last stops at byte 8, which holds '\n', giving length 3.
        // Without the line feed, all 13 bytes are kept, spaces included. A line feed at byte 5
        // gives an empty string.
        const std::size_t length = d[last] == '\n' ? last - text_first : text_last - text_first + 1;
        const auto* first = reinterpret_cast<const char*>(d.data() + text_first);
        return std::string(first, length);
    }
    return std::nullopt;
}

std::string_view shown(const std::string& text)
{
    // Keeps the column from being blank when the text is empty.
    return text.empty() ? std::string_view("<empty>") : std::string_view(text);
}

// The resolution of the first detailed timing, in pixels.
std::pair<unsigned, unsigned> timing_pixels(descriptor timing)
{
    // The low 8 bits come from bytes 2 and 5 and the high 4 bits from the upper nibbles of bytes 4
    // and 7. For example 0x80 with 0x70 gives 1920, and 0x38 with 0x40 gives 1080.
    return {timing[2] + 256U * (timing[4] >> 4U), timing[5] + 256U * (timing[7] >> 4U)};
}

// The diagonal of the first detailed timing's image size, in tenths of an inch, rounded up
// unless it lies less than 0.1 tenth above a whole tenth.
unsigned timing_diagonal_tenths(descriptor timing)
{
    const unsigned horizontal = timing[12] + 256U * (timing[14] >> 4U);
    const unsigned vertical = timing[13] + 256U * (timing[14] & 0x0FU);
    // The sizes are in millimetres, so dividing by 2.54 gives tenths of an inch. For 309 by 174
    // mm, this gives 354.6 mm, which is 139.6 tenths.
    const double tenths = std::sqrt(double(horizontal) * horizontal + double(vertical) * vertical) / 2.54;
    const double whole = std::floor(tenths);
    auto shown_tenths = static_cast<unsigned>(whole);
    // In the example, 139.6 has a fraction of at least 0.1, so it becomes 140; 139.05 would stay
    // 139.
    if (tenths - whole >= 0.1) {
        ++shown_tenths;
    }
    return shown_tenths;
}

void put_resolution(std::ostream& out, std::pair<unsigned, unsigned> pixels, bool with_labels)
{
    if (with_labels) {
        out << "resolution: ";
    }
    out << std::right << std::setw(4) << pixels.first << "x" << std::left << std::setw(4) << pixels.second << " px ";
}

void put_screen_size(std::ostream& out, unsigned tenths, bool with_labels)
{
    if (with_labels) {
        out << "screen size: ";
    }
    // Splits the tenths: 140 prints as "14.0".
    out << std::right << std::setw(2) << tenths / 10 << "." << tenths % 10 << "\"       ";
}

}  // namespace

profile_fields read_profile_fields(const edid_bytes& edid)
{
    profile_fields fields;
    fields.checksum_ok = edid_checksum_ok(edid_base_block(edid));
    fields.header_ok = edid_header_ok(edid);
    // The pixel counts and the diagonal are set together, which lets format_profile_row
    // dereference all three after checking only horizontal_pixels.
    if (const std::optional<descriptor> timing = find_timing(edid)) {
        const auto [horizontal, vertical] = timing_pixels(*timing);
        fields.horizontal_pixels = horizontal;
        fields.vertical_pixels = vertical;
        fields.diagonal_tenths = timing_diagonal_tenths(*timing);
    }
    fields.part_number = find_text(edid, part_number_tag);
    fields.data_string = find_text(edid, data_string_tag);
    fields.device = read_device_names(edid);
    return fields;
}

std::string format_profile_row(const edid_bytes& edid, bool with_labels, bool with_data_string)
{
    const profile_fields fields = read_profile_fields(edid);
    std::ostringstream out;
    if (!fields.checksum_ok) {
        out << "<EDID checksum verification failed!> ";
    }
    if (!fields.header_ok) {
        out << "<EDID unrecognized header pattern> ";
    }

    if (fields.horizontal_pixels) {
        put_resolution(out, {*fields.horizontal_pixels, *fields.vertical_pixels}, with_labels);
        out << "| ";
        put_screen_size(out, *fields.diagonal_tenths, with_labels);
        out << "| ";
    } else {
        // A placeholder for both the resolution and the screen-size columns.
        out << "unknown  | "
            << "unknown    | ";
    }

    if (fields.part_number) {
        if (with_labels) {
            out << "part number: ";
        }
        out << std::left << std::setw(14) << shown(*fields.part_number);
    } else {
        out << "unknown    ";
    }

    if (with_data_string) {
        out << "| ";
        if (fields.data_string) {
            if (with_labels) {
                out << "data string: ";
            }
            out << "\"" << std::left << std::setw(12) << shown(*fields.data_string) << "\" ";
        } else {
            out << "no data string";
        }
    }

    // The device block is read again here; the row gets this part only when the EDID carries such
    // a block.
    const std::string device_info = format_device_info(edid);
    if (!device_info.empty()) {
        out << " " << device_info;
    }
    return out.str();
}

}  // namespace vistrel
