// The time-clock client against the simulator over TCP and UDP: users and
// the log come through whole, the password is checked, and a broken or
// silent clock ends in its own error within the timeout.
#include <gtest/gtest.h>

#include <chrono>

#include "clock_simulator.hpp"
#include "people/attendance/clock_protocol.hpp"
#include "people/attendance/device_client.hpp"

namespace talvora::test {
namespace {

using namespace people::clock;
using Kind = DeviceError::Kind;
using namespace std::chrono_literals;

// Exercises the packet encoding by itself, then the device client against simulator processes on
// the loopback address. Most client checks run once per transport with the same expectations, so
// TCP and UDP have to behave alike. clock_data() supplies a predictable log, and failure() turns a
// connection that should fail into the kind of error it ended with.
nlohmann::json clock_data(int punches = 3) {
    nlohmann::json log = nlohmann::json::array();
    // Even entries belong to user 1 and odd ones to user 2. Days run from 01 to 09 and minutes
    // from 10 to 59, which keeps both at two digits. Entry 0 is 2027-01-01T08:10:05. The pattern
    // repeats after 450 entries, so a long log holds identical punches.
    for (int i = 0; i < punches; ++i)
        log.push_back({{"userId", i % 2 ? "2" : "1"},
                       {"time", "2027-01-0" + std::to_string(1 + i % 9) + "T08:" + std::to_string(10 + i % 50) + ":05"}});
    return {{"serial", "SIM0042"},
            {"users", {{{"userId", "1"}, {"name", "Sam Staff"}}, {{"userId", "2"}, {"name", "Jo Other"}}}},
            {"punches", log}};
}

const std::vector<std::pair<const char*, Transport>> kTransports = {{"tcp", Transport::tcp}, {"udp", Transport::udp}};

// With read_log false the error has to come from connecting alone; otherwise it may also come from
// reading the log, which is where a truncating clock fails.
DeviceError::Kind failure(const Endpoint& at, std::optional<std::uint32_t> password, bool read_log = true,
                          std::chrono::milliseconds timeout = 1500ms) {
    try {
        auto c = connect_device(at, password, timeout);
        if (read_log) c->attendance();
    } catch (const DeviceError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no error";
    // Only gives the function a value to return; the test has already been marked as failed.
    return Kind::refused;
}

TEST(ClockProtocol, PacketsTimesAndKeysRoundTrip) {
    const std::string bytes = encode({kAckOk, 0x1234, 7, std::string("abc", 3)});
    auto back = decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->command, kAckOk);
    EXPECT_EQ(back->session, 0x1234);
    EXPECT_EQ(back->reply, 7);
    EXPECT_EQ(back->payload, "abc");
    // One flipped bit must make decode refuse the packet, and so must a packet cut to 7 bytes.
    std::string damaged = bytes;
    damaged[9] ^= 1;
    EXPECT_FALSE(decode(damaged));
    EXPECT_FALSE(decode(bytes.substr(0, 7)));
    // The last month and day with near-maximal hour, minute and second, where a field packed too
    // tightly would spill into its neighbour.
    const WallTime t{2027, 12, 31, 23, 59, 58};
    const WallTime u = decode_time(encode_time(t));
    EXPECT_EQ(std::tie(u.year, u.month, u.day, u.hour, u.minute, u.second), std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second));
    // The key has to depend on both arguments, so each line changes just one of them.
    EXPECT_NE(comm_key(1234, 0x0100), comm_key(1234, 0x0200));
    EXPECT_NE(comm_key(1234, 1), comm_key(1235, 1));
    // 4294967295 is the largest 32-bit unsigned value and the next number no longer fits. Empty
    // text, a sign or a letter gives no password at all, not zero.
    for (const auto& [text, ok] : std::vector<std::pair<std::string, bool>>{
             {"0", true}, {"4294967295", true}, {"4294967296", false}, {"12a", false}, {"", false}, {"-1", false}})
        EXPECT_EQ(parse_comm_password(text).has_value(), ok) << text;
}

TEST(ClockClient, ReadsUsersAndTheWholeLogWithThePassword) {
    // Enough punches that the log takes several UDP chunks.
    ClockSimulator sim(clock_data(1200), {"--password", "1234"});
    // One simulator serves both transports on the same port number.
    for (const auto& [name, transport] : kTransports) {
        SCOPED_TRACE(name);
        auto c = connect_device({"127.0.0.1", sim.port(), transport}, 1234, 2000ms);
        const auto info = c->info();
        EXPECT_EQ(info.serial, "SIM0042");
        EXPECT_EQ(info.users, 2);
        EXPECT_EQ(info.records, 1200);
        const auto users = c->users();
        ASSERT_EQ(users.size(), 2u);
        EXPECT_EQ(users[1].user_id, "2");
        EXPECT_EQ(users[1].name, "Jo Other");
        const auto log = c->attendance();
        // All 1200 must arrive, including the repeated punches: the client passes duplicates on
        // and leaves sorting them out to its caller.
        ASSERT_EQ(log.size(), 1200u);
        EXPECT_EQ(log[0].user_id, "1");
        EXPECT_EQ(log[0].time.year, 2027);
        EXPECT_EQ(log[0].time.day, 1);
        EXPECT_EQ(log[0].time.minute, 10);
        EXPECT_EQ(log[0].time.second, 5);
        // Index 1199 is odd, hence user 2; together with entry 0 this shows that the order
        // survived the transfer.
        EXPECT_EQ(log[1199].user_id, "2");
        c->disconnect();
    }
}

TEST(ClockClient, RefusalsAndFaultsEndInTheirOwnError) {
    ClockSimulator locked(clock_data(), {"--password", "1234"});
    ClockSimulator truncating(clock_data(), {"--truncate"});
    ClockSimulator silent(clock_data(), {"--silent"});
    // Chosen after the three simulators have taken their ports, so none of them can end up on it.
    const int nothing = closed_port();
    for (const auto& [name, transport] : kTransports) {
        SCOPED_TRACE(name);
        // A wrong password and a missing one end in the same kind of error.
        EXPECT_EQ(failure({"127.0.0.1", locked.port(), transport}, 4321), Kind::password);
        EXPECT_EQ(failure({"127.0.0.1", locked.port(), transport}, std::nullopt), Kind::password);
        EXPECT_EQ(failure({"127.0.0.1", truncating.port(), transport}, std::nullopt), Kind::truncated);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(failure({"127.0.0.1", silent.port(), transport}, std::nullopt, false, 300ms), Kind::timeout);
        // One wait, not a hang.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    }
    // A host name is looked up too.
    EXPECT_EQ(connect_device({"localhost", locked.port(), Transport::tcp}, 1234, 1500ms)->users().size(), 2u);
    EXPECT_EQ(failure({"127.0.0.1", nothing, Transport::tcp}, std::nullopt), Kind::unreachable);
    // The kind was checked just above; this second attempt looks at the text, which must carry the
    // system's own reason.
    try {
        connect_device({"127.0.0.1", nothing, Transport::tcp}, std::nullopt, 1500ms);
    } catch (const DeviceError& e) {
        EXPECT_NE(std::string(e.what()).find("(Connection refused)"), std::string::npos) << e.what();
    }
    // Over UDP a closed port answers with an ICMP refusal, or nothing at all.
    const Kind udp = failure({"127.0.0.1", nothing, Transport::udp}, std::nullopt, false, 300ms);
    EXPECT_TRUE(udp == Kind::unreachable || udp == Kind::timeout);
}

}  // namespace
}  // namespace talvora::test
