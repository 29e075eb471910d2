// Windows: ClearCommError tells what the driver still holds; PurgeComm aborts the pending write
// and drops the rest, after which the close has nothing to wait for. Only then: a port whose
// bytes have all gone on keeps them, and a purge of a virtual port (Wine's COM port on a
// pseudo-terminal, for one) would drop what the other side has not read yet. Winsock tells
// nothing of what a connection's other side has not taken.
#include "console/link/port_output.hpp"

#include <windows.h>

namespace vistrel {

bool output_waiting(port_handle handle)
{
    DWORD errors = 0;
    COMSTAT status{};
    return ClearCommError(handle, &errors, &status) != 0 && status.cbOutQue > 0;
}

bool connection_output_waiting(boost::asio::ip::tcp::socket::native_handle_type)
{
    return false;
}

void close_dropping_output(port_handle handle, const std::function<void()>& close)
{
    if (output_waiting(handle)) {
        PurgeComm(handle, PURGE_TXABORT | PURGE_TXCLEAR);
    }
    close();
}

}  // namespace vistrel
