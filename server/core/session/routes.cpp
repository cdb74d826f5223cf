// The route table of sign-up, sign-in, profile, realtime identity and
// impersonation.
#include "core/session/handlers.hpp"
#include "core/session/session.hpp"

namespace talvora::session {

// Binds method and path to a handler together with the access it demands. A segment that starts
// with a colon is a parameter, which the handler reads by that name, as legal_document does with
// "document".
std::vector<app::Route> routes() {
    using app::Access;
    // For callers who cannot have a session yet. The realtime session route is open too, because
    // its custom token in the body proves who is calling.
    const Access open = Access::open();
    // The profile, password and token handlers dereference request.auth unchecked, so moving one
    // of their routes to `open` would have them read a null or empty context.
    const Access signed_in = Access::signed_in();
    return {
        {"GET", "/api/v1/user/business-types", open, business_types},
        {"GET", "/api/v1/legal/:document", open, legal_document},
        {"POST", "/api/v1/user/register", open, register_business},
        {"POST", "/api/v1/user/verify-otp", open, verify_otp},
        {"POST", "/api/v1/user/resendCode", open, resend_code},
        {"POST", "/api/v1/user/login", open, login},
        {"POST", "/api/v1/user/forgot-password", open, forgot_password},
        {"POST", "/api/v1/user/reset-password", open, reset_password},
        {"POST", "/api/v1/user/logout", signed_in, logout},
        {"GET", "/api/v1/user/profile", signed_in, get_profile},
        {"PATCH", "/api/v1/user/profile", signed_in, update_profile},
        {"PATCH", "/api/v1/user/change-password", signed_in, change_password},
        {"GET", "/api/v1/user/referral-stats", Access::any_of({"access_referral"}), referral_stats},
        {"GET", "/api/v1/user/firebase-token", signed_in, firebase_token},
        {"POST", "/api/v1/realtime/identity/anonymous", open, anonymous_identity},
        {"POST", "/api/v1/realtime/identity/session", open, session_identity},
        {"GET", "/api/v1/super-admin/businesses", Access::operators({"sa_manage_businesses", "allow_impersonation"}),
         list_businesses},
        {"POST", "/api/v1/super-admin/businesses/:id/impersonate", Access::operators({"allow_impersonation"}),
         impersonate},
    };
}

}  // namespace talvora::session
