#include "core/layout/layout.hpp"

namespace talvora::layout {

std::vector<app::Route> routes() { return {}; }

}  // namespace talvora::layout
