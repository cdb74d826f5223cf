// Import batches: the list of a business's bulk imports and the deletion of
// one batch together with exactly the records it created (those carrying its
// id in import_batch_id), in one transaction.
#include <algorithm>
#include <map>
#include <mutex>

#include "catalog/imports/handlers.hpp"
#include "catalog/imports/imports.hpp"
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/data/audit.hpp"
#include "core/data/query.hpp"

namespace talvora::catalog::imports {

namespace {

// Guards the map behind batch_tables(). That function does not lock by itself, so a caller must
// hold this mutex for as long as it uses the returned reference.
std::mutex registry_mutex;

struct BatchTable {
    std::string table;
    BatchGuard guard;
};

// The map is a function-local static, so it is built with its two built-in modules on the first
// call, even if that call comes from another file's static initialisation.
std::map<std::string, BatchTable>& batch_tables() {
    static std::map<std::string, BatchTable> tables = {{"products", {"products", {}}}, {"customers", {"customers", {}}}};
    return tables;
}

// Returns a copy of the entry, so the caller can run the guard and its SQL after the lock is
// released. An unknown module gives nullopt.
std::optional<BatchTable> table_of(const std::string& module) {
    std::lock_guard lock(registry_mutex);
    auto it = batch_tables().find(module);
    if (it == batch_tables().end()) return std::nullopt;
    return it->second;
}

// A table name cannot be a bound parameter and delete_batch joins it into its SQL text, so only
// these characters may pass: "order_items" does, "Orders", "a b" and the empty string do not.
bool plain_name(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// The errors column holds JSON text. Parsing runs with exceptions off, so null, broken or
// non-array text becomes an empty array and one bad row cannot fail the whole list. Ids go out as
// strings, which keeps every digit for clients that read numbers as doubles.
Json batch_json(const data::Row& row) {
    Json errors = Json::array();
    if (!row.is_null("errors")) {
        errors = Json::parse(row.get<std::string>("errors"), nullptr, false);
        if (!errors.is_array()) errors = Json::array();
    }
    const auto project = row.get_opt<std::int64_t>("project_id");
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"filename", row.is_null("filename") ? Json(nullptr) : Json(row.get<std::string>("filename"))},
            {"rowCount", row.get<std::int64_t>("row_count")},
            {"errorCount", row.get<std::int64_t>("error_count")},
            {"errors", errors},
            {"createdAt", row.get<std::string>("created_at")},
            {"module", row.get<std::string>("module")},
            {"projectId", project ? Json(std::to_string(*project)) : Json(nullptr)}};
}

// The selected row also goes to the module's guard, so business_id is read here although
// batch_json leaves it out.
constexpr const char* kBatchColumns = "id, business_id, filename, row_count, error_count, errors, created_at, module, project_id";

// The list is a single page of at most this many batches, with no cursor in the answer; the module
// and projectId filters are the way to narrow it.
constexpr std::int64_t kListLimit = 200;

}  // namespace

// Registering a module again replaces its table and guard, built-in modules included. A bad name
// throws before the map is touched.
void add_batch_table(std::string module, std::string table, BatchGuard guard) {
    if (!plain_name(module) || !plain_name(table)) throw std::invalid_argument("add_batch_table: bad name");
    std::lock_guard lock(registry_mutex);
    batch_tables()[std::move(module)] = {std::move(table), std::move(guard)};
}

// A non-empty code list decides alone, so an admin whose list lacks the code is refused. The role
// counts only when the list is empty, and underscores become hyphens first: "super_admin" matches
// "super-admin".
bool holds(const AuthContext& ctx, std::string_view code) {
    if (ctx.permission_codes.empty()) {
        std::string role = ctx.role;
        std::replace(role.begin(), role.end(), '_', '-');
        return role == "admin" || role == "super-admin" || role == "support-staff";
    }
    return std::find(ctx.permission_codes.begin(), ctx.permission_codes.end(), code) != ctx.permission_codes.end();
}

Response list_batches(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    auto query = data::Query::select("import_batches", {"id", "filename", "row_count", "error_count", "errors", "created_at",
                                                        "module", "project_id"});
    query.scope(ctx);
    // An empty filter counts as no filter. A short but unknown module name is not an error; it
    // just matches no batch.
    if (auto module = request.query_param("module"); module && !module->empty()) {
        if (module->size() > 50) throw BadRequest("module", "module is not a known module");
        query.where_eq("module", *module);
    }
    if (auto project = request.query_param("projectId"); project && !project->empty()) {
        query.where_eq("project_id", app::id_of(Json(*project), "projectId"));
    }
    query.order_by("id", true).page(1, kListLimit);
    auto built = query.build(services.db.dialect());
    Json items = Json::array();
    for (const auto& row : services.db.query(built.sql, built.params)) items.push_back(batch_json(row));
    return app::ok(items);
}

// The lookup, permission checks, guard, deletes and audit entry share one transaction, so a throw
// at any step undoes the ones before it.
Response delete_batch(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = business_of(ctx);
    const std::int64_t id = request.id_param();
    Json result = services.db.transaction([&](data::Session& s) {
        // Matching on the business as well makes another business's batch look the same as a
        // missing one.
        auto row = s.query_row(std::string("SELECT ") + kBatchColumns + " FROM import_batches WHERE id = ? AND business_id = ?",
                               {id, business});
        if (!row) throw NotFound("Import batch not found");
        const Json before = batch_json(*row);
        const std::string module = row->get<std::string>("module");
        // Only the two built-in modules have their permission checked here; for other modules the
        // registered guard is the place to refuse.
        if (module == "products" && !holds(ctx, "manage_products")) throw Forbidden();
        if (module == "customers" && !holds(ctx, "manage_customers")) throw Forbidden();
        const auto table = table_of(module);
        // The guard must come before the deletes, as it may refuse by throwing or take locks, and
        // it still finds the batch's records in place.
        if (table && table->guard) table->guard(s, ctx, *row);
        std::int64_t removed = 0;
        // A module with no registered table leaves the count at 0, and only the batch row goes.
        if (table)
            removed = s.execute("DELETE FROM " + table->table + " WHERE business_id = ? AND import_batch_id = ?", {business, id});
        // A deletion that ran meanwhile already took the batch and its records.
        if (s.execute("DELETE FROM import_batches WHERE id = ? AND business_id = ?", {id, business}) == 0)
            throw NotFound("Import batch not found");
        // The audit entry keeps the batch as it was, plus a display name: the filename, or for
        // example "products import" when there is none.
        Json audited = before;
        audited["name"] = before["filename"].is_null() ? Json(module + " import") : before["filename"];
        audited["removed"] = removed;
        data::record_audit(s, &ctx, "delete", "import_batch", id, audited, nullptr,
                           "Deleted import batch and its " + std::to_string(removed) + " records");
        return Json{{"id", std::to_string(id)}, {"module", module}, {"deleted", removed}};
    });
    const std::int64_t removed = result["deleted"].get<std::int64_t>();
    return app::ok(result, "Import batch deleted — " + std::to_string(removed) + " record" + (removed == 1 ? "" : "s") +
                               " removed");
}

}  // namespace talvora::catalog::imports
