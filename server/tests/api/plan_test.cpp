// The lists read what they return: every statement the service runs for the
// first page of customers, orders and products (and their usual filters) is
// served by an index on SQLite, with no full scan of a table and no
// temporary B-tree for the ordering. The statements come from the server's
// own trace log, and their plans from EXPLAIN QUERY PLAN on the same file.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "api_fixture.hpp"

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
std::vector<std::string> costly_steps(data::Database& db, const std::string& sql) {
    std::size_t params = 0;
    for (;;) {
        try {
            std::vector<std::string> out;
            const data::Rows plan = db.query("EXPLAIN QUERY PLAN " + sql, std::vector<data::Value>(params, nullptr));
            for (const auto& step : plan) {
                const std::string detail = step.get<std::string>("detail");
                // The schema table is tiny and read from memory.
                const bool scan = detail.rfind("SCAN ", 0) == 0 && detail.rfind("SCAN CONSTANT ROW", 0) != 0 &&
                                  detail.rfind("SCAN sqlite_master", 0) != 0;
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
    if (db().dialect() != data::Dialect::sqlite) GTEST_SKIP() << "SQLite plans";
    const Tenant shop = test::create_business(db(), "Shop");
    const Tenant other = test::create_business(db(), "Other");
    seed(shop, 600);
    seed(other, 600);
    const std::string owner = user(shop.business_id);
    // A server started on the seeded file refreshes the statistics first.
    test::ServerProcess traced(database(), {"--log-level", "trace"});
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
    };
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

}  // namespace
}  // namespace talvora
