#include "network/telnet_layer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using vistrel::network::telnet_layer;

constexpr char iac = '\xff';
constexpr char will = '\xfb';
constexpr char wont = '\xfc';
constexpr char do_ = '\xfd';
constexpr char dont = '\xfe';
constexpr char sb = '\xfa';
constexpr char se = '\xf0';

std::string command(char verb, char option)
{
    return {iac, verb, option};
}

struct received {
    std::string device;
    std::string answers;
    bool intact = true;
};

received receive(telnet_layer& layer, const std::string& bytes)
{
    received result;
    result.intact = layer.receive(bytes.data(), bytes.size(), result.device, result.answers);
    return result;
}

// What ser2net 4.3 sends first on a telnet(rfc2217) port.
const std::string ser2net_opening = command(will, 3) + command(do_, 3) + command(will, 1) + command(dont, 1)
    + command(do_, 0) + command(will, 0) + command(do_, 44);

TEST(telnet_layer, agrees_to_binary_and_the_serial_port_option_and_refuses_the_rest)
{
    ASSERT_TRUE(telnet_layer::available());
    telnet_layer layer;
    const received result = receive(layer, ser2net_opening);
    EXPECT_TRUE(result.intact);
    EXPECT_EQ(result.device, "");
    // Refuse suppress-go-ahead both ways and echo; agree to binary both ways and to the serial
    // port option, and send no serial port command.
    EXPECT_EQ(result.answers,
              command(dont, 3) + command(wont, 3) + command(dont, 1) + command(will, 0) + command(do_, 0)
                  + command(will, 44));
}

TEST(telnet_layer, answers_each_request_once_and_options_it_does_not_know_with_refusals)
{
    telnet_layer layer;
    receive(layer, ser2net_opening);
    // Repeated requests of what is agreed already get no answer (no negotiation loop).
    EXPECT_EQ(receive(layer, command(do_, 0) + command(will, 0) + command(do_, 44)).answers, "");
    EXPECT_EQ(receive(layer, command(do_, 24) + command(will, 31)).answers, command(wont, 24) + command(dont, 31));
}

TEST(telnet_layer, gives_the_device_bytes_with_iac_undone_whatever_the_pieces)
{
    // The device's bytes 0 to 255, IAC doubled, amid negotiation and a subnegotiation of the
    // serial port option (NOTIFY-MODEMSTATE) that carries nothing for the device.
    std::string device;
    std::string wire = ser2net_opening;
    for (int byte = 0; byte < 256; ++byte) {
        device += char(byte);
        wire += char(byte);
        if (byte == 255) {
            wire += iac;
        }
        if (byte == 100) {
            wire += std::string{iac, sb, 44, 107, '\x30', iac, se};
        }
    }
    for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        telnet_layer layer;
        received first = receive(layer, wire.substr(0, cut));
        const received second = receive(layer, wire.substr(cut));
        EXPECT_TRUE(first.intact && second.intact);
        EXPECT_EQ(first.device + second.device, device);
    }
}

TEST(telnet_layer, doubles_iac_on_the_way_out_and_nothing_else)
{
    telnet_layer layer;
    std::string device;
    for (int byte = 0; byte < 256; ++byte) {
        device += char(byte);
    }
    std::string out;
    layer.send(device.data(), device.size(), out);
    EXPECT_EQ(out, device + iac);
    out.clear();
    const std::string request = "{\"category\":\"system\",\"case\":\"get\",\"sort\":\"information\"}\n";
    layer.send(request.data(), request.size(), out);
    EXPECT_EQ(out, request);
}

TEST(telnet_layer, takes_nothing_more_once_the_server_broke_the_protocol)
{
    telnet_layer layer;
    // A subnegotiation that never ends outgrows what libtelnet keeps of one; what follows would
    // otherwise reach the device's reader as data.
    std::string endless{iac, sb, 44};
    endless += std::string(100000, 'x');
    const received result = receive(layer, endless);
    ASSERT_FALSE(result.intact);
    EXPECT_EQ(layer.problem().rfind("the server broke the telnet protocol: ", 0), 0U) << layer.problem();
    EXPECT_FALSE(receive(layer, "{}\n").intact);
}

}  // namespace
