// Which ports discovery reports, in which order, which devices it leaves out, and which
// failures end it.
#include "console/link/usb_discovery.hpp"
#include "console/link/usb_enumeration_linux.hpp"
#include "contract/device_contract.hpp"
#include "tests/support/fake_usb_tree.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <ostream>
#include <stdexcept>
#include <tuple>

namespace vistrel {

// gtest uses this overload to print skipped_usb_device values in failure messages, as {name:
// reason}; it lives in namespace vistrel so argument-dependent lookup finds it.
void PrintTo(const skipped_usb_device& device, std::ostream* out)
{
    *out << '{' << device.name << ": " << device.reason << '}';
}

namespace {

using test_support::fake_usb_tree;
using ports = std::vector<std::string>;
using skips = std::vector<skipped_usb_device>;

// Runs discovery over the fake sysfs tree with the contract's vendor id, product id and highest
// interface, so tests built on it follow whatever the contract holds.
found_device_ports find_in(const fake_usb_tree& tree)
{
    return find_device_ports(usb_sysfs_enumerator(tree.root()), contract::vendor_id, contract::product_id,
                             contract::highest_interface);
}

// The ports found when no device had to be left out.
ports ports_in(const fake_usb_tree& tree)
{
    const found_device_ports found = find_in(tree);
    // A skip fails the current test here, so tests that expect a device to be left out call
    // find_in instead.
    EXPECT_EQ(found.skipped, skips{});
    return found.ports;
}

TEST(find_device_ports_in_sysfs, no_usb_bus_or_no_device_finds_nothing)
{
    fake_usb_tree tree;
    EXPECT_EQ(ports_in(tree), ports{});
    // A root that does not exist gives no ports and no skips rather than an exception, unlike the
    // regular file used as a root further down.
    const auto found = find_device_ports(usb_sysfs_enumerator(tree.root() / "missing"), 0x0483, 0x5740, 4);
    EXPECT_EQ(found.ports, ports{});
    EXPECT_EQ(found.skipped, skips{});
}

TEST(find_device_ports_in_sysfs, finds_the_cdc_port_on_interface_two)
{
    fake_usb_tree tree;
    tree.add_device("1-3", 0x0483, 0x5740);
    tree.add_interface("1-3", 0, "");
    tree.add_interface("1-3", 1, "");
    // Interfaces 0 and 1 have no tty name, so only interface 2 yields a port, reported with the
    // /dev/ prefix.
    tree.add_interface("1-3", 2, "ttyACM0");
    EXPECT_EQ(ports_in(tree), ports{"/dev/ttyACM0"});
}

TEST(find_device_ports_in_sysfs, a_single_interface_device_is_listed_once)
{
    fake_usb_tree tree;
    tree.add_device("1-3", 0x0483, 0x5740);
    tree.add_interface("1-3", 0, "ttyUSB0");
    EXPECT_EQ(ports_in(tree), ports{"/dev/ttyUSB0"});
}

TEST(find_device_ports_in_sysfs, devices_with_other_ids_are_never_listed)
{
    fake_usb_tree tree;
    tree.add_device("1-1", 0x0483, 0x5741);  // same vendor, other product
    tree.add_device("1-2", 0x0484, 0x5740);  // other vendor, same product
    tree.add_device("1-3", 0x5740, 0x0483);  // the two swapped
    for (const char* device : {"1-1", "1-2", "1-3"}) {
        // device[2] is the third character of the name, giving ttyACM1 to ttyACM3; each device has
        // a port, so only its ids keep it out.
        tree.add_interface(device, 0, std::string("ttyACM") + device[2]);
    }
    EXPECT_EQ(ports_in(tree), ports{});
}

TEST(find_device_ports_in_sysfs, two_devices_in_enumeration_order_each_in_interface_order)
{
    fake_usb_tree tree;
    tree.add_device("2-1", 0x0483, 0x5740);
    // Interface 4 is added before interface 1, yet the expected list has ttyACM0 before ttyACM1,
    // so ports follow interface number, not insertion.
    tree.add_interface("2-1", 4, "ttyACM1");
    tree.add_interface("2-1", 1, "ttyACM0");
    tree.add_device("1-4", 0x0483, 0x5740);
    tree.add_interface("1-4", 0, "ttyACM2");
    tree.add_device("1-5", 0x1d6b, 0x0002);
    tree.add_interface("1-5", 0, "ttyACM3");
    // 2-1 was added before 1-4 but its ports come second, so device order comes from the
    // enumerator's listing; 1-5 has other ids and its ttyACM3 is absent.
    EXPECT_EQ(ports_in(tree), (ports{"/dev/ttyACM2", "/dev/ttyACM0", "/dev/ttyACM1"}));
}

TEST(find_device_ports_in_sysfs, interfaces_above_the_highest_are_not_tried)
{
    fake_usb_tree tree;
    tree.add_device("1-1", 0x0483, 0x5740);
    tree.add_interface("1-1", 0, "ttyACM0");
    // Interface 5 is expected to be ignored, which holds only while contract::highest_interface is
    // below 5.
    tree.add_interface("1-1", 5, "ttyACM5");
    EXPECT_EQ(ports_in(tree), ports{"/dev/ttyACM0"});
}

TEST(find_device_ports_in_sysfs, a_device_list_that_cannot_be_read_ends_the_discovery)
{
    fake_usb_tree tree;
    std::ofstream(tree.root() / "file") << "x";
    // The root is a regular file, so listing devices fails and the usb_error ends discovery
    // instead of becoming a skip.
    EXPECT_THROW(find_device_ports(usb_sysfs_enumerator(tree.root() / "file"), 0x0483, 0x5740, 4), usb_error);
}

// A device that cannot be read ("1-5") beside readable matching devices: it is left out with
// its reason, wherever it stands, and every readable device is still listed.
TEST(find_device_ports_in_sysfs, a_device_that_cannot_be_read_is_left_out_and_named)
{
    // Each entry builds one unreadable device 1-5 and gives the reason expected in skipped for it.
    const struct {
        const char* what;
        void (*add)(fake_usb_tree&);
        const char* reason;
    } bad_devices[] = {
        {"another device's vendor id is junk",
         [](fake_usb_tree& tree) {
             tree.add_device("1-5", 0x046d, 0xc52b);
             tree.add_interface("1-5", 0, "ttyUSB5");
             // Overwriting idVendor after add_device shows that a device is named as skipped even
             // when it would not match, since every vendor id is read.
             tree.write_device_file("1-5", "idVendor", "junk");
         },
         "cannot read idVendor."},
        {"a device has no idVendor",
         [](fake_usb_tree& tree) {
             tree.add_device("1-5", 0x0483, 0x5740);
             tree.add_interface("1-5", 0, "ttyACM5");
             std::filesystem::remove(tree.root() / "1-5" / "idVendor");
         },
         "cannot read idVendor."},
        {"a device of the wanted vendor has an unreadable product id",
         [](fake_usb_tree& tree) {
             tree.add_device("1-5", 0x0483, 0x5740);
             tree.add_interface("1-5", 0, "ttyACM5");
             // An empty idProduct on a device whose vendor matches; a device of another vendor
             // with a bad product id is not skipped, as the test further down shows.
             tree.write_device_file("1-5", "idProduct", "");
         },
         "cannot read idProduct."},
        {"a matching device whose port is not bound yet",
         [](fake_usb_tree& tree) {
             tree.add_device("1-5", 0x0483, 0x5740);
             // The interfaces exist but carry no tty name, which yields the same reason as having
             // no interfaces at all.
             tree.add_interface("1-5", 0, "");
             tree.add_interface("1-5", 1, "");
         },
         "no serial port."},
        {"a matching device without interfaces", [](fake_usb_tree& tree) { tree.add_device("1-5", 0x0483, 0x5740); },
         "no serial port."},
    };
    // The readable matching devices: before the bad one, after it, on both sides.
    const std::vector<std::string> placements[] = {{"1-1"}, {"1-9"}, {"1-1", "1-9"}};
    for (const auto& bad : bad_devices) {
        // Every bad case is tried with good devices before 1-5, after it, and on both sides;
        // SCOPED_TRACE names the failing combination.
        for (const auto& good_devices : placements) {
            SCOPED_TRACE(std::string(bad.what) + ", beside " + std::to_string(good_devices.size()) + " device(s) from "
                         + good_devices.front());
            fake_usb_tree tree;
            bad.add(tree);
            ports expected;
            for (const auto& good : good_devices) {
                tree.add_device(good, 0x0483, 0x5740);
                // substr(2) keeps the digit after the dash, so 1-1 and 1-9 give /dev/ttyACM1 and
                // /dev/ttyACM9.
                tree.add_interface(good, 0, "ttyACM" + good.substr(2));
                expected.push_back("/dev/ttyACM" + good.substr(2));
            }
            const found_device_ports found = find_in(tree);
            EXPECT_EQ(found.ports, expected);
            // Exactly one skip, named by the device's name 1-5, while every good device still
            // appears in ports.
            EXPECT_EQ(found.skipped, (skips{{"1-5", bad.reason}}));
        }
    }
}

TEST(find_device_ports_in_sysfs, another_devices_unreadable_product_id_is_never_read)
{
    fake_usb_tree tree;
    tree.add_device("1-1", 0x1d6b, 0x0002);
    // Vendor 0x1d6b does not match, so the junk idProduct is never read and ports_in sees no skip.
    tree.write_device_file("1-1", "idProduct", "junk");
    EXPECT_EQ(ports_in(tree), ports{});
}

// An enumerator scripted per test, for the paths no Linux tree reaches: the port of a
// non-composite device that belongs to the device itself, and foreign exceptions.
class scripted_usb final : public usb_enumerator {
public:
    // port_names is keyed by (interface number, composite flag); a missing key makes
    // serial_port_name throw usb_error("no port").
    struct device_script {
        std::uint16_t vendor = 0x0483;
        std::uint16_t product = 0x5740;
        std::map<std::pair<unsigned, bool>, std::string> port_names;
        bool own_port_lookup_throws_foreign = false;
    };

    std::vector<device_script> devices;
    // Mutable so the const overrides can record each serial_port_name call as (device index,
    // interface, composite).
    mutable std::vector<std::tuple<std::size_t, unsigned, bool>> lookups;

    std::vector<usb_device> list_connected_devices() const override
    {
        std::vector<usb_device> result;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            // The location is the device's index as decimal text; script() parses it back to pick
            // the matching entry of devices.
            result.push_back(usb_device{std::to_string(i), "device " + std::to_string(i)});
        }
        return result;
    }
    std::uint16_t vendor_id(const usb_device& device) const override { return script(device).vendor; }
    std::uint16_t product_id(const usb_device& device) const override { return script(device).product; }
    std::string serial_port_name(const usb_device& device, std::uint8_t interface_number, bool composite) const override
    {
        lookups.emplace_back(std::stoul(device.location), interface_number, composite);
        const auto& s = script(device);
        if (s.own_port_lookup_throws_foreign) {
            // A runtime_error that is not a usb_error, to check that discovery lets it through.
            throw std::runtime_error("not a USB failure");
        }
        const auto found = s.port_names.find({interface_number, composite});
        if (found == s.port_names.end()) {
            throw usb_error("no port");
        }
        return found->second;
    }

private:
    const device_script& script(const usb_device& device) const { return devices.at(std::stoul(device.location)); }
};

TEST(find_device_ports_over_an_enumerator, a_non_composite_device_is_found_by_the_fallback)
{
    scripted_usb usb;
    usb.devices.push_back({0x0483, 0x5740, {{{0, false}, "COM7"}}, false});
    EXPECT_EQ(find_device_ports(usb, 0x0483, 0x5740, 4).ports, ports{"COM7"});
    using lookup = std::tuple<std::size_t, unsigned, bool>;
    // With highest interface 4, composite lookups of interfaces 0 to 4 all fail, then one
    // non-composite lookup of interface 0 finds COM7: six calls in all.
    EXPECT_EQ(
        usb.lookups,
        (std::vector<lookup>{{0, 0, true}, {0, 1, true}, {0, 2, true}, {0, 3, true}, {0, 4, true}, {0, 0, false}}));
}

TEST(find_device_ports_over_an_enumerator, the_fallback_is_skipped_once_an_interface_has_a_port)
{
    scripted_usb usb;
    // Interface 3 has a composite port, so the non-composite lookup that would give COM9 never
    // happens.
    usb.devices.push_back({0x0483, 0x5740, {{{3, true}, "COM4"}, {{0, false}, "COM9"}}, false});
    EXPECT_EQ(find_device_ports(usb, 0x0483, 0x5740, 4).ports, ports{"COM4"});
}

TEST(find_device_ports_over_an_enumerator, a_name_found_twice_is_kept_twice)
{
    scripted_usb usb;
    usb.devices.push_back({0x0483, 0x5740, {{{0, true}, "COM3"}, {{1, true}, "COM3"}}, false});
    usb.devices.push_back({0x0483, 0x5740, {{{2, true}, "COM3"}}, false});
    // Names are not merged, neither within a device nor across devices, so COM3 appears three
    // times.
    EXPECT_EQ(find_device_ports(usb, 0x0483, 0x5740, 4).ports, (ports{"COM3", "COM3", "COM3"}));
}

TEST(find_device_ports_over_an_enumerator, the_fallbacks_failure_leaves_out_that_device_by_its_name)
{
    scripted_usb usb;
    usb.devices.push_back({0x0483, 0x5740, {{{0, true}, "COM3"}}, false});
    usb.devices.push_back({0x0483, 0x5740, {}, false});
    usb.devices.push_back({0x0483, 0x5740, {{{0, false}, "COM5"}}, false});
    const found_device_ports found = find_device_ports(usb, 0x0483, 0x5740, 4);
    EXPECT_EQ(found.ports, (ports{"COM3", "COM5"}));
    // Device 1 has no names, so every lookup including the fallback throws usb_error; it is
    // skipped under its listing name with that error's message, and the devices around it are
    // still listed.
    EXPECT_EQ(found.skipped, (skips{{"device 1", "no port"}}));
}

TEST(find_device_ports_over_an_enumerator, only_usb_errors_of_an_interface_lookup_are_swallowed)
{
    scripted_usb usb;
    usb.devices.push_back({0x0483, 0x5740, {}, true});
    EXPECT_THROW(find_device_ports(usb, 0x0483, 0x5740, 4), std::runtime_error);
    // The foreign exception escapes at the first lookup, so exactly one call was recorded.
    EXPECT_EQ(usb.lookups.size(), 1u);
}

TEST(find_device_ports_over_an_enumerator, the_highest_interface_is_inclusive_even_at_255)
{
    scripted_usb usb;
    usb.devices.push_back({0x0483, 0x5740, {{{255, true}, "COM255"}}, false});
    EXPECT_EQ(find_device_ports(usb, 0x0483, 0x5740, 255).ports, ports{"COM255"});
    // Interfaces 0 through 255 are each tried once, 256 composite lookups, with no fallback
    // because 255 had a port; the loop stops after 255 rather than wrapping the 8-bit interface
    // number.
    EXPECT_EQ(usb.lookups.size(), 256u);
}

}  // namespace
}  // namespace vistrel
