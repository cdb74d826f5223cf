// The records the client keeps of its user: SessionUser (sign-in answers,
// impersonation) and ProfileRecord (the profile endpoints), read fresh from
// the user, their custom role and their business.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/api/api.hpp"
#include "core/data/database.hpp"

namespace talvora::session {

// The role as the client names it: stored roles may use "_" where the
// client uses "-" ("super_admin" is "super-admin").
std::string wire_role(std::string_view stored);

// SessionUser of `user_id`; `branch_id` 0 means the user's own branch, else
// the business's main branch. Throws NotFound for an unknown user.
Json session_user(data::Session& session, std::int64_t user_id, bool impersonating = false,
                  std::int64_t branch_id = 0);

// ProfileRecord: SessionUser plus contact, profile and employee fields;
// `public_base_url` makes the photo's address.
Json profile_record(data::Session& session, const AuthContext& ctx, const std::string& public_base_url);

}  // namespace talvora::session
