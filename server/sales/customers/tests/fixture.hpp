// These API tests use the shared API fixture.
#pragma once

#include "api_fixture.hpp"

namespace talvora::test {

using CustomersApi = ApiTest;

}  // namespace talvora::test
