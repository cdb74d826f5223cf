// Annual performance reviews: the owner or a holder of "manage_reviews"
// writes one review per staff member and year; the staff member reads their
// own reviews (drafts stay with the reviewer) and acknowledges them.
#include <cmath>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "core/data/update.hpp"
#include "people/hr-records/handlers.hpp"

namespace talvora::people::hr_records {

namespace {

// Ends in a space so that a WHERE can follow. The employee is an inner join because a review
// always concerns someone; the reviewer is a LEFT JOIN, so a review without one is still listed.
constexpr std::string_view kSelect =
    "SELECT v.id, v.employee_id, e.name AS employee_name, v.review_year, v.rating_halves, v.comments, v.goals, "
    "v.status, v.reviewed_by_id, r.name AS reviewed_by_name, v.created_at, v.updated_at FROM hr_reviews v "
    "JOIN users e ON e.id = v.employee_id LEFT JOIN users r ON r.id = v.reviewed_by_id ";
// Shared by create and update, since both can run into the unique key: one by adding a review, the
// other by moving it to another year.
constexpr const char* kDuplicate = "A review for this employee and year already exists";

// Used for replies and for both sides of an audit entry. Stored halves become stars by dividing by
// 2.0, so 9 gives 4.5; an integer division would lose the half.
Json review_json(const data::Row& row) {
    // A review without a reviewer shows a dash as the name instead of null, so a reader of the
    // list gets an object with a name in either case.
    Json reviewer = app::person_or_null(row, "reviewed_by_id", "reviewed_by_name");
    const auto halves = row.get_opt<std::int64_t>("rating_halves");
    return {{"id", app::id_json(row.get<std::int64_t>("id"))},
            {"employee", app::person_or_null(row, "employee_id", "employee_name")},
            {"reviewYear", row.get<std::int64_t>("review_year")},
            {"rating", halves ? Json(static_cast<double>(*halves) / 2.0) : Json(nullptr)},
            {"comments", app::text_or_null(row, "comments")},
            {"goals", app::text_or_null(row, "goals")},
            {"status", row.get<std::string>("status")},
            {"reviewedBy", reviewer.is_null() ? Json{{"name", "—"}} : reviewer},
            {"createdAt", row.get<std::string>("created_at")},
            {"updatedAt", row.get<std::string>("updated_at")}};
}

// Looks within the caller's business only, so a foreign id gives the same empty result as an
// unknown one.
std::optional<data::Row> find_review(data::Session& s, const AuthContext& ctx, std::int64_t id) {
    return s.query_row(std::string(kSelect) + "WHERE v.id = ? AND v.business_id = ?", {id, ctx.business_id});
}

// The rating in halves of a star: absent gives none (keep), null an empty
// optional (clear), else 1 to 5 in steps of 0.5.
std::optional<data::Value> rating_of(const Json& body) {
    auto it = body.find("rating");
    if (it == body.end()) return std::nullopt;
    // An empty string clears the rating just as null does. Both return a filled optional holding a
    // null value, which update_review writes, unlike the empty optional above, which it skips.
    if (it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty())) return data::Value(nullptr);
    double rating = 0;
    if (it->is_number()) rating = it->get<double>();
    else if (it->is_string()) {
        // stod throws for text without a number and for one out of range; both are caught below
        // and become the same BadRequest.
        try {
            // stod stops at the first character it cannot use, so "4.5abc" would read as 4.5. It
            // reports 3 characters used of 6, and the mismatch throws into the catch below.
            std::size_t used = 0;
            rating = std::stod(it->get_ref<const std::string&>(), &used);
            if (used != it->get_ref<const std::string&>().size()) throw std::invalid_argument("rating");
        } catch (const std::exception&) {
            throw BadRequest("rating", "rating must be a number from 1 to 5");
        }
    } else
        throw BadRequest("rating", "rating must be a number from 1 to 5");
    // Doubling turns the half-star steps into whole numbers: 4.5 becomes 9 and passes, 4.3 becomes
    // 8.6, differs from its floor of 8 and is refused.
    const double halves = rating * 2;
    // The finite check matters because stod also accepts words such as "nan" and "inf".
    if (!std::isfinite(rating) || rating < 1 || rating > 5 || std::floor(halves) != halves)
        throw BadRequest("rating", "rating must be from 1 to 5 in steps of 0.5");
    // The cast loses nothing, as the value is by now a whole number from 2 to 10.
    return data::Value(static_cast<std::int64_t>(halves));
}

}  // namespace

// A manager sees all reviews of the business, drafts included. The narrow form ties the list to
// the caller and hides drafts, and it also applies to a manager who asks for ?mine=true.
Response list_reviews(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    std::string sql = std::string(kSelect) + "WHERE v.business_id = ?";
    std::vector<data::Value> params = {app::business_of(ctx)};
    if (!owner_or_any(ctx, {"manage_reviews"}) || mine_only(request)) {
        sql += " AND v.employee_id = ? AND v.status <> 'draft'";
        params.emplace_back(ctx.user_id);
    }
    Json out = Json::array();
    // There is no paging here: beyond 1000 reviews the oldest years drop off the end of the list.
    for (const auto& row : services.db.query(sql + " ORDER BY v.review_year DESC, v.created_at DESC, v.id DESC LIMIT 1000", params))
        out.push_back(review_json(row));
    return app::ok(out);
}

// Checks the input before opening the transaction, and the employee inside it.
Response create_review(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_reviews"});
    const Json& body = app::object_body(request);
    // The key is tested first because a const object must not be indexed by a key it lacks.
    const std::int64_t employee = app::id_of(body.contains("employeeId") ? body["employeeId"] : Json(), "employeeId");
    const std::int64_t year = app::require_int(body, "reviewYear", 1900, 9999);
    // With no earlier value to keep, a field left out and one sent as null come to the same here:
    // NULL is stored.
    const auto rating = rating_of(body).value_or(data::Value(nullptr));
    const auto comments = app::clearable_text(body, "comments", 10000).value_or(std::nullopt);
    const auto goals = app::clearable_text(body, "goals", 10000).value_or(std::nullopt);
    // Without a status the review counts as submitted and the employee can see it at once; a
    // reviewer who wants to keep it back has to send "draft". "acknowledged" is not among the
    // choices, so it can be reached only through acknowledge_review.
    const std::string status = app::optional_choice(body, "status", {"draft", "submitted"}).value_or("submitted");
    if (employee == ctx.user_id) throw Forbidden("You cannot review yourself");
    // The unique key decides about duplicates, not a lookup beforehand, so two requests at the
    // same moment cannot both add a review for one employee and year. The catch sits outside the
    // transaction, which the exception therefore leaves first.
    try {
        const Json record = services.db.transaction([&](data::Session& s) {
            require_staff_member(s, ctx, employee, "employeeId");
            const std::string now = data::now_timestamp();
            const std::int64_t id = s.insert(
                "INSERT INTO hr_reviews (business_id, employee_id, review_year, rating_halves, comments, goals, status, "
                "reviewed_by_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {ctx.business_id, employee, year, rating, app::value_of(comments), app::value_of(goals), status,
                 ctx.user_id, now, now});
            const Json after = review_json(*find_review(s, ctx, id));
            data::record_audit(s, &ctx, "create", "review", id, Json::object(), after, "Review added");
            return after;
        });
        return app::ok(record, "Review added", 201);
    } catch (const data::UniqueViolation&) {
        throw Conflict(kDuplicate);
    }
}

// Changes only the fields the body holds. The employee is not among them, so a review cannot be
// moved to someone else.
Response update_review(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_reviews"});
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    // Unlike in create_review, the optionals are not flattened here: a field left out adds no
    // column and keeps its value, while null adds one that clears it.
    data::Columns set;
    if (body.contains("reviewYear")) set.emplace_back("review_year", app::require_int(body, "reviewYear", 1900, 9999));
    if (auto rating = rating_of(body)) set.emplace_back("rating_halves", *rating);
    if (auto comments = app::clearable_text(body, "comments", 10000)) set.emplace_back("comments", app::value_of(*comments));
    if (auto goals = app::clearable_text(body, "goals", 10000)) set.emplace_back("goals", app::value_of(*goals));
    // Setting "submitted" on an acknowledged review opens it for acknowledgement again; setting
    // "draft" hides it from the employee's list.
    if (auto status = app::optional_choice(body, "status", {"draft", "submitted"})) set.emplace_back("status", *status);
    // Whoever edits last becomes the reviewer. This also means the column list has at least one
    // entry, even for an empty body.
    set.emplace_back("reviewed_by_id", ctx.user_id);
    try {
        const Json record = services.db.transaction([&](data::Session& s) {
            const auto before = find_review(s, ctx, id);
            if (!before) throw NotFound("Review not found");
            // Checked against the stored row, since the request does not say whom the review is
            // about.
            if (before->get<std::int64_t>("employee_id") == ctx.user_id) throw Forbidden("You cannot review yourself");
            data::update_record(s, "hr_reviews", id, ctx.business_id, set);
            const Json after = review_json(*find_review(s, ctx, id));
            data::record_audit(s, &ctx, "update", "review", id, review_json(*before), after, "Review updated");
            return after;
        });
        return app::ok(record, "Review updated");
    } catch (const data::UniqueViolation&) {
        throw Conflict(kDuplicate);
    }
}

// Goes from least to most revealing: "not found" for those who may not know of the review,
// Forbidden for a manager who may see it, then Conflict when its status does not fit.
Response acknowledge_review(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json record = services.db.transaction([&](data::Session& s) {
        const auto before = find_review(s, ctx, id);
        // Another employee's review and one's own draft both look missing to staff without the
        // code, so the answer does not give away that they exist.
        if (!before || (before->get<std::int64_t>("employee_id") != ctx.user_id && !owner_or_any(ctx, {"manage_reviews"})) ||
            (before->get<std::string>("status") == "draft" && !owner_or_any(ctx, {"manage_reviews"})))
            throw NotFound("Review not found");
        if (before->get<std::int64_t>("employee_id") != ctx.user_id)
            throw Forbidden("Only the reviewed employee can acknowledge a review");
        // The status condition lets the change happen once. A draft, or a review already
        // acknowledged, matches no row and gives Conflict, as does the second of two simultaneous
        // requests.
        if (s.execute("UPDATE hr_reviews SET status = 'acknowledged', updated_at = ? WHERE id = ? AND business_id = ? "
                      "AND status = 'submitted'",
                      {data::now_timestamp(), id, ctx.business_id}) == 0)
            throw Conflict("This review cannot be acknowledged now");
        const Json after = review_json(*find_review(s, ctx, id));
        data::record_audit(s, &ctx, "update", "review", id, review_json(*before), after, "Review acknowledged");
        return after;
    });
    return app::ok(record, "Review acknowledged");
}

Response delete_review(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_reviews"});
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // Read before the delete because the audit entry needs the review's last content, which
        // cannot be fetched afterwards.
        const auto row = find_review(s, ctx, id);
        if (!row) throw NotFound("Review not found");
        s.execute("DELETE FROM hr_reviews WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        data::record_audit(s, &ctx, "delete", "review", id, review_json(*row), Json::object(), "Review deleted");
    });
    return app::ok({{"id", app::id_json(id)}}, "Review deleted");
}

}  // namespace talvora::people::hr_records
