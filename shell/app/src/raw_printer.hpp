// Raw bytes to a receipt printer, without a shell: a network printer's raw
// port (TCP, usually 9100), a USB or serial device file, or a system print
// queue in raw mode ("lp -d <queue> -o raw", the bytes on its input).
#pragma once

#include <optional>
#include <string>

namespace talvora::shell {

struct PrintTarget {
    enum class Kind { network, device, queue } kind = Kind::network;
    std::string host;  // network
    int port = 9100;   // network
    std::string path;  // device: /dev/usb/lp*, /dev/lp*, /dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*
    std::string queue; // queue: letters, digits, "_", "-", "."
};

// The target a page named as {"kind": ..., ...}; the error text when it is not one.
struct TargetOrError {
    std::optional<PrintTarget> target;
    std::string error;
};
TargetOrError parse_target(const std::string& kind, const std::string& host, long port, const std::string& path,
                           const std::string& queue);

// Sends `bytes` to `target`; none on success, else a message for the cashier.
std::optional<std::string> send_raw(const PrintTarget& target, const std::string& bytes, int timeout_ms = 5000);

}  // namespace talvora::shell
