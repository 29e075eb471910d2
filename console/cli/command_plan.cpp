/*
 * Queues closures with a copy of the command settings current when each was queued, and runs them
 * later in queue order. A single static vector holds the queue between plan_step and
 * run_planned_steps or discard_planned_steps. While a step runs, context_for_step points
 * current_command_context at that step's copied settings.
 */
#include "console/cli/command_plan.hpp"

#include "console/cli/command_context.hpp"

#include <utility>
#include <vector>

namespace vistrel {
namespace {

struct planned_step {
    command_context context;
    std::function<void()> run;
};

std::vector<planned_step>& planned_steps()
{
    static std::vector<planned_step> steps;
    return steps;
}

// Makes the step's context current while it runs, and the one before it again afterwards.
class context_for_step {
public:
    explicit context_for_step(command_context& context) : previous_(current_command_context)
    {
        current_command_context = &context;
    }
    context_for_step(const context_for_step&) = delete;
    context_for_step& operator=(const context_for_step&) = delete;
    ~context_for_step() { current_command_context = previous_; }

private:
    command_context* previous_;
};

}  // namespace

void plan_step(std::function<void()> step)
{
    planned_steps().push_back({command_settings(), std::move(step)});
}

void run_planned_steps()
{
    // The queue is emptied before any step runs. A step that plans new steps fills a fresh queue
    // that this pass does not run, and a throwing step leaves nothing queued.
    std::vector<planned_step> steps = std::exchange(planned_steps(), {});
    for (planned_step& step : steps) {
        // The step's copy is current only within this iteration. The previous pointer comes back
        // even when run() throws.
        const context_for_step scope(step.context);
        step.run();
    }
}

void discard_planned_steps()
{
    planned_steps().clear();
}

}  // namespace vistrel
