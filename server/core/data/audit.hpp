// The central audit hook: every create, update and delete of a business
// record writes one activity_log row with the acting user, the impersonating
// operator if any, and what changed.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/api/api.hpp"
#include "core/data/database.hpp"

namespace talvora::data {

// Records `action` ("create", "update" or "delete"; stored upper case) on
// the entity. `actor` null means the system itself (no user, no business).
// The stored details hold the record's name, title, fullName or email and,
// for an update, "updates": the changed fields with their new values and
// "previous": their old ones. Time stamp fields are left out of the changes;
// values of secret fields (passwords, tokens, codes) are masked. The entry
// is also counted in activity_log_totals (business 0 for the system), in the
// caller's transaction.
void record_audit(Session& session, const AuthContext* actor, std::string_view action, std::string_view entity_type,
                  std::int64_t entity_id, const Json& before, const Json& after, std::string_view description = {});

// The details object that record_audit stores (exposed for tests and the log view).
Json audit_details(std::string_view action, const Json& before, const Json& after);

}  // namespace talvora::data
