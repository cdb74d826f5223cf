// Logger set-up and the request line.
#include "core/app/logging.hpp"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace talvora::app {

void init_logging(const std::string& level) {
    // spdlog registers the logger by name and throws if the name is taken, so this runs once per
    // process.
    auto logger = spdlog::stderr_logger_mt("talvora");
    logger->set_pattern("%Y-%m-%dT%H:%M:%S.%eZ %l %v", spdlog::pattern_time_type::utc);
    logger->set_level(spdlog::level::from_str(level));
    // Warnings and worse are written out at once, not left in a buffer if the process dies.
    logger->flush_on(spdlog::level::warn);
    spdlog::set_default_logger(logger);
}

void log_request(std::string_view method, std::string_view target, int status, double milliseconds) {
    if (!spdlog::should_log(spdlog::level::info)) return;
    // Without "?" or "#" the search gives npos, and substr keeps the whole target.
    std::string_view path = target.substr(0, target.find_first_of("?#"));
    spdlog::info("request method={} path={} status={} ms={:.3f}", method, path, status, milliseconds);
}

}  // namespace talvora::app
