// The handlers of the declared-resource kit (see resource.hpp).
#include "core/app/resource.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/query.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::app::resource {

namespace {

// The number also stands in the error text of delete_records; change both together.
constexpr std::size_t kBulkMax = 1000;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The kinds read_body hands to read_text. A kind that is neither one of these nor Choice or Flag
// is read there as a number.
bool is_text(Kind k) { return k == Kind::Text || k == Kind::Email || k == Kind::Phone; }

// record_json and columns_of_row read rows by these names, so a column they use has to be listed
// here.
std::vector<std::string> columns_of(const Resource& r) {
    std::vector<std::string> cols = {"id"};
    if (!r.owner_column.empty()) cols.push_back(r.owner_column);
    for (const auto& f : r.fields) cols.push_back(f.column);
    cols.push_back("created_at");
    cols.push_back("updated_at");
    return cols;
}

// Ties a statement on one record to the caller's business and, where it applies, branch. find,
// update_record and remove_in append it; the placeholders must keep the order in which key_of
// lists the values.
std::string key_sql(const Resource& r) {
    return " WHERE id = ? AND business_id = ?" + std::string(r.per_branch ? " AND branch_id = ?" : "");
}

std::string select_sql(const Resource& r) {
    std::string sql = "SELECT ";
    const auto cols = columns_of(r);
    for (std::size_t i = 0; i < cols.size(); ++i) sql += (i ? ", " : "") + cols[i];
    return sql + " FROM " + r.table + key_sql(r);
}

// The WHERE parameters of one record of the caller: id, business and, for
// per-branch resources, the active branch.
std::vector<data::Value> key_of(const Resource& r, std::int64_t id, const AuthContext& ctx) {
    std::vector<data::Value> key = {id, ctx.business_id};
    if (r.per_branch) key.emplace_back(ctx.branch_id);
    return key;
}

// Builds the JSON for answers and for the audit's before and after images. Percent and Amount
// columns hold hundredths, so 825 goes out as 8.25; kinds without a case here go out as text or
// null.
Json record_json(const Resource& r, const data::Row& row) {
    Json out = {{"id", id_json(row.get<std::int64_t>("id"))}};
    if (!r.owner_column.empty()) out[data::camel_case(r.owner_column)] = id_or_null(row, r.owner_column);
    for (const auto& f : r.fields) {
        switch (f.kind) {
            case Kind::Flag: out[f.key] = row.get<bool>(f.column); break;
            case Kind::Percent:
            case Kind::Amount: out[f.key] = money::minor_json(row.get<std::int64_t>(f.column)); break;
            default: out[f.key] = text_or_null(row, f.column); break;
        }
    }
    out["createdAt"] = row.get<std::string>("created_at");
    out["updatedAt"] = row.get<std::string>("updated_at");
    return out;
}

std::optional<data::Row> find(const Resource& r, data::Session& s, std::int64_t id, const AuthContext& ctx) {
    return s.query_row(select_sql(r), key_of(r, id, ctx));
}

data::Query scoped_select(const Resource& r, const AuthContext& ctx) {
    auto query = data::Query::select(r.table, columns_of(r)).scope(ctx);
    if (r.per_branch) query.scope_branch(ctx);
    return query;
}

// Without this check a record could be attached to an owner of another business. For a resource
// with no owner column the owner value is ignored.
void require_owner(const Resource& r, data::Session& s, std::int64_t owner, std::int64_t business_id) {
    if (r.owner_column.empty()) return;
    if (!s.query_row("SELECT id FROM " + r.owner_table + " WHERE id = ? AND business_id = ?", {owner, business_id}))
        throw NotFound(r.owner_label + " not found");
}

// A text field as given: the value to store, or none to keep the old one.
std::optional<data::Value> read_text(const Field& f, const Json& body, bool creating) {
    const bool present = body.contains(f.key);
    std::optional<std::string> text;
    if (f.required) {
        if (!present && !creating) return std::nullopt;
        text = require_text(body, f.key, {1, f.max});
    } else {
        auto given = clearable_text(body, f.key, f.max);
        if (!given && !creating) return std::nullopt;
        // The outer optional is empty when the key was absent, the inner one when the field was
        // cleared. On create both end as a null column; on update an absent key has already
        // returned above.
        text = given.value_or(std::nullopt);
    }
    if (text && f.kind == Kind::Email) {
        if (!is_email(*text)) throw BadRequest(f.key, "Please enter a valid email address");
        text = lower(*text);
    }
    if (text && f.kind == Kind::Phone && !is_phone(*text)) throw BadRequest(f.key, "Please enter a valid phone number");
    return value_of(text);
}

[[noreturn]] void cannot_clear(const Field& f) { throw BadRequest(f.key, f.key + " is required"); }

// The columns a body sets: every field on create, the given ones on update
// (see the update rule in resource.hpp).
Columns read_body(const Resource& r, const Json& body, bool creating) {
    Columns out;
    for (const auto& f : r.fields) {
        // Three cases are told apart: absent, null and a value. On update an absent field leaves v
        // empty and its column out of the result, so update_record does not write it; null resets
        // the field or fails; a value is checked and stored.
        const bool given = body.contains(f.key);
        const bool cleared = given && body.at(f.key).is_null();
        std::optional<data::Value> v;
        if (is_text(f.kind)) {
            v = read_text(f, body, creating);
        } else if (f.kind == Kind::Choice) {
            if (given && !cleared) {
                const auto& value = body.at(f.key);
                if (!value.is_string() ||
                    std::find(f.choices.begin(), f.choices.end(), value.get<std::string>()) == f.choices.end()) {
                    std::string list;
                    for (const auto& c : f.choices) list += (list.empty() ? "" : ", ") + c;
                    throw BadRequest(f.key, f.key + " must be one of: " + list);
                }
                v = value.get<std::string>();
            } else if (creating || cleared) {
                // A choice without a fallback has nothing to take its place, so it must be given
                // even when it is not marked required.
                if (f.required || f.fallback.empty()) cannot_clear(f);
                v = f.fallback;
            }
        } else if (f.kind == Kind::Flag) {
            if (auto b = optional_bool(body, f.key)) v = std::int64_t{*b ? 1 : 0};
            else if (creating || cleared) {
                // Unlike a choice, a required flag that is missing on create takes its fallback;
                // an explicit null is what gets refused.
                if (cleared && f.required) cannot_clear(f);
                // The text "0" means off; any other fallback, or none, means on.
                v = std::int64_t{f.fallback == "0" ? 0 : 1};
            }
        } else {
            // The limits are in hundredths: 10'000 is 100.00 percent, so 8.25 is read as 825 and
            // passes, while 100.01 is read as 10001 and is refused.
            const money::Minor max = f.kind == Kind::Percent ? 10'000 : 1'000'000'000'000'00;
            if (given && !cleared) {
                v = money::require_minor(body, f.key, 0, max);
            } else if (creating || cleared) {
                if (f.required) cannot_clear(f);
                // Zero rather than null, since record_json reads these columns as plain integers.
                v = std::int64_t{0};
            }
        }
        if (v) out[f.column] = *v;
    }
    return out;
}

Columns columns_of_row(const Resource& r, const data::Row& row) {
    Columns out;
    for (const auto& f : r.fields) out[f.column] = row.value(f.column);
    return out;
}

template <class F>
auto unique_name(const Resource& r, F&& write) {
    // The callers put their whole transaction inside write, so it has ended by the time the
    // violation is caught here. Each unique violation becomes a name conflict, so one on another
    // column of the resource would be reported the same way.
    try {
        return write();
    } catch (const data::UniqueViolation&) {
        throw Conflict("A " + lower(r.label) + " with this name already exists");
    }
}

std::int64_t insert_row(const Resource& r, data::Session& s, const AuthContext& ctx, std::int64_t owner,
                        const Columns& values) {
    const std::string now = data::now_timestamp();
    // cols, marks and params grow in step, and a column needs an entry in all three. For a
    // per-branch resource without an owner whose one field is name, they end as business_id,
    // branch_id, name, created_at, updated_at with five marks and five values.
    std::string cols = "business_id", marks = "?";
    std::vector<data::Value> params = {ctx.business_id};
    if (r.per_branch) {
        cols += ", branch_id";
        marks += ", ?";
        params.emplace_back(ctx.branch_id);
    }
    if (!r.owner_column.empty()) {
        cols += ", " + r.owner_column;
        marks += ", ?";
        params.emplace_back(owner);
    }
    for (const auto& [column, value] : values) {
        cols += ", " + column;
        marks += ", ?";
        params.push_back(value);
    }
    cols += ", created_at, updated_at";
    marks += ", ?, ?";
    params.emplace_back(now);
    params.emplace_back(now);
    return s.insert("INSERT INTO " + r.table + " (" + cols + ") VALUES (" + marks + ")", params);
}

// Reads the new row back, so the answer and the audit show what the database holds. The result of
// find is used unchecked because the row was just written with the same business and branch. The
// audit entry goes through the same session as the insert.
Json create_in(const Resource& r, data::Session& s, const AuthContext& ctx, std::int64_t owner, const Columns& values) {
    const std::int64_t id = insert_row(r, s, ctx, owner, values);
    Json after = record_json(r, *find(r, s, id, ctx));
    data::record_audit(s, &ctx, "create", r.entity, id, Json::object(), after, r.label + " added");
    return after;
}

// Expects the caller's transaction around it. The hook comes first and can stop the deletion by
// throwing; the declared links are nulled before the row goes, so they do not point at a missing
// record. The row is passed in because the audit needs its contents after the delete.
void remove_in(const Resource& r, data::Session& s, const AuthContext& ctx, const data::Row& row) {
    const std::int64_t id = row.get<std::int64_t>("id");
    if (r.before_delete) r.before_delete(s, ctx, id);
    // Table and column names come from the resource declarations only.
    for (const auto& link : r.cleared_on_delete)
        s.execute("UPDATE " + link.table + " SET " + link.column + " = NULL WHERE business_id = ? AND " + link.column +
                      " = ?",
                  {ctx.business_id, id});
    s.execute("DELETE FROM " + r.table + key_sql(r), key_of(r, id, ctx));
    data::record_audit(s, &ctx, "delete", r.entity, id, record_json(r, row), Json::object(), r.label + " deleted");
}

}  // namespace

Response list_records(const Resource& r, Request& request, Services& services, std::int64_t owner) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    return services.db.with_session([&](data::Session& s) {
        require_owner(r, s, owner, ctx.business_id);
        auto query = scoped_select(r, ctx);
        if (!r.owner_column.empty()) query.where_eq(r.owner_column, owner);
        if (!r.search.empty()) query.search(r.search, request.query_param("search").value_or(""));
        if (auto active = request.query_param("isActive")) {
            // A value other than these two is refused rather than ignored, so a mistyped filter
            // does not answer with the full list.
            if (*active != "true" && *active != "false") throw BadRequest("isActive", "isActive must be true or false");
            query.where_eq("is_active", std::int64_t{*active == "true" ? 1 : 0});
        }
        for (const auto& column : r.order) query.order_by(column);
        // The id breaks ties between rows with equal order columns; without it a row could repeat
        // or go missing from page to page.
        query.order_by("id");
        return list_response(request, s, query, [&](const data::Row& row) { return record_json(r, row); });
    });
}

Response get_record(const Resource& r, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json record = services.db.with_session([&](data::Session& s) {
        const auto row = find(r, s, id, ctx);
        if (!row) throw NotFound(r.label + " not found");
        return record_json(r, *row);
    });
    return ok(record);
}

Response create_record(const Resource& r, Request& request, Services& services, std::int64_t owner) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    // The body is read and checked before the transaction opens, so input refused here starts no
    // database work. The owner is looked up inside, in the same transaction as the insert.
    const Columns values = read_body(r, object_body(request), true);
    if (r.check) r.check(values);
    const Json record = unique_name(r, [&] {
        return services.db.transaction([&](data::Session& s) {
            require_owner(r, s, owner, ctx.business_id);
            return create_in(r, s, ctx, owner, values);
        });
    });
    return ok(record, r.label + " added", 201);
}

Response update_record(const Resource& r, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::int64_t id = request.id_param();
    const Columns given = read_body(r, object_body(request), false);
    const Json record = unique_name(r, [&] {
        return services.db.transaction([&](data::Session& s) {
            const auto row = find(r, s, id, ctx);
            if (!row) throw NotFound(r.label + " not found");
            // r.check gets a full set of columns, as on create: the stored ones with the given
            // ones laid on top. The UPDATE itself writes just the given columns and updated_at.
            Columns merged = columns_of_row(r, *row);
            for (const auto& [column, value] : given) merged[column] = value;
            if (r.check) r.check(merged);
            const Json before = record_json(r, *row);
            std::string sets;
            std::vector<data::Value> params;
            // The values must follow the placeholders: given columns, updated_at, then the key. A
            // body that sets just name yields "name = ?, updated_at = ?" with the values name,
            // now, id, business and perhaps branch. If no known field is given, updated_at still
            // moves and an audit entry is written.
            for (const auto& [column, value] : given) {
                sets += column + " = ?, ";
                params.push_back(value);
            }
            sets += "updated_at = ?";
            params.emplace_back(data::now_timestamp());
            for (auto& v : key_of(r, id, ctx)) params.push_back(std::move(v));
            s.execute("UPDATE " + r.table + " SET " + sets + key_sql(r), params);
            Json after = record_json(r, *find(r, s, id, ctx));
            data::record_audit(s, &ctx, "update", r.entity, id, before, after, r.label + " updated");
            return after;
        });
    });
    return ok(record, r.label + " updated");
}

Response delete_record(const Resource& r, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        const auto row = find(r, s, id, ctx);
        if (!row) throw NotFound(r.label + " not found");
        remove_in(r, s, ctx, *row);
    });
    return ok({{"id", id_json(id)}}, r.label + " deleted");
}

Response delete_records(const Resource& r, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const Json& body = object_body(request);
    auto it = body.find("ids");
    if (it == body.end() || !it->is_array() || it->empty())
        throw BadRequest("ids", "ids must be a non-empty list of record ids");
    if (it->size() > kBulkMax) throw BadRequest("ids", "At most 1000 records can be deleted at once");
    // The set drops repeats: 5, "5" and 7 leave two ids. With repeats kept, the count below would
    // not match the rows found. The limit above counts entries as sent, repeats included.
    std::set<std::int64_t> ids;
    for (const auto& v : *it) ids.insert(id_of(v, "ids"));

    const std::size_t deleted = services.db.transaction([&](data::Session& s) {
        std::vector<data::Value> wanted(ids.begin(), ids.end());
        auto query = scoped_select(r, ctx);
        query.where_in("id", wanted);
        const auto built = query.build(s.dialect());
        const data::Rows rows = s.query(built.sql, built.params);
        // Fewer rows than ids means that at least one is unknown or outside the caller's scope.
        // The test stands before the first removal, and the removals share one transaction, so the
        // batch succeeds or fails as a whole.
        if (rows.size() != ids.size()) throw NotFound(r.label + " not found");
        for (const auto& row : rows) remove_in(r, s, ctx, row);
        return rows.size();
    });
    const std::string noun = lower(r.label) + (deleted == 1 ? "" : "s");
    return ok({{"deleted", deleted}}, std::to_string(deleted) + " " + noun + " deleted");
}

// Looks the name up, adds a record if none has it, and returns 0 when no name was given. New
// records get owner 0, so this suits resources without an owner column.
std::int64_t find_or_create_by_name(const Resource& r, data::Session& session, const AuthContext& ctx,
                                    std::string_view name, std::string_view field) {
    const std::int64_t business_id = business_of(ctx);
    // Wrapped in an object so that the shared text reader can be used, with the caller's field as
    // the key.
    const Json probe = {{std::string(field), std::string(name)}};
    const auto text = optional_text(probe, field, {0, 150});
    if (!text || text->empty()) return 0;
    // Case is ignored, and the lowest id wins when several records match.
    const std::string sql =
        "SELECT id FROM " + r.table + " WHERE business_id = ? AND lower(name) = lower(?) ORDER BY id LIMIT 1";
    auto existing = [&]() -> std::optional<std::int64_t> {
        auto row = session.query_row(sql, {business_id, *text});
        if (!row) return std::nullopt;
        return row->get<std::int64_t>("id");
    };
    if (auto id = existing()) return *id;
    const auto created = insert_unless_taken(session, [&](data::Session& s) {
        Columns values;
        // Fills the columns much as read_body does for fields absent on create, but without its
        // required checks and without r.check: flags are on unless the fallback is "0", numbers
        // are 0 and the other texts null.
        for (const auto& f : r.fields) {
            if (f.column == "name") values[f.column] = *text;
            else if (f.kind == Kind::Flag) values[f.column] = std::int64_t{f.fallback == "0" ? 0 : 1};
            else if (f.kind == Kind::Choice) values[f.column] = f.fallback;
            else if (f.kind == Kind::Percent || f.kind == Kind::Amount) values[f.column] = std::int64_t{0};
            else values[f.column] = nullptr;
        }
        return std::stoll(create_in(r, s, ctx, 0, values)["id"].get<std::string>());
    });
    if (created) return *created;
    // Reached when the insert hit a unique violation, normally because a concurrent writer took
    // the name; that writer's row is then used. If the lookup still finds nothing, the clash lies
    // outside what it searches, and the caller gets a conflict.
    if (auto id = existing()) return *id;
    throw Conflict("A " + lower(r.label) + " with this name already exists");
}

void add_routes(std::vector<Route>& out, const std::string& base, const Resource& r, const Access& read,
                const Access& write, RouteSet extra) {
    // The handlers keep this pointer for as long as the routes exist, so r must outlive them; a
    // temporary would leave it dangling.
    const Resource* res = &r;
    // Placed ahead of the /:id route, so that a router taking the first match does not read "bulk"
    // as an id.
    if (extra.bulk)
        out.push_back({"DELETE", base + "/bulk", write,
                       [res](Request& q, Services& s) { return delete_records(*res, q, s); }});
    out.push_back({"GET", base, read, [res](Request& q, Services& s) { return list_records(*res, q, s); }});
    if (extra.get)
        out.push_back({"GET", base + "/:id", read, [res](Request& q, Services& s) { return get_record(*res, q, s); }});
    out.push_back({"POST", base, write, [res](Request& q, Services& s) { return create_record(*res, q, s); }});
    out.push_back({"PATCH", base + "/:id", write, [res](Request& q, Services& s) { return update_record(*res, q, s); }});
    out.push_back({"DELETE", base + "/:id", write, [res](Request& q, Services& s) { return delete_record(*res, q, s); }});
}

}  // namespace talvora::app::resource
