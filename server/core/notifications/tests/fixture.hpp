// The fixture of the notification API tests: the shared API fixture with an
// owner (Ann) and a cashier (Bob) of one shop.
#pragma once

#include <string>

#include "api_fixture.hpp"

namespace talvora::test {

class NotificationsApi : public ApiTest {
public:
    void SetUp() override {
        ApiTest::SetUp();
        if (IsSkipped()) return;
        const Tenant shop = create_business(db(), "Shop");
        ann = create_user(db(), shop.business_id, "admin", "[]", "Ann");
        bob = create_user(db(), shop.business_id, "cashier", R"(["pos_sales"])", "Bob");
        ann_token = token_for(db(), ann);
        bob_token = token_for(db(), bob);
    }

    std::int64_t ann = 0, bob = 0;
    std::string ann_token, bob_token;
};

}  // namespace talvora::test
