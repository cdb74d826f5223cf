// The business's ticket rates: a label, a duration in whole minutes, a price
// and its currency (none: the business currency).
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "industries/gaming-tickets/handlers.hpp"

namespace talvora::industries::gaming_tickets {

namespace {

// Lists, creates, updates and deletes ticket rates, with every statement bound to the signed-in
// business. Writes check the body first, then change the row and record the audit entry in one
// transaction, so neither is kept without the other. This select is shared by all four handlers:
// its first placeholder is the business id, so clauses appended to it bind their values after
// that. Its columns are the ones rate_json reads.
constexpr const char* kSelect =
    "SELECT id, label, duration_minutes, price_minor, currency, is_active FROM gaming_ticket_rates WHERE business_id = ?";

// Shapes both the replies and the audit's before and after images. The id goes out as a string,
// and a NULL currency stays null rather than being replaced by the business currency.
Json rate_json(const data::Row& row) {
    auto currency = row.get_opt<std::string>("currency");
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"label", row.get<std::string>("label")},
            {"durationMinutes", row.get<std::int64_t>("duration_minutes")},
            {"price", money::minor_json(row.get<std::int64_t>("price_minor"))},
            {"currency", currency ? Json(*currency) : Json(nullptr)},
            {"isActive", row.get<std::int64_t>("is_active") != 0}};
}

struct Fields {
    std::string label;
    std::int64_t minutes = 0;
    money::Minor price = 0;
    std::optional<std::string> currency;
    bool active = true;
};

// Reads the whole set of fields for create and update alike. An update therefore replaces
// everything: leaving out currency clears it, and leaving out isActive makes the rate active
// again.
Fields read_fields(const Json& body) {
    Fields f;
    f.label = app::require_text(body, "label", {1, 100});
    // The longest duration is 44640 minutes, which is 31 days.
    f.minutes = app::require_int(body, "durationMinutes", 1, 60 * 24 * 31);
    // The cap counts minor units: 1,000,000,000.00 at two decimals.
    f.price = money::require_minor(body, "price", 0, 1'000'000'000'00);
    f.currency = optional_currency(body, "currency");
    f.active = app::optional_bool(body, "isActive").value_or(true);
    return f;
}

// Binds a missing currency as SQL NULL, which rate_json later returns as null.
data::Value nullable(const std::optional<std::string>& v) { return v ? data::Value(*v) : data::Value(nullptr); }

}  // namespace

std::optional<std::string> optional_currency(const Json& body, std::string_view field) {
    auto text = app::optional_text(body, field, {0, 3});
    if (!text || text->empty()) return std::nullopt;
    // The length is tested along with each letter, so "US" fails at its first character although
    // both letters are capitals; "usd" fails on its lowercase "u".
    for (char c : *text)
        if (c < 'A' || c > 'Z' || text->size() != 3)
            throw BadRequest(std::string(field), std::string(field) + " must be a three-letter currency code");
    if (text->size() != 3) throw BadRequest(std::string(field), std::string(field) + " must be a three-letter currency code");
    return text;
}

Response list_rates(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    Json rows = Json::array();
    // Inactive rates are listed too. The id settles ties, so rates with equal duration and label
    // keep a fixed order.
    for (const auto& row : services.db.query(std::string(kSelect) + " ORDER BY duration_minutes, label, id", {ctx.business_id}))
        rows.push_back(rate_json(row));
    return app::ok(rows);
}

Response create_rate(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    // Runs before the transaction opens, so a bad body is refused without touching the database.
    const Fields f = read_fields(app::object_body(request));
    const Json rate = services.db.transaction([&](data::Session& s) {
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO gaming_ticket_rates (business_id, label, duration_minutes, price_minor, currency, is_active, "
            "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {ctx.business_id, f.label, f.minutes, f.price, nullable(f.currency), std::int64_t{f.active ? 1 : 0}, now, now});
        // Read back inside the same transaction, so the row just inserted is there to dereference,
        // and the reply shows what was stored.
        Json after = rate_json(*s.query_row(std::string(kSelect) + " AND id = ?", {ctx.business_id, id}));
        data::record_audit(s, &ctx, "create", "gaming_ticket_rate", id, Json::object(), after, "Ticket rate " + f.label + " added");
        return after;
    });
    return app::ok(rate, "Rate added", 201);
}

Response update_rate(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Fields f = read_fields(app::object_body(request));
    const Json rate = services.db.transaction([&](data::Session& s) {
        // Fetched before the UPDATE because the audit needs the old values. Another business's
        // rate id finds no row and answers 404, the same as an id that does not exist.
        const auto row = s.query_row(std::string(kSelect) + " AND id = ?", {ctx.business_id, id});
        if (!row) throw NotFound("Rate not found");
        s.execute("UPDATE gaming_ticket_rates SET label = ?, duration_minutes = ?, price_minor = ?, currency = ?, "
                  "is_active = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                  {f.label, f.minutes, f.price, nullable(f.currency), std::int64_t{f.active ? 1 : 0}, data::now_timestamp(),
                   id, ctx.business_id});
        Json after = rate_json(*s.query_row(std::string(kSelect) + " AND id = ?", {ctx.business_id, id}));
        data::record_audit(s, &ctx, "update", "gaming_ticket_rate", id, rate_json(*row), after, "Ticket rate " + f.label + " updated");
        return after;
    });
    return app::ok(rate, "Rate updated");
}

Response delete_rate(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // Read first, since the audit entry and its summary need the label and values after the
        // row is gone.
        const auto row = s.query_row(std::string(kSelect) + " AND id = ?", {ctx.business_id, id});
        if (!row) throw NotFound("Rate not found");
        // Tickets keep the duration and amount they were sold with.
        s.execute("DELETE FROM gaming_ticket_rates WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        data::record_audit(s, &ctx, "delete", "gaming_ticket_rate", id, rate_json(*row), Json::object(),
                           "Ticket rate " + row->get<std::string>("label") + " deleted");
    });
    return app::ok(nullptr, "Rate deleted");
}

}  // namespace talvora::industries::gaming_tickets
