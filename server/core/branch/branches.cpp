// The locations of the caller's business: the list (the main record, made
// from the business itself, and the further branches), one branch, and
// adding, changing and removing branches. Only the owner or a holder of
// "manage_businesses" may use them; every change is audited.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/branch/handlers.hpp"
#include "core/data/audit.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::branch {

namespace {

constexpr const char* kManageCode = "manage_businesses";
constexpr const char* kNameTaken = "A branch with this name already exists";
constexpr const char* kNotFound = "Branch not found";

// main_branch_id is null when the business has no main branch row, and main_json then gives a null
// id.
constexpr std::string_view kBusiness =
    "SELECT b.id, b.name, b.email, b.phone, b.address, b.country, b.business_type, b.status, "
    "(SELECT id FROM branches WHERE business_id = b.id AND is_main = 1) AS main_branch_id "
    "FROM businesses b WHERE b.id = ?";
// The trailing blank lets a WHERE clause be appended directly. The business type comes from the
// joined business, so its branches all report the same one. branch_json reads these columns by
// name, so the two must change together.
constexpr std::string_view kBranchColumns =
    "SELECT r.id, r.name, r.phone, r.email, r.address, r.country, r.is_main, r.status, r.created_at, r.updated_at, "
    "b.business_type FROM branches r JOIN businesses b ON b.id = r.business_id ";
// The main branch is left out because list_branches shows it separately, built from the business.
constexpr std::string_view kBranches = "WHERE r.business_id = ? AND r.is_main = 0 ORDER BY r.id";
// Matching the business as well makes another business's branch id look the same as one that does
// not exist.
constexpr std::string_view kBranch = "WHERE r.id = ? AND r.business_id = ?";
// is_main and status are fixed in the statement, so a request can neither create a second main
// branch nor an inactive one. The seven parameters must follow the column order.
constexpr std::string_view kInsert =
    "INSERT INTO branches (business_id, name, phone, email, country, is_main, status, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, ?, 0, 'Active', ?, ?)";
// The is_main condition repeats the check in delete_branch, so the statement itself cannot remove
// a main branch.
constexpr std::string_view kDelete = "DELETE FROM branches WHERE id = ? AND business_id = ? AND is_main = 0";

Json text_or_null(const data::Row& row, std::string_view column) {
    auto v = row.get_opt<std::string>(column);
    return v ? Json(*v) : Json(nullptr);
}

// A location record: id, name, phone, country, email, businessType, status, isMain.
Json branch_json(const data::Row& row) {
    return Json{{"id", std::to_string(row.get<std::int64_t>("id"))},
                {"name", row.get<std::string>("name")},
                {"phone", text_or_null(row, "phone")},
                {"email", text_or_null(row, "email")},
                {"country", text_or_null(row, "country")},
                {"businessType", text_or_null(row, "business_type")},
                {"status", row.get<std::string>("status")},
                {"isMain", row.get<bool>("is_main")},
                {"createdAt", row.get<std::string>("created_at")},
                {"updatedAt", row.get<std::string>("updated_at")}};
}

// The main record is the business as its settings describe it; its id is
// the main branch's. Its location is the address, else the country.
Json main_json(const data::Row& business) {
    auto location = business.get_opt<std::string>("address");
    // An empty address counts as missing, just like NULL. The chosen location is sent under the
    // "country" key.
    if (!location || location->empty()) location = business.get_opt<std::string>("country");
    const auto main_id = business.get_opt<std::int64_t>("main_branch_id");
    return Json{{"id", main_id ? Json(std::to_string(*main_id)) : Json(nullptr)},
                {"name", business.get<std::string>("name")},
                {"phone", text_or_null(business, "phone")},
                {"email", text_or_null(business, "email")},
                {"country", location ? Json(*location) : Json(nullptr)},
                {"businessType", text_or_null(business, "business_type")},
                {"status", business.get<std::string>("status")},
                {"isMain", true}};
}

// Each handler below calls this before it reads the id, the body or the database. The "admin" role
// passes without the permission code; other roles must hold it.
void require_manager(const AuthContext& ctx) {
    business_of(ctx);
    if (ctx.role == "admin") return;
    if (std::find(ctx.permission_codes.begin(), ctx.permission_codes.end(), kManageCode) != ctx.permission_codes.end())
        return;
    throw Forbidden();
}

// Finds main branches too, so callers that must spare the main one have to test is_main
// themselves.
std::optional<data::Row> find_branch(data::Session& s, std::int64_t id, std::int64_t business_id) {
    return s.query_row(std::string(kBranchColumns) + std::string(kBranch), {id, business_id});
}

// An empty optional is written as SQL NULL, which is how a cleared field is stored.
data::Value value_of(const std::optional<std::string>& v) { return v ? data::Value(*v) : data::Value(nullptr); }

// The editable fields of a branch as read from a body; a field left out
// keeps its value, null or a blank text clears an optional one; the name and
// the status cannot be cleared.
struct Fields {
    std::optional<std::string> name;
    // The outer level says whether the body names the field, the inner one holds the new value or,
    // when empty, asks to clear it.
    std::optional<std::optional<std::string>> phone, email, country;
    // Stays unset on creation, where the insert writes 'Active'.
    std::optional<std::string> status;
};

Fields read_fields(const Json& body, bool creating) {
    Fields f;
    // On an update the name is read as required once the key is present, so null or a blank name
    // fails instead of clearing it. On creation it is read in any case, which lets create_branch
    // dereference it.
    if (creating || body.contains("name")) f.name = app::require_text(body, "name", {1, 150});
    f.phone = app::clearable_text(body, "phone", 32);
    // The format is checked only when there is a new value; a field that is left out or cleared
    // skips it.
    if (f.phone && *f.phone && !app::is_phone(**f.phone)) throw BadRequest("phone", "Please enter a valid phone number");
    f.email = app::clearable_text(body, "email", 254);
    if (f.email && *f.email && !app::is_email(**f.email))
        throw BadRequest("email", "Please enter a valid email address");
    f.country = app::clearable_text(body, "country", 200);
    if (!creating) {
        // optional_choice takes null as absent, so without this test a null status would be
        // ignored silently instead of refused.
        if (auto it = body.find("status"); it != body.end() && it->is_null())
            throw BadRequest("status", "status must be Active or Inactive");
        f.status = app::optional_choice(body, "status", {"Active", "Inactive"});
    }
    return f;
}

// The SET list of an update: only the columns the body names.
void changed_columns(const Fields& f, std::string& sets, std::vector<data::Value>& params) {
    // Adds a column and its parameter together, so placeholders and values stay in step. Column
    // names come from the literals below and request values travel only as parameters. Clearing
    // the phone and setting the status gives "phone = ?, status = ?, " with null and the status.
    const auto set = [&](const char* column, data::Value value) {
        sets += std::string(column) + " = ?, ";
        params.push_back(std::move(value));
    };
    if (f.name) set("name", *f.name);
    if (f.phone) set("phone", value_of(*f.phone));
    if (f.email) set("email", value_of(*f.email));
    if (f.country) set("country", value_of(*f.country));
    if (f.status) set("status", *f.status);
}

// Runs `write`, turning the unique index on (business, name) into 409.
template <class F>
auto unique_name(F&& write) {
    // The wrapped call includes the whole transaction, so the violation has already left it when
    // it becomes a Conflict. Any UniqueViolation from inside is reported as a taken name, so
    // another unique index written there would get the same message.
    try {
        return write();
    } catch (const data::UniqueViolation&) {
        throw Conflict(kNameTaken);
    }
}

}  // namespace

Response list_branches(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    return services.db.with_session([&](data::Session& s) {
        const auto business = s.query_row(kBusiness, {ctx.business_id});
        Json branches = Json::array();
        for (const auto& row : s.query(std::string(kBranchColumns) + std::string(kBranches), {ctx.business_id}))
            branches.push_back(branch_json(row));
        // When the business row is not found, "main" is null and the list of branches is still
        // sent.
        return app::ok({{"main", business ? main_json(*business) : Json(nullptr)}, {"branches", std::move(branches)}});
    });
}

Response get_branch(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        // The main branch can be fetched here as well. It then shows its own row from branches,
        // whereas the list shows the business's name and contact data for it.
        const auto row = find_branch(s, id, ctx.business_id);
        if (!row) throw NotFound(kNotFound);
        return app::ok(branch_json(*row));
    });
}

Response create_branch(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    // The body is checked in full before the transaction opens, so bad input fails without
    // touching the database.
    const Fields f = read_fields(app::object_body(request), true);

    const Json record = unique_name([&] {
        return services.db.transaction([&](data::Session& s) {
            // One timestamp serves both created_at and updated_at, so they are equal on a new
            // branch.
            const std::string now = data::now_timestamp();
            // value_or folds "not sent" into "cleared", since on creation both mean NULL.
            const std::int64_t id =
                s.insert(kInsert, {ctx.business_id, *f.name, value_of(f.phone.value_or(std::nullopt)),
                                   value_of(f.email.value_or(std::nullopt)), value_of(f.country.value_or(std::nullopt)),
                                   now, now});
            // The row is read back to pick up the joined business type and the fixed values. The
            // result is dereferenced unchecked because this transaction has just inserted it under
            // the same business.
            Json after = branch_json(*find_branch(s, id, ctx.business_id));
            // Written in the same transaction as the insert, so neither the branch nor its audit
            // entry is kept without the other.
            data::record_audit(s, &ctx, "create", "branch", id, Json::object(), after, "Branch added");
            return after;
        });
    });
    return app::ok(record, "Branch added", 201);
}

Response update_branch(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    const std::int64_t id = request.id_param();
    const Fields f = read_fields(app::object_body(request), false);

    const Json record = unique_name([&] {
        return services.db.transaction([&](data::Session& s) {
            // The lock comes before the read, so that "before" in the audit is the state this
            // update really replaces, even with two updates at once.
            data::lock_record(s, "branches", id, ctx.business_id);
            const auto row = find_branch(s, id, ctx.business_id);
            if (!row) throw NotFound(kNotFound);
            const Json before = branch_json(*row);
            std::string sets;
            std::vector<data::Value> params;
            changed_columns(f, sets, params);
            // The order must match the statement: the SET values first, then updated_at, the id
            // and the business id.
            params.insert(params.end(), {data::now_timestamp(), id, ctx.business_id});
            // sets is either empty or ends in ", ", so updated_at can follow directly. A body that
            // names no field still gives a valid statement, which renews only updated_at.
            s.execute("UPDATE branches SET " + sets + "updated_at = ? WHERE id = ? AND business_id = ?", params);
            Json after = branch_json(*find_branch(s, id, ctx.business_id));
            data::record_audit(s, &ctx, "update", "branch", id, before, after, "Branch updated");
            return after;
        });
    });
    return app::ok(record, "Branch updated");
}

Response delete_branch(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    const std::int64_t id = request.id_param();

    services.db.transaction([&](data::Session& s) {
        const auto row = find_branch(s, id, ctx.business_id);
        if (!row) throw NotFound(kNotFound);
        // Without this test kDelete would match no row for a main branch, and the code below would
        // still record and report a deletion.
        if (row->get<bool>("is_main")) throw Conflict("The main branch cannot be deleted");
        // Must be read before the delete, since the audit entry needs the row's last state.
        const Json before = branch_json(*row);
        try {
            // Savepoint: a refused delete leaves the transaction usable on PostgreSQL.
            s.transaction([&](data::Session& inner) { inner.execute(kDelete, {id, ctx.business_id}); });
        } catch (const data::DatabaseError& e) {
            // Records of another module that must not outlive the branch.
            const std::string what = e.what();
            // The error is recognised by its message: SQLite writes "FOREIGN KEY", PostgreSQL
            // "foreign key". Other database errors go on unchanged.
            if (what.find("FOREIGN KEY") == std::string::npos && what.find("foreign key") == std::string::npos) throw;
            throw Conflict("This branch still has records and cannot be deleted");
        }
        // Reached only after the delete went through; a refused one throws above and leaves no
        // audit entry.
        data::record_audit(s, &ctx, "delete", "branch", id, before, Json::object(), "Branch deleted");
    });
    return app::ok({{"id", std::to_string(id)}}, "Branch deleted");
}

}  // namespace talvora::branch
