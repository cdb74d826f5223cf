// The route table of the portal frame's own endpoints.
#include "core/layout/handlers.hpp"
#include "core/layout/layout.hpp"

namespace talvora::layout {

std::vector<app::Route> routes() {
    using app::Access;
    return {
        {"GET", "/api/v1/admin/feedback/status", Access::signed_in(), feedback_status},
        {"POST", "/api/v1/admin/feedback", Access::signed_in(), submit_feedback},
        {"GET", "/api/v1/public/apk", Access::open(), android_app},
    };
}

}  // namespace talvora::layout
