// Client projects: routes of clients, marketplaces, projects, their entries,
// profit and loss and task boards.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::finance::projects {

std::vector<app::Route> routes();

}  // namespace talvora::finance::projects
