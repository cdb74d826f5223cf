// Demo expenses: the finance and shop businesses get four categories, a
// budget for each of the last three months (one of them in euros) and a few
// dozen expenses in dollars, euros and the business currency.
#include <chrono>
#include <cstdio>

#include "core/app/usd.hpp"
#include "core/demo/demo.hpp"
#include "finance/expenses/handlers.hpp"

namespace talvora::finance::expenses {

namespace {

// Writes the zero-padded form, for example 2024-03-05, in which text order is also date order. Ten
// characters and the terminator fit the buffer for a four-digit year.
std::string day_text(std::chrono::sys_days day) {
    const std::chrono::year_month_day ymd{day};
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return out;
}

void seed(data::Session& s, const demo::DemoBusiness& b) {
    if (b.kind != "finance" && b.kind != "pos") return;
    const auto row = s.query_row("SELECT currency FROM businesses WHERE id = ?", {b.business_id});
    const auto code = row ? row->get_opt<std::string>(0) : std::nullopt;
    // Same fallback as business_currency, read here through the session the seeder was handed.
    const std::string home = code && !code->empty() ? *code : "USD";

    struct Category {
        const char* name;
        const char* description;
        const char* color;
    };
    const Category cats[] = {{"Rent", "Premises rent", "#6366f1"},
                             {"Internet", "Connectivity and phones", "#3b82f6"},
                             {"Salaries", "Wages and bonuses", "#10b981"},
                             {"Supplies", "Office and shop supplies", "#f59e0b"}};
    // Filled in the order of cats, because Spend::category below is an index into this list: 0 is
    // Rent and 3 is Supplies. Reordering cats means renumbering the spends.
    std::vector<std::int64_t> category_ids;
    for (const auto& c : cats)
        category_ids.push_back(s.insert("INSERT INTO expense_categories (business_id, name, description, color) VALUES (?, ?, ?, ?)",
                                        {b.business_id, std::string(c.name), std::string(c.description), std::string(c.color)}));

    // The system clock counts in UTC, so today is the UTC day, which near midnight can differ from
    // the local one.
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const std::chrono::year_month_day now{today};
    for (int back = 2; back >= 0; --back) {
        // Subtracting months from a year and month rolls over the year: January 2025 less 2 is
        // November 2024. No day takes part, so a run on the 31st cannot produce an invalid date.
        const auto month = now.year() / now.month() - std::chrono::months{back};
        const std::chrono::sys_days first{month / 1};
        const std::chrono::sys_days last{month / std::chrono::last};
        char name[64];
        static const char* kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                                        "August", "September", "October", "November", "December"};
        std::snprintf(name, sizeof name, "%s %d Budget", kMonths[static_cast<unsigned>(month.month()) - 1],
                      static_cast<int>(month.year()));
        // back counts months before the current one, so 1 is the middle month, the one with the
        // euro budget. Amounts are in minor units: 450'000 is 4,500.00 euros.
        const std::string currency = back == 1 ? "EUR" : "USD";
        const money::Minor amount = back == 1 ? 450'000 : 500'000;
        const auto usd = app::to_usd(amount, currency);
        const std::int64_t budget = s.insert(
            "INSERT INTO budgets (business_id, name, period, start_date, end_date, amount_minor, currency, amount_usd_minor, "
            "usd_rate, usd_rate_date, notes) VALUES (?, ?, 'monthly', ?, ?, ?, ?, ?, ?, ?, ?)",
            {b.business_id, std::string(name), day_text(first), day_text(last), amount, currency, usd.usd, usd.rate,
             usd.rate_date, std::string("Running costs")});

        struct Spend {
            const char* title;
            int category;
            // Day of the month counted from 1; with 25 as the highest value, each date exists in
            // all months, February included.
            int day;
            money::Minor amount;
            const char* currency;  // empty: the business currency
            const char* status;
        };
        const Spend spends[] = {{"Shop rent", 0, 1, 120'000, "USD", "Approved"},
                                {"Internet bill", 1, 5, 6'500, "EUR", "Approved"},
                                {"Staff wages", 2, 25, 210'000, "USD", "Approved"},
                                {"Printer paper", 3, 9, 2'450, "", "Approved"},
                                {"Cleaning supplies", 3, 14, 3'980, "EUR", "Approved"},
                                {"Phone top-up", 1, 18, 1'500, "", back == 0 ? "Pending" : "Approved"},
                                {"Team lunch", 2, 20, 8'000, "USD", back == 0 ? "Pending" : "Rejected"}};
        for (const auto& e : spends) {
            // The first of the month is already day 1, hence the minus one: day 25 is first plus
            // 24 days.
            const auto day = first + std::chrono::days{e.day - 1};
            // Only the current month can be cut short here. Run on the 10th, it gets the rent, the
            // internet bill and the printer paper (days 1, 5 and 9), while the earlier months are
            // complete.
            if (day > today) continue;
            const std::string cur = *e.currency ? e.currency : home;
            // Amounts without a currency of their own are tripled for the business currency, so
            // 2'450 is stored as 7'350, even when that currency is USD.
            const money::Minor spend = *e.currency ? e.amount : e.amount * 3;
            const auto value = app::to_usd(spend, cur);
            s.insert("INSERT INTO expenses (business_id, title, amount_minor, currency, amount_usd_minor, usd_rate, "
                     "usd_rate_date, expense_date, category_id, budget_id, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {b.business_id, std::string(e.title), spend, cur, value.usd, value.rate, value.rate_date, day_text(day),
                      category_ids[static_cast<std::size_t>(e.category)], budget, std::string(e.status)});
        }
    }
}

}  // namespace

void register_demo() {
    // A function-local static is initialised once, so calling this again does not add the seeder a
    // second time. The comma expression runs add_seeder and leaves true as the value to store.
    static const bool once = (demo::add_seeder(seed), true);
    (void)once;
}

}  // namespace talvora::finance::expenses
