/*
 * Converts the download reply into profiles. profile_reader collects each item's slot number and
 * Base64 EDID text, and present decodes a complete pair into profiles or, when it is too short,
 * into refused. The event constructor fills the reader and throws a copy on an error reply; the
 * copy constructor binds a fresh reader to the copy's own lists.
 */
#include "console/events/json_event_profiles.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

#include "codec/minijson_text.h"

namespace vistrel {

namespace {

constexpr int base64_complete = 0;
constexpr int base64_padding_missing = -2;

std::string short_edid_reason(std::size_t size)
{
    return "its EDID of " + std::to_string(size) + (size == 1 ? " byte" : " bytes") + " is shorter than an EDID block ("
        + std::to_string(edid_block_size) + " bytes)";
}

}  // namespace

json_event_profiles::profile_reader::profile_reader(std::vector<profile>& list, std::vector<refused_profile>& refusals)
    : basic_json_data(1,
                      {
                          {"profile", key_handler{value_type::integer, &pending_profile, store_int64}},
                          {"edid", key_handler{value_type::string, &pending_edid, store_string}},
                      }),
      profiles(list),
      refused(refusals)
{
}

// Delegating first binds the key table to this reader's own pending fields; only then is the
// half-read item copied over.
json_event_profiles::profile_reader::profile_reader(std::vector<profile>& list, std::vector<refused_profile>& refusals,
                                                    const profile_reader& other)
    : profile_reader(list, refusals)
{
    pending_profile = other.pending_profile;
    pending_edid = other.pending_edid;
}

void json_event_profiles::profile_reader::try_accept()
{
    // present runs whenever a slot from 0 to 254 is pending and returns false until a text has
    // arrived, so slot and text may come in either order.
    if (pending_profile >= 0 && pending_profile < no_slot) {
        present();
    }
}

void json_event_profiles::profile_reader::start_item()
{
    pending_profile = no_slot;
    pending_edid.clear();
}

bool json_event_profiles::profile_reader::present()
{
    if (pending_edid.empty()) {
        return false;
    }
    // Room for three bytes per four characters, and for a final partial group.
    std::vector<unsigned char> decoded(pending_edid.size() / 4 * 3 + 3);
    std::size_t decoded_count = 0;
    std::size_t text_length = pending_edid.size();
    const int result = minijson_base64_decode(decoded.data(), &decoded_count, pending_edid.data(), &text_length);
    // Cleared before the checks, so a rejected text is never decoded again and a later text of the
    // same item is judged alone.
    pending_edid.clear();
    // A text that is not Base64, or that holds more than a profile's EDID, is dropped;
    // the slot number stays pending for another text of the same item.
    if ((result != base64_complete && result != base64_padding_missing) || decoded_count > contract::edid_size) {
        return false;
    }
    // A part of a block is no EDID: saved, it would look like one and could not be uploaded.
    if (decoded_count < edid_block_size) {
        refused.push_back({static_cast<std::uint8_t>(pending_profile), short_edid_reason(decoded_count)});
        return false;
    }
    profile record;
    record.id = static_cast<std::uint8_t>(pending_profile);
    std::copy_n(decoded.begin(), decoded_count, record.edid.begin());
    record.edid_size = decoded_count;
    profiles.push_back(record);
    // Resetting the slot keeps a further text in the same item from adding a second profile.
    pending_profile = no_slot;
    return true;
}

json_event_profiles::json_event_profiles(const json_event_base& envelope)
    : basic_json_event(envelope), internal(profiles, refused)
{
    fill(envelope);
    if (event_case == case_code::error) {
        throw json_event_profiles(*this);
    }
}

json_event_profiles::json_event_profiles(const json_event_base& envelope, as_received_t tag)
    : basic_json_event(envelope, tag), internal(profiles, refused)
{
}

json_event_profiles json_event_profiles::unrequested_answer(const json_event_base& envelope)
{
    return json_event_profiles(envelope, as_received_t{});
}

json_event_profiles::json_event_profiles(const json_event_profiles& other)
    : basic_json_event(other),
      profiles(other.profiles),
      refused(other.refused),
      internal(profiles, refused, other.internal)
{
}

parse_data_base& json_event_profiles::get_normal_data()
{
    // The sort is checked only for normal data; error data is read with the same item list,
    // unchecked.
    require_sort(*this, "download");
    return items;
}

}  // namespace vistrel
