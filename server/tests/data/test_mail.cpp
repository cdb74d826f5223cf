// The mail outbox: .eml files a mail reader can parse, refusal of header
// injection, and delivery to a small SMTP listener through libcurl.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "core/data/mail.hpp"

namespace talvora::data {
namespace {

namespace fs = std::filesystem;

// Holds one value per header name, so a repeated name would hide the earlier value; parse_mail
// reports that case as a test failure.
struct ParsedMail {
    std::map<std::string, std::string> headers;  // unfolded
    std::string body;
};

// Splits a message the way a reader does, insisting on CRLF line ends and
// the 998-character line limit.
ParsedMail parse_mail(const std::string& raw) {
    ParsedMail m;
    // Each LF needs a CR right before it. The i > 0 test comes first so that an LF at index 0
    // fails without reading raw[-1].
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (raw[i] == '\n') {
            EXPECT_TRUE(i > 0 && raw[i - 1] == '\r') << "bare LF at " << i;
        }
    std::size_t start = 0;
    // The length measured excludes the CRLF itself. A last piece with no line end is measured too,
    // before the loop stops.
    while (start < raw.size()) {
        const auto end = raw.find("\r\n", start);
        EXPECT_LE((end == std::string::npos ? raw.size() : end) - start, 998u);
        if (end == std::string::npos) break;
        start = end + 2;
    }
    // The first empty line ends the headers. In a multipart message later empty lines belong to
    // the parts and stay in the body.
    const auto split = raw.find("\r\n\r\n");
    // A gtest ASSERT returns without a value, so it cannot be used in a function that returns
    // ParsedMail; the checks here are all EXPECT.
    EXPECT_NE(split, std::string::npos);
    std::string last;
    std::istringstream head(raw.substr(0, split));
    for (std::string line; std::getline(head, line);) {
        // getline cuts at LF and leaves the CR on the line. The last header has none, since the
        // substring stops before it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line that starts with white space continues the header named in last. Its leading
        // blank is kept, so the encoded words of a folded Subject stay apart.
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            m.headers[last] += line;
            continue;
        }
        const auto colon = line.find(": ");
        EXPECT_NE(colon, std::string::npos) << line;
        last = line.substr(0, colon);
        EXPECT_FALSE(m.headers.count(last)) << "repeated header " << last;
        m.headers[last] = line.substr(colon + 2);
    }
    m.body = raw.substr(split + 4);
    return m;
}

// Undoes quoted-printable: "=" before CRLF is a soft break and vanishes, "=C3" becomes the byte
// 0xC3, and the rest is copied. The soft break must be tested first, because stoi throws when it
// is given CRLF instead of hex digits.
std::string decode_qp(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            i += 2;
        } else if (text[i] == '=' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test its own temporary folder. The outbox is a subfolder that SetUp only names and
// does not create, so files() must cope with its absence and a refused message can be seen to
// leave nothing behind.
class Mail : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/talvora-mail-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = fs::path(pattern) / "outbox";
    }
    // Removes the parent, which is the folder mkdtemp made, and the outbox with it.
    void TearDown() override { fs::remove_all(dir.parent_path()); }
    std::vector<fs::path> files() {
        std::vector<fs::path> out;
        if (fs::exists(dir))
            for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
        return out;
    }
    // The first value is the outbox folder and the second the SMTP URL, empty here so that mail
    // goes to files. The last one is the sender.
    Outbox outbox() { return Outbox({dir.string(), "", "", "", "Talvora POS <no-reply@talvora.test>"}); }
    fs::path dir;
};

TEST_F(Mail, OutboxWritesAParsableMessage) {
    // Each line is awkward for the encoder: an empty line, a leading dot, an equals sign with a
    // trailing space, 200 characters that need soft breaks, and non-ASCII text.
    const std::string text = "Your code is 123456.\n\n.starts with a dot\n= sign and trailing space \n" +
                             std::string(200, 'x') + "\nCafé ✓";
    outbox().send("ann@example.com", "Verify your account", text);
    const auto written = files();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].extension(), ".eml");
    const ParsedMail m = parse_mail(read_file(written[0]));
    EXPECT_EQ(m.headers.at("From"), "Talvora POS <no-reply@talvora.test>");
    EXPECT_EQ(m.headers.at("To"), "ann@example.com");
    EXPECT_EQ(m.headers.at("Subject"), "Verify your account");
    EXPECT_EQ(m.headers.at("MIME-Version"), "1.0");
    EXPECT_EQ(m.headers.at("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(m.headers.at("Content-Transfer-Encoding"), "quoted-printable");
    EXPECT_TRUE(m.headers.count("Date") && m.headers.count("Message-ID"));
    // The body travels with CRLF line ends, so each LF of the text is widened before comparing.
    // The message also closes the last line with a CRLF that the text did not have.
    std::string expected;
    for (char c : text) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(decode_qp(m.body), expected + "\r\n");
    std::istringstream lines(m.body);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 77u);  // 76 + CR
    EXPECT_EQ(m.body.find("\r\n."), std::string::npos);  // no line starts with a dot

    outbox().send("bob@example.com", "Second", "two");
    EXPECT_EQ(files().size(), 2u);  // unique names, no temporary files left
}

TEST_F(Mail, NonAsciiSubjectAndHtmlAlternative) {
    // The subject is 81 bytes in UTF-8, which makes 108 base64 characters. An encoded word may
    // have at most 75, so it has to be split into several.
    const std::string subject = "Reçu n° 42 — " + std::string(60, 'z') + " ✓";
    outbox().send("ann@example.com", subject, "plain text", "<p>rich <b>text</b></p>");
    const ParsedMail m = parse_mail(read_file(files().at(0)));
    const std::string& encoded = m.headers.at("Subject");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(encoded.rfind("=?UTF-8?B?", 0), 0u);
    // Decode the encoded words back into the subject.
    std::string decoded;
    // The opening marker is 10 characters long, hence pos + 10. Searching for the next marker
    // skips the folding blanks between words, which are not part of the subject.
    for (std::size_t pos = 0; (pos = encoded.find("=?UTF-8?B?", pos)) != std::string::npos;) {
        const auto end = encoded.find("?=", pos + 10);
        const std::string b64 = encoded.substr(pos + 10, end - pos - 10);
        static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // Both start at zero for each word, since every encoded word is a base64 run of its own.
        int bits = 0, acc = 0;
        for (char c : b64) {
            if (c == '=') break;
            // Each character adds 6 bits, and once 8 or more are waiting the top 8 leave as a
            // byte. For "Um", the values 20 and 38 give 1318 in 12 bits; shifted right by 4 that
            // is 82, the letter R.
            acc = (acc << 6) | static_cast<int>(alphabet.find(c));
            if ((bits += 6) >= 8) decoded += static_cast<char>((acc >> (bits -= 8)) & 0xff);
        }
        pos = end + 2;
    }
    EXPECT_EQ(decoded, subject);
    const std::string type = m.headers.at("Content-Type");
    ASSERT_EQ(type.rfind("multipart/alternative; boundary=\"", 0), 0u);
    // The boundary is the text between the first and last quote of the header value.
    const std::string boundary = type.substr(type.find('"') + 1, type.rfind('"') - type.find('"') - 1);
    EXPECT_NE(m.body.find("--" + boundary + "\r\nContent-Type: text/plain"), std::string::npos);
    EXPECT_NE(m.body.find("--" + boundary + "\r\nContent-Type: text/html"), std::string::npos);
    // The part's content starts after the empty line that ends its own headers. It stops before
    // the CRLF in front of the next boundary, because that CRLF belongs to the delimiter; so no
    // trailing line end is expected here.
    const auto html = m.body.find("\r\n\r\n", m.body.find("Content-Type: text/html")) + 4;
    EXPECT_EQ(decode_qp(m.body.substr(html, m.body.find("\r\n--" + boundary, html) - html)), "<p>rich <b>text</b></p>");
    // The two extra hyphens mark the final boundary, after which no part follows.
    EXPECT_NE(m.body.find("--" + boundary + "--\r\n"), std::string::npos);
}

TEST_F(Mail, HeaderInjectionIsRefused) {
    // Covers CRLF and bare LF in both fields, a NUL, and recipients that are not exactly one plain
    // address. The NUL case passes its length, 11, because a string built from the literal alone
    // would end after "Hello".
    const std::pair<std::string, std::string> cases[] = {
        {"ann@example.com\r\nBcc: eve@evil.test", "Hello"},
        {"ann@example.com\nBcc: eve@evil.test", "Hello"},
        {"ann@example.com", "Hello\r\nBcc: eve@evil.test"},
        {"ann@example.com", "Hello\nX-Injected: 1"},
        {"ann@example.com", std::string("Hello\0there", 11)},
        {"Ann <ann@example.com>", "Hello"},
        {"ann@example.com, eve@evil.test", "Hello"},
        {"ann@example.com>\r\nRCPT TO:<eve@evil.test", "Hello"},
        {"", "Hello"},
        {"not-an-address", "Hello"},
    };
    for (const auto& [to, subject] : cases)
        EXPECT_THROW(outbox().send(to, subject, "body"), std::invalid_argument) << to << " / " << subject;
    // Refusal has to come before anything is written, so even a partial file would fail this.
    EXPECT_TRUE(files().empty());
    // The sender is checked on construction; no send is needed to get the exception.
    EXPECT_THROW(Outbox({dir.string(), "", "", "", "x@y.test\r\nBcc: eve@evil.test"}), std::invalid_argument);
}

// Speaks just enough SMTP to take one message and records the session.
class SmtpListener {
public:
    // The zeroed address asks for port 0, so the kernel picks a free one and getsockname reads it
    // back. Listening starts before the constructor returns, so a client can connect even if the
    // thread has not reached accept yet.
    SmtpListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 1);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~SmtpListener() {
        // After finish() the thread is already joined. Otherwise it may still be blocked in
        // accept, and on Linux shutting the listening socket down makes that call fail, so serve
        // returns and the join can end.
        if (thread_.joinable()) {
            ::shutdown(fd_, SHUT_RDWR);
            thread_.join();
        }
        ::close(fd_);
    }
    int port() const { return port_; }
    // What the client sent, once it has quit.
    std::string finish() {
        // Joining waits for the session to end and makes the thread's writes visible, so
        // transcript_ needs no lock. Call this once: a second join throws.
        thread_.join();
        return transcript_;
    }

private:
    // Handles a single connection and alternates between two modes, command lines and message
    // data. Bytes gather in buffer until a whole line or a whole message is there; transcript_
    // keeps everything exactly as it arrived.
    void serve() {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        // GCC still warns about an ignored write result after a plain cast to void; the ! avoids
        // that.
        auto say = [&](const std::string& s) { (void)!::write(c, s.data(), s.size()); };
        std::string buffer;
        bool in_data = false;
        // In SMTP the server speaks first, and the client waits for this greeting.
        say("220 test ESMTP\r\n");
        char chunk[4096];
        for (;;) {
            const auto n = ::read(c, chunk, sizeof chunk);
            if (n <= 0) break;
            buffer.append(chunk, static_cast<std::size_t>(n));
            transcript_.append(chunk, static_cast<std::size_t>(n));
            // One read may bring several commands or only part of one, so this loop uses up all
            // that is complete and breaks out when more bytes are needed.
            for (;;) {
                if (in_data) {
                    // A dot alone on a line ends the message. Searching the gathered buffer finds
                    // the mark even when it is split over two reads.
                    const auto end = buffer.find("\r\n.\r\n");
                    if (end == std::string::npos) break;
                    buffer.erase(0, end + 5);
                    in_data = false;
                    say("250 queued\r\n");
                    continue;
                }
                const auto eol = buffer.find("\r\n");
                if (eol == std::string::npos) break;
                const std::string line = buffer.substr(0, eol);
                buffer.erase(0, eol + 2);
                // A bare 250 offers no extensions, so the client gets by with plain SMTP commands.
                if (line.starts_with("EHLO") || line.starts_with("HELO")) say("250 test\r\n");
                else if (line == "DATA") {
                    in_data = true;
                    say("354 go on\r\n");
                } else if (line == "QUIT") {
                    say("221 bye\r\n");
                    ::close(c);
                    return;
                } else say("250 ok\r\n");
            }
        }
        ::close(c);
    }
    int fd_ = -1;
    int port_ = 0;
    std::string transcript_;
    std::thread thread_;
};

TEST_F(Mail, SmtpDeliversTheMessage) {
    SmtpListener listener;
    // No folder this time, only a URL with the port the listener was given.
    Outbox smtp({"", "smtp://127.0.0.1:" + std::to_string(listener.port()), "", "",
                 "Talvora POS <no-reply@talvora.test>"});
    smtp.send("ann@example.com", "Your code", "Code: 654321\n.hidden dot line");
    const std::string t = listener.finish();
    // The envelope takes just the address out of the sender, without the display name.
    EXPECT_NE(t.find("MAIL FROM:<no-reply@talvora.test>"), std::string::npos) << t;
    EXPECT_NE(t.find("RCPT TO:<ann@example.com>"), std::string::npos) << t;
    // The CRLF on both sides shows that the subject is a header line of its own.
    EXPECT_NE(t.find("\r\nSubject: Your code\r\n"), std::string::npos) << t;
    EXPECT_NE(t.find("Code: 654321"), std::string::npos) << t;
    EXPECT_TRUE(files().empty());
}

}  // namespace
}  // namespace talvora::data
