// What the real-estate suites share: an agency with an owner, shortcuts for
// its properties, units and leases, dates relative to today, and a way to
// fire the same request from several threads at once.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "api_fixture.hpp"
#include "industries/real-estate/common.hpp"

namespace talvora::test {

namespace re = industries::real_estate;

class RealEstateTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        if (IsSkipped()) return;
        agency = create_business(db(), "Keystone Homes");
        owner = user(agency.business_id);
    }

    static std::string path(const std::string& rest) { return "/admin/real-estate/" + rest; }
    // The date `days` from today, or the first of the month `months` from this one.
    static std::string day(int days) { return re::format_date(re::add_days(re::today(), days)); }
    static std::string month_start(int months) {
        const re::Date t = re::today();
        return re::format_date(re::add_months({t.year, t.month, 1}, months));
    }

    // The created record; fails the test unless created.
    Json add(const std::string& what, const Json& body, const std::string& as = {}) {
        auto r = call("POST", path(what), as.empty() ? owner : as, body);
        EXPECT_EQ(r.status, 201) << what << " " << body.dump() << " -> " << r.body;
        return r.status == 201 ? r.json()["data"] : Json::object();
    }
    // A building with units "101".."10n"; returns the unit ids.
    std::vector<std::string> building(int units, const std::string& title = "Sunrise Apartments") {
        const Json p = add("properties", {{"title", title}, {"isMultiUnit", true}, {"addressLine1", "1 Main St"},
                                          {"city", "Springfield"}, {"country", "US"}});
        std::vector<std::string> ids;
        for (int i = 1; i <= units; ++i)
            ids.push_back(add("properties/" + p.value("id", "") + "/units",
                              {{"unitNumber", "10" + std::to_string(i)}, {"listPrice", 1000}})
                              .value("id", ""));
        return ids;
    }
    std::string tenant(const std::string& name = "Omar Haddad") {
        return std::to_string(db().insert("INSERT INTO customers (business_id, name) VALUES (?, ?)", {agency.business_id, name}));
    }
    HttpResponse lease(const std::string& unit, const std::string& start, const std::string& end, const Json& rent = "1200.50",
                       const std::string& cycle = "Monthly", int due_day = 5) {
        return call("POST", path("leases"), owner,
                    {{"unitId", unit}, {"startDate", start}, {"endDate", end}, {"rentAmount", rent},
                     {"billingCycle", cycle}, {"dueDayOfMonth", due_day}});
    }
    std::int64_t invoices_of(const std::string& lease_id) {
        return db().query_row("SELECT COUNT(*) FROM re_rent_invoices WHERE lease_id = ?", {std::stoll(lease_id)})
            ->get<std::int64_t>(0);
    }

    // Runs `n` copies of `request` at once; their answers.
    template <class F>
    std::vector<HttpResponse> at_once(int n, F request) {
        std::vector<HttpResponse> out(n);
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i) threads.emplace_back([&, i] { out[i] = request(i); });
        for (auto& t : threads) t.join();
        return out;
    }
    static int count_status(const std::vector<HttpResponse>& rs, int status) {
        int n = 0;
        for (const auto& r : rs) n += r.status == status;
        return n;
    }

    Tenant agency;
    std::string owner;
};

}  // namespace talvora::test
