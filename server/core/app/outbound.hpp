// Requests the service makes to other services (exchange rates, spreadsheets,
// online stores): one blocking HTTP(S) call over libcurl with a time-out and
// a cap on the answer's size. Addresses a business types in are sent with
// `public_only`, which refuses loopback, private and link-local peers (checked
// on the address actually connected to, so a name that resolves inward is
// refused too) unless TALVORA_OUTBOUND_ALLOW_PRIVATE=1 is set, as the tests'
// local stand-ins need.
#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace talvora::app::outbound {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method = "GET";
    std::string url;
    Headers headers;
    std::string body;
    std::chrono::milliseconds timeout{10'000};
    std::size_t max_answer = 8u << 20;
    bool public_only = false;
    int max_redirects = 0;    // redirects followed, to https only
    bool allow_file = false;  // file:// addresses (settings pointing at a local file)
    std::optional<std::pair<std::string, std::string>> basic_auth;  // user, password
};

struct Response {
    long status = 0;
    Headers headers;  // names in lower case, in the order received
    std::string body;

    // The first header of that name (any case), if any.
    std::optional<std::string> header(std::string_view name) const;
    // The body as JSON; throws Error("malformed reply ...") when it is not.
    nlohmann::json json() const;
    bool ok() const { return status >= 200 && status < 300; }
};

// A call that got no answer: refused address, connect failure, time-out, an
// answer over the cap, a malformed reply. The message names the host, never
// credentials.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Response send(const Request& request);

// How long a 429 or 503 answer asks to wait (Retry-After in seconds or as an
// HTTP date); none when the answer says nothing usable.
std::optional<std::chrono::seconds> retry_after(const Response& response);

// `send`, repeated after a 429 or 503 for as long as the answer's Retry-After
// (1 s when absent), at most `attempts` times in all and never waiting longer
// than `longest_wait` at once; the last answer is returned as it is.
Response send_with_retry(const Request& request, int attempts = 3,
                         std::chrono::seconds longest_wait = std::chrono::seconds(30));

// Percent-encoding of one query or form value, and a form / query string.
std::string encode(std::string_view text);
std::string form(const std::vector<std::pair<std::string, std::string>>& fields);

// The "scheme://host[:port]" part of an address, for messages.
std::string origin(std::string_view url);

// Whether a numeric address is loopback, private, link-local, unspecified or
// otherwise not on the public internet.
bool is_internal_address(std::string_view ip);

}  // namespace talvora::app::outbound
