// The route table of the business settings and the exchange rates.
#include "sales/settings/handlers.hpp"
#include "sales/settings/settings.hpp"

namespace talvora::sales::settings {

std::vector<app::Route> routes() {
    using app::Access;
    register_rate_source();
    // Which codes a change needs depends on the fields it touches; the
    // handlers check them.
    return {
        {"GET", "/api/v1/admin/settings", Access::signed_in(), get_settings},
        {"PATCH", "/api/v1/admin/settings", Access::any_of({"system_settings", "manage_businesses"}), update_general},
        {"PATCH", "/api/v1/admin/settings/profile", Access::any_of({"system_settings", "manage_businesses"}),
         update_profile},
        {"GET", "/api/v1/exchange-rates/latest/:base", Access::open(), latest_rates},
    };
}

}  // namespace talvora::sales::settings
