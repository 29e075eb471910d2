#include "console/cli/run_command_line.hpp"

#include "console/cli/command_plan.hpp"
#include "console/cli/help_texts.hpp"
#include "console/cli/registry.hpp"
#include "console/cli/system_commands.hpp"
#include "console/link/device_failure.hpp"

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string_view>

namespace vistrel {
namespace {

constexpr std::string_view no_word = "<empty>";

// Matches the whole command line against the registry, queuing what it does, and runs the
// queue only when every word matched.
int walk_command_line(int argc, arg_vector args)
{
    const arg_cursor program = -argc;
    arg_cursor cursor = argc > 0 ? 1 - argc : 0;

    while (match_option(global_options, cursor, args)) {
    }
    if (cursor == 0) {
        if (devices_listed) {
            run_planned_steps();
            return 0;
        }
        print_usage(std::cerr, program, 0, args);
        return 1;
    }

    const auto group = command_groups.find(std::string_view(args[cursor]));
    if (group == command_groups.end()) {
        print_usage(std::cerr, program, cursor, args);
        return 1;
    }
    const std::string& group_name = group->first;
    const option_map& level = *group->second;
    ++cursor;
    if (cursor == 0 && level.help_if_empty) {
        run_planned_steps();
        print_option_help(std::cerr, group_name, level, no_word);
        return 0;
    }

    try {
        while (match_option(level, cursor, args)) {
        }
    } catch (const unrecognised_word&) {
        print_option_help(std::cerr, group_name, level, cursor != 0 ? std::string_view(args[cursor]) : no_word);
        return 1;
    }
    if (cursor != 0) {
        print_option_help(std::cerr, group_name, level, args[cursor]);
        return 1;
    }
    run_planned_steps();
    return 0;
}

// Results that could not be written (a full disk, a closed descriptor) are lost; the run
// has failed then, whatever the command did.
bool results_written()
{
    std::cout.flush();
    return !std::cout.fail() && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

int run_commands(int argc, char** argv)
{
    // Whatever ends the run, nothing queued outlives it.
    struct plan_guard {
        ~plan_guard() { discard_planned_steps(); }
    } const guard;
    try {
        return walk_command_line(argc, argv + (argc > 0 ? argc : 0));
    } catch (const failure_reported&) {
        return 1;  // the failure was printed where it happened
    } catch (const device_failure& failure) {
        std::cerr << failure.what() << std::endl;
        return 1;
    } catch (const std::runtime_error& error) {
        std::cerr << "std::runtime_error - " << error.what() << std::endl;
        return 1;
    } catch (...) {
        return 1;
    }
}

}  // namespace

int run_command_line(int argc, char** argv)
{
    devices_listed = false;
    const int status = run_commands(argc, argv);
    if (!results_written()) {
        std::cerr << "Cannot write standard output." << std::endl;
        return 1;
    }
    return status;
}

}  // namespace vistrel
