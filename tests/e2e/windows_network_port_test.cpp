// vistrel.exe on ports of a serial port server: the Windows build has no telnet side (Debian has
// no libtelnet for mingw-w64), so it refuses rfc2217:// before anything is sent, and reaches
// socket:// through Winsock. The information and profile tests run through socket:// as
// wine.socket.*.
#include "tests/e2e/run_vistrel.hpp"
#include "tests/support/e2e_platform.hpp"
#include "tests/support/ser2net_export.hpp"
#include "tests/support/sim_fixture.hpp"

#include <gtest/gtest.h>

namespace vistrel::e2e {
namespace {

TEST(windows_network_port, rfc2217_is_refused_and_socket_is_taken)
{
    if (!test_support::runs_on_windows()) {
        GTEST_SKIP() << "runs vistrel.exe under Wine";
    }
    const test_support::sim_process sim;
    const test_support::ser2net_export raw(sim.port(), test_support::port_route::socket);
    const auto information = run_vistrel({"-c", raw.url(), "system", "information"});
    EXPECT_EQ(information.standard_error, "");
    EXPECT_EQ(information.exit_status, 0);
    EXPECT_EQ(information.standard_output.rfind("system information:\nhardware version: 1.3.B\n", 0), 0U);

    const auto refused = run_vistrel({"-c", "rfc2217://127.0.0.1:4001", "profile", "reset", "1"});
    EXPECT_EQ(refused.standard_output, "");
    EXPECT_EQ(refused.standard_error,
              "std::runtime_error - rfc2217:// ports are not built into this program: it has no telnet library\n");
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_EQ(sim.requests().size(), 1U);  // the information request alone
}

}  // namespace
}  // namespace vistrel::e2e
