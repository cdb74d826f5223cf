// Leave: the business's leave types (quotas) and the staff's requests
// against them, with the days each request consumes counted here.
#pragma once

#include <cstdint>
#include <vector>

#include "core/app/route.hpp"
#include "people/attendance/rules.hpp"

namespace talvora::people::leave {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

// Hundredths of a day a request consumes: full days count the working days
// of the range (weekly off days left out), a half day is 50, hours are
// measured against the shift's length (rounded to a hundredth).
std::int64_t days_consumed(const attendance::Policy& policy, const attendance::Shift& shift, std::int64_t start,
                           std::int64_t end, std::string_view duration, std::int64_t hours_hundredths);

}  // namespace talvora::people::leave
