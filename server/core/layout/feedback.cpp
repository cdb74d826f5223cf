// The feedback prompt's endpoints. A user is asked for a rating when they
// work for a business, act for themselves (not an operator inside their
// account), have had the account for at least kMinAccountAge and have not
// rated within kQuietPeriod. A submission is one rating of 1 to 5 with an
// optional comment of at most 1000 characters; it is audited.
#include <chrono>
#include <string>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "core/layout/handlers.hpp"

namespace talvora::layout {

namespace {

using std::chrono::hours;

constexpr hours kMinAccountAge = hours(24 * 7);
constexpr hours kQuietPeriod = hours(24 * 90);
constexpr std::size_t kMaxComment = 1000;

constexpr std::string_view kAccountCreated = "SELECT created_at FROM users WHERE id = ? AND business_id = ?";
constexpr std::string_view kLastFeedback =
    "SELECT created_at FROM user_feedback WHERE user_id = ? ORDER BY created_at DESC, id DESC LIMIT 1";
constexpr std::string_view kInsert =
    "INSERT INTO user_feedback (user_id, business_id, rating, comment, created_at) VALUES (?, ?, ?, ?, ?)";

std::string ago(hours span) { return data::format_timestamp(std::chrono::system_clock::now() - span); }

// The number of characters (code points) of UTF-8 text.
std::size_t characters(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

Response feedback_status(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    if (ctx.business_id == 0 || ctx.impersonator_id) return app::ok({{"eligible", false}, {"lastSubmittedAt", nullptr}});
    return services.db.with_session([&](data::Session& s) {
        const auto account = s.query_row(kAccountCreated, {ctx.user_id, ctx.business_id});
        const auto last = s.query_row(kLastFeedback, {ctx.user_id});
        const std::string last_at = last ? last->get<std::string>("created_at") : std::string();
        const bool settled = account && account->get<std::string>("created_at") <= ago(kMinAccountAge);
        const bool quiet = !last || last_at <= ago(kQuietPeriod);
        return app::ok({{"eligible", settled && quiet}, {"lastSubmittedAt", last ? Json(last_at) : Json(nullptr)}});
    });
}

Response submit_feedback(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    if (ctx.business_id == 0) throw Forbidden("Feedback is given from a business account");
    if (ctx.impersonator_id) throw Forbidden("Feedback is given by the account's own user");
    const Json& body = app::object_body(request);
    const std::int64_t rating = app::require_int(body, "rating", 1, 5);
    // Length in bytes is checked loosely first; the limit is in characters.
    std::optional<std::string> comment = app::optional_text(body, "comment", {0, kMaxComment * 4});
    if (comment && characters(*comment) > kMaxComment)
        throw BadRequest("comment", "comment must be at most 1000 characters");
    if (comment && comment->empty()) comment.reset();

    const Json record = services.db.transaction([&](data::Session& s) {
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            kInsert, {ctx.user_id, ctx.business_id, rating, comment ? data::Value(*comment) : data::Value(nullptr), now});
        Json after = {{"id", std::to_string(id)},
                      {"rating", rating},
                      {"comment", comment ? Json(*comment) : Json(nullptr)},
                      {"createdAt", now}};
        data::record_audit(s, &ctx, "create", "feedback", id, Json::object(), after, "Feedback submitted");
        return after;
    });
    return app::ok(record, "Thank you for your feedback", 201);
}

}  // namespace talvora::layout
