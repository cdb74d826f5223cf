// Leases of units to tenants. A unit has at most one active lease: the
// partial unique index re_leases_one_active refuses a second one however
// the requests interleave, and a create locks the unit row first so the
// refusal is a plain 409. Renewal ends the old lease as "Renewed" (its term
// is still billed) and starts a new active lease the day after it ends;
// termination stops the rent from that day and cancels what was not yet due.
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/auth.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"
#include "industries/real-estate/handlers.hpp"

namespace talvora::industries::real_estate {

namespace {

// The early check and the unique-index fallback in insert_lease share this text, so a client reads
// the same refusal whichever of the two catches the second lease.
constexpr const char* kTaken = "This unit already has an active lease";

// lease_json reads the aliases property_id, property_title, tenant_name and agent_name, so a query
// whose rows go to it must select them as this one does.
constexpr const char* kSelect =
    "SELECT l.*, u.unit_number, p.id AS property_id, p.title AS property_title, c.name AS tenant_name, "
    "a.name AS agent_name";
// Tenant and agent are outer joins because both ids may be null; with inner joins such a lease
// would vanish from lists and look-ups. The closing WHERE 1 = 1 lets callers append conditions
// that begin with AND.
constexpr const char* kFrom =
    "FROM re_leases l JOIN re_units u ON u.id = l.unit_id JOIN re_properties p ON p.id = u.property_id "
    "LEFT JOIN customers c ON c.id = l.tenant_id LEFT JOIN users a ON a.id = l.agent_id WHERE 1 = 1";

// Ids go out as strings, which terminate_lease has to turn back into a number for the unit. An
// agent id with no matching user row still gives an agent object, with an empty fullName; a null
// agent_id gives null.
Json lease_json(const data::Row& row) {
    const auto agent = row.get_opt<std::int64_t>("agent_id");
    const auto renewal = row.get_opt<std::int64_t>("renewal_of_lease_id");
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"referenceNumber", row.get<std::string>("reference_number")},
            {"unit",
             {{"id", std::to_string(row.get<std::int64_t>("unit_id"))},
              {"unitNumber", app::text_or_null(row, "unit_number")},
              {"property", {{"id", std::to_string(row.get<std::int64_t>("property_id"))},
                            {"title", row.get<std::string>("property_title")}}}}},
            {"tenant", named(row, "tenant")},
            {"agent", agent ? Json{{"id", std::to_string(*agent)}, {"fullName", row.get_opt<std::string>("agent_name").value_or("")}}
                            : Json(nullptr)},
            {"startDate", row.get<std::string>("start_date")},
            {"endDate", row.get<std::string>("end_date")},
            {"rentAmount", money::minor_json(row.get<std::int64_t>("rent_minor"))},
            {"currency", row.get<std::string>("currency")},
            {"billingCycle", row.get<std::string>("billing_cycle")},
            {"dueDayOfMonth", row.get<std::int64_t>("due_day")},
            {"depositAmount", amount_or_null(row, "deposit_minor")},
            {"notes", app::text_or_null(row, "notes")},
            {"status", row.get<std::string>("status")},
            {"renewalOfLeaseId", renewal ? Json(std::to_string(*renewal)) : Json(nullptr)},
            {"terminationReason", app::text_or_null(row, "termination_reason")},
            {"terminatedAt", app::text_or_null(row, "terminated_at")},
            {"createdAt", row.get<std::string>("created_at")}};
}

// The signatures of a lease; `intact` tells whether the lease still reads as
// it did when signed.
Json signatures_of(data::Session& s, std::int64_t business_id, std::int64_t lease_id) {
    Json out = Json::array();
    // Filled at the first row that carries a digest and reused after that, since the current lease
    // text is the same for the whole loop. Three signed requests cost one lease_text call, and a
    // lease without digests costs none.
    std::optional<std::string> digest;
    for (const auto& row : s.query("SELECT id, signer_name, signer_role, channel, status, signed_at, lease_digest "
                                   "FROM re_signature_requests WHERE lease_id = ? AND business_id = ? ORDER BY id",
                                   {lease_id, business_id})) {
        Json sig = {{"id", std::to_string(row.get<std::int64_t>("id"))},
                    {"signerName", row.get<std::string>("signer_name")},
                    {"signerRole", row.get<std::string>("signer_role")},
                    {"channel", row.get<std::string>("channel")},
                    {"status", row.get<std::string>("status")},
                    {"signedAt", app::text_or_null(row, "signed_at")}};
        // A request without a stored digest gets no intact key at all, which is not the same as
        // intact being false.
        if (auto signed_digest = row.get_opt<std::string>("lease_digest")) {
            if (!digest) digest = data::token_digest(lease_text(s, business_id, lease_id));
            sig["intact"] = *signed_digest == *digest;
        }
        out.push_back(sig);
    }
    return out;
}

}  // namespace

// The business id is part of the condition, so a lease of another business gives the same NotFound
// as one that does not exist. The create, renew and terminate handlers call this again after their
// writes to get both the reply and the audit snapshot.
Json lease_by_id(data::Session& s, std::int64_t business_id, std::int64_t id) {
    const auto row = s.query_row(std::string(kSelect) + " " + kFrom + " AND l.id = ? AND l.business_id = ?", {id, business_id});
    if (!row) throw NotFound("Lease not found");
    Json out = lease_json(*row);
    out["signatures"] = signatures_of(s, business_id, id);
    return out;
}

// signatures_of digests this text and compares it with the digest stored on a signature. Changing
// a label, the line order or a format here changes the digest of existing leases and turns their
// intact flags false. Names, title and address come from the current rows, so renaming the tenant
// has the same effect. The status is not part of the text, so a renewal or termination leaves
// intact as it was.
std::string lease_text(data::Session& s, std::int64_t business_id, std::int64_t lease_id) {
    // The joins are written out because kFrom ends in a WHERE clause and lacks the businesses
    // table, which supplies the landlord's name.
    const auto row = s.query_row(std::string(kSelect) + ", p.address_line1, p.city, p.country, b.name AS business_name " +
                                     "FROM re_leases l JOIN re_units u ON u.id = l.unit_id JOIN re_properties p ON "
                                     "p.id = u.property_id LEFT JOIN customers c ON c.id = l.tenant_id LEFT JOIN users a "
                                     "ON a.id = l.agent_id JOIN businesses b ON b.id = l.business_id "
                                     "WHERE l.id = ? AND l.business_id = ?",
                                 {lease_id, business_id});
    if (!row) throw NotFound("Lease not found");
    const auto unit = row->get_opt<std::string>("unit_number");
    const auto deposit = row->get_opt<std::int64_t>("deposit_minor");
    const std::string currency = row->get<std::string>("currency");
    std::string text;
    text += "Lease " + row->get<std::string>("reference_number") + "\n";
    text += "Landlord: " + row->get<std::string>("business_name") + "\n";
    text += "Tenant: " + row->get_opt<std::string>("tenant_name").value_or("—") + "\n";
    // A null and an empty unit number both leave the unit out, so they give the same text and
    // digest.
    text += "Property: " + row->get<std::string>("property_title") + (unit && !unit->empty() ? ", Unit " + *unit : "") + "\n";
    text += "Address: " + row->get<std::string>("address_line1") + ", " + row->get<std::string>("city") + ", " +
            row->get<std::string>("country") + "\n";
    text += "Term: " + row->get<std::string>("start_date") + " to " + row->get<std::string>("end_date") + "\n";
    text += "Rent: " + currency + " " + money::minor_text(row->get<std::int64_t>("rent_minor")) + " " +
            row->get<std::string>("billing_cycle") + ", due on day " + std::to_string(row->get<std::int64_t>("due_day")) +
            " of the month\n";
    // A null deposit reads "none" while a deposit of zero is printed as an amount, so going from
    // one to the other changes the digest.
    text += "Deposit: " + (deposit ? currency + " " + money::minor_text(*deposit) : std::string("none")) + "\n";
    if (auto notes = row->get_opt<std::string>("notes"); notes && !notes->empty()) text += "Notes: " + *notes + "\n";
    return text;
}

// Fills the dates, rent and billing cycle and leaves the other LeaseInput fields as they were;
// create_lease sets those itself. renew_lease does not use it, because most of its terms come from
// the old lease.
void read_lease_terms(const Json& body, LeaseInput& in) {
    in.start_date = require_date(body, "startDate");
    in.end_date = require_date(body, "endDate");
    // The dates are compared as text, which orders them correctly as long as they are year first
    // and zero padded, as 2025-09-30 sorts before 2025-10-01. Equal dates are refused too.
    if (in.end_date <= in.start_date) throw BadRequest("endDate", "endDate must be after startDate");
    in.rent_minor = money::require_minor(body, "rentAmount", 1, 1'000'000'000'00);
    in.billing_cycle = app::optional_choice(body, "billingCycle", {"Monthly", "Quarterly", "Annually"}).value_or("Monthly");
}

// Must run inside a transaction, since the unit lock taken here has to last until the insert is
// committed. Tenant and agent ids are stored as given, so callers resolve them for the business
// first.
std::int64_t insert_lease(data::Session& s, const AuthContext& ctx, const LeaseInput& in) {
    const std::int64_t business = ctx.business_id;
    // The order matters: if the look for an active lease ran before the lock, two requests could
    // both find none.
    if (!data::lock_record(s, "re_units", in.unit_id, business) ||
        !s.query_row("SELECT id FROM re_units WHERE id = ? AND business_id = ?", {in.unit_id, business}))
        throw BadRequest("unitId", "Unit not found");
    // The status counts here, not the dates: a lease for next year is refused while the current
    // one is Active, even if the terms do not overlap.
    if (s.query_row("SELECT id FROM re_leases WHERE unit_id = ? AND status = 'Active'", {in.unit_id}))
        throw Conflict(kTaken);
    const std::string ref = next_reference(s, business, "lease", "RE-L-");
    const std::string now = data::now_timestamp();
    std::int64_t id = 0;
    try {
        // billed_until starts as the end date, which is why in.end_date is passed twice;
        // terminate_lease may move it back later. 'Active' is written in the SQL, so 18 columns
        // take 17 values, and both lists must stay in step when a column is added. The business
        // currency is looked up even when the input names one, as value_or evaluates its argument
        // first.
        id = s.insert(
            "INSERT INTO re_leases (business_id, reference_number, unit_id, tenant_id, agent_id, start_date, end_date, "
            "rent_minor, currency, billing_cycle, due_day, deposit_minor, notes, status, renewal_of_lease_id, "
            "billed_until, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Active', ?, ?, ?, ?)",
            {business, ref, in.unit_id, value_or_null(in.tenant_id), value_or_null(in.agent_id), in.start_date,
             in.end_date, in.rent_minor, in.currency.value_or(business_currency(s, business)), in.billing_cycle,
             in.due_day, value_or_null(in.deposit_minor), value_or_null(in.notes), value_or_null(in.renewal_of),
             in.end_date, now, now});
    } catch (const data::UniqueViolation&) {
        // The database has the last word: if a rival lease still lands between the check and the
        // insert, the caller gets the same Conflict as above.
        throw Conflict(kTaken);
    }
    // Runs after the insert because it derives the unit's status from the leases it finds, and it
    // has to find this one.
    refresh_unit_status(s, in.unit_id);
    return id;
}

Response list_leases(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    Filter f;
    f.add("l.business_id = ?", {business});
    if (auto st = text_param(request, "status")) {
        // An unknown status is refused rather than left to match nothing, so a mistyped filter
        // does not look like an empty list.
        if (*st != "Active" && *st != "Expired" && *st != "Terminated" && *st != "Renewed")
            throw BadRequest("status", "status is Active, Expired, Terminated or Renewed");
        f.add("l.status = ?", {*st});
    }
    f.search({"l.reference_number", "c.name", "p.title", "u.unit_number"}, text_param(request, "search"));
    return services.db.with_session(
        [&](data::Session& s) {
            // Signatures are fetched lease by lease, which adds one query per row, and a second
            // one for lease_text where a signature carries a digest.
            return list_of(request, s, kSelect, kFrom, f, "l.id DESC", [&](const data::Row& row) {
                Json out = lease_json(row);
                out["signatures"] = signatures_of(s, business, row.get<std::int64_t>("id"));
                return out;
            });
        });
}

Response create_lease(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    LeaseInput in;
    const auto unit = app::optional_id(body, "unitId");
    if (!unit) throw BadRequest("unitId", "unitId is required");
    in.unit_id = *unit;
    read_lease_terms(body, in);
    in.currency = optional_currency(body, "currency");
    // 28 is the highest day that exists in each month, February included. Without a value the rent
    // is due on the 1st.
    in.due_day = app::optional_int(body, "dueDayOfMonth", 1, 28).value_or(1);
    in.deposit_minor = money::optional_minor(body, "depositAmount", 0, 1'000'000'000'00);
    in.notes = app::optional_text(body, "notes", {0, 5000});
    // The plain fields are parsed before the transaction opens, so a malformed one is refused
    // without starting it. Tenant and agent need the session for their look-up and are filled in
    // inside.
    const Json lease = services.db.transaction([&](data::Session& s) {
        in.tenant_id = customer_ref(s, business, body, "tenantId");
        in.agent_id = staff_ref(s, business, body, "agentId");
        const std::int64_t id = insert_lease(s, ctx, in);
        Json after = lease_by_id(s, business, id);
        // The snapshot is read back from the table, so the audit entry and the reply show what was
        // stored, such as the default currency, rather than what the body said.
        data::record_audit(s, &ctx, "create", "re_lease", id, Json::object(), after,
                           "Lease " + after["referenceNumber"].get<std::string>() + " created");
        return after;
    });
    return app::ok(lease, "Lease created", 201);
}

// Takes a new end date and an optional rent from the body and copies the other terms into a new
// lease; the old row keeps its own dates and rent. The reply is the new lease, not the one named
// in the request.
Response renew_lease(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const std::string end = require_date(body, "endDate");
    const auto rent = money::optional_minor(body, "rentAmount", 1, 1'000'000'000'00);
    const Json lease = services.db.transaction([&](data::Session& s) {
        // Locking before reading keeps another renewal or termination from changing the status
        // between the test and the update. Of two renewals at once, the second waits, finds
        // Renewed and gets the Conflict.
        if (!data::lock_record(s, "re_leases", id, business)) throw NotFound("Lease not found");
        const auto old = s.query_row("SELECT * FROM re_leases WHERE id = ? AND business_id = ?", {id, business});
        if (!old) throw NotFound("Lease not found");
        if (old->get<std::string>("status") != "Active") throw Conflict("Only an active lease can be renewed");
        const std::string old_end = old->get<std::string>("end_date");
        if (end <= old_end) throw BadRequest("endDate", "endDate must be after the current end date " + old_end);
        // Taken ahead of the UPDATE because the audit entry needs the lease as it was while still
        // Active.
        const Json before = lease_by_id(s, business, id);
        // The old lease must leave Active before insert_lease runs, which would otherwise refuse
        // the unit as taken by this very lease.
        s.execute("UPDATE re_leases SET status = 'Renewed', updated_at = ? WHERE id = ?", {data::now_timestamp(), id});
        LeaseInput in;
        in.unit_id = old->get<std::int64_t>("unit_id");
        in.tenant_id = old->get_opt<std::int64_t>("tenant_id");
        in.agent_id = old->get_opt<std::int64_t>("agent_id");
        in.renewal_of = id;
        // An old end of 2025-12-31 gives a start of 2026-01-01, so the two terms neither overlap
        // nor leave a gap. The dereference relies on the stored end date being parseable.
        in.start_date = format_date(add_days(*parse_date(old_end), 1));
        in.end_date = end;
        // An omitted rentAmount keeps the old rent: 150000 minor units stay 150000.
        in.rent_minor = rent.value_or(old->get<std::int64_t>("rent_minor"));
        in.currency = old->get<std::string>("currency");
        in.billing_cycle = old->get<std::string>("billing_cycle");
        in.due_day = old->get<std::int64_t>("due_day");
        in.deposit_minor = old->get_opt<std::int64_t>("deposit_minor");
        in.notes = old->get_opt<std::string>("notes");
        const std::int64_t new_id = insert_lease(s, ctx, in);
        Json after = lease_by_id(s, business, new_id);
        // The old lease is read again here, so this entry runs from Active to Renewed, while the
        // next one records the new lease as a create.
        data::record_audit(s, &ctx, "update", "re_lease", id, before, lease_by_id(s, business, id),
                           "Lease " + before["referenceNumber"].get<std::string>() + " renewed as " +
                               after["referenceNumber"].get<std::string>());
        data::record_audit(s, &ctx, "create", "re_lease", new_id, Json::object(), after,
                           "Lease " + after["referenceNumber"].get<std::string>() + " created by renewal");
        return after;
    });
    return app::ok(lease, "Lease renewed", 201);
}

Response terminate_lease(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const auto reason = app::optional_text(body, "reason", {0, 1000});
    const Json lease = services.db.transaction([&](data::Session& s) {
        if (!data::lock_record(s, "re_leases", id, business)) throw NotFound("Lease not found");
        const Json before = lease_by_id(s, business, id);
        if (before["status"] != "Active") throw Conflict("Only an active lease can be terminated");
        const std::string day = format_date(today());
        const std::string end = before["endDate"].get<std::string>();
        // Billing ends at the earlier of today and the lease end. A lease ending 2025-12-31 and
        // terminated on 2025-03-10 is billed until 2025-03-10: an unpaid invoice starting
        // 2025-04-01 is cancelled below, one starting 2025-03-01 stays. If the lease already ended
        // on 2025-02-28, that date is kept, so a late termination does not lengthen the billing.
        // An invoice with a payment on it is not cancelled.
        const std::string until = day < end ? day : end;
        const std::string now = data::now_timestamp();
        s.execute("UPDATE re_leases SET status = 'Terminated', termination_reason = ?, terminated_at = ?, "
                  "billed_until = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                  {value_or_null(reason), now, until, now, id, business});
        // Periods that start after the last billed day are not owed.
        s.execute("UPDATE re_rent_invoices SET status = 'Cancelled', updated_at = ? WHERE lease_id = ? AND "
                  "business_id = ? AND period_start > ? AND paid_minor = 0 AND status IN ('Pending', 'Overdue')",
                  {now, id, business, until});
        // Follows the UPDATE, since the unit turns Available once no Active lease is found for it.
        // The id is a string in the lease JSON, hence the conversion.
        refresh_unit_status(s, std::stoll(before["unit"]["id"].get<std::string>()));
        Json after = lease_by_id(s, business, id);
        data::record_audit(s, &ctx, "update", "re_lease", id, before, after,
                           "Lease " + before["referenceNumber"].get<std::string>() + " terminated");
        return after;
    });
    return app::ok(lease, "Lease terminated");
}

}  // namespace talvora::industries::real_estate
