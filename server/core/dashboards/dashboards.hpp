// The figures of the home dashboards: GET /admin/reports/summary sums what
// every registered report source (sales, repair tickets...) adds for the
// caller's business and active branch over a period.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/app/money.hpp"
#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::dashboards {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

struct TopProduct {
    std::string name;
    money::Milli quantity = 0;
    money::Minor revenue = 0;
};

struct ReportSummary {
    money::Minor sales_revenue = 0;
    money::Minor ticket_revenue = 0;
    std::int64_t orders = 0;
    std::map<std::string, money::Minor> revenue_by_day;  // "YYYY-MM-DD" (UTC) → revenue
    std::map<std::string, TopProduct> products;          // product id → what it sold
};

// A source adds its figures for records of ctx's business and active branch
// created at or after `since` (an ISO time stamp; empty: all time). Sources
// are registered at start-up, before the service answers requests.
using ReportSource =
    std::function<void(data::Session&, const AuthContext& ctx, const std::string& since, ReportSummary&)>;
void add_report_source(ReportSource source);

// The attendance, leave and payroll figures of the HRMS dashboard
// (GET /admin/hrms/dashboard and /admin/hrms/attendance-trend), added by
// the modules that keep those records.
struct AttendanceDay {
    std::int64_t present = 0, late = 0, half_day = 0;
};
struct HrmsFigures {
    std::int64_t present_today = 0;
    std::int64_t pending_leaves = 0;
    double total_paid_salaries_usd = 0;                // all-time payroll paid, in US dollars
    std::map<std::string, AttendanceDay> attendance;  // "YYYY-MM-DD" from `from` to `today`
};
// A source adds its figures for ctx's business; `today` and `from` are
// calendar dates (UTC). Registered at start-up like report sources.
using HrmsSource = std::function<void(data::Session&, const AuthContext& ctx, const std::string& today,
                                      const std::string& from, HrmsFigures&)>;
void add_hrms_source(HrmsSource source);
// Every registered source's figures.
HrmsFigures hrms_figures(data::Session& s, const AuthContext& ctx, const std::string& today, const std::string& from);

}  // namespace talvora::dashboards
