// Structured logs on standard error (spdlog): start-up, failures, and one
// line per request with method, path, status and duration, never tokens,
// query strings or bodies.
#pragma once

#include <string>
#include <string_view>

namespace talvora::app {

// Sets up the default logger at `level` ("trace" ... "off").
void init_logging(const std::string& level);

// `target` is cut at its query string before it is written.
void log_request(std::string_view method, std::string_view target, int status, double milliseconds);

}  // namespace talvora::app
