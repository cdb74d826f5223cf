// Profit and loss: gross revenue is the money the period's sales actually
// collected less what was refunded (a refunded part-paid sale keeps
// nothing); taxes are each sale's taxes (added and contained) in the share
// of its total that was kept; net revenue leaves the taxes out; the cost of
// goods sold is the cost at sale of the lines of sales that were not
// refunded. Project income and expenses are the business's project records
// of the period, in US dollars.
#include <algorithm>
#include <cmath>
#include <map>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/route.hpp"
#include "core/app/records.hpp"
#include "finance/reports/handlers.hpp"

namespace talvora::finance::reports {

namespace {

struct Product {
    std::string name;
    std::int64_t units = 0;
    Minor revenue = 0, cogs = 0;
};

struct Pnl {
    Minor gross = 0, taxes = 0, cogs = 0;
    std::map<std::string, Minor> by_day;
    std::map<std::int64_t, Product> products;
    Minor net() const { return gross - taxes; }
    Minor profit() const { return net() - cogs; }
};

Pnl load(data::Session& s, const AuthContext& ctx, const std::string& since, const std::string& until, bool products) {
    Pnl pnl;
    // Per sale: kept = paid less refunded (never below 0, at most the
    // total); its tax share = round(tax × kept / total), half up, summed by
    // day. PostgreSQL takes the product in numeric, SQLite in integers. The
    // per-day summaries hold the same sums of whole days.
    const std::string kept = "(CASE WHEN o.amount_paid_minor - o.refunded_minor < 0 THEN 0 "
                             "WHEN o.amount_paid_minor - o.refunded_minor > o.total_minor THEN o.total_minor "
                             "ELSE o.amount_paid_minor - o.refunded_minor END)";
    const std::string tax = "(o.tax_minor + o.included_tax_minor)";
    const std::string share =
        s.dialect() == data::Dialect::postgres
            ? "CASE WHEN o.total_minor > 0 THEN FLOOR((CAST(" + tax + " AS NUMERIC) * " + kept +
                  " * 2 + o.total_minor) / (2 * o.total_minor)) ELSE 0 END"
            : "CASE WHEN o.total_minor > 0 THEN (" + tax + " * " + kept + " * 2 + o.total_minor) / (2 * o.total_minor) ELSE 0 END";
    // Cost at sale in thousandths of a cent, per product; rounded once per
    // product when every span is in.
    std::map<std::int64_t, Minor> costs;
    for (const Span& span : spans_of(since, until)) {
        std::vector<data::Value> p;
        const std::string scope = span.summary ? summary_scope("d", ctx, p) : branch_scope("o", ctx, p);
        p.emplace_back(span.since);
        p.emplace_back(span.until);
        const std::string days =
            span.summary ? "SELECT d.day, SUM(d.kept_minor) AS kept, SUM(d.tax_share_minor) AS tax FROM sales_daily d WHERE " +
                               scope + " AND d.status <> 'Cancelled' AND d.day >= ? AND d.day < ? GROUP BY d.day "
                                       "HAVING SUM(d.orders) <> 0"
                         : "SELECT substr(o.placed_at, 1, 10) AS day, SUM(" + kept + ") AS kept, SUM(" + share +
                               ") AS tax FROM orders o WHERE " + scope +
                               " AND o.status <> 'Cancelled' AND o.placed_at >= ? AND o.placed_at < ? "
                               "GROUP BY substr(o.placed_at, 1, 10)";
        for (const auto& r : s.query(days, p)) {
            add_to(pnl.gross, r.get<std::int64_t>("kept"), "grossRevenue");
            add_to(pnl.taxes, r.get<std::int64_t>("tax"), "totalTaxes");
            add_to(pnl.by_day[r.get<std::string>("day")], r.get<std::int64_t>("kept"), "revenueByDay");
        }
        const std::string lines =
            span.summary ? "SELECT NULLIF(d.product_id, 0) AS product_id, MAX(d.product_name) AS name, SUM(d.units_milli) AS units, "
                           "SUM(d.revenue_minor) AS revenue, SUM(d.cost_minor_milli) AS cost FROM product_daily d WHERE " +
                               scope + " AND d.day >= ? AND d.day < ? GROUP BY d.product_id "
                                       "HAVING SUM(d.units_milli) <> 0 OR SUM(d.revenue_minor) <> 0 OR SUM(d.cost_minor_milli) <> 0"
                         : "SELECT i.product_id, MAX(i.product_name) AS name, SUM(i.quantity_milli) AS units, "
                           "SUM(i.line_total_minor) AS revenue, SUM(COALESCE(i.unit_cost_minor, 0) * i.quantity_milli) AS cost "
                           "FROM order_items i JOIN orders o ON o.id = i.order_id WHERE " + scope +
                               " AND o.status NOT IN ('Cancelled', 'Refunded') AND o.placed_at >= ? AND o.placed_at < ? "
                               "GROUP BY i.product_id";
        for (const auto& r : s.query(lines, p)) {
            const std::int64_t id = r.get_opt<std::int64_t>("product_id").value_or(0);
            add_to(costs[id], r.get<std::int64_t>("cost"), "totalCOGS");
            if (!products) continue;
            auto& item = pnl.products[id];
            const std::string name = r.get<std::string>("name");
            item.name = id ? std::max(item.name, name) : "Other items";
            item.units += r.get<std::int64_t>("units");
            add_to(item.revenue, r.get<std::int64_t>("revenue"), "revenue");
        }
    }
    for (const auto& [id, cost] : costs) {
        // Thousandths of a cent to cents, rounded once per product.
        const Minor cogs = money::mul_div_round(cost, 1, 1000);
        add_to(pnl.cogs, cogs, "totalCOGS");
        if (products) add_to(pnl.products[id].cogs, cogs, "cogs");
    }
    return pnl;
}

}  // namespace

Response finance_report(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const Window w = window_of(request);
    const bool pos = pos_access(ctx);
    if (!pos && !holds(ctx, {"manage_projects"}))
        throw Forbidden("Profit and loss needs access to the point of sale or to projects");
    const Json report = services.db.with_session([&](data::Session& s) {
        const ProjectFlows projects = project_flows(s, ctx.business_id, w);
        Json out{{"period", w.label},
                 {"projectIncomeUSD", money::minor_json(projects.income)},
                 {"projectExpenseUSD", money::minor_json(projects.expense)}};
        if (!pos) return out;
        const Pnl now = load(s, ctx, w.since, w.until, true);
        const Pnl before = load(s, ctx, w.previous_since, w.since, false);
        Json days = Json::array();
        for (const auto& [day, revenue] : now.by_day) days.push_back({{"date", day}, {"revenue", money::minor_json(revenue)}});
        std::vector<std::pair<std::int64_t, Product>> ranked(now.products.begin(), now.products.end());
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
            return a.second.revenue - a.second.cogs > b.second.revenue - b.second.cogs;
        });
        Json products = Json::array();
        for (const auto& [id, item] : ranked)
            products.push_back({{"id", id ? app::id_json(id) : Json(nullptr)},
                                {"name", item.name},
                                {"unitsSold", money::milli_json(item.units)},
                                {"revenue", money::minor_json(item.revenue)},
                                {"cogs", money::minor_json(item.cogs)},
                                {"profit", money::minor_json(item.revenue - item.cogs)},
                                {"margin", percent(item.revenue - item.cogs, item.revenue)}});
        const double margin = percent(now.profit(), now.net());
        out.update({{"grossRevenue", money::minor_json(now.gross)},
                    {"totalRevenue", money::minor_json(now.gross)},
                    {"totalTaxes", money::minor_json(now.taxes)},
                    {"netRevenue", money::minor_json(now.net())},
                    {"totalCOGS", money::minor_json(now.cogs)},
                    {"grossProfit", money::minor_json(now.profit())},
                    {"profitMargin", margin},
                    {"profitTrend", trend(now.profit(), before.profit())},
                    {"marginTrend", before.net() == 0 ? Json(nullptr)
                                                      : Json(std::round((margin - percent(before.profit(), before.net())) * 10) / 10)},
                    {"revenueByDay", days},
                    {"topProductsByProfit", products}});
        return out;
    });
    return app::ok(report);
}

}  // namespace talvora::finance::reports
