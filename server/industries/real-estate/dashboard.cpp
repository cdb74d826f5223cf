// The real-estate dashboard: counts across the desk and its pipeline, and
// money figures in US dollars (each currency's sum converted once with the
// service's rates; a currency without a rate counts as 0). Monthly lease
// value is the rent per month: quarterly rent / 3, annual rent / 12.
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/route.hpp"
#include "industries/real-estate/handlers.hpp"
#include "sales/orders/orders.hpp"
#include "sales/settings/settings.hpp"

namespace talvora::industries::real_estate {

namespace {

// Sums by currency, then one conversion each.
Json usd_of(const data::Rows& rows) {
    // The rows need the columns `currency` and `total`. With no rows the answer is 0.
    std::int64_t usd = 0;
    for (const auto& row : rows) {
        const auto currency = row.get_opt<std::string>("currency").value_or("USD");
        const auto sum = row.get_opt<std::int64_t>("total").value_or(0);
        // Amounts are added only after conversion, since minor units of different currencies have
        // no common scale.
        usd = money::add_amount(usd, sales::orders::in_usd(sum, sales::settings::units_per_dollar(currency)), "total");
    }
    return money::minor_json(usd);
}

}  // namespace

// Works in two steps: every count and per-currency sum is read in one session, then the sums are
// converted and put into the answer after the session has ended.
Response dashboard(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::string day = format_date(today());
    // Both ends of the range are included below, so it covers eight dates: on the 10th it runs
    // from the 10th to the 17th.
    const std::string week = format_date(add_days(today(), 7));
    const Date t = today();
    // Built in timestamp form for the comparison with won_at: on 2025-03-18 it is
    // "2025-03-01T00:00:00.000Z", the start of the month in UTC.
    const std::string month_start = format_date({t.year, t.month, 1}) + "T00:00:00.000Z";
    // Keeps the per-currency rows beyond the session, so that the conversion can run later.
    struct Sums {
        data::Rows open, won, lease, overdue;
    };
    Json out;
    Sums sums;
    services.db.with_session([&](data::Session& s) {
        auto count = [&](const std::string& sql, std::vector<data::Value> params) {
            // A COUNT without GROUP BY returns one row even when nothing matches, so the result is
            // read without a check.
            return s.query_row(sql, params)->get<std::int64_t>(0);
        };
        // Units in a status other than these two are counted in totalUnits only, so the two
        // figures need not add up to it.
        out["properties"] = {
            {"total", count("SELECT COUNT(*) FROM re_properties WHERE business_id = ?", {business})},
            {"totalUnits", count("SELECT COUNT(*) FROM re_units WHERE business_id = ?", {business})},
            {"unitsByStatus",
             {{"Available", count("SELECT COUNT(*) FROM re_units WHERE business_id = ? AND status = 'Available'", {business})},
              {"Leased", count("SELECT COUNT(*) FROM re_units WHERE business_id = ? AND status = 'Leased'", {business})}}}};
        out["leads"] = {{"active", count("SELECT COUNT(*) FROM re_leads WHERE business_id = ? AND stage NOT IN "
                                         "('Converted', 'Lost')",
                                         {business})}};
        const std::int64_t open = count("SELECT COUNT(*) FROM re_deals WHERE business_id = ? AND status = 'Open'", {business});
        // move_deal clears won_at when a deal leaves the won stage, so a reopened deal drops out
        // of this month's figures.
        const std::int64_t won = count("SELECT COUNT(*) FROM re_deals WHERE business_id = ? AND status = 'Won' AND "
                                       "won_at >= ?",
                                       {business, month_start});
        sums.open = s.query("SELECT currency, SUM(value_minor) AS total FROM re_deals WHERE business_id = ? AND "
                            "status = 'Open' GROUP BY currency",
                            {business});
        sums.won = s.query("SELECT currency, SUM(value_minor) AS total FROM re_deals WHERE business_id = ? AND "
                           "status = 'Won' AND won_at >= ? GROUP BY currency",
                           {business, month_start});
        // This assignment replaces the whole "deals" object, so it has to run before valueUSD is
        // added to it below. The same holds for "leases" and "rent".
        out["deals"] = {{"open", {{"count", open}}}, {"wonThisMonth", {{"count", won}}}};
        const std::int64_t active = count("SELECT COUNT(*) FROM re_leases WHERE business_id = ? AND status = 'Active'", {business});
        // The rent is divided per lease, before the sum. With whole-number amounts the remainder
        // is dropped: a quarterly 1000 counts as 333 a month.
        sums.lease = s.query("SELECT currency, SUM(CASE billing_cycle WHEN 'Quarterly' THEN rent_minor / 3 WHEN "
                             "'Annually' THEN rent_minor / 12 ELSE rent_minor END) AS total FROM re_leases WHERE "
                             "business_id = ? AND status = 'Active' GROUP BY currency",
                             {business});
        out["leases"] = {{"active", {{"count", active}}}};
        // An invoice due today counts as due soon and not as overdue, because the overdue test is
        // strictly before today. No invoice falls into both.
        const std::int64_t soon = count("SELECT COUNT(*) FROM re_rent_invoices WHERE business_id = ? AND status = "
                                        "'Pending' AND due_date >= ? AND due_date <= ?",
                                        {business, day, week});
        // A pending invoice past its due date counts as overdue even while its status still says
        // Pending.
        const std::int64_t overdue = count("SELECT COUNT(*) FROM re_rent_invoices WHERE business_id = ? AND (status = "
                                           "'Overdue' OR (status = 'Pending' AND due_date < ?))",
                                           {business, day});
        // The condition must stay the same as in the count above, or the number and the amount
        // would describe different invoices. Only the unpaid part is summed: 100000 with 40000
        // paid adds 60000.
        sums.overdue = s.query("SELECT currency, SUM(amount_minor - paid_minor) AS total FROM re_rent_invoices WHERE "
                               "business_id = ? AND (status = 'Overdue' OR (status = 'Pending' AND due_date < ?)) GROUP "
                               "BY currency",
                               {business, day});
        out["rent"] = {{"dueSoonCount", soon}, {"overdue", {{"count", overdue}}}};
        // Urgent requests are a part of the open ones, not an addition to them.
        out["maintenance"] = {
            {"open", count("SELECT COUNT(*) FROM re_maintenance_requests WHERE business_id = ? AND status IN ('Open', "
                           "'In Progress')",
                           {business})},
            {"urgent", count("SELECT COUNT(*) FROM re_maintenance_requests WHERE business_id = ? AND status IN ('Open', "
                             "'In Progress') AND priority = 'Urgent'",
                             {business})}};
        out["viewings"] = {{"upcoming", count("SELECT COUNT(*) FROM re_viewings WHERE business_id = ? AND status = "
                                              "'Scheduled' AND scheduled_date >= ? AND scheduled_date <= ?",
                                              {business, day, week})}};
        // The results leave through `out` and `sums`; the returned value is not used.
        return 0;
    });
    // The rates may be fetched from their source: outside the session.
    out["deals"]["open"]["valueUSD"] = usd_of(sums.open);
    out["deals"]["wonThisMonth"]["valueUSD"] = usd_of(sums.won);
    out["leases"]["active"]["monthlyValueUSD"] = usd_of(sums.lease);
    out["rent"]["overdue"]["amountUSD"] = usd_of(sums.overdue);
    return app::ok(out);
}

}  // namespace talvora::industries::real_estate
