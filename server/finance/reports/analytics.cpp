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

// The four totals of one window, held as integers so that sums and comparisons stay exact.
struct Headline {
    // In minor units; it can drop below zero if refunds exceed what was paid.
    Minor revenue = 0;
    // Orders and customers are plain counts, but units are thousandths: 2.5 sold is held as 2500
    // until milli_json writes it.
    std::int64_t orders = 0, customers = 0, units = 0;
};

// Adds up the totals from since up to but not including until. spans_of splits the window into
// spans, each read either from the daily summary tables or from the live rows, and the results are
// summed, so a sale must fall in exactly one span to be counted once.
Headline headline(data::Session& s, const AuthContext& ctx, const std::string& since, const std::string& until) {
    Headline h;
    for (const Span& span : spans_of(since, until)) {
        std::vector<data::Value> p;
        // The scope helper gets the value list before the two dates are appended, because the
        // scope's text stands before the date placeholders in the SQL. The alias passed must match
        // the one each query gives its table.
        const std::string scope = span.summary ? summary_scope("d", ctx, p) : branch_scope("o", ctx, p);
        p.emplace_back(span.since);
        p.emplace_back(span.until);
        // An order paid 100.00 and refunded 30.00 adds 7000 minor units. An aggregate without
        // GROUP BY returns one row even when nothing matches, and COALESCE turns its null sum into
        // 0, so the row is read without a check.
        const auto sales = s.query_row(
            span.summary ? "SELECT COALESCE(SUM(d.orders), 0) AS n, COALESCE(SUM(d.revenue_minor), 0) AS revenue FROM sales_daily d "
                           "WHERE " + scope + " AND d.status <> 'Cancelled' AND d.day >= ? AND d.day < ?"
                         : "SELECT COUNT(*) AS n, COALESCE(SUM(o.amount_paid_minor - o.refunded_minor), 0) AS revenue "
                           "FROM orders o WHERE " + scope + " AND o.status <> 'Cancelled' AND o.placed_at >= ? AND o.placed_at < ?",
            p);
        h.orders += sales->get<std::int64_t>("n");
        add_to(h.revenue, sales->get<std::int64_t>("revenue"), "revenue");
        // The live filter is stricter than the one for orders: a refunded order still counts as an
        // order, but its units do not. The same value list serves both queries, since scope, alias
        // and dates are the same.
        const auto units = s.query_row(
            span.summary ? "SELECT COALESCE(SUM(d.units_milli), 0) AS units FROM product_daily d WHERE " + scope +
                               " AND d.day >= ? AND d.day < ?"
                         : "SELECT COALESCE(SUM(i.quantity_milli), 0) AS units FROM order_items i JOIN orders o ON "
                           "o.id = i.order_id WHERE " + scope +
                               " AND o.status NOT IN ('Cancelled', 'Refunded') AND o.placed_at >= ? AND o.placed_at < ?",
            p);
        h.units += units->get<std::int64_t>("units");
        std::vector<data::Value> c;
        // The live customers table has its own alias, so the scope is built again with a fresh
        // value list rather than reusing the one for orders.
        const std::string customers = span.summary ? summary_scope("d", ctx, c) : branch_scope("c", ctx, c);
        c.emplace_back(span.since);
        c.emplace_back(span.until);
        h.customers += s.query_row(span.summary ? "SELECT COALESCE(SUM(d.customers), 0) AS n FROM customers_daily d WHERE " +
                                                      customers + " AND d.day >= ? AND d.day < ?"
                                                : "SELECT COUNT(*) AS n FROM customers c WHERE " + customers +
                                                      " AND c.created_at >= ? AND c.created_at < ?",
                                   c)
                           ->get<std::int64_t>("n");
    }
    return h;
}

// Gives the change from before to now as a number in every case. Where trend has no answer and
// returns null, a zero now gives 0.0 and a now of 500 gives 100.0.
Json change(std::int64_t now, std::int64_t before) {
    const Json t = trend(now, before);
    return t.is_null() ? Json(now == 0 ? 0.0 : 100.0) : t;
}

}  // namespace

// Builds the whole report in one session: headline totals for two windows, then revenue buckets
// and sold lines gathered span by span, and last the rankings cut from those. The request must
// carry an auth context, as it is dereferenced at once.
Response analytics_report(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const Window w = window_of(request, "month");
    const Json report = services.db.with_session([&](data::Session& s) {
        const Headline now = headline(s, ctx, w.since, w.until);
        // The earlier window ends where the current one begins; as the end is exclusive, a sale at
        // exactly w.since belongs to the current window alone.
        const Headline before = headline(s, ctx, w.previous_since, w.since);
        // Revenue buckets: days of the window, or its months for a year.
        const bool monthly = w.days > 90 || w.code == "all";
        // Filled with zeros first, so a day or month without sales still shows. The keys are ISO
        // text such as 2026-07, which a map sorts into time order.
        std::map<std::string, Minor> buckets;
        // The system clock counts in UTC, so the day changes at UTC midnight.
        const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
        if (monthly) {
            const std::chrono::year_month_day ymd{today};
            // Twelve months ending with the current one: in July 2026 they run from 2025-08 to
            // 2026-07. Stepping back by year and month, not by full date, avoids days that a
            // shorter month lacks, such as the 31st.
            for (int back = 11; back >= 0; --back) {
                const auto m = ymd.year() / ymd.month() - std::chrono::months{back};
                buckets[data::format_timestamp(std::chrono::sys_days{m / 1}).substr(0, 7)] = 0;
            }
        } else {
            // Today is the last bucket, so a window of 7 days holds today and the six days before
            // it.
            for (int back = w.days - 1; back >= 0; --back)
                buckets[data::format_timestamp(today - std::chrono::days{back}).substr(0, 10)] = 0;
        }
        // Must equal the length of the bucket keys, 7 for 2026-07 and 10 for 2026-07-02, or the
        // SQL groups would match no bucket. It is joined into the SQL text, which is possible
        // because it is one of two constants.
        const std::string width = monthly ? "7" : "10";
        struct Sold {
            std::int64_t units = 0;
            Minor revenue = 0;
        };
        // Lines without a product share id 0 and are told apart by name alone. A product sold
        // under two names has two entries here, but both go to the same category later.
        std::map<std::pair<std::int64_t, std::string>, Sold> sold;  // product (0: none), line name
        std::map<std::string, Minor> by_category;
        for (const Span& span : spans_of(w.since, w.until)) {
            std::vector<data::Value> p;
            const std::string scope = span.summary ? summary_scope("d", ctx, p) : branch_scope("o", ctx, p);
            p.emplace_back(span.since);
            p.emplace_back(span.until);
            // Uses the same amounts and status filters as the headline revenue, so the buckets and
            // the headline count the same sales.
            const std::string sales =
                span.summary ? "SELECT substr(d.day, 1, " + width + ") AS bucket, SUM(d.revenue_minor) AS kept FROM sales_daily d "
                                   "WHERE " + scope + " AND d.status <> 'Cancelled' AND d.day >= ? AND d.day < ? "
                                   "GROUP BY substr(d.day, 1, " + width + ")"
                             : "SELECT substr(o.placed_at, 1, " + width + ") AS bucket, "
                               "SUM(o.amount_paid_minor - o.refunded_minor) AS kept FROM orders o WHERE " + scope +
                                   " AND o.status <> 'Cancelled' AND o.placed_at >= ? AND o.placed_at < ? "
                                   "GROUP BY substr(o.placed_at, 1, " + width + ")";
            for (const auto& r : s.query(sales, p)) {
                // A sale whose day or month has no bucket, such as one older than the twelve
                // months, is left out of the series though the headline may count it.
                const auto it = buckets.find(r.get<std::string>("bucket"));
                if (it != buckets.end()) add_to(it->second, r.get<std::int64_t>("kept"), "revenueByMonth");
            }
            // The lines that count as sold: the summary rows, or the lines
            // of sales neither cancelled nor refunded.
            const std::string lines =
                span.summary ? "SELECT d.product_id, d.product_name, d.units_milli AS units, d.revenue_minor AS revenue "
                               "FROM product_daily d WHERE " + scope + " AND d.day >= ? AND d.day < ?"
                             : "SELECT COALESCE(i.product_id, 0) AS product_id, i.product_name, i.quantity_milli AS units, "
                               "i.line_total_minor AS revenue FROM order_items i JOIN orders o ON o.id = i.order_id WHERE " +
                                   scope + " AND o.status NOT IN ('Cancelled', 'Refunded') AND o.placed_at >= ? AND o.placed_at < ?";
            // Both inner queries give the same column names, so one outer query can group either.
            // A group is dropped only if units and revenue both come to zero; one with no units
            // but some revenue stays.
            for (const auto& r : s.query("SELECT l.product_id, l.product_name, SUM(l.units) AS units, SUM(l.revenue) AS revenue "
                                         "FROM (" + lines + ") l GROUP BY l.product_id, l.product_name "
                                         "HAVING SUM(l.units) <> 0 OR SUM(l.revenue) <> 0",
                                         p)) {
                // A product found in more than one span is merged here: 2000 units from a summary
                // and 500 from live rows make 2500.
                auto& item = sold[{r.get<std::int64_t>("product_id"), r.get<std::string>("product_name")}];
                item.units += r.get<std::int64_t>("units");
                add_to(item.revenue, r.get<std::int64_t>("revenue"), "topProducts");
            }
        }
        // Sales by category from the products sold, each product's category
        // looked up once.
        std::map<std::int64_t, std::string> category_of;
        // The name comes from the linked category, then from the product's own category text, then
        // the fixed word. COALESCE passes over nulls only, so an empty text would be kept as the
        // name.
        for (const auto& r : s.query("SELECT p.id, COALESCE(c.name, p.category, 'Uncategorised') AS name FROM products p "
                                     "LEFT JOIN categories c ON c.id = p.category_id WHERE p.business_id = ?",
                                     {ctx.business_id}))
            category_of[r.get<std::int64_t>("id")] = r.get<std::string>("name");
        // Id 0 and products no longer in the table fall under Uncategorised. The sums are line
        // totals, not money collected, so they need not add up to the headline revenue.
        for (const auto& [key, item] : sold) {
            const auto it = category_of.find(key.first);
            add_to(by_category[it == category_of.end() ? "Uncategorised" : it->second], item.revenue, "salesByCategory");
        }
        static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        Json by_period = Json::array();
        for (const auto& [key, value] : buckets) {
            // For months, 2026-07 gives "07", then index 6, which is Jul; for days, 2026-07-02 is
            // cut to 07-02. Dropping the year is unambiguous, as twelve months in a row never
            // repeat a name.
            const std::string label = monthly ? kMonths[std::stoi(key.substr(5, 2)) - 1] : key.substr(5);
            by_period.push_back({{"label", label}, {"value", money::minor_json(value)}});
        }

        // A map cannot be reordered by its values, so the entries are copied out for ranking.
        std::vector<std::pair<std::pair<std::int64_t, std::string>, Sold>> ranked(sold.begin(), sold.end());
        // Most units first, then higher revenue. Full ties keep the map's order, by product id and
        // then name, so equal data ranks the same each time.
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
            return a.second.units != b.second.units ? a.second.units > b.second.units : a.second.revenue > b.second.revenue;
        });
        Json top = Json::array();
        for (std::size_t i = 0; i < ranked.size() && i < 8; ++i)
            top.push_back({{"name", ranked[i].first.second},
                           {"sold", money::milli_json(ranked[i].second.units)},
                           {"revenue", money::minor_json(ranked[i].second.revenue)}});
        std::vector<std::pair<std::string, Minor>> cats(by_category.begin(), by_category.end());
        // Equal totals stay in name order, as they came from the map.
        std::stable_sort(cats.begin(), cats.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        Json categories = Json::array();
        // Categories past the sixth are left out, not gathered into a remainder.
        for (std::size_t i = 0; i < cats.size() && i < 6; ++i)
            categories.push_back({{"name", cats[i].first}, {"total", money::minor_json(cats[i].second)}});

        // The key revenueByMonth also carries the daily buckets of shorter windows; the labels
        // tell which kind it holds.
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
