// The handlers of this module and the body readers they share; routes.cpp
// puts the handlers in the route table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/api/api.hpp"
#include "core/app/services.hpp"

namespace talvora::session {

using app::Services;

// signup.cpp
Response business_types(Request& request, Services& services);
Response register_business(Request& request, Services& services);

// signin.cpp
Response login(Request& request, Services& services);
Response verify_otp(Request& request, Services& services);
Response resend_code(Request& request, Services& services);
Response forgot_password(Request& request, Services& services);
Response reset_password(Request& request, Services& services);
Response logout(Request& request, Services& services);

// profile.cpp
Response get_profile(Request& request, Services& services);
Response update_profile(Request& request, Services& services);
Response change_password(Request& request, Services& services);
Response referral_stats(Request& request, Services& services);
Response firebase_token(Request& request, Services& services);

// identity.cpp
Response anonymous_identity(Request& request, Services& services);
Response session_identity(Request& request, Services& services);

// operators.cpp
Response list_businesses(Request& request, Services& services);
Response impersonate(Request& request, Services& services);

// legal.cpp
Response legal_document(Request& request, Services& services);

// fields.cpp

inline constexpr std::size_t kMinPasswordLength = 8;

// A new password as typed (not trimmed): required, 8 to 256 bytes, with an
// uppercase letter (A-Z) and a digit, the rule the sign-up form shows.
std::string require_password(const Json& body, std::string_view field);
// A required text field taken as is (not trimmed), at most `max` bytes.
std::string require_raw_text(const Json& body, std::string_view field, std::size_t max);

std::string lower_case(std::string text);
std::string upper_case(std::string text);

// 400 {"success": false, "message": "Invalid or expired code"}.
Response invalid_code();

}  // namespace talvora::session
