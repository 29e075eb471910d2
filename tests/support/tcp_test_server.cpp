/*
 * Loopback TCP helpers for tests. bound_socket gives each socket a port the system picks.
 * tcp_test_server runs an accept loop on its own thread and hands each connection to the session
 * callback one at a time, closing it when the callback returns. One byte written to the wake pipe
 * ends both that loop and any read_until in progress. Bytes that sessions read are added to
 * received_ under the mutex. full_listener keeps its accept queue full, tcp_client holds one
 * connection open, and closed_port returns a port that is bound and then released.
 */
#include "tests/support/tcp_test_server.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vistrel::test_support {

namespace {

// A socket bound to `address` at a port the system chooses; its port in `port`.
int bound_socket(const std::string& address, std::uint16_t& port)
{
    const bool ipv6 = address.find(':') != std::string::npos;
    const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    }
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (ipv6) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(storage);
        in6.sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, address.c_str(), &in6.sin6_addr);
        length = sizeof in6;
    } else {
        auto& in4 = reinterpret_cast<sockaddr_in&>(storage);
        in4.sin_family = AF_INET;
        ::inet_pton(AF_INET, address.c_str(), &in4.sin_addr);
        length = sizeof in4;
    }
    // The port in storage is still zero, so bind takes a free port; getsockname then writes the
    // actual address, with its port, back into storage and length.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        // errno is saved first because close may change it before the message is built.
        const int error = errno;
        ::close(fd);
        throw std::runtime_error(std::string("bind: ") + std::strerror(error));
    }
    port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6&>(storage).sin6_port
                      : reinterpret_cast<sockaddr_in&>(storage).sin_port);
    return fd;
}

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return to;
}

}  // namespace

std::string tcp_connection::read_until(const std::function<bool(const std::string&)>& done,
                                       std::chrono::milliseconds bound)
{
    std::string got;
    const auto limit = std::chrono::steady_clock::now() + bound;
    // done is tested before any read, so a predicate that already holds for an empty string
    // returns at once without reading.
    while (!done(got)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now()).count();
        // The time left is worked out again on every pass, so bound limits the whole call, not
        // each poll.
        if (left <= 0) {
            break;
        }
        pollfd wanted[2] = {{socket_, POLLIN, 0}, {server_.wake_[0], POLLIN, 0}};
        // Nothing ever reads the wake byte, so once the destructor writes it, it stays readable.
        // Every later poll therefore stops here, even when data is waiting on the socket.
        if (::poll(wanted, 2, static_cast<int>(left)) <= 0 || wanted[1].revents != 0) {
            break;
        }
        char chunk[4096];
        const ssize_t count = ::read(socket_, chunk, sizeof chunk);
        // Zero means the peer closed; a negative count is a read error. Either way the loop ends
        // with what has come so far.
        if (count <= 0) {
            break;
        }
        got.append(chunk, static_cast<std::size_t>(count));
    }
    // What was read is recorded even when the bound ran out or the peer closed before done held.
    server_.record(got);
    return got;
}

void tcp_connection::write(const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. The method
        // then returns quietly, with part of the bytes sent.
        const ssize_t count = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(count);
    }
}

void tcp_connection::reset_at_close()
{
    // Linger switched on with a zero timeout makes close send a reset and drop unsent data.
    const linger abrupt{1, 0};
    ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
}

tcp_test_server::tcp_test_server(session serve, const std::string& address) : serve_(std::move(serve))
{
    listener_ = bound_socket(address, port_);
    if (::listen(listener_, 4) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        ::close(listener_);
        throw std::runtime_error(std::string("listen: ") + std::strerror(errno));
    }
    // The thread starts only after the listener and the pipe are ready, because run uses both.
    thread_ = std::thread([this] { run(); });
}

tcp_test_server::~tcp_test_server()
{
    const char stop = 's';
    [[maybe_unused]] const ssize_t ignored = ::write(wake_[1], &stop, 1);
    // The thread is joined before its descriptors are closed, so it never polls a closed one.
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void tcp_test_server::run()
{
    for (;;) {
        pollfd wanted[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(wanted, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        // The wake pipe is checked before the listener, so a stop wins over a connection that is
        // waiting.
        if (wanted[1].revents != 0) {
            return;
        }
        if (wanted[0].revents == 0) {
            continue;
        }
        const int accepted = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted < 0) {
            continue;
        }
        // Sessions run one after another on this thread; a second client waits in the listen queue
        // until serve_ returns.
        tcp_connection connection(accepted, *this);
        serve_(connection);
        ::close(accepted);
    }
}

std::string tcp_test_server::received() const
{
    const std::lock_guard<std::mutex> guard(lock_);
    return received_;
}

void tcp_test_server::record(const std::string& bytes)
{
    const std::lock_guard<std::mutex> guard(lock_);
    received_ += bytes;
}

full_listener::full_listener()
{
    listener_ = bound_socket("127.0.0.1", port_);
    // A queue of no length holds one connection; those after it are never answered.
    if (::listen(listener_, 0) != 0) {
        ::close(listener_);
        throw std::runtime_error(std::string("listen: ") + std::strerror(errno));
    }
    sockaddr_in to = loopback(port_);
    for (int i = 0; i < 2; ++i) {
        // The connects are non-blocking, so the constructor does not wait. The first fills the
        // queue, the second stays pending, and both stay open until the destructor.
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to);
        queued_.push_back(client);
    }
}

full_listener::~full_listener()
{
    for (const int client : queued_) {
        ::close(client);
    }
    ::close(listener_);
}

tcp_client::tcp_client(std::uint16_t port)
{
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to = loopback(port);
    // connected_ is false when the socket could not be made or the connect failed.
    connected_ = socket_ >= 0 && ::connect(socket_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
}

tcp_client::~tcp_client()
{
    if (socket_ >= 0) {
        ::close(socket_);
    }
}

std::uint16_t closed_port()
{
    std::uint16_t port = 0;
    const int fd = bound_socket("127.0.0.1", port);
    ::close(fd);
    return port;
}

}  // namespace vistrel::test_support
