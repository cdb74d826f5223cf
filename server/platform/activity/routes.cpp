// The route table of the activity log.
#include "platform/activity/activity.hpp"
#include "platform/activity/handlers.hpp"

namespace talvora::platform::activity {

std::vector<app::Route> routes() {
    // Who sees which entries depends on the caller (business or operator);
    // the handler checks the code that applies.
    return {{"GET", "/api/v1/activity-log", app::Access::signed_in(), list_entries}};
}

}  // namespace talvora::platform::activity
