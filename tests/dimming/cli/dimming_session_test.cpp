// The session's own bound of an exchange: however long the engine takes, the exchange ends at
// the bound, reported as overdue, so that vistrel-dimming never waits for ever.
#include "dimming/cli/dimming_session.h"

#include "tests/support/pseudo_terminal.hpp"

#include <QElapsedTimer>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

class DimmingSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void exchangeEndsAtItsBound_data()
    {
        QTest::addColumn<bool>("send");
        QTest::newRow("set") << true;
        QTest::newRow("get") << false;
    }

    void exchangeEndsAtItsBound()
    {
        QFETCH(bool, send);
        // A device that never answers, and an engine that waits far longer than the bound.
        vistrel::test_support::pseudo_terminal line;
        const auto engineWait = 20s;
        const auto bound = 300ms;
        DimmingSession session(engineWait, bound);
        session.choosePort(QString::fromStdString(line.slave_path()));

        QElapsedTimer clock;
        clock.start();
        const QList<EngineReport> reports = session.exchange(send ? RequestMode::Set : RequestMode::Get);
        const auto elapsed = std::chrono::milliseconds(clock.elapsed());

        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.front().kind, EngineReport::Overdue);
        QVERIFY(elapsed >= bound);
        QVERIFY(elapsed < engineWait);
        // The request went out before the bound ended the wait.
        QVERIFY(line.receive_available(0ms, 50ms).starts_with(
            send ? R"({"category":"CAN","case":"set")" : R"({"category":"CAN","case":"get")"));
    }
};

QTEST_GUILESS_MAIN(DimmingSessionTest)
#include "dimming_session_test.moc"
