// talvora-store-fake: a stand-in online store on this machine for tests and
// trials, speaking the documented shapes of two platforms' REST APIs:
//   Shopify Admin API: "X-Shopify-Access-Token", orders paged by a "Link"
//   header with page_info, 429 answers with "Retry-After", products,
//   locations and inventory levels, and the OAuth authorize / access_token
//   exchange with the "hmac" of the return signed by the client secret;
//   WooCommerce REST API v3: basic authentication with the consumer key and
//   secret, orders paged by page / per_page with "X-WP-Total" and
//   "X-WP-TotalPages", 401 errors as {code, message, data}, the products batch.
// Its state is one JSON document (--data FILE at start); tests read and
// replace it at GET / PUT /_fake/state and queue faults (an answer given in
// place of the real one, `times` times) at POST /_fake/faults. Every request
// is logged in state.log with its arrival time in milliseconds. The HTTP side
// is the tests' stub server.
//
//   talvora-store-fake [--data FILE]
// prints "talvora-store-fake listening on port N" once it accepts.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include "stub_server.hpp"

using Json = nlohmann::json;

namespace {

// Held by handle for the whole of each request, so requests run one at a time. The helpers below
// read and change state without locking and rely on being called from there; references they take
// into state stay valid only while the lock is held.
std::mutex mu;
// Null until main fills it, which happens before the server exists and so needs no lock.
Json state;
// Stays 0 until main has the server's port; used only to build links for a request without a Host
// header.
int bound_port = 0;

using talvora::test::StubReply;
using HttpRequest = talvora::test::StubRequest;
using HttpAnswer = StubReply;

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Percent-encodes every byte except letters, digits and "-_.~", so '|' (0x7C) becomes "%7C".
// Reading the bytes as unsigned keeps isalnum defined and both hex indexes within 0 to 15.
std::string encode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out.push_back(static_cast<char>(c));
        else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

HttpAnswer json_answer(int status, const Json& body) { return StubReply::json(body.dump(), status); }

// Seconds since the epoch of "YYYY-MM-DDTHH:MM:SS[.fff][Z|±HH:MM]" (UTC without a zone).
long long epoch(const std::string& t) {
    // A missing or short date counts as 0, so such an order sorts first and fails any filter set
    // to a date after 1970.
    if (t.size() < 19) return 0;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0.
    tm.tm_year = std::stoi(t.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(t.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(t.substr(8, 2));
    tm.tm_hour = std::stoi(t.substr(11, 2));
    tm.tm_min = std::stoi(t.substr(14, 2));
    tm.tm_sec = std::stoi(t.substr(17, 2));
    // timegm reads the fields as UTC whatever the machine's time zone is; mktime would shift them
    // by the local offset.
    long long at = static_cast<long long>(timegm(&tm));
    // Index 19 is the first character after the seconds. The fraction is skipped, not added, so
    // times within the same second compare equal.
    std::size_t z = 19;
    while (z < t.size() && (t[z] == '.' || std::isdigit(static_cast<unsigned char>(t[z])))) ++z;
    // A zone needs six characters, a sign and HH:MM. A plus sign means local time is ahead of UTC,
    // so the offset is subtracted: 12:00:00+02:00 gives off = 7200 and 10:00:00 UTC.
    if (z + 6 <= t.size() && (t[z] == '+' || t[z] == '-')) {
        const long long off = std::stoi(t.substr(z + 1, 2)) * 3600LL + std::stoi(t.substr(z + 4, 2)) * 60LL;
        at += t[z] == '+' ? -off : off;
    }
    return at;
}

// Uses the init/update/final form because it takes a key of any length, while the one-call form
// expects a key of fixed size. The result is 64 lowercase hex digits.
std::string hmac_hex(const std::string& key, const std::string& message) {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    crypto_auth_hmacsha256_final(&st, mac);
    // Two digits for each byte and the terminating zero that sodium_bin2hex writes.
    char hex[sizeof mac * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
    return hex;
}

// Repeats the client's own Host value, so a next-page link leads back to the address the client
// used.
std::string host_base(const HttpRequest& r) {
    const auto h = r.headers.find("host");
    return "http://" + (h != r.headers.end() ? h->second : "127.0.0.1:" + std::to_string(bound_port));
}

// A queued fault for this request, if any (used up as it is given).
std::optional<HttpAnswer> fault_for(const HttpRequest& r) {
    // Faults are tried in queue order and the first match wins, so an earlier broad fault hides a
    // later narrow one until it is spent.
    if (!state.contains("faults") || !state["faults"].is_array()) return std::nullopt;
    for (auto& f : state["faults"]) {
        // A spent fault stays in the list with times at 0 and is passed over here. Without times,
        // a fault is given once.
        if (f.value("times", 1) <= 0) continue;
        // The path matches as a prefix, and the default "/" fits every path that starts with a
        // slash.
        if (r.path.rfind(f.value("path", std::string("/")), 0) != 0) continue;
        if (f.contains("method") && f["method"] != r.method) continue;
        if (f.contains("contains") && r.target.find(f["contains"].get<std::string>()) == std::string::npos) continue;
        // Written back through the reference, so the countdown shows in the state document: times
        // 2 answers two matching requests, then the real answers return.
        f["times"] = f.value("times", 1) - 1;
        HttpAnswer a = StubReply::json(f.value("body", std::string("{}")), f.value("status", 500));
        // retryAfter has to be a JSON string, since get<std::string>() throws on a number.
        if (f.contains("retryAfter")) a.headers.emplace_back("Retry-After", f["retryAfter"].get<std::string>());
        return a;
    }
    return std::nullopt;
}

// ---- Shopify -------------------------------------------------------------

Json& shop() { return state["shopify"]; }

// A client passes through in order: authorize hands out a code, access_token trades the code for
// the token, and the paths after that demand the token. Codes, products and inventory are written
// through s into state, so later requests and /_fake/state see them. The shopify section has to be
// an object, because value() throws on null.
HttpAnswer shopify(const HttpRequest& r) {
    Json& s = shop();
    if (r.path == "/admin/oauth/authorize") {
        if (r.query.count("client_id") == 0 || r.query.at("client_id") != s.value("clientId", ""))
            return json_answer(400, {{"error", "invalid_request"}, {"error_description", "Unknown client_id"}});
        const std::string code = "code-" + std::to_string(s["codes"].size() + 1) + "-" + std::to_string(std::time(nullptr));
        // codes may be absent from the state: size() of a null is 0, and push_back turns the null
        // into an array.
        s["codes"].push_back(code);
        std::vector<std::pair<std::string, std::string>> q = {
            {"code", code}, {"shop", s.value("shopDomain", "demo.myshopify.com")},
            {"state", r.query.count("state") ? r.query.at("state") : ""}, {"timestamp", std::to_string(std::time(nullptr))}};
        if (s.contains("host")) q.emplace_back("host", s["host"].get<std::string>());
        // The signature covers the parameters in alphabetical order: code, host, shop, state,
        // timestamp. Signing them in another order would give a different digest.
        std::sort(q.begin(), q.end());
        // message is what gets signed and holds the plain values; query is what gets sent and
        // holds the encoded ones. A state of "a b" is signed as "state=a b" and sent as
        // "state=a%20b", so the receiver has to decode before checking.
        std::string message, query;
        for (const auto& [k, v] : q) {
            message += (message.empty() ? "" : "&") + k + "=" + v;
            query += (query.empty() ? "" : "&") + k + "=" + encode(v);
        }
        // The tampered signature has the length of a real one, so a client has to compare the
        // digest itself to reject it.
        const std::string sig = s.value("tamperHmac", false) ? std::string(64, '0') : hmac_hex(s.value("clientSecret", ""), message);
        const std::string redirect = r.query.count("redirect_uri") ? r.query.at("redirect_uri") : "";
        HttpAnswer moved;
        moved.status = 302;
        // hmac is added last because it cannot cover itself. The "?" is always appended, so
        // redirect_uri must come without a query of its own.
        moved.headers.emplace_back("Location", redirect + "?" + query + "&hmac=" + sig);
        return moved;
    }
    if (r.path == "/admin/oauth/access_token") {
        // With exceptions off, malformed JSON yields a discarded value that is not an object,
        // which leads to the 400 below.
        const Json body = Json::parse(r.body, nullptr, false);
        const bool client_ok = body.is_object() && body.value("client_id", "") == s.value("clientId", "") &&
                               body.value("client_secret", "") == s.value("clientSecret", "");
        auto& codes = s["codes"];
        const auto it = body.is_object() ? std::find(codes.begin(), codes.end(), body.value("code", "")) : codes.end();
        if (!client_ok || it == codes.end())
            return json_answer(400, {{"error", "invalid_request"},
                                     {"error_description", "The authorization code was not found or was already used"}});
        // A code works once. It is erased only after the client id and secret have matched, so a
        // failed attempt leaves it usable.
        codes.erase(it);
        return json_answer(200, {{"access_token", s.value("token", "")}, {"scope", "read_orders,write_products"}});
    }
    // Placed after the two OAuth paths because a client has no token yet when it calls them;
    // everything below needs it.
    const auto token = r.headers.find("x-shopify-access-token");
    if (token == r.headers.end() || token->second != s.value("token", ""))
        return json_answer(401, {{"errors", "[API] Invalid API key or access token (unrecognized login or wrong password)"}});
    const std::string api = "/admin/api/2024-01";
    if (r.path == api + "/shop.json") return json_answer(200, {{"shop", {{"name", s.value("name", "Demo Shop")}, {"domain", s.value("shopDomain", "")}}}});
    // Without locations in the state, the shop has one active location with id 1.
    if (r.path == api + "/locations.json") return json_answer(200, {{"locations", s.value("locations", Json::array({{{"id", 1}, {"active", true}}}))}});
    if (r.path == api + "/orders.json" && r.method == "GET") {
        std::size_t offset = 0;
        std::string since;
        std::size_t limit = 50;
        // Clamped to 1 to 250, so 0 becomes 1 and 1000 becomes 250.
        if (r.query.count("limit")) limit = std::max<std::size_t>(1, std::min<std::size_t>(250, std::stoul(r.query.at("limit"))));
        if (r.query.count("page_info")) {
            // Only limit may come beside page_info.
            for (const auto& [k, v] : r.query)
                if (k != "page_info" && k != "limit")
                    return json_answer(400, {{"errors", {{"page_info", {"Invalid value."}}}}});
            // The cursor is "offset|since", as written into the Link header below:
            // "50|2024-01-01T00:00:00Z" gives offset 50 and that date. The date travels inside it
            // because updated_at_min is refused beside page_info.
            const std::string info = r.query.at("page_info");
            const auto bar = info.find('|');
            offset = std::stoul(info.substr(0, bar));
            since = info.substr(bar + 1);
        } else if (r.query.count("updated_at_min")) {
            since = r.query.at("updated_at_min");
        }
        // pageSize in the state can only lower the limit. With pageSize 2, five orders come as
        // three pages, at offsets 0, 2 and 4.
        if (s.contains("pageSize")) limit = std::min<std::size_t>(limit, s["pageSize"].get<std::size_t>());
        // The filter includes the boundary: an order updated in the very second of since is
        // returned, unlike in the WooCommerce list.
        std::vector<Json> matching;
        for (const auto& o : s["orders"])
            if (since.empty() || epoch(o.value("updated_at", "")) >= epoch(since)) matching.push_back(o);
        // The stable sort keeps orders of the same second in their stored order, so offsets cut
        // the same sequence on each request while the orders do not change.
        std::stable_sort(matching.begin(), matching.end(),
                         [](const Json& a, const Json& b) { return epoch(a.value("updated_at", "")) < epoch(b.value("updated_at", "")); });
        Json page = Json::array();
        for (std::size_t i = offset; i < matching.size() && i < offset + limit; ++i) page.push_back(matching[i]);
        HttpAnswer a = json_answer(200, {{"orders", page}});
        // The link is given only while orders remain. For 120 matches and limit 50, offsets 0 and
        // 50 link onward, and offset 100 does not because 150 is past the end.
        if (offset + limit < matching.size())
            a.headers.emplace_back("Link", "<" + host_base(r) + api + "/orders.json?limit=" + std::to_string(limit) +
                                               "&page_info=" + encode(std::to_string(offset + limit) + "|" + since) +
                                               ">; rel=\"next\"");
        return a;
    }
    if (r.path == api + "/products.json" && r.method == "POST") {
        Json body = Json::parse(r.body, nullptr, false);
        if (!body.is_object() || !body.contains("product")) return json_answer(400, {{"errors", {{"product", "Required parameter missing or invalid"}}}});
        Json p = body["product"];
        // Ids follow the product count: the first product gets 7001, and its variant gets 8001
        // with inventory item 9001.
        const std::int64_t n = static_cast<std::int64_t>(s["products"].size()) + 1;
        p["id"] = 7000 + n;
        for (auto& v : p["variants"]) {
            v["id"] = 8000 + n;
            v["inventory_item_id"] = 9000 + n;
        }
        s["products"].push_back(p);
        return json_answer(201, {{"product", p}});
    }
    if (r.path.rfind(api + "/products/", 0) == 0 && r.method == "PUT") {
        Json body = Json::parse(r.body, nullptr, false);
        // Cuts the 10 characters of "/products/" and the 5 of ".json", so "/products/7001.json"
        // after the API prefix leaves "7001".
        const std::string id = r.path.substr(api.size() + 10, r.path.size() - api.size() - 10 - 5);
        for (auto& p : s["products"])
            if (std::to_string(p["id"].get<std::int64_t>()) == id && body.is_object()) {
                // A shallow merge: fields not sent stay, while a sent array such as variants
                // replaces the stored one whole.
                for (auto& [k, v] : body["product"].items()) p[k] = v;
                return json_answer(200, {{"product", p}});
            }
        return json_answer(404, {{"errors", "Not Found"}});
    }
    if (r.path == api + "/inventory_levels/set.json" && r.method == "POST") {
        Json body = Json::parse(r.body, nullptr, false);
        if (!body.is_object()) return json_answer(400, {{"errors", "bad body"}});
        // Stores an absolute quantity, not a change, so the last call wins. The key is the item id
        // alone, written as text because JSON object keys are strings.
        s["inventory"][std::to_string(body.value("inventory_item_id", 0))] = body.value("available", 0);
        return json_answer(200, {{"inventory_level", body}});
    }
    return json_answer(404, {{"errors", "Not Found"}});
}

// ---- WooCommerce ---------------------------------------------------------

HttpAnswer woo_error(int status, const std::string& code, const std::string& message) {
    // The status goes both into the HTTP answer and into data.status in the body.
    return json_answer(status, {{"code", code}, {"message", message}, {"data", {{"status", status}}}});
}

// The credentials are checked before any path, so a wrong key gets 401 even on an unknown route.
HttpAnswer woocommerce(const HttpRequest& r) {
    Json& w = state["woocommerce"];
    const auto auth = r.headers.find("authorization");
    bool ok = false;
    if (auth != r.headers.end() && auth->second.rfind("Basic ", 0) == 0) {
        const std::string b64 = auth->second.substr(6);
        // Decoded base64 is shorter than its text, so a buffer of the text's size is enough; it is
        // trimmed to the real length after decoding.
        std::string raw(b64.size(), '\0');
        std::size_t len = 0;
        if (sodium_base642bin(reinterpret_cast<unsigned char*>(raw.data()), raw.size(), b64.data(), b64.size(), nullptr, &len,
                              nullptr, sodium_base64_VARIANT_ORIGINAL) == 0) {
            raw.resize(len);
            // Comparing the joined pair avoids splitting at a colon, which the secret may itself
            // contain.
            ok = raw == w.value("key", "") + ":" + w.value("secret", "");
        }
    }
    if (!ok) return woo_error(401, "woocommerce_rest_cannot_view", "Sorry, you cannot list resources.");
    const std::string api = "/wp-json/wc/v3";
    if (r.path == api + "/orders" && r.method == "GET") {
        const std::size_t per_page = r.query.count("per_page") ? std::max<std::size_t>(1, std::min<std::size_t>(100, std::stoul(r.query.at("per_page")))) : 10;
        // Pages count from 1. Raising 0 to 1 keeps page - 1 from wrapping around in the unsigned
        // arithmetic below.
        const std::size_t page = r.query.count("page") ? std::max<std::size_t>(1, std::stoul(r.query.at("page"))) : 1;
        const std::string after = r.query.count("modified_after") ? r.query.at("modified_after") : "";
        // The filter is strict: an order modified in the very second of modified_after is left
        // out.
        std::vector<Json> matching;
        for (const auto& o : w["orders"])
            if (after.empty() || epoch(o.value("date_modified_gmt", "")) > epoch(after)) matching.push_back(o);
        std::stable_sort(matching.begin(), matching.end(), [](const Json& a, const Json& b) {
            return epoch(a.value("date_modified_gmt", "")) < epoch(b.value("date_modified_gmt", ""));
        });
        const std::size_t size = std::min<std::size_t>(per_page, w.value("pageSize", per_page));
        Json out = Json::array();
        // Page 3 with size 2 covers indexes 4 and 5; a page past the end gives an empty array.
        for (std::size_t i = (page - 1) * size; i < matching.size() && i < page * size; ++i) out.push_back(matching[i]);
        HttpAnswer a = json_answer(200, out);
        a.headers.emplace_back("X-WP-Total", std::to_string(matching.size()));
        // Rounds up: 5 orders at size 2 give (5 + 1) / 2 = 3 pages, and no orders give 0. Both
        // headers count the filtered orders, not the page.
        a.headers.emplace_back("X-WP-TotalPages", std::to_string((matching.size() + size - 1) / size));
        return a;
    }
    if (r.path == api + "/products/batch" && r.method == "POST") {
        Json body = Json::parse(r.body, nullptr, false);
        if (!body.is_object()) return woo_error(400, "rest_invalid_json", "The JSON body passed is not valid.");
        Json out = {{"create", Json::array()}, {"update", Json::array()}};
        // Each item succeeds or fails by itself and the batch still answers 200. p is a copy,
        // because it gains an id before being stored.
        for (auto p : body.value("create", Json::array())) {
            const std::string sku = p.value("sku", "");
            // Stays null unless a stored product has the same SKU; an empty SKU never clashes.
            // Items are stored as the loop goes, so a SKU repeated within one batch fails the
            // second time, with resource_id naming the first.
            Json taken;
            for (const auto& q : w["products"])
                if (!sku.empty() && q.value("sku", "") == sku) taken = q["id"];
            if (!taken.is_null()) {
                out["create"].push_back({{"id", 0},
                                         {"error", {{"code", "product_invalid_sku"},
                                                    {"message", "Invalid or duplicated SKU."},
                                                    {"data", {{"status", 400}, {"resource_id", taken}, {"unique_sku", sku}}}}}});
                continue;
            }
            p["id"] = 500 + static_cast<std::int64_t>(w["products"].size()) + 1;
            w["products"].push_back(p);
            out["create"].push_back(p);
        }
        for (const auto& u : body.value("update", Json::array())) {
            // Ids are compared as JSON values, so the text "501" does not match the number 501. An
            // unmatched item gets an error entry and the loop goes on.
            bool found = false;
            for (auto& q : w["products"])
                if (q["id"] == u.value("id", Json())) {
                    for (auto& [k, v] : u.items()) q[k] = v;
                    out["update"].push_back(q);
                    found = true;
                }
            if (!found)
                out["update"].push_back({{"id", u.value("id", Json())}, {"error", {{"code", "woocommerce_rest_product_invalid_id"}, {"message", "Invalid ID."}}}});
        }
        return json_answer(200, out);
    }
    return woo_error(404, "rest_no_route", "No route was found matching the URL and request method.");
}

HttpAnswer handle(const HttpRequest& r) {
    std::lock_guard lock(mu);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The control paths come before the log and the faults, so they are neither recorded nor
    // answered by a queued fault.
    if (r.path == "/_fake/state") {
        if (r.method == "PUT") {
            // Parsed into a separate value first, so a bad body leaves the current state
            // untouched.
            Json next = Json::parse(r.body, nullptr, false);
            if (!next.is_object()) return json_answer(400, {{"error", "state must be an object"}});
            // Replaces the whole document, so the log and queued faults are gone unless the new
            // one carries them.
            state = next;
        }
        return json_answer(200, state);
    }
    if (r.path == "/_fake/faults" && r.method == "POST") {
        Json f = Json::parse(r.body, nullptr, false);
        if (!f.is_object()) return json_answer(400, {{"error", "a fault is an object"}});
        state["faults"].push_back(f);
        return json_answer(200, state["faults"]);
    }
    // Logged before the fault check, so requests answered by a fault appear too and the spacing of
    // retries can be read from the times.
    state["log"].push_back({{"method", r.method}, {"target", r.target}, {"at", now}});
    // A fault is answered before the store code runs, so that request changes no orders, products
    // or codes.
    if (auto f = fault_for(r)) return *f;
    if (r.path.rfind("/admin/", 0) == 0) return shopify(r);
    if (r.path.rfind("/wp-json/", 0) == 0) return woocommerce(r);
    return json_answer(404, {{"error", "not found"}});
}

}  // namespace

int main(int argc, char** argv) {
    // libsodium has to be initialised before its other functions are used; a negative result means
    // failure.
    if (sodium_init() < 0) return 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--data") {
            std::ifstream in(argv[i + 1]);
            // A file that cannot be opened reads as empty input, which is also discarded and ends
            // in exit code 2.
            state = Json::parse(in, nullptr, false);
            if (!state.is_object()) {
                std::cerr << "talvora-store-fake: " << argv[i + 1] << " is not a JSON object\n";
                return 2;
            }
        } else {
            std::cerr << "usage: talvora-store-fake [--data FILE]\n";
            return 2;
        }
    }
    // Without --data the state is still null here; this makes /_fake/state answer an object from
    // the start.
    if (!state.is_object()) state = Json::object();
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    // Has to come before the server is created: threads inherit the mask of the thread that starts
    // them, and an unblocked thread could take the signal and end the process before sigwait sees
    // it.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    talvora::test::StubServer server([](const HttpRequest& r) {
        // The handlers let errors such as a non-numeric limit or a field of the wrong type throw;
        // they become a 500 with the error text here. Changes made to state before the throw
        // remain.
        try {
            return handle(r);
        } catch (const std::exception& e) {
            return json_answer(500, {{"error", e.what()}});
        }
    });
    bound_port = server.port();
    // std::endl flushes, so a process reading this through a pipe gets the port at once.
    std::cout << "talvora-store-fake listening on port " << bound_port << std::endl;
    int sig = 0;
    // Holds main, and with it the server object, until SIGTERM or SIGINT arrives; the server is
    // then destroyed on return.
    sigwait(&stop, &sig);
    return 0;
}
