/*
 * Sends blocking HTTP requests through libcurl and gives back the answer, or throws Error when
 * there is none to give. send makes a fresh handle and a Transfer on its own stack; the header,
 * body and connection callbacks fill that Transfer while curl_easy_perform runs, and the flags
 * they leave there decide which error send raises afterwards. send_with_retry wraps send and lets
 * retry_after set the pause. The remaining functions serve messages, address checks and query
 * strings.
 */
#include "core/app/outbound.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

#include <curl/curl.h>

namespace talvora::app::outbound {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// libcurl needs its global set-up before the first handle, and call_once keeps threads that send
// at the same time from running it twice.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool private_allowed() {
    const char* value = std::getenv("TALVORA_OUTBOUND_ALLOW_PRIVATE");
    return value && std::string_view(value) == "1";
}

struct Transfer {
    Response response;
    std::size_t cap = 0;
    bool too_large = false;
    bool public_only = false;
    std::string refused_peer;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Tested before appending, so the body never grows past cap; an answer of exactly cap bytes
    // still passes. Returning 0 reaches send as a plain write error, and too_large tells it the
    // real cause.
    if (t.response.body.size() + n > t.cap) {
        t.too_large = true;
        return 0;  // aborts the transfer
    }
    t.response.body.append(data, n);
    return n;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    const std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        t.response.headers.clear();  // a new answer (after a redirect or a 100 Continue)
        return n;
    }
    // Split at the first colon, so a value with colons of its own stays whole. The blank line that
    // ends the headers has none and is skipped.
    const auto colon = line.find(':');
    if (colon != std::string_view::npos)
        t.response.headers.emplace_back(lower(trim(line.substr(0, colon))), trim(line.substr(colon + 1)));
    return n;
}

// libcurl calls this once it is connected and before it sends the request, again for each redirect
// it follows, so under public_only an internal peer is dropped before it receives the request.
int on_connected(void* user, char* peer_ip, char*, int, int) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.public_only && is_internal_address(peer_ip ? peer_ip : "")) {
        t.refused_peer = peer_ip ? peer_ip : "";
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

std::optional<std::string> Response::header(std::string_view name) const {
    const std::string wanted = lower(name);
    for (const auto& [key, value] : headers)
        if (key == wanted) return value;
    return std::nullopt;
}

nlohmann::json Response::json() const {
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded()) throw Error("malformed reply (HTTP " + std::to_string(status) + "): not JSON");
    return parsed;
}

// Cuts at the first /, ? or # after the scheme, then drops what stands before the @:
// user:pw@host:8443/a?b comes out as host:8443 behind its scheme. Text without a scheme is cut to
// 64 characters.
std::string origin(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string(url.substr(0, 64));
    const auto end = url.find_first_of("/?#", scheme + 3);
    std::string out(url.substr(0, end));
    if (const auto at = out.find('@', scheme + 3); at != std::string::npos)  // never echo user:password@
        out = out.substr(0, scheme + 3) + out.substr(at + 1);
    return out;
}

bool is_internal_address(std::string_view ip) {
    const std::string text(ip);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        const auto a = ntohl(v4.s_addr);
        // Compares the leading bits alone: 0xAC140101 shifted right by 20 gives 0xAC1, as
        // 0xAC100000 does, so it matches that 12-bit range, while 0xAC200000 gives 0xAC2 and does
        // not. This needs the first octet in the top byte, which ntohl sees to.
        const auto in = [a](std::uint32_t net, int bits) { return bits == 0 || (a >> (32 - bits)) == (net >> (32 - bits)); };
        return in(0x00000000, 8) || in(0x0A000000, 8) || in(0x64400000, 10) || in(0x7F000000, 8) ||
               in(0xA9FE0000, 16) || in(0xAC100000, 12) || in(0xC0000000, 24) || in(0xC0A80000, 16) ||
               in(0xC6120000, 15) || in(0xE0000000, 4) || in(0xF0000000, 4);
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        const unsigned char* b = v6.s6_addr;
        static const unsigned char zero[16] = {};
        const bool unspecified = std::equal(b, b + 16, zero);
        const bool loopback = std::equal(b, b + 15, zero) && b[15] == 1;
        const bool mapped = std::equal(b, b + 10, zero) && b[10] == 0xff && b[11] == 0xff;
        // An IPv4 address wrapped in IPv6 is judged by its last four bytes; otherwise an internal
        // IPv4 peer would pass in that form.
        if (mapped) {
            char inner[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, b + 12, inner, sizeof inner);
            return is_internal_address(inner);
        }
        return unspecified || loopback || (b[0] & 0xfe) == 0xfc /* unique local */ ||
               (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) /* link-local */ || b[0] == 0xff /* multicast */;
    }
    return true;  // not an address at all: never treat it as public
}

Response send(const Request& request) {
    global_init();
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) throw Error("cannot start a request to " + origin(request.url));
    Transfer t;
    t.cap = request.max_answer;
    t.public_only = request.public_only && !private_allowed();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, request.allow_file ? "http,https,file" : "http,https");
    // Holds for redirects even when the first address was http or file, so an answer cannot lead
    // on to a local file.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.max_redirects > 0 ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(request.max_redirects));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    // Connecting gets at most 10 s of the whole time: a timeout of 30 s allows it 10 s, one of 3 s
    // allows it 3 s.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min<long long>(request.timeout.count(), 10'000)));
    // Keeps libcurl from using signals for its time-outs, which do not mix with threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_USERAGENT, "talvora-server");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, on_connected);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &t);

    const std::string method = request.method.empty() ? "GET" : request.method;
    if (method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
        // libcurl keeps this pointer and makes no copy, so request.body must stay unchanged until
        // the transfer is over. The explicit size lets a body that contains zero bytes go out
        // whole.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    if (request.basic_auth) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(c, CURLOPT_USERNAME, request.basic_auth->first.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, request.basic_auth->second.c_str());
    }
    std::unique_ptr<curl_slist, SlistFree> list;
    for (const auto& [name, value] : request.headers) {
        const std::string line = name + ": " + value;
        curl_slist* next = curl_slist_append(list.get(), line.c_str());
        if (!next) throw Error("cannot start a request to " + origin(request.url));
        // The append returns the head of the list, often the pointer already held; a reset without
        // the release would free the list that was just extended.
        list.release();
        list.reset(next);
    }
    // Without this, a body over 1 KiB waits a second for "100 Continue".
    curl_slist* expect = curl_slist_append(list.get(), "Expect:");
    if (expect) {
        list.release();
        list.reset(expect);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());

    const CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &t.response.status);
    const std::string where = origin(request.url);
    // The reasons noted by the callbacks are tested first, since their aborts show up in code as
    // general errors. An HTTP status such as 404 is not an error here and goes back to the caller
    // as an answer.
    if (!t.refused_peer.empty()) throw Error(where + " is not a public address");
    if (t.too_large) throw Error("the answer from " + where + " is too large");
    if (code == CURLE_OPERATION_TIMEDOUT) throw Error(where + " did not answer in time");
    if (code != CURLE_OK) throw Error(where + ": " + curl_easy_strerror(code));
    return std::move(t.response);
}

std::optional<std::chrono::seconds> retry_after(const Response& response) {
    const auto value = response.header("retry-after");
    if (!value || value->empty()) return std::nullopt;
    if (std::all_of(value->begin(), value->end(), [](unsigned char ch) { return std::isdigit(ch); })) {
        // Nine digits fit even a 32-bit long, so stol cannot overflow.
        if (value->size() > 9) return std::nullopt;
        return std::chrono::seconds(std::stol(*value));
    }
    std::tm tm{};
    const char* end = strptime(value->c_str(), "%a, %d %b %Y %H:%M:%S", &tm);
    if (!end) return std::nullopt;
    // HTTP dates are in UTC, which timegm assumes; mktime would shift them by the local zone. A
    // date already past gives 0 seconds.
    const std::time_t when = timegm(&tm);
    const std::time_t now = std::time(nullptr);
    return std::chrono::seconds(when > now ? when - now : 0);
}

Response send_with_retry(const Request& request, int attempts, std::chrono::seconds longest_wait) {
    for (int attempt = 1;; ++attempt) {
        Response response = send(request);
        // With attempts of 1 or less the request still goes out once. An Error from send is not
        // caught here, so it ends the loop at once.
        if ((response.status != 429 && response.status != 503) || attempt >= attempts) return response;
        auto wait = retry_after(response).value_or(std::chrono::seconds(1));
        if (wait > longest_wait) return response;  // not worth holding the caller for
        // Blocks the calling thread: with the default settings, three sends of 10 s and two pauses
        // of 30 s can hold it for about 90 s.
        std::this_thread::sleep_for(wait);
    }
}

std::string encode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Works on bytes, so é in UTF-8 (C3 A9) becomes %C3%A9, and a space becomes %20, not +.
    for (unsigned char ch : text) {
        if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

std::string form(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += encode(name) + "=" + encode(value);
    }
    return out;
}

}  // namespace talvora::app::outbound
