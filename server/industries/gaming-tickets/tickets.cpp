// Gaming tickets of the caller's branch. A sale copies the duration from its
// rate, stamps the start and "valid until" from the service's clock and
// numbers the ticket from the business's counter, gapless, in the same
// transaction. A ticket whose time has run out is stamped "Ended" (at its
// expiry) by the next read of the list, so it reads as ended without any
// client action; the answer also never shows a run-out ticket as active.
// A repeated sale with the same Idempotency-Key is refused with 409.
#include <chrono>
#include <cstdio>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "industries/gaming-tickets/handlers.hpp"
#include "sales/orders/orders.hpp"
#include "sales/settings/settings.hpp"

namespace talvora::industries::gaming_tickets {

namespace {

// Both handlers share one column list, one branch filter and one row-to-JSON mapping. Listing
// grows a WHERE suffix and its parameter vector in step, ends run-out tickets in the table, then
// selects, so the status filter works on current values. Selling validates the body and works out
// the dollar figure first, then does the rest in one transaction: key lookup, rate, customer,
// counter, insert, re-read and audit. Times are stored and compared as text, so they must all keep
// the one fixed-width timestamp format.
constexpr const char* kSelect =
    "SELECT id, ticket_number, ticket_name, customer_id, customer_name, number_of_users, rate_id, duration_minutes, "
    "amount_minor, currency, amount_usd_minor, start_time, expires_at, status, ended_at, created_at "
    "FROM gaming_tickets WHERE business_id = ?";

// Adds the condition and its parameter together because placeholders are matched by position: call
// it right after the business id has been pushed. The main branch also gets rows with no branch,
// which would otherwise show up in no branch's list.
void add_branch_scope(std::string& sql, std::vector<data::Value>& params, const AuthContext& ctx) {
    sql += ctx.branch_is_main ? " AND (branch_id = ? OR branch_id IS NULL)" : " AND branch_id = ?";
    params.emplace_back(ctx.branch_id);
}

// The caller passes `now` so that all rows of one answer are judged at the same instant, the one
// also used for any update before it.
Json ticket_json(const data::Row& row, const std::string& now) {
    auto customer = row.get_opt<std::string>("customer_name");
    auto currency = row.get_opt<std::string>("currency");
    auto usd = row.get_opt<std::int64_t>("amount_usd_minor");
    const std::string expires = row.get<std::string>("expires_at");
    // The comparison is strict to match the list's `expires_at <= now` update: a ticket expiring
    // at exactly `now` is "Ended" in both places. A stored "Ended" is final, whatever the expiry
    // says.
    const std::string status = row.get<std::string>("status") == "Active" && expires > now ? "Active" : "Ended";
    auto customer_id = row.get_opt<std::int64_t>("customer_id");
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"ticketNumber", row.get<std::string>("ticket_number")},
            {"ticketName", row.get<std::string>("ticket_name")},
            {"customer", customer ? Json{{"name", *customer}} : Json(nullptr)},
            {"customerId", customer_id ? Json(std::to_string(*customer_id)) : Json(nullptr)},
            {"numberOfUsers", row.get<std::int64_t>("number_of_users")},
            {"durationMinutes", row.get<std::int64_t>("duration_minutes")},
            {"amount", money::minor_json(row.get<std::int64_t>("amount_minor"))},
            {"currency", currency ? Json(*currency) : Json(nullptr)},
            {"amountInUSD", usd ? money::minor_json(*usd) : Json(nullptr)},
            {"startTime", row.get<std::string>("start_time")},
            {"expiresAt", expires},
            {"status", status},
            {"createdAt", row.get<std::string>("created_at")}};
}

bool is_date(const std::string& t) {
    // The length is checked first, so the fixed positions read below exist. "2024-1-05" has nine
    // characters and stops here.
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (t[i] < '0' || t[i] > '9') return false;
    // Digits in the right places don't make a date, so the timestamp parser has the last word. The
    // same suffix is used when the filters build their bounds.
    return data::parse_timestamp(t + "T00:00:00.000Z").has_value();
}

std::string ticket_number(std::int64_t n) {
    char text[32];
    // Four digits are a minimum width, not a limit: 7 gives "GT-0007" and 12345 gives "GT-12345".
    // Past 9999 the text no longer sorts in number order.
    std::snprintf(text, sizeof text, "GT-%04lld", static_cast<long long>(n));
    return text;
}

}  // namespace

Response list_tickets(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    std::string where;
    std::vector<data::Value> params{ctx.business_id};
    add_branch_scope(where, params, ctx);
    // A missing or empty status and "all" mean no filter; other values must match the stored
    // spelling exactly.
    if (auto status = request.query_param("status"); status && !status->empty() && *status != "all") {
        if (*status != "Active" && *status != "Ended") throw BadRequest("status", "status is Active or Ended");
        where += " AND status = ?";
        params.emplace_back(*status);
    }
    if (auto from = request.query_param("dateFrom"); from && !from->empty()) {
        if (!is_date(*from)) throw BadRequest("dateFrom", "dateFrom must be a date (YYYY-MM-DD)");
        where += " AND start_time >= ?";
        params.emplace_back(*from + "T00:00:00.000Z");
    }
    // The end date is inclusive for the user but an exclusive bound in SQL: dateTo 2024-03-31
    // becomes `start_time < 2024-04-01T00:00:00.000Z`, which keeps tickets sold late on the 31st.
    if (auto to = request.query_param("dateTo"); to && !to->empty()) {
        if (!is_date(*to)) throw BadRequest("dateTo", "dateTo must be a date (YYYY-MM-DD)");
        where += " AND start_time < ?";
        // The result is dereferenced untested because is_date has just parsed this very text.
        const auto day = *data::parse_timestamp(*to + "T00:00:00.000Z") + std::chrono::hours(24);
        params.emplace_back(data::format_timestamp(day));
    }
    if (auto search = request.query_param("search"); search && !search->empty()) {
        if (search->size() > 100) throw BadRequest("search", "search is at most 100 characters");
        std::string pattern = "%";
        // LIKE wildcards in the search text are escaped so they match themselves, and letters are
        // lowered to meet the lower() in the SQL: "50%_A" becomes "%50\%\_a%". The cast to
        // unsigned char is needed because tolower is undefined for negative values.
        for (char c : *search) {
            if (c == '%' || c == '_' || c == '\\') pattern += '\\';
            pattern += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        pattern += "%";
        where += " AND (lower(ticket_number) LIKE ? ESCAPE '\\' OR lower(ticket_name) LIKE ? ESCAPE '\\' "
                 "OR lower(COALESCE(customer_name, '')) LIKE ? ESCAPE '\\')";
        // One copy for each of the three placeholders just added.
        for (int i = 0; i < 3; ++i) params.emplace_back(pattern);
    }
    return services.db.with_session([&](data::Session& s) {
        // Read once, for both the update and the rows. The update covers the whole business, not
        // just the caller's branch, and must precede the select, or a filter on "Active" would
        // still pick up tickets that have just run out.
        const std::string now = data::now_timestamp();
        // Tickets whose time is up end at their expiry.
        s.execute("UPDATE gaming_tickets SET status = 'Ended', ended_at = expires_at "
                  "WHERE business_id = ? AND status = 'Active' AND expires_at <= ?",
                  {ctx.business_id, now});
        Json rows = Json::array();
        // The suffix follows the select's own business placeholder, the order in which `params`
        // was filled. The id breaks ties between equal start times, and only the newest 500
        // matches are returned.
        for (const auto& row : s.query(std::string(kSelect) + where + " ORDER BY start_time DESC, id DESC LIMIT 500", params))
            rows.push_back(ticket_json(row, now));
        return app::ok(rows);
    });
}

Response create_ticket(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const Json& body = app::object_body(request);
    const std::string name = app::require_text(body, "ticketName", {1, 200});
    const std::int64_t users = app::optional_int(body, "numberOfUsers", 1, 1000).value_or(1);
    // The bounds are in minor units; the last digit group stands for the two decimals. Zero is
    // accepted, so a free ticket can be sold.
    const money::Minor amount = money::require_minor(body, "amount", 0, 1'000'000'000'00);
    const auto sent_currency = optional_currency(body, "currency");
    std::optional<std::string> key = request.header("Idempotency-Key");
    // An empty header counts as no key: it is stored as NULL and skips the duplicate lookup, so
    // such sales don't block one another.
    if (key && key->empty()) key.reset();
    if (key && key->size() > 200) throw BadRequest("idempotencyKey", "idempotencyKey is at most 200 characters");
    const auto rate_id = app::optional_id(body, "rateId");
    if (!rate_id) throw BadRequest("rateId", "rateId is required");
    // The dollar figure is the service's, from its own rate table (a figure
    // the client sends is ignored); none when the table lacks the currency.
    // Read before the transaction: the lookup may fetch the configured source.
    const auto usd = [&]() -> std::optional<money::Minor> {
        // The currency sent wins, then the rate's own. With neither, the business's dollar rate is
        // used instead of a currency lookup.
        std::optional<std::string> currency = sent_currency;
        if (!currency)
            if (auto r = services.db.query_row("SELECT currency FROM gaming_ticket_rates WHERE id = ? AND business_id = ?",
                                               {*rate_id, ctx.business_id}))
                currency = r->get_opt<std::string>(0);
        const auto per_dollar = currency ? sales::settings::units_per_dollar(*currency)
                                         : sales::orders::dollar_rate(services.db, ctx.business_id);
        // Without a positive rate there is no dollar figure, and the sale goes on with a null one.
        if (!per_dollar || !(*per_dollar > 0)) return std::nullopt;
        return sales::orders::in_usd(amount, per_dollar);
    }();

    const Json ticket = services.db.transaction([&](data::Session& s) {
        // Looked up before the counter moves, so a repeat is answered with the first ticket's
        // number and takes no new one.
        if (key)
            if (auto first = s.query_row("SELECT ticket_number FROM gaming_tickets WHERE business_id = ? AND idempotency_key = ?",
                                         {ctx.business_id, *key}))
                throw Conflict("Ticket " + first->get<std::string>(0) + " was already created");
        // Read within the transaction even though the currency may have been read above: the
        // duration and the active flag used for the sale come from here.
        const auto rate = s.query_row("SELECT duration_minutes, currency, is_active FROM gaming_ticket_rates "
                                      "WHERE id = ? AND business_id = ?",
                                      {*rate_id, ctx.business_id});
        if (!rate || rate->get<std::int64_t>("is_active") == 0) throw BadRequest("rateId", "Rate not found or inactive");
        std::optional<std::int64_t> customer_id;
        std::optional<std::string> customer_name;
        // The customer is optional, but an id that is sent must belong to this business. The name
        // is copied into the ticket, so a later rename leaves sold tickets as they were.
        if (const auto id = app::optional_id(body, "customerId")) {
            const auto row = s.query_row("SELECT id, name FROM customers WHERE id = ? AND business_id = ?", {*id, ctx.business_id});
            if (!row) throw BadRequest("customerId", "Customer not found");
            customer_id = id;
            customer_name = row->get<std::string>("name");
        }
        const std::int64_t minutes = rate->get<std::int64_t>("duration_minutes");
        const auto currency = sent_currency ? sent_currency : rate->get_opt<std::string>("currency");
        // A single clock reading gives start, expiry and creation time, so they differ by exactly
        // the duration: 90 minutes from 10:00 ends at 11:30.
        const auto start = std::chrono::system_clock::now();
        const std::string start_text = data::format_timestamp(start);
        const std::string expires = data::format_timestamp(start + std::chrono::minutes(minutes));
        // No row updated means the business has no counter yet, so one is inserted at 1 for its
        // first ticket. Otherwise a counter at 41 moves to 42 and the read below yields "GT-0042".
        if (s.execute("UPDATE gaming_ticket_counters SET last_number = last_number + 1 WHERE business_id = ?", {ctx.business_id}) == 0)
            s.execute("INSERT INTO gaming_ticket_counters (business_id, last_number) VALUES (?, 1)", {ctx.business_id});
        const std::int64_t n = s.query_row("SELECT last_number FROM gaming_ticket_counters WHERE business_id = ?",
                                           {ctx.business_id})->get<std::int64_t>(0);
        std::int64_t id = 0;
        // Two requests with one key can both pass the lookup before either has stored its ticket;
        // a uniqueness refusal at the insert is therefore answered as a conflict too.
        try {
            id = s.insert(
                "INSERT INTO gaming_tickets (business_id, branch_id, ticket_number, ticket_name, customer_id, "
                "customer_name, number_of_users, rate_id, duration_minutes, amount_minor, currency, amount_usd_minor, "
                "start_time, expires_at, status, idempotency_key, created_by, created_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Active', ?, ?, ?)",
                {ctx.business_id, ctx.branch_id, ticket_number(n), name,
                 customer_id ? data::Value(*customer_id) : data::Value(nullptr),
                 customer_name ? data::Value(*customer_name) : data::Value(nullptr), users, *rate_id, minutes, amount,
                 currency ? data::Value(*currency) : data::Value(nullptr), usd ? data::Value(*usd) : data::Value(nullptr),
                 start_text, expires, key ? data::Value(*key) : data::Value(nullptr), ctx.user_id, start_text});
        } catch (const data::UniqueViolation&) {
            throw Conflict("This ticket is already being created");
        }
        // Judged at the sale's own start, not at a later clock reading, so a ticket with a
        // positive duration is reported as "Active" however long the transaction took.
        Json after = ticket_json(*s.query_row(std::string(kSelect) + " AND id = ?", {ctx.business_id, id}), start_text);
        data::record_audit(s, &ctx, "create", "gaming_ticket", id, Json::object(), after,
                           "Gaming ticket " + after["ticketNumber"].get<std::string>() + " sold");
        return after;
    });
    return app::ok(ticket, "Ticket created", 201);
}

}  // namespace talvora::industries::gaming_tickets
