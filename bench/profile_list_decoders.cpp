/*
 * Decodes a profile list reply into profile records in three ways: through the console program's
 * envelope and typed event, through RapidJSON's DOM and through nlohmann-json. The two library
 * paths check category, case and sort, walk the data array and pass each usable item to
 * add_record, which applies the slot and EDID rules. Each function returns false for a reply that
 * is not a profile list and leaves records untouched in that case.
 */
#include "bench/profile_list_decoders.hpp"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <string_view>

#include "codec/minijson_text.h"
#include "console/events/json_event_base.hpp"
#include "console/events/json_event_profiles.hpp"

namespace {

// The record of one item, as the program makes it: nothing for a slot out
// of range or an EDID text that is no Base64 of one or two blocks.
void add_record(int64_t slot, const char* text, size_t length, profile_records* records) {
  if (slot < 0 || slot >= static_cast<int64_t>(vistrel::json_event_profiles::no_slot)) return;
  // Longer texts hold more than an EDID; shorter buffers would not take them.
  if (length > (vistrel::contract::edid_size / 3 + 1) * 4) return;
  // A text within the length bound decodes to at most (edid_size / 3 + 1) * 3 bytes, which is no
  // more than edid_size + 3, so this buffer holds it.
  unsigned char decoded[vistrel::contract::edid_size + 6];
  size_t count = 0;
  size_t consumed = length;
  const int result = minijson_base64_decode(decoded, &count, text, &consumed);
  // Results 0 and -2 are both accepted; any other result, or a decoded size below one block or
  // above edid_size, drops the item.
  if ((result != 0 && result != -2) || count < vistrel::edid_block_size ||
      count > vistrel::contract::edid_size)
    return;
  vistrel::profile record;
  record.id = static_cast<uint8_t>(slot);
  std::copy_n(decoded, count, record.edid.begin());
  record.edid_size = count;
  records->push_back(record);
}

}  // namespace

bool decode_with_events(const std::string& reply, profile_records* records) {
  try {
    vistrel::json_event_base envelope;
    minijson_parse_context_t state{};
    size_t size = reply.size();
    // A nonzero result here, or any std::exception thrown while the event is built, gives false
    // before records is assigned.
    if (envelope.parse_received(reply.data(), &size, state) != 0) return false;
    vistrel::json_event_profiles event(envelope);
    *records = std::move(event.profiles);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool decode_with_rapidjson_dom(const std::string& reply, profile_records* records) {
  rapidjson::Document document;
  // Because the length is given, the parse does not rely on a terminating NUL.
  document.Parse(reply.data(), reply.size());
  if (document.HasParseError() || !document.IsObject()) return false;
  const auto text_is = [&document](const char* key, std::string_view expected) {
    const auto member = document.FindMember(key);
    return member != document.MemberEnd() && member->value.IsString() &&
        std::string_view(member->value.GetString(), member->value.GetStringLength()) == expected;
  };
  if (!text_is("category", "user profiles") || !text_is("case", "state") ||
      !text_is("sort", "download"))
    return false;
  const auto data = document.FindMember("data");
  if (data == document.MemberEnd() || !data->value.IsArray()) return false;
  // Cleared only after the envelope checks pass.
  records->clear();
  for (const auto& item : data->value.GetArray()) {
    if (!item.IsObject()) continue;
    const auto slot = item.FindMember("profile");
    const auto edid = item.FindMember("edid");
    // Items that are not objects, or that lack an Int64 profile or a string edid, are skipped, so
    // a reply with such items still returns true with fewer records.
    if (slot == item.MemberEnd() || !slot->value.IsInt64() || edid == item.MemberEnd() ||
        !edid->value.IsString())
      continue;
    add_record(slot->value.GetInt64(), edid->value.GetString(), edid->value.GetStringLength(),
               records);
  }
  return true;
}

bool decode_with_nlohmann_json(const std::string& reply, profile_records* records) {
  // With exceptions turned off, a parse error gives a discarded value instead of throwing.
  const nlohmann::json document = nlohmann::json::parse(reply, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return false;
  const auto text_is = [&document](const char* key, std::string_view expected) {
    const auto member = document.find(key);
    return member != document.end() && member->is_string() &&
        member->get_ref<const std::string&>() == expected;
  };
  if (!text_is("category", "user profiles") || !text_is("case", "state") ||
      !text_is("sort", "download"))
    return false;
  const auto data = document.find("data");
  if (data == document.end() || !data->is_array()) return false;
  records->clear();
  for (const auto& item : *data) {
    if (!item.is_object()) continue;
    const auto slot = item.find("profile");
    const auto edid = item.find("edid");
    if (slot == item.end() || !slot->is_number_integer() || edid == item.end() ||
        !edid->is_string())
      continue;
    const std::string& text = edid->get_ref<const std::string&>();
    add_record(slot->get<int64_t>(), text.data(), text.size(), records);
  }
  return true;
}
