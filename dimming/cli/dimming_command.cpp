/*
 * Runs one command of vistrel-dimming from its words and returns its exit status. Usage and help
 * answer before any port is touched. Set and preset build their settings first, so a refused
 * setting fails without opening a port. Listing the ports prints one name per line. Any other
 * command chooses a port and then either sends the settings or reads the values. An Outcome holds
 * either the output or one failure line: a failure goes to the error stream with status 1, and so
 * does output that cannot be written.
 */
#include "dimming/cli/dimming_command.h"

#include "dimming/cli/command_line.h"
#include "dimming/cli/console_streams.h"
#include "dimming/cli/dimming_exchanges.h"
#include "dimming/cli/dimming_session.h"
#include "dimming/cli/environment_ports.h"
#include "dimming/cli/presets.h"
#include "dimming/cli/signal_settings.h"
#include "dimming/cli/usage.h"
#include "dimming/cli/value_text.h"
#include "dimming/engine/texts.h"

namespace {

// The result of a command: what goes to standard output, or the one line of its failure.
struct Outcome
{
    QByteArray output;
    QString failure;
};

Outcome failed(const QString &line)
{
    return {QByteArray(), line};
}

// Prints each value as a name=text line, in the order of dimmingSignals. A signal missing from the
// values prints no line.
Outcome outcomeOf(const DimmingOutcome &result)
{
    if (result.failure != DimmingOutcome::NoFailure)
        return failed(result.line);
    QByteArray output;
    for (Signal signal : dimmingSignals) {
        const auto text = result.values.find(signal);
        if (text != result.values.end())
            output += (signalName(signal) + QLatin1Char('=') + text->second + QLatin1Char('\n')).toUtf8();
    }
    return {output, QString()};
}

Outcome run(const CommandLine &line)
{
    switch (line.action) {
    case CommandLine::Usage:
        // Usage is reported as a failure, so it exits with 1; help is output and exits with 0.
        return failed(usageLine);
    case CommandLine::Help:
        return {helpText.toUtf8(), QString()};
    default:
        break;
    }

    std::optional<SignalSettings> settings;
    if (line.action == CommandLine::Set) {
        SettingsReading reading = readSettings(line.arguments);
        if (!reading.refusal.isEmpty())
            return failed(reading.refusal);
        settings = std::move(reading.settings);
    } else if (line.action == CommandLine::Preset) {
        settings = presetSettings(line.arguments.front());
    }

    // Ports taken from the environment are applied before the session is built, and before any
    // listing.
    usePortsFromEnvironment();
    DimmingSession session;
    if (line.action == CommandLine::ListPorts) {
        QByteArray output;
        for (const QString &port : session.listPorts())
            output += (port + QLatin1Char('\n')).toUtf8();
        return {output, QString()};
    }
    if (line.port)
        useOnlyPort(*line.port);
    session.choosePort(line.port);
    if (settings)
        return outcomeOf(sendValues(session, *settings));
    // A get stores the start settings before it reads. A set stores its own settings inside
    // sendValues.
    session.store(startSettings());
    return outcomeOf(readValues(session));
}

}  // namespace

int runDimmingCommand(const QStringList &words)
{
    const Outcome outcome = run(readCommandLine(words));
    if (!outcome.failure.isEmpty()) {
        writeErrorLine(outcome.failure);
        return 1;
    }
    // Output is written only once the whole command has succeeded, so a failure prints nothing to
    // standard output.
    if (!writeOutput(outcome.output)) {
        writeErrorLine(QStringLiteral("Cannot write standard output."));
        return 1;
    }
    return 0;
}
