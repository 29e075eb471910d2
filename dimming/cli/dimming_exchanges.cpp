/*
 * Turns the reports of one exchange into a DimmingOutcome. readValues runs a Get and keeps each
 * dimming signal's text, but any reported problem overrides them: only the first problem is
 * returned. Without a problem, the get still fails as no answer unless every dimming signal got a
 * text. sendValues stores the settings, runs a Set and fails at the first signal error,
 * communication error or Overdue. Value and Timeout reports let a set succeed.
 */
#include "dimming/cli/dimming_exchanges.h"

#include "dimming/cli/value_text.h"
#include "dimming/engine/texts.h"

#include <algorithm>
#include <optional>

namespace {

DimmingOutcome failed(DimmingOutcome::Failure kind, const QString &line, const QString &message = QString())
{
    DimmingOutcome outcome;
    outcome.failure = kind;
    outcome.line = line;
    outcome.message = message;
    return outcome;
}

// The dialog's text for a signal error, with the signal's name added.
DimmingOutcome signalRefused(const EngineReport &report)
{
    // For example, with a signal name the line reads msgUnknownSignalError, " - ", the device's
    // text, " Signal: ", then the name. Without a name the last part is left off.
    QString line = msgUnknownSignalError + QStringLiteral(" - ") + report.text;
    const QString name = signalName(report.signal);
    if (!name.isEmpty())
        line += QStringLiteral(" Signal: ") + name;
    return failed(DimmingOutcome::Refused, line, report.text);
}

DimmingOutcome invalidValue(Signal signal)
{
    return failed(DimmingOutcome::Unusable, msgInvalidValue + QStringLiteral(" Signal: ") + signalName(signal));
}

// The window's line for a communication error; a reply that never came, or came unusable, is
// no answer.
DimmingOutcome communicationFailed(WorkingEngine::ErrorCommunication error)
{
    // Only ReceiveFailed counts as no answer; every other communication error is a port failure.
    const auto kind = error == WorkingEngine::ReceiveFailed ? DimmingOutcome::NoAnswer : DimmingOutcome::PortFailure;
    return failed(kind, communicationMessage(error));
}

DimmingOutcome noAnswer()
{
    return failed(DimmingOutcome::NoAnswer, msgReceiveFailed);
}

bool isDimmingSignal(Signal signal)
{
    return std::find(dimmingSignals.begin(), dimmingSignals.end(), signal) != dimmingSignals.end();
}

}  // namespace

DimmingOutcome readValues(DimmingSession &session)
{
    std::map<Signal, QString> texts;
    std::optional<DimmingOutcome> failure;
    const QList<EngineReport> reports = session.exchange(RequestMode::Get);
    for (const EngineReport &report : reports) {
        std::optional<DimmingOutcome> problem;
        switch (report.kind) {
        case EngineReport::Value:
            // Values for signals outside dimmingSignals are dropped, not treated as failures.
            if (!isDimmingSignal(report.signal))
                break;  // the dialog has no control for it
            // When receivedValueText yields no text, the get fails as Unusable, even though the
            // engine sent a value.
            if (const auto text = receivedValueText(report.signal, report.raw, report.physical, report.text))
                texts[report.signal] = *text;
            else
                problem = invalidValue(report.signal);
            break;
        case EngineReport::SignalError:
            // In a get, SignalUnavailable is no failure: a dimming signal shows unavailableText,
            // and any other signal is ignored. Every other signal error is a refusal.
            if (report.signalError != WorkingEngine::SignalUnavailable)
                problem = signalRefused(report);
            else if (isDimmingSignal(report.signal))
                texts[report.signal] = unavailableText;
            break;
        case EngineReport::CommunicationError:
            problem = communicationFailed(report.communicationError);
            break;
        case EngineReport::Timeout:
        case EngineReport::Overdue:
            problem = noAnswer();
            break;
        }
        // Only the first problem is kept. Later reports are still read, but their problems are
        // dropped.
        if (!failure)
            failure = problem;
    }
    if (failure)
        return *failure;

    for (Signal signal : dimmingSignals) {
        // A signal that was neither given a value nor reported unavailable turns a clean exchange
        // into no answer.
        if (texts.find(signal) == texts.end())
            return noAnswer();  // the answer left the signal out
    }
    DimmingOutcome outcome;
    outcome.values = std::move(texts);
    return outcome;
}

DimmingOutcome sendValues(DimmingSession &session, const SignalSettings &settings)
{
    session.store(settings);
    const QList<EngineReport> reports = session.exchange(RequestMode::Set);
    for (const EngineReport &report : reports) {
        // Unlike a get, a set fails on any signal error, SignalUnavailable included.
        if (report.kind == EngineReport::SignalError)
            return signalRefused(report);
        if (report.kind == EngineReport::CommunicationError)
            return communicationFailed(report.communicationError);
        if (report.kind == EngineReport::Overdue)
            return noAnswer();
    }
    // No failure and no values: the set succeeded.
    return {};
}
