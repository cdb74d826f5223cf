// Service benchmark: talvora-server on SQLite (and on PostgreSQL when a URL is
// given) with 100,000 activity-log rows, products, customers and orders of
// one business plus rows of another, loaded by wrk over 64 keep-alive
// connections. It measures the bare health answer and the signed-in,
// tenant-scoped lists (the activity log's first page and page 500 of 20
// rows; the first page of 20 products, customers and orders) and prints
// requests per second, median and p99 latency, and each list's figures as
// ratios to the bare answer beside its target; the last line holds the ratios.
#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "bench_common.hpp"
#include "core/data/audit.hpp"
#include "core/data/auth.hpp"
#include "core/data/database.hpp"
#include "core/data/migrate.hpp"

using talvora::AuthContext;
using talvora::Json;
namespace data = talvora::data;
using talvora::bench::Figures;
using talvora::bench::random_suffix;
using talvora::bench::run_wrk;

namespace {

// Run settings with their defaults; main overwrites them from the command line, except threads,
// which has no option and stays at 4.
struct Options {
    std::string server;
    std::string pg_url;
    std::string wrk = "wrk";
    int rows = 100'000;
    int other_rows = 20'000;
    int connections = 64;
    int threads = 4;
    int seconds = 10;
};

// Keeps thread and connection counts the same for every request kind, so the one-second warm-up
// and the measured run differ only in their duration.
Figures wrk(const Options& o, const std::string& url, const std::string& token, int seconds) {
    return run_wrk(o.wrk, url, token, {o.threads, o.connections, seconds, {}});
}

// Carries the sign-in token out of the seeding transaction to run_backend, which sends it with the
// signed-in scenarios.
struct Seeded {
    std::string token;
};

// One business with `rows` log entries and another with `other_rows`, in one
// transaction.
Seeded seed(data::Database& db, const Options& o) {
    return db.transaction([&](data::Session& s) {
        // Inserts the business, its main branch and its owner in that order, since each row needs
        // the id of the one before. The returned context serves as the actor for record_audit and
        // supplies the ids for the bulk inserts below.
        auto business = [&](const std::string& name) {
            std::int64_t id = s.insert("INSERT INTO businesses (name) VALUES (?)", {name});
            std::int64_t branch = s.insert("INSERT INTO branches (business_id, name, is_main) VALUES (?, ?, 1)", {id, name});
            // The random suffix gives each owner an email address of its own, across both
            // businesses and across runs.
            std::int64_t user = s.insert(
                "INSERT INTO users (business_id, branch_id, name, email, role, is_active, is_verified) "
                "VALUES (?, ?, ?, ?, 'admin', 1, 1)",
                {id, branch, name + " Owner", "owner-" + random_suffix() + "@example.com"});
            AuthContext ctx;
            ctx.business_id = id;
            ctx.branch_id = branch;
            ctx.user_id = user;
            ctx.role = "admin";
            return ctx;
        };
        AuthContext shop = business("Bench Shop");
        AuthContext other = business("Other Shop");
        // Writes count entries through the audit hook, so the later copies have rows of the real
        // shape to start from.
        auto write = [&](const AuthContext& actor, int count) {
            for (int i = 1; i <= count; ++i) {
                Json after{{"name", "Product " + std::to_string(i)}, {"price", i % 977}};
                // Every third entry is an update with a before and an after image, the others are
                // creations without a before image. Entry 3 thus logs a price going from 1 to 3,
                // entry 4 a new product with price 4.
                if (i % 3 == 0)
                    data::record_audit(s, &actor, "update", "product", i, {{"name", after["name"]}, {"price", 1}}, after);
                else
                    data::record_audit(s, &actor, "create", "product", i, nullptr, after);
            }
        };
        // The first rows go through the audit hook; the rest are copies of
        // them made by the database (a round trip per row would dominate the
        // run on PostgreSQL). Both businesses grow in turns, so the other
        // one's rows sit among the measured one's.
        const int seed_rows = std::min(o.rows, 2000);
        write(shop, seed_rows);
        // Scales the other business's first rows to its share: with the defaults 20,000 * 2,000 /
        // 100,000 = 400. The minimum of 1 matters because grow copies existing rows; starting from
        // none, its count would never move and the loop would not end.
        write(other, std::max(1, o.other_rows * seed_rows / o.rows));
        // COUNT without GROUP BY yields one row even when nothing matches, so the result can be
        // dereferenced directly.
        auto count = [&](const AuthContext& c) {
            return s.query_row("SELECT COUNT(*) AS n FROM activity_log WHERE business_id = ?", {c.business_id})
                ->get<std::int64_t>("n");
        };
        // Copies a business's own oldest rows until it has target rows. Each statement takes no
        // more than exist, than are missing, or than 5,000. From 2,000 rows to a target of 7,000
        // it copies 2,000, then 3,000, and so lands exactly on the target.
        auto grow = [&](const AuthContext& c, std::int64_t target) {
            for (std::int64_t have = count(c); have < target; have = count(c))
                s.execute(
                    "INSERT INTO activity_log (business_id, branch_id, user_id, impersonator_id, action, entity_type, "
                    "entity_id, changes, description, ip, created_at) "
                    "SELECT business_id, branch_id, user_id, impersonator_id, action, entity_type, entity_id, changes, "
                    "description, ip, created_at FROM activity_log WHERE business_id = ? ORDER BY id LIMIT ?",
                    {c.business_id, std::min<std::int64_t>(have, std::min<std::int64_t>(target - have, 5000))});
        };
        // Each round adds up to 5,000 rows to the measured business and up to 1,000 to the other.
        // With the defaults that matches their 5:1 sizes, and both finish in the twentieth round
        // (98,000 / 5,000 and 19,600 / 1,000, rounded up). A business already at its size gets its
        // own count as target, and grow does nothing.
        while (count(shop) < o.rows || count(other) < o.other_rows) {
            grow(shop, std::min<std::int64_t>(o.rows, count(shop) + 5000));
            grow(other, std::min<std::int64_t>(o.other_rows, count(other) + 1000));
        }
        // Products, customers and orders: one statement each per business.
        auto records = [&](const AuthContext& c, int count) {
            // The recursive seq yields 1 to count, and the three inserts derive their varying
            // columns from n, so no row needs a round trip. Its first row does not depend on
            // count, so one row is the least it gives. The order day, 10 + n % 18, stays within 10
            // to 27 and so keeps two digits in the timestamp.
            const std::string b = std::to_string(c.business_id), br = std::to_string(c.branch_id),
                              seq = "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < " +
                                    std::to_string(count) + ") ";
            // Prices run from 100 to 999 and then repeat: n = 899 gives 999, n = 900 gives 100
            // again.
            s.execute("INSERT INTO products (business_id, branch_id, name, sku, price_minor, cost_minor, stock_milli, "
                      "status) " + seq + "SELECT " + b + ", " + br +
                      ", 'Product ' || n, 'SKU-' || n, 100 + n % 900, 50, 1000, 'active' FROM seq");
            // Adding n to 1000000 keeps the number at seven digits without padding: customer 1
            // gets +15551000001.
            s.execute("INSERT INTO customers (business_id, branch_id, name, phone) " + seq + "SELECT " + b + ", " + br +
                      ", 'Customer ' || n, '+1555' || (1000000 + n) FROM seq");
            // Every tenth order has no branch (listed with the main branch's).
            s.execute("INSERT INTO orders (business_id, branch_id, invoice_seq, order_number, status, payment_method, "
                      "subtotal_minor, tax_minor, total_minor, amount_paid_minor, balance_due_minor, placed_at) " + seq +
                      "SELECT " + b + ", CASE WHEN n % 10 = 0 THEN NULL ELSE " + br +
                      " END, n, 'INV-' || n, 'Completed', 'Cash', 100, 0, 100, 100, 0, "
                      "'2026-01-' || (10 + n % 18) || 'T10:00:00.000Z' FROM seq");
        };
        // Unlike the activity log, these tables are not interleaved: the measured business's rows
        // go in first as one block, the other's after them.
        records(shop, o.rows);
        records(other, o.other_rows);
        // The copies bypassed the hook: bring the per-business totals in line.
        s.execute("DELETE FROM activity_log_totals");
        // Entries without a business are counted together under 0. The table was emptied just
        // before, so these inserts cannot meet totals already kept for the same business.
        s.execute(
            "INSERT INTO activity_log_totals (business_id, total) SELECT COALESCE(business_id, 0), COUNT(*) "
            "FROM activity_log GROUP BY COALESCE(business_id, 0)");
        // The token belongs to the measured shop's owner, so the signed-in lists are read for that
        // business.
        return Seeded{data::issue_token(s, shop.user_id).token};
    });
}

// One request to measure. The target is only text for the table; nothing here compares the figures
// with it.
struct Scenario {
    std::string label;
    std::string path;
    bool signed_in;
    std::string target;
};

// Seeds a scratch database, runs the server on it and measures every scenario. Results are added
// to ratios and table only after all runs succeeded and the server stopped with code 0, so a
// backend that throws leaves no partial lines.
void run_backend(const Options& o, const std::string& name, std::vector<std::pair<std::string, double>>& ratios,
                 std::vector<std::string>& table) {
    // Declared before the server, so it is destroyed after it, and location stays valid for as
    // long as the server object lives.
    talvora::bench::ScratchDatabase scratch(name, o.pg_url);
    const std::string& location = scratch.location();
    Seeded seeded;
    {
        // Seeding takes longer than a request's statement limit.
        data::Limits seeding;
        seeding.statement = std::chrono::hours(1);
        // db goes out of scope at the end of this block, before the server is started on the same
        // location.
        auto db = data::Database::open(location, 1, seeding);
        data::migrate(*db);
        auto start = std::chrono::steady_clock::now();
        seeded = seed(*db, o);
        // Refreshes the planner's statistics after the bulk load. It runs after seed has returned
        // because PostgreSQL refuses VACUUM inside a transaction block.
        db->execute(name == "postgres" ? "VACUUM ANALYZE" : "ANALYZE");
        std::cerr << name << ": seeded " << o.rows << " + " << o.other_rows << " rows in "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s\n";
    }

    talvora::bench::ServerProcess server(o.server, scratch.dir(), location);
    // The order is fixed: entry 0 is the baseline for all ratios, and entries 1 to 5 are picked by
    // index when the ratios are collected. Page 500 of 20 lies behind 9,980 earlier rows.
    const Scenario scenarios[] = {
        {"health (bare JSON answer)", "/api/v1/health", false, "floor"},
        {"activity-log page 1 of 20", "/api/v1/activity-log?page=1&limit=20", true, ">= 0.2x, p99 < 20 ms"},
        {"activity-log page 500 of 20", "/api/v1/activity-log?page=500&limit=20", true, "-"},
        {"products page 1 of 20", "/api/v1/admin/products?page=1&limit=20", true, ">= 0.2x, p99 < 20 ms"},
        {"customers page 1 of 20", "/api/v1/admin/customers?page=1&limit=20", true, ">= 0.2x, p99 < 20 ms"},
        {"orders page 1 of 20", "/api/v1/admin/orders?page=1&limit=20", true, ">= 0.2x, p99 < 20 ms"},
    };
    // A short warm-up of every scenario, then the measured runs.
    for (const auto& s : scenarios) wrk(o, server.base() + s.path, s.signed_in ? seeded.token : "", 1);
    std::vector<Figures> figures;
    for (const auto& s : scenarios) {
        Figures f = wrk(o, server.base() + s.path, s.signed_in ? seeded.token : "", o.seconds);
        // One failed answer discards the backend's run, since the rate would otherwise mix error
        // replies with real lists.
        if (f.errors) throw std::runtime_error(s.path + ": " + std::to_string(f.errors) + " failed answers");
        figures.push_back(f);
    }
    if (int code = server.stop(); code != 0) throw std::runtime_error("talvora-server exited with " + std::to_string(code));

    const Figures& bare = figures[0];
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const Figures& f = figures[i];
        char line[320];
        // The two ratio columns divide by the health answer's figures: 10,000 requests per second
        // against 50,000 prints 0.200. The widths match the header that main prints.
        std::snprintf(line, sizeof line, "%-9s %-30s %10.0f %9.3f %9.3f %8.3f %8.2f  %s", name.c_str(),
                      scenarios[i].label.c_str(), f.rps, f.p50_ms, f.p99_ms, f.rps / bare.rps, f.p99_ms / bare.p99_ms,
                      scenarios[i].target.c_str());
        table.push_back(line);
    }
    ratios.emplace_back(name + " page1 rps", figures[1].rps / bare.rps);
    ratios.emplace_back(name + " page500 rps", figures[2].rps / bare.rps);
    ratios.emplace_back(name + " page500 p50", figures[2].p50_ms / bare.p50_ms);
    ratios.emplace_back(name + " products rps", figures[3].rps / bare.rps);
    ratios.emplace_back(name + " customers rps", figures[4].rps / bare.rps);
    ratios.emplace_back(name + " orders rps", figures[5].rps / bare.rps);
    // The p99 entries are plain milliseconds, not ratios, because their target is an absolute
    // limit of 20 ms.
    ratios.emplace_back(name + " products p99 ms", figures[3].p99_ms);
    ratios.emplace_back(name + " customers p99 ms", figures[4].p99_ms);
    ratios.emplace_back(name + " orders p99 ms", figures[5].p99_ms);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"Load benchmark of talvora-server: list endpoint against the bare health answer"};
    cli.add_option("--server", o.server, "talvora-server binary")->required()->check(CLI::ExistingFile);
    // The environment variable is read when the option is not given on the command line.
    cli.add_option("--pg-url", o.pg_url, "PostgreSQL URL (also run on PostgreSQL)")->envname("TALVORA_TEST_PG_URL");
    cli.add_option("--wrk", o.wrk, "wrk binary");
    // The check for a positive number also protects seed, which divides by rows.
    cli.add_option("--rows", o.rows, "activity-log rows, products, customers and orders of the measured business")->check(CLI::PositiveNumber);
    cli.add_option("--other-rows", o.other_rows, "rows of the other business");
    cli.add_option("--connections", o.connections, "keep-alive connections");
    cli.add_option("--seconds", o.seconds, "seconds per measurement");
    // On a parse error or --help this macro returns from main with CLI11's exit code.
    CLI11_PARSE(cli, argc, argv);

    const std::vector<std::string> backends = talvora::bench::backends_for(o.pg_url);
    std::vector<std::pair<std::string, double>> ratios;
    std::vector<std::string> table;
    // A backend that fails is reported; the others' figures are still printed.
    const int status = talvora::bench::each_backend(backends, "bench-service", [&](const std::string& b) {
        // Both vectors are shared by all backends, so the report below lists them together in the
        // order they ran.
        run_backend(o, b, ratios, table);
    });

    std::printf("%d connections, %d s per run, %d rows of the measured business + %d of another\n", o.connections,
                o.seconds, o.rows, o.other_rows);
    std::printf("%-9s %-30s %10s %9s %9s %8s %8s  %s\n", "backend", "request", "req/s", "p50 ms", "p99 ms", "x rps",
                "x p99", "target");
    for (const auto& line : table) std::printf("%s\n", line.c_str());
    talvora::bench::print_ratios("ratios to the bare answer:", ratios);
    return status;
}
