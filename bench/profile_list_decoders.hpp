// From the bytes of the device's reply to a profile list (every slot downloaded)
// to its profile records, three ways: the console program's own (reply
// envelope, parse glue and typed event), RapidJSON's DOM and nlohmann-json.
// The two others follow the program's rules (category, case and sort
// checked; a slot from 0 to 254; an EDID of one or two blocks, decoded with
// the codec's Base64 decoder), so all three give the same records.
#pragma once

#include <string>
#include <vector>

#include "console/events/profile.hpp"

using profile_records = std::vector<vistrel::profile>;

// Each returns false for a reply that is not a profile list.
bool decode_with_events(const std::string& reply, profile_records* records);
bool decode_with_rapidjson_dom(const std::string& reply, profile_records* records);
bool decode_with_nlohmann_json(const std::string& reply, profile_records* records);
