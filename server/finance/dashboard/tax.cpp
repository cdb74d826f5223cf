// The tax summary over a period ("30d", "90d", "1y" for this calendar year,
// "all"): the taxes of the active branch's standing sales (added and
// contained, from each sale's tax groups) and of the client invoices written
// in it (by rate), in the business currency. Taxable revenue is what those
// sales and invoices came to without their tax; the effective rate is the
// tax over it.
#include <algorithm>
#include <cmath>
#include <map>

#include "core/app/envelope.hpp"
#include "core/app/route.hpp"
#include "finance/dashboard/handlers.hpp"
#include "finance/projects/handlers.hpp"
#include "finance/reports/handlers.hpp"

namespace talvora::finance::dashboard {

using projects::add_usd;

namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A client invoice's tax by its rate (hundredths of a percent): "Invoice tax 16%".
std::string invoice_tax_name(money::Basis basis) {
    // A rate of zero or below is left out of the name, so such invoices share the plain "Invoice
    // tax" entry.
    if (basis <= 0) return "Invoice tax";
    std::string rate = std::to_string(basis / 100);
    // The fraction is written without trailing zeros: 1650 gives "16.5", 1605 gives "16.05" and
    // 1600 just "16". Invoices are grouped by this text, so equal rates have to give equal names.
    if (const auto cents = basis % 100) {
        rate += "." + std::to_string(cents / 10);
        if (cents % 10) rate += std::to_string(cents % 10);
    }
    return "Invoice tax " + rate + "%";
}

// One taxed sale or client invoice. Its amounts stay in its own currency until the totals below
// convert them.
struct Taxed {
    std::string month, currency;  // "YYYY-MM"; empty currency: the business's
    Minor tax = 0, base = 0;
    std::vector<std::pair<std::string, Minor>> groups;
};

}  // namespace

Response tax_summary(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    reports::Window window = reports::window_of(request, "30d");
    // The finance reports offer "1y" as "This Year": from 1 January.
    if (window.code == "1y") {
        window.label = "This Year";
        // Only the start moves; the end stays as window_of set it. The text has the form of the
        // stored timestamps because the queries compare the two directly.
        window.since = today().substr(0, 4) + "-01-01T00:00:00.000Z";
    }
    std::string home;
    std::vector<Taxed> taxed = services.db.with_session([&](data::Session& s) {
        home = business_currency(s, business);
        std::vector<Taxed> out;
        std::vector<data::Value> p;
        // The scope's condition stands first in the SQL and placeholders bind by position, so p
        // goes through branch_scope before the window's bounds are added.
        const std::string scope = reports::branch_scope("o", ctx, p);
        p.emplace_back(window.since);
        p.emplace_back(window.until);
        // The window includes its start and excludes its end. A sale without tax is not read at
        // all, so its revenue does not enter the base and does not lower the effective rate.
        for (const auto& r : s.query("SELECT o.tax_minor + o.included_tax_minor AS tax, o.total_minor, o.taxes_json, o.placed_at "
                                     "FROM orders o WHERE " + scope +
                                         " AND o.status NOT IN ('Cancelled', 'Refunded') AND o.placed_at >= ? AND o.placed_at < ? "
                                         "AND o.tax_minor + o.included_tax_minor > 0",
                                     p)) {
            Taxed t;
            t.month = r.get<std::string>("placed_at").substr(0, 7);
            t.tax = r.get<std::int64_t>("tax");
            // Both the added and the contained tax come off the total: 22.00 with 2.00 tax leaves
            // a base of 20.00.
            t.base = add_usd(r.get<std::int64_t>("total_minor"), -t.tax);
            // Parsing does not throw here. Malformed text gives a value that is not an array, so
            // the sale still counts in the totals and its month but adds nothing by name.
            const Json groups = Json::parse(r.get<std::string>("taxes_json"), nullptr, false);
            if (groups.is_array())
                for (const auto& g : groups) {
                    if (!g.is_object() || !g.contains("amount")) continue;
                    const Minor amount = money::minor_of(g["amount"], "amount");
                    if (amount != 0) t.groups.emplace_back(g.value("name", std::string("Tax")), amount);
                }
            out.push_back(std::move(t));
        }
        // Invoices are chosen by business alone, so the active branch does not narrow them.
        for (const auto& r : s.query("SELECT tax_basis, tax_minor, total_minor, currency, created_at FROM client_invoices WHERE business_id = ? "
                                     "AND tax_minor > 0 AND created_at >= ? AND created_at < ?",
                                     {business, window.since, window.until})) {
            Taxed t;
            t.month = r.get<std::string>("created_at").substr(0, 7);
            t.currency = r.get<std::string>("currency");
            t.tax = r.get<std::int64_t>("tax_minor");
            t.base = add_usd(r.get<std::int64_t>("total_minor"), -t.tax);
            t.groups.emplace_back(invoice_tax_name(r.get<std::int64_t>("tax_basis")), t.tax);
            out.push_back(std::move(t));
        }
        return out;
    });

    // The converter is built after the session because home is filled in there.
    Converter convert(home);
    Minor total = 0, base = 0;
    std::vector<std::pair<std::string, std::pair<std::int64_t, Minor>>> by_name;  // first appearance order
    std::map<std::string, Minor> by_month;
    for (const auto& t : taxed) {
        const Minor tax = convert.to_home(t.tax, t.currency);
        total = add_usd(total, tax);
        base = add_usd(base, convert.to_home(t.base, t.currency));
        by_month[t.month] = add_usd(by_month[t.month], tax);
        for (const auto& [name, amount] : t.groups) {
            // A linear search keeps the names in order of first appearance; sales were read first,
            // so their groups come before the invoice rates.
            auto it = std::find_if(by_name.begin(), by_name.end(), [&](const auto& e) { return e.first == name; });
            if (it == by_name.end()) it = by_name.insert(by_name.end(), {name, {0, 0}});
            // This counts tax groups, not documents: a sale with two groups of one name adds two.
            ++it->second.first;
            it->second.second = add_usd(it->second.second, convert.to_home(amount, t.currency));
        }
    }
    Json names = Json::array();
    for (const auto& [name, v] : by_name) names.push_back({{"name", name}, {"count", v.first}, {"total", money::minor_json(v.second)}});
    Json months = Json::array();
    // The "YYYY-MM" keys sort as text in calendar order, so the months come out oldest first.
    for (const auto& [key, amount] : by_month) {
        const int m = std::stoi(key.substr(5, 2));
        const std::string label = std::string(kMonths[(m + 11) % 12]) + " " + key.substr(0, 4);
        months.push_back({{"month", label}, {"key", key}, {"total", money::minor_json(amount)}});
    }
    // Scaling by 10,000 before rounding keeps two decimals of the percentage: 1850 over 13000
    // gives 1423.08, rounded to 1423, so 14.23. A base of zero or less gives 0 instead of a
    // division.
    const double rate = base > 0 ? std::round(static_cast<double>(total) * 10'000.0 / static_cast<double>(base)) / 100.0 : 0.0;
    return app::ok(Json{{"totalTaxCollected", money::minor_json(total)},
                        {"taxableRevenue", money::minor_json(base)},
                        {"effectiveRate", rate},
                        {"byTaxName", names},
                        {"byMonth", months},
                        {"period", window.code},
                        {"currency", home}});
}

}  // namespace talvora::finance::dashboard
