// The allow-list CORS rules.
#include "core/http/cors.hpp"

#include <algorithm>

namespace talvora::http {

Cors::Cors(std::vector<std::string> allowed_origins) : origins_(std::move(allowed_origins)) {
    // Browsers send "null" for opaque origins, so a listed "null" would admit unrelated pages. "*"
    // goes too, since entries are compared as plain text.
    std::erase_if(origins_, [](const std::string& o) { return o.empty() || o == "null" || o == "*"; });
}

bool Cors::allowed(const std::string& origin) const {
    // An exact comparison: an entry with a trailing slash or another port does not match.
    return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

Response Cors::preflight(const Request& request) const {
    auto origin = request.header("Origin");
    if (!origin || !allowed(*origin)) {
        Response r = Response::json({{"message", "Origin not allowed"}}, 403);
        // The answer depends on the origin, so a cache must not reuse this refusal for a listed
        // one.
        r.headers.emplace_back("Vary", "Origin");
        return r;
    }
    Response r;
    r.status = 204;
    // A 204 carries no body, so it has no content type either.
    r.content_type.clear();
    r.headers = {{"Access-Control-Allow-Origin", *origin},
                 {"Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS"},
                 {"Access-Control-Allow-Headers", "Authorization, Content-Type, X-Branch-Id, Idempotency-Key, X-Visitor-Identity"},
                 {"Access-Control-Max-Age", "600"},
                 {"Vary", "Origin"}};
    return r;
}

void Cors::decorate(const Request& request, Response& response) const {
    auto origin = request.header("Origin");
    if (origin && allowed(*origin)) response.headers.emplace_back("Access-Control-Allow-Origin", *origin);
    for (auto& [name, value] : response.headers)
        if (name == "Vary") {
            // Extends an existing header, for example to "Accept-Encoding, Origin", instead of
            // adding a second one.
            value += ", Origin";
            return;
        }
    response.headers.emplace_back("Vary", "Origin");
}

}  // namespace talvora::http
