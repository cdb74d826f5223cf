// The stock report (value at cost and at price, low and out of stock) over
// the active branch's products, and one product's sales over a period:
// units, revenue, cost of goods sold at the cost of each sale, by day, and
// its latest sale lines. Refunded and cancelled sales sold nothing.
#include <algorithm>
#include <chrono>
#include <map>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/route.hpp"
#include "core/app/records.hpp"
#include "core/data/timestamp.hpp"
#include "finance/reports/handlers.hpp"

namespace talvora::finance::reports {

namespace {

// Answers two requests: the state of the stock now, and the sales history of one product. The
// stock report makes a single pass over the scoped products, adding up values and counts while it
// builds the rows. The product report first finds the product within the caller's scope, then adds
// up its sales span by span and finally looks up its latest lines. Quantities stay in thousandths
// and money in cents until the JSON is written, and the money totals go through add_to, which
// checks for overflow. Values are bound in the order their placeholders appear in the SQL.
constexpr std::string_view kProductColumns =
    "p.id, p.name, p.sku, p.price_minor, p.cost_minor, p.stock_milli, p.low_stock_threshold, "
    "COALESCE(c.name, p.category) AS category_name";

// A product at or below its threshold (a threshold of 0 never alerts).
bool low(std::int64_t stock_milli, std::int64_t threshold) { return threshold > 0 && stock_milli <= threshold * 1000; }

}  // namespace

// Reads the products once, so the totals, the counts and both lists describe the same rows. A
// product without a category row stays in through the LEFT JOIN and shows its own category text
// instead.
Response inventory_report(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const Json report = services.db.with_session([&](data::Session& s) {
        std::vector<data::Value> p;
        const std::string scope = branch_scope("p", ctx, p);
        Json products = Json::array(), alerts = Json::array();
        Minor at_cost = 0, at_price = 0;
        std::int64_t count = 0, low_count = 0, out_count = 0;
        for (const auto& r : s.query("SELECT " + std::string(kProductColumns) +
                                         " FROM products p LEFT JOIN categories c ON c.id = p.category_id WHERE " + scope +
                                         " ORDER BY lower(p.name), p.id",
                                     p)) {
            const std::int64_t stock = r.get<std::int64_t>("stock_milli");
            // The threshold is in whole units and the stock in thousandths: at a threshold of 5, a
            // stock of 5000 is low and 5001 is not.
            const std::int64_t threshold = r.get<std::int64_t>("low_stock_threshold");
            const Minor cost = r.get<std::int64_t>("cost_minor"), price = r.get<std::int64_t>("price_minor");
            ++count;
            // Stock below zero (oversold) is worth nothing, not a negative value.
            const std::int64_t counted = std::max<std::int64_t>(0, stock);
            add_to(at_cost, money::line_amount(cost, counted), "totalStockValue");
            add_to(at_price, money::line_amount(price, counted), "totalRetailValue");
            // The two counts exclude each other: a product at or below zero is out of stock and
            // not also low. The alert list below asks only low(), so a product with stock 0 and
            // threshold 5 adds to outOfStockCount and still appears in lowStockItems.
            if (stock <= 0) ++out_count;
            else if (low(stock, threshold)) ++low_count;
            // "stock" shows the real figure, negative when oversold, while "stockValue" uses the
            // amount floored at zero.
            Json item{{"id", app::id_json(r.get<std::int64_t>("id"))},
                      {"name", r.get<std::string>("name")},
                      {"sku", app::text_or_null(r, "sku")},
                      {"stock", money::milli_json(stock)},
                      {"price", money::minor_json(price)},
                      {"cost", money::minor_json(cost)},
                      {"stockValue", money::minor_json(money::line_amount(cost, counted))},
                      {"lowStockThreshold", threshold},
                      {"category", app::text_or_null(r, "category_name")}};
            if (low(stock, threshold))
                alerts.push_back({{"id", item["id"]}, {"name", item["name"]}, {"sku", item["sku"]}, {"stock", item["stock"]},
                                  {"lowStockThreshold", threshold}});
            // The move empties item, so the alert above has to copy its fields first.
            products.push_back(std::move(item));
        }
        return Json{{"totalProducts", count},
                    {"totalStockValue", money::minor_json(at_cost)},
                    {"totalRetailValue", money::minor_json(at_price)},
                    {"lowStockCount", low_count},
                    {"outOfStockCount", out_count},
                    {"products", products},
                    {"lowStockItems", alerts}};
    });
    return app::ok(report);
}

// Checks the id and the period before opening a session, so bad input costs no query. Inside it,
// the product lookup guards the rest: the sales queries run only once the product is known to be
// in the caller's scope.
Response product_report(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const auto id_text = request.query_param("productId");
    if (!id_text || id_text->empty()) throw BadRequest("productId", "productId is required");
    const std::int64_t product_id = app::id_of(Json(*id_text), "productId");
    const Window w = window_of(request);
    const Json report = services.db.with_session([&](data::Session& s) {
        std::vector<data::Value> p;
        const std::string scope = branch_scope("p", ctx, p);
        // Bound after the scope's values because p.id = ? closes the WHERE clause; the sales
        // queries below name the product first and bind it first.
        p.emplace_back(product_id);
        const auto product = s.query_row("SELECT " + std::string(kProductColumns) +
                                             " FROM products p LEFT JOIN categories c ON c.id = p.category_id WHERE " + scope +
                                             " AND p.id = ?",
                                         p);
        // A product of another business or outside the branch scope gets the same answer as one
        // that does not exist.
        if (!product) throw NotFound("Product not found");

        // Totals and sales by day: whole days from the per-day line
        // summaries, parts of days from the rows. Cost of goods is each
        // line's cost at sale times its quantity, rounded once, as the
        // profit report does.
        std::int64_t units = 0;
        // cost_milli is in thousandths of a cent, being cents times thousandths of a unit.
        Minor revenue = 0, cost_milli = 0;
        std::map<std::string, std::pair<Minor, std::int64_t>> by_day;
        for (const Span& span : spans_of(w.since, w.until)) {
            std::vector<data::Value> q{product_id};
            // The scope call appends business and branch to q, so it must come after the product
            // id and before the bounds.
            const std::string scope = span.summary ? summary_scope("d", ctx, q) : branch_scope("o", ctx, q);
            q.emplace_back(span.since);
            q.emplace_back(span.until);
            // Both queries return day, units, revenue and cost under the same names, so one loop
            // reads either. The row query drops cancelled and refunded sales itself; the summary
            // query has no such filter and relies on product_daily already leaving them out.
            const std::string sql =
                span.summary
                    ? "SELECT d.day, SUM(d.units_milli) AS units, SUM(d.revenue_minor) AS revenue, SUM(d.cost_minor_milli) AS cost "
                      "FROM product_daily d WHERE d.product_id = ? AND " + scope +
                          " AND d.day >= ? AND d.day < ? GROUP BY d.day"
                    : "SELECT substr(o.placed_at, 1, 10) AS day, SUM(i.quantity_milli) AS units, SUM(i.line_total_minor) AS revenue, "
                      "SUM(COALESCE(i.unit_cost_minor, 0) * i.quantity_milli) AS cost FROM order_items i "
                      "JOIN orders o ON o.id = i.order_id WHERE i.product_id = ? AND " + scope +
                          " AND o.status NOT IN ('Cancelled', 'Refunded') AND o.placed_at >= ? AND o.placed_at < ? "
                          "GROUP BY substr(o.placed_at, 1, 10)";
            for (const auto& r : s.query(sql, q)) {
                const std::int64_t qty = r.get<std::int64_t>("units");
                const Minor line = r.get<std::int64_t>("revenue");
                // A summary day can net to zero in all three figures. Skipping it before by_day is
                // touched keeps an empty day out of salesByDay, since operator[] would create the
                // entry.
                if (qty == 0 && line == 0 && r.get<std::int64_t>("cost") == 0) continue;
                units += qty;
                add_to(revenue, line, "totalRevenue");
                add_to(cost_milli, r.get<std::int64_t>("cost"), "totalCOGS");
                auto& day = by_day[r.get<std::string>("day")];
                add_to(day.first, line, "salesByDay");
                day.second += qty;
            }
        }
        // Rounding waits until all spans are in, because rounding by line would drift: two lines
        // of 1500 thousandths at 333 cents make 999000, so 999 cents, where 499.5 rounded up twice
        // would give 1000.
        const Minor cogs = money::mul_div_round(cost_milli, 1, 1000);

        // The newest ten lines lie within the newest ten days the product
        // sold on (each such day has a line): the summaries name those days,
        // so only their orders are read, and none when it sold nothing.
        Json recent = Json::array();
        std::vector<data::Value> d{product_id};
        const std::string days_scope = "d.product_id = ? AND " + summary_scope("d", ctx, d);
        d.emplace_back(w.since.substr(0, 10));
        // The last day is included here, unlike in the spans, because the window usually ends
        // partway through it.
        d.emplace_back(w.until.substr(0, 10));
        std::optional<std::string> oldest;
        // Days come newest first and each pass overwrites oldest, so it ends on the earliest of at
        // most ten.
        for (const auto& r : s.query("SELECT DISTINCT d.day FROM product_daily d WHERE " + days_scope +
                                         " AND d.day >= ? AND d.day <= ? AND d.units_milli <> 0 ORDER BY d.day DESC LIMIT 10",
                                     d))
            oldest = r.get<std::string>("day");
        if (oldest) {
            std::vector<data::Value> q{product_id};
            const std::string orders = branch_scope("o", ctx, q);
            // The oldest day may be the one the window starts in. If since is 2024-03-01T10:00 and
            // that day is 03-01, the later value, since, wins and the morning's sales stay out;
            // for 03-05 its midnight wins.
            q.emplace_back(std::max(*oldest + "T00:00:00.000Z", w.since));
            q.emplace_back(w.until);
            for (const auto& r : s.query(
                     "SELECT o.order_number, COALESCE(c.name, 'Walk-in Customer') AS customer, i.quantity_milli, i.unit_price_minor, "
                     "o.placed_at FROM order_items i JOIN orders o ON o.id = i.order_id LEFT JOIN customers c ON c.id = o.customer_id "
                     "WHERE i.product_id = ? AND " + orders +
                         " AND o.status NOT IN ('Cancelled', 'Refunded') AND o.placed_at >= ? AND o.placed_at < ? "
                         "ORDER BY o.placed_at DESC, i.id DESC LIMIT 10",
                     q))
                recent.push_back({{"orderNumber", r.get<std::string>("order_number")},
                                  {"customerName", r.get<std::string>("customer")},
                                  {"quantity", money::milli_json(r.get<std::int64_t>("quantity_milli"))},
                                  {"unitPrice", money::minor_json(r.get<std::int64_t>("unit_price_minor"))},
                                  {"date", r.get<std::string>("placed_at")}});
        }
        Json days = Json::array();
        // The map is keyed by ISO day, so the days come out oldest first, and days without sales
        // are absent.
        for (const auto& [day, figures] : by_day)
            days.push_back({{"date", day}, {"revenue", money::minor_json(figures.first)}, {"unitsSold", money::milli_json(figures.second)}});
        // Stock, price and cost under "product" are today's values, while the summary uses the
        // cost stored with each sale, so the two need not agree. With no revenue the margin is 0.
        return Json{{"product",
                     {{"id", app::id_json(product_id)},
                      {"name", product->get<std::string>("name")},
                      {"sku", app::text_or_null(*product, "sku")},
                      {"stock", money::milli_json(product->get<std::int64_t>("stock_milli"))},
                      {"price", money::minor_json(product->get<std::int64_t>("price_minor"))},
                      {"cost", money::minor_json(product->get<std::int64_t>("cost_minor"))},
                      {"category", app::text_or_null(*product, "category_name")}}},
                    {"summary",
                     {{"totalUnitsSold", money::milli_json(units)},
                      {"totalRevenue", money::minor_json(revenue)},
                      {"totalCOGS", money::minor_json(cogs)},
                      {"grossProfit", money::minor_json(revenue - cogs)},
                      {"margin", percent(revenue - cogs, revenue)}}},
                    {"period", w.label},
                    {"salesByDay", days},
                    {"recentSales", recent}};
    });
    return app::ok(report);
}

}  // namespace talvora::finance::reports
