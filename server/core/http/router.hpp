// The router: picks the route for method and path (":name" segments capture),
// authenticates and checks access for non-public routes, runs the handler and
// maps every failure to a status and the error envelope in one place. Paths
// outside the API go to web mode. It is the Dispatcher the server calls.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/app/route.hpp"
#include "core/http/cors.hpp"
#include "core/http/server.hpp"
#include "core/http/web.hpp"

namespace talvora::http {

// {"message": message, "field": field} (field left out when empty).
Response error_envelope(int status, const std::string& message, const std::string& field = {});

// The answer for the exception in flight (call from a catch block): ApiError
// gives its status and message, a JSON parse error 400 naming "body",
// anything else 500 "Internal server error" with the detail only logged.
Response error_from_current_exception(const Request& request);

class Router : public Dispatcher {
public:
    // `web` may be null (no web mode: such paths answer 404).
    Router(app::Services& services, std::vector<app::Route> routes, const WebAssets* web = nullptr);

    std::size_t body_limit(const Request& head) const override;
    Response dispatch(Request& request) override;
    bool quick(const Request& request) const override;
    Response dispatch_quick(Request& request) override;
    Response refuse(const Request& head, int status, const std::string& message) const override;

private:
    struct Compiled {
        app::Route route;
        std::vector<std::string> segments;  // ":name" for a capture
    };
    struct Match {
        const Compiled* route = nullptr;      // the route for this method
        std::vector<std::string> allowed;     // methods the path has when none matched
    };
    Match match(const Request& request, bool capture, std::map<std::string, std::string>* params) const;
    Response route(Request& request);

    app::Services& services_;
    const WebAssets* web_;
    Cors cors_;
    std::vector<Compiled> routes_;
    std::unordered_map<std::string, std::vector<std::size_t>> literal_;  // path -> routes without captures
    std::vector<std::size_t> patterned_;
};

}  // namespace talvora::http
