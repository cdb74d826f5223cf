// The small request/response facade that every domain handler sees. It keeps
// Boost out of domain code: only server/core/http includes Beast and Asio.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace talvora {

using Json = nlohmann::json;

struct CaseInsensitiveLess {
    bool operator()(std::string_view a, std::string_view b) const noexcept;
    using is_transparent = void;
};

// Who is calling, resolved from the bearer token and the branch header.
struct AuthContext {
    std::int64_t user_id = 0;
    std::int64_t business_id = 0;      // 0 for platform operators outside a business
    std::int64_t branch_id = 0;        // the active branch: X-Branch-Id or the main branch
    bool branch_is_main = true;
    std::string role;                  // "admin", "staff", "super_admin", ...
    std::vector<std::string> permission_codes;           // empty = every code
    std::vector<std::string> business_permission_codes;  // empty = every feature
    std::optional<std::int64_t> impersonator_id;         // operator acting for the user
    std::int64_t token_id = 0;
    std::string remote_address;        // the caller's address, for the activity log
};

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF).
bool is_utf8(std::string_view text) noexcept;
// `text` with every ill-formed sequence replaced by U+FFFD.
std::string to_utf8(std::string_view text);

// The JSON value that is the whole of `text` (without a nesting limit), or a
// discarded value when `text` is not exactly one JSON value. Unlike a bare
// parse, a NUL byte and whatever follows it are not ignored.
Json parse_whole_json(std::string_view text);

struct UploadedFile {
    std::string field;      // form field name
    std::string filename;   // client file name (untrusted, never used as a path)
    std::string content_type;
    std::string bytes;
};

struct Request {
    std::string method;                  // "GET", "POST", ...
    std::string path;                    // decoded path without the query
    std::string target;                  // raw target as received
    std::map<std::string, std::string> query;   // decoded query parameters
    std::map<std::string, std::string, CaseInsensitiveLess> headers;
    std::string body;
    std::map<std::string, std::string> params;  // path pattern captures (":id")
    std::string remote_address;
    std::optional<AuthContext> auth;     // set by the auth middleware
    // Becomes true when the client has gone while the request runs (set by the server).
    std::shared_ptr<const std::atomic<bool>> client_gone;

    std::optional<std::string> header(std::string_view name) const;
    std::optional<std::string> query_param(std::string_view name) const;
    // Parsed JSON body; throws BadRequest("body", ...) when it is not JSON.
    const Json& json() const;
    // Path capture as an integer id; throws NotFound when it is not one.
    std::int64_t id_param(std::string_view name = "id") const;
    // The multipart parts (multipart/form-data); throws BadRequest when malformed.
    std::vector<UploadedFile> files() const;

private:
    mutable std::optional<Json> parsed_;
};

struct Response {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    static Response json(const Json& value, int status = 200);
};

}  // namespace talvora
