// The activity log: GET /api/v1/activity-log lists the entries that the
// central audit hook (core/data/audit.hpp) writes, newest first, filtered and
// paged. Business users see their own business's entries; platform operators
// holding "sa_view_activity_logs" see every business's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/route.hpp"

namespace talvora::platform::activity {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

// The filters of one list request, as read from its query.
struct LogFilter {
    std::string search;
    std::string action;         // stored form, upper case
    std::string entity_type;
    std::string business_name;  // operators only
    std::string from;           // "YYYY-MM-DD", inclusive
    std::string to_exclusive;   // the day after "to"
    bool any() const noexcept {
        return !search.empty() || !action.empty() || !entity_type.empty() || !business_name.empty() || !from.empty() ||
               !to_exclusive.empty();
    }
};

// The day after a "YYYY-MM-DD" calendar date, or none when `date` is not one.
std::optional<std::string> next_day(std::string_view date);

}  // namespace talvora::platform::activity
