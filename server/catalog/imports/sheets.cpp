// Google Sheet links: the business's Google account (sign-in through the
// connector's OAuth flow, with a single-use state bound to the user who
// started it; the tokens stay on the service), its spreadsheets, tabs and
// previews, and each module's link (spreadsheet, tabs, column mapping) with
// its sync. Without the connector's settings the account cannot be linked:
// the status says why and the calls that need Google answer 503 with it.
#include <algorithm>
#include <cctype>
#include <set>

#include "catalog/imports/handlers.hpp"
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/auth.hpp"
#include "core/data/timestamp.hpp"
#include "catalog/imports/sheet_sync.hpp"
#include "core/session/sealed.hpp"

#include <ctime>

#include <sodium.h>

namespace talvora::catalog::imports {

namespace {

constexpr std::int64_t kStateLifetime = 600;  // seconds a sign-in may take
// Counts the header row, which the preview shows like any other.
constexpr std::size_t kPreviewRows = 20;
// The error text in save_connection spells this number out, so the two must be changed together.
constexpr std::size_t kMaxTabs = 50;

std::int64_t now_seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// An empty reason means the connector is configured. Handlers call this before they use a
// connector without checking it for null.
void require_configured(const Services& services) {
    if (auto reason = not_configured_reason(services.config); !reason.empty()) throw ApiError(503, reason);
}

// Field keys a module's mapping may use and those it must map.
struct ModuleFields {
    std::set<std::string> known;  // empty: any plain key
    std::vector<std::string> required;
};

// An empty result means the module is unknown, which require_module turns into an error. A new
// module also has to be added to the choices in save_connection and to the message in
// require_module, and it needs a registered target before its rows can be synced.
std::optional<ModuleFields> fields_of(const std::string& module) {
    if (module == "customers")
        return ModuleFields{{"name", "phone", "email", "address", "notes", "joinedDate", "customerId"}, {"name"}};
    if (module == "products")
        return ModuleFields{{"name", "sku", "barcode", "category", "price", "minSellingPrice", "cost", "stock",
                             "lowStockThreshold", "supplier", "manufacturer", "condition", "description",
                             "physicalLocation", "warrantyDays", "status"},
                            {"name"}};
    // Projects accept any plain key and require none. Whether a mapping fits a given project is
    // left to the target's check, made in save_connection.
    if (module == "projects") return ModuleFields{{}, {}};
    return std::nullopt;
}

// A letter first, then letters, digits or underscores, 50 characters at most: "size_2" passes,
// "2size" and "shelf-no" do not. The unsigned char casts keep isalpha and isalnum within the
// values they are defined for.
bool plain_key(const std::string& key) {
    return !key.empty() && key.size() <= 50 && std::isalpha(static_cast<unsigned char>(key[0])) &&
           std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// The text ends after the table name so that each caller can append its own WHERE clause.
// connection_json reads the columns by name, so one that it uses must stay in this list.
constexpr const char* kColumns =
    "SELECT id, module, owner_id, spreadsheet_id, spreadsheet_name, sheet_name, sheet_names, column_mapping, "
    "last_sync_at, last_sync_error, last_sync_count, created_at, updated_at FROM sheet_connections ";

// The form in which a link goes out to clients and into the audit log. Ids are sent as strings,
// and columns that may be null are tested first, because they are read as plain text otherwise.
Json connection_json(const data::Row& row) {
    // Stored text that does not parse becomes an empty mapping or list instead of an exception, so
    // one bad row does not make a whole listing fail.
    Json mapping = Json::parse(row.get<std::string>("column_mapping"), nullptr, false);
    if (!mapping.is_object()) mapping = Json::object();
    Json tabs = Json::parse(row.get<std::string>("sheet_names"), nullptr, false);
    if (!tabs.is_array()) tabs = Json::array();
    Json out{{"id", std::to_string(row.get<std::int64_t>("id"))},
             {"module", row.get<std::string>("module")},
             {"spreadsheetId", row.get<std::string>("spreadsheet_id")},
             {"spreadsheetName", row.is_null("spreadsheet_name") ? Json(nullptr) : Json(row.get<std::string>("spreadsheet_name"))},
             {"sheetName", row.get<std::string>("sheet_name")},
             {"columnMapping", mapping},
             {"sheetNames", tabs},
             {"lastSyncAt", row.is_null("last_sync_at") ? Json(nullptr) : Json(row.get<std::string>("last_sync_at"))},
             {"lastSyncError", row.is_null("last_sync_error") ? Json(nullptr) : Json(row.get<std::string>("last_sync_error"))},
             {"lastSyncCount", row.get<std::int64_t>("last_sync_count")},
             {"createdAt", row.get<std::string>("created_at")},
             {"updatedAt", row.get<std::string>("updated_at")}};
    // Owner 0 stands for a link of the whole module, and the field is then left out.
    if (std::int64_t owner = row.get<std::int64_t>("owner_id")) out["ownerId"] = std::to_string(owner);
    return out;
}

// Guards the handlers that change a link or browse the account. The status and the two lookups of
// saved links call business_of alone, so they do not ask for this permission.
void require_manager(const AuthContext& ctx) {
    business_of(ctx);
    if (!holds(ctx, "manage_google_sheet_connections")) throw Forbidden();
}

// Hands its argument back so that a handler can check and store it in one statement.
std::string require_module(const std::string& module) {
    if (!fields_of(module)) throw BadRequest("module", "module must be one of customers, products, projects");
    return module;
}

// A page of this application to come back to: a path of its own, never
// another site.
void check_return_path(const std::optional<std::string>& path) {
    if (!path || path->empty()) throw BadRequest("returnTo", "returnTo is required");
    // "/admin/products" passes, and so does "/" alone. A second slash or a backslash is refused
    // because browsers read "//name" as the address of another host, and line breaks because the
    // path ends up in a Location header.
    if (path->size() > 500 || (*path)[0] != '/' || (path->size() > 1 && ((*path)[1] == '/' || (*path)[1] == '\\')) ||
        path->find_first_of("\r\n") != std::string::npos)
        throw BadRequest("returnTo", "returnTo must be a path of this application, such as /admin/products");
}

}  // namespace

namespace {

// The origin the browser comes back to after the sign-in: the calling
// page's own when it is one this service serves (an allowed CORS origin or
// its public address), else the public address.
std::string return_origin(const Request& request, const Services& services) {
    // The header must equal a configured origin exactly, since it becomes the start of the address
    // the browser is sent to. A missing or unlisted one is no error: the public address is used in
    // its place.
    const auto origin = request.header("Origin");
    if (origin && !origin->empty()) {
        for (const auto& allowed : services.config.cors_origins)
            if (*origin == allowed) return *origin;
        if (*origin == services.public_base_url) return *origin;
    }
    return services.public_base_url;
}

// 32 random bytes from libsodium, written as 64 hex digits. That fits within the 200 characters
// sheets_callback accepts and needs no encoding in a URL.
std::string random_state() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

Response redirect(const std::string& location) {
    Response r;
    r.status = 302;
    r.content_type = "text/plain; charset=utf-8";
    r.body = "Redirecting to " + location;
    r.headers.emplace_back("Location", location);
    // Each of these redirects carries the outcome of one sign-in, so a cached copy must not be
    // replayed for another.
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

// The fragment has to stay at the end, so it is cut off and put back: "/a?x=1#top" with "k=v"
// gives "/a?x=1&k=v#top". `pair` is added as it is, so callers must pass text that needs no
// encoding.
std::string with_query(const std::string& url, const std::string& pair) {
    const auto hash = url.find('#');
    // Without a fragment `hash` is npos, and substr then takes the whole address.
    std::string base = url.substr(0, hash);
    base += (base.find('?') == std::string::npos ? "?" : "&") + pair;
    return hash == std::string::npos ? base : base + url.substr(hash);
}

// An error code from Google made safe for a query value: [a-z0-9_] only.
std::string error_code(const std::string& text) {
    // At most 60 characters are kept; letters are lowercased and anything else becomes an
    // underscore, so "Access-Denied" turns into "access_denied". The result can go into
    // with_query, which does not encode.
    std::string out;
    for (char c : text.substr(0, 60)) {
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out += (std::isalnum(static_cast<unsigned char>(l)) || l == '_') ? l : '_';
    }
    return out.empty() ? "sign_in_failed" : out;
}

std::string text_of(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

}  // namespace

// Open to any user of the business. Tokens are not unsealed here: "connected" says that the
// connector is configured and an account row is stored, not that Google would still accept it.
Response sheets_status(Request& request, Services& services) {
    const std::int64_t business = business_of(*request.auth);
    const std::string reason = not_configured_reason(services.config);
    auto row = services.db.query_row("SELECT email FROM sheet_accounts WHERE business_id = ?", {business});
    Json data{{"connected", reason.empty() && row.has_value()},
              {"email", row && !row->is_null("email") ? Json(row->get<std::string>("email")) : Json(nullptr)},
              {"configured", reason.empty()}};
    // "reason" tells the view why no account can be linked, before anyone tries.
    if (!reason.empty()) data["reason"] = reason;
    return app::ok(data);
}

// First step of the sign-in. It stores a state row that says who started it and where to return,
// and hands out Google's address with the state in it. sheets_callback picks the row up again when
// the browser comes back.
Response sheets_auth_url(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    const auto return_to = request.query_param("returnTo");
    check_return_path(return_to);
    // Checked before a state is stored, and it is what the use of the connector at the end relies
    // on.
    require_configured(services);
    // The state row is bound to a user, and the callback later checks that user, so a context
    // without one cannot start a sign-in.
    if (!ctx.user_id) throw Forbidden();
    const std::string state = random_state();
    const std::int64_t now = now_seconds();
    services.db.transaction([&](data::Session& s) {
        // Each new sign-in clears out expired states, so abandoned ones do not pile up.
        s.execute("DELETE FROM sheet_oauth_states WHERE expires_at < ?", {now});
        s.execute("INSERT INTO sheet_oauth_states (state_hash, business_id, user_id, return_to, origin, expires_at) "
                  "VALUES (?, ?, ?, ?, ?, ?)",
                  {data::token_digest(state), ctx.business_id, ctx.user_id, *return_to, return_origin(request, services),
                   now + kStateLifetime});
    });
    const auto connector = sheet_connector(services.config, services.public_base_url);
    return app::ok({{"url", connector->authorization_url(state)}});
}

// GET /api/v1/google-sheets/callback: where Google sends the browser back.
// No bearer token comes with it: the state names the sign-in (and the user
// and business it was started for) and is taken once.
Response sheets_callback(Request& request, Services& services) {
    const std::string state = request.query_param("state").value_or("");
    // Stays empty for a missing, overlong, unknown or already used state, so all of these end in
    // the same answer below.
    std::optional<data::Row> started;
    if (!state.empty() && state.size() <= 200) {
        const std::string hash = data::token_digest(state);
        // Reading and deleting happen in one transaction, and the delete must hit exactly one row.
        // Of two callbacks with the same state, only the one whose delete counts gets the row.
        started = services.db.transaction([&](data::Session& s) -> std::optional<data::Row> {
            auto row = s.query_row("SELECT state_hash, business_id, user_id, return_to, origin, expires_at "
                                   "FROM sheet_oauth_states WHERE state_hash = ?",
                                   {hash});
            if (!row || s.execute("DELETE FROM sheet_oauth_states WHERE state_hash = ?", {hash}) != 1)
                return std::nullopt;
            return row;
        });
    }
    // A state made at 1000 expires at 1600: it is still taken at 1600 and refused at 1601. An
    // expired one has been deleted by now as well, so trying again needs a new sign-in.
    if (!started || started->get<std::int64_t>("expires_at") < now_seconds()) {
        Response r;
        r.status = 400;
        r.content_type = "text/plain; charset=utf-8";
        r.body = "This Google sign-in has expired or was already used. Go back to Talvora POS and choose Connect "
                 "Google Account again.";
        return r;
    }
    // Both parts come from the stored row and were checked when the sign-in began, so nothing in
    // the callback's own query decides where the browser goes.
    const std::string back = started->get<std::string>("origin") + started->get<std::string>("return_to");
    const std::int64_t business = started->get<std::int64_t>("business_id");
    const std::int64_t user = started->get<std::int64_t>("user_id");
    // Google reports a refusal, such as the user declining, in this parameter. The state is
    // already spent at this point.
    if (auto denied = request.query_param("error"); denied && !denied->empty())
        return redirect(with_query(back, "googleError=" + error_code(*denied)));
    // The user must still be an active member of the business.
    if (!services.db.query_row("SELECT id FROM users WHERE id = ? AND business_id = ? AND is_active = 1", {user, business}))
        return redirect(with_query(back, "googleError=account_not_allowed"));
    // The length is bounded before the code is passed on to the connector.
    const std::string code = request.query_param("code").value_or("");
    if (code.empty() || code.size() > 2048) return redirect(with_query(back, "googleError=missing_code"));
    auto connector = sheet_connector(services.config, services.public_base_url);
    // This is a separate request from the one that checked the settings, so the connector is
    // tested again.
    if (!connector) return redirect(with_query(back, "googleError=not_configured"));
    try {
        SheetTokens tokens = connector->exchange_code(code);
        // Declared outside the inner try so that it simply stays empty when the lookup of the
        // address fails.
        std::optional<std::string> email;
        try {
            email = connector->account_email(tokens.access_token);
        } catch (const std::exception&) {
            // The address is only shown; the link works without it.
        }
        store_sheet_account(services, business, user, tokens, email);
        // The callback carries no login of its own, so the context for the audit entry is built
        // from the state row and names the user who started the sign-in.
        AuthContext actor;
        actor.business_id = business;
        actor.user_id = user;
        services.db.transaction([&](data::Session& s) {
            data::record_audit(s, &actor, "create", "sheet_account", business, nullptr,
                               {{"name", email.value_or("Google account")}}, "Google account connected");
        });
    } catch (const SheetGrantRefused&) {
        // A refused code gets its own error value, so the page can tell it from a failed exchange.
        // This handler has to stand before the general one, which would take the exception
        // otherwise.
        return redirect(with_query(back, "googleError=invalid_grant"));
    } catch (const std::exception&) {
        return redirect(with_query(back, "googleError=token_exchange_failed"));
    }
    return redirect(with_query(back, "googleConnected=1"));
}

Response sheets_disconnect(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    // Filled inside the transaction and used after it, so the request to Google is not made while
    // the transaction is open.
    std::optional<std::string> refresh;
    services.db.transaction([&](data::Session& s) {
        auto row = s.query_row("SELECT email, refresh_token FROM sheet_accounts WHERE business_id = ?", {ctx.business_id});
        // Without an account there is nothing to delete or audit, and the answer is the same, so
        // disconnecting twice is no error.
        if (!row) return;
        // If the token cannot be unsealed, this stays empty and the revocation is skipped, but the
        // row is deleted all the same. Saved links are not touched: the scheduled job passes over
        // them until an account is connected again.
        refresh = session::unseal(services, kRefreshLabel, row->get<std::string>("refresh_token"));
        s.execute("DELETE FROM sheet_accounts WHERE business_id = ?", {ctx.business_id});
        data::record_audit(s, &ctx, "delete", "sheet_account", ctx.business_id,
                           {{"name", row->get_opt<std::string>("email").value_or("Google account")}}, nullptr,
                           "Google account disconnected");
    });
    // The grant ends at Google too; the stored tokens are gone either way.
    if (refresh && !refresh->empty())
        if (auto connector = sheet_connector(services.config, services.public_base_url)) connector->revoke(*refresh);
    return app::ok({{"connected", false}, {"email", nullptr}}, "Google account disconnected");
}

Response list_spreadsheets(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    // The list is built inside the function because with_sheet_access may run it a second time
    // after renewing the token. A list captured from outside would then hold the entries of both
    // runs.
    return app::ok(with_sheet_access(services, ctx.business_id, [](SheetConnector& c, const std::string& access) {
        Json list = Json::array();
        for (const auto& s : c.spreadsheets(access)) list.push_back({{"id", s.id}, {"name", s.name}});
        return list;
    }));
}

Response list_tabs(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    const std::string id = request.params.at("id");
    // An empty or overlong id cannot name a spreadsheet, so it is answered here without a request
    // to Google.
    if (id.empty() || id.size() > 200) throw NotFound("Spreadsheet not found");
    return app::ok(with_sheet_access(services, ctx.business_id, [&](SheetConnector& c, const std::string& access) {
        Json list = Json::array();
        for (const auto& t : c.tabs(access, id)) list.push_back({{"id", t.id}, {"title", t.title}});
        return list;
    }));
}

Response preview_tab(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    const std::string id = request.params.at("id");
    if (id.empty() || id.size() > 200) throw NotFound("Spreadsheet not found");
    // A missing tab name is passed on to the connector as an empty string.
    const std::string tab = request.query_param("tab").value_or("");
    if (tab.size() > 255) throw BadRequest("tab", "tab is longer than 255 characters");
    return app::ok(with_sheet_access(services, ctx.business_id, [&](SheetConnector& c, const std::string& access) {
        Json rows = Json::array();
        for (const auto& row : c.values(access, id, tab, kPreviewRows)) rows.push_back(row);
        return rows;
    }));
}

// Looks up by owner alone, without a module. That is enough because projects are the only module
// for which save_connection stores an owner.
Response list_owner_connections(Request& request, Services& services) {
    const std::int64_t business = business_of(*request.auth);
    const std::int64_t owner = request.id_param();
    Json list = Json::array();
    for (const auto& row : services.db.query(std::string(kColumns) + "WHERE business_id = ? AND owner_id = ? ORDER BY id",
                                             {business, owner}))
        list.push_back(connection_json(row));
    return app::ok(list);
}

Response get_module_connection(Request& request, Services& services) {
    const std::int64_t business = business_of(*request.auth);
    const std::string module = require_module(request.params.at("module"));
    // Owner 0 selects the link of the whole module. For projects this finds none of the links made
    // by save_connection, as those carry an owner. No link is a normal answer and gives null.
    auto row = services.db.query_row(std::string(kColumns) + "WHERE business_id = ? AND module = ? AND owner_id = 0",
                                     {business, module});
    return app::ok(row ? connection_json(*row) : Json(nullptr));
}

// Checks the whole body first, then writes the link and its audit entry in one transaction, and
// only after the commit runs a first sync. An error in the body therefore changes nothing, and an
// error of the sync does not undo the save.
Response save_connection(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    const Json& body = app::object_body(request);
    const std::string module = app::require_choice(body, "module", {"customers", "products", "projects"});
    // Dereferenced without a test: each choice allowed on the line above must be known to
    // fields_of.
    const ModuleFields fields = *fields_of(module);
    const std::string spreadsheet_id = app::require_text(body, "spreadsheetId", {1, 200});
    const auto spreadsheet_name = app::optional_text(body, "spreadsheetName", {0, 255});
    const std::string sheet_name = app::optional_text(body, "sheetName", {0, 255}).value_or("");
    std::int64_t owner = 0;
    if (module == "projects") {
        // "ownerId" is looked at only when "projectId" is absent. An explicit null in "projectId"
        // is an error even if "ownerId" is there.
        auto it = body.find("projectId");
        if (it == body.end()) it = body.find("ownerId");
        if (it == body.end() || it->is_null()) throw BadRequest("projectId", "projectId is required");
        // Text is accepted as well as a number, since connection_json sends the owner's id as text
        // and a client may send it back unchanged. Ids start at 1, because 0 means no owner.
        if (it->is_string()) {
            auto n = money::parse_scaled(it->get<std::string>(), 0);
            if (!n || *n < 1) throw BadRequest("projectId", "projectId must be an id");
            owner = *n;
        } else if (it->is_number_integer() && it->get<std::int64_t>() >= 1) {
            owner = it->get<std::int64_t>();
        } else {
            throw BadRequest("projectId", "projectId must be an id");
        }
    }

    auto mapping_it = body.find("columnMapping");
    if (mapping_it == body.end() || !mapping_it->is_object())
        throw BadRequest("columnMapping", "columnMapping must be an object of field -> column letter");
    // Null and "" mean that a field is not mapped, and it is left out of the result. Otherwise one
    // capital letter is required, which is the form row_object turns into a column index. `path`
    // serves only the error text.
    auto letter_of = [](const std::string& path, const Json& letter) -> std::optional<std::string> {
        if (letter.is_null() || (letter.is_string() && letter.get<std::string>().empty())) return std::nullopt;
        if (!letter.is_string() || letter.get<std::string>().size() != 1 || letter.get<std::string>()[0] < 'A' ||
            letter.get<std::string>()[0] > 'Z')
            throw BadRequest("columnMapping", "columnMapping." + path + " must be a column letter A to Z");
        return letter.get<std::string>();
    };
    Json mapping = Json::object();
    for (const auto& [key, letter] : mapping_it->items()) {
        // A project's category fields come inside "extra".
        if (key == "extra" && fields.known.empty()) {
            if (!letter.is_object()) throw BadRequest("columnMapping", "columnMapping.extra must be an object of field -> column letter");
            Json extra = Json::object();
            for (const auto& [k, l] : letter.items()) {
                if (!plain_key(k)) throw BadRequest("columnMapping", "columnMapping.extra has an unknown field: " + k.substr(0, 50));
                if (auto v = letter_of("extra." + k, l)) extra[k] = *v;
            }
            // An "extra" in which no field has a letter is dropped, so the saved mapping holds no
            // empty object.
            if (!extra.empty()) mapping["extra"] = extra;
            continue;
        }
        // A module with a fixed list accepts only names from it; one with an empty list accepts
        // any name that plain_key allows.
        if (!fields.known.empty() ? !fields.known.count(key) : !plain_key(key))
            throw BadRequest("columnMapping", "columnMapping has an unknown field: " + key.substr(0, 50));
        if (auto v = letter_of(key, letter)) mapping[key] = *v;
    }
    // Counts the top-level entries after unmapped ones have been left out; "extra" counts as one,
    // whatever it holds.
    if (mapping.size() > 60) throw BadRequest("columnMapping", "columnMapping maps too many fields");
    // Stays an empty list when no tabs are sent, and sync_link then reads the tab given as
    // "sheetName".
    Json tabs = Json::array();
    if (auto it = body.find("sheetNames"); it != body.end() && !it->is_null()) {
        if (!it->is_array() || it->size() > kMaxTabs)
            throw BadRequest("sheetNames", "sheetNames must be a list of at most 50 tab names");
        for (const auto& tab : *it) {
            if (!tab.is_string() || tab.get<std::string>().size() > 255)
                throw BadRequest("sheetNames", "sheetNames must be tab names of at most 255 characters");
            tabs.push_back(tab);
        }
    }
    std::vector<std::string> missing;
    // Looks at the cleaned mapping, so a required field sent with null or "" counts as missing.
    // The message can name a fixed field because "name" is the only one fields_of requires.
    for (const auto& field : fields.required)
        if (!mapping.contains(field)) missing.push_back(field);
    if (!missing.empty()) throw BadRequest("columnMapping", "Please map required fields: Name");

    // A null branch makes sync_link use the main branch of the business.
    const data::Value branch = ctx.branch_id ? data::Value(ctx.branch_id) : data::Value(nullptr);
    Json saved = services.db.transaction([&](data::Session& s) {
        // Checked in the same transaction as the write. The throw for a missing project, or for a
        // mapping that does not fit it, leaves the old link and its row keys as they were.
        if (owner && !sheet_owner_exists(s, module, ctx.business_id, owner)) throw NotFound("Project not found");
        if (owner) check_sheet_mapping(s, module, ctx.business_id, owner, mapping);
        // A link is identified by business, module and owner, so saving again for the same three
        // changes the existing link instead of adding another.
        auto before = s.query_row(std::string(kColumns) + "WHERE business_id = ? AND module = ? AND owner_id = ?",
                                  {ctx.business_id, module, owner});
        const data::Value name = spreadsheet_name ? data::Value(*spreadsheet_name) : data::Value(nullptr);
        std::int64_t id;
        // An update leaves created_by and the time and count of the last sync as they are; only
        // the last error is cleared.
        if (before) {
            id = before->get<std::int64_t>("id");
            // Another sheet or mapping: its rows are new to the link.
            s.execute("DELETE FROM sheet_sync_rows WHERE connection_id = ?", {id});
            s.execute("UPDATE sheet_connections SET spreadsheet_id = ?, spreadsheet_name = ?, sheet_name = ?, "
                      "sheet_names = ?, column_mapping = ?, branch_id = ?, last_sync_error = NULL, updated_at = ? "
                      "WHERE id = ?",
                      {spreadsheet_id, name, sheet_name, tabs.dump(), mapping.dump(), branch, data::now_timestamp(), id});
        } else {
            id = s.insert("INSERT INTO sheet_connections (business_id, module, owner_id, spreadsheet_id, spreadsheet_name, "
                          "sheet_name, sheet_names, column_mapping, branch_id, created_by) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                          {ctx.business_id, module, owner, spreadsheet_id, name, sheet_name, tabs.dump(), mapping.dump(),
                           branch, ctx.user_id ? data::Value(ctx.user_id) : data::Value(nullptr)});
        }
        // Read back from the table so that the answer includes values the statements above do not
        // set, such as created_at on a new link.
        Json after = connection_json(*s.query_row(std::string(kColumns) + "WHERE id = ?", {id}));
        // The audit entry gets a "name" of its own, the spreadsheet's name or else its id. It is
        // added to a copy, so the client's answer does not carry it.
        Json audited = after;
        audited["name"] = after["spreadsheetName"].is_null() ? after["spreadsheetId"] : after["spreadsheetName"];
        data::record_audit(s, &ctx, before ? "update" : "create", "sheet_connection", id,
                           before ? connection_json(*before) : Json(nullptr), audited);
        return after;
    });
    // "Connect & Sync": the first sync runs at once when an account is linked;
    // its fault stays on the link (lastSyncError) and the link is kept.
    if (not_configured_reason(services.config).empty() &&
        services.db.query_row("SELECT business_id FROM sheet_accounts WHERE business_id = ?", {ctx.business_id})) {
        // connection_json has turned the id into text, so it is parsed back here.
        const std::int64_t id = std::stoll(saved["id"].get<std::string>());
        try {
            // Runs after the commit because sync_link reads the link afresh and opens its own
            // transaction with a lock on the row.
            sync_link(services, ctx.business_id, id, ctx.user_id);
        } catch (const ApiError&) {
        }
        // The sync has changed the last sync's time, count or error since `saved` was built, so
        // the link is read once more.
        saved = connection_json(*services.db.query_row(std::string(kColumns) + "WHERE id = ?", {id}));
    }
    return app::ok(saved, "Sheet connection saved", 201);
}

Response remove_connection(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // Read before the delete, since the audit entry records what the link held. The business
        // in the condition keeps the links of other businesses out of reach.
        auto row = s.query_row(std::string(kColumns) + "WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        if (!row) throw NotFound("Sheet connection not found");
        s.execute("DELETE FROM sheet_connections WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        Json before = connection_json(*row);
        // Only the audit entry needs a name; an unnamed spreadsheet is listed by its id.
        before["name"] = before["spreadsheetName"].is_null() ? before["spreadsheetId"] : before["spreadsheetName"];
        data::record_audit(s, &ctx, "delete", "sheet_connection", id, before, nullptr);
    });
    return app::ok({{"id", std::to_string(id)}}, "Sheet disconnected");
}

Response sync_connection(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    const std::int64_t id = request.id_param();
    // Runs the sync within the request. Rejected rows do not make it fail: they come back in
    // "errors" beside the count of rows written. A fault of the account or of the link itself is
    // thrown and becomes the answer.
    const SyncOutcome out = sync_link(services, ctx.business_id, id, ctx.user_id);
    // One row reads "1 record synced"; none and several take the plural, as in "0 records synced".
    return app::ok({{"count", out.count}, {"errors", out.errors}, {"lastSyncAt", out.synced_at}},
                   "Sync complete — " + std::to_string(out.count) + " record" + (out.count == 1 ? "" : "s") + " synced");
}

}  // namespace talvora::catalog::imports
