// Supplier bills of the caller's business and active branch: the list with
// its status, date and period filters, one bill, adding, changing and
// removing bills, payments against the outstanding amount, and the ageing
// summary. The service keeps every amount and status: a bill is "Paid" when
// nothing is due, "Overdue" when its due date has passed, "Partial" when part
// is paid, else "Pending".
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "catalog/bills/handlers.hpp"
#include "core/api/errors.hpp"
#include "core/app/route.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/query.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::catalog::bills {

using app::business_of;

namespace {

constexpr const char* kNotFound = "Supplier bill not found";
// The SQL twin of status_of, needed to filter by a status that is not stored. Both must test the
// same conditions in the same order, or the filter and the shown status disagree. The placeholder
// takes today's date.
constexpr std::string_view kStatus =
    "CASE WHEN amount_due_minor = 0 THEN 'Paid' WHEN due_date < ? THEN 'Overdue' "
    "WHEN amount_due_minor < amount_minor THEN 'Partial' ELSE 'Pending' END";
// bill_json and status_of read these columns by name, so a field they use has to be listed here.
const std::vector<std::string> kColumns = {"id",       "bill_number", "title",       "amount_minor",
                                           "amount_due_minor", "issue_date", "due_date", "supplier_id",
                                           "notes",    "created_at",  "updated_at"};



// Accepts exactly YYYY-MM-DD. The shape is checked first, so std::stoi sees only digits and cannot
// throw; ok() then checks the calendar, refusing 2025-02-29 but taking 2024-02-29. The fixed width
// is what lets the rest of the code compare dates as plain text.
bool is_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (text[i] < '0' || text[i] > '9') return false;
    const int y = std::stoi(std::string(text.substr(0, 4)));
    const unsigned m = static_cast<unsigned>(std::stoi(std::string(text.substr(5, 2))));
    const unsigned d = static_cast<unsigned>(std::stoi(std::string(text.substr(8, 2))));
    return std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}}.ok();
}

std::string require_date(const Json& body, std::string_view field) {
    const std::string text = app::require_text(body, field, {10, 10});
    if (!is_date(text)) throw BadRequest(std::string(field), std::string(field) + " must be a date (YYYY-MM-DD)");
    return text;
}

// A missing or empty parameter means no filter; a malformed one is an error rather than being
// ignored.
std::optional<std::string> query_date(const Request& request, const char* name) {
    auto it = request.query.find(name);
    if (it == request.query.end() || it->second.empty()) return std::nullopt;
    if (!is_date(it->second)) throw BadRequest(name, std::string(name) + " must be a date (YYYY-MM-DD)");
    return it->second;
}

// The first match wins, so lateness hides a part payment: with 40 of 100 still due and the due
// date gone by, the bill is "Overdue", not "Partial". The comparison is strict, so a bill due
// today is not overdue yet. It compares text and needs now in the same date format as due_date.
std::string status_of(const data::Row& row, const std::string& now) {
    const auto due = row.get<std::int64_t>("amount_due_minor");
    if (due == 0) return "Paid";
    if (row.get<std::string>("due_date") < now) return "Overdue";
    if (due < row.get<std::int64_t>("amount_minor")) return "Partial";
    return "Pending";
}

// Supplier names by id, for the suppliers the rows name.
std::map<std::int64_t, std::string> supplier_names(data::Session& s, std::int64_t business_id,
                                                  const std::set<std::int64_t>& ids) {
    std::map<std::int64_t, std::string> names;
    // Without ids the statement would end in "IN ()", which PostgreSQL rejects.
    if (ids.empty()) return names;
    std::string sql = "SELECT id, name FROM suppliers WHERE business_id = ? AND id IN (";
    std::vector<data::Value> params{business_id};
    for (auto id : ids) {
        // The business id is already in params, so a size above 1 means an id came before this one
        // and a comma is needed. Ids 4 and 9 give "IN (?, ?" with the parameters business, 4, 9.
        sql += params.size() > 1 ? ", ?" : "?";
        params.emplace_back(id);
    }
    sql += ")";
    // A supplier that is not found in this business is simply absent from the map, and callers
    // must allow for that.
    for (const auto& row : s.query(sql, params)) names[row.get<std::int64_t>("id")] = row.get<std::string>("name");
    return names;
}

// Collects the distinct suppliers of a whole result, so a list needs one extra query rather than
// one per bill.
std::map<std::int64_t, std::string> supplier_names(data::Session& s, std::int64_t business_id, const data::Rows& rows) {
    std::set<std::int64_t> ids;
    for (const auto& row : rows)
        if (auto id = row.get_opt<std::int64_t>("supplier_id")) ids.insert(*id);
    return supplier_names(s, business_id, ids);
}

// Builds the bill as clients see it. Ids go out as text, and the status is worked out for the date
// passed in. The supplier becomes null both when the bill has none and when its id is not in the
// map.
Json bill_json(const data::Row& row, const std::map<std::int64_t, std::string>& suppliers, const std::string& now) {
    Json supplier = nullptr;
    if (auto id = row.get_opt<std::int64_t>("supplier_id")) {
        auto it = suppliers.find(*id);
        if (it != suppliers.end()) supplier = {{"id", std::to_string(*id)}, {"name", it->second}};
    }
    auto notes = row.get_opt<std::string>("notes");
    return Json{{"id", std::to_string(row.get<std::int64_t>("id"))},
                {"billNumber", row.get<std::string>("bill_number")},
                {"title", row.get<std::string>("title")},
                {"amount", money::minor_json(row.get<std::int64_t>("amount_minor"))},
                {"amountDue", money::minor_json(row.get<std::int64_t>("amount_due_minor"))},
                {"issueDate", row.get<std::string>("issue_date")},
                {"dueDate", row.get<std::string>("due_date")},
                {"supplier", std::move(supplier)},
                {"notes", notes ? Json(*notes) : Json(nullptr)},
                {"status", status_of(row, now)},
                {"createdAt", row.get<std::string>("created_at")},
                {"updatedAt", row.get<std::string>("updated_at")}};
}

// The common start of every bill read, limited to the caller's business and branch. The UPDATE and
// DELETE statements below name only id and business, so the handlers first look the bill up
// through this scope to enforce the branch.
data::Query scoped(const AuthContext& ctx) {
    return data::Query::select("supplier_bills", kColumns).scope(ctx).scope_branch(ctx);
}

// Gives nothing both for an unknown id and for a bill outside the caller's scope, so callers
// answer the two cases alike.
std::optional<data::Row> find_bill(data::Session& s, const AuthContext& ctx, std::int64_t id) {
    auto built = scoped(ctx).where_eq("id", id).build(s.dialect());
    return s.query_row(built.sql, built.params);
}

// Reads a bill with its supplier's name, or throws NotFound. The writing handlers call it inside
// their transaction, so it sees their own changes and supplies the before and after images for the
// audit log.
Json load_json(data::Session& s, const AuthContext& ctx, std::int64_t id) {
    const auto row = find_bill(s, ctx, id);
    if (!row) throw NotFound(kNotFound);
    std::set<std::int64_t> ids;
    if (auto supplier = row->get_opt<std::int64_t>("supplier_id")) ids.insert(*supplier);
    return bill_json(*row, supplier_names(s, ctx.business_id, ids), data::today_date());
}

// A supplier of this business, or none for an empty text or null.
std::optional<std::int64_t> read_supplier(data::Session& s, const AuthContext& ctx, const Json& body) {
    auto it = body.find("supplierId");
    if (it == body.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty())) return std::nullopt;
    // Zero stands for "not a valid id": text that is no number, a fractional number or any other
    // JSON type all end in the same error below.
    std::int64_t id = 0;
    if (it->is_string()) {
        try {
            std::size_t used = 0;
            id = std::stoll(it->get<std::string>(), &used);
            // std::stoll stops at the first character it cannot use, so "12abc" would pass as 12;
            // comparing the used length with the whole text refuses it. The catch covers text
            // without a number and values out of range.
            if (used != it->get<std::string>().size()) id = 0;
        } catch (...) {
            id = 0;
        }
    } else if (it->is_number_integer()) {
        id = it->get<std::int64_t>();
    }
    // The business is part of the lookup, so another business's supplier gets the same answer as
    // one that does not exist. Ids of 0 or less skip the query.
    if (id <= 0 || !s.query_row("SELECT id FROM suppliers WHERE id = ? AND business_id = ?", {id, ctx.business_id}))
        throw BadRequest("supplierId", "Supplier not found");
    return id;
}

// Stores empty text as NULL, so that "no notes" has a single form in the table.
data::Value nullable(const std::optional<std::string>& text) {
    return text && !text->empty() ? data::Value(*text) : data::Value(nullptr);
}

// Takes the next bill number of a business. It must run in the transaction that inserts the bill:
// on PostgreSQL the UPDATE locks the counter row until that transaction ends, so two concurrent
// bills cannot read the same number. The counter only moves up, so deleting a bill does not free
// its number.
std::int64_t next_number(data::Session& s, std::int64_t business_id) {
    if (s.execute("UPDATE supplier_bill_counters SET last_number = last_number + 1 WHERE business_id = ?",
                  {business_id}) == 0) {
        // The first bill: start after any number the business already has.
        const auto row = s.query_row("SELECT COUNT(*) AS n FROM supplier_bills WHERE business_id = ?", {business_id});
        // Stores the number this first bill will use: with 3 bills already present the counter
        // starts at 4, and the SELECT below returns that 4.
        s.execute("INSERT INTO supplier_bill_counters (business_id, last_number) VALUES (?, ?)",
                  {business_id, row->get<std::int64_t>("n") + 1});
    }
    return s.query_row("SELECT last_number FROM supplier_bill_counters WHERE business_id = ?", {business_id})
        ->get<std::int64_t>("last_number");
}

// Pads to six digits, so 42 becomes BILL-000042. Longer numbers are not cut, they just get wider:
// 1234567 gives BILL-1234567.
std::string bill_number(std::int64_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "BILL-%06lld", static_cast<long long>(n));
    return text;
}

// In minor units; the last digit group holds the two decimals, so the limit is 1,000,000,000.00.
constexpr money::Minor kMaxAmount = 1'000'000'000'00;

}  // namespace

// Adds each given filter to the scoped query and returns all matching bills, without paging.
Response list_bills(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    // Fetched once, so the status filter and the statuses in the answer use the same day even if
    // midnight passes in between.
    const std::string now = data::today_date();
    data::Query query = scoped(ctx);
    // Both ends of the period are inclusive, and either may be given alone.
    if (auto from = query_date(request, "from")) query.where("issue_date >= ?", {*from});
    if (auto to = query_date(request, "to")) query.where("issue_date <= ?", {*to});
    if (auto it = request.query.find("status"); it != request.query.end() && !it->second.empty()) {
        static const std::set<std::string> statuses = {"Paid", "Overdue", "Partial", "Pending", "Draft"};
        // An unknown status is refused, since it would otherwise look like a list that happens to
        // be empty.
        if (!statuses.count(it->second)) throw BadRequest("status", "status is not a bill status");
        // The parameter order follows the placeholders: today's date for the one inside the CASE,
        // then the wanted status.
        query.where(std::string(kStatus) + " = ?", {now, it->second});
    }
    // The id settles the order of bills issued on the same day.
    query.order_by("issue_date", true).order_by("id", true);
    return services.db.with_session([&](data::Session& s) {
        const auto built = query.build(s.dialect());
        const data::Rows rows = s.query(built.sql, built.params);
        const auto suppliers = supplier_names(s, ctx.business_id, rows);
        Json list = Json::array();
        for (const auto& row : rows) list.push_back(bill_json(row, suppliers, now));
        return app::ok(list);
    });
}

Response get_bill(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) { return app::ok(load_json(s, ctx, id)); });
}

// Checks everything that needs no database before opening the transaction; only the supplier
// lookup has to wait until inside it.
Response create_bill(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const Json& body = app::object_body(request);
    const std::string title = app::require_text(body, "title", {1, 200});
    const money::Minor amount = money::require_minor(body, "amount", 1, kMaxAmount);
    const std::string issue = require_date(body, "issueDate");
    const std::string due = require_date(body, "dueDate");
    // Plain text comparison is enough for checked dates. A bill may be due on its issue date.
    if (due < issue) throw BadRequest("dueDate", "The due date cannot be before the issue date");
    const auto notes = app::optional_text(body, "notes", {0, 2000});

    const Json bill = services.db.transaction([&](data::Session& s) {
        const auto supplier = read_supplier(s, ctx, body);
        const std::string now = data::now_timestamp();
        // The amount is bound twice because a new bill is wholly outstanding. The number is drawn
        // in this same transaction, so it belongs to the same unit of work as the row.
        const std::int64_t id = s.insert(
            "INSERT INTO supplier_bills (business_id, branch_id, bill_number, title, amount_minor, amount_due_minor, "
            "issue_date, due_date, supplier_id, notes, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {ctx.business_id, ctx.branch_id, bill_number(next_number(s, ctx.business_id)), title, amount, amount, issue,
             due, supplier ? data::Value(*supplier) : data::Value(nullptr), nullable(notes), now, now});
        // Reads the row back, so the answer and the audit entry show what was stored, including
        // the number and the supplier's name.
        Json after = load_json(s, ctx, id);
        data::record_audit(s, &ctx, "create", "supplier_bill", id, Json::object(), after, "Supplier bill added");
        return after;
    });
    return app::ok(bill, "Supplier bill added", 201);
}

// Changes only the fields present in the body; absent ones are filled from the stored row, and
// then the whole set is written back.
Response update_bill(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);

    const Json bill = services.db.transaction([&](data::Session& s) {
        const auto row = find_bill(s, ctx, id);
        if (!row) throw NotFound(kNotFound);
        const Json before = load_json(s, ctx, id);
        const money::Minor old_amount = row->get<std::int64_t>("amount_minor");
        // What has been paid is not stored on the bill but follows from the two amounts, and it
        // has to survive a change of amount. With 100 billed and 40 due, 60 is paid: raising the
        // amount to 120 leaves 60 due, lowering it to 60 leaves nothing due and the bill "Paid",
        // and 59 is refused.
        const money::Minor paid = old_amount - row->get<std::int64_t>("amount_due_minor");

        const std::string title =
            body.contains("title") ? app::require_text(body, "title", {1, 200}) : row->get<std::string>("title");
        const money::Minor amount =
            body.contains("amount") ? money::require_minor(body, "amount", 1, kMaxAmount) : old_amount;
        if (amount < paid) throw BadRequest("amount", "The amount cannot be less than what has been paid");
        const std::string issue =
            body.contains("issueDate") ? require_date(body, "issueDate") : row->get<std::string>("issue_date");
        const std::string due = body.contains("dueDate") ? require_date(body, "dueDate") : row->get<std::string>("due_date");
        // Checked after merging, so a request that moves only one date is still compared with the
        // stored other one.
        if (due < issue) throw BadRequest("dueDate", "The due date cannot be before the issue date");
        data::Value supplier = row->get_opt<std::int64_t>("supplier_id") ? data::Value(*row->get_opt<std::int64_t>("supplier_id"))
                                                                         : data::Value(nullptr);
        // An absent supplierId keeps the present supplier, while null or empty text removes it.
        if (body.contains("supplierId")) {
            const auto chosen = read_supplier(s, ctx, body);
            supplier = chosen ? data::Value(*chosen) : data::Value(nullptr);
        }
        data::Value notes = row->get_opt<std::string>("notes") ? data::Value(*row->get_opt<std::string>("notes"))
                                                               : data::Value(nullptr);
        // The same rule as for the supplier: absent keeps the notes, empty text clears them.
        if (body.contains("notes")) notes = nullable(app::optional_text(body, "notes", {0, 2000}));

        s.execute(
            "UPDATE supplier_bills SET title = ?, amount_minor = ?, amount_due_minor = ?, issue_date = ?, due_date = ?, "
            "supplier_id = ?, notes = ?, updated_at = ? WHERE id = ? AND business_id = ?",
            {title, amount, amount - paid, issue, due, supplier, notes, data::now_timestamp(), id, ctx.business_id});
        Json after = load_json(s, ctx, id);
        data::record_audit(s, &ctx, "update", "supplier_bill", id, before, after, "Supplier bill updated");
        return after;
    });
    return app::ok(bill, "Supplier bill updated");
}

// load_json has to come before the DELETE for two reasons: it throws NotFound for a bill outside
// the caller's branch, which the DELETE itself does not test, and the audit entry needs the row's
// last contents.
Response delete_bill(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        const Json before = load_json(s, ctx, id);
        s.execute("DELETE FROM supplier_bills WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        data::record_audit(s, &ctx, "delete", "supplier_bill", id, before, Json::object(), "Supplier bill deleted");
    });
    return app::ok(Json{{"id", std::to_string(id)}}, "Supplier bill deleted");
}

// Deletes several bills in one transaction. An id that is not found throws out of it instead of
// being skipped, so the caller never gets a count for a partly matched list.
Response bulk_delete(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const Json& body = app::object_body(request);
    auto it = body.find("ids");
    if (it == body.end() || !it->is_array() || it->empty()) throw BadRequest("ids", "ids must be a non-empty list");
    // Counts the entries as sent, before duplicates are dropped.
    if (it->size() > 500) throw BadRequest("ids", "At most 500 bills can be deleted at once");
    // The set drops repeated ids: 7 and "7" become one entry. Otherwise the second would find its
    // bill already gone and fail the whole request.
    std::set<std::int64_t> ids;
    for (const auto& value : *it) {
        std::int64_t id = 0;
        if (value.is_number_integer()) id = value.get<std::int64_t>();
        else if (value.is_string()) {
            try {
                std::size_t used = 0;
                id = std::stoll(value.get<std::string>(), &used);
                // Requires the whole text to be a number, as read_supplier does; a bad entry is
                // left at 0 and refused below.
                if (used != value.get<std::string>().size()) id = 0;
            } catch (...) {
                id = 0;
            }
        }
        if (id <= 0) throw BadRequest("ids", "ids must hold bill ids");
        ids.insert(id);
    }
    const std::int64_t deleted = services.db.transaction([&](data::Session& s) {
        std::int64_t count = 0;
        for (const auto id : ids) {
            const auto row = find_bill(s, ctx, id);
            if (!row) throw NotFound(kNotFound);
            const Json before = load_json(s, ctx, id);
            // Adds up the rows the statements really removed; this sum is the figure in the
            // answer.
            count += s.execute("DELETE FROM supplier_bills WHERE id = ? AND business_id = ?", {id, ctx.business_id});
            data::record_audit(s, &ctx, "delete", "supplier_bill", id, before, Json::object(), "Supplier bill deleted");
        }
        return count;
    });
    return app::ok(Json{{"deleted", deleted}}, std::to_string(deleted) + (deleted == 1 ? " bill" : " bills") + " deleted");
}

// Records a payment by lowering the bill's outstanding amount and adding a payment row in the same
// transaction. The status needs no update, as it is derived from the amounts whenever the bill is
// read.
Response add_payment(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const money::Minor amount = money::require_minor(body, "amount", 1, kMaxAmount);
    const std::string date = require_date(body, "paymentDate");
    // A payment without a method counts as cash.
    const std::string method =
        app::optional_choice(body, "paymentMethod", {"Cash", "Bank Transfer", "Cheque", "Card", "Other"}).value_or("Cash");
    const auto notes = app::optional_text(body, "notes", {0, 2000});

    const Json bill = services.db.transaction([&](data::Session& s) {
        const auto row = find_bill(s, ctx, id);
        if (!row) throw NotFound(kNotFound);
        const Json before = load_json(s, ctx, id);
        // The two checks on this value give the caller a precise message, but it may be out of
        // date by the time of the UPDATE. If two payments of 40 both read 50 due, the first leaves
        // 10; the second then matches no row, because 10 is less than 40, and ends in the
        // Conflict.
        const money::Minor due = row->get<std::int64_t>("amount_due_minor");
        if (due == 0) throw BadRequest("amount", "This bill is already paid");
        if (amount > due)
            throw BadRequest("amount", "The payment is more than the outstanding " + money::minor_text(due));
        // The guard in the statement keeps two concurrent payments from overpaying.
        if (s.execute("UPDATE supplier_bills SET amount_due_minor = amount_due_minor - ?, updated_at = ? "
                      "WHERE id = ? AND business_id = ? AND amount_due_minor >= ?",
                      {amount, data::now_timestamp(), id, ctx.business_id, amount}) == 0)
            throw Conflict("The bill changed meanwhile; reload and try again");
        // Inserted only after the guarded UPDATE has succeeded, so a refused payment leaves no row
        // here.
        s.insert("INSERT INTO supplier_bill_payments (bill_id, business_id, user_id, amount_minor, payment_date, "
                 "payment_method, notes) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {id, ctx.business_id, ctx.user_id, amount, date, method, nullable(notes)});
        Json after = load_json(s, ctx, id);
        data::record_audit(s, &ctx, "update", "supplier_bill", id, before, after,
                           "Payment of " + money::minor_text(amount) + " recorded");
        return after;
    });
    return app::ok(bill, "Payment recorded");
}

// Sorts every unpaid bill of the branch into age groups and lists them with the days each is
// overdue.
Response aging(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::string now = data::today_date();
    data::Query query = scoped(ctx).where("amount_due_minor > 0").order_by("due_date").order_by("id");
    return services.db.with_session([&](data::Session& s) {
        const auto built = query.build(s.dialect());
        const data::Rows rows = s.query(built.sql, built.params);
        const auto suppliers = supplier_names(s, ctx.business_id, rows);
        struct Bucket {
            const char* label;
            std::int64_t up_to;  // days overdue, inclusive
            money::Minor amount = 0;
        };
        // The limits must stay in ascending order, because a bill goes into the first group whose
        // limit it does not exceed: 30 days falls in "1-30 days", 31 in the next. The last limit
        // takes everything above 90, so each bill lands in exactly one group and the groups add up
        // to the total.
        Bucket buckets[] = {{"Current", 0}, {"1-30 days", 30}, {"31-60 days", 60}, {"61-90 days", 90}, {"90+ days", INT64_MAX}};
        money::Minor total = 0;
        // The days overdue are kept beside each bill as the sort key and left behind when the list
        // is built.
        std::vector<std::pair<std::int64_t, Json>> bills;
        for (const auto& row : rows) {
            const money::Minor outstanding = row.get<std::int64_t>("amount_due_minor");
            // Bills not yet due would give a negative count; raising it to 0 puts them under
            // "Current", together with those due today. A bill due 2026-01-10 and viewed on
            // 2026-02-14 is 35 days overdue and falls in "31-60 days".
            const std::int64_t overdue = std::max<std::int64_t>(0, data::days_between(row.get<std::string>("due_date"), now));
            total += outstanding;
            for (auto& bucket : buckets)
                if (overdue <= bucket.up_to) {
                    bucket.amount += outstanding;
                    break;
                }
            // Stays empty when the bill has no supplier or the name was not found; both appear as
            // null.
            std::string supplier;
            if (auto sid = row.get_opt<std::int64_t>("supplier_id"))
                if (auto it = suppliers.find(*sid); it != suppliers.end()) supplier = it->second;
            bills.emplace_back(overdue, Json{{"id", std::to_string(row.get<std::int64_t>("id"))},
                                             {"billNumber", row.get<std::string>("bill_number")},
                                             {"title", row.get<std::string>("title")},
                                             {"supplier", supplier.empty() ? Json(nullptr) : Json(supplier)},
                                             {"daysOverdue", overdue},
                                             {"outstanding", money::minor_json(outstanding)}});
        }
        // Most overdue first.
        std::stable_sort(bills.begin(), bills.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        Json summary = Json::array();
        // Groups without bills are listed too, with an amount of zero, so the summary has the same
        // five entries for every caller.
        for (const auto& bucket : buckets) summary.push_back({{"label", bucket.label}, {"amount", money::minor_json(bucket.amount)}});
        Json list = Json::array();
        for (auto& [days, bill] : bills) list.push_back(std::move(bill));
        return app::ok(Json{{"totalOutstanding", money::minor_json(total)}, {"summary", std::move(summary)}, {"bills", std::move(list)}});
    });
}

}  // namespace talvora::catalog::bills
