// vistrel -l over fake sysfs trees: what it lists, which devices it leaves out and names, and
// that a bus that cannot be listed lists nothing.
#include "tests/e2e/run_vistrel.hpp"
#include "tests/support/fake_usb_tree.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace vistrel::e2e {
namespace {

using test_support::fake_usb_tree;

// USB discovery on Windows asks SetupAPI, which finds no devices under Wine; the listing that
// results is among the command-line cases.
class device_listing : public ::testing::Test {
protected:
    // Skipping in SetUp skips every test of the fixture before its body runs, so no fake tree is
    // built on Windows.
    void SetUp() override
    {
        if (test_support::runs_on_windows()) {
            GTEST_SKIP() << "reads a fake Linux sysfs tree";
        }
    }
};

// Only devices with vendor 0x0483 and product 0x5740 are listed. Their ports come in device order
// and then interface order: ttyACM1 of 1-1, then ttyACM0 and ttyACM4 of 2-1. Interfaces with an
// empty tty name add nothing, and 1-2 is left out silently despite its ttyUSB0.
TEST_F(device_listing, lists_the_ports_of_matching_devices_in_order)
{
    fake_usb_tree tree;
    tree.add_device("1-1", 0x0483, 0x5740);
    tree.add_interface("1-1", 0, "");
    tree.add_interface("1-1", 2, "ttyACM1");
    tree.add_device("1-2", 0x046d, 0xc52b);  // another device with a serial port
    tree.add_interface("1-2", 0, "ttyUSB0");
    tree.add_device("2-1", 0x0483, 0x5740);
    tree.add_interface("2-1", 0, "ttyACM0");
    tree.add_interface("2-1", 3, "ttyACM4");

    // The fake tree's root stands in for the bus the program reads, so nothing on the real machine
    // is listed.
    const auto result = run_vistrel({"-l"}, tree.root().string());
    EXPECT_EQ(result.standard_output, "Found devices:\n/dev/ttyACM1\n/dev/ttyACM0\n/dev/ttyACM4\n\n");
    EXPECT_EQ(result.standard_error, "");
    EXPECT_EQ(result.exit_status, 0);
}

// The tree holds only a device of other ids with no interfaces; the listing still prints its
// header and closing empty line, and ends with status 0.
TEST_F(device_listing, an_empty_bus_lists_no_device)
{
    fake_usb_tree tree;
    tree.add_device("usb1", 0x1d6b, 0x0002);
    const auto result = run_vistrel({"-l"}, tree.root().string());
    EXPECT_EQ(result.standard_output, "Found devices:\n\n");
    EXPECT_EQ(result.exit_status, 0);
}

// Each case puts a spoiled device 1-2 between two good ones. The good ports must still both be
// listed, the exit status stays 0, and standard error names 1-2 with the reason it was left out.
TEST_F(device_listing, a_device_that_cannot_be_read_is_named_and_left_out)
{
    struct spoiled_device {
        const char* what;
        void (*add)(fake_usb_tree&);
        const char* standard_error;
    };
    const spoiled_device cases[] = {
        {"another device's vendor id cannot be read",
         [](fake_usb_tree& tree) {
             tree.add_device("1-2", 0x046d, 0xc52b);
             // The vendor id of every device is read, so even a device of another vendor is named
             // when its id is not readable.
             tree.write_device_file("1-2", "idVendor", "garbage");
         },
         "Skipped USB device 1-2: cannot read idVendor.\n"},
        {"a device of the wanted vendor has no readable product id",
         [](fake_usb_tree& tree) {
             tree.add_device("1-2", 0x0483, 0x5740);
             // An empty idProduct counts as unreadable, just like a word that is not a number.
             tree.write_device_file("1-2", "idProduct", "");
         },
         "Skipped USB device 1-2: cannot read idProduct.\n"},
        {"a device just plugged in, its port not bound yet",
         [](fake_usb_tree& tree) {
             tree.add_device("1-2", 0x0483, 0x5740);
             // The device matches, but none of its interfaces has a tty, so it has no serial port
             // to list.
             tree.add_interface("1-2", 0, "");
             tree.add_interface("1-2", 1, "");
         },
         "Skipped USB device 1-2: no serial port.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake_usb_tree tree;
        tree.add_device("1-1", 0x0483, 0x5740);
        tree.add_interface("1-1", 0, "ttyACM0");
        c.add(tree);
        tree.add_device("2-1", 0x0483, 0x5740);
        tree.add_interface("2-1", 2, "ttyACM1");

        const auto result = run_vistrel({"-l"}, tree.root().string());
        EXPECT_EQ(result.standard_output, "Found devices:\n/dev/ttyACM0\n/dev/ttyACM1\n\n");
        EXPECT_EQ(result.standard_error, c.standard_error);
        EXPECT_EQ(result.exit_status, 0);
    }
}

// Both kinds of skip land on standard error, in the order the devices are walked: 1-1, which has
// no port, before 1-3, whose idVendor is emptied. Only 1-2 reaches the listing.
TEST_F(device_listing, every_device_left_out_is_named_in_enumeration_order)
{
    fake_usb_tree tree;
    tree.add_device("1-1", 0x0483, 0x5740);
    tree.add_interface("1-1", 0, "");
    tree.add_device("1-2", 0x0483, 0x5740);
    tree.add_interface("1-2", 0, "ttyACM0");
    tree.add_device("1-3", 0x1d6b, 0x0002);
    tree.write_device_file("1-3", "idVendor", "");

    const auto result = run_vistrel({"-l"}, tree.root().string());
    EXPECT_EQ(result.standard_output, "Found devices:\n/dev/ttyACM0\n\n");
    EXPECT_EQ(result.standard_error,
              "Skipped USB device 1-1: no serial port.\nSkipped USB device 1-3: cannot read idVendor.\n");
    EXPECT_EQ(result.exit_status, 0);
}

TEST_F(device_listing, a_bus_that_cannot_be_listed_prints_nothing_and_ends_with_status_1)
{
    fake_usb_tree tree;
    tree.add_device("1-1", 0x0483, 0x5740);
    tree.add_interface("1-1", 0, "ttyACM0");
    // Replacing the root folder with a regular file makes the bus impossible to list.
    std::filesystem::remove_all(tree.root());
    std::ofstream(tree.root()) << "not a folder";
    // Whether or not a group follows "-l", a failed listing prints nothing at all, not even the
    // header or the group's help, and ends with status 1.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-l"}, std::vector<std::string>{"-l", "system"}}) {
        const auto result = run_vistrel(arguments, tree.root().string());
        EXPECT_EQ(result.standard_output, "");
        EXPECT_EQ(result.standard_error, "");
        EXPECT_EQ(result.exit_status, 1);
    }
}

}  // namespace
}  // namespace vistrel::e2e
