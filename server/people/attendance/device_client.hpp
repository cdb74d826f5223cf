// A client of a fingerprint time clock over its binary protocol (TCP or UDP,
// port 4370 by default): connect, authenticate with the communication
// password, read the enrolled users and the attendance log, disconnect.
// Every wait is bounded by the timeout, so a silent or slow clock costs at
// most a few timeouts and never blocks a request thread for long.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "people/attendance/clock_protocol.hpp"

namespace talvora::people::clock {

enum class Transport { tcp, udp };

struct Endpoint {
    std::string host;
    int port = 4370;
    Transport transport = Transport::tcp;
};

struct DeviceUser {
    std::string user_id;
    std::string name;
};

struct Punch {
    std::string user_id;
    WallTime time;  // the clock's own local time
};

struct DeviceInfo {
    std::string serial;
    std::optional<std::int64_t> users, records;
};

class DeviceError : public std::runtime_error {
public:
    enum class Kind { unreachable, password, malformed, truncated, timeout, refused };
    DeviceError(Kind kind, std::string message) : std::runtime_error(std::move(message)), kind_(kind) {}
    Kind kind() const noexcept { return kind_; }

private:
    Kind kind_;
};

class DeviceClient {
public:
    virtual ~DeviceClient() = default;
    virtual DeviceInfo info() = 0;
    virtual std::vector<DeviceUser> users() = 0;
    virtual std::vector<Punch> attendance() = 0;
    // Ends the session; also done by the destructor.
    virtual void disconnect() = 0;
};

// Connects and authenticates; throws DeviceError. `password` none when the
// clock has no communication password.
std::unique_ptr<DeviceClient> connect_device(const Endpoint& endpoint, std::optional<std::uint32_t> password,
                                             std::chrono::milliseconds timeout);

// "1234" -> 1234; none unless 1 to 10 digits within 32 bits.
std::optional<std::uint32_t> parse_comm_password(std::string_view text);

}  // namespace talvora::people::clock
