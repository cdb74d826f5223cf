// The outbound client against a local stand-in: headers both ways, retries
// after 429, the answer cap, malformed replies, refused internal addresses.
#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>

#include "core/app/outbound.hpp"
#include "core/session/sealed.hpp"
#include "stub_server.hpp"

namespace talvora {
namespace {

namespace out = app::outbound;
using test::StubReply;
using test::StubRequest;
using test::StubServer;

// One round trip covers both directions: the stub echoes a request header in its answer and
// records what reached it, so the first checks read the answer and the later ones read that
// record.
TEST(UnitOutbound, SendsHeadersBodyAndAuthAndReadsTheAnswer) {
    StubServer stub([](const StubRequest& r) {
        StubReply reply = StubReply::json(R"({"seen":")" + r.header("x-token") + R"("})", 201);
        reply.headers.emplace_back("Link", "<next>; rel=\"next\"");
        return reply;
    });
    out::Request request;
    request.method = "POST";
    // Unencoded, the ampersand would end the value early and q would arrive as "a b".
    request.url = stub.base_url() + "/items?q=" + out::encode("a b&c");
    request.headers = {{"X-Token", "t1"}, {"Content-Type", "application/json"}};
    request.body = std::string(4000, 'x');  // over the size where a client would wait for 100 Continue
    request.basic_auth = std::make_pair("key", "secret");
    const auto start = std::chrono::steady_clock::now();
    const auto answer = out::send(request);
    // The bound stays under the one second that a client such as libcurl waits by default for 100
    // Continue, so such a pause fails the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(answer.status, 201);
    EXPECT_EQ(answer.json()["seen"], "t1");
    // Sent as "Link" and looked up as "LINK": header names match whatever their case.
    EXPECT_EQ(answer.header("LINK").value_or(""), "<next>; rel=\"next\"");
    const auto got = stub.received().at(0);
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.query.at("q"), "a b&c");
    EXPECT_EQ(got.body.size(), 4000u);
    EXPECT_EQ(got.header("authorization"), "Basic a2V5OnNlY3JldA==");
}

TEST(UnitOutbound, RetriesAfterTooManyRequestsForAsLongAsAsked) {
    // Declared before the stub, whose handler holds it by reference, so that it outlives the
    // handler.
    int calls = 0;
    StubServer stub([&calls](const StubRequest&) {
        if (++calls == 1) {
            StubReply busy = StubReply::json(R"({"errors":"slow down"})", 429);
            busy.headers.emplace_back("Retry-After", "1");
            return busy;
        }
        return StubReply::json(R"({"ok":true})");
    });
    out::Request request;
    request.url = stub.base_url() + "/x";
    const auto start = std::chrono::steady_clock::now();
    const auto answer = out::send_with_retry(request);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(stub.count(), 2u);
    // Slightly under the second asked for, which leaves room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(950));

    // A wait longer than the caller allows comes back as the 429 itself.
    stub.set_handler([](const StubRequest&) {
        StubReply busy = StubReply::json("{}", 429);
        busy.headers.emplace_back("Retry-After", "120");
        return busy;
    });
    EXPECT_EQ(out::send_with_retry(request, 3, std::chrono::seconds(5)).status, 429);
}

TEST(UnitOutbound, RefusesWhatCannotBeTrusted) {
    StubServer stub([](const StubRequest& r) {
        // 4098 bytes against a cap of 1024. Leading spaces are valid JSON, so only the size can
        // cause the error.
        if (r.path == "/big") return StubReply::json(std::string(4096, ' ') + "{}");
        return StubReply::json("<html>not json</html>");
    });
    out::Request request;
    request.url = stub.base_url() + "/big";
    request.max_answer = 1024;
    EXPECT_THROW(out::send(request), out::Error);

    request.url = stub.base_url() + "/html";
    request.max_answer = 1 << 20;
    // A malformed body does not fail the send: the text is parsed, and the error thrown, only when
    // json() is called.
    const auto answer = out::send(request);
    EXPECT_THROW(answer.json(), out::Error);

    ::unsetenv("TALVORA_OUTBOUND_ALLOW_PRIVATE");
    // The variable lifts this refusal, so it has to be unset before the send.
    request.public_only = true;
    try {
        out::send(request);
        ADD_FAILURE() << "a loopback address was reached";
    } catch (const out::Error& e) {
        // An oversized answer and bad JSON throw the same type, so the message has to tell this
        // refusal apart.
        EXPECT_NE(std::string(e.what()).find("not a public address"), std::string::npos) << e.what();
    }
    ::setenv("TALVORA_OUTBOUND_ALLOW_PRIVATE", "1", 1);
    // The same request, still public_only, now passes: the variable takes effect on a later send
    // within the same process.
    EXPECT_EQ(out::send(request).status, 200);
    ::unsetenv("TALVORA_OUTBOUND_ALLOW_PRIVATE");
}

TEST(UnitOutbound, InternalAddressesAndOrigins) {
    struct Case {
        const char* ip;
        bool internal;
    };
    // The private block runs from 172.16 to 172.31, so 172.32 falls just outside it. An IPv4
    // address mapped into IPv6 is judged as the IPv4 one, and text that is no address counts as
    // internal, so a parsing failure refuses.
    for (const auto& c : {Case{"127.0.0.1", true}, Case{"10.1.2.3", true}, Case{"172.16.0.1", true},
                          Case{"172.32.0.1", false}, Case{"192.168.1.1", true}, Case{"169.254.169.254", true},
                          Case{"100.64.0.1", true}, Case{"0.0.0.0", true}, Case{"8.8.8.8", false}, Case{"::1", true},
                          Case{"fd00::1", true}, Case{"fe80::1", true}, Case{"::ffff:127.0.0.1", true},
                          Case{"2606:4700::1111", false}, Case{"not-an-ip", true}})
        EXPECT_EQ(out::is_internal_address(c.ip), c.internal) << c.ip;
    // User info, path and query are dropped, while an explicit port stays.
    EXPECT_EQ(out::origin("https://user:pw@shop.example:8443/wp-json/x?y=1"), "https://shop.example:8443");
    EXPECT_EQ(out::form({{"a", "1 2"}, {"b", "x&y"}}), "a=1%202&b=x%26y");
}

TEST(UnitSealed, OpensOnlyUnderItsOwnLabelAndUnaltered) {
    // The clock reading in the name keeps runs from sharing a directory.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("talvora-sealed-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir);
    const std::string sealed = session::seal(dir, "store-credentials", "ck_123:cs_456");
    EXPECT_EQ(sealed.find("ck_123"), std::string::npos);
    EXPECT_NE(sealed, session::seal(dir, "store-credentials", "ck_123:cs_456"));  // a fresh nonce each time
    EXPECT_EQ(session::unseal(dir, "store-credentials", sealed).value_or(""), "ck_123:cs_456");
    // A wrong label gives an empty result, not an exception, just as altered or malformed input
    // does below.
    EXPECT_FALSE(session::unseal(dir, "sheet-tokens", sealed));
    std::string altered = sealed;
    // Picks a character that differs from the present one, so the text really changes even when it
    // already ends in '0'.
    altered.back() = altered.back() == '0' ? '1' : '0';
    EXPECT_FALSE(session::unseal(dir, "store-credentials", altered));
    EXPECT_FALSE(session::unseal(dir, "store-credentials", "zz"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace talvora
