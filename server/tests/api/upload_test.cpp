// Uploads over real HTTP: a good file is stored under a generated key and
// served back byte for byte; every refused upload leaves neither a file nor a
// row behind. Also the graceful stop on SIGTERM with a request in flight.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "harness.hpp"

namespace talvora {
namespace {

using test::bearer;
using test::request;

// Starts the server as a separate process on a test database, sends it multipart uploads over
// HTTP, and then checks both sides of storage: the files in the uploads directory and the rows in
// the uploads table. The fixture creates a shop and its owner's token before the server starts.
// The last test works on raw sockets, because it has to stop halfway through a request. This limit
// is passed to the server and also sizes the bodies that must exceed it, so the two cannot drift
// apart.
constexpr std::size_t kUploadLimit = 64 * 1024;

// Each test gets a new database object and its own server process, so counts of files and rows
// start from zero.
class UploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (database.skipped()) GTEST_SKIP() << "TALVORA_TEST_PG_URL is not set";
        data::Database& db = database.db();
        shop = test::create_business(db, "Shop");
        owner = test::token_for(db, test::create_user(db, shop.business_id, "admin"));
        // The upload limit of 65536 bytes is set apart from the general body limit of 4096, so
        // uploads are measured against their own bound.
        server = std::make_unique<test::ServerProcess>(
            database, std::vector<std::string>{"--upload-limit", std::to_string(kUploadLimit), "--body-limit", "4096"});
    }

    test::HttpResponse upload(const std::vector<test::Part>& parts, const std::string& token) {
        test::Headers headers = {"Content-Type: " + test::multipart_type()};
        // An empty token leaves the header out, which is how the "not signed in" case is sent.
        if (!token.empty()) headers.push_back(bearer(token));
        return request("POST", server->url("/api/v1/upload"), test::multipart_body(parts), headers);
    }

    // Counts regular files directly in the directory, without descending. The iterator throws when
    // the directory does not exist, so it has to be there even if nothing was stored.
    std::size_t stored_files() const {
        std::size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(database.dir() / "uploads")) n += e.is_regular_file();
        return n;
    }
    std::int64_t stored_rows() {
        // COUNT without grouping yields one row even for an empty table, so the result can be
        // dereferenced without a check.
        return database.db().query_row("SELECT COUNT(*) AS n FROM uploads")->get<std::int64_t>("n");
    }

    // Destroyed last, after the server member, so the server process object goes away before the
    // database it was started on.
    test::TestDatabase database;
    test::Tenant shop;
    std::string owner;
    std::unique_ptr<test::ServerProcess> server;
};

TEST_F(UploadTest, StoresAndServesBackAnAllowedFile) {
    const std::string png = test::tiny_png();
    auto r = upload({{"file", "../../shop logo.PNG", png, "image/png"}}, owner);
    // A name with a path in it is refused; the same file under a plain name is taken.
    EXPECT_EQ(r.status, 400);
    r = upload({{"file", "shop logo.PNG", png, "image/png"}}, owner);
    ASSERT_EQ(r.status, 200) << r.body;
    Json body = r.json();
    EXPECT_EQ(body["message"], "File uploaded successfully");
    const std::string key = body["data"]["key"];
    // 32 hexadecimal digits plus the 4 characters of ".png" make 36.
    EXPECT_EQ(key.size(), 36u) << key;
    // The upload was named ".PNG"; the key carries the extension in lower case.
    EXPECT_TRUE(key.ends_with(".png")) << key;
    // The first character outside the hex digits is at index 32, the dot, so all 32 before it are
    // lower-case hex.
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), 32u) << key;
    EXPECT_EQ(body["data"]["url"], server->url("/uploads/" + key));

    // Sent without a token: stored files are served to anyone who has the URL.
    auto back = request("GET", body["data"]["url"]);
    EXPECT_EQ(back.status, 200);
    EXPECT_EQ(back.body, png);
    EXPECT_EQ(back.header("Content-Type").value_or(""), "image/png");
    // Tells browsers to keep to the declared type and not guess one from the content.
    EXPECT_EQ(back.header("X-Content-Type-Options").value_or(""), "nosniff");

    auto row = database.db().query_row("SELECT original_name, size, business_id FROM uploads WHERE storage_key = ?", {key});
    ASSERT_TRUE(row);
    // The name is kept as the user sent it, with its space and capitals, even though the stored
    // file is called by its key.
    EXPECT_EQ(row->get<std::string>("original_name"), "shop logo.PNG");
    EXPECT_EQ(row->get<std::int64_t>("size"), static_cast<std::int64_t>(png.size()));
    // The request names no business; it is taken from the owner's token.
    EXPECT_EQ(row->get<std::int64_t>("business_id"), shop.business_id);

    // A second upload of the same bytes gets its own key.
    auto again = upload({{"file", "logo.png", png, "image/png"}}, owner);
    // Equal content is not merged, so each upload has a file and key of its own.
    EXPECT_NE(again.json()["data"]["key"], key);
}

TEST_F(UploadTest, FileNameThatIsNotUtf8IsKeptWithReplacementCharacters) {
    // Latin-1 "café", a lone continuation byte and a cut-off sequence.
    auto r = upload({{"file", "caf\xE9 \x80menu\xE2\x82.png", test::tiny_png(), "image/png"}}, owner);
    ASSERT_EQ(r.status, 200) << r.body;
    auto row = database.db().query_row("SELECT original_name FROM uploads WHERE storage_key = ?",
                                       {r.json()["data"]["key"].get<std::string>()});
    ASSERT_TRUE(row);
    // Each invalid byte is replaced singly: one mark for the Latin-1 byte, one for the lone
    // continuation byte and two for the two bytes of the cut-off sequence.
    EXPECT_EQ(row->get<std::string>("original_name"), "caf\uFFFD \uFFFDmenu\uFFFD\uFFFD.png");
}

TEST_F(UploadTest, RefusedUploadsStoreNothing) {
    const std::string png = test::tiny_png();
    // Starts with a real image and is named .png in the table, so its type is acceptable and size
    // is the reason for refusal. It exceeds the limit by the length of the image, even before the
    // multipart framing is added.
    const std::string too_big = png + std::string(kUploadLimit, '\0');
    struct Case {
        const char* name;
        std::vector<test::Part> parts;
        std::string token;
        int status;
        const char* field;  // expected "field", "" for none
    };
    // Problems with the file or its name give 400 on "file". A missing token gives 401 and an
    // oversized body 413, and for those rows no field is checked.
    const Case cases[] = {
        {"not signed in", {{"file", "a.png", png}}, "", 401, ""},
        {"executable named as image", {{"file", "a.png", "MZ\x90\x00 program"}}, owner, 400, "file"},
        {"image named as text", {{"file", "a.txt", png}}, owner, 400, "file"},
        {"html page", {{"file", "page.html", "<script>alert(1)</script>"}}, owner, 400, "file"},
        {"svg image", {{"file", "x.svg", "<svg onload=alert(1)></svg>"}}, owner, 400, "file"},
        {"no file part", {{"image", "a.png", png}}, owner, 400, "file"},
        {"two file parts", {{"file", "a.png", png}, {"file", "b.png", png}}, owner, 400, "file"},
        {"empty file", {{"file", "a.png", ""}}, owner, 400, "file"},
        {"no file name", {{"file", "", png}}, owner, 400, "file"},
        {"traversal in the name", {{"file", "../../etc/cron.d/x.png", png}}, owner, 400, "file"},
        {"windows traversal in the name", {{"file", "..\\..\\x.png", png}}, owner, 400, "file"},
        {"over the upload limit", {{"file", "big.png", too_big}}, owner, 413, ""},
        {"far over the upload limit", {{"file", "big.png", too_big + std::string(kUploadLimit * 2, 'x')}}, owner, 413, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = upload(c.parts, c.token);
        EXPECT_EQ(r.status, c.status) << r.body;
        Json body = r.json();
        EXPECT_TRUE(body["message"].is_string());
        if (*c.field) {
            // value() supplies "" when the key is missing, so that case fails the comparison
            // without throwing.
            EXPECT_EQ(body.value("field", ""), c.field);
        }
    }
    // Declares the boundary "x" and opens a part, but has neither a complete header nor a closing
    // delimiter.
    auto malformed = request("POST", server->url("/api/v1/upload"), "--x\r\nnonsense",
                             {bearer(owner), "Content-Type: multipart/form-data; boundary=x"});
    EXPECT_EQ(malformed.status, 400);
    auto not_multipart = request("POST", server->url("/api/v1/upload"), "hello", {bearer(owner), "Content-Type: text/plain"});
    EXPECT_EQ(not_multipart.status, 400);

    // One check after all the requests is enough, since nothing in this test is expected to
    // succeed: a single leftover from any of them would show.
    EXPECT_EQ(stored_files(), 0u);
    EXPECT_EQ(stored_rows(), 0);
}

// SIGTERM while a request is in flight: the server stops accepting, answers
// that request, closes idle connections and exits 0.
TEST_F(UploadTest, StopSignalFinishesTheRequestInFlight) {
    const std::string body = test::multipart_body({{"file", "late.png", test::tiny_png(), "image/png"}});
    // Written by hand so that the head can be sent apart from the body. "Expect: 100-continue"
    // makes the server answer once it has the head, which gives the test a definite point to wait
    // for.
    const std::string head = "POST /api/v1/upload HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + owner +
                             "\r\nContent-Type: " + test::multipart_type() + "\r\nExpect: 100-continue" +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    // Both connections are opened before the signal, because afterwards the server takes no new
    // ones.
    int busy = test::connect_to(server->port());
    int idle = test::connect_to(server->port());
    ASSERT_GE(busy, 0);
    ASSERT_GE(idle, 0);
    char buf[4096];
    // A served request leaves the other connection idle in keep-alive.
    std::string ping = "GET /api/v1/health HTTP/1.1\r\nHost: x\r\n\r\n";
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the test program.
    ASSERT_EQ(send(idle, ping.data(), ping.size(), MSG_NOSIGNAL), static_cast<ssize_t>(ping.size()));
    ASSERT_GT(recv(idle, buf, sizeof buf, 0), 0);
    // "100 Continue" means the head has been read: the request is in flight.
    ASSERT_EQ(send(busy, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    ssize_t got = recv(busy, buf, sizeof buf, 0);
    ASSERT_GT(got, 0);
    // rfind with position 0 looks only at the start, so this is a "starts with" test.
    ASSERT_EQ(std::string(buf, static_cast<std::size_t>(got)).rfind("HTTP/1.1 100", 0), 0u);
    // Holding back the second half guarantees that the request cannot finish before the signal
    // arrives.
    const std::string half = body.substr(0, body.size() / 2);
    ASSERT_EQ(send(busy, half.data(), half.size(), MSG_NOSIGNAL), static_cast<ssize_t>(half.size()));

    const pid_t pid = server->pid();
    // Needed before kill(), where 0 or a negative number would address a whole process group,
    // possibly the test's own.
    ASSERT_GT(pid, 0);
    kill(pid, SIGTERM);
    // Once new connections are refused the server has begun to stop.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        // Tries up to 2000 times with 5 ms between attempts, about 10 seconds of waiting, and
        // leaves at the first refused connection.
        int probe = test::connect_to(server->port());
        if (probe < 0) break;
        close(probe);
        usleep(5000);
    }
    // Also catches the loop having run out without the server ever refusing.
    EXPECT_LT(test::connect_to(server->port()), 0);
    // The idle keep-alive connection is closed by the server.
    EXPECT_LE(recv(idle, buf, sizeof buf, 0), 0);
    close(idle);

    // Starts at the same offset where the first half ended, so no byte is lost or repeated when
    // the size is odd.
    const std::string rest = body.substr(body.size() / 2);
    ASSERT_EQ(send(busy, rest.data(), rest.size(), MSG_NOSIGNAL), static_cast<ssize_t>(rest.size()));
    std::string answer;
    // Reads until the server closes the connection, so the test depends on the server not keeping
    // it alive after this answer.
    for (ssize_t n; (n = recv(busy, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
    close(busy);
    EXPECT_EQ(test::raw_status(answer), 200) << answer;
    EXPECT_NE(answer.find("File uploaded successfully"), std::string::npos);
    EXPECT_NE(answer.find("Connection: close"), std::string::npos);

    // Waits for the process to end, so the file count below is taken when the server can no longer
    // change it.
    EXPECT_EQ(server->wait_exit(), 0);
    // The upload that was interrupted by the signal was completed and stored, not just answered.
    EXPECT_EQ(stored_files(), 1u);
}

}  // namespace
}  // namespace talvora
