// Attendance records. Staff clock themselves in and out and take breaks
// (the service stamps every punch with its own clock and files it under the
// ClientDate the device sends, which must be within a day of the business's
// own date); managers list a range with the absences filled in, add, correct
// and delete records; doctors keep their own. Every figure of a record comes
// from the rules of rules.hpp.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"
#include "people/attendance/handlers.hpp"

namespace talvora::people::attendance {

namespace {

// Also the answer when a record exists but its staff member cannot be found.
constexpr const char* kNotFound = "Attendance record not found";
// Counts both end days: a difference of 91 between from and to is 92 days and passes, a difference
// of 92 is refused.
constexpr Day kMaxRange = 92;

// Turns minutes into hours with two decimals: 500 minutes are 8.333 hours and come out as 8.33. No
// minutes gives null, which keeps "not known" apart from 0.
Json hours_json(std::optional<int> minutes) {
    if (!minutes) return nullptr;
    return std::round(*minutes / 60.0 * 100) / 100;
}

// A punch that has not happened is null in the answer, such as the end of a break still running.
Json stamp_json(const std::optional<std::int64_t>& t) { return t ? Json(seconds_stamp(*t)) : Json(nullptr); }

// The id goes out as text, like the other ids in these answers.
Json member_json(const Member& m) {
    return {{"id", std::to_string(m.id)}, {"name", m.name}, {"email", m.email}};
}

// Today in the business's zone.
Day local_today(std::string_view zone) { return to_local(zone, now_seconds()).day; }

// The ClientDate of a clock action: a real date within a day of the business's date.
Day client_date(const std::optional<std::string>& text, std::string_view zone) {
    // The date is mandatory because the service does not guess which day a punch belongs to.
    if (!text) throw BadRequest("clientDate", "clientDate is required");
    auto day = parse_date(*text);
    if (!day) throw BadRequest("clientDate", "clientDate must be a date as YYYY-MM-DD");
    // A device east or west of the business may already be on the next date or still on the
    // previous one. With a business date of the 10th, the 9th, 10th and 11th pass.
    if (std::llabs(*day - local_today(zone)) > 1)
        throw BadRequest("clientDate", "clientDate must be today's date on this device");
    return *day;
}

// What is needed to work out the figures of any record of one business, loaded once per request
// and passed along.
struct Scope {
    Policy policy;
    std::string zone;
};

Scope scope_of(data::Session& s, std::int64_t business) { return {load_policy(s, business), business_zone(s, business)}; }

// The full view of one stored record, including the person. It looks up the leave of that single
// day by itself, so lists load the leave for their whole range and call record_json directly
// instead.
Json day_json(data::Session& s, std::int64_t business, const Scope& sc, const Member& m, const StoredRecord& r) {
    const auto leave = approved_leave(s, business, m.id, r.day, r.day);
    const Leave kind = leave.count(r.day) ? leave.at(r.day) : Leave::none;
    return record_json(sc.policy, shift_for(sc.policy, m.shift_start, m.shift_end), sc.zone, r, kind, now_seconds(),
                       &m);
}

// The caller's record of `day`, if any.
std::optional<StoredRecord> own_record(data::Session& s, std::int64_t business, std::int64_t user, Day day) {
    // The range is one day long, so the first row is the one wanted.
    auto rows = load_records(s, business, user, day, day);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

// The signed-in user as a member of the business they act for. The shift times used for the
// figures come from this member, so a user without a membership is refused before any record is
// read.
Member caller(data::Session& s, const AuthContext& ctx) {
    auto m = find_member(s, app::business_of(ctx), ctx.user_id);
    if (!m) throw Forbidden("Not a member of this business");
    return *m;
}

}  // namespace

// Builds the view that stored records share across the handlers. The moment is passed in rather
// than read here, so all rows of a list are measured against the same now. Without a member the
// "user" key is left out, as the own-history lists do.
Json record_json(const Policy& policy, const Shift& shift, std::string_view zone, const StoredRecord& r, Leave leave,
                 std::int64_t now, const Member* member) {
    // Late and early times, worked minutes and status all come from this one result, which keeps
    // them consistent with each other.
    const DayResult day = evaluate_record(policy, shift, zone, r, leave, now);
    Json breaks = Json::array();
    // The loop keeps the order of the stored breaks; a break without an end is the one still
    // running.
    for (const auto& b : r.breaks)
        breaks.push_back({{"id", std::to_string(b.id)}, {"breakStart", seconds_stamp(b.start)}, {"breakEnd", stamp_json(b.end)}});
    Json out{{"id", std::to_string(r.id)},
             {"date", format_date(r.day)},
             {"clockIn", stamp_json(r.clock_in)},
             {"clockOut", stamp_json(r.clock_out)},
             {"hoursWorked", hours_json(day.worked_minutes)},
             {"scheduledHours", std::round(shift.minutes() / 60.0 * 100) / 100},
             {"totalBreakMinutes", r.break_minutes(now)},
             {"breakMinutesAllowed", policy.break_allowed},
             {"isOnBreak", r.on_break()},
             {"breaks", breaks},
             {"lateClockIn", day.late ? Json(*day.late) : Json(nullptr)},
             {"earlyClockOut", day.early_out ? Json(*day.early_out) : Json(nullptr)},
             {"lateMinutes", day.late_minutes},
             {"status", day.status ? Json(*day.status) : Json(nullptr)},
             {"notes", r.notes ? Json(*r.notes) : Json(nullptr)},
             {"isLeave", false}};
    if (member) out["user"] = member_json(*member);
    return out;
}

// Answers null, not an error, when the caller has no record for that day, so a device can ask
// before the first clock-in.
Response current(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    return services.db.with_session([&](data::Session& s) {
        const Scope sc = scope_of(s, business);
        const Member me = caller(s, ctx);
        // Checked by the same rule as the clock actions, so a device asks about the same day it
        // would punch on.
        const Day day = client_date(request.query_param("clientDate"), sc.zone);
        auto r = own_record(s, business, me.id, day);
        return app::ok(r ? day_json(s, business, sc, me, *r) : Json(nullptr));
    });
}

namespace {

// The caller's records in the range given by from and to (both or neither;
// without them the last year).
Json own_history(data::Session& s, const AuthContext& ctx, const Request& request, Day default_days) {
    const std::int64_t business = app::business_of(ctx);
    const Scope sc = scope_of(s, business);
    const Member me = caller(s, ctx);
    // The default range ends on the business's today, which can differ from the server's date.
    Day to = local_today(sc.zone);
    Day from = to - default_days;
    auto f = request.query_param("from");
    auto t = request.query_param("to");
    if (f && t && !f->empty() && !t->empty()) {
        auto pf = parse_date(*f);
        auto pt = parse_date(*t);
        if (!pf) throw BadRequest("from", "from must be a date as YYYY-MM-DD");
        if (!pt) throw BadRequest("to", "to must be a date as YYYY-MM-DD");
        // Equal dates are allowed and give a single day.
        if (*pf > *pt) throw BadRequest("from", "from must not be after to");
        if (*pt - *pf > 400) throw BadRequest("from", "The range can span at most 400 days");
        from = *pf;
        to = *pt;
    }
    // One lookup covers the whole range; each record below then finds its day in the map.
    const auto leave = approved_leave(s, business, me.id, from, to);
    const Shift shift = shift_for(sc.policy, me.shift_start, me.shift_end);
    // Read once, so an open shift or break is measured to the same second in each row.
    const std::int64_t now = now_seconds();
    Json rows = Json::array();
    for (const auto& r : load_records(s, business, me.id, from, to)) {
        auto it = leave.find(r.day);
        // A day missing from the map is a day without approved leave. The caller knows who they
        // are, so no member is passed.
        rows.push_back(record_json(sc.policy, shift, sc.zone, r, it == leave.end() ? Leave::none : it->second, now, nullptr));
    }
    return rows;
}

}  // namespace

Response history(Request& request, Services& services) {
    return services.db.with_session([&](data::Session& s) { return app::ok(own_history(s, *request.auth, request, 365)); });
}

Response doctor_records(Request& request, Services& services) {
    return services.db.with_session([&](data::Session& s) {
        Json rows = own_history(s, *request.auth, request, 365);
        // Keeps the first 30 rows in the order load_records gave them. The size test comes first
        // because begin() + 30 on a shorter list would run past its end.
        if (rows.size() > 30) rows.erase(rows.begin() + 30, rows.end());
        return app::ok(rows);
    });
}

// Birthdays and work anniversaries from today up to and including 30 days ahead, measured on the
// business's own date. The events are worked out from the members' dates on each call and nothing
// is stored.
Response upcoming_events(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        const Day today = local_today(business_zone(s, business));
        struct Event {
            Day day;
            Json json;
        };
        std::vector<Event> events;
        for (const auto& m : list_members(s, business, true)) {
            // Adds at most one event for one stored date. The type also goes into the event's id,
            // which keeps a person's birthday and anniversary apart.
            auto add = [&](const std::optional<std::string>& date, const char* type, const std::string& title) {
                // Only the first ten characters are read as the date, so a stored value with a
                // time after it works too. A missing, short or unreadable date is passed over
                // without failing the whole list.
                if (!date || date->size() < 10) return;
                auto d = parse_date(date->substr(0, 10));
                if (!d) return;
                int y, mo, dd, ty, tm, td;
                civil_from_days(*d, y, mo, dd);
                civil_from_days(today, ty, tm, td);
                // Next year has to be tried because the window can cross New Year: on 20 December
                // a birthday on 5 January is already past in this year but 16 days away in the
                // next.
                for (int year : {ty, ty + 1}) {
                    // The day is cut to the length of the month, so 29 February falls on 28
                    // February in a common year.
                    const Day at = days_from_civil(year, mo, std::min(dd, days_in_month(year, mo)));
                    // Someone who joined this year, or will join later, has no anniversary yet;
                    // the first one comes in the year after joining.
                    if (at >= today && at <= today + 30 && !(std::string(type) == "anniversary" && year <= y)) {
                        events.push_back({at, {{"id", std::string(type) + "-" + std::to_string(m.id)},
                                               {"type", type},
                                               {"title", title},
                                               {"name", m.name},
                                               {"date", format_date(at)},
                                               {"years", year - y},
                                               {"daysUntil", at - today}}});
                        // The nearer year is tried first, so the search can stop at the first hit.
                        break;
                    }
                }
            };
            add(m.date_of_birth, "birthday", m.name + "'s birthday");
            add(m.joining_date, "anniversary", m.name + "'s work anniversary");
        }
        // Members were visited one after another, so the dates are mixed until this sort puts the
        // nearest first.
        std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.day < b.day; });
        Json out = Json::array();
        for (auto& e : events) out.push_back(std::move(e.json));
        return app::ok(out);
    });
}

namespace {

// The order has to match kMessages in clock, which is indexed by these values.
enum class Action { in, out, break_start, break_end };

// The one path behind clocking in, clocking out and both break actions. It finds the day's record,
// checks that the action fits the record's state, writes the punch and answers with the record as
// it then stands. A day runs from clock-in through any number of breaks to one clock-out, after
// which these actions are refused.
Response clock(Request& request, Services& services, Action action) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    // An empty request body is treated as an empty object, so the caller gets the error about the
    // missing clientDate instead of one about the body.
    const Json& body = request.body.empty() ? Json::object() : app::object_body(request);
    const Json saved = services.db.transaction([&](data::Session& s) {
        const Scope sc = scope_of(s, business);
        const Member me = caller(s, ctx);
        const Day day = client_date(app::optional_text(body, "clientDate", {1, 10}), sc.zone);
        // A single stamp serves every write of this action, so the punch and the row's updated_at
        // agree.
        const std::string now = data::now_timestamp();
        // One clock action of a user at a time: their own row is the lock.
        data::lock_record(s, "users", me.id, business);
        // Has to be read after the lock. Read before it, two clock-ins sent at once could both
        // find no record and both go on to insert one.
        auto record = own_record(s, business, me.id, day);
        if (action == Action::in) {
            if (record && record->clock_in) throw Conflict("You have already clocked in today");
            // A record can exist without a clock-in, for instance after a manager cleared it
            // through update_record. The punch then fills that row instead of adding a second one
            // for the day.
            if (record) {
                s.execute("UPDATE attendance_records SET clock_in = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                          {now, now, record->id, business});
            } else {
                s.insert("INSERT INTO attendance_records (business_id, user_id, work_date, clock_in, source, created_at, "
                         "updated_at) VALUES (?, ?, ?, ?, 'self', ?, ?)",
                         {business, me.id, format_date(day), now, now, now});
            }
        } else {
            // Clocking out and both break actions need a clock-in on the same clientDate.
            if (!record || !record->clock_in) throw BadRequest("clientDate", "You have not clocked in today");
            // Stands before the break branches as well, so no break can start or end once the day
            // is closed.
            if (record->clock_out) throw Conflict("You have already clocked out today");
            const bool open = record->on_break();
            if (action == Action::out) {
                // A running break ends at the very moment of the clock-out, so a closed record
                // does not keep a break that goes on counting.
                if (open)
                    s.execute("UPDATE attendance_breaks SET break_end = ? WHERE record_id = ? AND break_end IS NULL",
                              {now, record->id});
                s.execute("UPDATE attendance_records SET clock_out = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                          {now, now, record->id, business});
            } else if (action == Action::break_start) {
                // Only one break may be open at a time; ending a break relies on this, since it
                // updates whichever one has no end.
                if (open) throw Conflict("You are already on a break");
                // Adds up the day's breaks so far. With 60 minutes allowed, 59 used still lets a
                // break start and 60 does not; an allowance of 0 refuses every break. The check is
                // made at the start only, so a break may run past the allowance.
                if (record->break_minutes(now_seconds()) >= sc.policy.break_allowed)
                    throw Conflict("Daily break allowance already used up");
                s.insert("INSERT INTO attendance_breaks (business_id, record_id, break_start) VALUES (?, ?, ?)",
                         {business, record->id, now});
            } else {
                // Without this check the update would match no row and the caller would be told
                // that a break had ended.
                if (!open) throw BadRequest("clientDate", "You are not on a break");
                s.execute("UPDATE attendance_breaks SET break_end = ? WHERE record_id = ? AND break_end IS NULL",
                          {now, record->id});
            }
        }
        // Read again so that the answer holds the punch just written. The record is there by now:
        // it was either found above or inserted.
        return day_json(s, business, sc, me, *own_record(s, business, me.id, day));
    });
    // Indexed by the numeric value of Action, so a new action needs its message at the same
    // position.
    static constexpr const char* kMessages[] = {"Clocked in successfully", "Clocked out successfully", "Break started",
                                                "Break ended"};
    return app::ok(saved, kMessages[static_cast<int>(action)]);
}

}  // namespace

Response clock_in(Request& request, Services& services) { return clock(request, services, Action::in); }
Response clock_out(Request& request, Services& services) { return clock(request, services, Action::out); }
Response break_start(Request& request, Services& services) { return clock(request, services, Action::break_start); }
Response break_end(Request& request, Services& services) { return clock(request, services, Action::break_end); }

// Returns the stored records of the range plus a made-up row for each active member's working day
// without one. Stored records are read first and noted in seen; the second pass walks the days and
// fills what seen does not hold. Both kinds of row carry the same keys, so a view can treat them
// alike.
Response staff_records(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    Day from, to;
    // A single date wins over from and to when all are sent.
    if (auto d = request.query_param("date"); d && !d->empty()) {
        auto day = parse_date(*d);
        if (!day) throw BadRequest("date", "date must be a date as YYYY-MM-DD");
        from = to = *day;
    } else {
        auto f = parse_date(request.query_param("from").value_or(""));
        auto t = parse_date(request.query_param("to").value_or(""));
        if (!f) throw BadRequest("from", "from must be a date as YYYY-MM-DD");
        if (!t) throw BadRequest("to", "to must be a date as YYYY-MM-DD");
        if (*f > *t) throw BadRequest("from", "from must not be after to");
        // The limit bounds the work below, which grows with days times members.
        if (*t - *f >= kMaxRange) throw BadRequest("from", "The range can span at most 92 days");
        from = *f;
        to = *t;
    }
    return services.db.with_session([&](data::Session& s) {
        const Scope sc = scope_of(s, business);
        const Day today = local_today(sc.zone);
        const std::int64_t now = now_seconds();
        std::map<std::int64_t, Member> members;
        // Members who are not active are kept in the map so that their stored records still show;
        // the second pass skips them.
        for (auto& m : list_members(s, business, false)) members.emplace(m.id, m);
        // Only the presence of a key counts, the bool is not read.
        std::map<std::pair<std::int64_t, Day>, bool> seen;
        Json rows = Json::array();
        std::map<std::int64_t, std::map<Day, Leave>> leave;
        // Loads a person's leave on first use and keeps it for the rest of the request, so nobody
        // is looked up twice. The returned reference stays good while others are added, as
        // std::map does not move its entries.
        auto leave_of = [&](std::int64_t user) -> std::map<Day, Leave>& {
            auto it = leave.find(user);
            if (it == leave.end()) it = leave.emplace(user, approved_leave(s, business, user, from, to)).first;
            return it->second;
        };
        // User 0 stands for no single user here: the rows of the whole business come back and are
        // matched to members below.
        for (const auto& r : load_records(s, business, 0, from, to)) {
            auto m = members.find(r.user_id);
            // A record whose user is not in the member list is left out, since its shift and name
            // would be unknown.
            if (m == members.end()) continue;
            seen[{r.user_id, r.day}] = true;
            auto& days = leave_of(r.user_id);
            auto it = days.find(r.day);
            rows.push_back(record_json(sc.policy, shift_for(sc.policy, m->second.shift_start, m->second.shift_end), sc.zone,
                                       r, it == days.end() ? Leave::none : it->second, now, &m->second));
        }
        // Working days up to today without a record: an absence, or the day's leave.
        for (Day d = to; d >= from; --d) {
            // Weekly days off and future days get no made-up row, even when leave covers them. A
            // stored record on such a day was already added above.
            if (d > today || sc.policy.off_days[weekday(d)]) continue;
            for (const auto& [id, m] : members) {
                // A stored record of any kind, even one without punches, prevents the made-up row.
                if (!m.active || seen.count({id, d})) continue;
                // Nobody is absent before they joined. A joining date that cannot be read counts
                // as day 0 and so does not hide absences.
                if (m.joining_date && parse_date(m.joining_date->substr(0, 10)).value_or(0) > d) continue;
                auto& days = leave_of(id);
                auto it = days.find(d);
                std::optional<std::string> status;
                if (it != days.end()) {
                    // An empty record for the day is run through the usual rules, so the name of a
                    // leave status is decided in one place for stored and made-up rows.
                    StoredRecord none;
                    none.day = d;
                    status = evaluate_record(sc.policy, {}, sc.zone, none, it->second, now).status;
                } else if (d < today) {
                    status = "Absent";
                }
                const Shift shift = shift_for(sc.policy, m.shift_start, m.shift_end);
                // The id is text built from member and date. It is unique within the list but
                // names no stored record, so it cannot be used to update or delete one.
                rows.push_back({{"id", "absent-" + std::to_string(id) + "-" + format_date(d)},
                                {"user", member_json(m)},
                                {"date", format_date(d)},
                                {"clockIn", nullptr},
                                {"clockOut", nullptr},
                                {"hoursWorked", nullptr},
                                {"scheduledHours", std::round(shift.minutes() / 60.0 * 100) / 100},
                                {"totalBreakMinutes", 0},
                                {"breakMinutesAllowed", sc.policy.break_allowed},
                                {"isOnBreak", false},
                                {"breaks", Json::array()},
                                {"lateClockIn", nullptr},
                                {"earlyClockOut", nullptr},
                                {"lateMinutes", 0},
                                {"status", status ? Json(*status) : Json(nullptr)},
                                {"notes", nullptr},
                                {"isLeave", it != days.end()}});
            }
        }
        // Newest day first. Dates as YYYY-MM-DD sort the same as text and as dates, and the stable
        // sort keeps stored records ahead of made-up rows of the same day.
        std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
            return a["date"].get<std::string>() > b["date"].get<std::string>();
        });
        return app::ok(rows);
    });
}

namespace {

// A punch of the body: "HH:MM" on `day` in the business's zone, or an ISO
// date-time; none for absent, null or "".
std::optional<std::int64_t> punch_of(const Json& body, std::string_view field, Day day, std::string_view zone) {
    auto it = body.find(field);
    // The empty result covers both "not sent" and "cleared"; update_record tells them apart by
    // testing for the key first.
    if (it == body.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty())) return std::nullopt;
    if (!it->is_string()) throw BadRequest(std::string(field), std::string(field) + " must be a time");
    const std::string text = it->get<std::string>();
    // The clock form is tried first and needs day and zone to become a moment. An ISO date-time
    // carries its own date, so day plays no part in it.
    if (auto hm = parse_clock(text)) return from_local(zone, day, *hm);
    if (auto t = parse_iso(text)) return *t;
    throw BadRequest(std::string(field), std::string(field) + " must be a time as HH:MM or an ISO date-time");
}

// The rules for a pair of punches. A clock-in alone passes as an open shift, and so does a record
// without punches; exactly 24 hours passes and one second more does not.
void check_punches(std::optional<std::int64_t> in, std::optional<std::int64_t>& out) {
    if (out && !in) throw BadRequest("clockIn", "A clock-out needs a clock-in");
    // Equal times are refused as well, so a finished shift has a length above zero.
    if (in && out && *out <= *in) throw BadRequest("clockOut", "Clock-out must be after clock-in");
    if (in && out && *out - *in > 24 * 3600) throw BadRequest("clockOut", "A shift cannot be longer than 24 hours");
}

// Reads the status a manager sets by hand. Null or an empty text gives no value, which removes the
// override and lets the rules decide again.
std::optional<std::string> status_of(const Json& body) {
    auto it = body.find("status");
    if (it == body.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty())) return std::nullopt;
    // The type is tested first because reading a number or list as a string would throw a
    // different error than the one meant for the caller.
    if (!it->is_string() ||
        std::find(kStatuses.begin(), kStatuses.end(), it->get<std::string>()) == kStatuses.end())
        throw BadRequest("status", "status must be one of the attendance statuses");
    return it->get<std::string>();
}

}  // namespace

// Adds a finished or still open record for a staff member, marked as manual. Unlike the clock
// actions it takes the times from the body, and a clock-in is required.
Response add_manual(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const std::int64_t user = app::id_of(body.value("userId", Json()), "userId");
    auto day = parse_date(app::require_text(body, "date", {10, 10}));
    if (!day) throw BadRequest("date", "date must be a date as YYYY-MM-DD");
    auto notes = app::optional_text(body, "notes", {0, 1000});
    // The handler lies outside the transaction: a second record for the same person and day is
    // refused by the database on insert, the transaction is left, and the violation then becomes a
    // Conflict. Two managers adding the same day at once are caught the same way.
    try {
        const Json saved = services.db.transaction([&](data::Session& s) {
            const Scope sc = scope_of(s, business);
            auto m = find_member(s, business, user);
            if (!m) throw NotFound("Staff member not found");
            // Today is taken in the business's zone, so it can only be checked once the scope is
            // loaded.
            if (*day > local_today(sc.zone)) throw BadRequest("date", "date cannot be in the future");
            auto in = punch_of(body, "clockIn", *day, sc.zone);
            if (!in) throw BadRequest("clockIn", "clockIn is required");
            // A clock-in of 22:00 with a clock-out of 06:00 puts the clock-out 16 hours too early
            // at first; the added 86400 seconds make it a shift of 8 hours. Equal clock times
            // become exactly 24 hours. An ISO date-time is not moved, so one that lies before the
            // clock-in is refused.
            auto out = punch_of(body, "clockOut", *day, sc.zone);
            // "HH:MM" out before in: the shift ran past midnight.
            if (in && out && *out <= *in && body.value("clockOut", Json()).is_string() &&
                parse_clock(body["clockOut"].get<std::string>()))
                *out += 86400;
            // Comes after the move past midnight, otherwise each night shift given as clock times
            // would be refused.
            check_punches(in, out);
            const std::string now = data::now_timestamp();
            const std::int64_t id = s.insert(
                "INSERT INTO attendance_records (business_id, user_id, work_date, clock_in, clock_out, notes, source, "
                "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'manual', ?, ?)",
                {business, user, format_date(*day), seconds_stamp(*in), out ? data::Value(seconds_stamp(*out)) : data::Value(nullptr),
                 app::value_of(notes && !notes->empty() ? notes : std::nullopt), now, now});
            // Loaded back from the database so that the answer and the audit entry show what was
            // stored, with its figures worked out.
            Json after = day_json(s, business, sc, *m, *load_record(s, business, id));
            data::record_audit(s, &ctx, "create", "attendance_record", id, Json::object(), after,
                               "Attendance of " + m->name + " on " + format_date(*day) + " added");
            return after;
        });
        return app::ok(saved, "Attendance record added", 201);
    } catch (const data::UniqueViolation&) {
        throw Conflict("An attendance record already exists for this staff member on this date");
    }
}

// Changes the sent fields of a record and keeps the others, then checks the combined punches. The
// day and the staff member of a record cannot be changed here.
Response update_record(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const Json saved = services.db.transaction([&](data::Session& s) {
        // Locked before it is loaded, so that two updates of the same record run one after the
        // other and the second merges into the result of the first.
        data::lock_record(s, "attendance_records", id, business);
        auto r = load_record(s, business, id);
        if (!r) throw NotFound(kNotFound);
        const Scope sc = scope_of(s, business);
        auto m = find_member(s, business, r->user_id);
        if (!m) throw NotFound(kNotFound);
        // The view has to be taken before the write, since the audit entry compares it with the
        // one taken after.
        const Json before = day_json(s, business, sc, *m, *r);
        // The key test separates the two cases: "clockIn": null removes the punch, while no
        // clockIn key keeps the stored one.
        auto in = body.contains("clockIn") ? punch_of(body, "clockIn", r->day, sc.zone) : r->clock_in;
        auto out = body.contains("clockOut") ? punch_of(body, "clockOut", r->day, sc.zone) : r->clock_out;
        // Checks the merged pair, so a new clock-in is also held against a clock-out that was not
        // sent. Clearing only the clock-in of a closed record is refused.
        check_punches(in, out);
        auto status = body.contains("status") ? status_of(body) : r->status_override;
        auto notes = body.contains("notes") ? app::optional_text(body, "notes", {0, 1000}) : r->notes;
        // All four columns are written each time, which is correct because the values were merged
        // with the stored ones above.
        s.execute("UPDATE attendance_records SET clock_in = ?, clock_out = ?, status_override = ?, notes = ?, "
                  "updated_at = ? WHERE id = ? AND business_id = ?",
                  {in ? data::Value(seconds_stamp(*in)) : data::Value(nullptr),
                   out ? data::Value(seconds_stamp(*out)) : data::Value(nullptr), app::value_of(status),
                   app::value_of(notes && !notes->empty() ? notes : std::nullopt), data::now_timestamp(), id, business});
        // A record with a clock-out should have no running break, so an open one ends at the
        // clock-out. This must come before the record is loaded again, or the answer would still
        // show the break as open.
        if (out) s.execute("UPDATE attendance_breaks SET break_end = ? WHERE record_id = ? AND break_end IS NULL",
                           {seconds_stamp(*out), id});
        Json after = day_json(s, business, sc, *m, *load_record(s, business, id));
        data::record_audit(s, &ctx, "update", "attendance_record", id, before, after);
        return after;
    });
    return app::ok(saved, "Record updated");
}

Response delete_record(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // Loaded first for two reasons: an unknown id gets a not-found error, and the audit entry
        // needs the date and user, which are gone after the delete.
        auto r = load_record(s, business, id);
        if (!r) throw NotFound(kNotFound);
        s.execute("DELETE FROM attendance_records WHERE id = ? AND business_id = ?", {id, business});
        // The old state holds just the day and the person, enough to tell whose record was
        // removed; the new state is empty.
        data::record_audit(s, &ctx, "delete", "attendance_record", id,
                           {{"date", format_date(r->day)}, {"userId", std::to_string(r->user_id)}}, Json::object());
    });
    return app::ok(nullptr, "Record deleted");
}

}  // namespace talvora::people::attendance
