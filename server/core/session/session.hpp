// Sign-up, sign-in, one-time codes, password reset, the user's own profile,
// referral statistics, realtime identity tokens, impersonation of a business
// by a platform operator, and the command that creates the first operator.
#pragma once

#include <vector>

#include "core/app/route.hpp"
#include "core/app/services.hpp"

namespace talvora::session {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

// `talvora-server --create-operator`: creates the platform operator named by
// TALVORA_OPERATOR_EMAIL / TALVORA_OPERATOR_PASSWORD (and optionally
// TALVORA_OPERATOR_NAME), or sets the password of the existing one. Returns
// the process exit code: 0 done, 2 settings missing or invalid, 1 failure.
int create_operator_command(app::Services& services);

}  // namespace talvora::session
