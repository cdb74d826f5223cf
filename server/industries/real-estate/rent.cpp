// Rent invoices. The service writes one invoice for each billing period of a
// lease that has begun, from the lease's start up to its last billed day (its
// end, or the day it was terminated); a renewed lease bills the rest of its
// term and its renewal goes on from the next day. Period k starts k cycles
// (1, 3 or 12 months) after the lease start; it falls due on the first day on
// or after its start that is the lease's due day. The unique key (lease,
// period start) and the business's invoice counter lock make every run
// idempotent: two runs at once write each period once. An unpaid invoice
// past its due date reads "Overdue". Payments add up to at most the amount
// owed, checked in the same UPDATE that records them.
#include <algorithm>

#include "core/api/errors.hpp"
#include "core/app/card_template.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "industries/real-estate/handlers.hpp"

namespace talvora::industries::real_estate {

namespace {

// At most this many periods are written for one lease in one run (ten years
// of monthly rent); a later run continues.
constexpr int kMaxPeriodsPerRun = 120;

// The advisory lock key of a business's rent run: this constant with the
// business id in its low bits.
constexpr std::int64_t kRentLockKey = std::int64_t{0x52454E54} << 32;

constexpr const char* kSelect =
    "SELECT i.*, l.reference_number AS lease_reference, u.unit_number, p.title AS property_title, "
    "c.name AS tenant_name";
constexpr const char* kFrom =
    "FROM re_rent_invoices i JOIN re_leases l ON l.id = i.lease_id JOIN re_units u ON u.id = l.unit_id "
    "JOIN re_properties p ON p.id = u.property_id LEFT JOIN customers c ON c.id = l.tenant_id WHERE 1 = 1";

Json invoice_json(const data::Row& row) {
    const auto tenant = row.get_opt<std::string>("tenant_name");
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"invoiceNumber", row.get<std::string>("invoice_number")},
            {"lease",
             {{"id", std::to_string(row.get<std::int64_t>("lease_id"))},
              {"referenceNumber", row.get<std::string>("lease_reference")},
              {"unit", {{"unitNumber", app::text_or_null(row, "unit_number")},
                        {"property", {{"title", row.get<std::string>("property_title")}}}}},
              {"tenant", tenant ? Json{{"name", *tenant}} : Json(nullptr)}}},
            {"periodStart", row.get<std::string>("period_start")},
            {"periodEnd", row.get<std::string>("period_end")},
            {"dueDate", row.get<std::string>("due_date")},
            {"amount", money::minor_json(row.get<std::int64_t>("amount_minor"))},
            {"paidAmount", money::minor_json(row.get<std::int64_t>("paid_minor"))},
            {"currency", app::text_or_null(row, "currency")},
            {"status", row.get<std::string>("status")},
            {"paidAt", app::text_or_null(row, "paid_at")},
            {"paymentMethod", app::text_or_null(row, "payment_method")},
            {"createdAt", row.get<std::string>("created_at")}};
}

int cycle_months(const std::string& cycle) { return cycle == "Annually" ? 12 : cycle == "Quarterly" ? 3 : 1; }

Date due_date_of(const Date& period_start, int due_day) {
    Date due{period_start.year, period_start.month, due_day};
    return due < period_start ? add_months(due, 1) : due;
}

void mark_overdue(data::Session& s, std::int64_t business_id, const std::string& day) {
    s.execute("UPDATE re_rent_invoices SET status = 'Overdue', updated_at = ? WHERE business_id = ? AND "
              "status = 'Pending' AND due_date < ?",
              {data::now_timestamp(), business_id, day});
}

// One business's run, inside its transaction.
std::int64_t generate_for(data::Session& s, std::int64_t business_id, const Date& day) {
    // Runs of several instances on PostgreSQL take turns per business.
    if (s.dialect() == data::Dialect::postgres)
        s.query_row("SELECT pg_advisory_xact_lock(?)", {kRentLockKey ^ business_id});
    // Every writer of this business's invoices queues here, so the existence
    // check below sees what a concurrent run wrote.
    lock_counter(s, business_id, "invoice");
    const std::string today_text = format_date(day);
    const std::string now = data::now_timestamp();
    for (const auto& row : s.query("SELECT id, unit_id FROM re_leases WHERE business_id = ? AND status = 'Active' AND "
                                   "end_date < ?",
                                   {business_id, today_text})) {
        s.execute("UPDATE re_leases SET status = 'Expired', updated_at = ? WHERE id = ?", {now, row.get<std::int64_t>("id")});
        refresh_unit_status(s, row.get<std::int64_t>("unit_id"));
    }
    std::int64_t written = 0;
    // Every lease, whatever its status: billed_until ends what each one owes,
    // so an expired or terminated lease still gets a begun period a stopped
    // service missed, and nothing after.
    for (const auto& lease : s.query("SELECT id, start_date, end_date, billed_until, rent_minor, currency, billing_cycle, "
                                     "due_day FROM re_leases WHERE business_id = ? AND start_date <= ? ORDER BY id",
                                     {business_id, today_text})) {
        const std::int64_t lease_id = lease.get<std::int64_t>("id");
        const Date start = *parse_date(lease.get<std::string>("start_date"));
        const Date end = *parse_date(lease.get<std::string>("end_date"));
        const Date until = *parse_date(lease.get<std::string>("billed_until"));
        const int months = cycle_months(lease.get<std::string>("billing_cycle"));
        const int due_day = static_cast<int>(lease.get<std::int64_t>("due_day"));
        std::vector<std::string> have;
        for (const auto& r : s.query("SELECT period_start FROM re_rent_invoices WHERE lease_id = ?", {lease_id}))
            have.push_back(r.get<std::string>(0));
        int made = 0;
        for (int k = 0; made < kMaxPeriodsPerRun; ++k) {
            const Date from = add_months(start, k * months);
            if (from > until || from > day) break;
            const std::string from_text = format_date(from);
            if (std::find(have.begin(), have.end(), from_text) != have.end()) continue;
            const Date to = std::min(add_days(add_months(start, (k + 1) * months), -1), end);
            const std::string number = next_reference(s, business_id, "invoice", "RE-RI-");
            const std::int64_t n = s.execute(
                "INSERT INTO re_rent_invoices (business_id, invoice_number, lease_id, period_start, period_end, "
                "due_date, amount_minor, currency, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                "'Pending', ?, ?) ON CONFLICT (lease_id, period_start) DO NOTHING",
                {business_id, number, lease_id, from_text, format_date(to), format_date(due_date_of(from, due_day)),
                 lease.get<std::int64_t>("rent_minor"), lease.get<std::string>("currency"), now, now});
            written += n;
            ++made;
        }
    }
    mark_overdue(s, business_id, today_text);
    return written;
}

}  // namespace

std::int64_t run_rent_generation(data::Database& db, std::optional<std::int64_t> business_id) {
    const Date day = today();
    std::vector<std::int64_t> businesses;
    if (business_id) {
        businesses.push_back(*business_id);
    } else {
        for (const auto& row : db.with_session([&](data::Session& s) {
                 return s.query("SELECT DISTINCT business_id FROM re_leases");
             }))
            businesses.push_back(row.get<std::int64_t>(0));
    }
    std::int64_t written = 0;
    for (const std::int64_t b : businesses)
        written += db.transaction([&](data::Session& s) { return generate_for(s, b, day); });
    return written;
}

Response generate_rent_now(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t n = run_rent_generation(services.db, business);
    return app::ok({{"generated", n}}, n == 0 ? "No new invoices due" : "Invoices generated");
}

Response list_rent_invoices(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    Filter f;
    f.add("i.business_id = ?", {business});
    if (auto st = text_param(request, "status")) {
        if (*st != "Pending" && *st != "Paid" && *st != "Overdue" && *st != "Cancelled")
            throw BadRequest("status", "status is Pending, Paid, Overdue or Cancelled");
        f.add("i.status = ?", {*st});
    }
    if (auto from = date_param(request, "dateFrom")) f.add("i.due_date >= ?", {*from});
    if (auto to = date_param(request, "dateTo")) f.add("i.due_date <= ?", {*to});
    f.search({"i.invoice_number", "c.name", "p.title"}, text_param(request, "search"));
    return services.db.with_session([&](data::Session& s) {
        mark_overdue(s, business, format_date(today()));
        return list_of(request, s, kSelect, kFrom, f, "i.due_date DESC, i.id DESC", invoice_json);
    });
}

Response mark_rent_paid(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const auto paid = money::optional_minor(body, "paidAmount", 1, 1'000'000'000'00);
    const auto method = app::optional_text(body, "paymentMethod", {0, 100});
    const Json invoice = services.db.transaction([&](data::Session& s) {
        const auto before = s.query_row(std::string(kSelect) + " " + kFrom + " AND i.id = ? AND i.business_id = ?", {id, business});
        if (!before) throw NotFound("Rent invoice not found");
        const std::string now = data::now_timestamp();
        // With no amount the payment is what is still owed; the conditions
        // below see the row as it is when the UPDATE runs.
        const std::string amount = paid ? "?" : "(amount_minor - paid_minor)";
        std::vector<data::Value> params;
        auto amount_param = [&] {
            if (paid) params.emplace_back(*paid);
        };
        std::string sql = "UPDATE re_rent_invoices SET paid_minor = paid_minor + " + amount + ", status = CASE WHEN paid_minor + " +
                          amount + " = amount_minor THEN 'Paid' ELSE status END, paid_at = CASE WHEN paid_minor + " +
                          amount + " = amount_minor THEN ? ELSE paid_at END, payment_method = COALESCE(?, payment_method), "
                                   "updated_at = ? WHERE id = ? AND business_id = ? AND status IN ('Pending', 'Overdue') "
                                   "AND paid_minor + " + amount + " <= amount_minor";
        amount_param();
        amount_param();
        amount_param();
        params.emplace_back(now);
        params.emplace_back(value_or_null(method));
        params.emplace_back(now);
        params.emplace_back(id);
        params.emplace_back(business);
        amount_param();
        if (s.execute(sql, params) == 0) {
            const auto row = s.query_row("SELECT status, amount_minor, paid_minor FROM re_rent_invoices WHERE id = ?", {id});
            const std::string status = row->get<std::string>("status");
            if (status == "Paid") throw Conflict("This invoice is already paid");
            if (status == "Cancelled") throw Conflict("This invoice is cancelled");
            throw BadRequest("paidAmount", "paidAmount is more than the " +
                                               money::minor_text(row->get<std::int64_t>("amount_minor") -
                                                                 row->get<std::int64_t>("paid_minor")) +
                                               " still owed");
        }
        Json after = invoice_json(*s.query_row(std::string(kSelect) + " " + kFrom + " AND i.id = ?", {id}));
        data::record_audit(s, &ctx, "update", "re_rent_invoice", id, invoice_json(*before), after,
                           "Rent invoice " + after["invoiceNumber"].get<std::string>() + " payment recorded");
        return after;
    });
    return app::ok(invoice, "Invoice marked paid");
}

}  // namespace talvora::industries::real_estate

namespace talvora::industries::real_estate {

namespace {

const app::CardTemplate kRentTemplate{"re_rent_invoice_templates", "re_rent_invoice_template",
                                      "Thank you for your prompt payment.", "Rent invoice template saved"};

}  // namespace

Response get_rent_template(Request& request, Services& services) {
    return app::get_card_template(request, services, kRentTemplate);
}

Response save_rent_template(Request& request, Services& services) {
    return app::save_card_template(request, services, kRentTemplate);
}

}  // namespace talvora::industries::real_estate
