// The telnet side on libtelnet, which negotiates options by the Q method of RFC 1143 and
// answers every option that its table does not name with a refusal.
#include "network/telnet_layer.hpp"

#include <libtelnet.h>

namespace vistrel::network {

namespace {

// us: this side enables the option when the server asks (DO); him: the server may enable it
// (WILL). The table ends with an entry of option -1.
const telnet_telopt_t accepted_options[] = {
    {telnet_binary, TELNET_WILL, TELNET_DO},
    {telnet_com_port_option, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

}  // namespace

class telnet_layer::engine {
public:
    engine() : telnet_(telnet_init(accepted_options, &engine::on_event, 0, this)) {}
    ~engine()
    {
        if (telnet_ != nullptr) {
            telnet_free(telnet_);
        }
    }
    engine(const engine&) = delete;
    engine& operator=(const engine&) = delete;

    bool ready() const { return telnet_ != nullptr; }

    void receive(const char* bytes, std::size_t count, std::string& device, std::string& answers)
    {
        data_ = &device;
        sent_ = &answers;
        telnet_recv(telnet_, bytes, count);
        data_ = nullptr;
        sent_ = nullptr;
    }

    void send(const char* bytes, std::size_t count, std::string& out)
    {
        sent_ = &out;
        telnet_send(telnet_, bytes, count);
        sent_ = nullptr;
    }

    bool broken() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    static void on_event(telnet_t*, telnet_event_t* event, void* user_data)
    {
        auto& self = *static_cast<engine*>(user_data);
        switch (event->type) {
        case TELNET_EV_DATA:
            if (self.data_ != nullptr && self.error_.empty()) {
                self.data_->append(event->data.buffer, event->data.size);
            }
            break;
        case TELNET_EV_SEND:
            if (self.sent_ != nullptr) {
                self.sent_->append(event->data.buffer, event->data.size);
            }
            break;
        case TELNET_EV_WARNING:
        case TELNET_EV_ERROR:
            // libtelnet goes on after a warning (a subnegotiation too long to keep, a command
            // where none may be), taking what follows as data: that would hand the server's
            // bytes to the device's reader.
            if (self.error_.empty()) {
                self.error_ =
                    event->error.msg != nullptr && event->error.msg[0] != '\0' ? event->error.msg : "telnet error";
            }
            break;
        default:
            // Negotiation is answered by libtelnet itself; commands and subnegotiations of the
            // server (the serial port option's notifications among them) carry nothing for
            // the device.
            break;
        }
    }

    telnet_t* telnet_;
    std::string* data_ = nullptr;
    std::string* sent_ = nullptr;
    std::string error_;
};

telnet_layer::telnet_layer() : engine_(std::make_unique<engine>())
{
    if (!engine_->ready()) {
        problem_ = "the telnet layer could not start";
    }
}

telnet_layer::~telnet_layer() = default;

bool telnet_layer::available()
{
    return true;
}

bool telnet_layer::receive(const char* bytes, std::size_t count, std::string& device, std::string& answers)
{
    if (!problem_.empty()) {
        return false;
    }
    engine_->receive(bytes, count, device, answers);
    if (engine_->broken()) {
        problem_ = "the server broke the telnet protocol: " + engine_->error();
        return false;
    }
    return true;
}

void telnet_layer::send(const char* bytes, std::size_t count, std::string& out)
{
    if (problem_.empty()) {
        engine_->send(bytes, count, out);
    }
}

}  // namespace vistrel::network
