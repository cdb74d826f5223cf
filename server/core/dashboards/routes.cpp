// GET /admin/reports/summary?period=7d|30d|90d|1y|all.
#include <algorithm>
#include <chrono>
#include <mutex>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/dashboards/dashboards.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::dashboards {

namespace {

constexpr std::size_t kTopProducts = 5;

// Guards the list below, which registration writes and each report request copies.
std::mutex sources_mutex;
std::vector<ReportSource>& sources() {
    // Built on first use, so a source registered during static initialisation in another source
    // file finds a constructed list.
    static std::vector<ReportSource> list;
    return list;
}

// The start of the period, as the stored time stamps write it; "" for all time.
std::string period_start(const std::string& period) {
    using namespace std::chrono;
    int days = 0;
    // Anything but the five accepted words ends in BadRequest, including an empty text, so the
    // caller must put in the default first. A year is a flat 365 days.
    if (period == "7d") days = 7;
    else if (period == "30d") days = 30;
    else if (period == "90d") days = 90;
    else if (period == "1y") days = 365;
    else if (period == "all") return "";
    else throw BadRequest("period", "period must be one of 7d, 30d, 90d, 1y, all");
    // Whole days: the first day of the period starts at midnight UTC.
    const auto today = floor<std::chrono::days>(system_clock::now());
    // Today counts as one of the days, hence days - 1: on 10 March "7d" goes back 6 days to 4
    // March 00:00, which covers the 4th to the 10th.
    return data::format_timestamp(system_clock::time_point(today - std::chrono::days(days - 1)));
}

Response summary(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    // Business id 0 means the caller belongs to no business, and the route itself asks just for a
    // signed-in user, so this check has to stay here.
    if (ctx.business_id == 0) throw Forbidden("This report belongs to a business");
    const auto it = request.query.find("period");
    // A missing period and an empty one ("?period=") both mean "7d".
    const std::string since = period_start(it == request.query.end() || it->second.empty() ? "7d" : it->second);

    std::vector<ReportSource> report_sources;
    {
        // The list is copied under the lock and run after its release, so slow queries don't hold
        // up other requests and a source may itself take the lock.
        std::lock_guard lock(sources_mutex);
        report_sources = sources();
    }
    ReportSummary figures;
    services.db.with_session([&](data::Session& s) {
        // All sources share one session and one figures object, so each must add to what is there
        // and not overwrite it. An exception from one source ends the whole request with no
        // partial report.
        for (const auto& source : report_sources) source(s, ctx, since, figures);
    });

    Json by_day = Json::array();
    // The map is ordered by its "YYYY-MM-DD" keys, so the days come out oldest first. A day for
    // which no source made an entry is absent, not zero.
    for (const auto& [date, revenue] : figures.revenue_by_day)
        by_day.push_back({{"date", date}, {"revenue", money::minor_json(revenue)}});

    std::vector<std::pair<std::string, TopProduct>> top(figures.products.begin(), figures.products.end());
    // Highest revenue first, then highest quantity: of two products at 500, the one that sold 3
    // goes before the one that sold 2. Products equal in both have no fixed order, as std::sort is
    // not stable.
    std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) {
        if (a.second.revenue != b.second.revenue) return a.second.revenue > b.second.revenue;
        return a.second.quantity > b.second.quantity;
    });
    // Cutting must follow the sort, or the list would hold the first products by id.
    if (top.size() > kTopProducts) top.resize(kTopProducts);
    Json products = Json::array();
    for (const auto& [id, product] : top)
        products.push_back({{"id", id},
                            {"name", product.name},
                            {"qty", money::milli_json(product.quantity)},
                            {"revenue", money::minor_json(product.revenue)}});

    // totalRevenue carries the sales figure alone; ticket revenue is reported beside it and not
    // added in.
    return app::ok(Json{{"totalRevenue", money::minor_json(figures.sales_revenue)},
                        {"ticketRevenue", money::minor_json(figures.ticket_revenue)},
                        {"totalOrders", figures.orders},
                        {"revenueByDay", std::move(by_day)},
                        {"topProducts", std::move(products)}});
}

}  // namespace

void add_report_source(ReportSource source) {
    std::lock_guard lock(sources_mutex);
    sources().push_back(std::move(source));
}

std::vector<app::Route> routes() {
    return {{"GET", "/api/v1/admin/reports/summary", app::Access::signed_in(), summary}};
}

}  // namespace talvora::dashboards
