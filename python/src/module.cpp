// The Python module `vistrel._vistrel`: the console program's device link and the dimming
// engine of vistrel-dimming, bound for the package `vistrel`, which checks the arguments and
// gives the results their Python form. Every call that waits on a port releases the GIL; a
// failed exchange is raised through vistrel._errors as the exception of its kind, with the
// line that the programs print for it.

// Python's headers before Qt's, whose `slots` and `signals` macros would change them.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "console/events/profile.hpp"
#include "console/link/device.hpp"
#include "console/link/device_failure.hpp"
#include "console/link/usb_discovery.hpp"
#include "contract/device_contract.hpp"
#include "dimming/cli/dimming_exchanges.h"
#include "dimming/cli/dimming_session.h"
#include "dimming/cli/message_filter.h"
#include "dimming/cli/presets.h"
#include "dimming/cli/value_text.h"
#include "dimming/engine/lux_bands.h"
#include "network/port_url.hpp"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

using slot_bytes = std::vector<std::pair<int, py::bytes>>;

vistrel::profile profile_of(int slot, const std::string& edid)
{
    vistrel::profile record;
    record.id = static_cast<vistrel::profile_id_t>(slot);
    record.edid_size = std::min(edid.size(), record.edid.size());
    std::copy_n(edid.begin(), record.edid_size, record.edid.begin());
    return record;
}

py::bytes bytes_of(const vistrel::profile& record)
{
    return {reinterpret_cast<const char*>(record.edid.data()), static_cast<std::size_t>(record.edid_size)};
}

std::vector<vistrel::profile> profiles_of(const std::vector<std::pair<int, std::string>>& items)
{
    std::vector<vistrel::profile> records;
    for (const auto& [slot, edid] : items) {
        records.push_back(profile_of(slot, edid));
    }
    return records;
}

std::vector<vistrel::profile_id_t> slot_numbers(const std::vector<int>& wanted)
{
    return {wanted.begin(), wanted.end()};
}

const char* kind_name(vistrel::device_failure::kind kind)
{
    switch (kind) {
    case vistrel::device_failure::kind::refused:
        return "refused";
    case vistrel::device_failure::kind::timed_out:
        return "timed_out";
    case vistrel::device_failure::kind::port:
        return "port";
    case vistrel::device_failure::kind::other:
        break;
    }
    return "other";
}

// Raises the failure as vistrel._errors makes it.
void raise_in_python(const vistrel::device_failure& failure)
{
    const py::object errors = py::module_::import("vistrel._errors");
    const py::object number = failure.number() == -1 ? py::object(py::none()) : py::object(py::int_(failure.number()));
    const py::object error =
        errors.attr("failure")(kind_name(failure.failure_kind()), failure.what(), number, py::str(failure.message()));
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
}

// The link of one Device: the console program's device object. The package lets one thread at
// a time in.
class box_link {
public:
    box_link(std::string port, double timeout_seconds, bool trace)
        : device_(std::move(port), settings_for(timeout_seconds, trace))
    {
    }

    const std::string& port() const { return device_.port(); }

    py::tuple information()
    {
        vistrel::system_information info;
        {
            const py::gil_scoped_release released;
            info = device_.information();
        }
        return py::make_tuple(vistrel::to_string(info.hardware), vistrel::to_string(info.firmware),
                              vistrel::to_string(info.json_schema), info.schema_url);
    }

    // Every slot asked for, in the order asked, with its EDID; a slot that did not come back
    // fails the call with the line that says why. Slots that were not asked for are left out.
    slot_bytes download(const std::vector<int>& wanted)
    {
        vistrel::downloaded_profiles reply;
        {
            const py::gil_scoped_release released;
            reply = device_.download(slot_numbers(wanted));
        }
        slot_bytes result;
        for (const int slot : wanted) {
            const auto same_slot = [slot](const vistrel::profile& record) { return record.id == slot; };
            const auto found = std::find_if(reply.profiles.begin(), reply.profiles.end(), same_slot);
            if (found == reply.profiles.end()) {
                throw vistrel::device_failure(
                    vistrel::device_failure::kind::other,
                    vistrel::not_returned_text(static_cast<vistrel::profile_id_t>(slot), reply.refused));
            }
            result.emplace_back(slot, bytes_of(*found));
        }
        return result;
    }

    // Every slot the device returned, in its order.
    slot_bytes download_all()
    {
        vistrel::downloaded_profiles reply;
        {
            const py::gil_scoped_release released;
            reply = device_.download(vistrel::all_profile_slots());
        }
        slot_bytes result;
        for (const vistrel::profile& record : reply.profiles) {
            result.emplace_back(record.id, bytes_of(record));
        }
        return result;
    }

    void upload(const std::vector<std::pair<int, std::string>>& items)
    {
        const std::vector<vistrel::profile> records = profiles_of(items);
        const py::gil_scoped_release released;
        device_.upload(records);
    }

    // The slots whose read-back does not hold what was uploaded: ("not_returned" or
    // "differs", slot).
    std::vector<std::pair<std::string, int>> read_back(const std::vector<std::pair<int, std::string>>& items)
    {
        const std::vector<vistrel::profile> records = profiles_of(items);
        std::vector<vistrel::read_back_failure> failures;
        {
            const py::gil_scoped_release released;
            failures = device_.read_back(records);
        }
        std::vector<std::pair<std::string, int>> result;
        for (const vistrel::read_back_failure& failure : failures) {
            const bool differs = failure.what == vistrel::read_back_failure::kind::differs;
            result.emplace_back(differs ? "differs" : "not_returned", failure.number);
        }
        return result;
    }

    void reset(const std::vector<int>& wanted)
    {
        const std::vector<vistrel::profile_id_t> numbers = slot_numbers(wanted);
        const py::gil_scoped_release released;
        device_.reset(numbers);
    }

private:
    static vistrel::exchange_settings settings_for(double timeout_seconds, bool trace)
    {
        vistrel::exchange_settings settings;
        // A century stands for any longer time-out, as in the exchanges themselves.
        constexpr double longest = 100.0 * 365 * 24 * 60 * 60;
        const double seconds = std::clamp(timeout_seconds, 0.0, longest);
        settings.timeout = std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0 + 0.5));
        settings.trace = trace;
        return settings;
    }

    vistrel::device device_;
};

// What a profile row shows, as a dict; pieces the EDID lacks are None.
py::dict profile_fields(const std::string& edid)
{
    const vistrel::profile record = profile_of(0, edid);
    const vistrel::profile_fields fields = vistrel::read_profile_fields(record.edid);
    py::dict result;
    const auto optional_text = [](const std::optional<std::string>& text) -> py::object {
        return text ? py::object(py::str(*text)) : py::none();
    };
    const auto optional_name = [](const std::optional<std::string_view>& name) -> py::object {
        return name ? py::object(py::str(std::string(*name))) : py::none();
    };
    result["resolution"] = fields.horizontal_pixels
        ? py::object(py::make_tuple(*fields.horizontal_pixels, *fields.vertical_pixels))
        : py::none();
    result["screen_size"] =
        fields.diagonal_tenths ? py::object(py::float_(*fields.diagonal_tenths / 10.0)) : py::none();
    result["part_number"] = optional_text(fields.part_number);
    result["data_string"] = optional_text(fields.data_string);
    result["ecu"] = fields.device ? optional_name(fields.device->ecu) : py::none();
    result["can_bus"] = fields.device ? optional_name(fields.device->can_bus) : py::none();
    result["checksum_ok"] = fields.checksum_ok;
    result["header_ok"] = fields.header_ok;
    result["extension_checksum_ok"] =
        fields.device ? py::object(py::bool_(fields.device->extension_checksum_ok)) : py::none();
    result["row"] = vistrel::format_profile_row(record.edid, false, true);
    return result;
}

// The problem of a port name that looks like a server's URL and is not one; None otherwise.
py::object port_problem(const std::string& name)
{
    const vistrel::network::port_url_reading reading = vistrel::network::read_port_url(name);
    if (reading.what != vistrel::network::port_url_reading::outcome::malformed) {
        return py::none();
    }
    return py::str(vistrel::network::malformed_url_text(name, reading.problem));
}

// The dimming engine runs on Qt's event loops, which need the process's application object.
// Unless the process has one already, one is made, with the message filter of vistrel-dimming,
// on a thread of its own that lives as long as the process: Qt takes the thread that makes the
// application for its main thread, and a Python thread that made it could end.
void ensure_application()
{
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    std::promise<void> made;
    std::future<void> ready = made.get_future();
    std::thread([made = std::move(made)]() mutable {
        installMessageFilter();
        static int argc = 1;
        static char name[] = "vistrel";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);  // never deleted: others may use it until the process ends
        made.set_value();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(24));
        }
    }).detach();
    ready.wait();
}

// One exchange of the dimming engine on the port alone, run in the calling thread (the
// session's objects live there and die with the call).
template <typename Exchange>
DimmingOutcome run_dimming(const std::string& port, Exchange exchange)
{
    ensure_application();
    DimmingSession session;
    session.keepToPort(QString::fromStdString(port));
    return exchange(session);
}

void raise_dimming_failure(const DimmingOutcome& outcome)
{
    using kind = vistrel::device_failure::kind;
    kind what = kind::other;
    switch (outcome.failure) {
    case DimmingOutcome::PortFailure:
        what = kind::port;
        break;
    case DimmingOutcome::NoAnswer:
        what = kind::timed_out;
        break;
    case DimmingOutcome::Refused:
        what = kind::refused;
        break;
    default:
        break;
    }
    throw vistrel::device_failure(what, outcome.line.toStdString(), -1, outcome.message.toStdString());
}

std::map<std::string, std::string> dimming_get(const std::string& port)
{
    DimmingOutcome outcome;
    {
        const py::gil_scoped_release released;
        outcome = run_dimming(port, [](DimmingSession& session) {
            session.store(startSettings());
            return readValues(session);
        });
    }
    if (outcome.failure != DimmingOutcome::NoFailure) {
        raise_dimming_failure(outcome);
    }
    std::map<std::string, std::string> values;
    for (const auto& [signal, text] : outcome.values) {
        values[signalName(signal).toStdString()] = text.toStdString();
    }
    return values;
}

// The settings that the texts name, in their order; ValueError with vistrel-dimming's line for
// the first that cannot be sent.
SignalSettings settings_of(const std::vector<std::pair<std::string, std::string>>& texts)
{
    SignalSettings settings;
    for (const auto& [name, text] : texts) {
        const std::optional<Signal> signal = signalByName(QString::fromStdString(name));
        if (!signal) {
            throw py::value_error("Unknown signal: " + name);
        }
        const ValueReading reading = readValueText(*signal, QString::fromStdString(text));
        if (!reading.setting) {
            throw py::value_error(reading.refusal.toStdString());
        }
        settings.append(*reading.setting);
    }
    return settings;
}

void dimming_send(const std::string& port, const SignalSettings& settings)
{
    DimmingOutcome outcome;
    {
        const py::gil_scoped_release released;
        outcome = run_dimming(port, [&settings](DimmingSession& session) { return sendValues(session, settings); });
    }
    if (outcome.failure != DimmingOutcome::NoFailure) {
        raise_dimming_failure(outcome);
    }
}

std::vector<std::string> texts_of(const QStringList& list)
{
    std::vector<std::string> texts;
    for (const QString& text : list) {
        texts.push_back(text.toStdString());
    }
    return texts;
}

}  // namespace

PYBIND11_MODULE(_vistrel, module)
{
    module.doc() = "The engine of the vistrel package; use the package, not this module.";

    py::register_exception_translator([](std::exception_ptr failure) {
        try {
            if (failure) {
                std::rethrow_exception(failure);
            }
        } catch (const vistrel::device_failure& device_failure) {
            raise_in_python(device_failure);
        }
    });

    module.def("list_ports", [] {
        vistrel::found_device_ports found;
        {
            const py::gil_scoped_release released;
            found = vistrel::find_device_ports(vistrel::contract::vendor_id, vistrel::contract::product_id,
                                               vistrel::contract::highest_interface);
        }
        return found.ports;
    });
    module.def("port_problem", &port_problem);
    module.def("profile_fields", [](const py::bytes& edid) { return profile_fields(std::string(edid)); });

    py::class_<box_link>(module, "Link")
        .def(py::init<std::string, double, bool>())
        .def_property_readonly("port", &box_link::port)
        .def("information", &box_link::information)
        .def("download", &box_link::download)
        .def("download_all", &box_link::download_all)
        .def("upload", &box_link::upload)
        .def("read_back", &box_link::read_back)
        .def("reset", &box_link::reset);

    module.def("dimming_get", &dimming_get);
    module.def("dimming_set",
               [](const std::string& port, const std::vector<std::pair<std::string, std::string>>& texts) {
                   dimming_send(port, settings_of(texts));
               });
    module.def("dimming_check",
               [](const std::vector<std::pair<std::string, std::string>>& texts) { (void)settings_of(texts); });
    module.def("dimming_preset", [](const std::string& port, const std::string& name) {
        const std::optional<SignalSettings> settings = presetSettings(QString::fromStdString(name));
        if (!settings) {
            throw py::value_error("Unknown preset: " + name);
        }
        dimming_send(port, *settings);
    });
    module.attr("PRESETS") = texts_of(presetNames);
    std::vector<std::string> signal_names;
    for (const Signal signal : dimmingSignals) {
        signal_names.push_back(signalName(signal).toStdString());
    }
    module.attr("SIGNALS") = signal_names;
    std::vector<std::string> bands;
    for (const QString& band : luxBandNames) {
        bands.push_back(band.toStdString());
    }
    module.attr("LUX_BANDS") = bands;
    module.attr("UNAVAILABLE") = unavailableText.toStdString();
    module.attr("SLOT_COUNT") = vistrel::contract::profile_slot_count;
    module.attr("EDID_SIZE") = vistrel::contract::edid_size;
}
