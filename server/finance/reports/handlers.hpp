// The handlers of the report desk and what they share.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/api/api.hpp"
#include "core/app/money.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::finance::reports {

using app::Services;
using money::Minor;

Response sales_report(Request& request, Services& services);
Response sales_entries(Request& request, Services& services);
Response sales_customers(Request& request, Services& services);
Response inventory_report(Request& request, Services& services);
Response product_report(Request& request, Services& services);
Response finance_report(Request& request, Services& services);
Response project_sales_report(Request& request, Services& services);
Response analytics_report(Request& request, Services& services);

// A report period: records at or after `since` and before `until` (ISO
// time stamps), and the window of the same length before it for trends.
struct Window {
    std::string code;   // "30d"
    std::string label;  // "Last 30 Days"
    int days = 30;
    std::string since, until, previous_since;
};
// The `period` parameter ("7d", "30d", "90d", "1y"; also "week", "month",
// "year", and "all": everything, without a window before it), `fallback`
// when absent; BadRequest naming it otherwise.
Window window_of(const Request& request, const std::string& fallback = "30d");

// The scope of a table aliased `alias` with business_id and branch_id: the
// caller's business, and the active branch (the main branch also owns rows
// without one). Appends its three parameters.
std::string branch_scope(const std::string& alias, const AuthContext& ctx, std::vector<data::Value>& params);

// A piece of a period: whole days [since, until) ("YYYY-MM-DD") read from
// the per-day summaries, or a part of a day (time stamps) read from the rows.
struct Span {
    std::string since, until;
    bool summary = false;
};
// [since, until) as its whole days (one span) and the parts of days at
// either end.
std::vector<Span> spans_of(const std::string& since, const std::string& until);
// branch_scope for a summary table (branch_id 0 stands for none).
std::string summary_scope(const std::string& alias, const AuthContext& ctx, std::vector<data::Value>& params);

// The business's project income (sale lines) and project expenses dated in
// the window, in US cents as stored.
struct ProjectFlows {
    Minor income = 0, expense = 0;
};
ProjectFlows project_flows(data::Session& s, std::int64_t business, const Window& w);

// Whether the caller holds one of `codes` (owners hold every code).
bool holds(const AuthContext& ctx, std::initializer_list<const char*> codes);
// POS access: "pos_sales" or "view_orders".
bool pos_access(const AuthContext& ctx);

// Percent change from `before` to `now` to one decimal; null when `before` is 0.
Json trend(Minor now, Minor before);
// part / whole × 100 to one decimal; 0 when `whole` is 0.
double percent(Minor part, Minor whole);
// Checked sum that names the report figure when it overflows.
inline void add_to(Minor& sum, Minor value, const char* figure) { sum = money::add_amount(sum, value, figure); }

void register_demo();

}  // namespace talvora::finance::reports
