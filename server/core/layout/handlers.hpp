// The handlers of the portal frame's own endpoints: the feedback prompt's
// eligibility and submission, and the public app download link.
#pragma once

#include "core/api/api.hpp"
#include "core/app/services.hpp"

namespace talvora::layout {

using app::Services;

// GET /admin/feedback/status: {eligible} for the signed-in user (see feedback.cpp).
Response feedback_status(Request& request, Services& services);
// POST /admin/feedback: {rating 1..5, comment?} from the user of a business.
Response submit_feedback(Request& request, Services& services);
// GET /public/apk: {apkUrl, version} of the Android app, or nulls when none is published.
Response android_app(Request& request, Services& services);

}  // namespace talvora::layout
