// The customer book of a business: the paged list with search, one record,
// adding, changing and removing customers, bulk removal and the import of
// many rows at once. Phone numbers and e-mail addresses are unique within a
// business. The purchase totals are kept by the sales and ticket modules;
// this module only answers them. Every change is audited.
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/api/errors.hpp"
#include "core/app/route.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/query.hpp"
#include "core/data/timestamp.hpp"
#include "sales/customers/handlers.hpp"

namespace talvora::sales::customers {

using app::business_of;

namespace {

// Turns HTTP requests into reads and audited writes on the customers table, with each query bound
// to the caller's business. Writing handlers parse the body into Fields first, then open one
// transaction that looks for phone and e-mail conflicts, writes, reads the row back with find and
// records the audit entry. unique_contacts wraps the inserting and updating transactions, so a
// duplicate that only the database notices still answers as a conflict. The import reuses the same
// parsing, conflict check and insert, but collects errors per row instead of stopping at the first
// one.
constexpr const char* kNotFound = "Customer not found";
// import_customer_rows compares against this text to decide which field an error belongs to, so it
// must stay different from the e-mail text.
constexpr const char* kPhoneTaken = "A customer with this phone number already exists";
constexpr const char* kEmailTaken = "A customer with this email already exists";
// The limit is also written out as 5000 in the error message of import_customers, and kMaxBulkIds
// likewise in bulk_delete_customers; change number and message together.
constexpr std::size_t kMaxImportRows = 5000;
constexpr std::size_t kMaxBulkIds = 5000;

// Shared by the list query and select_sql, and customer_json reads every one of these by name. A
// field added there needs its column here, or one of the reads will lack it.
const std::vector<std::string> kColumns = {
    "id",        "customer_number", "name",         "phone",             "email",
    "address",   "notes",           "joined_date",  "last_visit",        "total_orders",
    "total_spent_minor", "total_spent_usd_minor", "total_tickets", "import_batch_id", "created_at", "updated_at"};

bool holds(const AuthContext& ctx, std::string_view code) {
    return ctx.permission_codes.empty() ||
           std::find(ctx.permission_codes.begin(), ctx.permission_codes.end(), code) != ctx.permission_codes.end();
}

// A NULL column becomes a JSON null, so the key is still present in the answer.
Json text_or_null(const data::Row& row, std::string_view column) {
    auto v = row.get_opt<std::string>(column);
    return v ? Json(*v) : Json(nullptr);
}

Json id_or_null(const data::Row& row, std::string_view column) {
    auto v = row.get_opt<std::int64_t>(column);
    return v ? Json(std::to_string(*v)) : Json(nullptr);
}

// Needs a row that holds all of kColumns. Ids go out as decimal strings, which id_of accepts back
// for bulk removal. The result serves both as the API answer and as the before and after snapshots
// of the audit, so a change here alters both.
Json customer_json(const data::Row& row) {
    return Json{{"id", std::to_string(row.get<std::int64_t>("id"))},
                {"customerId", text_or_null(row, "customer_number")},
                {"name", row.get<std::string>("name")},
                {"phone", text_or_null(row, "phone")},
                {"email", text_or_null(row, "email")},
                {"address", text_or_null(row, "address")},
                {"notes", text_or_null(row, "notes")},
                {"joinedDate", text_or_null(row, "joined_date")},
                {"lastVisit", text_or_null(row, "last_visit")},
                {"totalOrders", row.get<std::int64_t>("total_orders")},
                {"totalSpent", money::minor_text(row.get<std::int64_t>("total_spent_minor"))},
                {"totalSpentUSD", money::minor_json(row.get<std::int64_t>("total_spent_usd_minor"))},
                {"totalTickets", row.get<std::int64_t>("total_tickets")},
                {"importBatchId", id_or_null(row, "import_batch_id")},
                {"createdAt", row.get<std::string>("created_at")},
                {"updatedAt", row.get<std::string>("updated_at")}};
}

// Joins kColumns with commas; the first column gets no separator. The placeholders expect the id
// first and the business second, the order in which find binds them.
std::string select_sql() {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < kColumns.size(); ++i) sql += (i ? ", " : "") + kColumns[i];
    return sql + " FROM customers WHERE id = ? AND business_id = ?";
}

// Because the business is part of the condition, an id that belongs to another business gives the
// same empty result as one that does not exist.
std::optional<data::Row> find(data::Session& s, std::int64_t id, std::int64_t business) {
    return s.query_row(select_sql(), {id, business});
}

// Digits with an optional leading "+" and blanks, dashes, dots or
// parentheses between them; 7 to 15 digits. Stored without the separators.
std::optional<std::string> normal_phone(std::string_view text) {
    // Built up without separators, so different spellings of a number compare equal in the
    // conflict check: "+1 (555) 010-0199" becomes "+15550100199", with 11 digits counted.
    std::string out;
    std::size_t digits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
            // The sign is kept only while nothing has been kept before it; a later "+" falls
            // through to the last branch and refuses the whole text.
            out += c;
        } else if (c == '+' && out.empty()) {
            out += c;
        } else if (c != ' ' && c != '-' && c != '.' && c != '(' && c != ')') {
            return std::nullopt;
        }
    }
    // Only digits count towards the range, not the "+". Empty text or text of separators alone
    // ends here with 0 digits.
    if (digits < 7 || digits > 15) return std::nullopt;
    return out;
}

using Clearable = std::optional<std::optional<std::string>>;  // absent / cleared / text

// Tells three cases apart: the outer optional is empty when the field is absent, and the inner one
// is empty when the field is null or empty text. update_customer depends on this to leave a column
// alone in the first case and set it to NULL in the second.
Clearable clearable(const Json& body, std::string_view field, std::size_t max) {
    auto it = body.find(field);
    if (it == body.end()) return std::nullopt;
    // The explicit inner type matters: a bare std::nullopt here would build the outer empty value
    // and turn "cleared" into "absent".
    if (it->is_null()) return std::optional<std::string>{};
    auto text = app::optional_text(body, field, {0, max});
    if (!text || text->empty()) return std::optional<std::string>{};
    return text;
}

// A calendar date "YYYY-MM-DD" or an ISO date-time starting with one.
bool is_date(std::string_view text) {
    // Guarantees that the fixed positions read below exist.
    if (text.size() < 10) return false;
    for (std::size_t i = 0; i < 10; ++i) {
        if (i == 4 || i == 7) {
            if (text[i] != '-') return false;
        } else if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    // The loop has already proved these characters to be digits, so std::stoi cannot throw.
    // "2026-13-01" passes the loop and is refused for its month, 13.
    const int month = std::stoi(std::string(text.substr(5, 2)));
    const int day = std::stoi(std::string(text.substr(8, 2)));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The parsed and normalised body, used for creating, updating and importing. customer_id is the
// text stored in customer_number, not the row's id. The name has no cleared state: it is either
// absent or a text.
struct Fields {
    std::optional<std::string> name;
    Clearable phone, email, address, notes, joined_date, customer_id;
};

// `lenient_date`: an import keeps the joined date as written in the file.
Fields read_fields(const Json& body, bool creating, bool lenient_date = false) {
    // Throws at the first bad field, so an import row adds at most one error from here. With
    // `creating` the name is required and therefore set on return, which insert_customer relies
    // on; an update may leave it out.
    if (!body.is_object()) throw BadRequest("body", "Each customer must be an object");
    Fields f;
    if (creating || body.contains("name")) f.name = app::require_text(body, "name", {1, 150});
    f.phone = clearable(body, "phone", 40);
    // The outer test skips an absent phone and the inner one a cleared phone; only real text is
    // normalised. The stored value and the conflict check then both use the form without
    // separators.
    if (f.phone && *f.phone) {
        auto phone = normal_phone(**f.phone);
        if (!phone) throw BadRequest("phone", "Please enter a valid phone number");
        f.phone = std::optional<std::string>(*phone);
    }
    f.email = clearable(body, "email", 254);
    if (f.email && *f.email) {
        if (!app::is_email(**f.email)) throw BadRequest("email", "Please enter a valid email address");
        // Lower-cased before it is stored or compared, since taken matches this value against
        // lower(email). The cast to unsigned char is needed because std::tolower is undefined for
        // negative values.
        std::string lower = **f.email;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        f.email = std::optional<std::string>(lower);
    }
    f.address = clearable(body, "address", 500);
    f.notes = clearable(body, "notes", 2000);
    f.joined_date = clearable(body, "joinedDate", 40);
    if (!lenient_date && f.joined_date && *f.joined_date && !is_date(**f.joined_date))
        throw BadRequest("joinedDate", "joinedDate must be a date (YYYY-MM-DD)");
    f.customer_id = clearable(body, "customerId", 64);
    return f;
}

// Absent and cleared both become NULL. That suits an insert, but an update must test for presence
// first or it would wipe columns the caller never mentioned.
data::Value value_of(const Clearable& v) { return v && *v ? data::Value(**v) : data::Value(nullptr); }

// The conflict a phone or e-mail would cause with another customer of the business.
std::optional<std::string> taken(data::Session& s, std::int64_t business, const Clearable& phone,
                                 const Clearable& email, std::int64_t except = 0) {
    // The phone is checked before the e-mail, so when both clash the phone is the one reported.
    // `except` leaves out the customer being updated, who would otherwise conflict with their own
    // stored contacts. A clash appearing after this check is left to unique_contacts.
    if (phone && *phone &&
        s.query_row("SELECT id FROM customers WHERE business_id = ? AND phone = ? AND id <> ?", {business, **phone, except}))
        return std::string(kPhoneTaken);
    if (email && *email &&
        s.query_row("SELECT id FROM customers WHERE business_id = ? AND lower(email) = ? AND id <> ?",
                    {business, **email, except}))
        return std::string(kEmailTaken);
    return std::nullopt;
}

// Needs Fields read with `creating` set, because the name is dereferenced without a test. `now`
// comes from the caller, which lets all rows of one import share a timestamp.
std::int64_t insert_customer(data::Session& s, const AuthContext& ctx, const Fields& f, const std::string& now,
                             std::optional<std::int64_t> batch) {
    // Without a joined date the customer gets the first ten characters of `now`, its date part.
    const data::Value joined = f.joined_date && *f.joined_date ? data::Value(**f.joined_date) : data::Value(now.substr(0, 10));
    // The values must follow the column list exactly. A branch id of 0 is stored as NULL, and
    // `now` fills both created_at and updated_at.
    return s.insert(
        "INSERT INTO customers (business_id, branch_id, customer_number, name, phone, email, address, notes, "
        "joined_date, import_batch_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ctx.business_id, ctx.branch_id ? data::Value(ctx.branch_id) : data::Value(nullptr), value_of(f.customer_id),
         *f.name, value_of(f.phone), value_of(f.email), value_of(f.address), value_of(f.notes), joined,
         batch ? data::Value(*batch) : data::Value(nullptr), now, now});
}

// A positive whole number from the query, within [1, max], else BadRequest.
std::int64_t query_int(const Request& request, std::string_view name, std::int64_t fallback, std::int64_t max) {
    auto text = request.query_param(name);
    // A missing parameter and an empty one ("page=") both give the fallback.
    if (!text || text->empty()) return fallback;
    // At most nine digits keeps std::stoll from overflowing. A minus sign is not a digit, so "-5"
    // is refused here as well.
    if (text->size() > 9 || text->find_first_not_of("0123456789") != std::string::npos)
        throw BadRequest(std::string(name), std::string(name) + " must be a whole number");
    const std::int64_t v = std::stoll(*text);
    if (v < 1) throw BadRequest(std::string(name), std::string(name) + " must be at least 1");
    // A value above the maximum is lowered to it rather than refused: page 2000000 is read as
    // 1000000.
    return std::min(v, max);
}

// Accepts an id as a JSON number or as a string of digits, the form customer_json sends. Eighteen
// digits always fit a signed 64-bit integer, so the conversion cannot overflow.
std::int64_t id_of(const Json& value) {
    if (value.is_number_integer() && value.get<std::int64_t>() > 0) return value.get<std::int64_t>();
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        if (!s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string::npos) return std::stoll(s);
    }
    throw BadRequest("ids", "ids must be a list of customer ids");
}

// Runs `write` and passes its result through. It has to enclose the whole transaction, so that the
// violation has left the transaction before it becomes a Conflict. This covers two requests that
// both passed taken before either had written; the message names both contacts because the column
// is not looked at here.
template <class F>
auto unique_contacts(F&& write) {
    try {
        return write();
    } catch (const data::UniqueViolation&) {
        throw Conflict("A customer with this phone number or email already exists");
    }
}

}  // namespace

Response list_customers(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::int64_t page = query_int(request, "page", 1, 1'000'000);
    const std::int64_t limit = query_int(request, "limit", 20, data::kMaxPageLimit);
    auto query = data::Query::select("customers", kColumns).scope_keyed(ctx);
    // A missing search becomes empty text. One made only of blanks also counts as unfiltered for
    // the kept total below.
    const std::string search = request.query_param("search").value_or("");
    query.search({"name", "phone", "email", "customer_number"}, search);
    query.order_by("id", true);
    query.page(page, limit);
    // The unfiltered list reads its kept total instead of counting.
    if (search.find_first_not_of(" \t\r\n") == std::string::npos) query.kept_total("customers", ctx.business_id);
    return services.db.with_session([&](data::Session& s) {
        // The page and its total come from one query object, so the search applies to both.
        const data::Paged paged = data::run_paged(s, query);
        Json rows = Json::array();
        for (const auto& row : paged.rows) rows.push_back(customer_json(row));
        Json extra = app::capped_flag(paged.capped);
        // totalPages rounds up: 41 customers at 20 a page give (41 + 19) / 20 = 3, while 40 give
        // 59 / 20 = 2 and none give 0. query_int refuses a limit below 1, so the divisor is not 0.
        extra.update({{"page", page}, {"limit", limit}, {"totalPages", (paged.total + limit - 1) / limit}});
        return Response::json(app::paged_a(std::move(rows), paged.total, extra));
    });
}

Response get_customer(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = business_of(ctx);
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        auto row = find(s, id, business);
        if (!row) throw NotFound(kNotFound);
        return app::ok(customer_json(*row));
    });
}

Response create_customer(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = business_of(ctx);
    // Parsed before the transaction starts, so a bad body is refused without touching the
    // database.
    const Fields f = read_fields(app::object_body(request), true);
    const Json record = unique_contacts([&] {
        return services.db.transaction([&](data::Session& s) {
            if (auto conflict = taken(s, business, f.phone, f.email)) throw Conflict(*conflict);
            const std::int64_t id = insert_customer(s, ctx, f, data::now_timestamp(), std::nullopt);
            // Read back inside the transaction, so the answer and the audit entry also show what
            // the table itself filled in, such as the purchase totals. The row was just inserted
            // for this business, hence the dereference without a test.
            Json after = customer_json(*find(s, id, business));
            data::record_audit(s, &ctx, "create", "customer", id, Json::object(), after, "Customer added");
            return after;
        });
    });
    return app::ok(record, "Customer added", 201);
}

// Changes only the columns whose fields are in the body. For {"phone": null, "notes": "VIP"} the
// SET list becomes "phone = ?, notes = ?, updated_at = ?", bound to NULL, "VIP" and the time,
// followed by the id and the business.
Response update_customer(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = business_of(ctx);
    const std::int64_t id = request.id_param();
    const Fields f = read_fields(app::object_body(request), false);
    const Json record = unique_contacts([&] {
        return services.db.transaction([&](data::Session& s) {
            auto row = find(s, id, business);
            if (!row) throw NotFound(kNotFound);
            // Passing the id lets a customer send their own unchanged phone or e-mail again.
            if (auto conflict = taken(s, business, f.phone, f.email, id)) throw Conflict(*conflict);
            // Must be taken before the UPDATE, since the audit entry needs the old values.
            const Json before = customer_json(*row);
            std::string sets;
            std::vector<data::Value> params;
            // Adds the column and its value in one step, which keeps placeholders and parameters
            // in the same order. Column names are spliced into the SQL, so pass only literals from
            // this function; request data belongs in `value`.
            auto set = [&](const char* column, data::Value value) {
                sets += std::string(sets.empty() ? "" : ", ") + column + " = ?";
                params.push_back(std::move(value));
            };
            if (f.name) set("name", *f.name);
            const std::pair<const char*, const Clearable*> columns[] = {
                {"phone", &f.phone},   {"email", &f.email},         {"address", &f.address},
                {"notes", &f.notes},   {"joined_date", &f.joined_date}, {"customer_number", &f.customer_id}};
            // Tests the outer optional only: an absent field is skipped, while a cleared one goes
            // through and is written as NULL.
            for (const auto& [column, value] : columns)
                if (*value) set(column, value_of(*value));
            // updated_at is set whatever the body holds, so the SET list is not empty and the
            // statement stays valid even for a body without known fields.
            const std::string now = data::now_timestamp();
            set("updated_at", now);
            // These two belong to the WHERE clause and must be added after all the SET values.
            params.push_back(id);
            params.push_back(business);
            s.execute("UPDATE customers SET " + sets + " WHERE id = ? AND business_id = ?", params);
            Json after = customer_json(*find(s, id, business));
            data::record_audit(s, &ctx, "update", "customer", id, before, after, "Customer updated");
            return after;
        });
    });
    return app::ok(record, "Customer updated");
}

Response delete_customer(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // Read before the DELETE for two reasons: a missing customer answers NotFound, and the
        // audit entry needs the record's last state.
        auto row = find(s, id, business);
        if (!row) throw NotFound(kNotFound);
        s.execute("DELETE FROM customers WHERE id = ? AND business_id = ?", {id, business});
        data::record_audit(s, &ctx, "delete", "customer", id, customer_json(*row), nullptr, "Customer deleted");
    });
    return app::ok(Json{{"id", std::to_string(id)}}, "Customer deleted");
}

Response bulk_delete_customers(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = business_of(ctx);
    const Json& body = app::object_body(request);
    auto it = body.find("ids");
    if (it == body.end() || !it->is_array() || it->empty())
        throw BadRequest("ids", "ids must be a non-empty list of customer ids");
    // Counts the entries as sent, before repeats are removed.
    if (it->size() > kMaxBulkIds) throw BadRequest("ids", "At most 5000 customers can be deleted at once");
    // The set removes repeats, so 12 and "12" in one list delete and count one customer. One
    // malformed id refuses the whole request before the transaction opens.
    std::set<std::int64_t> ids;
    for (const auto& v : *it) ids.insert(id_of(v));
    // All removals share one transaction. Missing ids are skipped and not counted, so `deleted`
    // can be lower than the number of ids sent, and may be 0.
    const std::int64_t deleted = services.db.transaction([&](data::Session& s) {
        std::int64_t n = 0;
        for (const std::int64_t id : ids) {
            auto row = find(s, id, business);
            if (!row) continue;  // another business's or already gone
            s.execute("DELETE FROM customers WHERE id = ? AND business_id = ?", {id, business});
            data::record_audit(s, &ctx, "delete", "customer", id, customer_json(*row), nullptr, "Customer deleted");
            ++n;
        }
        return n;
    });
    return app::ok(Json{{"deleted", deleted}},
                   std::to_string(deleted) + " customer" + (deleted == 1 ? "" : "s") + " deleted");
}

// Works in three passes: parse every row, drop repeated or already known contacts, then write what
// is left. Each row ends up either in `written` or once in `errors`, so together they account for
// all rows. Positions refer to `rows` as given, which lets the caller match results to its own
// records.
CustomerImport import_customer_rows(data::Session& s, const AuthContext& ctx, const Json& rows,
                                    const std::optional<std::string>& filename) {
    const std::int64_t business = ctx.business_id;
    CustomerImport out;
    // Checked first; the rows that pass are written together.
    std::vector<std::pair<std::size_t, Fields>> valid;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Only BadRequest is turned into a row error; any other exception ends the import and
        // reaches the caller.
        try {
            valid.emplace_back(i, read_fields(rows[i], true, true));
        } catch (const BadRequest& e) {
            out.errors.push_back({{"index", i}, {"field", e.field()}, {"message", e.what()}});
        }
    }
    std::set<std::string> phones, emails;
    // Holds pointers into `valid`, which is complete by now. Adding to `valid` after this point
    // could move its elements and leave the pointers dangling.
    std::vector<std::pair<std::size_t, const Fields*>> fresh;
    for (const auto& [index, f] : valid) {
        // insert reports false in `second` when the value was already there, so the first row with
        // a contact goes on and later ones are reported: with the same phone in rows 0 and 4, row
        // 4 gets the error. Phones are already normalised, so a different spelling still counts as
        // a repeat.
        const bool dup_phone = f.phone && *f.phone && !phones.insert(**f.phone).second;
        const bool dup_email = f.email && *f.email && !emails.insert(**f.email).second;
        if (dup_phone || dup_email) {
            out.errors.push_back({{"index", index},
                                  {"field", dup_phone ? "phone" : "email"},
                                  {"message", dup_phone ? "This phone number appears more than once in the file"
                                                        : "This email appears more than once in the file"}});
            continue;
        }
        // Compares with the customers already stored. Nothing from this import has been written
        // yet, which is why repeats within the file need the two sets above.
        if (auto conflict = taken(s, business, f.phone, f.email)) {
            out.errors.push_back(
                {{"index", index}, {"field", *conflict == kPhoneTaken ? "phone" : "email"}, {"message", *conflict}});
            continue;
        }
        fresh.emplace_back(index, &f);
    }
    // Leaves before the batch is created, so `batch` stays empty when there is nothing to write.
    if (fresh.empty()) return out;
    const std::string now = data::now_timestamp();
    // The batch comes first because every customer row carries its id. row_count is the number of
    // rows about to be written, not the number submitted.
    out.batch = s.insert(
        "INSERT INTO import_batches (business_id, branch_id, user_id, module, filename, row_count, created_at) "
        "VALUES (?, ?, ?, 'customers', ?, ?, ?)",
        {business, ctx.branch_id ? data::Value(ctx.branch_id) : data::Value(nullptr),
         ctx.user_id ? data::Value(ctx.user_id) : data::Value(nullptr),
         filename && !filename->empty() ? data::Value(*filename) : data::Value(nullptr),
         static_cast<std::int64_t>(fresh.size()), now});
    for (const auto& [index, f] : fresh) {
        const std::int64_t id = insert_customer(s, ctx, *f, now, out.batch);
        // Each imported customer gets an audit entry of its own, as if added singly.
        data::record_audit(s, &ctx, "create", "customer", id, Json::object(), customer_json(*find(s, id, business)),
                           "Customer imported");
        out.written.push_back(index);
    }
    return out;
}

Response import_customers(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    // A further condition on top of the access the route asks for; the admin role passes without
    // the code.
    if (!holds(ctx, "access_bulk_operations") && ctx.role != "admin") throw Forbidden();
    const Json& body = app::object_body(request);
    auto rows_it = body.find("rows");
    if (rows_it == body.end() || !rows_it->is_array() || rows_it->empty())
        throw BadRequest("rows", "rows must be a non-empty list of customers");
    if (rows_it->size() > kMaxImportRows) throw BadRequest("rows", "At most 5000 customers can be imported at once");
    const auto filename = app::optional_text(body, "filename", {0, 255});

    struct Outcome {
        std::int64_t imported = 0;
        std::optional<std::int64_t> batch;
        Json errors;
    };
    // A unique violation during the writes undoes the whole import and answers Conflict, unlike
    // the clashes found beforehand, which only skip their rows.
    const Outcome outcome = unique_contacts([&] {
        return services.db.transaction([&](data::Session& s) {
            CustomerImport done = import_customer_rows(s, ctx, *rows_it, filename);
            return Outcome{static_cast<std::int64_t>(done.written.size()), done.batch, std::move(done.errors)};
        });
    });
    Json errors = outcome.errors;
    // Parse errors are collected before contact errors, so the list can run 5, 2; sorting by index
    // puts it back in the order of the submitted rows.
    std::sort(errors.begin(), errors.end(),
              [](const Json& a, const Json& b) { return a["index"].get<std::size_t>() < b["index"].get<std::size_t>(); });
    // The list of rows was not empty, so with nothing imported there is at least one error and
    // errors[0] exists. After sorting it is the earliest bad row. Past this check the batch is
    // set, which makes dereferencing it below valid.
    if (outcome.imported == 0)
        throw BadRequest("rows", "No customers were imported: " + errors[0]["message"].get<std::string>());
    Json data{{"imported", outcome.imported},
              {"skipped", errors.size()},
              {"errors", errors},
              {"batchId", std::to_string(*outcome.batch)}};
    return app::ok(data, std::to_string(outcome.imported) + " customer" + (outcome.imported == 1 ? "" : "s") +
                             " imported successfully");
}

}  // namespace talvora::sales::customers
