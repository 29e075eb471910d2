// The device object of the link, as a library uses it: each object with its own port and
// settings, two of them at once in two threads, and failures raised with their kind.
#include "console/link/device.hpp"
#include "console/link/device_failure.hpp"
#include "tests/support/e2e_platform.hpp"
#include "tests/support/sim_fixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vistrel::test_support {
namespace {

using namespace std::chrono_literals;

// A silent simulator behind a 300 ms time-out runs in one thread, while this thread works a
// responsive simulator with default settings. Each object must wait only by its own settings and
// send only to its own port.
TEST(device_object, two_devices_in_two_threads_keep_to_their_own_port_and_time_out)
{
    if (runs_on_windows()) {
        GTEST_SKIP() << "runs the exchanges inside this Linux test process";
    }
    sim_process answering;
    // This fault makes the simulator receive requests but never reply.
    sim_process silent(std::vector<std::string>{"--fault", R"({"reply":"silent"})"});
    device quick(silent.port(), {300ms, false});
    device patient(answering.port());

    std::optional<device_failure> failure;
    std::chrono::steady_clock::duration waited{};
    // The lambda captures by reference; failure and waited are written only inside the thread and
    // read only after join, so the two threads never touch them at once.
    std::thread waiting([&] {
        const auto started = std::chrono::steady_clock::now();
        try {
            quick.information();
        } catch (const device_failure& raised) {
            failure = raised;
        }
        waited = std::chrono::steady_clock::now() - started;
    });
    std::string firmware;
    std::size_t slots = 0;
    for (int round = 0; round < 5; ++round) {
        firmware = to_string(patient.information().firmware);
        // Each round sends two requests, one information and one download of two slots. Five
        // rounds therefore give 5 × 2 = 10 profiles and 10 requests on the answering port.
        slots += patient.download({1, 2}).profiles.size();
    }
    waiting.join();

    EXPECT_EQ(firmware, "2.7");
    EXPECT_EQ(slots, 10u);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->failure_kind(), device_failure::kind::timed_out);
    EXPECT_STREQ(failure->what(), "std::runtime_error - waiting for result timeouted");
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 1500ms);  // the 300 ms of its own settings, not the other's 2 s
    // Exactly one request reached the silent simulator, so the timed-out call was not sent again.
    EXPECT_EQ(silent.requests().size(), 1u);
    EXPECT_EQ(answering.requests().size(), 10u);
}

// The simulator answers the user-profiles request with an error numbered 1029 and the message
// "busy". The failure must carry both as fields, and what() must quote the JSON request that
// reset({3}) sent.
TEST(device_object, a_refusal_carries_the_devices_number_and_message)
{
    if (runs_on_windows()) {
        GTEST_SKIP() << "runs the exchanges inside this Linux test process";
    }
    sim_process sim(std::vector<std::string>{
        "--fault", R"({"category":"user profiles","reply":"error","number":1029,"message":"busy"})"});
    device box(sim.port());
    try {
        box.reset({3});
        // Reaching this line means reset returned normally, which fails the test.
        FAIL() << "the refusal was not raised";
    } catch (const device_failure& failure) {
        EXPECT_EQ(failure.failure_kind(), device_failure::kind::refused);
        EXPECT_EQ(failure.number(), 1029);
        EXPECT_EQ(failure.message(), "busy");
        EXPECT_STREQ(failure.what(),
                     "error in JSON <{\"category\":\"user profiles\",\"case\":\"set\",\"sort\":\"reset\","
                     "\"data\":[{\"profile\":3}]}> - [User profiles/error - busy (5)]");
    }
}

TEST(device_object, a_port_that_cannot_be_opened_is_a_port_failure)
{
    if (runs_on_windows()) {
        GTEST_SKIP() << "runs the exchanges inside this Linux test process";
    }
    // A path to no existing device and a device with no port name at all must both fail with the
    // port kind. The unnamed one must also give its fixed message.
    device box("/dev/no-such-vistrel-port");
    try {
        box.information();
        FAIL() << "nothing was raised";
    } catch (const device_failure& failure) {
        EXPECT_EQ(failure.failure_kind(), device_failure::kind::port);
    }
    device unnamed;
    try {
        unnamed.information();
        FAIL() << "nothing was raised";
    } catch (const device_failure& failure) {
        EXPECT_EQ(failure.failure_kind(), device_failure::kind::port);
        EXPECT_STREQ(failure.what(), "std::runtime_error - COM port name not specified.");
    }
}

}  // namespace
}  // namespace vistrel::test_support
