// The HR profile of a staff account (the fields attendance, leave and
// payroll read: job, dates, salary, shift, manager, employment type,
// transport, KPI and incentive figures) and the business's departments as
// the staff views use them. Section fields need their own code beside
// "manage_staff": the department "manage_departments", transport
// "manage_transport", KPI target and commission "manage_commissions",
// incentives "manage_kpi_incentives" (the owner holds them all).
#include <algorithm>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "people/staff/handlers.hpp"

namespace talvora::people::staff {

namespace {

// The text stops after "AND " on purpose: find_profile appends kStaffRoles, and the statement is
// not valid without it. Its two parameters are the business id, then the account id. Both LEFT
// JOINs keep the account's row when it has no department or manager, and their business_id tests
// keep a name of another business out of the result.
constexpr std::string_view kProfile =
    "SELECT u.id, u.name, u.designation, u.employee_code, u.date_of_birth, u.joining_date, u.emergency_contact, "
    "u.base_salary_minor, u.department_id, d.name AS department, u.shift_start_time, u.shift_end_time, "
    "u.reports_to_id, m.name AS reports_to_name, u.employee_type, u.gender, u.uses_company_transport, "
    "u.transport_pickup_note, u.working_days_per_week, u.sales_kpi_target_type, u.sales_kpi_target_hundredths, "
    "u.sales_kpi_commission_type, u.sales_kpi_commission_basis, u.sales_kpi_commission_flat_minor, "
    "u.sales_kpi_incentive_minor, u.attendance_incentive_minor "
    "FROM users u "
    "LEFT JOIN departments d ON d.id = u.department_id AND d.business_id = u.business_id "
    "LEFT JOIN users m ON m.id = u.reports_to_id AND m.business_id = u.business_id "
    "WHERE u.business_id = ? AND u.id = ? AND ";
constexpr std::string_view kDepartment = "SELECT id, name FROM departments WHERE id = ? AND business_id = ?";
// No role filter here, unlike the profile query, so the owner can be picked as a manager.
// reports_to_id is read along with the id because the loop check climbs by it, one query a step.
constexpr std::string_view kManager = "SELECT id, reports_to_id FROM users WHERE id = ? AND business_id = ?";
// Sorted without regard to case; the id settles ties so the order stays the same between calls.
constexpr std::string_view kDepartments =
    "SELECT id, name, description, created_at, updated_at FROM departments WHERE business_id = ? ORDER BY lower(name), id";
constexpr std::string_view kInsertDepartment =
    "INSERT INTO departments (business_id, name, description, created_at, updated_at) VALUES (?, ?, ?, ?, ?)";

const std::initializer_list<std::string_view> kEmployeeTypes = {"full_time", "part_time", "intern", "probation",
                                                                 "training_nesting"};

// A NULL column becomes a JSON null, so the key is still sent and a client can tell "not set" from
// a missing field.
Json text_or_null(const data::Row& row, std::string_view column) {
    auto v = row.get_opt<std::string>(column);
    return v ? Json(*v) : Json(nullptr);
}

// Serves every hundredths column, not only money: a commission of 1250 basis points goes through
// the same conversion as 12.50 in currency.
Json minor_or_null(const data::Row& row, std::string_view column) {
    auto v = row.get_opt<std::int64_t>(column);
    return v ? money::minor_json(*v) : Json(nullptr);
}

// HrmsProfile.
Json profile_json(const data::Row& row) {
    // The stored id decides whether the object appears, not the joined name. An id that matches no
    // department of the business gives an object whose name is null.
    Json department = nullptr;
    if (auto id = row.get_opt<std::int64_t>("department_id"))
        department = {{"id", std::to_string(*id)}, {"name", text_or_null(row, "department")}};
    Json manager = nullptr;
    if (auto id = row.get_opt<std::int64_t>("reports_to_id"))
        manager = {{"id", std::to_string(*id)}, {"fullName", text_or_null(row, "reports_to_name")}};
    // The name, transport flag and working days are read without a null case, so those columns
    // must hold a value. update_hr_profile also compares two of these objects to decide on an
    // audit record: a new editable column has to be added here, or a change to it alone goes
    // unrecorded.
    return Json{{"id", std::to_string(row.get<std::int64_t>("id"))},
                {"fullName", row.get<std::string>("name")},
                {"designation", text_or_null(row, "designation")},
                {"employeeId", text_or_null(row, "employee_code")},
                {"dateOfBirth", text_or_null(row, "date_of_birth")},
                {"joiningDate", text_or_null(row, "joining_date")},
                {"emergencyContact", text_or_null(row, "emergency_contact")},
                {"baseSalary", minor_or_null(row, "base_salary_minor")},
                {"department", department},
                {"shiftStartTime", text_or_null(row, "shift_start_time")},
                {"shiftEndTime", text_or_null(row, "shift_end_time")},
                {"reportsTo", manager},
                {"employeeType", text_or_null(row, "employee_type")},
                {"gender", text_or_null(row, "gender")},
                {"usesCompanyTransport", row.get<bool>("uses_company_transport")},
                {"transportPickupNote", text_or_null(row, "transport_pickup_note")},
                {"workingDaysPerWeek", row.get<std::int64_t>("working_days_per_week")},
                {"salesKpiTargetType", text_or_null(row, "sales_kpi_target_type")},
                {"salesKpiTargetValue", minor_or_null(row, "sales_kpi_target_hundredths")},
                {"salesKpiCommissionType", text_or_null(row, "sales_kpi_commission_type")},
                {"salesKpiCommissionPercent", minor_or_null(row, "sales_kpi_commission_basis")},
                {"salesKpiCommissionFlatRate", minor_or_null(row, "sales_kpi_commission_flat_minor")},
                {"salesKpiIncentiveAmount", minor_or_null(row, "sales_kpi_incentive_minor")},
                {"attendanceAdherenceIncentiveAmount", minor_or_null(row, "attendance_incentive_minor")}};
}

// None when the id is unknown, belongs to another business or has a role kStaffRoles leaves out.
// It reads through the given session, so inside a transaction it sees that transaction's own
// update.
std::optional<data::Row> find_profile(data::Session& s, std::int64_t business_id, std::int64_t id) {
    return s.query_row(std::string(kProfile) + kStaffRoles, {business_id, id});
}

// A PATCH treats an absent field and a null one differently: absent leaves the column alone, null
// clears it. The readers below therefore test for the key first.
bool present(const Json& body, std::string_view field) { return body.find(field) != body.end(); }

// True for null and for text made of blanks only; 0 and false are values, not a clearing. Call
// present first, as at() throws on a missing key.
bool cleared(const Json& body, std::string_view field) {
    const auto& v = body.at(std::string(field));
    return v.is_null() || (v.is_string() && v.get_ref<const std::string&>().find_first_not_of(" \t\r\n") ==
                                                std::string::npos);
}

// An empty text passes too, so a caller has to check the length itself, as is_clock does.
bool is_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); }

// "HH:MM", 00:00 to 23:59.
bool is_clock(std::string_view t) {
    // The length test has to come first, because the index and substr calls rely on five
    // characters. "9:30" has four and stops here.
    if (t.size() != 5 || t[2] != ':' || !is_digits(t.substr(0, 2)) || !is_digits(t.substr(3))) return false;
    // Digits are known by now, so the arithmetic holds: "23:59" gives 23 and 59 and passes, while
    // "24:00" gives 24 and fails.
    return (t[0] - '0') * 10 + (t[1] - '0') < 24 && (t[3] - '0') * 10 + (t[4] - '0') < 60;
}

// The columns a PATCH sets, with their values; names come from this file only.
struct Changes {
    // The order kept here is the order of both the SET list and its parameters. add does not look
    // for duplicates, so a column must be added at most once per request.
    std::vector<std::pair<std::string, data::Value>> set;
    void add(std::string column, data::Value value) { set.emplace_back(std::move(column), std::move(value)); }
};

// Sending a field is enough to need the code, even as null or with its present value. The error
// names the first such field in the order of the list.
void gate(const AuthContext& ctx, const Json& body, std::initializer_list<std::string_view> fields,
          std::string_view code) {
    for (auto f : fields)
        if (present(body, f) && !owner_or_any(ctx, {code}))
            throw Forbidden("You need the \"" + std::string(code) + "\" permission to change " + std::string(f));
}

// The pattern of the readers below: absent adds nothing, cleared stores NULL, anything else is
// validated and stored. The two early returns must stay ahead of the last line, which dereferences
// the result unchecked.
void text_field(Changes& c, const Json& body, std::string_view field, std::string column, std::size_t max) {
    if (!present(body, field)) return;
    if (cleared(body, field)) return c.add(std::move(column), nullptr);
    c.add(std::move(column), *app::optional_text(body, field, {1, max}));
}

void choice_field(Changes& c, const Json& body, std::string_view field, std::string column,
                  std::initializer_list<std::string_view> choices) {
    if (!present(body, field)) return;
    if (cleared(body, field)) return c.add(std::move(column), nullptr);
    c.add(std::move(column), *app::optional_choice(body, field, choices));
}

// A decimal kept in hundredths: money in cents, percentages in basis points.
void hundredths_field(Changes& c, const Json& body, std::string_view field, std::string column,
                      money::Minor max = 1'000'000'000'000'00) {
    // The default limit is 1,000,000,000,000.00, written in hundredths. Values below zero are
    // outside the range for every field read here.
    if (!present(body, field)) return;
    if (cleared(body, field)) return c.add(std::move(column), nullptr);
    c.add(std::move(column), *money::optional_minor(body, field, 0, max));
}

void clock_field(Changes& c, const Json& body, std::string_view field, std::string column) {
    if (!present(body, field)) return;
    if (cleared(body, field)) return c.add(std::move(column), nullptr);
    // The length limit only bounds the input; is_clock decides on the form and the range.
    const auto t = app::optional_text(body, field, {1, 5});
    if (!is_clock(*t)) throw BadRequest(std::string(field), std::string(field) + " must be a time as HH:MM");
    c.add(std::move(column), *t);
}

void date_field(Changes& c, const Json& body, std::string_view field, std::string column) {
    if (!present(body, field)) return;
    if (cleared(body, field)) return c.add(std::move(column), nullptr);
    // Up to 40 characters are let through so that calendar_date judges the form, and what it
    // returns is stored rather than the text as sent.
    const auto date = app::calendar_date(*app::optional_text(body, field, {1, 40}));
    if (!date) throw BadRequest(std::string(field), std::string(field) + " must be a date as YYYY-MM-DD");
    c.add(std::move(column), *date);
}

// Only reads and validates; the caller writes the result. The first bad field throws, so a request
// is saved whole or not at all. It needs the session because the department and manager are looked
// up in the same transaction as the update.
Changes read_changes(data::Session& s, const AuthContext& ctx, std::int64_t target, const Json& body) {
    // The gates run before any value is read, so a missing permission is reported ahead of a bad
    // value. Fields named in no gate, such as the salary and the manager, need only the
    // "manage_staff" the caller has checked.
    gate(ctx, body, {"departmentId"}, "manage_departments");
    gate(ctx, body, {"usesCompanyTransport", "transportPickupNote"}, "manage_transport");
    gate(ctx, body,
         {"salesKpiTargetType", "salesKpiTargetValue", "salesKpiCommissionType", "salesKpiCommissionPercent",
          "salesKpiCommissionFlatRate"},
         "manage_commissions");
    gate(ctx, body, {"salesKpiIncentiveAmount", "attendanceAdherenceIncentiveAmount"}, "manage_kpi_incentives");

    Changes c;
    text_field(c, body, "designation", "designation", 150);
    text_field(c, body, "employeeId", "employee_code", 60);
    text_field(c, body, "emergencyContact", "emergency_contact", 1000);
    text_field(c, body, "transportPickupNote", "transport_pickup_note", 500);
    date_field(c, body, "dateOfBirth", "date_of_birth");
    date_field(c, body, "joiningDate", "joining_date");
    clock_field(c, body, "shiftStartTime", "shift_start_time");
    clock_field(c, body, "shiftEndTime", "shift_end_time");
    choice_field(c, body, "employeeType", "employee_type", kEmployeeTypes);
    choice_field(c, body, "gender", "gender", {"male", "female", "other"});
    choice_field(c, body, "salesKpiTargetType", "sales_kpi_target_type", {"amount", "count"});
    choice_field(c, body, "salesKpiCommissionType", "sales_kpi_commission_type", {"percent", "flat_per_unit"});
    hundredths_field(c, body, "baseSalary", "base_salary_minor");
    hundredths_field(c, body, "salesKpiTargetValue", "sales_kpi_target_hundredths");
    // 100'00 is 10000 basis points, so the highest commission is 100.00 percent.
    hundredths_field(c, body, "salesKpiCommissionPercent", "sales_kpi_commission_basis", 100'00);
    hundredths_field(c, body, "salesKpiCommissionFlatRate", "sales_kpi_commission_flat_minor");
    hundredths_field(c, body, "salesKpiIncentiveAmount", "sales_kpi_incentive_minor");
    hundredths_field(c, body, "attendanceAdherenceIncentiveAmount", "attendance_incentive_minor");
    // Kept as the integer 1 or 0. When the reader yields no value the column is left as it is.
    if (auto on = app::optional_bool(body, "usesCompanyTransport")) c.add("uses_company_transport", std::int64_t{*on});
    // Null resets to 6 days instead of storing NULL, since profile_json reads this column without
    // a null case.
    if (present(body, "workingDaysPerWeek"))
        c.add("working_days_per_week", body["workingDaysPerWeek"].is_null()
                                           ? std::int64_t{6}
                                           : app::require_int(body, "workingDaysPerWeek", 1, 7));

    // The department's id and a copy of its name are set or cleared together, so the two columns
    // agree after the update.
    if (present(body, "departmentId")) {
        const auto id = optional_id(body, "departmentId");
        if (!id) {
            c.add("department_id", nullptr);
            c.add("department_name", nullptr);
        } else {
            // Matching on the business as well keeps a department of another business from being
            // assigned; it gets the same answer as an unknown id.
            const auto dept = s.query_row(kDepartment, {*id, ctx.business_id});
            if (!dept) throw BadRequest("departmentId", "Department not found");
            c.add("department_id", *id);
            c.add("department_name", dept->get<std::string>("name"));
        }
    }
    if (present(body, "reportsToId")) {
        const auto id = optional_id(body, "reportsToId");
        // Removing a manager skips the checks, as taking a link away cannot make a loop.
        if (id) {
            // The walk would also stop at its first step here, but this gives a plainer message.
            if (*id == target) throw BadRequest("reportsToId", "An employee cannot report to themselves");
            // One manager change of a business at a time, so that two changes
            // cannot each pass the walk below and close a loop together (on
            // SQLite the writer lock already serialises them).
            if (s.dialect() == data::Dialect::postgres)
                s.query_row("SELECT id FROM businesses WHERE id = ? FOR UPDATE", {ctx.business_id});
            // Walk up from the new manager: reaching the employee would make a loop.
            std::optional<std::int64_t> step = id;
            // Say employee 7 is to report to 9, and 9 reports to 7: the first pass reads 9 and
            // moves to 7, the second finds the target and throws. The depth limit ends the walk on
            // a chain that already circles without reaching the employee.
            for (int depth = 0; step && depth < 200; ++depth) {
                if (*step == target) throw BadRequest("reportsToId", "This would make a reporting loop");
                const auto row = s.query_row(kManager, {*step, ctx.business_id});
                if (!row) {
                    // At depth 0 the missing row is the manager just asked for, which is the
                    // client's mistake. Higher up it only means the chain ends there.
                    if (depth == 0) throw BadRequest("reportsToId", "Manager not found");
                    break;
                }
                // NULL marks the top of the chain and ends the walk.
                step = row->get_opt<std::int64_t>("reports_to_id");
            }
        }
        c.add("reports_to_id", id ? data::Value(*id) : data::Value(nullptr));
    }
    return c;
}

}  // namespace

// Viewing asks for "manage_staff" alone. The check_target test, on the caller's own account and on
// codes they lack, applies only when updating.
Response get_hr_profile(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_staff"});
    const std::int64_t id = request.id_param();
    const auto row = services.db.with_session([&](data::Session& s) { return find_profile(s, ctx.business_id, id); });
    if (!row) throw NotFound(kEmployeeNotFound);
    return app::ok(profile_json(*row));
}

// The checks, both reads, the update and the audit record share one transaction, so an exception
// in any of them leaves neither a changed row nor a stray audit entry.
Response update_hr_profile(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_staff"});
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const Json record = services.db.transaction([&](data::Session& s) {
        // Has to stay first: find_account throws for an account it cannot find, and the
        // find_profile results below are dereferenced without a check.
        check_target(ctx, find_account(s, ctx, id));
        const Changes c = read_changes(s, ctx, id, body);
        const Json before = profile_json(*find_profile(s, ctx.business_id, id));
        // A body without any known field skips the update, so updated_at stays too, and the
        // current profile is returned.
        if (!c.set.empty()) {
            std::string sql = "UPDATE users SET ";
            std::vector<data::Value> params;
            // Each column ends in a comma, which is valid because updated_at always follows. A
            // designation and a gender give "SET designation = ?, gender = ?, updated_at = ? WHERE
            // id = ? AND business_id = ?", with the parameters pushed in that same order.
            for (const auto& [column, value] : c.set) {
                sql += column + " = ?, ";
                params.push_back(value);
            }
            sql += "updated_at = ? WHERE id = ? AND business_id = ?";
            params.emplace_back(data::now_timestamp());
            params.emplace_back(id);
            params.emplace_back(ctx.business_id);
            s.execute(sql, params);
        }
        // Read again rather than built from the changes, so the joined department and manager
        // names are the new ones.
        Json after = profile_json(*find_profile(s, ctx.business_id, id));
        // Saving the values already stored writes no audit record: updated_at moves, but it is not
        // part of the profile compared.
        if (after != before) data::record_audit(s, &ctx, "update", "staff", id, before, after, "HRMS profile saved");
        return after;
    });
    return app::ok(record, "HRMS profile saved");
}

Response list_departments(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    // Any one of these codes is enough, so managers of other HR areas can list departments without
    // being able to add one.
    require(ctx, {"manage_staff", "manage_departments", "manage_attendance", "manage_leave", "manage_claims",
                  "manage_payroll", "manage_announcements", "manage_reviews", "manage_internal_jobs",
                  "manage_documents", "manage_trainings"});
    // Starts as an array so that a business without departments gets an empty list, not null.
    Json out = Json::array();
    for (const auto& row : services.db.query(kDepartments, {ctx.business_id})) {
        Json d{{"id", std::to_string(row.get<std::int64_t>("id"))},
               {"name", row.get<std::string>("name")},
               {"description", text_or_null(row, "description")},
               {"createdAt", row.get<std::string>("created_at")},
               {"updatedAt", row.get<std::string>("updated_at")}};
        out.push_back(std::move(d));
    }
    return app::ok(out);
}

Response create_department(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    require(ctx, {"manage_departments"});
    const Json& body = app::object_body(request);
    const std::string name = app::require_text(body, "name", {1, 100});
    auto description = app::optional_text(body, "description", {0, 1000});
    // An empty description is accepted but stored as NULL, so "no description" has a single form
    // in the table.
    if (description && description->empty()) description.reset();
    // The database's unique rule decides on duplicates, with no lookup beforehand, so two requests
    // adding the same name at once cannot both succeed. The catch sits outside the transaction,
    // which the exception has left by the time it becomes a Conflict.
    try {
        const Json record = services.db.transaction([&](data::Session& s) {
            // One timestamp serves both columns and the reply, so createdAt equals updatedAt on a
            // new department and the answer matches the stored row.
            const std::string now = data::now_timestamp();
            const std::int64_t id = s.insert(kInsertDepartment, {ctx.business_id, name,
                                                                 description ? data::Value(*description)
                                                                             : data::Value(nullptr),
                                                                 now, now});
            Json after{{"id", std::to_string(id)},
                       {"name", name},
                       {"description", description ? Json(*description) : Json(nullptr)},
                       {"createdAt", now},
                       {"updatedAt", now}};
            // Recorded inside the transaction, so a department and its audit entry are saved
            // together; the empty object stands for the state before it existed.
            data::record_audit(s, &ctx, "create", "department", id, Json::object(), after, "Department added");
            return after;
        });
        return app::ok(record, "Department added", 201);
    } catch (const data::UniqueViolation&) {
        throw Conflict("A department with this name already exists");
    }
}

}  // namespace talvora::people::staff
