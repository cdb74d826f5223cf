// Reports benchmark: talvora-server on SQLite (and on PostgreSQL when a URL
// is given) with a measured business of 1,000,000 sales over three years and
// 10 other businesses of as many, seeded by SQL in one transaction (one line
// per sale, one sale in 13 part-paid, one in 50 refunded, 5 % added tax; a
// customer and a repair ticket for every 20 sales, every fourth sale to a
// customer). wrk measures, at one connection, each report of the desk
// (sales, stock, one product, profit and loss, analytics) and the sales
// report's pages (the second page, one customer's, the taxed entries', the
// customer names) for a month, a year and everything, and each is set
// against a bare SELECT count(*) over the same rows timed in-process. It prints requests per second, median and p99
// latency, the bare count's p99 and the ratio; the target is p99 < 300 ms
// for a year on both databases. The last line holds the figures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "bench_common.hpp"
#include "core/data/auth.hpp"
#include "core/data/database.hpp"
#include "core/data/migrate.hpp"
#include "core/data/timestamp.hpp"

namespace data = talvora::data;
using talvora::bench::Figures;
using talvora::bench::random_suffix;
using talvora::bench::run_command;
using talvora::bench::run_wrk;
using talvora::bench::WrkLoad;

namespace {

struct Options {
    std::string server;
    std::string pg_url;
    std::string wrk = "wrk";
    int orders = 1'000'000;  // sales of the measured business, and of each other
    int businesses = 10;
    int products = 200;
    int seconds = 5;
    std::string only;  // "sqlite" or "postgres": that backend alone
};

constexpr int kSpanDays = 3 * 365;

struct Seeded {
    std::string token;
    std::int64_t business = 0;
    std::int64_t product = 0;
};

// The placed_at text of second `seconds` after the UNIX epoch, in SQL.
std::string timestamp_sql(bool postgres, const std::string& seconds) {
    if (postgres)
        return "to_char(to_timestamp(" + seconds + ") AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')";
    return "strftime('%Y-%m-%dT%H:%M:%fZ', " + seconds + ", 'unixepoch')";
}

// One business with its main branch, owner, products and `count` sales
// spread evenly over the last three years, each with one line; numbers are
// the program's own, written into the SQL.
Seeded seed_business(data::Session& s, const std::string& name, const Options& o, bool postgres) {
    Seeded out;
    out.business = s.insert("INSERT INTO businesses (name, currency) VALUES (?, 'USD')", {name});
    const std::int64_t branch = s.insert("INSERT INTO branches (business_id, name, is_main) VALUES (?, ?, 1)", {out.business, name});
    const std::int64_t user = s.insert(
        "INSERT INTO users (business_id, branch_id, name, email, role, is_active, is_verified) VALUES (?, ?, ?, ?, 'admin', 1, 1)",
        {out.business, branch, name + " Owner", "owner-" + random_suffix() + "@example.com"});
    const std::string b = std::to_string(out.business), br = std::to_string(branch), n = std::to_string(o.orders);
    s.execute("INSERT INTO products (business_id, branch_id, name, sku, price_minor, cost_minor, stock_milli, low_stock_threshold) "
              "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < " + std::to_string(o.products) + ") "
              "SELECT " + b + ", " + br + ", 'Product ' || n, 'SKU-' || n, 1000 + n * 10, 600 + n * 5, (n % 50) * 1000, 5 FROM seq");
    // The measured product: the second, whose sales are never refunded (the
    // first's all are: every 200th sale is every 50th).
    const std::int64_t first_product =
        s.query_row("SELECT MIN(id) FROM products WHERE business_id = ?", {out.business})->get<std::int64_t>(0);
    out.product = first_product + 1;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string start = std::to_string(now - kSpanDays * 86'400LL);
    const std::string step = std::to_string(kSpanDays * 86'400.0 / o.orders);
    const std::string when = timestamp_sql(postgres, start + " + CAST(n * " + step + " AS BIGINT)");
    // One customer for every 20 sales, created over the same years, and one
    // repair ticket for every 20 sales (half of them paid half in advance).
    const std::string customers = std::to_string(std::max(1, o.orders / 20));
    const std::string every = std::to_string(kSpanDays * 86'400.0 / std::max(1, o.orders / 20));
    const std::string met = timestamp_sql(postgres, start + " + CAST(n * " + every + " AS BIGINT)");
    s.execute("INSERT INTO customers (business_id, branch_id, name, created_at, updated_at) "
              "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < " + customers + ") "
              "SELECT " + b + ", " + br + ", 'Customer ' || n, " + met + ", " + met + " FROM seq");
    const std::string first_customer =
        std::to_string(s.query_row("SELECT MIN(id) FROM customers WHERE business_id = ?", {out.business})->get<std::int64_t>(0));
    // total = price + 5 % tax; part-paid sales collected half; refunded sales gave back what they collected.
    // Every fourth sale is to a known customer.
    s.execute("INSERT INTO orders (business_id, branch_id, customer_id, invoice_seq, order_number, status, payment_method, currency, "
              "subtotal_minor, tax_minor, total_minor, amount_paid_minor, balance_due_minor, refunded_minor, placed_at, "
              "created_at, updated_at) "
              "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < " + n + "), "
              "lines AS (SELECT n, 1000 + (n % " + std::to_string(o.products) + ") * 10 AS price FROM seq) "
              "SELECT " + b + ", " + br + ", CASE WHEN n % 4 = 0 THEN " + first_customer + " + (n / 4) % " + customers +
              " END, n, 'INV-' || n, CASE WHEN n % 50 = 0 THEN 'Refunded' WHEN n % 13 = 0 THEN "
              "'Partially Paid' ELSE 'Paid' END, CASE WHEN n % 3 = 0 THEN 'card' ELSE 'cash' END, 'USD', price, price / 20, "
              "price + price / 20, CASE WHEN n % 13 = 0 AND n % 50 <> 0 THEN (price + price / 20) / 2 ELSE price + price / 20 END, "
              "CASE WHEN n % 13 = 0 AND n % 50 <> 0 THEN (price + price / 20) - (price + price / 20) / 2 ELSE 0 END, "
              "CASE WHEN n % 50 = 0 THEN price + price / 20 ELSE 0 END, " + when + ", " + when + ", " + when + " FROM lines");
    s.execute("INSERT INTO repair_tickets (business_id, branch_id, ticket_number, customer_name, issue, status, "
              "estimated_cost_minor, advance_minor, tax_minor, created_at, updated_at) "
              "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < " + customers + ") "
              "SELECT " + b + ", " + br + ", 'TKT-' || n, 'Customer ' || n, 'Screen', CASE WHEN n % 3 = 0 THEN 'Completed' "
              "ELSE 'Pending' END, 5000 + (n % 40) * 100, CASE WHEN n % 2 = 0 THEN (5000 + (n % 40) * 100) / 2 ELSE 0 END, "
              "(5000 + (n % 40) * 100) / 11, " + met + ", " + met + " FROM seq");
    s.execute("INSERT INTO order_items (order_id, business_id, product_id, product_name, quantity_milli, unit_price_minor, "
              "line_total_minor, unit_cost_minor, tax_name, tax_basis, tax_excluded, position) "
              "SELECT o.id, o.business_id, " + std::to_string(first_product) + " + o.invoice_seq % " + std::to_string(o.products) +
              ", 'Product', 1000, o.subtotal_minor, o.subtotal_minor, o.subtotal_minor * 6 / 10, 'Sales Tax', 500, 1, 0 "
              "FROM orders o WHERE o.business_id = " + b);
    s.execute("INSERT INTO order_refunds (order_id, business_id, branch_id, refund_number, amount_minor, restore_stock, created_at) "
              "SELECT id, business_id, branch_id, 'REF-' || order_number, refunded_minor, 0, placed_at FROM orders "
              "WHERE business_id = " + b + " AND status = 'Refunded'");
    out.token = data::issue_token(s, user).token;
    return out;
}

// p99 of `runs` timings of a bare count over the orders of the window, in ms.
double bare_count_p99(data::Database& db, std::int64_t business, const std::string& since, int runs = 30) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        db.query_row("SELECT count(*) FROM orders WHERE business_id = ? AND placed_at >= ?", {business, since});
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[static_cast<std::size_t>(runs * 99 / 100)];
}

void run_backend(const Options& o, const std::string& name, talvora::bench::Ratios& ratios, std::vector<std::string>& table) {
    talvora::bench::ScratchDatabase scratch(name, o.pg_url);
    Seeded seeded;
    // Seeding a million sales a statement takes longer than a request may.
    data::Limits limits;
    limits.statement = std::chrono::hours{1};
    auto db = data::Database::open(scratch.location(), 2, limits);
    data::migrate(*db);
    {
        const auto start = std::chrono::steady_clock::now();
        db->transaction([&](data::Session& s) {
            seeded = seed_business(s, "Bench Shop", o, scratch.postgres());
            for (int i = 1; i <= o.businesses; ++i) seed_business(s, "Other Shop " + std::to_string(i), o, scratch.postgres());
        });
        db->execute("ANALYZE");
        std::cerr << name << ": seeded " << (o.businesses + 1) << " businesses of " << o.orders << " sales in "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s\n";
    }
    talvora::bench::ServerProcess server(o.server, scratch.dir(), scratch.location());
    const auto now = std::chrono::system_clock::now();
    struct Window {
        const char* label;
        const char* code;
        std::string since;
    };
    const std::vector<Window> windows = {{"month", "30d", data::format_timestamp(now - std::chrono::days{30})},
                                         {"year", "1y", data::format_timestamp(now - std::chrono::days{365})},
                                         {"everything", "all", "1970-01-01T00:00:00.000Z"}};
    const std::string product = std::to_string(seeded.product);
    const std::vector<std::pair<std::string, std::string>> reports = {
        {"sales", "/api/v1/admin/reports/sales?period="},
        {"profit and loss", "/api/v1/admin/reports/finance?period="},
        {"product", "/api/v1/admin/reports/inventory/product-detail?productId=" + product + "&period="},
        {"analytics", "/api/v1/admin/reports/analytics?period="},
        {"sales, next page", "/api/v1/admin/reports/sales/entries?after=NEXT&period="},
        {"sales, one customer", "/api/v1/admin/reports/sales/entries?customer=Customer%2017&period="},
        {"sales, taxed entries", "/api/v1/admin/reports/sales/entries?taxable=1&period="},
        {"sales, customer names", "/api/v1/admin/reports/sales/customers?period="},
    };
    const WrkLoad one{1, 1, o.seconds, {}};
    auto row = [&](const std::string& label, const Figures& f, double bare, const std::string& target) {
        char line[480];
        std::snprintf(line, sizeof line, "%-9s %-40s %8.1f %10.2f %10.2f %10.2f %9.1f  %s", name.c_str(), label.c_str(), f.rps,
                      f.p50_ms, f.p99_ms, bare, bare > 0 ? f.p99_ms / bare : 0, target.c_str());
        table.push_back(line);
    };
    for (const auto& w : windows) {
        const double bare = bare_count_p99(*db, seeded.business, w.since);
        for (const auto& [label, path] : reports) {
            const std::string get = "curl -sf -m 600 -H 'Authorization: Bearer " + seeded.token + "' '";
            std::string url = server.base() + path + w.code;
            if (const auto at = url.find("NEXT"); at != std::string::npos) {
                // The second page of the entries, after the first page the report answered.
                const auto first = nlohmann::json::parse(run_command(get + server.base() + reports[0].second + w.code + "'"));
                const std::string next = first["data"]["invoicesNext"].get<std::string>();
                std::string escaped;
                for (const char ch : next) escaped += ch == '|' ? std::string("%7C") : ch == ':' ? std::string("%3A") : std::string(1, ch);
                url.replace(at, 4, escaped);
            }
            run_command(get + url + "' -o /dev/null");
            const Figures f = run_wrk(o.wrk, url, seeded.token, one);
            if (f.errors) throw std::runtime_error(path + w.code + ": " + std::to_string(f.errors) + " failed answers");
            const bool year = std::string(w.code) == "1y";
            row(label + ", " + w.label, f, bare, year ? "p99 < 300 ms" : "-");
            if (year) ratios.emplace_back(name + " " + label + " year p99 ms", f.p99_ms);
            if (std::string(w.code) == "all") ratios.emplace_back(name + " " + label + " all p99 ms", f.p99_ms);
        }
    }
    const std::string stock = server.base() + "/api/v1/admin/reports/inventory";
    const Figures f = run_wrk(o.wrk, stock, seeded.token, one);
    row("stock", f, 0, "-");
    ratios.emplace_back(name + " stock p99 ms", f.p99_ms);
    if (int code = server.stop(); code != 0) throw std::runtime_error("talvora-server exited with " + std::to_string(code));
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"Reports benchmark of talvora-server: each report for a month, a year and everything"};
    cli.add_option("--server", o.server, "talvora-server binary")->required()->check(CLI::ExistingFile);
    cli.add_option("--pg-url", o.pg_url, "PostgreSQL URL (also run on PostgreSQL)")->envname("TALVORA_TEST_PG_URL");
    cli.add_option("--wrk", o.wrk, "wrk binary");
    cli.add_option("--orders", o.orders, "sales of the measured business and of each other")->check(CLI::PositiveNumber);
    cli.add_option("--businesses", o.businesses, "other businesses of as many sales");
    cli.add_option("--products", o.products, "products of each business")->check(CLI::PositiveNumber);
    cli.add_option("--seconds", o.seconds, "seconds per measurement");
    cli.add_option("--only", o.only, "one backend alone")->check(CLI::IsMember({"sqlite", "postgres"}));
    CLI11_PARSE(cli, argc, argv);

    talvora::bench::Ratios ratios;
    std::vector<std::string> table;
    try {
        for (const auto& b : talvora::bench::backends_for(o.pg_url))
            if (o.only.empty() || o.only == b) run_backend(o, b, ratios, table);
    } catch (const std::exception& e) {
        std::cerr << "bench-reports: " << e.what() << "\n";
        return 1;
    }
    std::printf("%d sales over three years in the measured business + %d businesses of as many; 1 connection, %d s each\n",
                o.orders, o.businesses, o.seconds);
    std::printf("%-9s %-40s %8s %10s %10s %10s %9s  %s\n", "backend", "report", "req/s", "p50 ms", "p99 ms", "bare p99",
                "x bare", "target");
    for (const auto& line : table) std::printf("%s\n", line.c_str());
    talvora::bench::print_ratios("p99 (ms) of each report for a year:", ratios);
    return 0;
}
