/*
 * Chooses between running vistrel natively and running vistrel.exe under Wine, and adapts
 * arguments, ports and output to that choice. current_e2e_platform parses VISTREL_E2E_PLATFORM
 * once into a function-local static, and runs_on_windows, built on it, steers every other function
 * here. On Windows, run_on_platform hands the run to the shared wine_session and converts both
 * output streams from text mode, and port_of maps a pseudo-terminal to a COM port through the same
 * session. A gtest environment registered during static initialisation skips the whole Windows run
 * when no program path is set.
 */
#include "tests/support/e2e_platform.hpp"

#include "tests/support/ser2net_export.hpp"

#include "tests/support/wine_session.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace vistrel::test_support {
namespace {

// An unset variable gives an empty string, so callers treat unset and set-but-empty alike.
std::string environment_value(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Checked on each Windows run, so a path naming no file fails that test with the path in its
// message.
std::string windows_program()
{
    const std::string exe = environment_value("VISTREL_WINDOWS_EXE");
    if (exe.empty()) {
        throw std::runtime_error("VISTREL_WINDOWS_EXE is not set");
    }
    if (!std::filesystem::is_regular_file(exe)) {
        throw std::runtime_error("VISTREL_WINDOWS_EXE names no file: " + exe);
    }
    return exe;
}

// Skips every test of a Windows run that has no program to run, before any of them starts.
class windows_program_check : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Only an empty variable skips the run; a path naming no file is left to windows_program,
        // which throws inside each test.
        if (runs_on_windows() && environment_value("VISTREL_WINDOWS_EXE").empty()) {
            // The marker of a skipped test, which ctest looks for: this run has no test of its
            // own to mark.
            std::cout << "[  SKIPPED ] VISTREL_WINDOWS_EXE is not set" << std::endl;
            GTEST_SKIP() << "VISTREL_WINDOWS_EXE is not set: build the windows preset and set it "
                            "to the path of vistrel.exe to run these tests under Wine";
        }
    }
};

// Registration runs during static initialisation of this file, so the check is in place before the
// tests start; gtest takes ownership of the environment object.
[[maybe_unused]] const ::testing::Environment* const registered_check =
    ::testing::AddGlobalTestEnvironment(new windows_program_check);

}  // namespace

e2e_platform current_e2e_platform()
{
    // The lambda runs once; an invalid value throws, and because the static is then left
    // uninitialised, every later call parses and throws again.
    static const e2e_platform platform = [] {
        const std::string name = environment_value("VISTREL_E2E_PLATFORM");
        if (name.empty() || name == "native") {
            return e2e_platform::native;
        }
        if (name == "windows") {
            return e2e_platform::windows;
        }
        throw std::runtime_error("VISTREL_E2E_PLATFORM must be \"native\" or \"windows\", not \"" + name + "\"");
    }();
    return platform;
}

process_result run_on_platform(const std::string& native_program, const std::vector<std::string>& arguments,
                               process_options options)
{
    if (!runs_on_windows()) {
        return run_process(native_program, arguments, options);
    }
    if (options.argv0) {
        throw std::logic_error(
            "a Windows program under Wine is named by its file; copy it "
            "instead of setting argv[0]");
    }
    // Both streams pass through from_text_mode, so tests compare them with the same expected texts
    // as native runs.
    process_result result = wine_session::get().run(windows_program(), arguments, options);
    result.standard_output = from_text_mode(result.standard_output);
    result.standard_error = from_text_mode(result.standard_error);
    return result;
}

std::string port_of(const sim_process& sim)
{
    // A URL reaches ser2net on the loopback address from both platforms.
    if (current_port_route() != port_route::direct) {
        return sim.routed_port();
    }
    return port_of(sim.port());
}

std::string port_of(const std::string& device)
{
    // Natively the slave path is used as it is.
    return runs_on_windows() ? wine_session::get().com_port_for(device) : device;
}

std::optional<std::string> words_the_platform_cannot_pass(const std::vector<std::string>& words)
{
    if (!runs_on_windows()) {
        return std::nullopt;
    }
    constexpr std::size_t command_line_limit = 32767;
    std::size_t length = 0;
    for (const auto& word : words) {
        for (const char c : word) {
            const auto byte = static_cast<unsigned char>(c);
            // The first byte outside ASCII or line end rejects the whole list, before the length
            // is checked.
            if (byte >= 0x80) {
                return "a Windows command line carries its words in the ANSI code page, which "
                       "changes bytes outside ASCII";
            }
            if (c == '\n' || c == '\r') {
                return "Wine drops line ends from the words of a command line";
            }
        }
        // Three words of 10 bytes count as 39 characters.
        length += word.size() + 3;  // a blank and a pair of quotes
    }
    if (length > command_line_limit) {
        return "a Windows command line holds at most 32767 characters";
    }
    return std::nullopt;
}

std::string from_text_mode(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // "a\r\nb\n" becomes "a\nb<LF without CR>"; a lone CR, or a CR as the last byte, is copied
        // unchanged.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            text += '\n';
            ++i;
        } else if (bytes[i] == '\n') {
            text += "<LF without CR>";
        } else {
            text += bytes[i];
        }
    }
    return text;
}

}  // namespace vistrel::test_support
