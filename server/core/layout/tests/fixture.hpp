// The layout API tests use the shared API fixture.
#pragma once

#include "api_fixture.hpp"

namespace talvora::test {

using LayoutApi = ApiTest;

}  // namespace talvora::test
