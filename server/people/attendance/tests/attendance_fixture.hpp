// What the attendance, leave and payroll suites share: a business with an
// owner and a staff member, today's date as the service sees it (UTC for a
// business without a time zone), and shortcuts for the HR profile.
#pragma once

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "api_fixture.hpp"

namespace talvora::test {

class PeopleTest : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        if (IsSkipped()) return;
        place = create_business(db(), "Acme HR");
        owner = user(place.business_id);
        staff_id = create_user(db(), place.business_id, "staff", "[]", "Sam Staff");
        staff = token_for(db(), staff_id);
    }

    static std::string today(int offset_days = 0) {
        const std::time_t t = std::time(nullptr) + offset_days * 86400;
        std::tm tm{};
        gmtime_r(&t, &tm);
        char out[16];
        std::strftime(out, sizeof out, "%Y-%m-%d", &tm);
        return out;
    }

    // Sets HR profile columns of `user` directly ("base_salary_minor = 3000000").
    void profile(std::int64_t user, const std::string& assignments) {
        db().execute("UPDATE users SET " + assignments + " WHERE id = ?", {user});
    }

    HttpResponse clock(const std::string& action, const std::string& as, const std::string& date = {}) {
        return call("POST", "/admin/attendance/" + action, as, {{"clientDate", date.empty() ? today() : date}});
    }

    Tenant place;
    std::string owner;
    std::int64_t staff_id = 0;
    std::string staff;
};

}  // namespace talvora::test
