// Route matching, the auth and permission step, and the error mapping.
#include "core/http/router.hpp"

#include <algorithm>
#include <stdexcept>

#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/data/auth.hpp"
#include "core/data/database.hpp"
#include "core/http/target.hpp"

namespace talvora::http {

namespace {

// Extra room for the multipart framing around an uploaded file.
constexpr std::size_t kMultipartOverhead = 64 * 1024;

// Empty segments are dropped, so "/api//v1/x/" gives "api", "v1" and "x". The results are views
// into the argument, which must outlive them.
std::vector<std::string_view> split(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '/') {
            ++i;
            continue;
        }
        std::size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        out.push_back(path.substr(i, j - i));
        i = j;
    }
    return out;
}

// The segments of the request's path, each decoded on its own, so that an
// encoded "/" stays inside its segment.
std::vector<std::string> request_segments(const Request& request) {
    // The raw target is preferred because splitting has to happen before decoding: "a%2Fb" is one
    // segment, "a/b" two. The path is used only when there is no target.
    std::string_view raw = request.target.empty() ? std::string_view(request.path) : std::string_view(request.target);
    raw = raw.substr(0, raw.find_first_of("?#"));
    std::vector<std::string> out;
    for (auto s : split(raw)) out.push_back(percent_decode(s));
    return out;
}

// Paths the interface never owns: unknown ones answer 404 JSON, not the start page.
bool is_reserved(std::string_view path) {
    // The prefixes end in a slash, so a page such as "/apiary" still belongs to the interface.
    return path == "/api" || path.rfind("/api/", 0) == 0 || path == "/uploads" || path.rfind("/uploads/", 0) == 0;
}

bool takes_json(const Request& request) {
    if (request.body.empty()) return false;
    auto type = request.header("Content-Type");
    if (!type) return false;
    // Drops the parameters: "Application/JSON ; charset=utf-8" ends as "application/json" once the
    // case and the trailing space are dealt with.
    std::string t = type->substr(0, type->find(';'));
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t == "application/json";
}

}  // namespace

Response error_envelope(int status, const std::string& message, const std::string& field) {
    Json body{{"message", message}};
    if (!field.empty()) body["field"] = field;
    Response r = Response::json(body, status);
    if (status == 503) r.headers.emplace_back("Retry-After", "2");
    return r;
}

Response error_from_current_exception(const Request& request) {
    try {
        // Rethrows the exception being handled in order to sort it by type, so this may be called
        // only from inside a catch block; elsewhere it would end the program.
        throw;
    } catch (const ApiError& e) {
        return error_envelope(e.status(), e.what(), e.field());
    } catch (const Json::parse_error&) {
        return error_envelope(400, "Invalid JSON body", "body");
    } catch (const data::DatabaseError& e) {
        // A deadlock or serialization failure still there after the
        // transaction's retry is "unavailable" too.
        if (e.kind() == data::DatabaseError::Kind::unavailable) {
            spdlog::warn("database unavailable in {} {}: {}", request.method, request.path, e.what());
            return error_envelope(503, "Service temporarily unavailable");
        }
        if (e.kind() == data::DatabaseError::Kind::full) {
            spdlog::error("database full in {} {}: {}", request.method, request.path, e.what());
            return error_envelope(507, "Insufficient storage: the database or disk is full");
        }
        // Other database failures leave the switch here and get the plain 500 at the end. The
        // details go to the log, not to the client.
        spdlog::error("database failure in {} {}: {}", request.method, request.path, e.what());
    } catch (const std::exception& e) {
        spdlog::error("failure in {} {}: {}", request.method, request.path, e.what());
    } catch (...) {
        spdlog::error("unknown failure in {} {}", request.method, request.path);
    }
    return error_envelope(500, "Internal server error");
}

Router::Router(app::Services& services, std::vector<app::Route> routes, const WebAssets* web)
    : services_(services), web_(web), cors_(services.config.cors_origins) {
    for (auto& r : routes) {
        Compiled c;
        // Copies each segment into a string of its own, since the views point into a pattern that
        // is moved away below.
        for (auto s : split(r.pattern)) c.segments.emplace_back(s);
        bool has_capture = std::any_of(c.segments.begin(), c.segments.end(),
                                       [](const std::string& s) { return !s.empty() && s.front() == ':'; });
        // A repeated declaration stops the construction with an exception, so it shows at start-up
        // instead of one route quietly hiding the other.
        for (const auto& existing : routes_)
            if (existing.route.method == r.method && existing.segments == c.segments)
                throw std::logic_error("route declared twice: " + r.method + " " + r.pattern);
        // Indexes are kept rather than pointers because routes_ may move its elements as it grows.
        std::size_t index = routes_.size();
        if (has_capture) {
            patterned_.push_back(index);
        } else {
            // Must be built the same way as the key in match. The pattern "/api/v1/health/" gives
            // "/api/v1/health", and an empty pattern gives "/".
            std::string key = "/";
            for (std::size_t i = 0; i < c.segments.size(); ++i) key += (i ? "/" : "") + c.segments[i];
            literal_[key].push_back(index);
        }
        c.route = std::move(r);
        routes_.push_back(std::move(c));
    }
}

Router::Match Router::match(const Request& request, bool capture, std::map<std::string, std::string>* params) const {
    Match m;
    // HEAD is matched against GET routes, so no route has to declare it.
    const std::string method = request.method == "HEAD" ? "GET" : request.method;
    auto consider = [&](const Compiled& c) {
        if (c.route.method == method) {
            m.route = &c;
            return true;
        }
        // The path fits but the method does not. Collecting such methods lets route answer 405
        // with an Allow header instead of 404.
        if (std::find(m.allowed.begin(), m.allowed.end(), c.route.method) == m.allowed.end())
            m.allowed.push_back(c.route.method);
        return false;
    };
    // "/api/v1/x/" and "/api/v1/x" name the same route.
    const std::vector<std::string> segments = request_segments(request);
    std::string key = "/";
    for (std::size_t k = 0; k < segments.size(); ++k) key += (k ? "/" : "") + segments[k];
    // Literal routes go first, so "/items/new" wins over "/items/:id" whatever their order of
    // declaration. If only the method differs, the search goes on through the patterns.
    if (auto it = literal_.find(key); it != literal_.end())
        for (std::size_t i : it->second)
            if (consider(routes_[i])) return m;

    // Among patterns the first one declared wins.
    for (std::size_t i : patterned_) {
        const Compiled& c = routes_[i];
        if (c.segments.size() != segments.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < segments.size() && same; ++k)
            same = c.segments[k].front() == ':' || c.segments[k] == segments[k];
        if (!same) continue;
        if (consider(c)) {
            // Parameters are written only once the route is settled, so a pattern that fails
            // leaves nothing behind. For ":id" the key is "id", without the colon.
            if (capture && params)
                for (std::size_t k = 0; k < segments.size(); ++k)
                    if (c.segments[k].front() == ':') (*params)[c.segments[k].substr(1)] = segments[k];
            return m;
        }
    }
    return m;
}

std::size_t Router::body_limit(const Request& head) const {
    // Needs only the method and the path. A request that matches no route gets the ordinary limit.
    Match m = match(head, false, nullptr);
    if (m.route && m.route->route.upload) return services_.config.upload_limit + kMultipartOverhead;
    return services_.config.body_limit;
}

Response Router::refuse(const Request& head, int status, const std::string& message) const {
    Response r = error_envelope(status, message);
    // This answer does not pass through dispatch, so the cross-origin headers are added here.
    cors_.decorate(head, r);
    r.headers.emplace_back("Connection", "close");
    return r;
}

Response Router::route(Request& request) {
    // Answered before matching and authentication, because browsers send a preflight without
    // credentials.
    if (request.method == "OPTIONS") return cors_.preflight(request);

    Match m = match(request, true, &request.params);
    if (!m.route) {
        if (!m.allowed.empty()) {
            Response r = error_envelope(405, "Method not allowed");
            std::string allow;
            for (const auto& a : m.allowed) allow += (allow.empty() ? "" : ", ") + a;
            r.headers.emplace_back("Allow", allow);
            return r;
        }
        // The interface may be absent, in which case web_ is null and unknown pages get the 404 as
        // well.
        if (!is_reserved(request.path) && web_ && (request.method == "GET" || request.method == "HEAD"))
            return web_->serve(request);
        return error_envelope(404, "Not found");
    }

    const app::Route& route = m.route->route;
    // Access comes before the body and parameter checks, so a caller who may not use the route
    // learns nothing about its input. No result is tested here: a refusal has to arrive as an
    // exception, which dispatch turns into the answer.
    if (route.access.kind != app::Access::Public) {
        request.auth = data::authenticate(services_.db, request);
        app::check_access(route.access, *request.auth);
    }
    if (takes_json(request)) request.json();  // bad JSON answers 400 before any handler runs
    // Text reaches the handlers (and the database) as UTF-8 only.
    for (const auto* texts : {&request.query, &request.params})
        for (const auto& [name, value] : *texts) {
            // The name is checked before the value because the second message repeats the name.
            if (!is_utf8(name)) throw BadRequest("query", "The query must be UTF-8 text");
            if (!is_utf8(value)) throw BadRequest(name, name + " must be UTF-8 text");
        }
    return route.handler(request, services_);
}

bool Router::quick(const Request& request) const {
    if (request.method != "GET" && request.method != "HEAD") return false;
    Match m = match(request, false, nullptr);
    // A route without a quick test is never quick; otherwise the test decides for each request.
    // Nothing is captured, so it must not rely on the path parameters.
    return m.route && m.route->route.quick && m.route->route.quick(request);
}

// On a worker kept for quick requests: the database connections kept for
// them too.
Response Router::dispatch_quick(Request& request) {
    // Has to live until dispatch returns, so that it covers all database work of the request.
    data::QuickWork lane;
    return dispatch(request);
}

Response Router::dispatch(Request& request) {
    Response response;
    // Opened before route so that authentication and the handler both run inside it, with the
    // request's client_gone signal.
    data::WorkScope scope(request.client_gone);
    try {
        response = route(request);
    } catch (...) {
        // Every exception from route becomes a response here, so errors also get the headers added
        // below.
        response = error_from_current_exception(request);
    }
    if (response.content_type == "application/json")
        response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    // The preflight has already set its own origin and Vary headers; decorating it would repeat
    // them.
    if (request.method != "OPTIONS") cors_.decorate(request, response);
    return response;
}

}  // namespace talvora::http
