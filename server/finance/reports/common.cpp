// Periods, scopes, access and percentages of the report desk.
#include <chrono>
#include <cmath>

#include "core/api/errors.hpp"
#include "core/app/route.hpp"
#include "core/data/timestamp.hpp"
#include "finance/reports/handlers.hpp"

namespace talvora::finance::reports {

// Turns a request and its caller into the parts the report queries are built from. window_of fixes
// the bounds of the period, spans_of cuts them into whole days and remainders, and each span then
// takes its WHERE clause from summary_scope or branch_scope. Both scope functions push their
// values while writing the placeholders, so a caller must bind everything else in the order of its
// SQL text. trend and percent turn the summed figures into ratios and settle a zero base before
// dividing.
Window window_of(const Request& request, const std::string& fallback) {
    const std::string code = request.query_param("period").value_or(fallback);
    struct Known {
        const char* code;
        const char* label;
        int days;
    };
    static const Known known[] = {{"7d", "Last 7 Days", 7},    {"30d", "Last 30 Days", 30}, {"90d", "Last 90 Days", 90},
                                  {"1y", "Last Year", 365},    {"week", "Last 7 Days", 7},  {"month", "Last 30 Days", 30},
                                  {"year", "Last Year", 365}};
    // Here previous_since equals since, so the window before is empty and a trend against it comes
    // out null.
    if (code == "all") {
        const std::string start = "1970-01-01T00:00:00.000Z";
        return {"all", "All Time", 0, start,
                data::format_timestamp(std::chrono::system_clock::now() + std::chrono::seconds{1}), start};
    }
    for (const auto& k : known) {
        if (code != k.code) continue;
        // One clock reading serves all three bounds, so the two windows meet without a gap. until
        // is exclusive and lies a second ahead, so that a sale stamped right now still counts.
        const auto now = std::chrono::system_clock::now();
        const auto span = std::chrono::days{k.days};
        return {k.code, k.label, k.days, data::format_timestamp(now - span), data::format_timestamp(now + std::chrono::seconds{1}),
                data::format_timestamp(now - 2 * span)};
    }
    throw BadRequest("period", "period must be one of 7d, 30d, 90d, 1y");
}

// The main branch's two cases are written out rather than switched by a
// parameter, so the planner sees which index ranges it may use.
std::string branch_scope(const std::string& alias, const AuthContext& ctx, std::vector<data::Value>& params) {
    params.emplace_back(ctx.business_id);
    params.emplace_back(ctx.branch_id);
    if (!ctx.branch_is_main) return alias + ".business_id = ? AND " + alias + ".branch_id = ?";
    return alias + ".business_id = ? AND (" + alias + ".branch_id = ? OR " + alias + ".branch_id IS NULL)";
}

std::string summary_scope(const std::string& alias, const AuthContext& ctx, std::vector<data::Value>& params) {
    params.emplace_back(ctx.business_id);
    params.emplace_back(ctx.branch_id);
    if (!ctx.branch_is_main) return alias + ".business_id = ? AND " + alias + ".branch_id = ?";
    return alias + ".business_id = ? AND " + alias + ".branch_id IN (?, 0)";
}

// Plain string comparison works because the stamps are fixed-width ISO text. From 2024-03-01T10:00
// to 2024-03-04T09:00, first becomes 03-02 and last 03-04: the rows serve 03-01 from 10:00 and
// 03-04 until 09:00, the summaries 03-02 and 03-03. With no whole day between the ends, the window
// stays one span read from the rows.
std::vector<Span> spans_of(const std::string& since, const std::string& until) {
    // The day after `day` ("YYYY-MM-DD").
    const auto next = [](const std::string& day) {
        const std::chrono::year_month_day ymd{std::chrono::year{std::stoi(day.substr(0, 4))},
                                              std::chrono::month{static_cast<unsigned>(std::stoi(day.substr(5, 2)))},
                                              std::chrono::day{static_cast<unsigned>(std::stoi(day.substr(8, 2)))}};
        return data::format_timestamp(std::chrono::sys_days{ymd} + std::chrono::days{1}).substr(0, 10);
    };
    const auto midnight = [](const std::string& day) { return day + "T00:00:00.000Z"; };
    if (since.size() < 10 || until.size() < 10) return {{since, until, false}};
    std::string first = since.substr(0, 10);
    if (since > midnight(first)) first = next(first);
    const std::string last = until.substr(0, 10);
    if (first >= last) return {{since, until, false}};
    std::vector<Span> out;
    if (since < midnight(first)) out.push_back({since, midnight(first), false});
    out.push_back({first, last, true});
    if (until > midnight(last)) out.push_back({midnight(last), until, false});
    return out;
}

bool holds(const AuthContext& ctx, std::initializer_list<const char*> codes) {
    try {
        // Only Forbidden means no; another exception from the check still reaches the caller.
        app::check_access(app::Access::any_of(std::vector<std::string>(codes.begin(), codes.end())), ctx);
        return true;
    } catch (const Forbidden&) {
        return false;
    }
}

bool pos_access(const AuthContext& ctx) { return holds(ctx, {"pos_sales", "view_orders"}); }

Json trend(Minor now, Minor before) {
    if (before == 0) return nullptr;
    // Dividing by the absolute value keeps the sign meaningful after a loss: from -200 to -100
    // gives +50.0, not -50.0.
    return std::round(static_cast<double>(now - before) * 1000.0 / static_cast<double>(std::llabs(before))) / 10.0;
}

double percent(Minor part, Minor whole) {
    if (whole == 0) return 0;
    return std::round(static_cast<double>(part) * 1000.0 / static_cast<double>(whole)) / 10.0;
}

}  // namespace talvora::finance::reports
