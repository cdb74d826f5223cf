// Internal job postings: managers ("manage_internal_jobs") post, close and
// delete jobs and move applications on; staff apply to an open job before
// its deadline, once each (a unique key, so two concurrent applications of
// one person leave one).
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "people/directory/handlers.hpp"

namespace talvora::people::directory {

namespace {

// Job and application records are read through two shared selects and turned into JSON by job_json
// and application_json. Writing handlers check the permission or the job's state, change the row
// and read it back inside one transaction, then record the audit entry there as well, so change
// and entry stand or fall together. The job select has a placeholder of its own, for the user
// whose application sets hasApplied; its value must come first in each parameter list. A job
// leaves "open" through close_job, after which apply_to_job refuses it.
constexpr std::string_view kSelect =
    "SELECT j.id, j.title, j.description, j.department, j.requirements, j.deadline, j.status, j.posted_by_id, "
    "p.name AS posted_by_name, j.created_at, "
    "(SELECT COUNT(*) FROM hr_job_applications a WHERE a.job_id = j.id) AS applications, "
    "(SELECT COUNT(*) FROM hr_job_applications a WHERE a.job_id = j.id AND a.applicant_id = ?) AS mine "
    "FROM hr_internal_jobs j LEFT JOIN users p ON p.id = j.posted_by_id ";
// The inner join drops an application whose applicant has no users row, unlike the job select,
// which keeps a job without its poster.
constexpr std::string_view kApplication =
    "SELECT a.id, a.job_id, a.applicant_id, u.name AS applicant_name, a.cover_letter, a.status, a.created_at "
    "FROM hr_job_applications a JOIN users u ON u.id = a.applicant_id ";

// Two computed columns feed this: "applications" counts everyone's, "mine" only those of the user
// bound to the select. With 4 applications and none from the caller, the result is
// applicationCount 4 and hasApplied false. A job without a known poster still gets a postedBy
// object, with a dash for the name, while a missing deadline stays null.
Json job_json(const data::Row& row) {
    Json poster = app::person_or_null(row, "posted_by_id", "posted_by_name");
    return {{"id", app::id_json(row.get<std::int64_t>("id"))},
            {"title", row.get<std::string>("title")},
            {"description", row.get<std::string>("description")},
            {"department", row.get_opt<std::string>("department").value_or("")},
            {"requirements", row.get_opt<std::string>("requirements").value_or("")},
            {"deadline", app::text_or_null(row, "deadline")},
            {"status", row.get<std::string>("status")},
            {"postedBy", poster.is_null() ? Json{{"name", "—"}} : poster},
            {"applicationCount", row.get<std::int64_t>("applications")},
            {"hasApplied", row.get<std::int64_t>("mine") > 0},
            {"createdAt", row.get<std::string>("created_at")}};
}

Json application_json(const data::Row& row) {
    return {{"id", app::id_json(row.get<std::int64_t>("id"))},
            {"jobId", app::id_json(row.get<std::int64_t>("job_id"))},
            {"applicant", app::person_or_null(row, "applicant_id", "applicant_name")},
            {"coverLetter", row.get_opt<std::string>("cover_letter").value_or("")},
            {"status", row.get<std::string>("status")},
            {"createdAt", row.get<std::string>("created_at")}};
}

// The user id comes first because its placeholder sits in the select list, ahead of the WHERE
// clause. All three are integers, so a swapped order would raise no type error and simply match
// the wrong rows. A job of another business comes back empty, which callers report as not found.
std::optional<data::Row> find_job(data::Session& s, const AuthContext& ctx, std::int64_t id) {
    return s.query_row(std::string(kSelect) + "WHERE j.id = ? AND j.business_id = ?", {ctx.user_id, id, ctx.business_id});
}

}  // namespace

Response list_jobs(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    Json out = Json::array();
    // As in find_job, the caller's id fills the placeholder inside kSelect before the business id
    // fills the one in the WHERE clause.
    for (const auto& row : services.db.query(std::string(kSelect) + "WHERE j.business_id = ? ORDER BY j.created_at DESC, j.id DESC LIMIT 1000",
                                             {ctx.user_id, app::business_of(ctx)}))
        out.push_back(job_json(row));
    return app::ok(out);
}

Response create_job(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_internal_jobs"});
    const Json& body = app::object_body(request);
    const std::string title = app::require_text(body, "title", {1, 200});
    const std::string description = app::require_text(body, "description", {1, 10000});
    // An absent field and a cleared one both end up as an empty optional here, since a new job has
    // no earlier value to keep. The same goes for requirements and deadline.
    const auto department = app::clearable_text(body, "department", 100).value_or(std::nullopt);
    const auto requirements = app::clearable_text(body, "requirements", 5000).value_or(std::nullopt);
    const auto deadline = app::clearable_date(body, "deadline").value_or(std::nullopt);
    const Json record = services.db.transaction([&](data::Session& s) {
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO hr_internal_jobs (business_id, title, description, department, requirements, deadline, status, "
            "posted_by_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'open', ?, ?, ?)",
            {ctx.business_id, title, description, app::value_of(department), app::value_of(requirements),
             app::value_of(deadline), ctx.user_id, now, now});
        // The dereference relies on the row just inserted being visible in the same session and
        // under the caller's business.
        const Json after = job_json(*find_job(s, ctx, id));
        data::record_audit(s, &ctx, "create", "internal_job", id, Json::object(), after, "Job posted");
        return after;
    });
    return app::ok(record, "Job posted", 201);
}

Response close_job(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_internal_jobs"});
    const std::int64_t id = request.id_param();
    const Json record = services.db.transaction([&](data::Session& s) {
        // Taken before the update, as the audit entry needs the old state next to the new one.
        const auto before = find_job(s, ctx, id);
        if (!before) throw NotFound("Job not found");
        // The status condition lets one close succeed. A second request finds no open row, changes
        // nothing and gets the Conflict, so it neither moves updated_at nor adds an audit entry.
        if (s.execute("UPDATE hr_internal_jobs SET status = 'closed', updated_at = ? WHERE id = ? AND business_id = ? "
                      "AND status = 'open'",
                      {data::now_timestamp(), id, ctx.business_id}) == 0)
            throw Conflict("This job is already closed");
        const Json after = job_json(*find_job(s, ctx, id));
        data::record_audit(s, &ctx, "update", "internal_job", id, job_json(*before), after, "Job closed");
        return after;
    });
    return app::ok(record, "Job closed");
}

Response delete_job(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_internal_jobs"});
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // The row is kept for the audit entry, which is written after the deletes and still shows
        // how many applications the job had.
        const auto row = find_job(s, ctx, id);
        if (!row) throw NotFound("Job not found");
        // Applications go before the job, so at no step does one point to a job that no longer
        // exists.
        s.execute("DELETE FROM hr_job_applications WHERE job_id = ? AND business_id = ?", {id, ctx.business_id});
        s.execute("DELETE FROM hr_internal_jobs WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        data::record_audit(s, &ctx, "delete", "internal_job", id, job_json(*row), Json::object(), "Job deleted");
    });
    return app::ok({{"id", app::id_json(id)}}, "Job deleted");
}

Response list_applications(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_internal_jobs"});
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        // Without this check, an unknown job or one of another business would look like a job with
        // no applications.
        if (!find_job(s, ctx, id)) throw NotFound("Job not found");
        Json out = Json::array();
        // Oldest application first, with the id deciding between equal timestamps; the job list
        // runs the other way round.
        for (const auto& row : s.query(std::string(kApplication) + "WHERE a.job_id = ? AND a.business_id = ? ORDER BY a.created_at, a.id",
                                       {id, ctx.business_id}))
            out.push_back(application_json(row));
        return app::ok(out);
    });
}

Response update_application(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_internal_jobs"});
    // The route names its parameter applicationId, so the default name used by the other handlers
    // would not fit.
    const std::int64_t id = request.id_param("applicationId");
    // Any of the four values may follow any other: the current status is not consulted, so a
    // rejected application can go back to "reviewed".
    const std::string status =
        app::require_choice(app::object_body(request), "status", {"applied", "reviewed", "accepted", "rejected"});
    const Json record = services.db.transaction([&](data::Session& s) {
        // One select serves both reads, so the before and after states in the audit entry have the
        // same fields.
        const std::string select = std::string(kApplication) + "WHERE a.id = ? AND a.business_id = ?";
        const auto before = s.query_row(select, {id, ctx.business_id});
        if (!before) throw NotFound("Application not found");
        s.execute("UPDATE hr_job_applications SET status = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                  {status, data::now_timestamp(), id, ctx.business_id});
        const Json after = application_json(*s.query_row(select, {id, ctx.business_id}));
        data::record_audit(s, &ctx, "update", "job_application", id, application_json(*before), after,
                           "Application " + status);
        return after;
    });
    return app::ok(record, "Application updated");
}

Response apply_to_job(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    // Applying without a body is allowed and means no cover letter. The conditional yields a
    // temporary, which the const reference keeps alive until the end of the function.
    const Json& body = request.body.empty() ? Json::object() : app::object_body(request);
    const auto letter = app::clearable_text(body, "coverLetter", 5000).value_or(std::nullopt);
    // The try surrounds the whole transaction, so a duplicate insert leaves it by exception,
    // before any audit entry is written, and only then becomes the Conflict below. NotFound,
    // Forbidden and the other Conflicts are different types and pass through untouched.
    try {
        const Json record = services.db.transaction([&](data::Session& s) {
            const auto job = find_job(s, ctx, id);
            if (!job) throw NotFound("Job not found");
            if (ctx.role == "admin") throw Forbidden("Only staff members can apply for internal jobs");
            if (job->get<std::string>("status") != "open") throw Conflict("This job is no longer open");
            // Both dates are compared as text, which works because year, month and day stand in
            // that order with fixed widths. The deadline day itself still counts: with
            // "2025-03-10", an application on that day is accepted and one on "2025-03-11" is
            // refused. The day is the one in the business's time zone, and a job without a
            // deadline skips the test.
            if (auto deadline = job->get_opt<std::string>("deadline"); deadline && *deadline < today(s, ctx.business_id))
                throw Conflict("The application deadline has passed");
            const std::string now = data::now_timestamp();
            // No earlier lookup for an existing application is made; the unique key decides at
            // this point, which also covers two requests arriving together.
            const std::int64_t app_id = s.insert(
                "INSERT INTO hr_job_applications (business_id, job_id, applicant_id, cover_letter, status, created_at, "
                "updated_at) VALUES (?, ?, ?, ?, 'applied', ?, ?)",
                {ctx.business_id, id, ctx.user_id, app::value_of(letter), now, now});
            const Json after =
                application_json(*s.query_row(std::string(kApplication) + "WHERE a.id = ?", {app_id}));
            data::record_audit(s, &ctx, "create", "job_application", app_id, Json::object(), after, "Applied for a job");
            return after;
        });
        return app::ok(record, "Application submitted", 201);
    } catch (const data::UniqueViolation&) {
        throw Conflict("You have already applied for this job");
    }
}

}  // namespace talvora::people::directory
