// The branch API tests use the shared API fixture.
#pragma once

#include "api_fixture.hpp"

namespace talvora::test {

using BranchApi = ApiTest;

}  // namespace talvora::test
