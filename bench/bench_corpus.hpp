// The texts the codec is measured on.
#pragma once

#include <string>
#include <vector>

// Device replies, one JSON text each without its line end: a profile
// download reply with eight 256-byte EDIDs, a system information reply and
// CAN state replies of six signals.
std::vector<std::string> device_replies();

// The device's reply to a profile list: category user profiles, case state,
// sort download, and eight items of a slot number and a 256-byte EDID in
// Base64. The first of device_replies().
std::string profile_list_reply();

// One generic document of about 1 MB: objects, arrays, strings with
// escapes, integers and reals.
std::vector<std::string> generic_document();
