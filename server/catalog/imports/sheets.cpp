// Google Sheet links. The service stores each module's link (spreadsheet,
// tab, column mapping); reading sheets needs a Google Sheets connector, and
// until one is configured the account is "not connected": the sign-in,
// spreadsheet, tab, preview and sync endpoints answer 503 with that message
// and change nothing.
#include <algorithm>
#include <cctype>
#include <set>

#include "catalog/imports/handlers.hpp"
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::catalog::imports {

namespace {

const char* const kNotConnected = "Google Sheets is not connected: no Google Sheets connector is configured on this service";

[[noreturn]] void not_connected() { throw ApiError(503, kNotConnected); }

// Field keys a module's mapping may use and those it must map.
struct ModuleFields {
    std::set<std::string> known;  // empty: any plain key
    std::vector<std::string> required;
};

std::optional<ModuleFields> fields_of(const std::string& module) {
    if (module == "customers")
        return ModuleFields{{"name", "phone", "email", "address", "notes", "joinedDate", "customerId"}, {"name"}};
    if (module == "products")
        return ModuleFields{{"name", "sku", "barcode", "category", "price", "minSellingPrice", "cost", "stock",
                             "lowStockThreshold", "supplier", "manufacturer", "condition", "description",
                             "physicalLocation", "warrantyDays", "status"},
                            {"name"}};
    if (module == "projects") return ModuleFields{{}, {}};
    return std::nullopt;
}

bool plain_key(const std::string& key) {
    return !key.empty() && key.size() <= 50 && std::isalpha(static_cast<unsigned char>(key[0])) &&
           std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

constexpr const char* kColumns =
    "SELECT id, module, owner_id, spreadsheet_id, spreadsheet_name, sheet_name, column_mapping, last_sync_at, "
    "created_at, updated_at FROM sheet_connections ";

Json connection_json(const data::Row& row) {
    Json mapping = Json::parse(row.get<std::string>("column_mapping"), nullptr, false);
    if (!mapping.is_object()) mapping = Json::object();
    Json out{{"id", std::to_string(row.get<std::int64_t>("id"))},
             {"module", row.get<std::string>("module")},
             {"spreadsheetId", row.get<std::string>("spreadsheet_id")},
             {"spreadsheetName", row.is_null("spreadsheet_name") ? Json(nullptr) : Json(row.get<std::string>("spreadsheet_name"))},
             {"sheetName", row.get<std::string>("sheet_name")},
             {"columnMapping", mapping},
             {"lastSyncAt", row.is_null("last_sync_at") ? Json(nullptr) : Json(row.get<std::string>("last_sync_at"))},
             {"createdAt", row.get<std::string>("created_at")},
             {"updatedAt", row.get<std::string>("updated_at")}};
    if (std::int64_t owner = row.get<std::int64_t>("owner_id")) out["ownerId"] = std::to_string(owner);
    return out;
}

void require_manager(const AuthContext& ctx) {
    business_of(ctx);
    if (!holds(ctx, "manage_google_sheet_connections")) throw Forbidden();
}

std::string require_module(const std::string& module) {
    if (!fields_of(module)) throw BadRequest("module", "module must be one of customers, products, projects");
    return module;
}

// A page of this application to come back to: a path of its own, never
// another site.
void check_return_path(const std::optional<std::string>& path) {
    if (!path || path->empty()) throw BadRequest("returnTo", "returnTo is required");
    if (path->size() > 500 || (*path)[0] != '/' || (path->size() > 1 && ((*path)[1] == '/' || (*path)[1] == '\\')) ||
        path->find_first_of("\r\n") != std::string::npos)
        throw BadRequest("returnTo", "returnTo must be a path of this application, such as /admin/products");
}

}  // namespace

Response sheets_status(Request& request, Services&) {
    business_of(*request.auth);
    // "reason" tells the view why no account can be linked, before anyone tries.
    return app::ok({{"connected", false}, {"email", nullptr}, {"configured", false}, {"reason", kNotConnected}});
}

Response sheets_auth_url(Request& request, Services&) {
    require_manager(*request.auth);
    check_return_path(request.query_param("returnTo"));
    not_connected();
}

Response sheets_disconnect(Request& request, Services&) {
    require_manager(*request.auth);
    return app::ok({{"connected", false}, {"email", nullptr}}, "Google account disconnected");
}

Response sheets_not_connected(Request& request, Services&) {
    require_manager(*request.auth);
    not_connected();
}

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
    auto row = services.db.query_row(std::string(kColumns) + "WHERE business_id = ? AND module = ? AND owner_id = 0",
                                     {business, module});
    return app::ok(row ? connection_json(*row) : Json(nullptr));
}

Response save_connection(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    const Json& body = app::object_body(request);
    const std::string module = app::require_choice(body, "module", {"customers", "products", "projects"});
    const ModuleFields fields = *fields_of(module);
    const std::string spreadsheet_id = app::require_text(body, "spreadsheetId", {1, 200});
    const auto spreadsheet_name = app::optional_text(body, "spreadsheetName", {0, 255});
    const std::string sheet_name = app::optional_text(body, "sheetName", {0, 255}).value_or("");
    std::int64_t owner = 0;
    if (module == "projects") {
        auto it = body.find("projectId");
        if (it == body.end()) it = body.find("ownerId");
        if (it == body.end() || it->is_null()) throw BadRequest("projectId", "projectId is required");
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
    Json mapping = Json::object();
    for (const auto& [key, letter] : mapping_it->items()) {
        if (!fields.known.empty() ? !fields.known.count(key) : !plain_key(key))
            throw BadRequest("columnMapping", "columnMapping has an unknown field: " + key.substr(0, 50));
        if (letter.is_null() || (letter.is_string() && letter.get<std::string>().empty())) continue;
        if (!letter.is_string() || letter.get<std::string>().size() != 1 || letter.get<std::string>()[0] < 'A' ||
            letter.get<std::string>()[0] > 'Z')
            throw BadRequest("columnMapping", "columnMapping." + key + " must be a column letter A to Z");
        mapping[key] = letter;
    }
    std::vector<std::string> missing;
    for (const auto& field : fields.required)
        if (!mapping.contains(field)) missing.push_back(field);
    if (!missing.empty()) throw BadRequest("columnMapping", "Please map required fields: Name");

    Json saved = services.db.transaction([&](data::Session& s) {
        auto before = s.query_row(std::string(kColumns) + "WHERE business_id = ? AND module = ? AND owner_id = ?",
                                  {ctx.business_id, module, owner});
        const data::Value name = spreadsheet_name ? data::Value(*spreadsheet_name) : data::Value(nullptr);
        std::int64_t id;
        if (before) {
            id = before->get<std::int64_t>("id");
            s.execute("UPDATE sheet_connections SET spreadsheet_id = ?, spreadsheet_name = ?, sheet_name = ?, "
                      "column_mapping = ?, updated_at = ? WHERE id = ?",
                      {spreadsheet_id, name, sheet_name, mapping.dump(), data::now_timestamp(), id});
        } else {
            id = s.insert("INSERT INTO sheet_connections (business_id, module, owner_id, spreadsheet_id, spreadsheet_name, "
                          "sheet_name, column_mapping, created_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                          {ctx.business_id, module, owner, spreadsheet_id, name, sheet_name, mapping.dump(),
                           ctx.user_id ? data::Value(ctx.user_id) : data::Value(nullptr)});
        }
        Json after = connection_json(*s.query_row(std::string(kColumns) + "WHERE id = ?", {id}));
        Json audited = after;
        audited["name"] = after["spreadsheetName"].is_null() ? after["spreadsheetId"] : after["spreadsheetName"];
        data::record_audit(s, &ctx, before ? "update" : "create", "sheet_connection", id,
                           before ? connection_json(*before) : Json(nullptr), audited);
        return after;
    });
    return app::ok(saved, "Sheet connection saved", 201);
}

Response remove_connection(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        auto row = s.query_row(std::string(kColumns) + "WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        if (!row) throw NotFound("Sheet connection not found");
        s.execute("DELETE FROM sheet_connections WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        Json before = connection_json(*row);
        before["name"] = before["spreadsheetName"].is_null() ? before["spreadsheetId"] : before["spreadsheetName"];
        data::record_audit(s, &ctx, "delete", "sheet_connection", id, before, nullptr);
    });
    return app::ok({{"id", std::to_string(id)}}, "Sheet disconnected");
}

Response sync_connection(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    const std::int64_t id = request.id_param();
    if (!services.db.query_row("SELECT id FROM sheet_connections WHERE id = ? AND business_id = ?", {id, ctx.business_id}))
        throw NotFound("Sheet connection not found");
    not_connected();
}

}  // namespace talvora::catalog::imports
