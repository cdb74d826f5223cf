// Demo data: one business of each primary dashboard kind, each with a main
// and a second branch, an owner and staff of several roles, plus a platform
// operator. Kept apart from the schema and from real defaults.
#pragma once

#include "core/app/services.hpp"

namespace talvora::demo {

// `talvora-server --seed-demo`. On a database without businesses, creates
// the demo data in one transaction. Every account's password is
// TALVORA_DEMO_PASSWORD when set, else a random one per account, printed
// once to standard output beside its e-mail and role and stored only as a
// hash. On a database that has businesses, prints "demo data already
// present" and changes nothing. Returns the exit code: 0 done or already
// present, 2 the setting is invalid, 1 failure.
int seed_demo_command(app::Services& services);

}  // namespace talvora::demo
