// Catalogue benchmark: talvora-server on SQLite (and on PostgreSQL when a URL
// is given) with 1,000,000 products in the measured business and 100,000 in
// each of 10 others, seeded by SQL in one transaction. wrk measures the bare
// paged list (the activity log's first page of 20, as in bench/service) and
// the till's requests: the POS first page (200 active products), a search by
// a 2-letter prefix, by a word in 1 % of the names, by a rare word, a search
// with a category filter, an exact barcode at one connection while searches
// run beside it, and the import of 10,000 rows through
// POST /admin/products/import. It prints requests per second, median and p99
// latency and each figure's ratio to the bare list, with the target it is
// held to; the last line holds the ratios.
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "bench_common.hpp"
#include "core/data/auth.hpp"
#include "core/data/database.hpp"
#include "core/data/migrate.hpp"

using talvora::Json;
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
    int measured = 1'000'000;  // products of the measured business
    int products = 100'000;
    int businesses = 10;  // others, of `products` each
    int import_rows = 10'000;
    int connections = 64;
    int threads = 4;
    int seconds = 10;
    int import_seconds = 20;
};

using Load = WrkLoad;

Figures wrk(const Options& o, const std::string& url, const std::string& token, const Load& load) {
    return run_wrk(o.wrk, url, token, load);
}

// What the load runs need from seeding: the bearer token of the measured business's owner.
struct Seeded {
    std::string token;
};

// One business with its main branch, owner, 20 categories and `count`
// products (a recursive series, so one statement per business), and with
// `log_rows` activity-log rows. Numbers are the program's own, so they are
// written into the SQL (typed parameters in a SELECT list differ by backend).
std::int64_t seed_business(data::Session& s, const std::string& name, int count, int log_rows, std::string* token) {
    const std::int64_t business = s.insert("INSERT INTO businesses (name) VALUES (?)", {name});
    const std::int64_t branch =
        s.insert("INSERT INTO branches (business_id, name, is_main) VALUES (?, ?, 1)", {business, name});
    const std::int64_t user = s.insert(
        "INSERT INTO users (business_id, branch_id, name, email, role, is_active, is_verified) "
        "VALUES (?, ?, ?, ?, 'admin', 1, 1)",
        {business, branch, name + " Owner", "owner-" + random_suffix() + "@example.com"});
    std::int64_t first_category = 0;
    for (int c = 1; c <= 20; ++c) {
        std::int64_t id = s.insert("INSERT INTO categories (business_id, name) VALUES (?, ?)",
                                   {business, "Category " + std::to_string(c)});
        if (c == 1) first_category = id;
        else if (id != first_category + c - 1) throw std::runtime_error("category ids are not consecutive");
    }
    const std::string b = std::to_string(business), br = std::to_string(branch), cat = std::to_string(first_category);
    s.execute(
        "INSERT INTO products (business_id, branch_id, name, sku, category, category_id, price_minor, cost_minor, "
        "stock_milli, low_stock_threshold, barcode) "
        "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < " + std::to_string(count) + ") "
        "SELECT " + b + ", " + br + ", 'Product ' || n || CASE n % 4 WHEN 0 THEN ' Phone' WHEN 1 THEN ' Cable' "
        "WHEN 2 THEN ' Case' ELSE ' Charger' END || CASE WHEN n % 100 = 3 THEN ' Lantern' ELSE '' END || "
        "CASE WHEN n % 100000 = 77 THEN ' Zephyr' ELSE '' END, 'SKU-' || n, 'Category ' || (n % 20 + 1), " + cat +
        " + n % 20, 100 + n % 9000, 50 + n % 4000, (n % 300) * 1000, 5, 'BC' || (1000000 + n) FROM seq");
    if (log_rows > 0)
        s.execute(
            "INSERT INTO activity_log (business_id, branch_id, user_id, action, entity_type, entity_id, changes, "
            "description) WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < " +
            std::to_string(log_rows) + ") SELECT " + b + ", " + br + ", " + std::to_string(user) +
            ", CASE n % 3 WHEN 0 THEN 'UPDATE' ELSE 'CREATE' END, 'product', n, '{\"name\":\"Product ' || n || "
            "'\"}', 'Product ' || n FROM seq");
    if (token) *token = data::issue_token(s, user).token;
    return business;
}

Seeded seed(data::Database& db, const Options& o) {
    return db.transaction([&](data::Session& s) {
        Seeded seeded;
        seed_business(s, "Bench Shop", o.measured, o.products, &seeded.token);
        for (int i = 1; i <= o.businesses; ++i) seed_business(s, "Other Shop " + std::to_string(i), o.products, 0, nullptr);
        return seeded;
    });
}

// The import body: `rows` products without identifiers (every run adds new
// ones), with category paths, suppliers and money as texts.
std::string import_body(int rows) {
    // For i = 30 this gives row 31, "Imports > Group 5", "Supplier 0", price "40.99", cost "35.50"
    // and stock 30. Names differ within one body, while 25 groups and 10 suppliers repeat across
    // the rows.
    Json list = Json::array();
    for (int i = 1; i <= rows; ++i)
        list.push_back({{"row", i + 1},
                        {"name", "Imported " + std::to_string(i)},
                        {"category", "Imports > Group " + std::to_string(i % 25)},
                        {"supplier", "Supplier " + std::to_string(i % 10)},
                        {"price", std::to_string(10 + i % 90) + ".99"},
                        {"cost", std::to_string(5 + i % 40) + ".50"},
                        {"stock", i % 200},
                        {"lowStockThreshold", 5}});
    return Json{{"filename", "bench.csv"}, {"rows", list}}.dump();
}

// Writes the body and a wrk script that loads it, and returns the script's path. The JSON goes
// through a file of its own, so it needs no escaping as a Lua string. The script reads it once
// when wrk loads it, not per request.
std::string lua_post(const std::filesystem::path& dir, const std::string& body) {
    const auto body_path = dir / "import.json";
    // The temporary stream closes at the end of the statement, so the file is complete before wrk
    // opens it.
    std::ofstream(body_path, std::ios::binary) << body;
    const auto script = dir / "import.lua";
    std::ofstream(script) << "wrk.method = \"POST\"\n"
                          << "wrk.headers[\"Content-Type\"] = \"application/json\"\n"
                          << "local f = assert(io.open(\"" << body_path.string() << "\", \"rb\"))\n"
                          << "wrk.body = f:read(\"*a\")\nf:close()\n";
    return script.string();
}

void run_backend(const Options& o, const std::string& name, std::vector<std::pair<std::string, double>>& ratios,
                 std::vector<std::string>& table) {
    talvora::bench::ScratchDatabase scratch(name, o.pg_url);
    const std::string& location = scratch.location();
    Seeded seeded;
    {
        // Seeding a million rows takes longer than a request's statement limit.
        data::Limits seeding;
        seeding.statement = std::chrono::hours(1);
        auto db = data::Database::open(location, 1, seeding);
        data::migrate(*db);
        auto start = std::chrono::steady_clock::now();
        seeded = seed(*db, o);
        db->execute("ANALYZE");
        std::cerr << name << ": seeded " << (o.businesses + 1) << " businesses of " << o.products << " products in "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s\n";
    }

    talvora::bench::ServerProcess server(o.server, scratch.dir(), location);
    const std::string script = lua_post(scratch.dir(), import_body(o.import_rows));
    struct Scenario {
        std::string label, path;
        Load load;
        std::string target;  // what the figure is held to
    };
    const Load list_load{o.threads, o.connections, o.seconds, {}};
    const Load one{1, 1, o.seconds, {}};
    const std::string barcode = "/api/v1/admin/products?barcode=BC" + std::to_string(1000000 + o.measured / 2);
    const std::vector<Scenario> scenarios = {
        {"bare paged list (page 1 of 20)", "/api/v1/activity-log?page=1&limit=20", list_load, "floor"},
        {"POS first page (200 active), 1 conn", "/api/v1/admin/products?page=1&limit=200&status=active", one,
         "p99 < 10 ms"},
        {"POS first page (200 active)", "/api/v1/admin/products?page=1&limit=200&status=active", list_load,
         "p99 < 50 ms"},
        {"search 2-letter prefix, 1 conn", "/api/v1/admin/products?page=1&limit=50&search=Ch", one, "p99 < 20 ms"},
        {"search a 1 % word, 1 conn", "/api/v1/admin/products?page=1&limit=50&search=Lantern", one, "p99 < 20 ms"},
        {"search a rare word, 1 conn", "/api/v1/admin/products?page=1&limit=50&search=Zephyr", one, "p99 < 20 ms"},
        {"search + category, 1 conn", "/api/v1/admin/products?page=1&limit=50&search=Phone&category=Category%207", one,
         "p99 < 20 ms"},
        {"search 2-letter prefix", "/api/v1/admin/products?page=1&limit=50&search=Ch", list_load,
         ">= 0.5x bare req/s"},
        {"search + category", "/api/v1/admin/products?page=1&limit=20&search=Phone&category=Category%207", list_load,
         ">= 0.5x bare req/s"},
        {"barcode exact, 1 conn", barcode, one, "p99 < 2 ms"},
        {"import " + std::to_string(o.import_rows) + " rows", "/api/v1/admin/products/import",
         {1, 1, o.import_seconds, script}, "-"},
    };
    // Warm-up: one complete answer of each list (the first search may index
    // the seeded rows, which takes longer than a load run), then a short run.
    for (std::size_t i = 0; i + 1 < scenarios.size(); ++i) {
        run_command("curl -sf -o /dev/null -m 3600 -H 'Authorization: Bearer " + seeded.token + "' '" + server.base() +
                    scenarios[i].path + "'");
        wrk(o, server.base() + scenarios[i].path, seeded.token, {1, 1, 1, {}});
    }
    std::vector<Figures> figures;
    for (const auto& s : scenarios) {
        Figures f = wrk(o, server.base() + s.path, seeded.token, s.load);
        if (f.errors) throw std::runtime_error(s.path + ": " + std::to_string(f.errors) + " failed answers");
        figures.push_back(f);
    }
    // The barcode once more, at one connection, while 2-letter searches run
    // at full load beside it.
    Figures beside;
    {
        Figures searching;
        std::thread load([&] {
            searching = wrk(o, server.base() + scenarios[7].path, seeded.token, list_load);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        beside = wrk(o, server.base() + barcode, seeded.token, {1, 1, std::max(1, o.seconds - 2), {}});
        load.join();
    }
    if (int code = server.stop(); code != 0) throw std::runtime_error("talvora-server exited with " + std::to_string(code));

    const Figures& bare = figures[0];
    auto row = [&](const std::string& label, const Figures& f, const std::string& target, double rows_per_s) {
        char line[400];
        std::snprintf(line, sizeof line, "%-9s %-40s %9.1f %10.3f %10.3f %9.0f %9.2f %9.2f %9.2f  %s", name.c_str(),
                      label.c_str(), f.rps, f.p50_ms, f.p99_ms, rows_per_s, f.p50_ms / bare.p50_ms,
                      f.p99_ms / bare.p99_ms, f.rps / bare.rps, target.c_str());
        table.push_back(line);
    };
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const Figures& f = figures[i];
        const bool import = i + 1 == figures.size();
        row(scenarios[i].label, f, scenarios[i].target, import && f.p50_ms > 0 ? o.import_rows * 1000.0 / f.p50_ms : 0);
    }
    row("barcode exact, 1 conn, beside searches", beside, "p99 < 2 ms", 0);
    ratios.emplace_back(name + " POS page p99 ms 1 conn", figures[1].p99_ms);
    ratios.emplace_back(name + " POS page p99 ms", figures[2].p99_ms);
    ratios.emplace_back(name + " prefix p99 ms", figures[3].p99_ms);
    ratios.emplace_back(name + " word p99 ms", figures[4].p99_ms);
    ratios.emplace_back(name + " rare p99 ms", figures[5].p99_ms);
    ratios.emplace_back(name + " search+category p99 ms", figures[6].p99_ms);
    ratios.emplace_back(name + " prefix rps x bare", figures[7].rps / bare.rps);
    ratios.emplace_back(name + " search+category rps x bare", figures[8].rps / bare.rps);
    ratios.emplace_back(name + " barcode beside searches p99 ms", beside.p99_ms);
    ratios.emplace_back(name + " import p50 x bare", figures.back().p50_ms / bare.p50_ms);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"Catalogue benchmark of talvora-server: products list and import against the bare paged list"};
    cli.add_option("--server", o.server, "talvora-server binary")->required()->check(CLI::ExistingFile);
    cli.add_option("--pg-url", o.pg_url, "PostgreSQL URL (also run on PostgreSQL)")->envname("TALVORA_TEST_PG_URL");
    cli.add_option("--wrk", o.wrk, "wrk binary");
    cli.add_option("--measured-products", o.measured, "products of the measured business")->check(CLI::PositiveNumber);
    cli.add_option("--products", o.products, "products of each other business")->check(CLI::PositiveNumber);
    cli.add_option("--businesses", o.businesses, "other businesses of as many products");
    cli.add_option("--import-rows", o.import_rows, "rows per import")->check(CLI::PositiveNumber);
    cli.add_option("--connections", o.connections, "keep-alive connections of the list runs");
    cli.add_option("--seconds", o.seconds, "seconds per list measurement");
    cli.add_option("--import-seconds", o.import_seconds, "seconds of back-to-back imports");
    CLI11_PARSE(cli, argc, argv);

    const std::vector<std::string> backends = talvora::bench::backends_for(o.pg_url);
    std::vector<std::pair<std::string, double>> ratios;
    std::vector<std::string> table;
    // A backend that fails is reported; the others' figures are still printed.
    const int status = talvora::bench::each_backend(backends, "bench-catalogue", [&](const std::string& b) {
        run_backend(o, b, ratios, table);
    });

    std::printf("%d products in the measured business + %d businesses of %d; loads: %d connections or 1, %d s; "
                "imports of %d rows back to back for %d s\n",
                o.measured, o.businesses, o.products, o.connections, o.seconds, o.import_rows, o.import_seconds);
    std::printf("%-9s %-40s %9s %10s %10s %9s %9s %9s %9s  %s\n", "backend", "request", "req/s", "p50 ms", "p99 ms",
                "rows/s", "x p50", "x p99", "x req/s", "target");
    for (const auto& line : table) std::printf("%s\n", line.c_str());
    talvora::bench::print_ratios("figures (ms) and ratios to the bare paged list:", ratios);
    return status;
}
