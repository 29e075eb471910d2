// The working engine against the device simulator on a pseudo-terminal.
#include "dimming/engine/port_lister.h"
#include "dimming/engine/working_engine.h"

#include "contract/device_contract.hpp"
#include "tests/support/built_program.hpp"
#include "tests/support/process_runner.hpp"
#include "tests/support/sim_fixture.hpp"

#include <QSignalSpy>
#include <QTest>

#include <exception>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

// The contract's reply wait as a plain count. The engine gets it as its wait, and the tests use it
// in milliseconds for every pause below. The row that delays a reply by 900 ms expects
// ReceiveFailed, so it relies on this count being below 900.
const int replyWait = static_cast<int>(vistrel::contract::dimming_reply_wait.count());

// JSON text written with single quotes in place of double quotes.
QString j(const char *text)
{
    // Every single quote becomes a double quote, so text passed here can hold no literal
    // apostrophe.
    return QString::fromUtf8(text).replace('\'', '"');
}

// Runs vistrel-sim with the given fault rules for one test and presents its port as
// the only matching device.
class Simulator
{
public:
    // The simulator is started with "--exit-after 60" and one "--fault" pair per rule. If starting
    // it throws, the error is only logged and `process` stays null. isRunning then reports false,
    // and each test stops at its first QVERIFY.
    explicit Simulator(const QStringList &faults)
    {
        std::vector<std::string> arguments {"--exit-after", "60"};
        for (const QString &fault : faults) {
            arguments.push_back("--fault");
            arguments.push_back(fault.toStdString());
        }
        try {
            process = std::make_unique<vistrel::test_support::sim_process>(std::move(arguments));
        } catch (const std::exception &error) {
            qWarning("%s", error.what());
            return;
        }
        const QString path = QString::fromStdString(process->port());
        // The lister reports exactly one port carrying the contract's vendor and product ids. An
        // engine built with those ids therefore finds the simulator's pseudo-terminal and nothing
        // else. The path is captured by value because the lambda outlives this constructor.
        setPortLister([path] {
            PortDescription port;
            port.portName = path;
            port.systemLocation = path;
            port.vendorIdentifier = vistrel::contract::vendor_id;
            port.productIdentifier = vistrel::contract::product_id;
            return QList<PortDescription> {port};
        });
    }

    // Replaces the lister that captured this simulator's path with an empty one, so the path does
    // not outlive the simulator.
    ~Simulator() { setPortLister({}); }

    bool isRunning() const { return process != nullptr; }
    const vistrel::test_support::sim_process &simulator() const { return *process; }

private:
    std::unique_ptr<vistrel::test_support::sim_process> process;
};

struct Spies
{
    // One spy per engine report. qOverload picks between the two informError overloads: one
    // carries only an ErrorCommunication, the other a signal, an ErrorSignal and a message.
    explicit Spies(WorkingEngine &engine)
        : values(&engine, &WorkingEngine::informValue)
        , communication(&engine, qOverload<WorkingEngine::ErrorCommunication>(&WorkingEngine::informError))
        , signalErrors(&engine, qOverload<Signal, WorkingEngine::ErrorSignal, QString>(&WorkingEngine::informError))
        , timeouts(&engine, &WorkingEngine::informTimeout)
    {
    }

    // Waits for the end of one exchange: a value, a communication error or the time-out.
    bool awaitEnd()
    {
        // Only values, communication errors and time-outs count as an end. Signal errors do not,
        // because in unavailableSignalIsNoAnswer a signal error comes just before the
        // communication error that ends the exchange. The bound of 4 * replyWait leaves room past
        // the engine's own wait. The result is false only when no ending report came in time.
        const bool ended = QTest::qWaitFor(
            [this] { return !values.isEmpty() || !communication.isEmpty() || !timeouts.isEmpty(); }, 4 * replyWait);
        // Reports of one exchange come together; give stray ones a chance to show.
        QTest::qWait(50);
        return ended;
    }

    // Used between two exchanges on the same engine, so that the counts checked next belong to the
    // second exchange alone.
    void clear()
    {
        values.clear();
        communication.clear();
        signalErrors.clear();
        timeouts.clear();
    }

    QSignalSpy values;
    QSignalSpy communication;
    QSignalSpy signalErrors;
    QSignalSpy timeouts;
};

// A rule that answers with `text` as a line, in one piece.
QString textReply(const char *text)
{
    return QString::fromStdString(vistrel::test_support::text_reply_rule(text));
}

// A rule that answers with `text` as a line of which only the first `sent` bytes come within
// the engine's wait; the rest follows long after the port has been closed.
QString cutTextReply(const char *text, std::size_t sent)
{
    // The rule is a JSON object ending in its closing brace. pop_back drops that brace so a
    // pause_ms member can be appended before closing it again. A pause of 6 * replyWait is longer
    // than awaitEnd's 4 * replyWait bound, so the rest of the line arrives only after the exchange
    // has ended.
    std::string rule = vistrel::test_support::text_reply_rule(text, {sent});
    rule.pop_back();
    return QString::fromStdString(rule + ",\"pause_ms\":" + std::to_string(6 * replyWait) + "}");
}

// The two VISTREL_ variables are removed from the child's environment. The tests compare its
// standard error byte for byte.
vistrel::test_support::process_result runVistrel(const std::vector<std::string> &arguments)
{
    vistrel::test_support::process_options options;
    options.unset_environment = {"VISTREL_TRACE", "VISTREL_VERIFY"};
    return vistrel::test_support::run_process(vistrel::test_support::built_program, arguments, options);
}

// The exact standard-error text the console program is expected to print when it finds the port
// held.
const std::string vistrelInUseLine =
    "boost::system::system_error - port:1/open: Port is in use by another program [port:1]\n";

}  // namespace

class EngineSimTest : public QObject
{
    Q_OBJECT

private slots:
    // With the boost signal stored, receiveAll yields six values, and the loop checks they arrive
    // in signal order 1 through 6. Argument 3 of the sixth report is the textual form.
    void receiveAllGetsEverySignalInOrder()
    {
        Simulator sim({});
        QVERIFY(sim.isRunning());
        WorkingEngine engine(vistrel::contract::vendor_id, vistrel::contract::product_id, replyWait);
        Spies spies(engine);
        engine.storeValue(Signal::RLS_Vorfeldhelligkeit_Boost, 15);
        engine.receiveAll();
        QVERIFY(spies.awaitEnd());
        QCOMPARE(spies.values.size(), 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(spies.values[i][0].value<Signal>(), static_cast<Signal>(i + 1));
        // The boost band comes back by name only.
        QVERIFY(!spies.values[5][3].toString().isEmpty());
        QVERIFY(spies.communication.isEmpty());
        QVERIFY(spies.signalErrors.isEmpty());
    }

    void setValuesAreReadBack()
    {
        Simulator sim({});
        QVERIFY(sim.isRunning());
        WorkingEngine engine(vistrel::contract::vendor_id, vistrel::contract::product_id, replyWait);
        Spies spies(engine);
        // Three representations are stored: a number, a text and a flag. Each should come back in
        // a different argument of informValue.
        engine.storeValue(Signal::DI_KL_58xd, 253);
        engine.storeValue(Signal::DI_KL_58xs, QStringLiteral("Fehler"));
        engine.storeValue(Signal::DI_Display_Nachtdesign, 1);
        engine.sendAll();
        QVERIFY(spies.awaitEnd());
        // A set exchange that gets no state reply ends with the engine's time-out, not with a
        // communication error.
        QCOMPARE(spies.timeouts.size(), 1);
        QVERIFY(spies.communication.isEmpty());

        spies.clear();
        engine.receiveAll();
        QVERIFY(spies.awaitEnd());
        // Without the boost signal stored, only five values come back. Arguments are read by
        // position: 2 for the number 253, 3 for the text, 1 for the flag.
        QCOMPARE(spies.values.size(), 5);
        QCOMPARE(spies.values[0][2].toDouble(), 253.0);
        QCOMPARE(spies.values[1][3].toString(), QStringLiteral("Fehler"));
        QCOMPARE(spies.values[2][1].toInt(), 1);
    }

    // expectedError 0 means the exchange must end in exactly one time-out. Any other number is the
    // ErrorCommunication value expected as the single communication error.
    void exchangesWithoutAnswer_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("send");
        QTest::addColumn<int>("expectedError");
        QTest::newRow("set, silence") << j("{'reply':'silent'}") << true << 0;
        QTest::newRow("get, silence") << j("{'reply':'silent'}") << false << int(WorkingEngine::ReceiveFailed);
        QTest::newRow("get, reply after the wait")
            << j("{'delay_ms':900}") << false << int(WorkingEngine::ReceiveFailed);
        // Error number 257 with signal 1 turns a get into ReceiveFailed.
        QTest::newRow("get, error 0x0101") << j("{'reply':'error','number':257,'message':'unknown request','signal':1}")
                                           << false << int(WorkingEngine::ReceiveFailed);
        QTest::newRow("get, reply broken across lines")
            << j("{'reply':'broken-line'}") << false << int(WorkingEngine::ReceiveFailed);

        // A state reply that holds no value answers nothing: the get fails, the set ends as in
        // silence.
        const char *stateWithoutItems = R"({"category":"CAN","case":"state","sort":"signal","data":[]})";
        const char *itemWithoutValue = R"({"category":"CAN","case":"state","sort":"signal","data":[)"
                                       R"({"identifier":{"code":1,"name":"DI_KL_58xd"}}]})";
        QTest::newRow("get, state reply without items")
            << textReply(stateWithoutItems) << false << int(WorkingEngine::ReceiveFailed);
        QTest::newRow("get, state reply whose item has no value")
            << textReply(itemWithoutValue) << false << int(WorkingEngine::ReceiveFailed);
        QTest::newRow("set, state reply without items") << textReply(stateWithoutItems) << true << 0;
        QTest::newRow("set, state reply whose item has no value") << textReply(itemWithoutValue) << true << 0;

        // A last line still coming when the wait ends: unrelated, or not yet to be judged, it
        // is no reply; one that already shows a refusal still refuses.
        const char *hidUpdate =
            R"({"category":"HID","case":"update","sort":"button","data":[{"button":2,"pressed":true}]})";
        // Offsets into the notification: 60 bytes end inside its data, 18 end just after the comma
        // that follows "HID", and 14 end inside the category's value. None of these is a reply, so
        // each set ends as in silence.
        QTest::newRow("set, notification cut off in its data") << cutTextReply(hidUpdate, 60) << true << 0;
        QTest::newRow("set, notification cut off after its category") << cutTextReply(hidUpdate, 18) << true << 0;
        QTest::newRow("set, line cut off before its category is whole") << cutTextReply(hidUpdate, 14) << true << 0;
        // 45 bytes end inside the key "number" of the error's sort object. That already shows a
        // CAN error, so the set still fails with ReceiveFailed.
        QTest::newRow("set, refusal cut off in its sort") << cutTextReply(
            R"({"category":"CAN","case":"error","sort":{"number":772,"message":"unknown request"}})", 45)
                                                          << true << int(WorkingEngine::ReceiveFailed);
    }

    void exchangesWithoutAnswer()
    {
        QFETCH(QString, fault);
        QFETCH(bool, send);
        QFETCH(int, expectedError);
        Simulator sim({fault});
        QVERIFY(sim.isRunning());
        WorkingEngine engine(vistrel::contract::vendor_id, vistrel::contract::product_id, replyWait);
        Spies spies(engine);
        // The data row's flag picks whether the exchange is a set or a get.
        send ? engine.sendAll() : engine.receiveAll();
        QVERIFY(spies.awaitEnd());
        QVERIFY(spies.values.isEmpty());
        QVERIFY(spies.signalErrors.isEmpty());
        if (expectedError == 0) {
            QCOMPARE(spies.timeouts.size(), 1);
            QVERIFY(spies.communication.isEmpty());
        } else {
            QVERIFY(spies.timeouts.isEmpty());
            QCOMPARE(spies.communication.size(), 1);
            QCOMPARE(spies.communication[0][0].value<WorkingEngine::ErrorCommunication>(),
                static_cast<WorkingEngine::ErrorCommunication>(expectedError));
        }
        // A late reply is never read, also not after the exchange.
        QTest::qWait(replyWait + 400);
        QVERIFY(spies.values.isEmpty());
    }

    void unavailableSignalIsNoAnswer()
    {
        Simulator sim({j("{'reply':'error','number':789,'message':'signal not available','signal':6}")});
        QVERIFY(sim.isRunning());
        WorkingEngine engine(vistrel::contract::vendor_id, vistrel::contract::product_id, replyWait);
        Spies spies(engine);
        QList<int> order;
        // The local list records the order of the two error signals. The lambda captures it by
        // reference, and the engine, being destroyed at the end of the test, ends both connections
        // first.
        connect(&engine, qOverload<Signal, WorkingEngine::ErrorSignal, QString>(&WorkingEngine::informError), this,
            [&order] { order << 1; });
        connect(&engine, qOverload<WorkingEngine::ErrorCommunication>(&WorkingEngine::informError), this,
            [&order] { order << 2; });
        engine.storeValue(Signal::RLS_Vorfeldhelligkeit_Boost, 15);
        engine.receiveAll();
        QVERIFY(spies.awaitEnd());
        // The signal error must come before the communication error that ends the exchange.
        QCOMPARE(order, (QList<int> {1, 2}));
        QCOMPARE(spies.signalErrors[0][0].value<Signal>(), Signal::RLS_Vorfeldhelligkeit_Boost);
        QCOMPARE(spies.signalErrors[0][1].value<WorkingEngine::ErrorSignal>(), WorkingEngine::SignalUnavailable);
        QCOMPARE(spies.signalErrors[0][2].toString(), QStringLiteral("signal not available"));
        QCOMPARE(spies.communication[0][0].value<WorkingEngine::ErrorCommunication>(), WorkingEngine::ReceiveFailed);
    }

    // Signal 6 is unavailable while the others answer. That yields five values and one
    // SignalUnavailable report, but no communication error, because the reply still carries
    // values.
    void unavailableSignalBesideValues()
    {
        Simulator sim({j("{'unavailable':[6]}")});
        QVERIFY(sim.isRunning());
        WorkingEngine engine(vistrel::contract::vendor_id, vistrel::contract::product_id, replyWait);
        Spies spies(engine);
        engine.storeValue(Signal::RLS_Vorfeldhelligkeit_Boost, 15);
        engine.receiveAll();
        QVERIFY(spies.awaitEnd());
        QCOMPARE(spies.values.size(), 5);
        QCOMPARE(spies.signalErrors.size(), 1);
        QCOMPARE(spies.signalErrors[0][1].value<WorkingEngine::ErrorSignal>(), WorkingEngine::SignalUnavailable);
        QVERIFY(spies.communication.isEmpty());
    }

    // One port, one user, both ways round with the console program.
    void engineIsRefusedWhileVistrelHoldsThePort()
    {
        Simulator sim({});
        QVERIFY(sim.isRunning());
        // A 256-byte file is written into the simulator's folder as the profile to upload. The
        // upload runs on another thread, so the console program holds the port while the engine
        // tries it.
        const std::string file = sim.simulator().folder() + "/held.bin";
        std::ofstream(file, std::ios::binary) << std::string(256, 'e');
        auto holder = std::async(std::launch::async, [port = sim.simulator().port(), file] {
            return runVistrel({"-c", port, "profile", "upload", "-t", "2", "3", file});
        });
        // Waiting until the simulator has seen one request makes sure the console program has
        // opened the port before the engine starts.
        QVERIFY(sim.simulator().wait_for_requests(1, std::chrono::seconds(5)));

        WorkingEngine engine(vistrel::contract::vendor_id, vistrel::contract::product_id, replyWait);
        Spies spies(engine);
        engine.receiveAll();
        QVERIFY(spies.awaitEnd());
        QCOMPARE(spies.communication.size(), 1);
        // A held port ends the exchange with CannotConnect at once, and no time-out follows.
        QCOMPARE(spies.communication[0][0].value<WorkingEngine::ErrorCommunication>(), WorkingEngine::CannotConnect);
        QVERIFY(spies.values.isEmpty());
        QVERIFY(spies.timeouts.isEmpty());

        // get() waits for the console program to finish, which releases the port before the
        // engine's second try.
        const auto held = holder.get();
        QCOMPARE(held.standard_error, std::string());
        QCOMPARE(held.exit_status, 0);
        // Only the holder's request reached the device.
        QCOMPARE(sim.simulator().requests().size(), std::size_t(1));

        // Once the holder has closed the port, the engine gets it.
        spies.clear();
        engine.receiveAll();
        QVERIFY(spies.awaitEnd());
        QCOMPARE(spies.values.size(), 5);
        QVERIFY(spies.communication.isEmpty());
    }

    void vistrelIsRefusedWhileTheEngineHoldsThePort()
    {
        Simulator sim({});
        QVERIFY(sim.isRunning());
        WorkingEngine engine(vistrel::contract::vendor_id, vistrel::contract::product_id, replyWait);
        Spies spies(engine);
        engine.receiveAll();
        // The engine holds the port from the write until its reply wait has run out.
        QVERIFY(QTest::qWaitFor([&sim] { return sim.simulator().requests().size() == 1; }, 5000));
        const auto refused = runVistrel({"-c", sim.simulator().port(), "system", "information"});
        QCOMPARE(refused.standard_output, std::string());
        QCOMPARE(refused.standard_error, vistrelInUseLine);
        QCOMPARE(refused.exit_status, 1);

        QVERIFY(spies.awaitEnd());
        QCOMPARE(spies.values.size(), 5);
        QVERIFY(spies.communication.isEmpty());
        // The count is still one, so the refused console program never reached the device.
        QCOMPARE(sim.simulator().requests().size(), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(EngineSimTest)
#include "engine_sim_test.moc"
