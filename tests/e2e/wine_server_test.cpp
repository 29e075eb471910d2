// The Wine server that the Windows runs share leads no session: a COM port it opens for
// vistrel.exe never becomes its controlling terminal, so the hang-up of a simulator that goes
// away never reaches it. (Wine's server answers a hang-up with a dump of all its objects on
// its standard error, which a server started by a run itself would write into that run's.)
#include "tests/e2e/run_vistrel.hpp"
#include "tests/support/e2e_platform.hpp"
#include "tests/support/sim_fixture.hpp"
#include "tests/support/wine_session.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

namespace vistrel::e2e {
namespace {

// The controlling terminal of a process, 0 for none: the seventh field of /proc/<pid>/stat.
// The second, the command name in parentheses, may hold spaces; the others follow its last
// parenthesis.
long controlling_terminal(pid_t process)
{
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string state;
    long parent = 0;
    long group = 0;
    long session = 0;
    long terminal = -1;
    fields >> state >> parent >> group >> session >> terminal;
    return terminal;
}

test_support::process_result information_from(const test_support::sim_process& sim)
{
    return test_support::run_on_platform(vistrel_program, {"-c", test_support::port_of(sim), "system", "information"});
}

TEST(wine_server, takes_no_com_port_as_its_terminal_and_serves_on_after_the_hang_up)
{
    if (!test_support::runs_on_windows()) {
        GTEST_SKIP() << "runs vistrel.exe under Wine";
    }
    const auto& session = test_support::wine_session::get();
    std::optional<pid_t> server;
    {
        const test_support::sim_process sim;
        const auto result = information_from(sim);
        EXPECT_EQ(result.exit_status, 0) << result.standard_error;
        server = session.server_process();
        ASSERT_TRUE(server);
        EXPECT_NE(::getsid(*server), *server) << "the Wine server leads a session";
        EXPECT_EQ(controlling_terminal(*server), 0) << "the Wine server took a COM port as its terminal";
    }
    // The simulator has gone, and its terminal has hung up.
    const test_support::sim_process sim;
    const auto result = information_from(sim);
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(session.server_process(), server);
}

}  // namespace
}  // namespace vistrel::e2e
