// Budgets: a named amount in a currency over a date range. The dollar
// figure is the service's: computed at write time from its rate table and,
// on reading the list, recomputed when the current rate moves it more than
// 5 % (a conditional update, so a concurrent edit is never overwritten).
// Spent is the sum of the stored dollar cents of the approved expenses
// charged to the budget.
#include <cstdlib>
#include <map>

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

// Used both for an id that does not exist and for one of another business, so the answer does not
// reveal which it was.
constexpr const char* kNotFound = "Budget not found";
// Ends in an open WHERE clause whose one placeholder is the business, so callers append further "
// AND" conditions and put the business first in their values. Spent follows the expense's
// budget_id and not its date: an approved expense dated outside the budget's range still counts.
constexpr std::string_view kSelect =
    "SELECT b.id, b.name, b.period, b.start_date, b.end_date, b.amount_minor, b.currency, b.amount_usd_minor, "
    "b.usd_rate, b.usd_rate_date, b.notes, b.created_at, b.updated_at, "
    "(SELECT COALESCE(SUM(e.amount_usd_minor), 0) FROM expenses e WHERE e.budget_id = b.id AND e.business_id = b.business_id "
    "AND e.status = 'Approved') AS spent_usd "
    "FROM budgets b WHERE b.business_id = ?";

// Needs a row read through kSelect, because spent_usd is calculated there and is not a column of
// the table. Remaining goes below zero when more was spent than budgeted: 100.00 with 120.00 spent
// gives -20.00.
Json budget_json(const data::Row& row) {
    const Minor usd = row.get<std::int64_t>("amount_usd_minor");
    const Minor spent = row.get<std::int64_t>("spent_usd");
    return {{"id", app::id_json(row.get<std::int64_t>("id"))},
            {"name", row.get<std::string>("name")},
            {"period", row.get<std::string>("period")},
            {"startDate", row.get<std::string>("start_date")},
            {"endDate", row.get<std::string>("end_date")},
            {"amount", money::minor_json(row.get<std::int64_t>("amount_minor"))},
            {"currency", row.get<std::string>("currency")},
            {"amountInUSD", money::minor_json(usd)},
            {"usdRate", row.get<std::string>("usd_rate")},
            {"usdRateDate", row.get<std::string>("usd_rate_date")},
            {"notes", app::text_or_null(row, "notes")},
            {"spent", money::minor_json(spent)},
            {"remaining", money::minor_json(usd - spent)},
            {"createdAt", row.get<std::string>("created_at")},
            {"updatedAt", row.get<std::string>("updated_at")}};
}

// The business is part of the lookup, so another business's budget is simply not found.
std::optional<data::Row> find(data::Session& s, std::int64_t business, std::int64_t id) {
    return s.query_row(std::string(kSelect) + " AND b.id = ?", {business, id});
}

// The fields a request sent, with an empty optional for one that it left out. Notes need two
// levels: the outer one says whether notes were sent, the inner one is empty when they are to be
// cleared.
struct Draft {
    std::optional<std::string> name, period, start, end, currency;
    std::optional<Minor> amount;
    std::optional<std::optional<std::string>> notes;
};

// When creating, every field but the notes is read whether sent or not, so a missing one is either
// refused or given its default, and create_budget may dereference them unchecked. When updating, a
// field missing from the body stays empty and the stored value is kept.
Draft read_draft(const Json& body, bool creating, const std::string& fallback_currency) {
    Draft d;
    if (creating || body.contains("name")) d.name = app::require_text(body, "name", {1, 150});
    if (creating || body.contains("period"))
        d.period = app::optional_choice(body, "period", {"monthly", "yearly", "custom"}).value_or("monthly");
    if (creating || body.contains("startDate")) d.start = app::require_date(body, "startDate");
    if (creating || body.contains("endDate")) d.end = app::require_date(body, "endDate");
    if (creating || body.contains("amount")) d.amount = money::require_minor(body, "amount", 0, money::kMaxAmount);
    if (creating || body.contains("currency")) d.currency = currency_of(body, "currency", fallback_currency);
    d.notes = app::clearable_text(body, "notes", 2000);
    return d;
}

// YYYY-MM-DD dates sort as text in calendar order, so a plain comparison is enough. A budget of a
// single day, with both dates equal, is allowed.
void check_dates(const std::string& start, const std::string& end) {
    if (start > end) throw BadRequest("endDate", "End date must be on or after the start date");
}

// How far (at least) the stored dollar figure must drift from the current rate's before
// the list recomputes it, in hundredths of a percent.
constexpr std::int64_t kDriftBasis = 500;

bool drifted(Minor stored, Minor expected) {
    // The margin is taken from the current figure and not from the stored one. For an expected
    // 100.00 the limit is 5.00, so a stored 95.00 counts as drifted and 95.01 does not.
    const std::int64_t limit = money::mul_div_round(std::llabs(expected), kDriftBasis, 10'000);
    return std::llabs(stored - expected) >= limit;
}

}  // namespace

Response list_budgets(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const auto from = request.query_param("from");
    const auto to = request.query_param("to");
    if (from && !app::is_calendar_date(*from)) throw BadRequest("from", "from must be a date (YYYY-MM-DD)");
    if (to && !app::is_calendar_date(*to)) throw BadRequest("to", "to must be a date (YYYY-MM-DD)");
    std::string where;
    std::vector<data::Value> params{business};
    // The two filters together find budgets that overlap the period, not just those inside it: one
    // from 15 January to 15 February is listed for from = 1 February. Their values are added in
    // the order of the placeholders, after the business.
    if (from) {
        where += " AND b.end_date >= ?";
        params.emplace_back(*from);
    }
    if (to) {
        where += " AND b.start_date <= ?";
        params.emplace_back(*to);
    }
    const std::string sql = std::string(kSelect) + where + " ORDER BY b.start_date DESC, b.id DESC";

    // The rows are copied out so that the session is over before any rate is looked up.
    auto rows = services.db.with_session([&](data::Session& s) {
        std::vector<data::Row> out;
        for (auto& row : s.query(sql, params)) out.push_back(row);
        return out;
    });

    // Realign the dollar figures that the current rates moved too far; the
    // rates are read outside any transaction.
    std::map<std::string, std::optional<std::int64_t>> rates;
    bool changed = false;
    for (const auto& row : rows) {
        const std::string currency = row.get<std::string>("currency");
        if (currency == "USD") continue;
        // Each currency's rate is fetched once per request, and a missing rate is remembered too,
        // so many budgets in one currency cost one lookup.
        auto [it, fresh] = rates.try_emplace(currency);
        if (fresh) it->second = app::micro_rate(currency);
        // Without a rate the stored dollar figure stays as it is, and the list is still answered.
        if (!it->second) continue;
        const Minor amount = row.get<std::int64_t>("amount_minor");
        const Minor stored = row.get<std::int64_t>("amount_usd_minor");
        const Minor expected = app::usd_at(amount, *it->second);
        if (!drifted(stored, expected)) continue;
        // Fetched again as a full figure because the dollar amount, the rate and its date are
        // stored together and have to belong to one another.
        const auto figure = app::to_usd(amount, currency);
        // The update applies only if amount, currency and dollar figure are still those read
        // above. After a concurrent edit it matches no row, and the newer values stand.
        changed |= services.db.execute(
                       "UPDATE budgets SET amount_usd_minor = ?, usd_rate = ?, usd_rate_date = ? WHERE id = ? AND "
                       "business_id = ? AND amount_minor = ? AND currency = ? AND amount_usd_minor = ?",
                       {figure.usd, figure.rate, figure.rate_date, row.get<std::int64_t>("id"), business, amount,
                        currency, stored}) > 0;
    }
    // Reading again, instead of patching the rows in memory, returns what is really stored,
    // including edits made by others in between. If no update took effect, the first result is
    // used.
    if (changed)
        rows = services.db.with_session([&](data::Session& s) {
            std::vector<data::Row> out;
            for (auto& row : s.query(sql, params)) out.push_back(row);
            return out;
        });

    Json items = Json::array();
    Minor total = 0, spent = 0;
    // The aggregate is added up from the same rows that are listed, so it follows the from and to
    // filters.
    for (const auto& row : rows) {
        items.push_back(budget_json(row));
        total = money::add_amount(total, row.get<std::int64_t>("amount_usd_minor"), "totalBudgetUSD");
        spent = money::add_amount(spent, row.get<std::int64_t>("spent_usd"), "totalSpentAllUSD");
    }
    // Can be negative, as the remaining amount of a single budget can.
    const Json aggregate{{"totalBudgetUSD", money::minor_json(total)},
                         {"totalSpentAllUSD", money::minor_json(spent)},
                         {"totalRemainingUSD", money::minor_json(total - spent)}};
    return app::ok({{"items", std::move(items)}, {"aggregate", aggregate}, {"total", rows.size()}});
}

// Sets a budget beside the whole business over the budget's dates. The revenue and expenses are
// those of all branches and categories, while spent and remaining concern just what was charged to
// this budget.
Response budget_summary(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t id = request.id_param();
    const Json summary = services.db.with_session([&](data::Session& s) {
        const auto row = find(s, business, id);
        if (!row) throw NotFound(kNotFound);
        const std::string start = row->get<std::string>("start_date");
        const std::string end = row->get<std::string>("end_date");
        // Sales carry a time of day, so the range ends before the following day: with an end of 31
        // January, a sale on that evening still counts. Expenses carry plain dates and can use the
        // end date itself.
        const std::string after = app::next_calendar_day(end);
        // Revenue: what sales in the range collected, in the dollars stored
        // with them; refunded and cancelled sales keep nothing.
        const auto revenue = s.query_row(
            "SELECT COALESCE(SUM(collected_usd_minor), 0) AS usd FROM orders WHERE business_id = ? "
            "AND status NOT IN ('Refunded', 'Cancelled') AND placed_at >= ? AND placed_at < ?",
            {business, start, after});
        Minor expenses = 0;
        Json by_category = Json::array();
        // Takes approved expenses by date, charged to this budget or not, so their total may
        // differ from spent. Grouping by the name shown merges expenses without a category with
        // those of a category called "Uncategorised".
        for (const auto& c : s.query(
                 "SELECT COALESCE(c.name, 'Uncategorised') AS name, COALESCE(SUM(e.amount_usd_minor), 0) AS usd "
                 "FROM expenses e LEFT JOIN expense_categories c ON c.id = e.category_id WHERE e.business_id = ? "
                 "AND e.status = 'Approved' AND e.expense_date >= ? AND e.expense_date <= ? "
                 "GROUP BY COALESCE(c.name, 'Uncategorised') ORDER BY 2 DESC, 1",
                 {business, start, end})) {
            expenses = money::add_amount(expenses, c.get<std::int64_t>("usd"), "totalExpenses");
            by_category.push_back({{"name", c.get<std::string>("name")}, {"amount", money::minor_json(c.get<std::int64_t>("usd"))}});
        }
        // A sum without GROUP BY returns one row even when no sale matches, and COALESCE makes it
        // 0, so the result needs no check.
        const Minor income = revenue->get<std::int64_t>("usd");
        Json budget = budget_json(*row);
        // Spent and remaining are repeated from the budget's own JSON, so the two places cannot
        // disagree.
        return Json{{"totalRevenue", money::minor_json(income)},
                    {"totalExpenses", money::minor_json(expenses)},
                    {"netProfit", money::minor_json(income - expenses)},
                    {"spent", budget["spent"]},
                    {"remaining", budget["remaining"]},
                    {"currency", "USD"},
                    {"budget", budget},
                    {"expensesByCategory", by_category}};
    });
    return app::ok(summary);
}

Response create_budget(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const Draft d = read_draft(body, true, business_currency(services.db, business));
    // Comes before the rate lookup and the insert, so a reversed range is refused without either.
    check_dates(*d.start, *d.end);
    // Converted before the transaction opens, so the database is not held while a rate is looked
    // up.
    const auto usd = app::to_usd(*d.amount, *d.currency);  // any amountInUSD sent is not used
    const Json budget = services.db.transaction([&](data::Session& s) {
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO budgets (business_id, name, period, start_date, end_date, amount_minor, currency, "
            "amount_usd_minor, usd_rate, usd_rate_date, notes, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {business, *d.name, *d.period, *d.start, *d.end, *d.amount, *d.currency, usd.usd, usd.rate, usd.rate_date,
             app::value_of(d.notes.value_or(std::nullopt)), now, now});
        // Read back through find because budget_json needs the calculated spent_usd. The same JSON
        // goes into the audit entry and the answer.
        Json after = budget_json(*find(s, business, id));
        // Written in the same transaction, so a budget is not stored without its audit entry, nor
        // the entry without the budget.
        data::record_audit(s, &ctx, "create", "budget", id, Json::object(), after, "Budget " + *d.name + " created");
        return after;
    });
    return app::ok(budget, "Budget created", 201);
}

Response update_budget(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const std::string fallback = business_currency(services.db, business);
    const Draft d = read_draft(body, false, fallback);
    // The new dollar figure needs the rate, read before the transaction; the
    // stored amount or currency fills in what the body leaves out.
    const auto current = services.db.query_row("SELECT amount_minor, currency FROM budgets WHERE id = ? AND business_id = ?",
                                               {id, business});
    if (!current) throw NotFound(kNotFound);
    const std::string currency = d.currency.value_or(current->get<std::string>("currency"));
    std::optional<app::UsdFigure> usd;
    // Changing the name, dates, period or notes alone leaves the dollar figure and its rate as
    // stored. If just one of amount and currency is sent, the stored other one completes the
    // conversion.
    if (d.amount || d.currency) usd = app::to_usd(d.amount.value_or(current->get<std::int64_t>("amount_minor")), currency);

    const Json budget = services.db.transaction([&](data::Session& s) {
        // The lock comes before the read, so the values in before cannot change until this
        // transaction ends.
        if (!data::lock_record(s, "budgets", id, business)) throw NotFound(kNotFound);
        const auto before = find(s, business, id);
        if (!before) throw NotFound(kNotFound);
        const Minor amount = d.amount.value_or(before->get<std::int64_t>("amount_minor"));
        const std::string stored_currency = before->get<std::string>("currency");
        // Checks the dates as they will be stored: a body with just endDate is compared with the
        // stored start.
        check_dates(d.start.value_or(before->get<std::string>("start_date")), d.end.value_or(before->get<std::string>("end_date")));
        // The amount or currency changed under us since the rate was read: convert what will be stored.
        if (usd && (amount != d.amount.value_or(current->get<std::int64_t>("amount_minor")) ||
                    (d.currency ? *d.currency : stored_currency) != currency))
            throw Conflict("The budget changed meanwhile; reload and try again");
        data::Columns sets;
        if (d.name) sets.emplace_back("name", *d.name);
        if (d.period) sets.emplace_back("period", *d.period);
        if (d.start) sets.emplace_back("start_date", *d.start);
        if (d.end) sets.emplace_back("end_date", *d.end);
        if (d.amount) sets.emplace_back("amount_minor", *d.amount);
        if (d.currency) sets.emplace_back("currency", *d.currency);
        // The three columns change together, or the stored rate would no longer explain the dollar
        // figure.
        if (usd) {
            sets.emplace_back("amount_usd_minor", usd->usd);
            sets.emplace_back("usd_rate", usd->rate);
            sets.emplace_back("usd_rate_date", usd->rate_date);
        }
        if (d.notes) sets.emplace_back("notes", app::value_of(*d.notes));
        // A body without any known field returns the budget as it is, with no write and no audit
        // entry.
        if (sets.empty()) return budget_json(*before);
        data::update_record(s, "budgets", id, business, sets);
        // Read again after the update so that remaining reflects the new dollar figure.
        Json after = budget_json(*find(s, business, id));
        data::record_audit(s, &ctx, "update", "budget", id, budget_json(*before), after,
                           "Budget " + after["name"].get<std::string>() + " updated");
        return after;
    });
    return app::ok(budget, "Budget updated");
}

Response delete_budget(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        const auto before = find(s, business, id);
        if (!before) throw NotFound(kNotFound);
        // The expenses outlive the budget: they are detached first, so no expense is left pointing
        // at a deleted row.
        s.execute("UPDATE expenses SET budget_id = NULL WHERE budget_id = ? AND business_id = ?", {id, business});
        // If the row is already gone, the exception rolls back the detaching above as well.
        if (s.execute("DELETE FROM budgets WHERE id = ? AND business_id = ?", {id, business}) == 0) throw NotFound(kNotFound);
        data::record_audit(s, &ctx, "delete", "budget", id, budget_json(*before), Json::object(),
                           "Budget " + before->get<std::string>("name") + " deleted");
    });
    return app::ok(nullptr, "Budget deleted");
}

// Deletes as a whole or not at all, with the same steps per budget as delete_budget.
Response delete_budgets(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const auto ids = bulk_ids(app::object_body(request));
    services.db.transaction([&](data::Session& s) {
        for (const std::int64_t id : ids) {
            const auto before = find(s, business, id);
            // One unknown id undoes the entire request, including budgets already deleted in this
            // loop. An id that came up twice would end here too, because its first pass removed
            // the row.
            if (!before) throw NotFound(kNotFound);
            s.execute("UPDATE expenses SET budget_id = NULL WHERE budget_id = ? AND business_id = ?", {id, business});
            s.execute("DELETE FROM budgets WHERE id = ? AND business_id = ?", {id, business});
            // One audit entry per budget, each with the state before its deletion, so a bulk
            // request leaves the same trail as single ones.
            data::record_audit(s, &ctx, "delete", "budget", id, budget_json(*before), Json::object(),
                               "Budget " + before->get<std::string>("name") + " deleted");
        }
    });
    // Reached only when the transaction went through, so the number of ids is also the number of
    // budgets deleted.
    return app::ok({{"deleted", ids.size()}}, std::to_string(ids.size()) + (ids.size() == 1 ? " budget" : " budgets") + " deleted");
}

}  // namespace talvora::finance::expenses
