// Advanced analytics: revenue (collected less refunds), orders, new
// customers and units sold over a week, month or year with their change
// against the window before; revenue by day (week, month) or by month
// (year); the products that sold most and sales by category.
#include <algorithm>
#include <chrono>
#include <map>

#include "core/app/envelope.hpp"
#include "core/app/route.hpp"
#include "core/data/timestamp.hpp"
#include "finance/reports/handlers.hpp"

namespace talvora::finance::reports {

namespace {

struct Headline {
    Minor revenue = 0;
    std::int64_t orders = 0, customers = 0, units = 0;
};

Headline headline(data::Session& s, const AuthContext& ctx, const std::string& since, const std::string& until) {
    Headline h;
    std::vector<data::Value> p;
    const std::string scope = branch_scope("o", ctx, p);
    p.emplace_back(since);
    p.emplace_back(until);
    const auto sales = s.query_row("SELECT COUNT(*) AS n, COALESCE(SUM(o.amount_paid_minor - o.refunded_minor), 0) AS revenue "
                                   "FROM orders o WHERE " + scope +
                                       " AND o.status <> 'Cancelled' AND o.placed_at >= ? AND o.placed_at < ?",
                                   p);
    h.orders = sales->get<std::int64_t>("n");
    h.revenue = sales->get<std::int64_t>("revenue");
    const auto units = s.query_row("SELECT COALESCE(SUM(i.quantity_milli), 0) AS units FROM order_items i JOIN orders o ON "
                                   "o.id = i.order_id WHERE " + scope +
                                       " AND o.status NOT IN ('Cancelled', 'Refunded') AND o.placed_at >= ? AND o.placed_at < ?",
                                   p);
    h.units = units->get<std::int64_t>("units");
    std::vector<data::Value> c;
    const std::string customers = branch_scope("c", ctx, c);
    c.emplace_back(since);
    c.emplace_back(until);
    h.customers = s.query_row("SELECT COUNT(*) AS n FROM customers c WHERE " + customers +
                                  " AND c.created_at >= ? AND c.created_at < ?",
                              c)
                      ->get<std::int64_t>("n");
    return h;
}

Json change(std::int64_t now, std::int64_t before) {
    const Json t = trend(now, before);
    return t.is_null() ? Json(now == 0 ? 0.0 : 100.0) : t;
}

}  // namespace

Response analytics_report(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const Window w = window_of(request, "month");
    const Json report = services.db.with_session([&](data::Session& s) {
        const Headline now = headline(s, ctx, w.since, w.until);
        const Headline before = headline(s, ctx, w.previous_since, w.since);
        std::vector<data::Value> p;
        const std::string scope = branch_scope("o", ctx, p);
        p.emplace_back(w.since);
        p.emplace_back(w.until);

        // Revenue buckets: days of the window, or its months for a year.
        const bool monthly = w.days > 90 || w.code == "all";
        std::map<std::string, Minor> buckets;
        const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
        if (monthly) {
            const std::chrono::year_month_day ymd{today};
            for (int back = 11; back >= 0; --back) {
                const auto m = ymd.year() / ymd.month() - std::chrono::months{back};
                buckets[data::format_timestamp(std::chrono::sys_days{m / 1}).substr(0, 7)] = 0;
            }
        } else {
            for (int back = w.days - 1; back >= 0; --back)
                buckets[data::format_timestamp(today - std::chrono::days{back}).substr(0, 10)] = 0;
        }
        const std::string width = monthly ? "7" : "10";
        for (const auto& r : s.query("SELECT substr(o.placed_at, 1, " + width + ") AS bucket, "
                                     "SUM(o.amount_paid_minor - o.refunded_minor) AS kept FROM orders o WHERE " + scope +
                                         " AND o.status <> 'Cancelled' AND o.placed_at >= ? AND o.placed_at < ? "
                                         "GROUP BY substr(o.placed_at, 1, " + width + ")",
                                     p)) {
            const auto it = buckets.find(r.get<std::string>("bucket"));
            if (it != buckets.end()) add_to(it->second, r.get<std::int64_t>("kept"), "revenueByMonth");
        }
        static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        Json by_period = Json::array();
        for (const auto& [key, value] : buckets) {
            const std::string label = monthly ? kMonths[std::stoi(key.substr(5, 2)) - 1] : key.substr(5);
            by_period.push_back({{"label", label}, {"value", money::minor_json(value)}});
        }

        Json top = Json::array();
        for (const auto& r : s.query("SELECT MAX(i.product_name) AS name, SUM(i.quantity_milli) AS units, "
                                     "SUM(i.line_total_minor) AS revenue FROM order_items i JOIN orders o ON o.id = i.order_id "
                                     "WHERE " + scope + " AND o.status NOT IN ('Cancelled', 'Refunded') AND o.placed_at >= ? "
                                     "AND o.placed_at < ? GROUP BY COALESCE(i.product_id, 0), i.product_name "
                                     "ORDER BY 2 DESC, 3 DESC LIMIT 8",
                                     p))
            top.push_back({{"name", r.get<std::string>("name")},
                           {"sold", money::milli_json(r.get<std::int64_t>("units"))},
                           {"revenue", money::minor_json(r.get<std::int64_t>("revenue"))}});
        Json categories = Json::array();
        for (const auto& r : s.query("SELECT COALESCE(c.name, p.category, 'Uncategorised') AS name, SUM(i.line_total_minor) AS total "
                                     "FROM order_items i JOIN orders o ON o.id = i.order_id "
                                     "LEFT JOIN products p ON p.id = i.product_id LEFT JOIN categories c ON c.id = p.category_id "
                                     "WHERE " + scope + " AND o.status NOT IN ('Cancelled', 'Refunded') AND o.placed_at >= ? "
                                     "AND o.placed_at < ? GROUP BY COALESCE(c.name, p.category, 'Uncategorised') "
                                     "ORDER BY 2 DESC LIMIT 6",
                                     p))
            categories.push_back({{"name", r.get<std::string>("name")}, {"total", money::minor_json(r.get<std::int64_t>("total"))}});

        return Json{{"period", w.code},
                    {"revenue", money::minor_json(now.revenue)},
                    {"orders", now.orders},
                    {"newCustomers", now.customers},
                    {"productsSold", money::milli_json(now.units)},
                    {"revenueChange", change(now.revenue, before.revenue)},
                    {"ordersChange", change(now.orders, before.orders)},
                    {"customersChange", change(now.customers, before.customers)},
                    {"productsChange", change(now.units, before.units)},
                    {"revenueByMonth", by_period},
                    {"topProducts", top},
                    {"salesByCategory", categories}};
    });
    return app::ok(report);
}

}  // namespace talvora::finance::reports
