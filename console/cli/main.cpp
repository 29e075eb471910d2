#include "console/cli/run_command_line.hpp"

#include <csignal>

int main(int argc, char** argv)
{
#ifdef SIGXFSZ
    // A file-size limit fails the write that reaches it (EFBIG), which is reported with its
    // file, instead of ending the program in the middle of a command.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    return vistrel::run_command_line(argc, argv);
}
