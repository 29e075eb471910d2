// Starts or stops the Wine server that the Windows runs of the end-to-end tests share: the
// CTest fixtures wine.session.start and wine.session.stop.
//   wine_session_control start   creates the prefix $WINEPREFIX when needed, starts a
//                                persistent server and its services
//   wine_session_control stop    stops that server
// Nothing is done when VISTREL_WINDOWS_EXE is not set: the Windows runs are skipped then, and
// so is this (exit status 77).
#include "tests/support/wine_session.hpp"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string_view>

int main(int argc, char** argv)
{
    using vistrel::test_support::wine_session;
    const std::string_view command = argc == 2 ? argv[1] : "";
    if (command != "start" && command != "stop") {
        std::cerr << "usage: wine_session_control start|stop\n";
        return 2;
    }
    if (std::getenv("VISTREL_WINDOWS_EXE") == nullptr) {
        std::cout << "wine_session_control: VISTREL_WINDOWS_EXE is not set; the Windows runs are skipped\n";
        return 77;
    }
    try {
        if (command == "start") {
            const wine_session& session = wine_session::get();
            std::cout << "wine_session_control: Wine server running for " << session.prefix() << "\n";
        } else {
            wine_session::found().stop_server();
            std::cout << "wine_session_control: Wine server stopped\n";
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "wine_session_control: " << error.what() << "\n";
        return 1;
    }
}
