// Drives the engine as the dialog does, one step per call: lists the ports, chooses the port,
// stores the values to send, and runs one exchange, collecting what the engine reports.
#pragma once

#include "dimming/cli/engine_report.h"
#include "dimming/cli/signal_setting.h"
#include "dimming/engine/request_mode.h"
#include "dimming/engine/working_engine.h"

#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class DimmingSession : public QObject
{
    Q_OBJECT

public:
    // The engine waits as the windowed program's does; an exchange lasts at most that wait
    // and a margin.
    explicit DimmingSession(QObject *parent = nullptr);
    // The engine's wait for replies, and the bound of one exchange, however the engine ends it.
    DimmingSession(
        std::chrono::milliseconds replyWait, std::chrono::milliseconds exchangeBound, QObject *parent = nullptr);

    // The ports of connected devices, by the engine's USB identity search.
    QStringList listPorts();
    // The named port, or else the first listed one (none when none is listed), as the dialog
    // takes the first entry of its port box.
    void choosePort(const std::optional<QString> &port);
    // The named port alone: when it cannot be used, the exchange fails; no other is searched.
    void keepToPort(const QString &port);
    void store(const SignalSettings &settings);
    // Runs one exchange and returns, in order, what the engine reported until it ended. When
    // the engine has reported nothing by the bound, the exchange ends there with one Overdue.
    QList<EngineReport> exchange(RequestMode mode);

private slots:
    void informComPorts(QStringList portList);
    void informValue(Signal _signal, int raw, double physical, QString textual);
    void informError(WorkingEngine::ErrorCommunication error);
    void informError(Signal _signal, WorkingEngine::ErrorSignal error, QString message);
    void informTimeout();

private:
    void record(const EngineReport &report);
    void endExchange();

    WorkingEngine engine;
    std::chrono::milliseconds bound;
    QStringList ports;
    QList<EngineReport> reports;
    QEventLoop *loop = nullptr;  // the wait of the running exchange
    bool ending = false;  // the end of the running exchange is queued
};
