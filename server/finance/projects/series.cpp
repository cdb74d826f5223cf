// The chart series of a project's P&L: income (sale lines, call-center days
// with an amount, category entries) and expense (the project's expenses) per
// period, in US cents from the figures stored at write time, oldest period
// first. Periods are days ("YYYY-MM-DD"), weeks (the Monday that starts them,
// "YYYY-MM-DD"), months ("YYYY-MM") or years ("YYYY").
#include <chrono>
#include <cstdio>
#include <map>

#include "core/api/errors.hpp"
#include "core/app/validate.hpp"
#include "finance/projects/handlers.hpp"

namespace talvora::finance::projects {

// Empty text means the default, monthly. The match is exact, so "Monthly" or an unknown word gives
// nullopt and leaves the refusal to the caller.
std::optional<Grouping> grouping_of(std::string_view text) {
    if (text.empty() || text == "monthly") return Grouping::Month;
    if (text == "daily") return Grouping::Day;
    if (text == "weekly") return Grouping::Week;
    if (text == "yearly") return Grouping::Year;
    return std::nullopt;
}

// The inverse of grouping_of for its four words; a new Grouping needs a line in both. The return
// after the switch only serves a value outside the enum.
std::string_view grouping_name(Grouping g) {
    switch (g) {
        case Grouping::Day: return "daily";
        case Grouping::Week: return "weekly";
        case Grouping::Month: return "monthly";
        case Grouping::Year: return "yearly";
    }
    return "monthly";
}

// Cuts a date to the key of its period: "2026-03-05" gives "2026-03" by month and "2026-03-02",
// its Monday, by week. Keys of one grouping sort as text in order of time, which project_series
// relies on. Text under ten characters comes back whole as a period of its own.
std::string period_of(std::string_view date, Grouping g) {
    if (date.size() < 10) return std::string(date);
    switch (g) {
        case Grouping::Day: return std::string(date.substr(0, 10));
        case Grouping::Month: return std::string(date.substr(0, 7));
        case Grouping::Year: return std::string(date.substr(0, 4));
        case Grouping::Week: break;
    }
    const auto day = app::calendar_date(std::string(date.substr(0, 10)));
    if (!day) return std::string(date.substr(0, 10));
    int y = 0;
    unsigned m = 0, d = 0;
    std::sscanf(day->c_str(), "%d-%u-%u", &y, &m, &d);
    const std::chrono::sys_days at{std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d}};
    // c_encoding counts Sunday as 0, so adding 6 modulo 7 gives the days since Monday: Thursday 4
    // becomes 3, Sunday becomes 6. The Monday may fall in the year before: 2026-01-01 belongs to
    // 2025-12-29.
    const unsigned since_monday = (std::chrono::weekday{at}.c_encoding() + 6) % 7;
    const std::chrono::year_month_day monday{at - std::chrono::days{since_monday}};
    char out[11];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", int(monday.year()), unsigned(monday.month()), unsigned(monday.day()));
    return out;
}

// The queries select by project id alone, so the caller settles beforehand that the project is one
// the user may see.
Json project_series(data::Session& s, std::int64_t project, Grouping g, const std::optional<std::string>& from,
                    const std::optional<std::string>& to) {
    struct Sums {
        Minor income = 0, expense = 0;
    };
    // The ordered map yields the oldest period first. A period without rows gets no entry, so the
    // series can have gaps.
    std::map<std::string, Sums> periods;
    const auto add = [&](const std::string& sql, const char* date_column, bool income) {
        // The project comes first because its placeholder is the first in each statement.
        // range_sql gets the same list for the date bounds, so it must run before the query.
        std::vector<data::Value> params{project};
        const std::string where = range_sql(date_column, from, to, params);
        for (const auto& row : s.query(sql + where, params)) {
            Sums& into = periods[period_of(row.get<std::string>(0), g)];
            Minor& sum = income ? into.income : into.expense;
            sum = add_usd(sum, row.get<std::int64_t>(1));
        }
    };
    add("SELECT income_date, amount_usd_minor FROM project_incomes WHERE project_id = ?", "income_date", true);
    // Days without an amount are filtered out here because add reads the amount as a plain
    // integer, not as an optional one.
    add("SELECT entry_date, amount_usd_minor FROM project_call_center_entries WHERE project_id = ? AND amount_usd_minor IS NOT NULL",
        "entry_date", true);
    add("SELECT entry_date, amount_usd_minor FROM project_category_entries WHERE project_id = ?", "entry_date", true);
    add("SELECT expense_date, amount_usd_minor FROM project_expenses WHERE project_id = ?", "expense_date", false);
    Json out = Json::array();
    // Profit is income plus the negated expense and may be negative: 12000 and 15000 cents give
    // -3000.
    for (const auto& [period, sums] : periods)
        out.push_back({{"period", period},
                       {"income", money::minor_json(sums.income)},
                       {"expense", money::minor_json(sums.expense)},
                       {"profit", money::minor_json(add_usd(sums.income, -sums.expense))}});
    return out;
}

}  // namespace talvora::finance::projects
