// Loading the policy, the zone, staff members, leave and records (see context.hpp).
#include "people/attendance/context.hpp"

#include <algorithm>

#include "core/api/api.hpp"
#include "core/data/query.hpp"

namespace talvora::people::attendance {

// Without a saved row the defaults of Policy stand. With one, a clock text that parse_clock
// rejects keeps the default of that field alone.
Policy load_policy(data::Session& s, std::int64_t business) {
    Policy p;
    auto row = s.query_row(
        "SELECT late_grace_minutes, late_multiplier_hundredths, half_day_cutoff_time, short_leave_cutoff_time, "
        "sandwich_leave_enabled, daily_break_minutes_allowed, weekly_off_days, default_shift_start, default_shift_end "
        "FROM attendance_policies WHERE business_id = ?",
        {business});
    if (!row) return p;
    p.late_grace_minutes = row->get<int>("late_grace_minutes");
    p.late_multiplier_hundredths = row->get<int>("late_multiplier_hundredths");
    p.half_day_cutoff = parse_clock(row->get<std::string>("half_day_cutoff_time")).value_or(p.half_day_cutoff);
    p.short_leave_cutoff = parse_clock(row->get<std::string>("short_leave_cutoff_time")).value_or(p.short_leave_cutoff);
    p.sandwich = row->get<bool>("sandwich_leave_enabled");
    p.break_allowed = row->get<int>("daily_break_minutes_allowed");
    // A saved row replaces the default off days entirely. The parse is told not to throw, so text
    // that is not a JSON array leaves a week without off days, and names that match no weekday are
    // passed over.
    p.off_days.fill(false);
    const Json off = Json::parse(row->get<std::string>("weekly_off_days"), nullptr, false);
    if (off.is_array())
        for (const auto& name : off)
            for (int i = 0; i < 7; ++i)
                if (name.is_string() && name.get<std::string>() == kWeekdayNames[i]) p.off_days[i] = true;
    p.shift_start = parse_clock(row->get<std::string>("default_shift_start")).value_or(p.shift_start);
    p.shift_end = parse_clock(row->get<std::string>("default_shift_end")).value_or(p.shift_end);
    return p;
}

// A non-empty code list decides alone, whatever the role. Only an empty one falls back to the
// role, where underscores become hyphens so that "super_admin" and "super-admin" count as the
// same.
bool holds_code(const AuthContext& ctx, std::string_view code) {
    if (ctx.permission_codes.empty()) {
        std::string role = ctx.role;
        std::replace(role.begin(), role.end(), '_', '-');
        return role == "admin" || role == "super-admin" || role == "support-staff";
    }
    return std::find(ctx.permission_codes.begin(), ctx.permission_codes.end(), code) != ctx.permission_codes.end();
}

std::string business_zone(data::Session& s, std::int64_t business) {
    auto row = s.query_row("SELECT timezone FROM business_settings WHERE business_id = ?", {business});
    return row ? row->get<std::string>("timezone") : std::string("UTC");
}

namespace {

// Ends inside the WHERE clause so that callers can append further AND conditions; the business id
// is the first bound value. member_of reads these columns by name, so the two change together.
constexpr std::string_view kMember =
    "SELECT id, name, email, role, employee_code, employee_type, shift_start_time, shift_end_time, joining_date, "
    "date_of_birth, base_salary_minor, working_days_per_week, attendance_incentive_minor, is_active FROM users "
    "WHERE business_id = ?";

Member member_of(const data::Row& r) {
    Member m;
    m.id = r.get<std::int64_t>("id");
    m.name = r.get<std::string>("name");
    m.email = r.get<std::string>("email");
    m.role = r.get<std::string>("role");
    m.employee_code = r.get_opt<std::string>("employee_code");
    m.employee_type = r.get_opt<std::string>("employee_type");
    m.shift_start = r.get_opt<std::string>("shift_start_time");
    m.shift_end = r.get_opt<std::string>("shift_end_time");
    m.joining_date = r.get_opt<std::string>("joining_date");
    m.date_of_birth = r.get_opt<std::string>("date_of_birth");
    m.base_salary_minor = r.get_opt<std::int64_t>("base_salary_minor").value_or(0);
    // Kept within 1 to 7 whatever is stored: a 0 is read as 1.
    m.working_days_per_week = std::clamp(r.get<int>("working_days_per_week"), 1, 7);
    m.attendance_incentive_minor = r.get_opt<std::int64_t>("attendance_incentive_minor").value_or(0);
    m.active = r.get<bool>("is_active");
    return m;
}

}  // namespace

// Inactive users are found too. The business condition stays in the query so that an id belonging
// to another business gives none.
std::optional<Member> find_member(data::Session& s, std::int64_t business, std::int64_t user_id) {
    auto row = s.query_row(std::string(kMember) + " AND id = ?", {business, user_id});
    if (!row) return std::nullopt;
    return member_of(*row);
}

std::vector<Member> list_members(data::Session& s, std::int64_t business, bool active_only) {
    std::string sql = std::string(kMember) + " AND " + kStaffFilter;
    if (active_only) sql += " AND is_active = 1";
    std::vector<Member> out;
    // The id breaks ties between equal names, which keeps the order the same from call to call.
    for (const auto& row : s.query(sql + " ORDER BY lower(name), id", {business})) out.push_back(member_of(row));
    return out;
}

// Picks requests that overlap the range at either end, then cuts each to it: for 1 to 31 January,
// leave from 30 December to 2 January fills the 1st and 2nd. Days without leave have no entry. The
// date texts compare correctly as strings because YYYY-MM-DD sorts in calendar order.
std::map<Day, Leave> approved_leave(data::Session& s, std::int64_t business, std::int64_t user, Day from, Day to) {
    std::map<Day, Leave> out;
    const auto rows = s.query(
        "SELECT r.start_date, r.end_date, r.leave_type, q.title FROM leave_requests r "
        "LEFT JOIN leave_quotas q ON q.id = r.quota_id "
        "WHERE r.business_id = ? AND r.user_id = ? AND r.status = 'Approved' AND r.start_date <= ? AND r.end_date >= ?",
        {business, user, format_date(to), format_date(from)});
    for (const auto& row : rows) {
        auto start = parse_date(row.get<std::string>("start_date"));
        auto end = parse_date(row.get<std::string>("end_date"));
        if (!start || !end) continue;
        // The title of the quota goes before the request's own leave_type, which serves when the
        // join finds no quota or the title is null.
        const Leave kind = leave_kind(row.get_opt<std::string>("title").value_or(row.get<std::string>("leave_type")));
        // Where two requests cover the same day, the row read later replaces the earlier one. An
        // end before the start adds no day.
        for (Day d = std::max(*start, from); d <= std::min(*end, to); ++d) out[d] = kind;
    }
    return out;
}

// Seconds are added up first and rounded once, half a minute upwards: breaks of 20 s and 70 s give
// (90 + 30) / 60 = 2, where rounding each would give 1. A break that ends before it starts counts
// as 0.
int StoredRecord::break_minutes(std::int64_t now) const {
    std::int64_t seconds = 0;
    for (const auto& b : breaks) seconds += std::max<std::int64_t>(0, b.end.value_or(now) - b.start);
    return static_cast<int>((seconds + 30) / 60);
}

bool StoredRecord::on_break() const {
    return std::any_of(breaks.begin(), breaks.end(), [](const StoredBreak& b) { return !b.end; });
}

namespace {

// Open-ended like kMember: the business id is bound first and callers append their conditions.
constexpr std::string_view kRecords =
    "SELECT id, user_id, work_date, clock_in, clock_out, status_override, notes FROM attendance_records "
    "WHERE business_id = ?";

StoredRecord record_of(const data::Row& row) {
    StoredRecord r;
    r.id = row.get<std::int64_t>("id");
    r.user_id = row.get<std::int64_t>("user_id");
    r.day = parse_date(row.get<std::string>("work_date")).value_or(0);
    // A stamp that cannot be parsed leaves the time empty, the same as one never stored.
    if (auto t = row.get_opt<std::string>("clock_in")) r.clock_in = stamp_seconds(*t);
    if (auto t = row.get_opt<std::string>("clock_out")) r.clock_out = stamp_seconds(*t);
    r.status_override = row.get_opt<std::string>("status_override");
    r.notes = row.get_opt<std::string>("notes");
    return r;
}

// Fills in the breaks of records already loaded, with one query per 500 records instead of one per
// record. The map holds pointers into the vector, so nothing may be added to or removed from it
// until this returns.
void attach_breaks(data::Session& s, std::int64_t business, std::vector<StoredRecord>& records) {
    if (records.empty()) return;
    std::map<std::int64_t, StoredRecord*> by_id;
    for (auto& r : records) by_id[r.id] = &r;
    for (std::size_t at = 0; at < records.size(); at += 500) {
        std::vector<data::Value> chunk{business};
        for (std::size_t i = at; i < std::min(records.size(), at + 500); ++i) chunk.emplace_back(records[i].id);
        // One mark per record id; the business id at the front of chunk has its own mark in the
        // query text.
        const std::string marks = data::bind_marks(chunk.size() - 1);
        for (const auto& row : s.query("SELECT id, record_id, break_start, break_end FROM attendance_breaks "
                                       "WHERE business_id = ? AND record_id IN (" + marks + ") ORDER BY break_start, id",
                                       chunk)) {
            StoredBreak b;
            b.id = row.get<std::int64_t>("id");
            b.start = stamp_seconds(row.get<std::string>("break_start")).value_or(0);
            if (auto e = row.get_opt<std::string>("break_end")) b.end = stamp_seconds(*e);
            // The query returns only record ids from this chunk, so the lookup finds an entry.
            // Rows come by start time, which leaves each record's breaks in that order.
            by_id[row.get<std::int64_t>("record_id")]->breaks.push_back(b);
        }
    }
}

}  // namespace

// The newest day comes first, and both ends of the range are included. Values are added to params
// in the order of their marks in the SQL, so a new condition needs its value at the matching
// place.
std::vector<StoredRecord> load_records(data::Session& s, std::int64_t business, std::int64_t user, Day from, Day to) {
    std::string sql = std::string(kRecords) + " AND work_date >= ? AND work_date <= ?";
    std::vector<data::Value> params{business, format_date(from), format_date(to)};
    if (user) {
        sql += " AND user_id = ?";
        params.emplace_back(user);
    }
    std::vector<StoredRecord> out;
    for (const auto& row : s.query(sql + " ORDER BY work_date DESC, id DESC", params)) out.push_back(record_of(row));
    attach_breaks(s, business, out);
    return out;
}

std::optional<StoredRecord> load_record(data::Session& s, std::int64_t business, std::int64_t id) {
    auto row = s.query_row(std::string(kRecords) + " AND id = ?", {business, id});
    if (!row) return std::nullopt;
    // A vector of one, so that attach_breaks serves single records as well.
    std::vector<StoredRecord> one{record_of(*row)};
    attach_breaks(s, business, one);
    return one.front();
}

// Turns the stored instants into minutes counted from local midnight of the record's own day,
// which is the form evaluate_day takes.
DayResult evaluate_record(const Policy& policy, const Shift& shift, std::string_view zone, const StoredRecord& record,
                          Leave leave, std::int64_t now) {
    DayInput in;
    auto minutes_of = [&](std::int64_t t) {
        const LocalTime local = to_local(zone, t);
        // The day difference carries times past midnight: a clock-out at 01:30 on the next day
        // gives 1440 + 90 = 1530, and a time on the day before comes out negative.
        return static_cast<int>((local.day - record.day) * 1440 + local.minutes);
    };
    if (record.clock_in) in.clock_in = minutes_of(*record.clock_in);
    if (record.clock_out) in.clock_out = minutes_of(*record.clock_out);
    in.break_minutes = record.break_minutes(now);
    in.leave = leave;
    in.status_override = record.status_override;
    return evaluate_day(policy, shift, in);
}

}  // namespace talvora::people::attendance
