/*
 * Checks the device's read-back against an upload: uploaded_slots reduces the records to one per
 * slot, and check_read_back finds each such slot among the returned records by id.
 */
#include "console/link/read_back.hpp"

#include <algorithm>

namespace vistrel {

std::vector<profile> uploaded_slots(const std::vector<profile>& records)
{
    std::vector<profile> slots;
    for (const profile& record : records) {
        const auto same_slot = [&](const profile& slot) { return slot.id == record.id; };
        // A later record for a known slot replaces the earlier one in place: ids 3, 5, 3 give slot
        // 3 with its second record, then slot 5.
        const auto known = std::find_if(slots.begin(), slots.end(), same_slot);
        if (known == slots.end()) {
            slots.push_back(record);
        } else {
            *known = record;
        }
    }
    return slots;
}

std::vector<read_back_failure> check_read_back(const std::vector<profile>& uploaded,
                                               const std::vector<profile>& returned)
{
    std::vector<read_back_failure> failures;
    for (const profile& slot : uploaded) {
        bool found = false;
        bool differs = false;
        for (const profile& record : returned) {
            if (record.id != slot.id) {
                continue;
            }
            found = true;
            // Sizes are compared first, so the bytes are compared only when both records hold
            // edid_size of them.
            differs = differs || record.edid_size != slot.edid_size
                || !std::equal(record.edid.begin(), record.edid.begin() + record.edid_size, slot.edid.begin());
        }
        if (!found || differs) {
            failures.push_back(
                {found ? read_back_failure::kind::differs : read_back_failure::kind::not_returned, slot.id});
        }
    }
    return failures;
}

}  // namespace vistrel
