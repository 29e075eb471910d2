/*
 * Runs ser2net as a child process that exports a pseudo-terminal over TCP, and learns the port the
 * system gave it from /proc. The constructor writes a YAML configuration that asks for port 0 into
 * a fresh temporary folder and spawns ser2net with its output logged there. It then polls the
 * child's socket inodes against /proc/net/tcp and tcp6 until one listens, for at most 10 seconds,
 * and builds the URL from the route's scheme, the address and that port. stop, used by a failed
 * constructor and the destructor, ends the child with SIGTERM and then SIGKILL and removes the
 * folder; it clears pid_ and folder_, so a second call does nothing.
 */
#include "tests/support/ser2net_export.hpp"

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so that ser2net inherits this process's environment.
extern char** environ;

namespace vistrel::test_support {

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The inodes of the sockets that process `pid` holds.
std::set<std::string> socket_inodes(pid_t pid)
{
    std::set<std::string> inodes;
    std::error_code error;
    // If the folder cannot be read, the error_code overload yields an empty range and the set
    // stays empty.
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        std::error_code link_error;
        const std::string target = std::filesystem::read_symlink(entry.path(), link_error).string();
        // A socket descriptor links to "socket:[12345]"; substr drops the 8-character prefix and
        // the closing bracket, leaving "12345".
        if (!link_error && target.rfind("socket:[", 0) == 0) {
            inodes.insert(target.substr(8, target.size() - 9));
        }
    }
    return inodes;
}

// The TCP port on which one of these sockets listens, or 0.
std::uint16_t listening_port(const std::set<std::string>& inodes)
{
    // The IPv4 table first, then IPv6, so a socket bound in either is found; a missing table reads
    // as empty.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::istringstream lines(read_file(table));
        std::string line;
        std::getline(lines, line);  // the heading
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::vector<std::string> field;
            for (std::string word; fields >> word;) {
                field.push_back(word);
            }
            // sl local_address rem_address st ... inode (the tenth field)
            if (field.size() > 9 && field[3] == "0A" && inodes.count(field[9]) != 0) {
                const std::string& local = field[1];
                // The local address is hexadecimal "ADDR:PORT", so "00000000:1F90" gives port
                // 8080.
                return static_cast<std::uint16_t>(std::stoul(local.substr(local.find(':') + 1), nullptr, 16));
            }
        }
    }
    return 0;
}

}  // namespace

port_route current_port_route()
{
    const char* value = std::getenv("VISTREL_E2E_PORT_ROUTE");
    const std::string route = value == nullptr ? "" : value;
    if (route == "socket") {
        return port_route::socket;
    }
    if (route == "rfc2217") {
        return port_route::rfc2217;
    }
    // Any other non-empty value throws, so a misspelt route fails the run instead of quietly
    // testing the direct route.
    if (!route.empty() && route != "direct") {
        throw std::runtime_error("VISTREL_E2E_PORT_ROUTE must be direct, socket or rfc2217, not " + route);
    }
    return port_route::direct;
}

std::string scheme_of(port_route route)
{
    // Meant for the two ser2net routes; direct also maps to "socket".
    return route == port_route::rfc2217 ? "rfc2217" : "socket";
}

std::string ser2net_program()
{
    const char* chosen = std::getenv("VISTREL_SER2NET");
    // An empty VISTREL_SER2NET counts as unset.
    return chosen != nullptr && *chosen != '\0' ? chosen : "/usr/sbin/ser2net";
}

ser2net_export::ser2net_export(const std::string& device, port_route route, const std::string& address)
{
    if (route == port_route::direct) {
        throw std::runtime_error("ser2net_export needs the socket or rfc2217 route");
    }
    // mkdtemp replaces the XXXXXX in place, which is why pattern is a mutable string that then
    // holds the folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "vistrel-ser2net-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder for ser2net");
    }
    folder_ = pattern;
    const std::string config = folder_ + "/ser2net.yaml";
    const std::string log = folder_ + "/ser2net.log";
    {
        std::ofstream out(config);
        // Port 0: the system chooses a free one, learnt below from ser2net's listening socket.
        out << "connection: &device\n"
            << "  accepter: " << (route == port_route::rfc2217 ? "telnet(rfc2217),tcp," : "tcp,") << address << ",0\n"
            << "  connector: serialdev," << device << ",local\n"
            << "  options:\n"
            << "    mdns: false\n";
    }

    const std::string program = ser2net_program();
    // -n keeps ser2net in the foreground, so pid_ stays the process that is polled, signalled and
    // reaped; -c names the configuration.
    std::vector<std::string> words{program, "-n", "-c", config};
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin reads /dev/null, stdout goes to the log, and stderr is then duplicated from stdout, so
    // both streams land in the one file that output() reads.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // posix_spawn does not search PATH, so program must be a path; it returns an error number
    // rather than setting errno, hence strerror(spawned).
    const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid_ = -1;
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
    }

    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 10 ms, so about 1000 attempts before the limit.
    while (port_ == 0 && std::chrono::steady_clock::now() < limit) {
        int status = 0;
        // A child that has already exited is reaped here and reported with its log, instead of
        // being polled as a dead pid until the limit.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            const std::string said = read_file(log);
            std::filesystem::remove_all(folder_);
            throw std::runtime_error("ser2net ended before it listened: " + said);
        }
        port_ = listening_port(socket_inodes(pid_));
        if (port_ == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The log is read before stop deletes it; stop runs here because no destructor runs after a
    // constructor throws.
    if (port_ == 0) {
        const std::string said = output();
        stop();
        throw std::runtime_error("ser2net did not listen within 10 s: " + said);
    }
    const bool ipv6 = address.find(':') != std::string::npos;
    url_ = scheme_of(route) + "://" + (ipv6 ? "[" + address + "]" : address) + ":" + std::to_string(port_);
}

ser2net_export::~ser2net_export()
{
    stop();
}

void ser2net_export::stop()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Up to 2 seconds of 5 ms polls after SIGTERM; then SIGKILL and a blocking wait, so the
        // child is reaped before pid_ is cleared.
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= limit) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
    }
    // Clearing folder_ makes a later call skip the removal.
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

// Reads the log afresh on each call; once stop has removed the folder it returns an empty string.
std::string ser2net_export::output() const
{
    return read_file(folder_ + "/ser2net.log");
}

}  // namespace vistrel::test_support
