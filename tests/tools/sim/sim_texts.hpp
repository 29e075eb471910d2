// What the simulator's tests send and expect: the bounds of their reads, and the default
// device's answer to a system information request.
#pragma once

#include <chrono>
#include <string>

namespace vistrel::sim_test {

// A reply comes well within this; nothing arriving within silence_window is silence.
inline constexpr std::chrono::milliseconds reply_bound{2000};
inline constexpr std::chrono::milliseconds silence_window{300};

inline const std::string information_request = R"({"category":"system","case":"get","sort":"information"})";
// The default device's reply to information_request, without its line end.
inline const std::string information_reply = R"({"category":"system","case":"state","sort":"information","data":[)"
                                             R"({"item":"hardware","version":{"major":1,"minor":3,"note":"B"}},)"
                                             R"({"item":"firmware","version":{"major":2,"minor":7}},)"
                                             R"({"item":"JSON schema","version":{"major":1,"minor":1},)"
                                             R"("url":"https://vistrel.example/schema/device-1.1.json"}]})";

}  // namespace vistrel::sim_test
