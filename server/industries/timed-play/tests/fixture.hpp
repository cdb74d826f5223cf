// The fixture of the timed play API tests: a club (business, owner, a
// customer pair), places and billing types made over the API, and sessions
// whose start is moved back through the data layer so the service's own
// clock sees a known played time.
#pragma once

#include <chrono>
#include <string>

#include "api_fixture.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::test {

// Sets up what a timed play test needs by two routes: customers, products and taxes are inserted
// straight into the database, while places, billing types and sessions go through the HTTP API as
// the club's owner. A test makes a club first, since the other builders take their business and
// token from it. The API calls take money as decimal amounts, the inserts take hundredths and
// thousandths. The start is moved back between starting and closing a session.
struct Club {
    Tenant tenant;
    std::string owner;
    std::int64_t alice = 0, bob = 0;
};

class TimedPlayApi : public ApiTest {
protected:
    Club club(const std::string& name) {
        // The business comes first because the owner and both customers are stored under its id.
        Club c{create_business(db(), name), {}};
        c.owner = user(c.tenant.business_id, "admin");
        c.alice = db().insert("INSERT INTO customers (business_id, name, phone) VALUES (?, 'Alice Moss', '+15550101')",
                              {c.tenant.business_id});
        c.bob = db().insert("INSERT INTO customers (business_id, name, phone) VALUES (?, 'Bob Reed', '+15550102')",
                            {c.tenant.business_id});
        return c;
    }
    static std::string places(const std::string& desk) { return desk == "snooker" ? "tables" : "stations"; }
    std::string place(const Club& c, const std::string& desk, const std::string& name = "Table 1") {
        auto r = call("POST", "/admin/" + desk + "/" + places(desk), c.owner, {{"name", name}, {"tableNumber", 1}});
        // A non-fatal check, since gtest's ASSERT macros only work in functions returning void;
        // after a failure the next line still reads the body.
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"]["id"];
    }
    std::string type(const Club& c, const std::string& desk, const std::string& billing, double rate) {
        auto r = call("POST", "/admin/" + desk + "/session-types", c.owner,
                      {{"name", billing + " type"}, {"billingMethod", billing}, {"rate", rate}, {"isActive", true}});
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"]["id"];
    }
    Json start_snooker(const Club& c, const std::string& table, const std::string& type_id) {
        Json body{{"tableId", table}, {"player1Id", std::to_string(c.alice)}, {"player2Id", std::to_string(c.bob)}};
        // An empty type id leaves the field out, which starts a session without a billing type.
        if (!type_id.empty()) body["sessionTypeId"] = type_id;
        auto r = call("POST", "/admin/snooker/sessions/start", c.owner, body);
        EXPECT_EQ(r.status, 201) << r.body;
        return r.json()["data"];
    }
    // Moves the start of a session `seconds` before now.
    void played(const std::string& session, std::int64_t seconds) {
        db().execute("UPDATE play_sessions SET start_time = ? WHERE id = ?",
                     {data::format_timestamp(std::chrono::system_clock::now() - std::chrono::seconds(seconds)),
                      std::stoll(session)});
    }
    // Stock is in thousandths, so the default 50'000 is 50 units. A tax_id of 0 means no tax and
    // is stored as NULL.
    std::int64_t product(const Club& c, const std::string& name, std::int64_t price_minor, std::int64_t tax_id = 0,
                         bool excluded = false, std::int64_t stock_milli = 50'000) {
        return db().insert("INSERT INTO products (business_id, branch_id, name, sku, price_minor, stock_milli, tax_id, "
                           "is_tax_excluded) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                           {c.tenant.business_id, c.tenant.main_branch_id, name, name + "-sku", price_minor, stock_milli,
                            tax_id ? data::Value(tax_id) : data::Value(nullptr), std::int64_t{excluded ? 1 : 0}});
    }
    // The rate is in hundredths of a percent: 7.5% is 750.
    std::int64_t tax(const Club& c, const std::string& name, std::int64_t rate_bp) {
        return db().insert("INSERT INTO taxes (business_id, name, percentage_bp) VALUES (?, ?, ?)",
                           {c.tenant.business_id, name, rate_bp});
    }
    std::int64_t number(const std::string& sql, const std::vector<data::Value>& params = {}) {
        // The row is read without a check, so the query must return one, as a COUNT does.
        return db().query_row(sql, params)->get<std::int64_t>(0);
    }
    std::int64_t stock(std::int64_t product_id) {
        return number("SELECT stock_milli FROM products WHERE id = ?", {product_id});
    }
};

}  // namespace talvora::test
