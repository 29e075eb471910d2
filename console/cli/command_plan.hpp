// What a command line does, gathered while its words are matched and run only once all of
// them matched: a command line runs entirely or not at all.
#pragma once

#include <functional>

namespace vistrel {

// Queues a step of the command line. It runs later with a copy of the command_context that is
// current now (its time-out, trace and the rest), made current for the step alone.
void plan_step(std::function<void()> step);

// Runs the queued steps in order and forgets them; the first step that throws ends the run.
void run_planned_steps();

// Forgets the queued steps without running them.
void discard_planned_steps();

// Thrown by a step once it has printed its failure: the program ends with exit status 1 and
// prints nothing more about it.
struct failure_reported {};

}  // namespace vistrel
