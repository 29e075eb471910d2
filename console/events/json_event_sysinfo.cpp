/*
 * Fills a system_information from the system information reply. item_reader takes each item's
 * name, version object and URL, and hands the version to the matching field once the item is
 * complete, while json_data_version collects the nested numbers. The event is its own record, so
 * its reader is bound to *this, and an error reply is thrown as a copy.
 */
#include "console/events/json_event_sysinfo.hpp"

#include <cstdint>
#include <limits>
#include <utility>

namespace vistrel {

std::string to_string(const item_version& version)
{
    // Version 1.2 with note "rc" gives "1.2.rc"; without a note, "1.2".
    std::string text = std::to_string(version.major) + "." + std::to_string(version.minor);
    if (!version.note.empty()) {
        text += ".";
        text += version.note;
    }
    return text;
}

json_data_version::json_data_version() : basic_json_data(1)
{
    key_table = {
        {"major", key_handler{value_type::integer, &pending_major, store_int64}},
        {"minor", key_handler{value_type::integer, &pending_minor, store_int64}},
        {"note", key_handler{value_type::string, &pending_note, store_string}},
    };
}

json_data_version::json_data_version(const json_data_version& other) : json_data_version()
{
    *this = other;
}

// Only the pending values are copied, never the key table, so each object keeps storing into its
// own fields.
json_data_version& json_data_version::operator=(const json_data_version& other)
{
    pending_major = other.pending_major;
    pending_minor = other.pending_minor;
    pending_note = other.pending_note;
    return *this;
}

bool json_data_version::present(item_version& target)
{
    const auto fits = [](std::int64_t number) {
        return number >= 0 && number <= std::int64_t{std::numeric_limits<std::uint32_t>::max()};
    };
    // Major 0 with minor 3 is handed over; 0.0, or a major of -1, is not.
    if ((pending_major == 0 && pending_minor == 0) || !fits(pending_major) || !fits(pending_minor)) {
        return false;
    }
    target.major = static_cast<std::uint32_t>(pending_major);
    target.minor = static_cast<std::uint32_t>(pending_minor);
    target.note = std::move(pending_note);
    // Reset to 0.0 so the same version is not handed over twice.
    pending_major = 0;
    pending_minor = 0;
    pending_note.clear();
    return true;
}

json_event_sysinfo::item_reader::item_reader(system_information& target)
    : basic_json_data(
        1,
        {
            {"item", key_handler{value_type::string, &item, store_string}},
            {"version", key_handler{value_type::object, static_cast<parse_data_base*>(&version), store_nested}},
            {"url", key_handler{value_type::string, &url, store_string}},
        }),
      record(target)
{
}

json_event_sysinfo::item_reader::item_reader(system_information& target, const item_reader& other) : item_reader(target)
{
    item = other.item;
    version = other.version;
    url = other.url;
}

void json_event_sysinfo::item_reader::try_accept()
{
    if (item == "hardware") {
        if (version.present(record.hardware)) {
            item.clear();
        }
    } else if (item == "firmware") {
        if (version.present(record.firmware)) {
            item.clear();
        }
    } else if (item == "JSON schema") {
        // The URL is tested first, so the version is not taken before the URL has arrived and
        // stays pending for it.
        if (!url.empty() && version.present(record.json_schema)) {
            record.schema_url = std::move(url);
            item.clear();
            url.clear();
        }
    }
}

void json_event_sysinfo::item_reader::start_item()
{
    item.clear();
    // Assigning a new json_data_version goes through operator=, which resets the pending numbers
    // to 0 and the note to empty while the table stays bound to this member.
    version = json_data_version();
    url.clear();
}

json_event_sysinfo::json_event_sysinfo(const json_event_base& envelope) : basic_json_event(envelope), internal(*this)
{
    fill(envelope);
    if (event_case == case_code::error) {
        throw json_event_sysinfo(*this);
    }
}

json_event_sysinfo::json_event_sysinfo(const json_event_sysinfo& other)
    : basic_json_event(other), system_information(other), internal(*this, other.internal)
{
}

parse_data_base& json_event_sysinfo::get_normal_data()
{
    require_sort(*this, "information");
    return items;
}

}  // namespace vistrel
