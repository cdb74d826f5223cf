// GET /api/v1/activity-log: the entries of the caller's business (or of every
// business for an operator), newest first, in paging form (c). Filters:
// "search" (action, entity, acting user or operator, the entry's details),
// "action", "entityType", "businessName" (operators), "from" and "to"
// (calendar dates, inclusive). The page's ids come from an index range; the
// joins run for the page's rows only. An unfiltered list takes its total from
// activity_log_totals instead of counting rows.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/data/database.hpp"
#include "platform/activity/activity.hpp"
#include "platform/activity/handlers.hpp"

namespace talvora::platform::activity {

namespace {

// Answers the activity log request in two steps: an inner query picks the page's ids, and an outer
// one joins names onto those rows. list_entries checks access, turns the query into a LogFilter
// and has where_of build conditions with their bound values. The page query and the filtered count
// share those conditions, so the total agrees with the rows that can be listed. entry_json then
// shapes each row for the reply.
constexpr std::string_view kEntryColumns =
    "SELECT a.id, a.created_at, a.action, a.entity_type, a.entity_id, a.changes, a.description, "
    "a.user_id, u.name AS user_name, u.role AS user_role, o.name AS impersonator_name, b.name AS business_name "
    "FROM (";
// Starts by closing the parenthesis that kEntryColumns leaves open, so the id query must go
// between the two. The order is stated again because a join need not keep the order of its
// subquery. LEFT JOINs keep entries whose user, operator or business has no matching row.
constexpr std::string_view kEntryJoins =
    ") p JOIN activity_log a ON a.id = p.id "
    "LEFT JOIN users u ON u.id = a.user_id "
    "LEFT JOIN users o ON o.id = a.impersonator_id "
    "LEFT JOIN businesses b ON b.id = a.business_id "
    "ORDER BY a.id DESC";
// The joins a search needs inside the id query.
constexpr std::string_view kPeopleJoins =
    " LEFT JOIN users su ON su.id = a.user_id LEFT JOIN users so ON so.id = a.impersonator_id";

constexpr std::string_view kTotalOfBusiness = "SELECT total FROM activity_log_totals WHERE business_id = ?";
// SUM over no rows is NULL; COALESCE turns that into 0, so the total can be read as a plain
// integer.
constexpr std::string_view kTotalOfAll = "SELECT COALESCE(SUM(total), 0) AS total FROM activity_log_totals";

// Counted in bytes, after trimming. The error message in filter_param spells the number out, so
// change both together.
constexpr std::size_t kMaxFilterLength = 200;

// The lambda takes unsigned char because toupper is undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// base() of the reverse search points just past the last non-blank character, so the second erase
// removes the tail only. For blank text the first erase already empties the string and the second
// does nothing.
std::string trimmed(std::string text) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
    return text;
}

// A query parameter, trimmed; "all" and blank count as not set.
std::string filter_param(const Request& request, std::string_view name) {
    std::string text = trimmed(request.query_param(name).value_or(""));
    // For "action" this runs before upper(), so the word is still compared as the client sent it.
    if (text == "all") return {};
    if (text.size() > kMaxFilterLength)
        throw BadRequest(std::string(name), std::string(name) + " must be at most 200 characters");
    return text;
}

// Stops at the first bad value with a BadRequest naming the parameter. "businessName" is ignored,
// not refused, for business users.
LogFilter read_filter(const Request& request, bool operator_view) {
    LogFilter f;
    f.search = filter_param(request, "search");
    f.action = upper(filter_param(request, "action"));
    f.entity_type = filter_param(request, "entityType");
    if (operator_view) f.business_name = filter_param(request, "businessName");
    if (std::string from = filter_param(request, "from"); !from.empty()) {
        // next_day serves purely as a validity check here; the date itself is kept as given.
        if (!next_day(from)) throw BadRequest("from", "from must be a date (YYYY-MM-DD)");
        f.from = from;
    }
    if (std::string to = filter_param(request, "to"); !to.empty()) {
        auto after = next_day(to);
        if (!after) throw BadRequest("to", "to must be a date (YYYY-MM-DD)");
        // Storing the following day lets the query use "<" and still take in the whole last day:
        // to=2024-02-29 becomes 2024-03-01, whatever the time of an entry on the 29th.
        f.to_exclusive = *after;
    }
    return f;
}

// "contains `text`" for LIKE with "\" as the escape character.
std::string contains_pattern(std::string_view text) {
    // Escapes the LIKE wildcards and the escape character itself, so they match literally: 50%_a
    // becomes %50\%\_a%.
    std::string out = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out + "%";
}

// The values in params must stand in the order of the question marks in sql, because binding is by
// position. add() keeps them in step by appending a condition and its values together. joins must
// hold no placeholder, since it comes before sql in the query text.
struct Where {
    std::string joins;
    std::string sql;
    std::vector<data::Value> params;
    void add(std::string condition, std::vector<data::Value> values = {}) {
        sql += sql.empty() ? " WHERE " : " AND ";
        sql += condition;
        for (auto& v : values) params.push_back(std::move(v));
    }
};

// A business_id of 0 means no limit to one business, so pass it for operators only.
Where where_of(const LogFilter& f, std::int64_t business_id, data::Dialect dialect) {
    Where w;
    // Keeps business users inside their own business. Later conditions are joined with AND and can
    // only narrow the result.
    if (business_id) w.add("a.business_id = ?", {business_id});
    // IN accepts several businesses with the same name; the entries of each of them are then
    // listed.
    if (!f.business_name.empty())
        w.add("a.business_id IN (SELECT id FROM businesses WHERE lower(name) = lower(?))", {f.business_name});
    if (!f.action.empty()) w.add("a.action = ?", {f.action});
    if (!f.entity_type.empty()) w.add("a.entity_type = ?", {f.entity_type});
    if (!f.from.empty()) w.add("a.created_at >= ?", {f.from});
    if (!f.to_exclusive.empty()) w.add("a.created_at < ?", {f.to_exclusive});
    if (!f.search.empty()) {
        w.joins = kPeopleJoins;
        // SQLite's LIKE ignores ASCII case already; PostgreSQL needs ILIKE.
        const std::string like = dialect == data::Dialect::postgres ? " ILIKE ? ESCAPE '\\'" : " LIKE ? ESCAPE '\\'";
        // Builds one parenthesised group of ORs with a placeholder and a copy of the pattern per
        // column. Without the parentheses, AND would bind tighter than OR, and a match in a later
        // column would bypass the business condition. A NULL column, such as the name of an absent
        // user, simply does not match.
        std::string any;
        std::vector<data::Value> values;
        for (const char* column : {"a.action", "a.entity_type", "a.changes", "a.description", "su.name", "so.name"}) {
            any += (any.empty() ? "(" : " OR ") + std::string(column) + like;
            values.emplace_back(contains_pattern(f.search));
        }
        w.add(any + ")", std::move(values));
    }
    return w;
}

Json entry_json(const data::Row& row) {
    // With exceptions switched off, malformed text yields a discarded value. That is not an
    // object, so the next line replaces it with {}, and one bad row cannot fail the whole page.
    Json details = Json::parse(row.get_opt<std::string>("changes").value_or("{}"), nullptr, false);
    if (!details.is_object()) details = Json::object();
    // A non-empty description column overwrites a "description" key already present in the
    // changes.
    if (auto description = row.get_opt<std::string>("description"); description && !description->empty())
        details["description"] = *description;

    // Ids go out as strings, which spares clients that hold numbers as doubles from rounding large
    // ones. The optional keys start as null, so they are present in each entry.
    Json entry{{"id", std::to_string(row.get<std::int64_t>("id"))},
               {"createdAt", row.get<std::string>("created_at")},
               {"action", upper(row.get<std::string>("action"))},
               {"entityType", row.get<std::string>("entity_type")},
               {"entityId", nullptr},
               {"details", std::move(details)},
               {"user", nullptr},
               {"impersonatedBy", nullptr},
               {"business", nullptr}};
    if (auto id = row.get_opt<std::int64_t>("entity_id")) entry["entityId"] = std::to_string(*id);
    // Depends on the stored id and not on the join: if the user row is gone, the entry still shows
    // the id, with an empty name and role.
    if (auto id = row.get_opt<std::int64_t>("user_id"))
        entry["user"] = {{"id", std::to_string(*id)},
                         {"fullName", row.get_opt<std::string>("user_name").value_or("")},
                         {"role", row.get_opt<std::string>("user_role").value_or("")}};
    if (auto name = row.get_opt<std::string>("impersonator_name")) entry["impersonatedBy"] = {{"fullName", *name}};
    if (auto name = row.get_opt<std::string>("business_name")) entry["business"] = {{"name", *name}};
    return entry;
}

}  // namespace

std::optional<std::string> next_day(std::string_view date) {
    using namespace std::chrono;
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
    // stoi would accept a sign or leading blanks, and would throw on letters, so each position is
    // checked first.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(date[i]))) return std::nullopt;
    auto number = [&](std::size_t at, std::size_t n) { return std::stoi(std::string(date.substr(at, n))); };
    const year_month_day given{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                               day{static_cast<unsigned>(number(8, 2))}};
    // Rejects dates of the right shape that do not exist, such as 2023-02-29 or month 13.
    if (!given.ok()) return std::nullopt;
    // Going through sys_days carries over month and year ends: 2023-12-31 gives 2024-01-01, and
    // 2024-02-28 gives 2024-02-29.
    const year_month_day after{sys_days{given} + days{1}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(after.year()),
                  static_cast<unsigned>(after.month()), static_cast<unsigned>(after.day()));
    return std::string(text);
}

Response list_entries(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    // A business id of 0 marks a platform operator. This one flag selects the access rule, the
    // business name filter and the scope of the query.
    const bool operator_view = ctx.business_id == 0;
    // Business users see their own business with "view_activity_logs"; only
    // operators holding "sa_view_activity_logs" see across businesses.
    if (operator_view)
        app::check_access(app::Access::operators({"sa_view_activity_logs"}), ctx);
    else
        app::check_access(app::Access::any_of({"view_activity_logs"}), ctx);
    // Parameters are read after the access check, so a caller without the code is refused before
    // any complaint about a filter.
    const app::Paging paging = app::paging(request, 20);
    const LogFilter filter = read_filter(request, operator_view);
    const std::int64_t business_id = operator_view ? 0 : ctx.business_id;

    return services.db.with_session([&](data::Session& session) {
        const Where where = where_of(filter, business_id, session.dialect());
        // A copy, because the page query needs limit and offset after the filter values, in the
        // order of its last two placeholders, while the count below binds where.params alone.
        std::vector<data::Value> params = where.params;
        params.emplace_back(std::int64_t{paging.limit});
        params.emplace_back(paging.offset());
        const std::string ids =
            "SELECT a.id FROM activity_log a" + where.joins + where.sql + " ORDER BY a.id DESC LIMIT ? OFFSET ?";
        const data::Rows rows = session.query(std::string(kEntryColumns) + ids + std::string(kEntryJoins), params);

        std::int64_t total = 0;
        // With no filter set, the conditions hold at most the business id, which is what the
        // totals table is keyed by. Any other condition needs a real count, so a filter added to
        // LogFilter must be added to any() too.
        if (filter.any()) {
            total = session.query_row("SELECT COUNT(*) AS total FROM activity_log a" + where.joins + where.sql,
                                      where.params)
                        ->get<std::int64_t>("total");
        } else if (operator_view) {
            total = session.query_row(kTotalOfAll)->get<std::int64_t>("total");
        } else if (auto row = session.query_row(kTotalOfBusiness, {business_id})) {
            // A business without a row in the totals table keeps the total of 0 set above.
            total = row->get<std::int64_t>("total");
        }

        Json list = Json::array();
        for (const auto& row : rows) list.push_back(entry_json(row));
        return Response::json(app::paged_c(std::move(list), paging, total));
    });
}

}  // namespace talvora::platform::activity
