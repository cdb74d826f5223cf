// Leave quotas and requests. The service counts the days a request consumes,
// keeps each staff member's usage per quota and calendar year (pending and
// approved requests both hold their days, so two requests cannot together
// pass the entitlement), refuses a request that overlaps another pending or
// approved one, and lets only holders of "manage_leave" decide, never on
// their own request. Checks and the write run under the staff member's row
// lock, so concurrent requests are counted one after the other.
#include "people/leave/leave.hpp"

#include <algorithm>
#include <cmath>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"
#include "people/attendance/calendar.hpp"
#include "people/attendance/context.hpp"

namespace talvora::people::leave {

using app::Services;
using attendance::Member;

// Returns hundredths of a day, so halves and hours stay whole numbers. `start` and `end` are day
// numbers, both included; they matter only for full days, and `hours_hundredths` only for custom
// hours.
std::int64_t days_consumed(const attendance::Policy& policy, const attendance::Shift& shift, std::int64_t start,
                           std::int64_t end, std::string_view duration, std::int64_t hours_hundredths) {
    if (duration == "half_day") return 50;
    // Hundredths of an hour times 60, divided by the shift's minutes, gives hundredths of a day;
    // adding half the divisor first rounds to nearest. With a 480-minute shift, 4 hours is 400:
    // (24000 + 240) / 480 = 50, half a day. The minimum of 1 keeps a very short absence from
    // costing nothing. The shift length is the divisor and must not be zero.
    if (duration == "custom_hours")
        return std::max<std::int64_t>(1, (hours_hundredths * 60 * 100 / 100 + shift.minutes() / 2) / shift.minutes());
    std::int64_t days = 0;
    // Weekly off days inside the span cost nothing: seven dates in a row with one off day come to
    // 600. A span of off days only comes to 0, which `file_request` refuses.
    for (std::int64_t d = start; d <= end; ++d)
        if (!policy.off_days[weekday(d)]) ++days;
    return days * 100;
}

namespace {

constexpr const char* kRequestNotFound = "Leave request not found";
constexpr const char* kQuotaNotFound = "Leave quota not found";

// Storage counts in hundredths and the API in days, so 50 goes out as 0.5.
Json days_json(std::int64_t hundredths) { return hundredths / 100.0; }

Json quota_json(const data::Row& r) {
    return {{"id", std::to_string(r.get<std::int64_t>("id"))},
            {"title", r.get<std::string>("title")},
            {"totalDays", r.get<std::int64_t>("total_days")}};
}

// Hundredths of a day `user` holds of `quota` in `year` (pending and approved).
std::int64_t used_of(data::Session& s, std::int64_t business, std::int64_t user, std::int64_t quota, int year,
                     std::int64_t except = 0) {
    // Dates are stored as YYYY-MM-DD, so comparing them as text follows the calendar. Looking at
    // the start date alone is enough because `file_request` refuses a request that crosses into
    // another year.
    const std::string from = std::to_string(year) + "-01-01", to = std::to_string(year) + "-12-31";
    // COALESCE turns the NULL sum of no rows into 0, and an aggregate without GROUP BY always
    // yields one row, which is why the result is read without a check.
    return s.query_row("SELECT COALESCE(SUM(days_hundredths), 0) AS n FROM leave_requests WHERE business_id = ? "
                       "AND user_id = ? AND quota_id = ? AND status IN ('Pending', 'Approved') AND start_date >= ? "
                       "AND start_date <= ? AND id <> ?",
                       {business, user, quota, from, to, except})
        ->get<std::int64_t>("n");
}

// Throws Conflict when the member has another request, in one of the given statuses, that shares a
// date with start to end. `statuses` is pasted into the SQL as text, so it must remain a fixed
// list written in this code, never request input.
void check_overlap(data::Session& s, std::int64_t business, std::int64_t user, const std::string& start,
                   const std::string& end, std::int64_t except, const char* statuses) {
    // Two spans meet when each starts no later than the other ends, hence `end` is bound before
    // `start`. A stored 10 to 12 March clashes with a new 12 to 14 March, since 10 <= 14 and 12 >=
    // 12. Only dates are compared, so two half days on one date clash too.
    auto other = s.query_row(std::string("SELECT start_date, end_date FROM leave_requests WHERE business_id = ? AND "
                                         "user_id = ? AND id <> ? AND status IN ") +
                                 statuses + " AND start_date <= ? AND end_date >= ? ORDER BY start_date",
                             {business, user, except, end, start});
    if (other)
        throw Conflict("This leave overlaps another leave request (" + other->get<std::string>("start_date") + " → " +
                       other->get<std::string>("end_date") + ")");
}

// A request as read from the body, before any look at the database. Dates are day numbers, so that
// spans can be subtracted and walked.
struct Draft {
    std::optional<std::int64_t> quota_id;
    std::string leave_type;
    std::int64_t start = 0, end = 0;
    std::string duration;
    std::optional<std::int64_t> hours;  // hundredths
    std::optional<std::string> reason;
};

// Checks what can be judged from the body alone and names the field at fault. Rules that need the
// quota, the shift or other requests wait for `file_request`, which runs under the lock.
Draft read_draft(const Json& body) {
    Draft d;
    d.quota_id = app::optional_id(body, "quotaId");
    d.leave_type = app::optional_text(body, "leaveType", {0, 120}).value_or("");
    d.duration = app::optional_choice(body, "durationType", {"full_day", "half_day", "custom_hours"}).value_or("full_day");
    auto start = parse_date(app::require_text(body, "startDate", {10, 10}));
    if (!start) throw BadRequest("startDate", "startDate must be a date as YYYY-MM-DD");
    d.start = *start;
    if (d.duration == "full_day") {
        auto end = parse_date(app::require_text(body, "endDate", {10, 10}));
        if (!end) throw BadRequest("endDate", "endDate must be a date as YYYY-MM-DD");
        if (*end < *start) throw BadRequest("endDate", "End date cannot be before start date.");
        // Bounds the loop in `days_consumed`, which visits each date. The rule that a request
        // stays within one calendar year is stricter and is applied later.
        if (*end - *start > 366) throw BadRequest("endDate", "A leave request can span at most a year");
        d.end = *end;
    } else {
        // Half days and custom hours cover a single date, so an endDate in the body is not read
        // for them.
        d.end = d.start;
    }
    if (d.duration == "custom_hours") {
        // Hours are kept as a rounded whole number of hundredths: 2.5 becomes 250.
        auto h = app::optional_number(body, "hours", 0, 24);
        if (!h || *h <= 0) throw BadRequest("hours", "Enter how many hours you need.");
        d.hours = std::llround(*h * 100);
    }
    d.reason = app::optional_text(body, "reason", {0, 1000});
    // An empty reason counts as none. `medical_leave` relies on this when it falls back to "Leave"
    // as the type.
    if (d.reason && d.reason->empty()) d.reason.reset();
    return d;
}

// Writes the request after every check; its id.
std::int64_t file_request(data::Session& s, const AuthContext& ctx, std::int64_t business, const Member& m, Draft d,
                          const char* status) {
    // Must come before the overlap and balance queries. Without it, two requests filed at once
    // could both read the old usage and both be written.
    data::lock_record(s, "users", m.id, business);
    const auto policy = attendance::load_policy(s, business);
    const auto shift = attendance::shift_for(policy, m.shift_start, m.shift_end);
    std::optional<data::Row> quota;
    if (d.quota_id) {
        quota = s.query_row("SELECT id, title, total_days FROM leave_quotas WHERE id = ? AND business_id = ?",
                            {*d.quota_id, business});
        if (!quota) throw NotFound(kQuotaNotFound);
        // With a quota, its title replaces whatever leaveType the body carried; `update_quota`
        // later keeps this copy in step.
        d.leave_type = quota->get<std::string>("title");
    }
    // Half the shift in hundredths of an hour: minutes / 60 / 2 * 100 is minutes * 100 / 120, so
    // 480 minutes gives 400, or 4 hours. It is kept for display; a half day costs 50 whatever the
    // shift.
    if (d.duration == "half_day" && !d.hours) d.hours = shift.minutes() * 100 / 120;
    const std::int64_t days = days_consumed(policy, shift, d.start, d.end, d.duration, d.hours.value_or(0));
    if (days == 0) throw BadRequest("startDate", "The chosen dates fall on weekly off days only");
    int y, mo, dd, y2;
    civil_from_days(d.start, y, mo, dd);
    civil_from_days(d.end, y2, mo, dd);
    // Usage is booked to the year of the start date, so a request from 30 December to 2 January
    // would charge its January days to the old year. Month and day are overwritten by the second
    // call because only the years are compared.
    if (y != y2) throw BadRequest("endDate", "A leave request cannot run into the next year; split it in two");
    // The 0 stands where `decide` passes a request's own id; this request has no row yet to leave
    // out.
    check_overlap(s, business, m.id, format_date(d.start), format_date(d.end), 0, "('Pending', 'Approved')");
    if (quota) {
        const std::int64_t total = quota->get<std::int64_t>("total_days") * 100;
        const std::int64_t used = used_of(s, business, m.id, quota->get<std::int64_t>("id"), y);
        // Reaching the entitlement exactly is allowed. With 10 days (1000) and 950 used, a half
        // day makes 1000 and passes, while a full day makes 1050 and is refused with 0.5 left.
        if (used + days > total) {
            // Usage can exceed the total, because `update_quota` may lower it after requests were
            // filed; the floor keeps the message from showing a negative balance.
            const std::int64_t left = std::max<std::int64_t>(0, total - used);
            std::string left_text = std::to_string(left / 100);
            // Writes the hundredths without trailing zeros: 50 gives "0.5", 125 gives "1.25", 105
            // gives "1.05" and 200 stays "2".
            if (left % 100) left_text += "." + std::to_string(left % 100 / 10) + (left % 10 ? std::to_string(left % 10) : "");
            throw BadRequest("quotaId", "Insufficient leave balance: " + left_text + " day(s) of \"" +
                                            quota->get<std::string>("title") + "\" left");
        }
    }
    const std::string now = data::now_timestamp();
    // Leave entered by a manager or the medical desk is stored as approved straight away, so the
    // person filing it is recorded as the decider, at the same time stamp. A pending request
    // leaves both columns NULL.
    const bool decided = std::string_view(status) == "Approved";
    const std::int64_t id = s.insert(
        "INSERT INTO leave_requests (business_id, user_id, quota_id, leave_type, start_date, end_date, duration_type, "
        "hours_hundredths, days_hundredths, reason, status, decided_by, decided_at, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {business, m.id, d.quota_id ? data::Value(*d.quota_id) : data::Value(nullptr), d.leave_type,
         format_date(d.start), format_date(d.end), d.duration, d.hours ? data::Value(*d.hours) : data::Value(nullptr),
         days, app::value_of(d.reason), std::string(status), decided ? data::Value(ctx.user_id) : data::Value(nullptr),
         decided ? data::Value(now) : data::Value(nullptr), now, now});
    data::record_audit(s, &ctx, "create", "leave_request", id, Json::object(),
                       {{"name", m.name}, {"leaveType", d.leave_type}, {"startDate", format_date(d.start)},
                        {"endDate", format_date(d.end)}, {"status", status}});
    return id;
}

// Ends in an open WHERE clause: callers append further conditions with AND and must bind the
// business id first. The left joins keep requests that have no quota, such as medical leave, and
// members without a department.
constexpr std::string_view kRequestSelect =
    "SELECT r.id, r.user_id, r.quota_id, r.leave_type, r.start_date, r.end_date, r.duration_type, r.hours_hundredths, "
    "r.days_hundredths, r.reason, r.status, r.admin_notes, r.created_at, u.name, u.employee_code, d.name AS department, "
    "q.title AS quota_title FROM leave_requests r JOIN users u ON u.id = r.user_id "
    "LEFT JOIN departments d ON d.id = u.department_id LEFT JOIN leave_quotas q ON q.id = r.quota_id "
    "WHERE r.business_id = ?";

Json request_json(const data::Row& r) {
    auto hours = r.get_opt<std::int64_t>("hours_hundredths");
    return {{"id", std::to_string(r.get<std::int64_t>("id"))},
            {"user",
             {{"id", std::to_string(r.get<std::int64_t>("user_id"))},
              {"name", r.get<std::string>("name")},
              {"department", app::text_or_null(r, "department")},
              {"employeeId", app::text_or_null(r, "employee_code")}}},
            {"quota", r.is_null("quota_title") ? Json(nullptr) : Json{{"title", r.get<std::string>("quota_title")}}},
            {"quotaId", app::id_or_null(r, "quota_id")},
            {"leaveType", r.get<std::string>("leave_type")},
            {"startDate", r.get<std::string>("start_date")},
            {"endDate", r.get<std::string>("end_date")},
            {"durationType", r.get<std::string>("duration_type")},
            {"hours", hours ? Json(*hours / 100.0) : Json(nullptr)},
            {"daysConsumed", days_json(r.get<std::int64_t>("days_hundredths"))},
            {"reason", app::text_or_null(r, "reason")},
            {"status", r.get<std::string>("status")},
            {"adminNotes", app::text_or_null(r, "admin_notes")},
            {"createdAt", r.get<std::string>("created_at")}};
}

// Reads the request through the same query and shape as the list. Called after a write in the same
// transaction, it returns the row with its joined names; an id from another business gives the
// same NotFound as an unknown one.
Json load_request(data::Session& s, std::int64_t business, std::int64_t id) {
    auto row = s.query_row(std::string(kRequestSelect) + " AND r.id = ?", {business, id});
    if (!row) throw NotFound(kRequestNotFound);
    return request_json(*row);
}

Response list_requests(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const auto paging = app::paging(request, 10);
    auto status = request.query_param("status");
    if (status && !status->empty() && *status != "Pending" && *status != "Approved" && *status != "Rejected")
        throw BadRequest("status", "status must be Pending, Approved or Rejected");
    // The wide view needs the code and can be given up with mine=true. Everyone else gets their
    // own requests whatever they send, so this line, not the route, guards the list.
    const bool all = attendance::holds_code(ctx, "manage_leave") && request.query_param("mine").value_or("") != "true";
    return services.db.with_session([&](data::Session& s) {
        // The condition text and `params` must grow together and in the same order, since the
        // placeholders are matched by position. Both fragments use the alias r, which all three
        // queries define.
        std::string where;
        std::vector<data::Value> params{business};
        if (!all) {
            where += " AND r.user_id = ?";
            params.emplace_back(ctx.user_id);
        }
        // Starts at zero for each status, because GROUP BY returns no row for a status without
        // requests. It runs before the status filter is added, so the counts stay the same
        // whichever status is being viewed.
        Json counts{{"Pending", 0}, {"Approved", 0}, {"Rejected", 0}};
        for (const auto& r : s.query("SELECT r.status, COUNT(*) AS n FROM leave_requests r WHERE r.business_id = ?" +
                                         where + " GROUP BY r.status",
                                     params))
            counts[r.get<std::string>("status")] = r.get<std::int64_t>("n");
        if (status && !status->empty()) {
            where += " AND r.status = ?";
            params.emplace_back(*status);
        }
        const std::int64_t total =
            s.query_row("SELECT COUNT(*) AS n FROM leave_requests r WHERE r.business_id = ?" + where, params)
                ->get<std::int64_t>("n");
        // Limit and offset are added last, after the total was counted with the same filters, so
        // `total` covers all pages.
        params.emplace_back(static_cast<std::int64_t>(paging.limit));
        params.emplace_back(paging.offset());
        Json rows = app::rows_json(s.query(std::string(kRequestSelect) + where +
                                         " ORDER BY r.start_date DESC, r.id DESC LIMIT ? OFFSET ?",
                                     params), request_json);
        return Response::json({{"data", rows}, {"total", total}, {"statusCounts", counts}});
    });
}

Response apply(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    Draft d = read_draft(app::object_body(request));
    // A member's own request must name a quota, while `add_for_staff` and `medical_leave` may file
    // without one and then skip the balance check.
    if (!d.quota_id) throw BadRequest("quotaId", "Please select a leave type.");
    const Json saved = services.db.transaction([&](data::Session& s) {
        auto me = attendance::find_member(s, business, ctx.user_id);
        if (!me) throw Forbidden("Not a member of this business");
        // Only self-service is closed to staff on probation; the two manager paths make no such
        // check, so their leave can still be entered for them.
        if (me->employee_type && *me->employee_type == "probation")
            throw Forbidden("Staff on probation cannot apply for leave themselves");
        return load_request(s, business, file_request(s, ctx, business, *me, d, "Pending"));
    });
    return app::ok(saved, "Leave request submitted", 201);
}

Response add_for_staff(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const auto staff = app::optional_id(body, "staffId");
    if (!staff) throw BadRequest("staffId", "Please select a staff member.");
    // The body is checked before the transaction opens, so malformed input never takes the row
    // lock.
    Draft d = read_draft(body);
    const Json saved = services.db.transaction([&](data::Session& s) {
        auto m = attendance::find_member(s, business, *staff);
        if (!m) throw NotFound("Staff member not found");
        return load_request(s, business, file_request(s, ctx, business, *m, d, "Approved"));
    });
    return app::ok(saved, "Leave added for staff member", 201);
}

// The medical front desk marks a staff member on leave for whole days: an
// approved request without a quota, the reason as its type.
Response medical_leave(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const std::int64_t user = app::id_of(body.value("userId", Json()), "userId");
    // Builds a fresh body from three client fields, so a quotaId, leaveType or hours sent by the
    // client has no effect. The leave therefore draws on no quota, though the overlap, off-day and
    // calendar-year checks still apply.
    Json draft_body{{"startDate", body.value("startDate", Json())},
                    {"endDate", body.value("endDate", Json())},
                    {"durationType", "full_day"},
                    {"reason", body.value("reason", Json())}};
    Draft d = read_draft(draft_body);
    d.leave_type = d.reason.value_or("Leave");
    const Json saved = services.db.transaction([&](data::Session& s) {
        auto m = attendance::find_member(s, business, user);
        if (!m) throw NotFound("Staff member not found");
        return load_request(s, business, file_request(s, ctx, business, *m, d, "Approved"));
    });
    return app::ok(saved, "Leave marked", 201);
}

// Shared by approve and reject. Approving leaves the usage as it was, since pending days are
// already counted, and so needs no balance check; rejecting gives the days back because `used_of`
// skips that status.
Response decide(Request& request, Services& services, const char* status) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    // Notes are optional, so a request without a body is treated as an empty object instead of
    // being refused.
    const Json body = request.body.empty() ? Json::object() : app::object_body(request);
    auto notes = app::optional_text(body, "adminNotes", {0, 1000});
    if (notes && notes->empty()) notes.reset();
    const Json saved = services.db.transaction([&](data::Session& s) {
        // Read before the lock only to learn whose row to lock. The status is deliberately not
        // taken from here, as it may change while waiting.
        auto row = s.query_row("SELECT user_id FROM leave_requests WHERE id = ? AND business_id = ?", {id, business});
        if (!row) throw NotFound(kRequestNotFound);
        const std::int64_t user = row->get<std::int64_t>("user_id");
        // The same lock `file_request` takes, so filing and deciding for one person run one after
        // the other. The request is loaded again after it, so the second of two simultaneous
        // decisions sees the first and gets a conflict.
        data::lock_record(s, "users", user, business);
        const Json before = load_request(s, business, id);
        if (before["status"] != "Pending") throw Conflict("This request has already been decided");
        if (user == ctx.user_id) throw Forbidden("You cannot decide your own leave request");
        // Approval is checked against approved leave only, so another pending request does not
        // stand in the way. Rejecting needs no such check, as it takes up no dates.
        if (std::string_view(status) == "Approved")
            check_overlap(s, business, user, before["startDate"], before["endDate"], id, "('Approved')");
        const std::string now = data::now_timestamp();
        s.execute("UPDATE leave_requests SET status = ?, admin_notes = ?, decided_by = ?, decided_at = ?, updated_at = ? "
                  "WHERE id = ? AND business_id = ? AND status = 'Pending'",
                  {std::string(status), app::value_of(notes), ctx.user_id, now, now, id, business});
        // Read back after the update, so the answer and the audit entry show what was stored.
        Json after = load_request(s, business, id);
        data::record_audit(s, &ctx, "update", "leave_request", id, before, after);
        return after;
    });
    return app::ok(saved, std::string_view(status) == "Approved" ? "Leave approved" : "Leave rejected");
}

Response approve(Request& request, Services& services) { return decide(request, services, "Approved"); }
Response reject(Request& request, Services& services) { return decide(request, services, "Rejected"); }

Response list_quotas(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        Json rows = app::rows_json(s.query("SELECT id, title, total_days FROM leave_quotas WHERE business_id = ? "
                                     "ORDER BY lower(title), id",
                                     {business}), quota_json);
        return app::ok(rows);
    });
}

Response my_usage(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    return services.db.with_session([&](data::Session& s) {
        const std::string zone = attendance::business_zone(s, business);
        int y, m, d;
        // The current year is that of the business's own time zone. Around New Year it can differ
        // from UTC: at 20:00 UTC on 31 December a zone five hours ahead is already in January, and
        // the new year's usage applies.
        civil_from_days(to_local(zone, now_seconds()).day, y, m, d);
        Json rows = Json::array();
        for (const auto& r : s.query("SELECT id, title, total_days FROM leave_quotas WHERE business_id = ? "
                                     "ORDER BY lower(title), id",
                                     {business})) {
            const std::int64_t total = r.get<std::int64_t>("total_days") * 100;
            const std::int64_t used = used_of(s, business, ctx.user_id, r.get<std::int64_t>("id"), y);
            Json q = quota_json(r);
            q["usedDays"] = days_json(used);
            // Floored at 0 for the case where the entitlement was lowered below what is already
            // used; `isFull` is true then as well. Pending requests count as used here, as they do
            // when filing.
            q["remainingDays"] = days_json(std::max<std::int64_t>(0, total - used));
            q["isFull"] = used >= total;
            rows.push_back(q);
        }
        return app::ok(rows);
    });
}

// An empty field means the body did not mention it, which `update_quota` reads as keeping the
// stored value.
struct QuotaFields {
    std::optional<std::string> title;
    std::optional<std::int64_t> days;
};

// On create both keys are required, so `create_quota` may dereference both fields without a check.
// On update a key is validated only when present.
QuotaFields quota_fields(const Json& body, bool create) {
    QuotaFields f;
    if (create || body.contains("title")) f.title = app::require_text(body, "title", {1, 120});
    if (create || body.contains("totalDays")) f.days = app::require_int(body, "totalDays", 1, 366);
    return f;
}

Response create_quota(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const auto f = quota_fields(app::object_body(request), true);
    // The catch sits outside the transaction, so a duplicate title has already ended it before the
    // error is turned into a conflict. Leaving uniqueness to the database also covers two
    // creations at the same moment.
    try {
        const Json saved = services.db.transaction([&](data::Session& s) {
            const std::string now = data::now_timestamp();
            const std::int64_t id = s.insert(
                "INSERT INTO leave_quotas (business_id, title, total_days, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
                {business, *f.title, *f.days, now, now});
            Json after{{"id", std::to_string(id)}, {"title", *f.title}, {"totalDays", *f.days}};
            data::record_audit(s, &ctx, "create", "leave_quota", id, Json::object(), after);
            return after;
        });
        return app::ok(saved, "Leave quota added", 201);
    } catch (const data::UniqueViolation&) {
        throw Conflict("A leave quota titled \"" + *f.title + "\" already exists");
    }
}

Response update_quota(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const auto f = quota_fields(app::object_body(request), false);
    try {
        const Json saved = services.db.transaction([&](data::Session& s) {
            auto row = s.query_row("SELECT id, title, total_days FROM leave_quotas WHERE id = ? AND business_id = ?",
                                   {id, business});
            if (!row) throw NotFound(kQuotaNotFound);
            const Json before = quota_json(*row);
            // Values missing from the body come from the row just read, so one UPDATE serves a
            // partial change and the audit entry shows the full state.
            const std::string title = f.title.value_or(row->get<std::string>("title"));
            const std::int64_t days = f.days.value_or(row->get<std::int64_t>("total_days"));
            s.execute("UPDATE leave_quotas SET title = ?, total_days = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                      {title, days, data::now_timestamp(), id, business});
            // Requests carry their own copy of the title as leave type, so a rename is passed on
            // to every request of this quota, whatever its status, in the same transaction.
            s.execute("UPDATE leave_requests SET leave_type = ? WHERE quota_id = ? AND business_id = ?",
                      {title, id, business});
            Json after{{"id", std::to_string(id)}, {"title", title}, {"totalDays", days}};
            data::record_audit(s, &ctx, "update", "leave_quota", id, before, after);
            return after;
        });
        return app::ok(saved, "Leave quota updated");
    } catch (const data::UniqueViolation&) {
        throw Conflict("A leave quota with this title already exists");
    }
}

Response delete_quota(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // Read first for two reasons: an unknown id must give NotFound, and the audit entry needs
        // the title and total after the row is gone.
        auto row = s.query_row("SELECT id, title, total_days FROM leave_quotas WHERE id = ? AND business_id = ?",
                               {id, business});
        if (!row) throw NotFound(kQuotaNotFound);
        s.execute("DELETE FROM leave_quotas WHERE id = ? AND business_id = ?", {id, business});
        data::record_audit(s, &ctx, "delete", "leave_quota", id, quota_json(*row), Json::object());
    });
    return app::ok(nullptr, "Leave quota deleted");
}

}  // namespace

// The signed-in routes rely on their handlers to narrow the data: `list_requests` filters by
// member, `apply` files for the caller, and `my_usage` reads the caller's usage. A handler moved
// to `member` access must do the same itself, because the route then checks no code.
std::vector<app::Route> routes() {
    using app::Access;
    const Access member = Access::signed_in();
    const Access managers = Access::any_of({"manage_leave"});
    return {
        {"GET", "/api/v1/admin/leave", member, list_requests},
        {"POST", "/api/v1/admin/leave", member, apply},
        {"POST", "/api/v1/admin/leave/add-for-staff", managers, add_for_staff},
        {"POST", "/api/v1/admin/medical/leaves", Access::any_of({"manage_attendance"}, {"access_medical"}), medical_leave},
        {"PATCH", "/api/v1/admin/leave/:id/approve", managers, approve},
        {"PATCH", "/api/v1/admin/leave/:id/reject", managers, reject},
        {"GET", "/api/v1/admin/leave-quotas", member, list_quotas},
        {"GET", "/api/v1/admin/leave-quotas/my-usage", member, my_usage},
        {"POST", "/api/v1/admin/leave-quotas", managers, create_quota},
        {"PATCH", "/api/v1/admin/leave-quotas/:id", managers, update_quota},
        {"DELETE", "/api/v1/admin/leave-quotas/:id", managers, delete_quota},
    };
}

}  // namespace talvora::people::leave
