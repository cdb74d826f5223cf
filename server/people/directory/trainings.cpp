// Trainings: managers ("manage_trainings") schedule them, move their status
// and delete them; members enrol while a training is upcoming or ongoing.
// A seat is taken by one conditional update of enrolled_count, so
// concurrent enrolments never pass max_seats (NULL or 0: no limit), and the
// enrolment row's unique key keeps one per person.
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "people/directory/handlers.hpp"

namespace talvora::people::directory {

namespace {

// Answers the training requests by reading rows through one shared SELECT, whose first placeholder
// is the caller's id, and turning them into JSON that says whether that caller is enrolled. Writes
// run in a transaction that finds the training within the caller's business, changes it, reads it
// back and records an audit entry, so a thrown error undoes all of it. The seat counter is stored
// on the training beside the enrolment rows, and joining and leaving must change both together.
// Status gates joining only; reading and leaving work in any status.
constexpr std::string_view kSelect =
    "SELECT t.id, t.title, t.description, t.trainer_name, t.scheduled_date, t.location, t.max_seats, t.enrolled_count, "
    "t.status, t.created_at, "
    "(SELECT COUNT(*) FROM hr_training_enrollments e WHERE e.training_id = t.id AND e.user_id = ?) AS mine "
    "FROM hr_trainings t ";

// Needs a row from the shared SELECT, because it reads the computed "mine" column. A missing seat
// limit becomes null while a stored 0 stays 0; both mean no limit when enrolling.
Json training_json(const data::Row& row) {
    const auto seats = row.get_opt<std::int64_t>("max_seats");
    return {{"id", app::id_json(row.get<std::int64_t>("id"))},
            {"title", row.get<std::string>("title")},
            {"description", app::text_or_null(row, "description")},
            {"trainerName", app::text_or_null(row, "trainer_name")},
            {"scheduledDate", app::text_or_null(row, "scheduled_date")},
            {"location", app::text_or_null(row, "location")},
            {"maxSeats", seats ? Json(*seats) : Json(nullptr)},
            {"enrolledCount", row.get<std::int64_t>("enrolled_count")},
            {"status", row.get<std::string>("status")},
            {"isEnrolled", row.get<std::int64_t>("mine") > 0},
            {"createdAt", row.get<std::string>("created_at")}};
}

// The business condition makes another tenant's training look absent, so callers answer 404 for
// it. The user id is bound first because the enrolment subquery stands before the WHERE clause.
std::optional<data::Row> find_training(data::Session& s, const AuthContext& ctx, std::int64_t id) {
    return s.query_row(std::string(kSelect) + "WHERE t.id = ? AND t.business_id = ?", {ctx.user_id, id, ctx.business_id});
}

}  // namespace

Response list_trainings(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    Json out = Json::array();
    // The test for NULL yields 0 for dated and 1 for undated trainings, so undated ones come last.
    // The id settles equal dates, which keeps the order stable, and at most 1000 rows are
    // returned.
    for (const auto& row : services.db.query(
             std::string(kSelect) + "WHERE t.business_id = ? ORDER BY t.scheduled_date IS NULL, t.scheduled_date, t.id LIMIT 1000",
             {ctx.user_id, app::business_of(ctx)}))
        out.push_back(training_json(row));
    return app::ok(out);
}

Response create_training(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_trainings"});
    const Json& body = app::object_body(request);
    const std::string title = app::require_text(body, "title", {1, 200});
    // A field that is absent and one sent as null both end up as an empty optional, and are stored
    // as NULL. The same holds for the trainer, location and date.
    const auto description = app::clearable_text(body, "description", 5000).value_or(std::nullopt);
    const auto trainer = app::clearable_text(body, "trainerName", 150).value_or(std::nullopt);
    const auto location = app::clearable_text(body, "location", 200).value_or(std::nullopt);
    const auto date = app::clearable_date(body, "scheduledDate").value_or(std::nullopt);
    // Zero is allowed and means no limit, as does leaving the field out; a negative number is
    // refused here, before the database is touched.
    const auto seats = app::optional_int(body, "maxSeats", 0, 100000);
    const Json record = services.db.transaction([&](data::Session& s) {
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO hr_trainings (business_id, title, description, trainer_name, scheduled_date, location, max_seats, "
            "enrolled_count, status, created_by_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 'upcoming', ?, ?, ?)",
            {ctx.business_id, title, app::value_of(description), app::value_of(trainer), app::value_of(date),
             app::value_of(location), seats ? data::Value(*seats) : data::Value(nullptr), ctx.user_id, now, now});
        // Reading the row back in the same session sees the new insert, so the result can be
        // dereferenced directly. The answer and the audit entry then show what was stored.
        const Json after = training_json(*find_training(s, ctx, id));
        data::record_audit(s, &ctx, "create", "training", id, Json::object(), after, "Training scheduled");
        return after;
    });
    return app::ok(record, "Training scheduled", 201);
}

// Any of the four statuses may follow any other; there is no fixed sequence. Moving a cancelled
// training back to "upcoming" therefore opens enrolment again, with its seats and enrolments as
// they were.
Response update_training_status(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_trainings"});
    const std::int64_t id = request.id_param();
    const std::string status = app::require_choice(app::object_body(request), "status", {"upcoming", "ongoing", "completed", "cancelled"});
    const Json record = services.db.transaction([&](data::Session& s) {
        // The old row is read before the update for two reasons: to answer 404 when there is none,
        // and to give the audit entry its earlier state.
        const auto before = find_training(s, ctx, id);
        if (!before) throw NotFound("Training not found");
        s.execute("UPDATE hr_trainings SET status = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                  {status, data::now_timestamp(), id, ctx.business_id});
        const Json after = training_json(*find_training(s, ctx, id));
        data::record_audit(s, &ctx, "update", "training", id, training_json(*before), after, "Training " + status);
        return after;
    });
    return app::ok(record, "Training updated");
}

Response delete_training(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_trainings"});
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        const auto row = find_training(s, ctx, id);
        if (!row) throw NotFound("Training not found");
        // Enrolments go first, so that none is left pointing at a training that no longer exists.
        // Being in one transaction, either both deletes happen or neither.
        s.execute("DELETE FROM hr_training_enrollments WHERE training_id = ? AND business_id = ?", {id, ctx.business_id});
        s.execute("DELETE FROM hr_trainings WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        // The audit entry uses the row read before the deletes, since nothing could be read
        // afterwards.
        data::record_audit(s, &ctx, "delete", "training", id, training_json(*row), Json::object(), "Training deleted");
    });
    return app::ok({{"id", app::id_json(id)}}, "Training deleted");
}

Response enroll(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    // The try surrounds the whole transaction, so a unique key violation leaves it as an exception
    // first and is turned into a 409 only outside, once the seat taken in the same transaction is
    // given back.
    try {
        const Json record = services.db.transaction([&](data::Session& s) {
            const auto training = find_training(s, ctx, id);
            if (!training) throw NotFound("Training not found");
            // This gives the common case a clear message, but two requests by one person at the
            // same moment can both pass it; the unique key then stops the second.
            if (training->get<std::int64_t>("mine") > 0) throw Conflict("You are already enrolled in this training");
            const std::string status = training->get<std::string>("status");
            if (status != "upcoming" && status != "ongoing") throw Conflict("Enrolment is closed for this training");
            const std::string now = data::now_timestamp();
            // The limit is tested and the seat taken in one statement, so no other enrolment can
            // slip in between. With 2 seats and 1 taken, two requests may both get here: the first
            // raises the count to 2, the second finds 2 < 2 false, changes no row and is refused.
            // The status is tested again because it may have changed since it was read.
            if (s.execute("UPDATE hr_trainings SET enrolled_count = enrolled_count + 1, updated_at = ? "
                          "WHERE id = ? AND business_id = ? AND status IN ('upcoming', 'ongoing') "
                          "AND (max_seats IS NULL OR max_seats = 0 OR enrolled_count < max_seats)",
                          {now, id, ctx.business_id}) == 0)
                throw Conflict("This training is full");
            const std::int64_t enrolment = s.insert(
                "INSERT INTO hr_training_enrollments (business_id, training_id, user_id, created_at) VALUES (?, ?, ?, ?)",
                {ctx.business_id, id, ctx.user_id, now});
            // The training is read again because the earlier row has the old count; this one
            // includes the new seat and reports the caller as enrolled.
            const Json after = training_json(*find_training(s, ctx, id));
            data::record_audit(s, &ctx, "create", "training_enrollment", enrolment, Json::object(),
                               {{"trainingId", app::id_json(id)}}, "Enrolled in a training");
            return after;
        });
        return app::ok(record, "Enrolled", 201);
    } catch (const data::UniqueViolation&) {
        throw Conflict("You are already enrolled in this training");
    }
}

// There is no status check, so a member can leave a completed or cancelled training too.
Response unenroll(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json record = services.db.transaction([&](data::Session& s) {
        if (!find_training(s, ctx, id)) throw NotFound("Training not found");
        const auto enrolment = s.query_row(
            "SELECT id FROM hr_training_enrollments WHERE training_id = ? AND user_id = ? AND business_id = ?",
            {id, ctx.user_id, ctx.business_id});
        if (!enrolment) throw NotFound("You are not enrolled in this training");
        // The counter drops only if this request removed the row. Two simultaneous requests to
        // leave may both have read the enrolment, and lowering the count twice for one person
        // would free a seat that is still taken. The condition on the count keeps it from going
        // below zero.
        if (s.execute("DELETE FROM hr_training_enrollments WHERE id = ?", {enrolment->get<std::int64_t>("id")}) == 1)
            s.execute("UPDATE hr_trainings SET enrolled_count = enrolled_count - 1, updated_at = ? "
                      "WHERE id = ? AND business_id = ? AND enrolled_count > 0",
                      {data::now_timestamp(), id, ctx.business_id});
        data::record_audit(s, &ctx, "delete", "training_enrollment", enrolment->get<std::int64_t>("id"),
                           {{"trainingId", app::id_json(id)}}, Json::object(), "Left a training");
        return training_json(*find_training(s, ctx, id));
    });
    return app::ok(record, "Unenrolled");
}

// Returns the caller's enrolments in the order they were made, whatever the status of the
// training. It gives only the training's id, so details have to come from the training list.
Response my_enrollments(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    Json out = Json::array();
    for (const auto& row : services.db.query(
             "SELECT id, training_id, created_at FROM hr_training_enrollments WHERE business_id = ? AND user_id = ? ORDER BY id",
             {app::business_of(ctx), ctx.user_id}))
        out.push_back({{"id", app::id_json(row.get<std::int64_t>("id"))},
                       {"trainingId", app::id_json(row.get<std::int64_t>("training_id"))},
                       {"createdAt", row.get<std::string>("created_at")}});
    return app::ok(out);
}

}  // namespace talvora::people::directory
