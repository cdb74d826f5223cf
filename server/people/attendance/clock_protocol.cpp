/*
 * Builds and takes apart clock packets in memory, with no input or output of its own. encode
 * writes header and payload with the put helpers and fills in the checksum, and tcp_frame wraps
 * its result for a stream; decode takes an unframed packet and undoes encode. comm_key and the
 * time functions produce or read values that travel inside payloads.
 */
#include "people/attendance/clock_protocol.hpp"

namespace talvora::people::clock {

void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Reads in[at] and in[at + 1] unchecked, so the caller makes sure of the length first. The casts
// to unsigned keep a byte such as 0x90 from sign-extending over the other one.
std::uint16_t get16(std::string_view in, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(in[at]) |
                                      (static_cast<std::uint8_t>(in[at + 1]) << 8));
}

std::uint32_t get32(std::string_view in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(in[at + i]);
    return v;
}

// The one's complement of the 16-bit word sum, carries folded back in.
std::uint16_t checksum(std::string_view packet) {
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < packet.size(); i += 2) {
        sum += get16(packet, i);
        // Subtracting 0xffff drops the carry and adds it back as 1: 0xffff + 2 = 0x10001 becomes
        // 2.
        if (sum > 0xffff) sum -= 0xffff;
    }
    if (i < packet.size()) sum += static_cast<std::uint8_t>(packet[i]);
    while (sum > 0xffff) sum -= 0xffff;
    return static_cast<std::uint16_t>(~sum & 0xffff);
}

std::string encode(const Packet& p) {
    std::string out;
    out.reserve(kHeaderSize + p.payload.size());
    put16(out, p.command);
    put16(out, 0);
    put16(out, p.session);
    put16(out, p.reply);
    out += p.payload;
    // Summed while the checksum field is still zero; decode clears the same two bytes before it
    // compares.
    const std::uint16_t sum = checksum(out);
    out[2] = static_cast<char>(sum & 0xff);
    out[3] = static_cast<char>(sum >> 8);
    return out;
}

std::optional<Packet> decode(std::string_view bytes) {
    if (bytes.size() < kHeaderSize) return std::nullopt;
    std::string copy(bytes);
    const std::uint16_t sent = get16(copy, 2);
    copy[2] = copy[3] = 0;
    if (checksum(copy) != sent) return std::nullopt;
    Packet p;
    p.command = get16(bytes, 0);
    p.session = get16(bytes, 4);
    p.reply = get16(bytes, 6);
    p.payload.assign(bytes.substr(kHeaderSize));
    return p;
}

std::string tcp_frame(std::string_view encoded) {
    std::string out(reinterpret_cast<const char*>(kTcpMagic), 4);
    // The length leaves out the 8 prefix bytes: a packet without payload gives 8 here and 16 bytes
    // on the wire.
    put32(out, static_cast<std::uint32_t>(encoded.size()));
    out += encoded;
    return out;
}

std::string comm_key(std::uint32_t password, std::uint16_t session, std::uint8_t ticks) {
    // The password's 32 bits reversed, plus the session id.
    std::uint32_t k = 0;
    for (int i = 0; i < 32; ++i) k = (k << 1) | ((password >> i) & 1u);
    k += session;
    std::uint8_t b[4] = {static_cast<std::uint8_t>(k & 0xff), static_cast<std::uint8_t>((k >> 8) & 0xff),
                         static_cast<std::uint8_t>((k >> 16) & 0xff), static_cast<std::uint8_t>(k >> 24)};
    b[0] ^= 'Z';
    b[1] ^= 'K';
    b[2] ^= 'S';
    b[3] ^= 'O';
    // The two 16-bit halves swap places.
    const std::uint8_t s[4] = {b[2], b[3], b[0], b[1]};
    std::string out(4, '\0');
    out[0] = static_cast<char>(s[0] ^ ticks);
    out[1] = static_cast<char>(s[1] ^ ticks);
    // The ticks travel as they are in the third byte, in place of s[2].
    out[2] = static_cast<char>(ticks);
    out[3] = static_cast<char>(s[3] ^ ticks);
    return out;
}

std::uint32_t encode_time(const WallTime& t) {
    // Every month takes 31 slots and every year 372, so this is not a calendar day number.
    // 2027-01-04 gives 27 * 372 + 0 + 3 = 10047.
    const std::uint32_t days = static_cast<std::uint32_t>(((t.year % 100) * 12 * 31) + ((t.month - 1) * 31) + t.day - 1);
    return days * 86400u + static_cast<std::uint32_t>((t.hour * 60 + t.minute) * 60 + t.second);
}

WallTime decode_time(std::uint32_t v) {
    WallTime t;
    t.second = static_cast<int>(v % 60);
    v /= 60;
    t.minute = static_cast<int>(v % 60);
    v /= 60;
    t.hour = static_cast<int>(v % 24);
    v /= 24;
    t.day = static_cast<int>(v % 31) + 1;
    v /= 31;
    t.month = static_cast<int>(v % 12) + 1;
    v /= 12;
    t.year = static_cast<int>(v) + 2000;
    return t;
}

}  // namespace talvora::people::clock
