// Learning-guide records.
//   GET    /api/v1/admin/learn-guides              every record with key and requiredPermissions
//   GET    /api/v1/admin/learn-guides/:key         one record (404 without one)
//   GET    /api/v1/super-admin/learn-guides        operators: the list, for the editor
//   GET    /api/v1/super-admin/learn-guides/:key   operators: one record
//   PUT    /api/v1/super-admin/learn-guides/:key   "sa_manage_guides": write a record
//   DELETE /api/v1/super-admin/learn-guides/:key   "sa_manage_guides": remove it
// Records are platform-wide; every text and list is checked before it is stored
// and the addresses must be http(s), since the client opens and shows them.
#include <cctype>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/database.hpp"
#include "core/data/timestamp.hpp"
#include "platform/guides/guides.hpp"

namespace talvora::platform::guides {

namespace {

// Serves guide records kept one row per key, with the content and the permission codes stored as
// JSON text. A write first turns the path and body into checked values through key_of, content_of
// and code_list, and only then opens its transaction, so a refused body never reaches the table.
// The helpers report bad input by throwing, which ends the request at the first problem found.
// Reads and the audit snapshots both go through kColumns and record_json, so a stored row has one
// JSON shape wherever it appears.
constexpr std::size_t kMaxKey = 64;
constexpr std::size_t kMaxTitle = 200;
constexpr std::size_t kMaxText = 5000;
constexpr std::size_t kMaxUrl = 2000;
constexpr std::size_t kMaxItems = 30;
constexpr std::size_t kMaxCodes = 50;

// A malformed key gets the same 404 as an unknown one: "Pos" fails on its capital P, and a key of
// 65 characters fails on length. A missing parameter becomes the empty string, which is refused
// too.
std::string key_of(const Request& request) {
    auto it = request.params.find("key");
    const std::string key = it == request.params.end() ? "" : it->second;
    bool valid = !key.empty() && key.size() <= kMaxKey;
    for (unsigned char c : key)
        if (!(std::islower(c) || std::isdigit(c) || c == '-')) valid = false;
    if (!valid) throw NotFound("Guide not found");
    return key;
}

// A missing field and an explicit null are treated alike: empty text when optional, an error when
// required. The contains test has to come first, because indexing a const Json by an absent key is
// undefined.
std::string text_field(const Json& body, const char* field, std::size_t max, bool required = false) {
    if (!body.contains(field) || body[field].is_null()) {
        if (required) throw BadRequest(field, std::string(field) + " is required");
        return {};
    }
    if (!body[field].is_string()) throw BadRequest(field, std::string(field) + " must be text");
    std::string value = body[field].get<std::string>();
    if (value.size() > max)
        throw BadRequest(field, std::string(field) + " must be at most " + std::to_string(max) + " characters");
    // Only the check ignores blanks. A required title of two spaces is refused, while " Till " is
    // stored with its spaces.
    if (required && value.find_first_not_of(" \t\r\n") == std::string::npos)
        throw BadRequest(field, std::string(field) + " is required");
    return value;
}

// Accepts absolute http(s) addresses and paths on the same site, such as "/uploads/pos.png".
bool web_address(const std::string& url) {
    auto starts = [&](std::string_view prefix) {
        if (url.size() <= prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    // A second slash is refused because browsers read "//host/x" as an address on another host,
    // not as a path on this site.
    return starts("https://") || starts("http://") || (url.size() > 1 && url[0] == '/' && url[1] != '/');
}

// An absent, null or empty address becomes JSON null, so the stored record still carries the
// field. The label only words the error; the field name is what the error is filed under.
Json url_field(const Json& body, const char* field, const std::string& label) {
    const std::string url = text_field(body, field, kMaxUrl);
    if (url.empty()) return nullptr;
    if (!web_address(url)) throw BadRequest(field, label + " must be an http(s) address");
    return url;
}

// A list of {title, description} items.
Json item_list(const Json& body, const char* field) {
    // Starting from an array makes an absent or null list come out as [], so readers can iterate
    // over it without a null check.
    Json out = Json::array();
    if (!body.contains(field) || body[field].is_null()) return out;
    if (!body[field].is_array()) throw BadRequest(field, std::string(field) + " must be a list");
    if (body[field].size() > kMaxItems)
        throw BadRequest(field, std::string(field) + " may hold at most " + std::to_string(kMaxItems) + " entries");
    for (const Json& item : body[field]) {
        if (!item.is_object()) throw BadRequest(field, std::string(field) + " entries must be objects");
        // Only these two fields are copied, so extra ones in an item are dropped. An error in here
        // is filed under "title" or "description", not under the name of the list.
        out.push_back({{"title", text_field(item, "title", kMaxTitle, true)},
                       {"description", text_field(item, "description", kMaxText)}});
    }
    return out;
}

// Like item_list, but an entry without an address is an error, since url_field alone would let it
// through as null.
Json screenshot_list(const Json& body) {
    Json out = Json::array();
    if (!body.contains("screenshots") || body["screenshots"].is_null()) return out;
    if (!body["screenshots"].is_array()) throw BadRequest("screenshots", "screenshots must be a list");
    if (body["screenshots"].size() > kMaxItems)
        throw BadRequest("screenshots", "screenshots may hold at most " + std::to_string(kMaxItems) + " entries");
    for (const Json& item : body["screenshots"]) {
        if (!item.is_object()) throw BadRequest("screenshots", "screenshots entries must be objects");
        Json url = url_field(item, "url", "Screenshot address");
        if (url.is_null()) throw BadRequest("screenshots", "Every screenshot needs an address");
        Json shot{{"url", url}};
        // An empty label is left out of the entry altogether, so readers have to allow for a
        // screenshot without one.
        if (std::string label = text_field(item, "label", kMaxTitle); !label.empty()) shot["label"] = label;
        out.push_back(std::move(shot));
    }
    return out;
}

// Checks the shape of the codes only: it does not compare them with the codes that exist, and it
// keeps duplicates and order as sent.
Json code_list(const Json& body) {
    Json out = Json::array();
    if (!body.contains("requiredPermissions") || body["requiredPermissions"].is_null()) return out;
    const Json& codes = body["requiredPermissions"];
    // The type test is needed beside the size test because a JSON object also has a size. The
    // message spells out 50, so it has to change together with kMaxCodes.
    if (!codes.is_array() || codes.size() > kMaxCodes)
        throw BadRequest("requiredPermissions", "requiredPermissions must be a list of at most 50 codes");
    for (const Json& code : codes) {
        // kMaxKey limits a code's length as well as a guide's key, so changing it affects both.
        if (!code.is_string() || code.get<std::string>().empty() || code.get<std::string>().size() > kMaxKey)
            throw BadRequest("requiredPermissions", "requiredPermissions must hold permission codes");
        out.push_back(code);
    }
    return out;
}

// The stored content of a written record.
Json content_of(const Json& body) {
    return {{"title", text_field(body, "title", kMaxTitle, true)},
            {"subtitle", text_field(body, "subtitle", kMaxTitle)},
            {"overview", text_field(body, "overview", kMaxText)},
            {"videoUrl", url_field(body, "videoUrl", "Video address")},
            {"tutorialUrl", url_field(body, "tutorialUrl", "Tutorial address")},
            {"screenshots", screenshot_list(body)},
            {"cards", item_list(body, "cards")},
            {"steps", item_list(body, "steps")}};
}

// Parsing here does not throw: text that is not valid JSON yields a discarded value, which the
// type checks replace with an empty object or list. One unreadable row therefore cannot fail the
// whole list. The key, codes and time are set after the content, so the columns win over fields of
// the same name inside it.
Json record_json(const data::Row& row) {
    Json record = Json::parse(row.get<std::string>("content"), nullptr, false);
    if (!record.is_object()) record = Json::object();
    Json codes = Json::parse(row.get<std::string>("required_permissions"), nullptr, false);
    record["key"] = row.get<std::string>("guide_key");
    record["requiredPermissions"] = codes.is_array() ? codes : Json::array();
    record["updatedAt"] = row.get<std::string>("updated_at");
    return record;
}

// record_json reads all four columns, so they must stay in this list. Callers append their own
// clause, starting with a space.
constexpr std::string_view kColumns = "SELECT guide_key, content, required_permissions, updated_at FROM learn_guides";

Response list_guides(Request&, app::Services& services) {
    const data::Rows rows = services.db.with_session(
        [&](data::Session& s) { return s.query(std::string(kColumns) + " ORDER BY guide_key"); });
    // With no rows the reply is an empty list, not null.
    Json list = Json::array();
    for (const auto& row : rows) list.push_back(record_json(row));
    return app::ok(list);
}

Response read_guide(Request& request, app::Services& services) {
    const std::string key = key_of(request);
    auto row = services.db.with_session(
        [&](data::Session& s) { return s.query_row(std::string(kColumns) + " WHERE guide_key = ?", {key}); });
    if (!row) throw NotFound("Guide not found");
    return app::ok(record_json(*row));
}

// Replaces the whole record: a field left out of the body is stored empty, not kept from the
// previous version. The auth context is dereferenced unchecked, so the route has to require a
// signed-in caller.
Response write_guide(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::string key = key_of(request);
    const Json& body = app::object_body(request);
    const Json content = content_of(body);
    const Json codes = code_list(body);
    const Json saved = services.db.transaction([&](data::Session& s) {
        const std::string now = data::now_timestamp();
        // Read before the upsert, because the old row decides between "create" and "update" in the
        // audit entry and supplies its before state.
        auto before = s.query_row(std::string(kColumns) + " WHERE guide_key = ?", {key});
        const Json before_json = before ? record_json(*before) : Json::object();
        // One statement either way, so two editors saving at once both land
        // (the later write wins) instead of one failing on the key.
        s.execute("INSERT INTO learn_guides (guide_key, content, required_permissions, updated_by_id, created_at, "
                  "updated_at) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (guide_key) DO UPDATE SET "
                  "content = excluded.content, required_permissions = excluded.required_permissions, "
                  "updated_by_id = excluded.updated_by_id, updated_at = excluded.updated_at",
                  {key, content.dump(), codes.dump(), ctx.user_id, now, now});
        // The row is read back in the same transaction, so the reply and the audit entry show what
        // was stored. The result can be dereferenced directly because the statement above has just
        // written that key. created_at is absent from the update list, so it keeps the time of the
        // first save.
        Json after = record_json(*s.query_row(std::string(kColumns) + " WHERE guide_key = ?", {key}));
        // Guides have a text key and no numeric id, so the entity id is 0 and the message names
        // the key.
        data::record_audit(s, &ctx, before ? "update" : "create", "learn_guide", 0, before_json, after,
                           "Guide " + key + " saved");
        return after;
    });
    return app::ok(saved, "Guide saved");
}

Response delete_guide(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::string key = key_of(request);
    services.db.transaction([&](data::Session& s) {
        // The row has to be fetched before the delete, since the audit entry keeps its content. It
        // also makes removing an absent guide a 404.
        auto before = s.query_row(std::string(kColumns) + " WHERE guide_key = ?", {key});
        if (!before) throw NotFound("Guide not found");
        s.execute("DELETE FROM learn_guides WHERE guide_key = ?", {key});
        data::record_audit(s, &ctx, "delete", "learn_guide", 0, record_json(*before), nullptr,
                           "Guide " + key + " removed");
    });
    return app::ok(nullptr, "Guide removed");
}

}  // namespace

// The portal and console GET paths share their handlers and differ only in who may call them, so a
// change to either handler shows in both places.
std::vector<app::Route> routes() {
    // Reading is open to every signed-in user (the hub and pages have no
    // guard); only operators holding "sa_manage_guides" write.
    const auto readers = app::Access::signed_in();
    const auto operators = app::Access::operators();
    const auto editors = app::Access::operators({"sa_manage_guides"});
    return {
        {"GET", "/api/v1/admin/learn-guides", readers, list_guides},
        {"GET", "/api/v1/admin/learn-guides/:key", readers, read_guide},
        {"GET", "/api/v1/super-admin/learn-guides", editors, list_guides},
        {"GET", "/api/v1/super-admin/learn-guides/:key", operators, read_guide},
        {"PUT", "/api/v1/super-admin/learn-guides/:key", editors, write_guide},
        {"DELETE", "/api/v1/super-admin/learn-guides/:key", editors, delete_guide},
    };
}

}  // namespace talvora::platform::guides
