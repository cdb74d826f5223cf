// Cross-origin rules: only origins on the allow-list get
// Access-Control-Allow-Origin (never a wildcard); "null" and empty origins
// are never allowed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/api/api.hpp"

namespace talvora::http {

class Cors {
public:
    explicit Cors(std::vector<std::string> allowed_origins);

    bool allowed(const std::string& origin) const;
    // The answer to a preflight (OPTIONS): 204 with the allowed methods and
    // headers for a listed origin, 403 otherwise.
    Response preflight(const Request& request) const;
    // Adds Access-Control-Allow-Origin (listed origin only) and Vary: Origin.
    void decorate(const Request& request, Response& response) const;

private:
    std::vector<std::string> origins_;
};

}  // namespace talvora::http
