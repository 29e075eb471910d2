// Whether slots read back from the device hold what was uploaded into them.
#pragma once

#include "console/events/profile.hpp"
#include "console/link/request.hpp"

#include <vector>

namespace vistrel {

// A slot whose read-back did not hold what was uploaded.
struct read_back_failure {
    enum class kind { not_returned, differs };
    kind what = kind::not_returned;
    profile_id_t number = 0;
};

// The slots of an upload, each once, in the order of their first mention, each with the last
// record given for it: what the slot must hold now.
std::vector<profile> uploaded_slots(const std::vector<profile>& records);

// Compares what the device returned with what was uploaded, slot by slot in the order of
// `uploaded` (each slot once): a slot that no returned record has is not returned; one whose
// returned record (any of them, if the device sent it twice) does not hold exactly the
// uploaded bytes differs. Records of slots that were not uploaded are ignored.
std::vector<read_back_failure> check_read_back(const std::vector<profile>& uploaded,
                                               const std::vector<profile>& returned);

}  // namespace vistrel
