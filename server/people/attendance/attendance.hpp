// Attendance: self-service clock actions and breaks, the managers' records,
// the attendance policy and fingerprint time clocks.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::people::attendance {

// Every endpoint of this module, under /api/v1. 
std::vector<app::Route> routes();

}  // namespace talvora::people::attendance
