// Demo data: one business of each primary dashboard kind, each with a main
// and a second branch, an owner and staff of several roles, plus a platform
// operator. Each domain adds its own demo records through a seeder it
// registers at start-up. Kept apart from the schema and from real defaults.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::demo {

// One demo business as its seeders see it.
struct DemoBusiness {
    std::string kind;  // the primary dashboard: "pos", "restaurant", ...
    std::int64_t business_id = 0;
    std::int64_t main_branch_id = 0;
    std::int64_t second_branch_id = 0;
    AuthContext owner;  // the owner in the main branch, for audit entries
};

// Adds a domain's demo records to `business` on `session`, inside the
// seeding transaction (a throw rolls the whole seed back). Seeders are
// registered before the service starts (a domain does it in its routes())
// and run in registration order, once per demo business.
using Seeder = std::function<void(data::Session& session, const DemoBusiness& business)>;
void add_seeder(Seeder seeder);

// The n-th demo telephone number of a business (n from 0 to 99): a number
// in the fictional 555-01xx range of a real area code, one area code per
// business, so the interface's phone check accepts it.
std::string demo_phone(std::int64_t business_id, int n);

// A seeder for the demo business of one kind only, given its id.
using BusinessSeed = void (*)(data::Session& s, std::int64_t business_id);
void add_business_seed(std::string kind, BusinessSeed seed);

// The uploads folder of the service being seeded (empty outside
// seed_demo_command), for seeders that store files with their records.
const std::filesystem::path& uploads_dir();

// `talvora-server --seed-demo`. On a database without businesses, creates
// the demo data in one transaction. Every account has the same password:
// TALVORA_DEMO_PASSWORD when set, else a random one printed once to
// standard output above the table of e-mails and roles; it is stored only
// as a hash. On a database that has businesses, prints "demo data already
// present" and changes nothing. Returns the exit code: 0 done or already
// present, 2 the setting is invalid, 1 failure.
int seed_demo_command(app::Services& services);

}  // namespace talvora::demo
