// The mail outbox (see mail.hpp): message composition (RFC 5322 headers,
// RFC 2047 subjects, quoted-printable bodies), atomic .eml files, and SMTP
// delivery through libcurl.
#include "core/data/mail.hpp"

#include <curl/curl.h>
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <spdlog/spdlog.h>

#include "core/data/sodium_init.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::data {

namespace {

// Composes MIME messages and then either files them in a folder or passes them to an SMTP server.
// Outbox checks the sender once when constructed, and the recipient and subject on each send;
// compose_message puts addresses into header lines as they are, so those checks have to come
// first. Bodies go through quoted_printable and longer or non-ASCII subjects through
// encode_subject. The finished string then goes unchanged to write_atomically or send_smtp,
// depending on whether smtp_url is empty. Failures surface as exceptions, and config_ is only read
// after construction.
std::string random_hex(std::size_t bytes) {
    detail::ensure_sodium();
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    hex.pop_back();
    return hex;
}

// CR and LF are what matter most, since either could start a new header line. Bytes from 0x80 up
// pass, so a UTF-8 display name is accepted.
void reject_controls(std::string_view text, const char* what) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) throw std::invalid_argument(std::string(what) + " holds a control character");
}

// One plain address: local@domain.tld without blanks or address syntax.
void check_address(std::string_view address, const char* what) {
    reject_controls(address, what);
    constexpr std::string_view specials = " @<>()[],;:\"\\";
    const auto at = address.find('@');
    const auto dot = at == std::string_view::npos ? at : address.find('.', at + 2);
    auto plain = [&](std::string_view part) {
        return !part.empty() && part.find_first_of(specials) == std::string_view::npos;
    };
    // The parts before the @, between the @ and the dot, and after the dot must each be non-empty
    // and free of special characters. The npos tests come first because the substr calls rely on
    // both positions.
    if (at == std::string_view::npos || dot == std::string_view::npos || !plain(address.substr(0, at)) ||
        !plain(address.substr(at + 1, dot - at - 1)) || !plain(address.substr(dot + 1)) ||
        address.substr(at + 1).find_first_of(specials) != std::string_view::npos)
        throw std::invalid_argument(std::string(what) + " is not a plain e-mail address");
}

// The bare address of "Name <addr>" or of "addr".
std::string bare_address(const std::string& from) {
    // Searches from the right, so the last bracket pair counts even if the display name holds a
    // bracket too. Without a proper pair the text is returned whole, and the caller has to check
    // it.
    const auto open = from.rfind('<');
    const auto close = from.rfind('>');
    if (open != std::string::npos && close != std::string::npos && close > open)
        return from.substr(open + 1, close - open - 1);
    return from;
}

bool ascii_printable(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

std::string base64(std::string_view bytes) {
    detail::ensure_sodium();
    // The encoded length includes a terminating NUL, which pop_back removes: 3 bytes need 5 places
    // and leave 4 characters.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();
    return out;
}

// RFC 2047 encoded words (UTF-8, base64), each under 76 characters and cut
// only between characters, folded onto continuation lines.
std::string encode_subject(std::string_view subject) {
    // The limit keeps an unfolded header below the 998 characters that RFC 5322 allows per line:
    // "Subject: " and 900 characters make 909.
    if (ascii_printable(subject) && subject.size() <= 900) return std::string(subject);
    std::string out;
    std::size_t i = 0;
    while (i < subject.size()) {
        // 45 bytes become 60 base64 characters, and the 12 characters of wrapping make 72. The
        // loop below moves the cut back while it would fall on a UTF-8 continuation byte, so a
        // two-byte letter at bytes 44 and 45 goes whole into the next word.
        std::size_t end = std::min(subject.size(), i + 45);
        while (end < subject.size() && end > i && (static_cast<unsigned char>(subject[end]) & 0xc0) == 0x80) --end;
        // The blank after CRLF marks a continuation line. Readers drop white space between
        // neighbouring encoded words, so the subject joins up without a gap.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + base64(subject.substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

// Quoted-printable (RFC 2045) with CRLF line ends and soft breaks at 76.
std::string quoted_printable(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t line = 0;
    auto put = [&](std::string_view piece) {
        // Leaves room for the "=" of a soft break, so a line has at most 75 characters plus that
        // sign. A piece is moved whole, which keeps an escape such as "=C3" from being split.
        if (line + piece.size() > 75) {
            out += "=\r\n";
            line = 0;
        }
        out += piece;
        line += piece.size();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Drops the CR of a CRLF pair, as the LF that follows writes both. A lone CR falls through
        // and is escaped as =0D.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n') {
            out += "\r\n";
            line = 0;
            continue;
        }
        // A blank or tab at the end of a line must be escaped, since mail systems may strip
        // trailing white space.
        const bool line_end = i + 1 == text.size() || text[i + 1] == '\n' || text[i + 1] == '\r';
        // "=" is escaped because it introduces escapes, and a dot at the start of a text line
        // because a lone dot ends the message in SMTP.
        const bool literal = (c >= 33 && c <= 126 && c != '=' && !(c == '.' && line == 0)) ||
                             ((c == ' ' || c == '\t') && !line_end);
        if (literal) {
            const char s[2] = {static_cast<char>(c), '\0'};
            put(s);
        } else {
            // One escape per byte, high half first: "é" in UTF-8 is C3 A9 and becomes "=C3=A9".
            const char s[4] = {'=', hex[c >> 4], hex[c & 15], '\0'};
            put(s);
        }
    }
    return out;
}

std::string rfc5322_date(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // Fixed English names, as the header format requires; strftime would follow the process
    // locale.
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string text_part_headers(const char* type) {
    return std::string("Content-Type: ") + type + "; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n";
}

// "20261218T131223123Z-<hex>.eml": sorts by time, unique by the random part.
std::string outbox_name() {
    std::string stamp;
    for (char c : now_timestamp())
        if (c != '-' && c != ':' && c != '.') stamp += c;
    return stamp + "-" + random_hex(8) + ".eml";
}

void write_atomically(const std::filesystem::path& dir, const std::string& name, const std::string& content) {
    // A failure to create the folder is not reported here, because opening the file below then
    // fails and raises the MailError.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The temporary file lies in the same folder, so the rename stays on one file system and a
    // reader looking for .eml files never meets a half-written one.
    const auto temp = dir / ("." + name + ".part");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Pushes buffered data out before the state is tested, so that a full disk shows up here
        // and not in the destructor, which would swallow it.
        out.flush();
        if (!out) {
            std::filesystem::remove(temp, ec);
            throw MailError("cannot write to the mail outbox " + dir.string());
        }
    }
    std::filesystem::rename(temp, dir / name, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw MailError("cannot write to the mail outbox " + dir.string());
    }
}

// Refers to the message without copying it, so the string must outlive the transfer.
struct Upload {
    const std::string& data;
    std::size_t offset = 0;
};

// Called by libcurl repeatedly until it returns 0, which marks the end of the data. With 10 bytes
// left and room for 4 it hands over 4, 4, 2 and then 0.
std::size_t read_upload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    const std::size_t n = std::min(size * count, up->data.size() - up->offset);
    std::memcpy(buffer, up->data.data() + up->offset, n);
    up->offset += n;
    return n;
}

void send_smtp(const MailConfig& config, const std::string& to, const std::string& message) {
    static std::once_flag global;
    // Global set-up must run once before handles are used; call_once makes threads that send their
    // first mail together wait for it.
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) throw MailError("SMTP client could not start");
    // The envelope takes the bare address in angle brackets, while the From header keeps the
    // display name.
    const std::string from = "<" + bare_address(config.from) + ">";
    const std::string rcpt = "<" + to + ">";
    curl_slist* recipients = curl_slist_append(nullptr, rcpt.c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> guard(recipients, &curl_slist_free_all);
    Upload upload{message};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, config.smtp_url.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, read_upload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    // Keeps libcurl from using signals for timeouts, which is unsuitable in a process with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
    // Bounds the whole transfer in seconds, connecting included, so a stalled server blocks the
    // calling thread for a minute at most.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
    if (!config.smtp_user.empty()) {
        // Credentials never travel in clear: TLS is required with them.
        curl_easy_setopt(c, CURLOPT_USERNAME, config.smtp_user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, config.smtp_password.c_str());
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    } else {
        // TRY upgrades to TLS when the server offers it and otherwise continues without
        // encryption.
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    }
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) throw MailError(std::string("SMTP delivery failed: ") + curl_easy_strerror(rc));
}

}  // namespace

std::string compose_message(const std::string& from, const std::string& to, const std::string& subject,
                            const std::string& text_body, const std::string& html_body) {
    std::string m;
    m += "From: " + from + "\r\n";
    m += "To: " + to + "\r\n";
    m += "Subject: " + encode_subject(subject) + "\r\n";
    m += "Date: " + rfc5322_date(std::chrono::system_clock::now()) + "\r\n";
    const std::string sender = bare_address(from);
    const auto at = sender.find('@');
    // The domain comes from the sender's address; "localhost" serves direct callers whose sender
    // has no @, a case the Outbox constructor rejects.
    m += "Message-ID: <" + random_hex(16) + "@" + (at == std::string::npos ? "localhost" : sender.substr(at + 1)) +
         ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    if (html_body.empty()) {
        m += text_part_headers("text/plain") + "\r\n" + quoted_printable(text_body) + "\r\n";
        return m;
    }
    // quoted_printable writes "=" only before two hex digits or a line break, so "=_" cannot occur
    // in a body and the boundary cannot be mistaken for text.
    const std::string boundary = "=_" + random_hex(12);
    m += "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\n" + text_part_headers("text/plain") + "\r\n" + quoted_printable(text_body) + "\r\n";
    // HTML goes last because in multipart/alternative the later part is the preferred one.
    m += "--" + boundary + "\r\n" + text_part_headers("text/html") + "\r\n" + quoted_printable(html_body) + "\r\n";
    m += "--" + boundary + "--\r\n";
    return m;
}

// Rejects an unusable configuration at start-up instead of at the first mail. The whole sender is
// checked for control characters, then its bare address for form.
Outbox::Outbox(MailConfig config) : config_(std::move(config)) {
    reject_controls(config_.from, "sender");
    check_address(bare_address(config_.from), "sender");
    if (config_.smtp_url.empty() && config_.outbox_dir.empty())
        throw std::invalid_argument("mail needs an outbox folder or an SMTP address");
}

void Outbox::send(const std::string& to, const std::string& subject, const std::string& text_body,
                  const std::string& html_body) {
    check_address(to, "recipient");
    reject_controls(subject, "subject");
    const std::string message = compose_message(config_.from, to, subject, text_body, html_body);
    // The SMTP address wins when both targets are set; the folder is then not written to.
    if (config_.smtp_url.empty()) {
        const std::string name = outbox_name();
        write_atomically(config_.outbox_dir, name, message);
        spdlog::info("mail to {} written to the outbox as {}", to, name);
    } else {
        send_smtp(config_, to, message);
        spdlog::info("mail to {} sent over SMTP", to);
    }
}

}  // namespace talvora::data
