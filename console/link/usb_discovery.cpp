#include "console/link/usb_discovery.hpp"

namespace vistrel {

namespace {

// The ports of a matching device, in interface order; its own port when it is not composite.
// Throws usb_error when it has no port at all.
std::vector<std::string> ports_of(const usb_enumerator& usb, const usb_device& device, std::uint8_t highest_interface)
{
    std::vector<std::string> ports;
    for (unsigned interface_number = 0; interface_number <= highest_interface; ++interface_number) {
        try {
            ports.push_back(usb.serial_port_name(device, static_cast<std::uint8_t>(interface_number), true));
        } catch (const usb_error&) {
            // No such interface, or no port on it: try the next one.
        }
    }
    if (ports.empty()) {
        ports.push_back(usb.serial_port_name(device, 0, false));
    }
    return ports;
}

}  // namespace

found_device_ports find_device_ports(const usb_enumerator& usb, std::uint16_t vendor_id, std::uint16_t product_id,
                                     std::uint8_t highest_interface)
{
    found_device_ports found;
    for (const usb_device& device : usb.list_connected_devices()) {
        // One device that cannot be read hides none of the others.
        try {
            if (usb.vendor_id(device) != vendor_id || usb.product_id(device) != product_id) {
                continue;
            }
            const std::vector<std::string> ports = ports_of(usb, device, highest_interface);
            found.ports.insert(found.ports.end(), ports.begin(), ports.end());
        } catch (const usb_error& error) {
            found.skipped.push_back(skipped_usb_device{device.name, error.what()});
        }
    }
    return found;
}

found_device_ports find_device_ports(std::uint16_t vendor_id, std::uint16_t product_id, std::uint8_t highest_interface)
{
    return find_device_ports(platform_usb_enumerator(), vendor_id, product_id, highest_interface);
}

}  // namespace vistrel
