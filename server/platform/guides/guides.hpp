// Learning guides: the records operators write for the client's guide
// topics. Readers of the business portal list them and read one; operators
// read, write and remove them from the console.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::platform::guides {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

}  // namespace talvora::platform::guides
