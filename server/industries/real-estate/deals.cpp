// The deals board: the business's stage columns (a default set made on
// first use, with one won and one lost stage) and the deals on units that
// move across them. Moving into a won stage marks the deal won and logs the
// agent's commission once (kCommissionBasis of the value, unique per deal);
// a lost stage takes an optional reason. A won lease deal makes at most one
// lease: the deal row is locked and its lease_id set in the same transaction
// as the lease, so a repeated or concurrent request gets 409.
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
#include "industries/real-estate/handlers.hpp"

namespace talvora::industries::real_estate {

namespace {

// Hundredths of a percent: 3 %.
constexpr std::int64_t kCommissionBasis = 300;

// At most one of `won` and `lost` is set; with neither, the stage is open.
struct DefaultColumn {
    const char* name;
    bool won, lost;
};
// The order here becomes the board order, at positions 0 to 4. The closed stages come last, and
// create_deal_column keeps them behind the columns added later.
constexpr DefaultColumn kDefaults[] = {{"New Inquiry", false, false}, {"Viewing", false, false},
                                       {"Negotiation", false, false}, {"Won", true, false}, {"Lost", false, true}};

Json column_json(const data::Row& row) {
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"name", row.get<std::string>("name")},
            {"position", row.get<std::int64_t>("position")},
            {"isWonStage", row.get<std::int64_t>("is_won_stage") == 1},
            {"isLostStage", row.get<std::int64_t>("is_lost_stage") == 1}};
}

// The aliases are part of the contract with deal_json: named() looks for `customer_name` next to
// the `customer_id` that comes from d.*, and the property, agent and column names are read by the
// names given here.
constexpr const char* kSelect =
    "SELECT d.*, u.unit_number, p.title AS property_title, c.name AS customer_name, a.name AS agent_name, "
    "k.name AS column_name";
// Customer and agent are optional and so joined with LEFT JOIN. Unit, property and column are
// inner joins: a deal without one of them would vanish from the list and be "not found" by id. The
// closing WHERE 1 = 1 lets Filter and deal_by_id append conditions that start with AND.
constexpr const char* kFrom =
    "FROM re_deals d JOIN re_units u ON u.id = d.unit_id JOIN re_properties p ON p.id = u.property_id "
    "LEFT JOIN customers c ON c.id = d.customer_id LEFT JOIN users a ON a.id = d.agent_id "
    "JOIN re_deal_columns k ON k.id = d.column_id WHERE 1 = 1";

// Needs a row read with kSelect and kFrom, since a plain re_deals row lacks the joined names. Ids
// are written as text, so a client that reads JSON numbers as doubles loses no digits.
Json deal_json(const data::Row& row) {
    const auto agent = row.get_opt<std::int64_t>("agent_id");
    const auto lease = row.get_opt<std::int64_t>("lease_id");
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"referenceNumber", row.get<std::string>("reference_number")},
            {"dealType", row.get<std::string>("deal_type")},
            {"unit", {{"id", std::to_string(row.get<std::int64_t>("unit_id"))},
                      {"unitNumber", app::text_or_null(row, "unit_number")},
                      {"property", {{"title", row.get<std::string>("property_title")}}}}},
            {"customer", named(row, "customer")},
            {"agent", agent ? Json{{"id", std::to_string(*agent)}, {"fullName", row.get_opt<std::string>("agent_name").value_or("")}}
                            : Json(nullptr)},
            {"dealValue", money::minor_json(row.get<std::int64_t>("value_minor"))},
            {"currency", row.get<std::string>("currency")},
            {"expectedCloseDate", app::text_or_null(row, "expected_close_date")},
            {"notes", app::text_or_null(row, "notes")},
            {"column", {{"id", std::to_string(row.get<std::int64_t>("column_id"))}, {"name", row.get<std::string>("column_name")}}},
            {"order", row.get<std::int64_t>("position")},
            {"status", row.get<std::string>("status")},
            {"lostReason", app::text_or_null(row, "lost_reason")},
            {"leaseId", lease ? Json(std::to_string(*lease)) : Json(nullptr)},
            {"createdAt", row.get<std::string>("created_at")}};
}

// The handlers call this inside their transaction after writing, so the answer and the audit entry
// show the stored row with its joined names. A deal of another business is reported as not found.
Json deal_by_id(data::Session& s, std::int64_t business_id, std::int64_t id) {
    const auto row = s.query_row(std::string(kSelect) + " " + kFrom + " AND d.id = ? AND d.business_id = ?", {id, business_id});
    if (!row) throw NotFound("Deal not found");
    return deal_json(*row);
}

// Makes the default columns the first time a business opens its board.
void ensure_columns(data::Session& s, std::int64_t business_id) {
    // One existing column is enough to stop here, so an ordinary request neither writes nor
    // touches the counter.
    if (s.query_row("SELECT id FROM re_deal_columns WHERE business_id = ? LIMIT 1", {business_id})) return;
    s.transaction([&](data::Session& tx) {
        // This also settles two first requests at once. Both can find no columns, but the
        // counter's row lock makes the second wait; it then gets 2 and returns without adding a
        // second set.
        if (next_number(tx, business_id, "deal_columns") != 1) return;  // made before (maybe deleted since)
        std::int64_t position = 0;
        for (const auto& c : kDefaults)
            tx.insert("INSERT INTO re_deal_columns (business_id, name, position, is_won_stage, is_lost_stage) "
                      "VALUES (?, ?, ?, ?, ?)",
                      {business_id, std::string(c.name), position++, c.won ? 1 : 0, c.lost ? 1 : 0});
    });
}

// Gives nothing for a column of another business. The caller picks the error: BadRequest for an id
// in the body, NotFound for one in the path.
std::optional<data::Row> column_of(data::Session& s, std::int64_t business_id, std::int64_t id) {
    return s.query_row("SELECT * FROM re_deal_columns WHERE id = ? AND business_id = ?", {id, business_id});
}

}  // namespace

Response list_deal_columns(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        // Reading the board can write: the first call for a business creates the default columns.
        ensure_columns(s, business);
        // The id settles equal positions, so the order is the same on each call.
        Json rows = app::rows_json(s.query("SELECT * FROM re_deal_columns WHERE business_id = ? ORDER BY position, id", {business}), column_json);
        return app::ok(rows);
    });
}

Response create_deal_column(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::string name = app::require_text(app::object_body(request), "name", {1, 100});
    const Json column = services.db.transaction([&](data::Session& s) {
        // The defaults must be made first. Otherwise the new column would satisfy the check in
        // ensure_columns, and the board would never get its won and lost stages.
        ensure_columns(s, business);
        // New columns go before the won and lost stages.
        const auto last = s.query_row("SELECT COALESCE(MAX(position), -1) FROM re_deal_columns WHERE business_id = ? AND "
                                      "is_won_stage = 0 AND is_lost_stage = 0",
                                      {business});
        // On a default board the open stages hold 0 to 2, so the new column takes 3, and Won and
        // Lost move to 4 and 5. With no open stage, -1 + 1 puts it at 0.
        const std::int64_t position = last->get<std::int64_t>(0) + 1;
        // The shift has to run before the insert, or it would move the new column as well.
        s.execute("UPDATE re_deal_columns SET position = position + 1 WHERE business_id = ? AND position >= ?",
                  {business, position});
        // The two stage flags are left to the table's defaults, so a column added here is not
        // marked won or lost by this statement.
        const std::int64_t id = s.insert("INSERT INTO re_deal_columns (business_id, name, position) VALUES (?, ?, ?)",
                                         {business, name, position});
        Json after = column_json(*column_of(s, business, id));
        data::record_audit(s, &ctx, "create", "re_deal_column", id, Json::object(), after, "Deal column " + name + " added");
        return after;
    });
    return app::ok(column, "Column added", 201);
}

Response delete_deal_column(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // The lock comes before the read, so the flags and the name used below cannot change
        // before the delete.
        if (!data::lock_record(s, "re_deal_columns", id, business)) throw NotFound("Column not found");
        const auto column = column_of(s, business, id);
        if (!column) throw NotFound("Column not found");
        // A deal becomes won or lost only by moving into a column with that flag, and
        // create_deal_column sets neither. A deleted closed stage could not be replaced through
        // these handlers.
        if (column->get<std::int64_t>("is_won_stage") == 1 || column->get<std::int64_t>("is_lost_stage") == 1)
            throw Conflict("The won and lost stages cannot be deleted");
        // kFrom joins deals to their column with an inner join, so deals left behind would
        // disappear from the board. The column is already known to belong to the business, so its
        // id is enough here.
        if (s.query_row("SELECT id FROM re_deals WHERE column_id = ? LIMIT 1", {id}))
            throw Conflict("This column still has deals in it; move them first");
        // The other positions are not closed up. The gap does no harm, since they are used only
        // for ordering.
        s.execute("DELETE FROM re_deal_columns WHERE id = ? AND business_id = ?", {id, business});
        data::record_audit(s, &ctx, "delete", "re_deal_column", id, column_json(*column), Json::object(),
                           "Deal column " + column->get<std::string>("name") + " deleted");
    });
    return app::ok(nullptr, "Column deleted");
}

Response list_deals(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    Filter f;
    // This condition keeps the list to the caller's own business; the filters from the query can
    // only narrow it further.
    f.add("d.business_id = ?", {business});
    // The value is matched as sent, so an unknown type or status gives an empty list and not an
    // error.
    if (auto t = text_param(request, "dealType")) f.add("d.deal_type = ?", {*t});
    if (auto st = text_param(request, "status")) f.add("d.status = ?", {*st});
    f.search({"d.reference_number", "p.title", "c.name"}, text_param(request, "search"));
    return services.db.with_session([&](data::Session& s) {
        // Deals come grouped by column id, which is not the board order; that order comes from
        // list_deal_columns. Within a column they follow their position, then their id.
        return list_of(request, s, kSelect, kFrom, f, "d.column_id, d.position, d.id", deal_json);
    });
}

Response create_deal(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    // A deal is a sale unless the body says otherwise, and only a lease deal can later be turned
    // into a lease.
    const std::string type = app::optional_choice(body, "dealType", {"sale", "lease"}).value_or("sale");
    const money::Minor value = money::require_minor(body, "dealValue", 0, 1'000'000'000'000'00);
    const auto currency = optional_currency(body, "currency");
    const auto close = optional_date(body, "expectedCloseDate");
    const auto notes = app::optional_text(body, "notes", {0, 5000});
    const Json deal = services.db.transaction([&](data::Session& s) {
        const auto unit = unit_ref(s, business, body, "unitId");
        if (!unit) throw BadRequest("unitId", "unitId is required");
        const auto customer = customer_ref(s, business, body, "customerId");
        const auto agent = staff_ref(s, business, body, "agentId");
        // Runs before a column is chosen, so a first deal works on a board that has never been
        // opened.
        ensure_columns(s, business);
        std::int64_t column = 0;
        if (const auto sent = app::optional_id(body, "columnId")) {
            const auto row = column_of(s, business, *sent);
            if (!row) throw BadRequest("columnId", "Column not found");
            // Status, win date and commission are set by move_deal. A deal created straight in a
            // closed stage would be stored as Open and miss all three.
            if (row->get<std::int64_t>("is_won_stage") == 1 || row->get<std::int64_t>("is_lost_stage") == 1)
                throw BadRequest("columnId", "A new deal starts in an open stage");
            column = *sent;
        } else {
            // Without a columnId the deal goes into the first open stage on the board.
            const auto first = s.query_row("SELECT id FROM re_deal_columns WHERE business_id = ? AND is_won_stage = 0 "
                                           "AND is_lost_stage = 0 ORDER BY position, id LIMIT 1",
                                           {business});
            if (first) column = first->get<std::int64_t>(0);
            // Here 0 stands for "no column found", which happens when every open stage has been
            // deleted.
            if (column == 0) throw BadRequest("columnId", "The board has no open stage; add a column first");
        }
        // Positions start at 0, so with three deals in the column the new one gets 3. Moves can
        // leave equal positions, in which case the list falls back to the id.
        const std::int64_t position =
            s.query_row("SELECT COUNT(*) FROM re_deals WHERE column_id = ?", {column})->get<std::int64_t>(0);
        // The number is drawn after the checks on the body, which keeps the counter locked for
        // less time. If the insert fails, the rollback gives the number back.
        const std::string ref = next_reference(s, business, "deal", "RE-D-");
        const std::string now = data::now_timestamp();
        // The status is always Open here, and the currency falls back to that of the business when
        // none was sent.
        const std::int64_t id = s.insert(
            "INSERT INTO re_deals (business_id, reference_number, deal_type, unit_id, customer_id, agent_id, "
            "value_minor, currency, expected_close_date, notes, column_id, position, status, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Open', ?, ?)",
            {business, ref, type, *unit, value_or_null(customer), value_or_null(agent), value,
             currency.value_or(business_currency(s, business)), value_or_null(close), value_or_null(notes), column,
             position, now, now});
        Json after = deal_by_id(s, business, id);
        data::record_audit(s, &ctx, "create", "re_deal", id, Json::object(), after, "Deal " + ref + " created");
        return after;
    });
    return app::ok(deal, "Deal created", 201);
}

// Changes only the fields the body names. Column, position, status and lost reason are left to
// move_deal, which keeps them in step with each other.
Response update_deal(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    data::Columns sets;
    if (auto v = app::optional_choice(body, "dealType", {"sale", "lease"})) sets.emplace_back("deal_type", *v);
    if (auto v = money::optional_minor(body, "dealValue", 0, 1'000'000'000'000'00)) sets.emplace_back("value_minor", *v);
    if (auto v = optional_currency(body, "currency")) sets.emplace_back("currency", *v);
    // The test for the field separates "left out", which keeps the date, from "sent empty", which
    // clears it.
    if (body.contains("expectedCloseDate")) sets.emplace_back("expected_close_date", value_or_null(optional_date(body, "expectedCloseDate")));
    if (auto v = app::clearable_text(body, "notes", 5000)) sets.emplace_back("notes", value_or_null(*v));
    const Json deal = services.db.transaction([&](data::Session& s) {
        // Locked before the deal is read, so the audit's before state and the lease check below
        // hold until the commit. lease_from_deal locks the same row, so no lease can appear in
        // between.
        if (!data::lock_record(s, "re_deals", id, business)) throw NotFound("Deal not found");
        const Json before = deal_by_id(s, business, id);
        if (body.contains("unitId")) {
            const auto unit = unit_ref(s, business, body, "unitId");
            // A deal must keep a unit, unlike a customer or an agent, which can be cleared.
            if (!unit) throw BadRequest("unitId", "unitId cannot be cleared");
            sets.emplace_back("unit_id", *unit);
        }
        if (body.contains("customerId")) sets.emplace_back("customer_id", value_or_null(customer_ref(s, business, body, "customerId")));
        if (body.contains("agentId")) sets.emplace_back("agent_id", value_or_null(staff_ref(s, business, body, "agentId")));
        // The lease was made from this deal's type and unit. Just naming either field is refused,
        // even with an unchanged value. Nothing has been written yet at this point.
        if (!before["leaseId"].is_null() && (body.contains("dealType") || body.contains("unitId")))
            throw Conflict("A deal with a lease keeps its type and unit");
        // A body with no known field skips the update but is still answered and audited.
        if (!sets.empty()) data::update_record(s, "re_deals", id, business, sets);
        Json after = deal_by_id(s, business, id);
        data::record_audit(s, &ctx, "update", "re_deal", id, before, after,
                           "Deal " + after["referenceNumber"].get<std::string>() + " updated");
        return after;
    });
    return app::ok(deal, "Deal updated");
}

Response move_deal(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const auto column_id = app::optional_id(body, "columnId");
    if (!column_id) throw BadRequest("columnId", "columnId is required");
    // The position is stored as sent, 0 by default, and the other deals in the column are not
    // renumbered.
    const std::int64_t order = app::optional_int(body, "order", 0, 1'000'000).value_or(0);
    const auto reason = app::optional_text(body, "lostReason", {0, 1000});
    const Json deal = services.db.transaction([&](data::Session& s) {
        if (!data::lock_record(s, "re_deals", id, business)) throw NotFound("Deal not found");
        const Json before = deal_by_id(s, business, id);
        const auto column = column_of(s, business, *column_id);
        if (!column) throw BadRequest("columnId", "Column not found");
        const bool won = column->get<std::int64_t>("is_won_stage") == 1;
        const bool lost = column->get<std::int64_t>("is_lost_stage") == 1;
        // Moving between won stages stays possible with a lease; only an open or lost stage is
        // refused.
        if (!before["leaseId"].is_null() && !won) throw Conflict("A deal with a lease stays won");
        // The status follows from the column's flags alone and is never taken from the body. Won
        // is tested first.
        const std::string status = won ? "Won" : lost ? "Lost" : "Open";
        const std::string now = data::now_timestamp();
        // A move from one won stage to another keeps the first won_at, leaving the won stages
        // clears it, and winning again sets a new one. The lost reason is kept only in a lost
        // stage, so reopening a deal drops it. `status` is bound twice, once for the column and
        // once for the CASE.
        s.execute("UPDATE re_deals SET column_id = ?, position = ?, status = ?, lost_reason = ?, won_at = CASE WHEN ? = "
                  "'Won' THEN COALESCE(won_at, ?) ELSE NULL END, updated_at = ? WHERE id = ? AND business_id = ?",
                  {*column_id, order, status, lost ? value_or_null(reason) : data::Value(nullptr), status, now, now, id,
                   business});
        const auto row = s.query_row("SELECT agent_id, value_minor, currency FROM re_deals WHERE id = ?", {id});
        // A deal won without an agent gets no commission. Once an agent is set, another move into
        // a won stage adds it.
        if (won && row->get_opt<std::int64_t>("agent_id")) {
            // The basis is in hundredths of a percent, hence the divisor: 250000 * 300 / 10000
            // gives 7500, in the deal's minor units.
            const std::int64_t amount = money::mul_div_round(row->get<std::int64_t>("value_minor"), kCommissionBasis, 10'000);
            // A deal that is reopened and won again keeps its first commission, with the agent and
            // amount of that time.
            s.execute("INSERT INTO re_deal_commissions (business_id, deal_id, agent_id, rate_basis, amount_minor, currency, "
                      "created_at) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (deal_id) DO NOTHING",
                      {business, id, *row->get_opt<std::int64_t>("agent_id"), kCommissionBasis, amount,
                       row->get<std::string>("currency"), now});
        }
        Json after = deal_by_id(s, business, id);
        data::record_audit(s, &ctx, "update", "re_deal", id, before, after,
                           "Deal " + after["referenceNumber"].get<std::string>() + " moved to " +
                               column->get<std::string>("name"));
        return after;
    });
    return app::ok(deal, "Deal moved");
}

Response lease_from_deal(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    LeaseInput in;
    // The terms are read before the transaction starts. Unit, tenant, agent, currency and notes
    // are then set from the deal, which overrides whatever `in` held for them.
    read_lease_terms(body, in);
    const Json lease = services.db.transaction([&](data::Session& s) {
        // A second request for the same deal waits here until the first one ends, then finds
        // lease_id set and gets the Conflict below.
        if (!data::lock_record(s, "re_deals", id, business)) throw NotFound("Deal not found");
        const auto deal = s.query_row("SELECT * FROM re_deals WHERE id = ? AND business_id = ?", {id, business});
        if (!deal) throw NotFound("Deal not found");
        if (deal->get<std::string>("deal_type") != "lease") throw Conflict("Only a lease deal makes a lease");
        // Together with the rule in move_deal that a deal with a lease stays won, this means a
        // deal that holds a lease is a won one.
        if (deal->get<std::string>("status") != "Won") throw Conflict("Only a won deal makes a lease");
        if (deal->get_opt<std::int64_t>("lease_id")) throw Conflict("A lease was already created from this deal");
        in.unit_id = deal->get<std::int64_t>("unit_id");
        // The deal may have no customer or agent, so both are passed on as optional values.
        in.tenant_id = deal->get_opt<std::int64_t>("customer_id");
        in.agent_id = deal->get_opt<std::int64_t>("agent_id");
        in.currency = deal->get<std::string>("currency");
        in.notes = "From deal " + deal->get<std::string>("reference_number");
        const std::int64_t lease_id = insert_lease(s, ctx, in);
        // The lease has to exist before its id can be stored. If this update does not change
        // exactly one row, the exception rolls back the lease inserted just before, so no lease is
        // left without its deal.
        if (s.execute("UPDATE re_deals SET lease_id = ?, updated_at = ? WHERE id = ? AND lease_id IS NULL",
                      {lease_id, data::now_timestamp(), id}) != 1)
            throw Conflict("A lease was already created from this deal");
        Json after = lease_by_id(s, business, lease_id);
        // The audit entry is filed under the new lease and names the deal only in its text.
        data::record_audit(s, &ctx, "create", "re_lease", lease_id, Json::object(), after,
                           "Lease " + after["referenceNumber"].get<std::string>() + " created from deal " +
                               deal->get<std::string>("reference_number"));
        return after;
    });
    return app::ok(lease, "Lease created from deal", 201);
}

}  // namespace talvora::industries::real_estate
