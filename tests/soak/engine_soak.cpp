/*
 * Runs a randomized soak of WorkingEngine against simulated device processes. Blocks of get and
 * set exchanges are drawn, each with a fault; a block's faults become the scenario of a fresh
 * simulator, and each exchange is run through a nested event loop that ends at the engine's first
 * report or at a time bound. The reports are checked against what the device's answer under that
 * fault would be. The stored_ mirror and the candidate ledger track what the device may hold, so
 * values read back can be checked. A warm-up comes first, then blocks until a limit is reached,
 * then a pause to catch late reports before the tally finishes with resource snapshots.
 */
#include "tests/soak/engine_soak.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include "contract/device_contract.hpp"
#include "dimming/engine/lux_bands.h"
#include "dimming/engine/port_lister.h"
#include "dimming/engine/working_engine.h"
#include "tests/soak/candidate_ledger.hpp"
#include "tests/soak/fault_plan.hpp"
#include "tests/soak/resource_snapshot.hpp"
#include "tests/soak/soak_random.hpp"
#include "tests/soak/soak_tally.hpp"
#include "tests/support/sim_fixture.hpp"
#include "tools/sim/signal_store.hpp"

namespace vistrel::soak {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using clock = std::chrono::steady_clock;

// Added to the engine wait in two places: as the bound on each exchange's loop, and as the latest
// a first report may come without a problem. With a wait of 500 ms, both are 2000 ms.
constexpr auto hang_margin = 1500ms;
// Signals 1 to 6 are the ones the soak stores, names in fault rules and settles in the ledger.
constexpr int first_signal = 1;
constexpr int last_signal = 6;
// Only the low byte is kept, as the engine reports signal errors; take_of and the device_error
// case mask the same way. An unavailable error alone never counts as an answer in reports::end.
constexpr int unavailable_code = contract::signal_error_unavailable & 0xFF;

// The replies of the text_reply fault, by variant.
enum text_variant : std::size_t { hid_update, unavailable_boost, one_value, refusal, empty_line };

// Builds the fault menu with one weight per fault, in the order the comments name, 103 in all. It
// also gives the error numbers, reply texts and signal codes that faults may pick from.
fault_menu engine_menu(int wait)
{
    fault_menu menu;
    menu.weights = {
        25,  // none
        4,  // silence
        7,  // short delay
        4,  // long delay
        8,  // split
        4,  // split, late rest
        7,  // notify
        7,  // device error
        5,  // JSON error
        5,  // garbage
        5,  // broken line
        6,  // text reply
        3,  // late
        6,  // unavailable
        3,  // hang-up
        4,  // zero wait
    };
    menu.wait = milliseconds(wait);
    // The simulator's own 0x0310, one out of range, one of another category, one unavailable.
    menu.error_numbers = {0, 0x0302, 0x0101, contract::signal_error_unavailable};
    // The entries are indexed by text_variant, so their order must match that enum. The third
    // reply carries signal 3 with raw 1 and physical 1, which is exactly what check_values demands
    // for values_source::fixed_text.
    menu.texts = {
        R"({"category":"HID","case":"update","sort":"button","data":[{"button":1,"pressed":false}]})",
        R"({"category":"CAN","case":"error","sort":{"number":789,"message":"signal not available"},)"
        R"("data":[{"identifier":{"code":6,"name":"RLS_Vorfeldhelligkeit_Boost"}}]})",
        R"({"category":"CAN","case":"state","sort":"signal","data":[)"
        R"({"identifier":{"code":3,"name":"DI_Display_Nachtdesign"},"value":{"raw":1,"physical":1}}]})",
        R"({"category":"CAN","case":"error","sort":{"number":772,"message":"unknown request"}})",
        "",
    };
    for (int code = first_signal; code <= last_signal; ++code) {
        menu.signal_codes.push_back(code);
    }
    return menu;
}

// A value as the soak stores it in the engine: a number (physical) or a text.
struct stored_value {
    // Selects which of number and words is sent; the other is ignored.
    bool text = false;
    double number = 0;
    QString words;

    // The "value" object the engine sends for it.
    sim::json as_sent() const
    {
        sim::json value = sim::json::object();
        if (text) {
            value["textual"] = words.toStdString();
        } else {
            value["physical"] = number;
        }
        return value;
    }
};

stored_value number_value(double number)
{
    return {false, number, {}};
}

stored_value text_value(const QString& words)
{
    return {true, 0, words};
}

// Signals other than 3 and 6 get a named state 15% of the time. Otherwise each signal draws from
// its own range. Signal 2 gives 0 to 100 in half steps, for example between returning 7 gives 3.5.
// Signal 5 gives multiples of 6 up to 6126.
stored_value draw_valid_value(soak_random& random, int code)
{
    const bool named = code != 3 && code != 6 && random.chance(15);
    if (named) {
        return text_value(random.chance(50) ? QStringLiteral("Init") : QStringLiteral("Fehler"));
    }
    switch (code) {
    case 1:
        return number_value(static_cast<double>(random.between(0, 253)));
    case 2:
        return number_value(0.5 * static_cast<double>(random.between(0, 200)));
    case 3:
        return number_value(static_cast<double>(random.between(0, 1)));
    case 4:
        return number_value(static_cast<double>(random.between(0, 100)));
    case 5:
        return number_value(6.0 * static_cast<double>(random.between(0, 1021)));
    default: {
        // Signal 6 picks a lux band and sends either its name or its index, both of which the
        // device takes.
        const auto band = static_cast<std::size_t>(random.below(luxBandNames.size()));
        // The dialog sends a band by its position; the device also takes its name.
        return random.chance(50) ? text_value(luxBandNames[band]) : number_value(static_cast<double>(band));
    }
    }
}

// Returns a value outside what draw_valid_value gives, and writes through code which signal it
// belongs to. The cases are 101 to 150 for signal 4, an unknown text for signal 1, or 2 to 9 for
// signal 3.
stored_value draw_invalid_value(soak_random& random, int& code)
{
    switch (random.below(3)) {
    case 0:
        code = 4;
        return number_value(static_cast<double>(random.between(101, 150)));
    case 1:
        code = 1;
        return text_value(QStringLiteral("Unbekannt"));
    default:
        code = 3;
        return number_value(static_cast<double>(random.between(2, 9)));
    }
}

// What the device makes of a value: the raw value it stores, or the signal error code.
struct device_take {
    std::optional<int> raw;
    int error = 0;
};

// Feeds the value into a fresh signal_store, so the outcome depends only on this value and not on
// earlier sets. On refusal it gives the error's low byte and no raw. The code must be one
// signal_store::find knows, since the result is dereferenced.
device_take take_of(int code, const stored_value& value)
{
    sim::signal_store scratch;
    const sim::signal_definition& definition = *sim::signal_store::find(code);
    const auto failure = scratch.set(definition, value.as_sent());
    if (failure) {
        return {std::nullopt, failure->number & 0xFF};
    }
    return {scratch.raw(definition), 0};
}

// Whether raw, physical and textual are how the device shows this raw value of the signal.
bool shows(int code, int raw, double physical, const QString& textual)
{
    sim::signal_store scratch;
    const sim::signal_definition& definition = *sim::signal_store::find(code);
    sim::json raw_value = sim::json::object();
    raw_value["raw"] = raw;
    if (scratch.set(definition, raw_value)) {
        return false;
    }
    const sim::json shown = scratch.value(definition);
    if (shown.at("raw").get<int>() != raw) {
        return false;
    }
    if (shown.contains("textual")) {
        return std::isnan(physical) && textual == QString::fromStdString(shown["textual"].get<std::string>());
    }
    const sim::json& number = shown.at("physical");
    const double expected = number.is_object() ? number.at("numerical").get<double>() : number.get<double>();
    return textual.isEmpty() && std::fabs(physical - expected) < 1e-9;
}

// How one exchange ended, judged from its reports by reports::end.
enum class exchange_end { answered, receive_failed, timeout, nothing, several };

const char* end_name(exchange_end end)
{
    switch (end) {
    case exchange_end::answered:
        return "answered";
    case exchange_end::receive_failed:
        return "ReceiveFailed";
    case exchange_end::timeout:
        return "informTimeout";
    case exchange_end::nothing:
        return "no report";
    case exchange_end::several:
        break;
    }
    // Reached for several, which breaks out of the switch.
    return "several ends";
}

// Everything the engine reported during one exchange.
struct reports {
    struct value {
        int code;
        int raw;
        double physical;
        QString textual;
    };
    std::vector<value> values;
    std::vector<std::pair<int, int>> signal_errors;  // signal, error code
    std::vector<int> communication;
    int timeouts = 0;
    int port_lists = 0;

    // Port lists are left out, as they end no exchange.
    bool any() const { return !values.empty() || !signal_errors.empty() || !communication.empty() || timeouts > 0; }

    // Counts the ends in the reports. Values, or any signal error other than unavailable, make one
    // answer, and each communication error and timeout adds one. A value plus a timeout gives
    // several. Only unavailable errors give nothing. A single communication error other than
    // ReceiveFailed also gives several.
    exchange_end end() const
    {
        const bool counted = std::any_of(signal_errors.begin(), signal_errors.end(),
                                         [](const auto& error) { return error.second != unavailable_code; });
        const bool answer = !values.empty() || counted;
        const int ends = (answer ? 1 : 0) + static_cast<int>(communication.size()) + timeouts;
        if (ends == 0) {
            return exchange_end::nothing;
        }
        if (ends > 1) {
            return exchange_end::several;
        }
        if (answer) {
            return exchange_end::answered;
        }
        if (timeouts == 1) {
            return exchange_end::timeout;
        }
        return communication.front() == WorkingEngine::ReceiveFailed ? exchange_end::receive_failed
                                                                     : exchange_end::several;
    }

    // Used only in problem and verbose messages.
    std::string text() const
    {
        std::string result;
        for (const auto& v : values) {
            result += "value " + std::to_string(v.code) + "=" + std::to_string(v.raw) + " ";
        }
        for (const auto& [code, error] : signal_errors) {
            result += "signal error " + std::to_string(code) + ":" + std::to_string(error) + " ";
        }
        for (const int error : communication) {
            result += "communication error " + std::to_string(error) + " ";
        }
        if (timeouts > 0) {
            result += "timeout x" + std::to_string(timeouts);
        }
        return result;
    }
};

enum class values_source { none, device, fixed_text };

// The first acceptable end is how the device's own answer would end the exchange. Signal errors
// are compared only when the exchange ends that way.
struct expectation {
    std::vector<exchange_end> acceptable;
    values_source values = values_source::none;
    std::set<int> value_codes;  // the signals whose values must come (values_source::device)
    std::map<int, int> signal_errors;  // exactly these signal errors
};

// A default plan is a get with a default fault; run_block appends one as the fault-free get at a
// block's end.
struct exchange_plan {
    bool set = false;
    drawn_fault fault;
    std::map<int, stored_value> stores;  // stored into the engine before a set
};

class engine_soak {
public:
    engine_soak(const soak_options& options, std::uint64_t seed, std::ostream& out)
        : options_(options), random_(seed), menu_(engine_menu(options.engine_wait)), tally_("engine", out), out_(out)
    {
    }

    unsigned long run();

private:
    void connect_reports(WorkingEngine& engine);
    void record_report();
    exchange_plan draw_exchange();
    expectation expect(const exchange_plan& plan) const;
    void run_block(std::vector<exchange_plan> plans);
    // Runs one exchange; false when the simulator has lost count of the requests.
    bool run_exchange(const exchange_plan& plan, test_support::sim_process& sim);
    void check_values(const expectation& expected, const std::string& where);
    void settle_signals();
    void pause(milliseconds time);
    bool limits_reached() const;
    void warm_up();

    // Held by reference, so the options must outlive the soak.
    const soak_options& options_;
    soak_random random_;
    fault_menu menu_;
    soak_tally tally_;
    std::ostream& out_;
    std::unique_ptr<WorkingEngine> engine_;
    // What the engine holds: the soak's mirror of its values.
    std::map<int, stored_value> stored_;
    // Narrowed by settle when a value is read or a clean set is answered, and widened by maybe
    // when a set's effect is uncertain.
    candidate_ledger<int> ledger_;  // raw values the device may hold
    reports reports_;
    std::optional<clock::time_point> first_report_;
    // The loop of the running exchange, or null between exchanges; record_report quits it.
    QEventLoop* waiting_ = nullptr;
    // Keeps record_report from queuing more than one quit per exchange.
    bool ending_ = false;
    // Counts exchanges over all blocks, for message labels; sent_in_run_ counts only those sent to
    // the current simulator.
    unsigned long number_ = 0;
    unsigned long sent_in_run_ = 0;
    clock::time_point started_;
};

// Stops once either limit that is set has been reached.
bool engine_soak::limits_reached() const
{
    if (options_.engine_exchanges && tally_.exchanges() >= *options_.engine_exchanges) {
        return true;
    }
    return options_.duration && clock::now() - started_ >= *options_.duration;
}

// The quit goes through a zero timer, so reports emitted in the same call are still collected
// before the loop returns.
void engine_soak::record_report()
{
    if (!first_report_) {
        first_report_ = clock::now();
    }
    // The reports of one exchange come in one go, from one call: the wait ends once the
    // loop runs again.
    if (waiting_ != nullptr && !ending_) {
        ending_ = true;
        QTimer::singleShot(0, waiting_, &QEventLoop::quit);
    }
}

// The engine is the context object of every connection, so they live exactly as long as engine_.
void engine_soak::connect_reports(WorkingEngine& engine)
{
    QObject::connect(&engine, &WorkingEngine::informValue, &engine,
                     [this](Signal signal, int raw, double physical, const QString& textual) {
                         reports_.values.push_back({static_cast<int>(signal), raw, physical, textual});
                         record_report();
                     });
    QObject::connect(&engine, qOverload<Signal, WorkingEngine::ErrorSignal, QString>(&WorkingEngine::informError),
                     &engine, [this](Signal signal, WorkingEngine::ErrorSignal error, const QString&) {
                         reports_.signal_errors.emplace_back(static_cast<int>(signal), static_cast<int>(error));
                         record_report();
                     });
    QObject::connect(&engine, qOverload<WorkingEngine::ErrorCommunication>(&WorkingEngine::informError), &engine,
                     [this](WorkingEngine::ErrorCommunication error) {
                         reports_.communication.push_back(static_cast<int>(error));
                         record_report();
                     });
    QObject::connect(&engine, &WorkingEngine::informTimeout, &engine, [this] {
        ++reports_.timeouts;
        record_report();
    });
    QObject::connect(&engine, &WorkingEngine::informComPorts, &engine, [this] { ++reports_.port_lists; });
}

// Runs a nested loop rather than sleeping, so reports and timers are still delivered during the
// pause.
void engine_soak::pause(milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(time.count()), &loop, &QEventLoop::quit);
    loop.exec();
}

// 45% of exchanges are sets. A get stores nothing.
exchange_plan engine_soak::draw_exchange()
{
    exchange_plan plan;
    plan.set = random_.chance(45);
    plan.fault = draw_fault(random_, menu_);
    if (!plan.set) {
        return plan;
    }
    // A value the device refuses is stored for one fault-free set only; the next set
    // replaces it.
    for (const auto& [code, value] : stored_) {
        // Any stored value the device refuses gets a valid replacement in this set.
        if (!take_of(code, value).raw) {
            plan.stores[code] = draw_valid_value(random_, code);
        }
    }
    // One to three signals get new values. A repeated code simply overwrites the earlier draw.
    const auto count = random_.between(1, 3);
    for (long long i = 0; i < count; ++i) {
        const int code = static_cast<int>(random_.between(first_signal, last_signal));
        plan.stores[code] = draw_valid_value(random_, code);
    }
    // An invalid value goes only into fault-free sets, 15% of the time, and replaces any valid
    // value drawn for that signal.
    if (plan.fault.mode == fault_mode::none && random_.chance(15)) {
        int code = 0;
        const stored_value value = draw_invalid_value(random_, code);
        plan.stores[code] = value;
    }
    return plan;
}

// Builds three candidate outcomes: the device's normal answer, silence and refusal. It then picks
// one by fault mode and variant.
expectation engine_soak::expect(const exchange_plan& plan) const
{
    // The signals the request names: a get names every signal the engine holds (1 to 5 from
    // the start), a set every one that holds a value.
    std::map<int, stored_value> stored = stored_;
    for (const auto& [code, value] : plan.stores) {
        stored[code] = value;
    }
    std::set<int> named;
    if (plan.set) {
        for (const auto& entry : stored) {
            named.insert(entry.first);
        }
    } else {
        // A get always names 1 to 5, plus 6 once it has been stored.
        for (int code = first_signal; code <= 5; ++code) {
            named.insert(code);
        }
        for (const auto& entry : stored) {
            named.insert(entry.first);
        }
    }
    const std::set<int> unavailable(plan.fault.unavailable.begin(), plan.fault.unavailable.end());

    // The device's own answer.
    expectation normal;
    // A set the device fully accepts has no reply, so the engine times out. Only a refused stored
    // value makes the answer, and unavailable errors are expected but do not count.
    if (plan.set) {
        bool counted = false;
        for (const int code : named) {
            if (unavailable.contains(code)) {
                normal.signal_errors[code] = unavailable_code;
            } else if (const device_take take = take_of(code, stored[code]); !take.raw) {
                normal.signal_errors[code] = take.error;
                counted = true;
            }
        }
        normal.acceptable = {counted ? exchange_end::answered : exchange_end::timeout};
    } else {
        normal.values = values_source::device;
        for (const int code : named) {
            if (unavailable.contains(code)) {
                normal.signal_errors[code] = unavailable_code;
            } else {
                normal.value_codes.insert(code);
            }
        }
        // A get where every named signal is unavailable brings no value and ends in ReceiveFailed.
        normal.acceptable = {normal.value_codes.empty() ? exchange_end::receive_failed : exchange_end::answered};
    }
    // No answer at all.
    expectation silent;
    silent.acceptable = {plan.set ? exchange_end::timeout : exchange_end::receive_failed};
    expectation refused;
    refused.acceptable = {exchange_end::receive_failed};

    switch (plan.fault.mode) {
    case fault_mode::none:
    case fault_mode::short_delay:
    case fault_mode::split:
    case fault_mode::notify:
    case fault_mode::unavailable:
        return normal;
    case fault_mode::silence:
    case fault_mode::long_delay:
    case fault_mode::late:
        // Nothing comes within the wait.
        return silent;
    case fault_mode::split_late: {
        // A set the device refuses in part (a stored value it does not take) has a reply; the
        // piece of it that comes in time tells a refusal once its case has come whole, and is
        // no answer yet before that. A set it accepts has no reply to cut; a get's cut reply
        // brings no value.
        if (plan.set && normal.signal_errors.empty()) {
            return silent;
        }
        // The cut is the reply offset taken from the rule. For a set, a cut before the end of the
        // case prefix leaves nothing readable, so silence is expected.
        const std::size_t cut = plan.fault.rule.at("split").at(0).get<std::size_t>();
        constexpr std::size_t case_known = std::string_view(R"({"category":"CAN","case":"error")").size();
        return plan.set && cut < case_known ? silent : refused;
    }
    case fault_mode::broken_line:
        // A broken reply cannot be read; a set the device accepts has no reply to break.
        return plan.set && normal.signal_errors.empty() ? silent : refused;
    case fault_mode::zero_wait: {
        // The reply can still come in the moment before the engine reads.
        expectation either = normal;
        either.acceptable.push_back(silent.acceptable.front());
        return either;
    }
    case fault_mode::json_error:
    case fault_mode::garbage:
        return refused;
    case fault_mode::hang_up:
        // However the port fails, the exchange has no answer.
        refused.acceptable.push_back(silent.acceptable.front());
        return refused;
    case fault_mode::device_error: {
        const int number = menu_.error_numbers.at(plan.fault.variant);
        // 0 stands for the simulator's own 0x0310. Thus 0x0302 gives signal error 2 and answered,
        // 0x0101 is refused, and the unavailable number leaves the silent end with one unavailable
        // error.
        const int device_number = number == 0 ? (3 << 8) | 0x10 : number;
        if ((device_number >> 8) != 3) {
            return refused;  // not a signal error: the request as a whole is refused
        }
        // The error names the first signal of the request.
        expectation error = silent;
        // named is an ordered set, so this is the lowest code; 0 if nothing is named.
        const int code = named.empty() ? 0 : *named.begin();
        error.signal_errors[code] = device_number & 0xFF;
        if ((device_number & 0xFF) != unavailable_code) {
            error.acceptable = {exchange_end::answered};
        }
        return error;
    }
    case fault_mode::text_reply:
        switch (plan.fault.variant) {
        case hid_update:
        case empty_line:
            return silent;
        case unavailable_boost: {
            expectation error = silent;
            error.signal_errors[6] = unavailable_code;
            return error;
        }
        case one_value: {
            expectation value;
            value.acceptable = {exchange_end::answered};
            value.values = values_source::fixed_text;
            return value;
        }
        case refusal:
            return refused;
        }
        break;
    }
    // Reached only when the text variant matches none of the cases above; it expects no report at
    // all.
    expectation unknown;
    unknown.acceptable = {exchange_end::nothing};
    return unknown;
}

// A fixed text reply must be exactly the one value of that reply. Device values must each be asked
// for, come once and in ascending code order, and render as shows() says. Their raw value must
// also be one the ledger holds, after which the ledger settles on it.
void engine_soak::check_values(const expectation& expected, const std::string& where)
{
    if (expected.values == values_source::fixed_text) {
        if (reports_.values.size() != 1 || reports_.values[0].code != 3 || reports_.values[0].raw != 1
            || reports_.values[0].physical != 1.0 || !reports_.values[0].textual.isEmpty()) {
            tally_.problem(where, "the text reply's one value came as [" + reports_.text() + "]");
        }
        return;
    }
    std::set<int> seen;
    int previous = 0;
    for (const auto& value : reports_.values) {
        if (expected.values != values_source::device || !expected.value_codes.contains(value.code)) {
            tally_.problem(where, "a value of signal " + std::to_string(value.code) + " that was not asked for");
            continue;
        }
        // previous starts at 0, below every signal code, so the first value always passes the
        // order check.
        if (!seen.insert(value.code).second || value.code < previous) {
            tally_.problem(where, "signal " + std::to_string(value.code) + " came twice or out of order");
        }
        previous = value.code;
        if (!shows(value.code, value.raw, value.physical, value.textual)) {
            tally_.problem(where,
                           "signal " + std::to_string(value.code) + " raw " + std::to_string(value.raw)
                               + " came with physical " + std::to_string(value.physical) + " and text ["
                               + value.textual.toStdString() + "]");
        }
        if (!ledger_.holds(value.code, value.raw)) {
            tally_.problem(where,
                           "signal " + std::to_string(value.code) + " reads raw " + std::to_string(value.raw)
                               + ", which was never set");
            continue;
        }
        ledger_.settle(value.code, value.raw);
    }
    // A get with no values at all is judged by its end, not here.
    if (expected.values == values_source::device && !reports_.values.empty() && seen != expected.value_codes) {
        tally_.problem(where,
                       "values of " + std::to_string(seen.size()) + " signals, asked for "
                           + std::to_string(expected.value_codes.size()));
    }
}

// Stores the plan's values, sends, waits for the first report or the bound, then checks the end,
// timing, signal errors and values. It updates the ledger after a set and waits out the fault's
// busy time. The expectation is taken from stored_ before this exchange's stores.
bool engine_soak::run_exchange(const exchange_plan& plan, test_support::sim_process& sim)
{
    const std::string where = "exchange " + std::to_string(number_) + " (" + (plan.set ? "set" : "get") + ", "
        + std::string(fault_name(plan.fault.mode)) + ")";
    if (reports_.any()) {
        tally_.problem(where, "reports after the previous exchange had ended: " + reports_.text());
    }
    const expectation expected = expect(plan);
    for (const auto& [code, value] : plan.stores) {
        const auto signal = static_cast<Signal>(code);
        if (value.text) {
            engine_->storeValue(signal, value.words);
        } else if (random_.chance(50) && value.number == std::floor(value.number)) {
            engine_->storeValue(signal, static_cast<int>(value.number));
        } else {
            engine_->storeValue(signal, value.number);
        }
        stored_[code] = value;
    }
    const int wait = plan.fault.mode == fault_mode::zero_wait ? 0 : options_.engine_wait;
    engine_->setTimeout(wait);

    // Reports are cleared right before the send, so only this exchange's reports are counted.
    reports_ = {};
    first_report_.reset();
    ending_ = false;
    QEventLoop loop;
    waiting_ = &loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto started = clock::now();
    if (plan.set) {
        engine_->sendAll();
    } else {
        engine_->receiveAll();
    }
    // The bound starts after the send; the loop ends at whichever comes first, this or
    // record_report's quit.
    bound.start(static_cast<int>((milliseconds(wait) + hang_margin).count()));
    loop.exec();
    waiting_ = nullptr;
    // Time to the first report, or to the loop's end when none came.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(first_report_.value_or(clock::now()) - started);
    ++sent_in_run_;
    ++number_;

    const exchange_end end = reports_.end();
    tally_.timing(plan.set ? "set" : "get", elapsed, milliseconds(wait), where);
    // The second argument is true for ends other than answered and timeout.
    tally_.count(plan.fault.mode, end != exchange_end::answered && end != exchange_end::timeout);
    if (!first_report_) {
        tally_.problem(where, "no report within the wait of " + std::to_string(wait) + " ms and 1.5 s");
    } else if (elapsed > milliseconds(wait) + hang_margin) {
        tally_.problem(where, "the first report came after " + std::to_string(elapsed.count() / 1000) + " ms");
    }
    if (std::find(expected.acceptable.begin(), expected.acceptable.end(), end) == expected.acceptable.end()) {
        tally_.problem(where,
                       std::string("ended as ") + end_name(end) + ", expected " + end_name(expected.acceptable.front())
                           + ": [" + reports_.text() + "] rule " + plan.fault.rule.dump() + recent_log(sim));
    }
    // The signal errors, when the exchange ended as the device's answer would end it.
    if (end == expected.acceptable.front()) {
        std::map<int, int> errors;
        for (const auto& [code, error] : reports_.signal_errors) {
            errors[code] = error;
        }
        if (errors != expected.signal_errors || errors.size() != reports_.signal_errors.size()) {
            tally_.problem(where, "signal errors [" + reports_.text() + "] do not match the device's answer");
        }
    }
    if (options_.verbose) {
        out_ << where << ": " << end_name(end) << " [" << reports_.text() << "], " << elapsed.count() / 1000 << " ms"
             << std::endl;
    }
    check_values(expected, where);

    // What the device holds after a set.
    if (plan.set) {
        // Only a fault-free set that ended as the device's answer settles the ledger. After any
        // other set, the taken raw values become mere candidates.
        const bool as_answered = plan.fault.mode == fault_mode::none && end == expected.acceptable.front();
        for (const auto& [code, value] : stored_) {
            const device_take take = take_of(code, value);
            if (!take.raw) {
                continue;
            }
            if (as_answered) {
                ledger_.settle(code, *take.raw);
            } else {
                ledger_.maybe(code, *take.raw);
            }
        }
    }
    reports_ = {};

    // The next exchange waits until the fault's busy time plus 20 ms have passed since the send.
    const auto free_at = started + plan.fault.busy + 20ms;
    if (clock::now() < free_at) {
        pause(std::chrono::ceil<milliseconds>(free_at - clock::now()));
    }
    // With a zero wait the engine may give up before the simulator reads the request, so the
    // simulator's request count must catch up with sent_in_run_.
    if (plan.fault.mode == fault_mode::zero_wait && !sim.wait_for_requests(sent_in_run_, 2s)) {
        // Its rules would fall on the wrong requests from here on.
        tally_.problem(where, "the simulator never read the request; the run ends here");
        return false;
    }
    return true;
}

// Resets every signal's candidates to a fresh store's raw values, as each block starts a new
// simulator.
void engine_soak::settle_signals()
{
    // A fresh simulator starts with its own values.
    const sim::signal_store fresh;
    for (int code = first_signal; code <= last_signal; ++code) {
        ledger_.settle(code, fresh.raw(*sim::signal_store::find(code)));
    }
}

// Runs one block against its own simulator, whose scenario holds each plan's fault numbered from 1
// by request. The block ends with a fault-free get unless its last plan hangs up, after which the
// simulator exits. Half the time the engine is given the port by name; otherwise it finds the port
// through the lister set here.
void engine_soak::run_block(std::vector<exchange_plan> plans)
{
    const bool hangs_up = !plans.empty() && plans.back().fault.mode == fault_mode::hang_up;
    scenario rules;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        rules.add(i + 1, plans[i].fault);
    }
    if (!hangs_up) {
        plans.push_back(exchange_plan{});  // a fault-free get of every signal at the end
    }
    test_support::sim_settings settings;
    settings.scenario = rules.text();
    test_support::sim_process sim(settings);
    tally_.event("simulator runs");
    settle_signals();
    const QString port = QString::fromStdString(sim.port());
    setPortLister([port] { return devicePorts({port}, contract::vendor_id, contract::product_id); });
    // Named, or (with no name) found by the port search.
    engine_->setComPort(random_.chance(50) ? port : QString());
    sent_in_run_ = 0;
    bool in_step = true;
    for (const auto& plan : plans) {
        if (!run_exchange(plan, sim)) {
            in_step = false;
            break;
        }
    }

    const std::string where = "simulator run ending at exchange " + std::to_string(number_);
    // After a hang-up the simulator must exit with code 0 within 3 s.
    if (hangs_up && sim.wait_for_exit(3s) != std::optional<int>(0)) {
        tally_.problem(where, "the simulator did not end after its hang-up");
    }
    // After a lost request count, the simulator's per-request rules cannot be matched, so its run
    // is not checked.
    if (in_step) {
        tally_.check_simulator_run(sim, where, sent_in_run_, rules.rules());
    }
    // Clears the lister so no later search finds this block's simulator.
    setPortLister({});
}

// Uses its own engine and simulator, unconnected to the soak's reports. Any value, or else a bound
// of the wait plus 1500 ms, ends the loop.
void engine_soak::warm_up()
{
    test_support::sim_process sim;
    WorkingEngine engine(contract::vendor_id, contract::product_id, options_.engine_wait);
    bool answered = false;
    QEventLoop loop;
    QObject::connect(&engine, &WorkingEngine::informValue, &loop, [&] {
        answered = true;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
    });
    QTimer::singleShot(options_.engine_wait + 1500, &loop, &QEventLoop::quit);
    engine.setComPort(QString::fromStdString(sim.port()));
    engine.receiveAll();
    loop.exec();
    if (!answered) {
        tally_.problem("warm-up", "the first exchange brought no value");
    }
}

unsigned long engine_soak::run()
{
    warm_up();
    const resource_snapshot before = resource_snapshot::take();
    started_ = clock::now();
    engine_ = std::make_unique<WorkingEngine>(contract::vendor_id, contract::product_id, options_.engine_wait);
    connect_reports(*engine_);
    while (!limits_reached()) {
        std::vector<exchange_plan> plans;
        // A block stops drawing at a hang-up, since the simulator exits after it.
        const unsigned long drawn = exchanges_to_draw(options_.engine_exchanges, tally_.exchanges(), options_.block);
        while (plans.size() < drawn) {
            plans.push_back(draw_exchange());
            if (plans.back().fault.mode == fault_mode::hang_up) {
                break;
            }
        }
        run_block(std::move(plans));
    }
    const auto elapsed = std::chrono::duration_cast<milliseconds>(clock::now() - started_);
    // Reports that come after the last exchange.
    pause(milliseconds(options_.engine_wait) + 200ms);
    if (reports_.any()) {
        tally_.problem("end", "reports after the last exchange: " + reports_.text());
    }
    // The engine is destroyed before the second snapshot, so its resources are counted as
    // released.
    engine_.reset();
    const resource_snapshot after = resource_snapshot::take();
    return tally_.finish(before, after, elapsed);
}

}  // namespace

// Prints the seed and wait before running one soak over the given output stream.
unsigned long run_engine_soak(const soak_options& options, std::uint64_t seed, std::ostream& out)
{
    out << "engine part: seed " << seed << ", wait " << options.engine_wait << " ms" << std::endl;
    engine_soak soak(options, seed, out);
    return soak.run();
}

}  // namespace vistrel::soak
