// Expenses: what the business spent, in any of the selectable currencies,
// with the US-dollar cents the service computed at the rate of the day it
// was written (an amountInUSD in the body is never taken over). Pending
// expenses wait for approval; only approved ones count as spent.
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"
#include "core/data/update.hpp"
#include "finance/expenses/handlers.hpp"

namespace talvora::finance::expenses {

namespace {

using money::Minor;

constexpr const char* kNotFound = "Expense not found";
// The left joins keep expenses that have no category or budget. The text ends inside the WHERE
// clause so that callers can append " AND ..." conditions; the business id must therefore be the
// first bound parameter.
constexpr std::string_view kSelect =
    "SELECT e.id, e.title, e.amount_minor, e.currency, e.amount_usd_minor, e.usd_rate, e.usd_rate_date, e.expense_date, "
    "e.category_id, c.name AS category_name, c.color AS category_color, e.budget_id, b.name AS budget_name, e.status, "
    "e.receipt_url, e.notes, e.admin_notes, e.created_at, e.updated_at "
    "FROM expenses e LEFT JOIN expense_categories c ON c.id = e.category_id "
    "LEFT JOIN budgets b ON b.id = e.budget_id WHERE e.business_id = ?";

// Expects a row produced by kSelect, since it reads the joined columns by name. An expense without
// a category or budget gets null for both the id and the nested object.
Json expense_json(const data::Row& row) {
    Json category = nullptr, budget = nullptr;
    // The joined name and colour are NULL when there is no category, and they are read as plain
    // strings, so the id has to be tested first.
    if (row.get_opt<std::int64_t>("category_id"))
        category = {{"id", app::id_or_null(row, "category_id")},
                    {"name", row.get<std::string>("category_name")},
                    {"color", row.get<std::string>("category_color")}};
    if (row.get_opt<std::int64_t>("budget_id"))
        budget = {{"id", app::id_or_null(row, "budget_id")}, {"name", row.get<std::string>("budget_name")}};
    return {{"id", app::id_json(row.get<std::int64_t>("id"))},
            {"title", row.get<std::string>("title")},
            {"amount", money::minor_json(row.get<std::int64_t>("amount_minor"))},
            {"currency", row.get<std::string>("currency")},
            {"amountInUSD", money::minor_json(row.get<std::int64_t>("amount_usd_minor"))},
            {"usdRate", row.get<std::string>("usd_rate")},
            {"usdRateDate", row.get<std::string>("usd_rate_date")},
            {"expenseDate", row.get<std::string>("expense_date")},
            {"categoryId", app::id_or_null(row, "category_id")},
            {"budgetId", app::id_or_null(row, "budget_id")},
            {"category", category},
            {"budget", budget},
            {"status", row.get<std::string>("status")},
            {"receiptUrl", app::text_or_null(row, "receipt_url")},
            {"notes", app::text_or_null(row, "notes")},
            {"adminNotes", app::text_or_null(row, "admin_notes")},
            {"createdAt", row.get<std::string>("created_at")},
            {"updatedAt", row.get<std::string>("updated_at")}};
}

// Filters by business as well as id, so another business's expense looks the same as one that does
// not exist.
std::optional<data::Row> find(data::Session& s, std::int64_t business, std::int64_t id) {
    return s.query_row(std::string(kSelect) + " AND e.id = ?", {business, id});
}

// A link given in the body: absent (keep), null or "" (clear), or an id.
using Link = std::optional<std::optional<std::int64_t>>;
Link read_link(const Json& body, std::string_view field) {
    if (!body.contains(field)) return std::nullopt;
    // The outer optional is always filled here, even around an empty inner one; that is what
    // separates clearing a link from leaving it alone.
    return std::optional<std::optional<std::int64_t>>(app::optional_id(body, field));
}

// A receipt link opens in a browser: only web addresses.
std::optional<std::optional<std::string>> read_receipt(const Json& body) {
    auto url = app::clearable_text(body, "receiptUrl", 2000);
    if (url && *url && url->value().rfind("https://", 0) != 0 && url->value().rfind("http://", 0) != 0)
        throw BadRequest("receiptUrl", "Receipt URL must start with http:// or https://");
    return url;
}

// The fields read from one request body. An empty optional means the body did not give the field
// and an update leaves that column as it is; in the nested optionals, a filled outer with an empty
// inner one means store NULL.
struct Draft {
    std::optional<std::string> title, date, status, currency;
    std::optional<Minor> amount;
    Link category, budget;
    std::optional<std::optional<std::string>> receipt, notes;
};

// With creating set, title, amount, date, status and currency are always read, so they are filled
// on return and create_expense can dereference them. Otherwise only fields present in the body are
// read, and the same value checks apply to both.
Draft read_draft(const Json& body, bool creating, const std::string& fallback_currency) {
    Draft d;
    if (creating || body.contains("title")) d.title = app::require_text(body, "title", {1, 200});
    if (creating || body.contains("amount")) d.amount = money::require_minor(body, "amount", 0, money::kMaxAmount);
    if (creating || body.contains("expenseDate")) d.date = app::require_date(body, "expenseDate");
    if (creating || body.contains("status"))
        d.status = app::optional_choice(body, "status", {"Approved", "Pending", "Rejected"}).value_or("Approved");
    // On an update, a currency sent as null or "" is still present, so the expense moves to the
    // business currency; leaving the field out keeps the stored one.
    if (creating || body.contains("currency")) d.currency = currency_of(body, "currency", fallback_currency);
    // The links, receipt and notes are read whether creating or not, because their type can itself
    // say that the field was absent.
    d.category = read_link(body, "categoryId");
    d.budget = read_link(body, "budgetId");
    d.receipt = read_receipt(body);
    d.notes = app::clearable_text(body, "notes", 2000);
    return d;
}

// The linked category and budget must be the business's own.
void check_links(data::Session& s, std::int64_t business, const Draft& d) {
    // The first test asks whether the field was given, the second whether it holds an id. Clearing
    // a link therefore needs no lookup.
    if (d.category && *d.category &&
        !s.query_row("SELECT 1 FROM expense_categories WHERE id = ? AND business_id = ?", {**d.category, business}))
        throw BadRequest("categoryId", "Category not found");
    if (d.budget && *d.budget && !s.query_row("SELECT 1 FROM budgets WHERE id = ? AND business_id = ?", {**d.budget, business}))
        throw BadRequest("budgetId", "Budget not found");
}

// An empty id is bound as SQL NULL, which is how an expense without a category or budget is
// stored.
data::Value link_value(const std::optional<std::int64_t>& id) {
    return id ? data::Value(*id) : data::Value(nullptr);
}

// Shared by approve and reject: status is the value stored, verb the word used in the messages and
// the audit entry. Both move an expense out of Pending, so a decision cannot be repeated or
// reversed through here.
Response decide(Request& request, Services& services, const std::string& status, const char* verb) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    // The body is optional, since a decision needs no notes. Where none was sent, an empty object
    // stands in and the const reference keeps it alive.
    const Json& body = request.body.empty() ? Json::object() : app::object_body(request);
    const auto notes = app::optional_text(body, "adminNotes", {0, 2000});
    const Json expense = services.db.transaction([&](data::Session& s) {
        const auto before = find(s, business, id);
        // Looking the expense up first separates the two failures: an unknown id is not found,
        // while a known one that is no longer pending is a conflict.
        if (!before) throw NotFound(kNotFound);
        // Testing for Pending inside the UPDATE makes check and change one step: of two decisions
        // on the same expense, the later one matches no row and gets the conflict. COALESCE keeps
        // the existing admin notes when none, or empty ones, are sent.
        if (s.execute("UPDATE expenses SET status = ?, admin_notes = COALESCE(?, admin_notes), updated_at = ? "
                      "WHERE id = ? AND business_id = ? AND status = 'Pending'",
                      {status, app::value_of(notes && !notes->empty() ? notes : std::nullopt), data::now_timestamp(), id,
                       business}) == 0)
            throw Conflict(std::string("Only pending expenses can be ") + verb);
        // Read back from the database, so the response and the audit entry show the stored row,
        // including the new timestamp and the joined names.
        Json after = expense_json(*find(s, business, id));
        data::record_audit(s, &ctx, "update", "expense", id, expense_json(*before), after,
                           "Expense " + after["title"].get<std::string>() + " " + verb);
        return after;
    });
    return app::ok(expense, "Expense " + std::string(verb));
}

}  // namespace

Response list_expenses(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    std::string where;
    // Values are bound in the order their question marks are added to where, starting with the
    // business id that kSelect expects. Each filter must extend both together.
    std::vector<data::Value> params{business};
    auto id_filter = [&](const char* name, const char* column) {
        const auto value = request.query_param(name);
        if (!value || value->empty()) return;
        where += std::string(" AND ") + column + " = ?";
        // id_of takes a JSON value, so the query text is wrapped as a JSON string; name is passed
        // along as the field it belongs to.
        params.emplace_back(app::id_of(Json(*value), name));
    };
    id_filter("budgetId", "e.budget_id");
    id_filter("categoryId", "e.category_id");
    // "all" means the same as leaving the status out.
    if (const auto status = request.query_param("status"); status && !status->empty() && *status != "all") {
        if (*status != "Approved" && *status != "Pending" && *status != "Rejected")
            throw BadRequest("status", "status must be Approved, Pending or Rejected");
        where += " AND e.status = ?";
        params.emplace_back(*status);
    }
    // Both ends are inclusive: from 2024-03-01 to 2024-03-31 includes expenses dated on either
    // day. Each bound also works alone.
    for (const auto& [name, op] : {std::pair{"from", ">="}, std::pair{"to", "<="}}) {
        const auto value = request.query_param(name);
        if (!value || value->empty()) continue;
        if (!app::is_calendar_date(*value)) throw BadRequest(name, std::string(name) + " must be a date (YYYY-MM-DD)");
        where += std::string(" AND e.expense_date ") + op + " ?";
        params.emplace_back(*value);
    }
    return services.db.with_session([&](data::Session& s) {
        // The id breaks ties between expenses of the same day, so the order is the same on each
        // call, with the higher id first.
        Json rows = app::rows_json(s.query(std::string(kSelect) + where + " ORDER BY e.expense_date DESC, e.id DESC", params), expense_json);
        return app::ok(rows);
    });
}

Response create_expense(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const Draft d = read_draft(body, true, business_currency(services.db, business));
    // Converted before the transaction opens, so the transaction covers only the link checks, the
    // insert and the audit entry.
    const auto usd = app::to_usd(*d.amount, *d.currency);
    const Json expense = services.db.transaction([&](data::Session& s) {
        check_links(s, business, d);
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO expenses (business_id, title, amount_minor, currency, amount_usd_minor, usd_rate, usd_rate_date, "
            "expense_date, category_id, budget_id, status, receipt_url, notes, created_by, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {business, *d.title, *d.amount, *d.currency, usd.usd, usd.rate, usd.rate_date, *d.date,
             link_value(d.category.value_or(std::nullopt)), link_value(d.budget.value_or(std::nullopt)), *d.status,
             app::value_of(d.receipt.value_or(std::nullopt)), app::value_of(d.notes.value_or(std::nullopt)), ctx.user_id,
             now, now});
        Json after = expense_json(*find(s, business, id));
        data::record_audit(s, &ctx, "create", "expense", id, Json::object(), after, "Expense " + *d.title + " added");
        return after;
    });
    return app::ok(expense, "Expense added", 201);
}

// Works in two stages: the dollar figure is computed from a first read outside the transaction,
// then the row is locked, read again and compared before anything is written. Only fields given in
// the body are changed.
Response update_expense(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const Draft d = read_draft(body, false, business_currency(services.db, business));
    const auto current = services.db.query_row("SELECT amount_minor, currency FROM expenses WHERE id = ? AND business_id = ?",
                                               {id, business});
    if (!current) throw NotFound(kNotFound);
    // The conversion needs both halves, and the body may give just one. With only an amount of
    // 5000 sent for an expense stored in EUR, 5000 is converted as euros.
    const Minor amount = d.amount.value_or(current->get<std::int64_t>("amount_minor"));
    const std::string currency = d.currency.value_or(current->get<std::string>("currency"));
    std::optional<app::UsdFigure> usd;
    // Without a new amount or currency the stored dollar figure, rate and rate date stay as they
    // are, so correcting a title does not revalue the expense. Sending either field converts
    // again, even if its value is unchanged.
    if (d.amount || d.currency) usd = app::to_usd(amount, currency);

    const Json expense = services.db.transaction([&](data::Session& s) {
        // The lock comes before the second read, so the row compared below is the one that gets
        // updated.
        if (!data::lock_record(s, "expenses", id, business)) throw NotFound(kNotFound);
        const auto before = find(s, business, id);
        if (!before) throw NotFound(kNotFound);
        // Catches a change between the two reads. If only the amount is sent and the first read
        // found EUR, but the locked row now says USD, the euro conversion would be stored on a
        // dollar expense. A field given in the body equals itself here, so only the half taken
        // from the stored row can differ.
        if (usd && (d.amount.value_or(before->get<std::int64_t>("amount_minor")) != amount ||
                    d.currency.value_or(before->get<std::string>("currency")) != currency))
            throw Conflict("The expense changed meanwhile; reload and try again");
        check_links(s, business, d);
        data::Columns sets;
        if (d.title) sets.emplace_back("title", *d.title);
        if (d.amount) sets.emplace_back("amount_minor", *d.amount);
        if (d.currency) sets.emplace_back("currency", *d.currency);
        // The three dollar columns are written together, since the figure is only explained by its
        // own rate and date.
        if (usd) {
            sets.emplace_back("amount_usd_minor", usd->usd);
            sets.emplace_back("usd_rate", usd->rate);
            sets.emplace_back("usd_rate_date", usd->rate_date);
        }
        if (d.date) sets.emplace_back("expense_date", *d.date);
        if (d.status) sets.emplace_back("status", *d.status);
        // A filled outer optional puts the column in the update; the inner value may still be
        // empty, which writes NULL and removes the link.
        if (d.category) sets.emplace_back("category_id", link_value(*d.category));
        if (d.budget) sets.emplace_back("budget_id", link_value(*d.budget));
        if (d.receipt) sets.emplace_back("receipt_url", app::value_of(*d.receipt));
        if (d.notes) sets.emplace_back("notes", app::value_of(*d.notes));
        // A body with no known field returns the current expense without an update or an audit
        // entry.
        if (sets.empty()) return expense_json(*before);
        data::update_record(s, "expenses", id, business, sets);
        Json after = expense_json(*find(s, business, id));
        data::record_audit(s, &ctx, "update", "expense", id, expense_json(*before), after,
                           "Expense " + after["title"].get<std::string>() + " updated");
        return after;
    });
    return app::ok(expense, "Expense updated");
}

Response approve_expense(Request& request, Services& services) { return decide(request, services, "Approved", "approved"); }
Response reject_expense(Request& request, Services& services) { return decide(request, services, "Rejected", "rejected"); }

Response delete_expense(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // The row is read before the delete because the audit entry records its full content and
        // title, which are gone afterwards.
        const auto before = find(s, business, id);
        if (!before) throw NotFound(kNotFound);
        // No row deleted means the expense went away after the read; throwing here skips the audit
        // entry for a delete that did not happen.
        if (s.execute("DELETE FROM expenses WHERE id = ? AND business_id = ?", {id, business}) == 0) throw NotFound(kNotFound);
        data::record_audit(s, &ctx, "delete", "expense", id, expense_json(*before), Json::object(),
                           "Expense " + before->get<std::string>("title") + " deleted");
    });
    return app::ok(nullptr, "Expense deleted");
}

Response delete_expenses(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const auto ids = bulk_ids(app::object_body(request));
    services.db.transaction([&](data::Session& s) {
        // The first id that is not found throws and ends the whole batch inside its single
        // transaction. bulk_ids has already removed duplicates; otherwise the second occurrence of
        // an id would be reported as not found.
        for (const std::int64_t id : ids) {
            const auto before = find(s, business, id);
            if (!before) throw NotFound(kNotFound);
            s.execute("DELETE FROM expenses WHERE id = ? AND business_id = ?", {id, business});
            data::record_audit(s, &ctx, "delete", "expense", id, expense_json(*before), Json::object(),
                               "Expense " + before->get<std::string>("title") + " deleted");
        }
    });
    // Counts distinct ids, not the entries sent: [4, 4, 9] reports 2.
    return app::ok({{"deleted", ids.size()}},
                   std::to_string(ids.size()) + (ids.size() == 1 ? " expense" : " expenses") + " deleted");
}

}  // namespace talvora::finance::expenses
