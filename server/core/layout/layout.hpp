// What the portal frame loads besides the session: the feedback prompt and
// the app download link.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::layout {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::layout
