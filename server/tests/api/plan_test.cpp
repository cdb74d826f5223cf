// The lists read what they return: every statement the service runs for the
// first page of customers, orders and products (and their usual filters) is
// served by an index, with no full scan of a table and no sort for the
// ordering. The statements come from the server's own trace log, and their
// plans from EXPLAIN QUERY PLAN (SQLite) or EXPLAIN (PostgreSQL) on the same
// database.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include "api_fixture.hpp"
#include "core/data/connection.hpp"
#include "core/data/query.hpp"

namespace talvora {
namespace {

using test::Tenant;

// The SQL statements the server logged after `from` (a byte offset of its log).
std::vector<std::string> statements_after(const std::string& log, std::size_t from) {
    std::vector<std::string> out;
    std::istringstream in(log.substr(from));
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find(" trace sql: ");
        if (at != std::string::npos) out.push_back(line.substr(at + 12));
    }
    return out;
}

// The plan's lines that read a whole table or sort for the ordering.
std::vector<std::string> sqlite_costly_steps(data::Database& db, const std::string& sql) {
    std::size_t params = 0;
    for (;;) {
        try {
            std::vector<std::string> out;
            const data::Rows plan = db.query("EXPLAIN QUERY PLAN " + sql, std::vector<data::Value>(params, nullptr));
            for (const auto& step : plan) {
                const std::string detail = step.get<std::string>("detail");
                // The schema table is tiny and read from memory; "counted" is
                // the bounded count's own subquery.
                const bool scan = detail.rfind("SCAN ", 0) == 0 && detail.rfind("SCAN CONSTANT ROW", 0) != 0 &&
                                  detail.rfind("SCAN sqlite_master", 0) != 0 && detail != "SCAN counted";
                if (scan || detail.find("TEMP B-TREE FOR ORDER BY") != std::string::npos) out.push_back(detail);
            }
            return out;
        } catch (const data::DatabaseError& e) {
            // "statement takes N parameters, M given": bind as many nulls.
            std::smatch m;
            const std::string what = e.what();
            if (!std::regex_search(what, m, std::regex("takes (\\d+) parameters")) || params == std::stoul(m[1]))
                throw;
            params = std::stoul(m[1]);
        }
    }
}

// On PostgreSQL the generic plan of the prepared statement, with sequential
// scans and sorts priced out: a Seq Scan or Sort left in it means no index
// serves the filter or the order (the test tables are small enough that the
// planner would otherwise rightly prefer reading them whole). A primary key
// read in order without a key condition while filtering on the business
// walks every other business's rows too: that counts as well.
std::vector<std::string> postgres_costly_steps(data::Database& db, const std::string& sql) {
    std::vector<std::string> out;
    db.with_session([&](data::Session& s) {
        std::size_t params = 0;
        const std::string numbered = data::detail::rewrite_placeholders(sql, &params);
        s.execute_script("SET enable_seqscan = off; SET enable_sort = off; SET plan_cache_mode = force_generic_plan");
        s.execute_script("PREPARE plan_check AS " + numbered);
        std::string args;
        for (std::size_t i = 0; i < params; ++i) args += i ? ", NULL" : "(NULL";
        if (params) args += ")";
        try {
            std::string key_walk;  // a primary key scan whose conditions are still to come
            for (const auto& step : s.query("EXPLAIN EXECUTE plan_check" + args)) {
                const std::string line = step.get<std::string>(0);
                if (line.find("Seq Scan") != std::string::npos || line.find("Sort  (") != std::string::npos)
                    out.push_back(line);
                if (line.find("Scan") != std::string::npos && line.find("(cost=") != std::string::npos)
                    key_walk = line.find("_pkey on ") != std::string::npos ? line : "";
                else if (line.find("Index Cond:") != std::string::npos)
                    key_walk.clear();
                else if (!key_walk.empty() && line.find("Filter:") != std::string::npos &&
                         line.find("business_id") != std::string::npos)
                    out.push_back(key_walk + " / " + line);
            }
        } catch (...) {
            s.execute_script("DEALLOCATE plan_check; RESET ALL");
            throw;
        }
        s.execute_script("DEALLOCATE plan_check; RESET ALL");
    });
    return out;
}

std::vector<std::string> costly_steps(data::Database& db, const std::string& sql) {
    return db.dialect() == data::Dialect::sqlite ? sqlite_costly_steps(db, sql) : postgres_costly_steps(db, sql);
}

class ListPlans : public test::ApiTest {
protected:
    // Two businesses with a few hundred customers, orders and products each,
    // so that the planner's statistics describe tables with several tenants.
    void seed(const Tenant& t, int n) {
        db().transaction([&](data::Session& s) {
            for (int i = 0; i < n; ++i) {
                const std::string k = std::to_string(t.business_id) + "-" + std::to_string(i);
                const std::int64_t customer =
                    s.insert("INSERT INTO customers (business_id, name, phone) VALUES (?, ?, ?)",
                             {t.business_id, "Customer " + k, "+1555" + std::to_string(t.business_id * 100000 + i)});
                s.insert("INSERT INTO products (business_id, branch_id, name, sku, price_minor, stock_milli, status) "
                         "VALUES (?, ?, ?, ?, 100, 1000, 'active')",
                         {t.business_id, i % 3 ? t.main_branch_id : t.second_branch_id, "Product " + k, "SKU-" + k});
                s.insert("INSERT INTO orders (business_id, branch_id, invoice_seq, order_number, customer_id, status, "
                         "payment_method, subtotal_minor, tax_minor, total_minor, amount_paid_minor, balance_due_minor, "
                         "placed_at) VALUES (?, ?, ?, ?, ?, 'Completed', 'Cash', 100, 0, 100, 100, 0, ?)",
                         {t.business_id, i % 3 ? t.main_branch_id : t.second_branch_id, std::int64_t{i + 1},
                          "INV-" + k, i % 2 ? data::Value(customer) : data::Value(nullptr),
                          "2026-01-01T00:00:" + std::string(i % 60 < 10 ? "0" : "") + std::to_string(i % 60) + ".000Z"});
            }
        });
    }
};

TEST_F(ListPlans, FirstPagesAndFiltersUseIndexesOnly) {
    const Tenant shop = test::create_business(db(), "Shop");
    const Tenant other = test::create_business(db(), "Other");
    seed(shop, 600);
    seed(other, 600);
    const std::string owner = user(shop.business_id);
    // A server started on the seeded file refreshes the statistics first; no
    // scheduled job runs its own statements between a request's.
    test::ServerProcess traced(database(), {"--log-level", "trace", "--no-scheduled-jobs"});
    const test::Headers headers = {"Content-Type: application/json", test::bearer(owner)};
    const std::string second = "X-Branch-Id: " + std::to_string(shop.second_branch_id);

    struct Case {
        std::string what, path;
        bool second_branch = false;
    };
    const std::vector<Case> cases = {
        {"customers, first page", "/api/v1/admin/customers?page=1&limit=20"},
        {"customers, a later page", "/api/v1/admin/customers?page=5&limit=20"},
        {"orders, main branch", "/api/v1/admin/orders?page=1&limit=20"},
        {"orders, another branch", "/api/v1/admin/orders?page=1&limit=20", true},
        {"orders by status", "/api/v1/admin/orders?page=2&limit=20&status=Completed"},
        {"products, first page", "/api/v1/admin/products?page=1&limit=20"},
        {"products, another branch", "/api/v1/admin/products?page=2&limit=20", true},
        {"products by status", "/api/v1/admin/products?page=2&limit=20&status=active"},
        {"products by barcode", "/api/v1/admin/products?barcode=123"},
        {"products, a search word", "/api/v1/admin/products?page=2&limit=20&search=prod"},
        {"products, two search words", "/api/v1/admin/products?page=2&limit=20&search=prod%201"},
        {"products, search and category", "/api/v1/admin/products?page=1&limit=20&search=prod&category=Tools"},
        {"products, an SKU with punctuation", "/api/v1/admin/products?page=1&limit=20&search=sku-1-1"},
    };
    // The check itself sees an unindexed filter and an unindexed order.
    EXPECT_FALSE(costly_steps(db(), "SELECT id FROM customers WHERE notes = ?").empty());
    EXPECT_FALSE(costly_steps(db(), "SELECT id FROM customers WHERE business_id = ? ORDER BY notes LIMIT 20").empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t mark = traced.log().size();
        test::Headers h = headers;
        if (c.second_branch) h.push_back(second);
        const auto r = test::request("GET", traced.url(c.path), "", h);
        ASSERT_EQ(r.status, 200) << r.body;
        const auto statements = statements_after(traced.log(), mark);
        EXPECT_FALSE(statements.empty());
        for (const auto& sql : statements) {
            if (sql.rfind("SELECT", 0) != 0) continue;
            const auto costly = costly_steps(db(), sql);
            EXPECT_TRUE(costly.empty()) << sql << "\n  " << (costly.empty() ? "" : costly.front());
        }
    }
}

// A business whose rows are all older than a bigger business's: its first
// pages still read its own key, not the primary key back past the other's.
TEST_F(ListPlans, AnOlderBusinessReadsItsOwnKey) {
    const Tenant shop = test::create_business(db(), "Shop");
    const Tenant big = test::create_business(db(), "Big");
    // Seeded on a connection of its own without the request statement limit
    // (many suites share the machine).
    data::Limits seeding;
    seeding.statement = std::chrono::minutes(10);
    auto seeder = data::Database::open(database().location(), 1, seeding);
    auto fill = [&](const Tenant& t, int n) {
        const std::string seq = "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < " +
                                std::to_string(n) + ") ";
        const std::string b = std::to_string(t.business_id), br = std::to_string(t.main_branch_id);
        seeder->transaction([&](data::Session& s) {
            s.execute("INSERT INTO customers (business_id, name, phone) " + seq + "SELECT " + b + ", 'Customer ' || n, '+1" +
                      b + "' || (1000000 + n) FROM seq");
            s.execute("INSERT INTO products (business_id, branch_id, name, sku, price_minor, stock_milli, status) " + seq +
                      "SELECT " + b + ", " + br + ", 'Product ' || n, 'SKU-' || n, 100, 1000, 'active' FROM seq");
        });
    };
    fill(shop, 2000);
    fill(big, 40000);
    test::ServerProcess traced(database(), {"--log-level", "trace", "--no-scheduled-jobs"});
    const test::Headers headers = {"Content-Type: application/json", test::bearer(user(shop.business_id))};
    for (const char* path : {"/api/v1/admin/customers?page=1&limit=20", "/api/v1/admin/products?page=1&limit=20"}) {
        SCOPED_TRACE(path);
        const std::size_t mark = traced.log().size();
        const auto r = test::request("GET", traced.url(path), "", headers);
        ASSERT_EQ(r.status, 200) << r.body;
        for (const auto& sql : statements_after(traced.log(), mark)) {
            if (sql.rfind("SELECT", 0) != 0) continue;
            const auto costly = costly_steps(db(), sql);
            EXPECT_TRUE(costly.empty()) << sql << "\n  " << (costly.empty() ? "" : costly.front());
        }
    }
}

// Unfiltered totals come from the kept counts, which every way of writing
// rows keeps exact (inserts, deletes, moves between branches, cascades);
// filtered totals stop at the bound with the flag set.
TEST_F(ListPlans, TotalsAreKeptAndFilteredCountsStopAtTheBound) {
    const Tenant shop = test::create_business(db(), "Shop");
    const Tenant other = test::create_business(db(), "Other");
    seed(shop, 90);
    seed(other, 30);
    const std::string owner = user(shop.business_id);
    const std::string second = std::to_string(shop.second_branch_id);
    auto total = [&](const std::string& path, const std::string& branch = {}) {
        const auto r = call("GET", path, owner, nullptr, branch);
        EXPECT_EQ(r.status, 200) << r.body;
        const Json body = r.json();
        return std::make_pair(body.value("total", std::int64_t{-1}), body.value("totalCapped", false));
    };
    const auto expect_totals = [&](std::int64_t customers, std::int64_t main_products, std::int64_t second_products,
                                   std::int64_t main_orders, std::int64_t second_orders) {
        EXPECT_EQ(total("/admin/customers?page=1&limit=5").first, customers);
        EXPECT_EQ(total("/admin/products?page=1&limit=5").first, main_products);
        EXPECT_EQ(total("/admin/products?page=1&limit=5", second).first, second_products);
        EXPECT_EQ(total("/admin/orders?page=1&limit=5").first, main_orders);
        EXPECT_EQ(total("/admin/orders?page=1&limit=5", second).first, second_orders);
    };
    expect_totals(90, 60, 30, 60, 30);

    db().transaction([&](data::Session& s) {
        // One product moves to the main branch, one is deleted, one order
        // loses its branch (listed with the main branch's), and the second
        // branch's products go with it.
        s.execute("UPDATE products SET branch_id = ? WHERE id = (SELECT MIN(id) FROM products WHERE branch_id = ?)",
                  {shop.main_branch_id, shop.second_branch_id});
        s.execute("DELETE FROM products WHERE id = (SELECT MAX(id) FROM products WHERE branch_id = ?)",
                  {shop.main_branch_id});
        s.execute("UPDATE orders SET branch_id = NULL WHERE id = (SELECT MIN(id) FROM orders WHERE branch_id = ?)",
                  {shop.second_branch_id});
        s.execute("DELETE FROM customers WHERE id = (SELECT MIN(id) FROM customers WHERE business_id = ?)",
                  {shop.business_id});
    });
    expect_totals(89, 60, 29, 61, 29);
    // A page past the kept total still counts the rows it shows.
    EXPECT_EQ(total("/admin/products?page=2&limit=50").first, 60);

    // Filtered counts: exact below the bound, then the bound and the flag.
    EXPECT_EQ(total("/admin/products?page=2&limit=5&status=active"), std::make_pair(std::int64_t{60}, false));
    EXPECT_EQ(total("/admin/products?page=2&limit=5&search=product"), std::make_pair(std::int64_t{60}, false));
    db().transaction([&](data::Session& s) {
        s.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10050) "
            "INSERT INTO products (business_id, branch_id, name, price_minor, stock_milli, status, search_indexed_at) "
            "SELECT ?, ?, 'Bulk', 100, 1000, 'active', '2026-01-01T00:00:00.000Z' FROM n",
            {shop.business_id, shop.main_branch_id});
        s.execute("INSERT INTO product_search_terms (business_id, term, product_id) "
                  "SELECT business_id, 'bulk', id FROM products WHERE name = 'Bulk'");
    });
    EXPECT_EQ(total("/admin/products?page=1&limit=5&status=active"), std::make_pair(data::kCountBound, true));
    EXPECT_EQ(total("/admin/products?page=1&limit=5&search=bulk"), std::make_pair(data::kCountBound, true));
    EXPECT_EQ(total("/admin/products?page=1&limit=5"), std::make_pair(std::int64_t{60 + 10050}, false));
    // Deleting the branch takes its products and keeps the counts exact.
    db().execute("DELETE FROM branches WHERE id = ?", {shop.second_branch_id});
    db().with_session([&](data::Session& s) {
        EXPECT_EQ(data::kept_total(s, "products", shop.business_id, {shop.second_branch_id}), 0);
        EXPECT_EQ(data::kept_total(s, "products", other.business_id, {other.main_branch_id, other.second_branch_id}), 30);
    });
}

// A search with a category reads the category's own terms newest first,
// whatever the sizes of the category and the word; a whole SKU with
// punctuation joins the words' matches in order.
TEST_F(ListPlans, SearchWithACategoryReadsItsOwnTermsInOrder) {
    const Tenant shop = test::create_business(db(), "Shop");
    const std::string owner = user(shop.business_id);
    std::vector<std::int64_t> small_cables, big_cables, big_lamps;
    db().transaction([&](data::Session& s) {
        auto add = [&](const std::string& name, const std::string& category, const std::string& sku) {
            return s.insert("INSERT INTO products (business_id, branch_id, name, sku, category, price_minor, "
                            "stock_milli, status) VALUES (?, ?, ?, ?, ?, 100, 1000, 'active')",
                            {shop.business_id, shop.main_branch_id, name, sku, category});
        };
        for (int i = 0; i < 240; ++i) {
            const std::string n = std::to_string(i);
            if (i % 8 == 0) small_cables.push_back(add("Cable " + n, "Small", "S-" + n));
            else if (i % 8 == 1) big_lamps.push_back(add("Lamp " + n, "Big", "L-" + n));
            else big_cables.push_back(add("Cable " + n, "Big", "B-" + n));
        }
        // Its SKU's words and its whole SKU both find it: listed once.
        big_cables.push_back(add("Spool", "Big", "cable-x"));
    });
    auto ids = [&](const std::string& query) {
        const auto r = call("GET", "/admin/products?" + query, owner);
        EXPECT_EQ(r.status, 200) << r.body;
        std::vector<std::int64_t> out;
        const Json body = r.json();
        for (const auto& p : body["data"]) out.push_back(std::stoll(p["id"].get<std::string>()));
        return std::make_pair(out, body["total"].get<std::int64_t>());
    };
    auto newest = [](std::vector<std::int64_t> v, std::size_t from, std::size_t n) {
        std::sort(v.rbegin(), v.rend());
        return std::vector<std::int64_t>(v.begin() + std::min(from, v.size()), v.begin() + std::min(from + n, v.size()));
    };
    const std::int64_t small = static_cast<std::int64_t>(small_cables.size());
    EXPECT_EQ(ids("search=cable&category=Small&limit=20"), std::make_pair(newest(small_cables, 0, 20), small));
    EXPECT_EQ(ids("search=cable&category=Small&limit=20&page=2"), std::make_pair(newest(small_cables, 20, 20), small));
    EXPECT_EQ(ids("search=lamp&category=big&limit=20"),
              std::make_pair(newest(big_lamps, 0, 20), static_cast<std::int64_t>(big_lamps.size())));
    // The SKU's words count too: "cab" is a prefix of the spool's "cable".
    EXPECT_EQ(ids("search=cab&category=Big&limit=50&page=3"),
              std::make_pair(newest(big_cables, 100, 50), static_cast<std::int64_t>(big_cables.size())));
    EXPECT_EQ(ids("search=cable-x&limit=5"), std::make_pair(newest({big_cables.back()}, 0, 5), std::int64_t{1}));
    // A renamed category (as the category tree renames its products) is
    // searched under its new name once the products are indexed again.
    db().execute("UPDATE products SET category = 'Tiny', search_indexed_at = NULL WHERE category = 'Small'");
    EXPECT_EQ(ids("search=cable&category=tiny&limit=20"), std::make_pair(newest(small_cables, 0, 20), small));
    EXPECT_EQ(ids("search=cable&category=Small&limit=20").second, 0);
}

}  // namespace
}  // namespace talvora
