// The settings API tests use the shared API fixture; start() restarts the
// server on the same database after a setting changed.
#pragma once

#include "api_fixture.hpp"

namespace talvora::test {

class SettingsApi : public ApiTest {
public:
    void start() { restart(); }
};

}  // namespace talvora::test
