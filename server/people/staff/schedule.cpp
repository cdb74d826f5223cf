// The working days and hours of a staff member of a medical business, which
// the clinic reads for doctors' availability. Read by the staff, attendance
// and appointment managers; written by staff managers of a business that
// has the medical module.
#include <algorithm>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/auth.hpp"
#include "core/data/timestamp.hpp"
#include "people/staff/handlers.hpp"

namespace talvora::people::staff {

namespace {

// Serves both as the list of accepted names and as the sort order, so the sequence matters.
const std::vector<std::string> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

constexpr std::string_view kSchedule =
    "SELECT working_days, work_start_time, work_end_time FROM staff_schedules WHERE user_id = ? AND business_id = ?";
constexpr std::string_view kUpsertUpdate =
    "UPDATE staff_schedules SET working_days = ?, work_start_time = ?, work_end_time = ?, updated_at = ? "
    "WHERE user_id = ? AND business_id = ?";
constexpr std::string_view kUpsertInsert =
    "INSERT INTO staff_schedules (user_id, business_id, working_days, work_start_time, work_end_time, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?)";

// Without a stored row the answer is no working days and 09:00 to 18:00. save_schedule falls back
// to the same hours, so the two places must change together.
Json schedule_json(data::Session& s, std::int64_t business_id, std::int64_t user_id) {
    const auto row = s.query_row(kSchedule, {user_id, business_id});
    if (!row) return Json{{"workingDays", Json::array()}, {"workStartTime", "09:00"}, {"workEndTime", "18:00"}};
    return Json{{"workingDays", data::parse_codes(row->get<std::string>("working_days"))},
                {"workStartTime", row->get<std::string>("work_start_time")},
                {"workEndTime", row->get<std::string>("work_end_time")}};
}

// The length is tested first, so the indexed characters exist. Comparing as text works because
// both parts are two digits: "23:59" passes, "24:00" and "18:60" fail, and "9:30" fails on length.
bool is_clock(const std::string& t) {
    return t.size() == 5 && t[2] == ':' && std::isdigit(static_cast<unsigned char>(t[0])) &&
           std::isdigit(static_cast<unsigned char>(t[1])) && std::isdigit(static_cast<unsigned char>(t[3])) &&
           std::isdigit(static_cast<unsigned char>(t[4])) && t.substr(0, 2) < "24" && t.substr(3) < "60";
}

// A missing or empty time gives the fallback, not the stored value.
std::string read_clock(const Json& body, std::string_view field, const char* fallback) {
    const auto t = app::optional_text(body, field, {0, 5}).value_or("");
    if (t.empty()) return fallback;
    if (!is_clock(t)) throw BadRequest(std::string(field), std::string(field) + " must be a time as HH:MM");
    return t;
}

// Looks at the codes of the business, not of the user. An empty list passes as unrestricted; a
// list with entries must contain access_medical.
void require_medical(const AuthContext& ctx) {
    const auto& codes = ctx.business_permission_codes;
    if (!codes.empty() && std::find(codes.begin(), codes.end(), "access_medical") == codes.end())
        throw Forbidden("This feature is not enabled for your business");
}

}  // namespace

Response get_schedule(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_staff", "manage_attendance", "manage_appointments", "manage_doctors", "access_medical"});
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        // The account itself is not used. Without this call an id that has no account would be
        // answered with the default hours as if it were a staff member.
        find_account(s, ctx, id);
        return app::ok(schedule_json(s, ctx.business_id, id));
    });
}

Response save_schedule(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_staff"});
    require_medical(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    // Stays empty when workingDays is missing or null, and is stored that way: a save replaces the
    // whole schedule and does not merge with the old one.
    std::vector<std::string> days;
    if (auto it = body.find("workingDays"); it != body.end() && !it->is_null()) {
        if (!it->is_array()) throw BadRequest("workingDays", "workingDays must be a list of days");
        for (const auto& d : *it) {
            // The match is exact, so "mon" or "Monday" is refused.
            if (!d.is_string() || std::find(kDays.begin(), kDays.end(), d.get<std::string>()) == kDays.end())
                throw BadRequest("workingDays", "workingDays holds a day that is not Mon to Sun");
            // Repeated days are dropped and the rest sorted into week order, so ["Fri", "Mon",
            // "Fri"] is stored as ["Mon", "Fri"].
            if (std::find(days.begin(), days.end(), d.get<std::string>()) == days.end())
                days.push_back(d.get<std::string>());
        }
        std::sort(days.begin(), days.end(), [](const std::string& a, const std::string& b) {
            return std::find(kDays.begin(), kDays.end(), a) < std::find(kDays.begin(), kDays.end(), b);
        });
    }
    const std::string start = read_clock(body, "workStartTime", "09:00");
    const std::string end = read_clock(body, "workEndTime", "18:00");
    // Text order equals time order for zero-padded HH:MM. Equal times and shifts past midnight,
    // such as 22:00 to 06:00, are refused, and so is a start of 19:00 sent alone, because the end
    // falls back to 18:00.
    if (end <= start) throw BadRequest("workEndTime", "The end time must be after the start time");

    const Json record = services.db.transaction([&](data::Session& s) {
        check_target(ctx, find_account(s, ctx, id));
        const Json before = schedule_json(s, ctx.business_id, id);
        const std::string now = data::now_timestamp();
        const std::string days_text = Json(days).dump();
        // The update is tried first and the insert runs only when it touched no row. The two
        // statements take their parameters in different orders.
        if (s.execute(kUpsertUpdate, {days_text, start, end, now, id, ctx.business_id}) == 0)
            s.execute(kUpsertInsert, {id, ctx.business_id, days_text, start, end, now});
        Json after = schedule_json(s, ctx.business_id, id);
        // A first save is also recorded as an update, with the default schedule as its before
        // state.
        data::record_audit(s, &ctx, "update", "staff_schedule", id, before, after, "Working schedule saved");
        return after;
    });
    return app::ok(record, "Schedule saved");
}

}  // namespace talvora::people::staff
