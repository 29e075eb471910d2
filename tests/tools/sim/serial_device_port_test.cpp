// The simulator serving an existing serial device (--port). A pseudo-terminal stands in for the
// device: the simulator serves its slave, the test is the host on its master side.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/process_runner.hpp"
#include "tests/support/pseudo_terminal.hpp"
#include "tests/support/sim_fixture.hpp"
#include "tests/support/temporary_folder.hpp"
#include "tests/tools/sim/sim_texts.hpp"

namespace vistrel::sim_test {
namespace {

using namespace std::chrono_literals;
using test_support::pseudo_terminal;
using test_support::sim_process;

// The reply as it comes on the wire, with the default line end.
const std::string information_line = information_reply + "\r\n";

sim_process serve(const std::string& path, std::vector<std::string> more = {})
{
    std::vector<std::string> arguments = {"--port", path};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return sim_process(std::move(arguments));
}

// Hangs up every open descriptor of the terminal at `path`, the simulator's among them; the
// path stays. Returns 0, or the errno of the failure (TIOCVHANGUP needs CAP_SYS_ADMIN).
int hang_up_terminal(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const int error = ::ioctl(fd, TIOCVHANGUP) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// CPU time the process has used so far (user and system).
std::chrono::milliseconds cpu_time(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number >= 14) {
            ticks += std::stoll(field);
        }
    }
    return std::chrono::milliseconds(ticks * 1000 / ::sysconf(_SC_CLK_TCK));
}

TEST(sim_serial_device, serves_the_device_raw_and_prints_its_path)
{
    pseudo_terminal device;
    {
        // Settings a serial device may come with: echo, line editing, byte translation.
        const int fd = ::open(device.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        termios settings{};
        ASSERT_EQ(::tcgetattr(fd, &settings), 0);
        settings.c_lflag |= ECHO | ICANON | ISIG | IEXTEN;
        settings.c_oflag |= OPOST | ONLCR;
        settings.c_iflag |= ICRNL;
        ASSERT_EQ(::tcsetattr(fd, TCSANOW, &settings), 0);
        ::close(fd);
    }
    sim_process sim = serve(device.slave_path());
    EXPECT_EQ(sim.port(), device.slave_path());

    // A CR in the request stays a CR (it is blank space to the device), and the reply's CR LF
    // arrives as it was written, with no echo of the request in front.
    device.send(information_request + "\r\n");
    EXPECT_EQ(device.receive(information_line.size(), reply_bound), information_line);
    EXPECT_EQ(device.receive_available(silence_window, silence_window), "");
    EXPECT_EQ(sim.requests(), std::vector<std::string>{information_request + "\r\n"});
}

TEST(sim_serial_device, what_cannot_be_served_is_refused_with_one_line)
{
    const test_support::temporary_folder folder;
    const auto file = (folder.path() / "plain-file").string();
    std::ofstream(file) << "not a terminal\n";
    const auto missing = (folder.path() / "missing").string();
    const auto directory = folder.path().string();
    const std::pair<std::string, std::string> cases[] = {
        {missing, "cannot open serial port [" + missing + "]: " + std::strerror(ENOENT)},
        {directory, "cannot open serial port [" + directory + "]: " + std::strerror(EISDIR)},
        {file, "serial port [" + file + "] is not a terminal"},
        {"/dev/null", "serial port [/dev/null] is not a terminal"},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        test_support::process_options options;
        options.time_limit = 10s;
        const auto result = test_support::run_process(test_support::default_sim_path(), {"--port", path}, options);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.standard_output, "");
        EXPECT_EQ(result.standard_error.rfind("vistrel-sim: " + message, 0), 0U) << result.standard_error;
        EXPECT_EQ(result.standard_error.find('\n'), result.standard_error.size() - 1) << result.standard_error;
    }
}

TEST(sim_serial_device, hang_up_rule_closes_and_reopens_the_device_and_serving_goes_on)
{
    pseudo_terminal device;
    sim_process sim = serve(device.slave_path(), {"--fault", R"({"request":1,"hangup_at":20})"});
    device.send(information_request + "\n");
    EXPECT_EQ(device.receive(20, reply_bound), information_line.substr(0, 20));
    ASSERT_TRUE(sim.wait_for_note("port reopened", reply_bound)) << sim.log_text();

    device.send(information_request + "\n");
    EXPECT_EQ(device.receive(information_line.size(), reply_bound), information_line);
    EXPECT_EQ(device.receive_available(silence_window, silence_window), "");
    EXPECT_FALSE(sim.wait_for_exit(0ms).has_value()) << "the simulator ended";
}

struct stale_reply_case {
    const char* name;
    std::string rule;  // shapes the reply to the first request
    std::string before_hang_up;  // what of that reply arrives before the hang-up
    std::chrono::milliseconds due;  // when the rest would be written, counted from the request
};

TEST(sim_serial_device, after_a_hang_up_nothing_meant_for_the_gone_connection_is_written)
{
    const std::string partly = information_line.substr(0, 20);
    const stale_reply_case cases[] = {
        {"reply waiting for its time", R"({"request":1,"delay_ms":1000})", "", 1000ms},
        {"reply partly written", R"({"request":1,"split":[20],"pause_ms":1000})", partly, 1000ms},
        {"reply held until the host goes", R"({"request":1,"late":true})", "", 0ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pseudo_terminal device;
        sim_process sim = serve(device.slave_path(), {"--fault", c.rule});
        // The first request, and the start of a second line that the hang-up cuts off.
        const auto sent = std::chrono::steady_clock::now();
        device.send(information_request + "\n{\"category\":\"sys");
        ASSERT_TRUE(sim.wait_for_requests(1, reply_bound));
        EXPECT_EQ(device.receive(c.before_hang_up.size(), reply_bound), c.before_hang_up);

        if (const int error = hang_up_terminal(device.slave_path()); error != 0) {
            GTEST_SKIP() << "cannot hang up the terminal: " << std::strerror(error);
        }
        ASSERT_TRUE(sim.wait_for_note("port reopened", reply_bound)) << sim.log_text();
        ASSERT_TRUE(sim.wait_for_note("bytes: the port has hung up", 0ms))
            << "the reply was not waiting at the hang-up\n"
            << sim.log_text();

        // The next request is answered, on its own; the rest of the first reply never comes,
        // not even once it would have been due.
        device.send(information_request + "\n");
        EXPECT_EQ(device.receive(information_line.size(), reply_bound), information_line);
        const auto quiet = std::max(std::chrono::ceil<std::chrono::milliseconds>(
                                        sent + c.due - std::chrono::steady_clock::now() + silence_window),
                                    silence_window);
        EXPECT_EQ(device.receive_available(quiet, quiet), "");
        const std::vector<std::string> written = c.before_hang_up.empty()
            ? std::vector<std::string>{information_line}
            : std::vector<std::string>{c.before_hang_up, information_line};
        EXPECT_EQ(sim.replies(), written);
    }
}

TEST(sim_serial_device, device_that_cannot_be_opened_is_tried_again_without_busy_waiting)
{
    pseudo_terminal device;
    const test_support::temporary_folder folder;
    const auto link = folder.path() / "ttyGS0";
    std::filesystem::create_symlink(device.slave_path(), link);
    sim_process sim = serve(link.string());

    // The device goes away with a hang-up, and comes back a while later.
    std::filesystem::remove(link);
    if (const int error = hang_up_terminal(device.slave_path()); error != 0) {
        GTEST_SKIP() << "cannot hang up the terminal: " << std::strerror(error);
    }
    ASSERT_TRUE(sim.wait_for_note("port hung up", reply_bound)) << sim.log_text();
    const auto cpu_before = cpu_time(sim.pid());
    constexpr auto outage = 600ms;
    std::this_thread::sleep_for(outage);
    // Retrying every now and then costs next to nothing; spinning would take the whole outage.
    EXPECT_LT(cpu_time(sim.pid()) - cpu_before, outage / 2);
    EXPECT_FALSE(sim.wait_for_note("port reopened", 0ms));
    std::filesystem::create_symlink(device.slave_path(), link);

    ASSERT_TRUE(sim.wait_for_note("port reopened", reply_bound)) << sim.log_text();
    device.send(information_request + "\n");
    EXPECT_EQ(device.receive(information_line.size(), reply_bound), information_line);
}

}  // namespace
}  // namespace vistrel::sim_test
