// The get and the set of the dimming signals as vistrel-dimming runs them on a session: the
// values as their texts, or the one line of the failure and what kind of failure it was.
#pragma once

#include "dimming/cli/dimming_session.h"
#include "dimming/cli/signal_setting.h"
#include "dimming/engine/signal.h"

#include <QString>

#include <map>

struct DimmingOutcome
{
    enum Failure {
        NoFailure,
        PortFailure,  // the port could not be opened or written
        NoAnswer,  // no usable answer within the engine's wait
        Refused,  // the device refused a signal: message holds its text
        Unusable,  // an answer that the dialog would not take
    };

    std::map<Signal, QString> values;  // a get's answer: every signal's text (value_text.h)
    Failure failure = NoFailure;
    QString line;  // the failure's line, as vistrel-dimming prints it
    QString message;  // the device's message of a refusal
};

// A get succeeds when every signal came with a value the dialog takes, or was reported
// unavailable, and nothing failed; the first failure reported is the one returned.
DimmingOutcome readValues(DimmingSession &session);

// A set succeeds when the device accepts it in silence (or answers with values); any error,
// also an unavailable signal, fails it, and so does an exchange that the engine never ended.
DimmingOutcome sendValues(DimmingSession &session, const SignalSettings &settings);
