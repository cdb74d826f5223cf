// The binary protocol of the fingerprint time clocks (port 4370, TCP or UDP):
// every packet starts with an 8-byte header (command, checksum, session id,
// reply id, each a little-endian 16-bit word) and its payload; over TCP each
// packet is framed by the magic 50 50 82 7D and the packet length (32-bit).
// Shared by the service's client and the device simulator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvora::people::clock {

enum Command : std::uint16_t {
    kConnect = 1000,
    kExit = 1001,
    kAuth = 1102,
    kPrepareData = 1500,
    kData = 1501,
    kFreeData = 1502,
    kPrepareBuffer = 1503,
    kReadBuffer = 1504,
    kUserRead = 9,
    kAttLogRead = 13,
    kOptionsRead = 11,
    kFreeSizes = 50,
    kAckOk = 2000,
    kAckError = 2001,
    kAckData = 2002,
    kAckUnauth = 2005,
};

constexpr std::uint8_t kTcpMagic[4] = {0x50, 0x50, 0x82, 0x7d};
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTcpPrefixSize = 8;
// The largest packet either side accepts.
constexpr std::size_t kMaxPacket = 1 << 20;
// Record sizes of the current firmware.
constexpr std::size_t kUserRecord = 72;
constexpr std::size_t kAttRecord = 40;

struct Packet {
    std::uint16_t command = 0;
    std::uint16_t session = 0;
    std::uint16_t reply = 0;
    std::string payload;
};

std::uint16_t checksum(std::string_view packet);
// Header + payload, checksum filled in.
std::string encode(const Packet& packet);
// Header + payload -> packet; none when shorter than a header or the
// checksum does not match.
std::optional<Packet> decode(std::string_view bytes);
// The TCP frame of an encoded packet.
std::string tcp_frame(std::string_view encoded);

// The 4-byte key CMD_AUTH carries: the communication password scrambled with
// the session id.
std::string comm_key(std::uint32_t password, std::uint16_t session, std::uint8_t ticks = 50);

// The clock's local wall time packed in 32 bits, and back.
struct WallTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
std::uint32_t encode_time(const WallTime& t);
WallTime decode_time(std::uint32_t value);

void put16(std::string& out, std::uint16_t v);
void put32(std::string& out, std::uint32_t v);
std::uint16_t get16(std::string_view in, std::size_t at);
std::uint32_t get32(std::string_view in, std::size_t at);

}  // namespace talvora::people::clock
