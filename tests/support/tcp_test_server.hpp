// Stand-ins for a serial port server, on the loopback address, for the tests of network ports:
// a server that accepts connections and does what the test says with each, on a thread of its
// own, and a listener that accepts nothing, so that a connect to it never ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vistrel::test_support {

class tcp_test_server;

// One accepted connection, as the server's session sees it.
class tcp_connection {
public:
    tcp_connection(int socket, tcp_test_server& server) : socket_(socket), server_(server) {}
    // Reads until `done` holds for what has come, the other side closes, `bound` passes or the
    // server stops; returns what came, which the server's received() also shows.
    std::string read_until(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds bound);
    void write(const std::string& bytes);
    // Makes the close at the end of the session a reset (RST) rather than an orderly end.
    void reset_at_close();

private:
    int socket_;
    tcp_test_server& server_;
};

class tcp_test_server {
public:
    using session = std::function<void(tcp_connection&)>;

    // Listens on `address` at a port the system chooses; each connection is served by `serve`
    // in turn and closed when it returns.
    explicit tcp_test_server(session serve, const std::string& address = "127.0.0.1");
    tcp_test_server(const tcp_test_server&) = delete;
    tcp_test_server& operator=(const tcp_test_server&) = delete;
    // Stops listening, ends the session in progress (its reads return) and joins the thread.
    ~tcp_test_server();

    std::uint16_t port() const { return port_; }
    // Every byte the server's sessions read, over all connections, in order.
    std::string received() const;

private:
    friend class tcp_connection;
    void record(const std::string& bytes);
    void run();

    session serve_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};  // written to stop the thread
    std::uint16_t port_ = 0;
    mutable std::mutex lock_;
    std::string received_;
    std::thread thread_;
};

// A listening socket whose queue of connections is full and never taken from: a connect to
// its port waits until its own bound.
class full_listener {
public:
    full_listener();
    full_listener(const full_listener&) = delete;
    full_listener& operator=(const full_listener&) = delete;
    ~full_listener();

    std::uint16_t port() const { return port_; }

private:
    int listener_ = -1;
    std::vector<int> queued_;
    std::uint16_t port_ = 0;
};

// A connection to a port on the loopback address, held until it is destroyed: the user that
// keeps a server's port busy.
class tcp_client {
public:
    explicit tcp_client(std::uint16_t port);
    tcp_client(const tcp_client&) = delete;
    tcp_client& operator=(const tcp_client&) = delete;
    ~tcp_client();

    bool connected() const { return connected_; }

private:
    int socket_ = -1;
    bool connected_ = false;
};

// A port on the loopback address on which nothing listens.
std::uint16_t closed_port();

}  // namespace vistrel::test_support
