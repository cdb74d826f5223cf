// Shared pieces of the real-estate handlers; see common.hpp.
#include "industries/real-estate/common.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/validate.hpp"
#include "core/data/query.hpp"
#include "sales/settings/settings.hpp"

namespace talvora::industries::real_estate {

// The insert makes sure the counter row exists, since a row that is not there cannot be locked. An
// existing row keeps its number through DO NOTHING.
void lock_counter(data::Session& s, std::int64_t business_id, std::string_view kind) {
    s.execute("INSERT INTO re_counters (business_id, kind, last_number) VALUES (?, ?, 0) "
              "ON CONFLICT (business_id, kind) DO NOTHING",
              {business_id, std::string(kind)});
    // Setting the number to itself changes nothing but still counts as a write, so the row stays
    // locked until the caller's transaction ends. Call this inside a transaction, or the lock is
    // gone as soon as the statement finishes.
    s.execute("UPDATE re_counters SET last_number = last_number WHERE business_id = ? AND kind = ?",
              {business_id, std::string(kind)});
}

// A new counter starts at 0, so the first call for a kind returns 1; ensure_columns relies on this
// to tell a first run from a later one. A rollback takes the increment back with it.
std::int64_t next_number(data::Session& s, std::int64_t business_id, std::string_view kind) {
    s.execute("INSERT INTO re_counters (business_id, kind, last_number) VALUES (?, ?, 0) "
              "ON CONFLICT (business_id, kind) DO NOTHING",
              {business_id, std::string(kind)});
    // The increment comes before the read because it takes the row lock: a second caller waits
    // here and counts on from the committed number. Reading first could give two callers the same
    // one.
    s.execute("UPDATE re_counters SET last_number = last_number + 1 WHERE business_id = ? AND kind = ?",
              {business_id, std::string(kind)});
    return s.query_row("SELECT last_number FROM re_counters WHERE business_id = ? AND kind = ?",
                       {business_id, std::string(kind)})
        ->get<std::int64_t>(0);
}

std::string next_reference(data::Session& s, std::int64_t business_id, std::string_view kind,
                           std::string_view prefix) {
    char digits[32];
    // The width pads but never cuts: 7 becomes "0007" and 12345 stays "12345". The buffer has room
    // for any 64-bit number.
    std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(next_number(s, business_id, kind)));
    return std::string(prefix) + digits;
}

// The month must be 1 to 12, as it indexes the table directly. Century years are leap only when
// divisible by 400: 2000 has a 29 February, 1900 does not.
int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::optional<Date> parse_date(std::string_view t) {
    // Checking the exact length first keeps every fixed index used below inside the text.
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
    auto num = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (t[i] - '0');
        return v;
    };
    Date d{num(0, 4), num(5, 2), num(8, 2)};
    // The month range is tested before days_in_month is called, because that function indexes its
    // table with it. "2023-02-29" passes the digit checks and fails here, as 29 is more than 28.
    if (d.year < 1900 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > days_in_month(d.year, d.month))
        return std::nullopt;
    return d;
}

// For four-digit years the zero padding makes text order the same as date order, which matters
// when these strings are compared in SQL.
std::string format_date(const Date& d) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

// The sum is done on a count of days, so month and year ends carry over: 2024-02-28 plus 2 gives
// 2024-03-01. A negative count goes back.
Date add_days(const Date& d, int days) {
    using namespace std::chrono;
    const sys_days base = year_month_day{year{d.year}, month{static_cast<unsigned>(d.month)},
                                         day{static_cast<unsigned>(d.day)}};
    const year_month_day r{base + std::chrono::days{days}};
    return {static_cast<int>(r.year()), static_cast<int>(static_cast<unsigned>(r.month())),
            static_cast<int>(static_cast<unsigned>(r.day()))};
}

// Months are counted from year 0, so the year carries by division. For 2024-11-30 plus 3 the index
// is 24301, which gives year 2025 and month 2, and the day drops from 30 to 28. Add to the
// original date rather than to an earlier result, since a clamped day does not come back.
Date add_months(const Date& d, int months) {
    const int index = d.year * 12 + (d.month - 1) + months;
    Date r{index / 12, index % 12 + 1, d.day};
    r.day = std::min(r.day, days_in_month(r.year, r.month));
    return r;
}

// The system clock counts in UTC, so the day changes at midnight UTC, not at local midnight.
Date today() {
    using namespace std::chrono;
    const year_month_day r{floor<std::chrono::days>(system_clock::now())};
    return {static_cast<int>(r.year()), static_cast<int>(static_cast<unsigned>(r.month())),
            static_cast<int>(static_cast<unsigned>(r.day()))};
}

// Returns the checked text itself, not a Date. Absent and empty look the same here, so a caller
// that lets a date be cleared has to test the body for the field, as update_deal does.
std::optional<std::string> optional_date(const Json& body, std::string_view field) {
    const auto text = app::optional_text(body, field, {0, 10});
    if (!text || text->empty()) return std::nullopt;
    if (!parse_date(*text)) throw BadRequest(std::string(field), std::string(field) + " must be a date (YYYY-MM-DD)");
    return text;
}

std::string require_date(const Json& body, std::string_view field) {
    auto d = optional_date(body, field);
    if (!d) throw BadRequest(std::string(field), std::string(field) + " is required");
    return *d;
}

std::optional<std::string> date_param(const Request& request, std::string_view name) {
    auto v = request.query_param(name);
    if (!v || v->empty()) return std::nullopt;
    if (!parse_date(*v)) throw BadRequest(std::string(name), std::string(name) + " must be a date (YYYY-MM-DD)");
    return v;
}

std::string lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 can be where char is signed.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Each condition starts with " AND ", so the SQL it follows must already have a WHERE. A condition
// is joined as it stands: one with an OR needs its own parentheses, and its placeholders must
// match the order of `values`.
void Filter::add(const std::string& condition, std::vector<data::Value> values) {
    sql += " AND " + condition;
    for (auto& v : values) params.push_back(std::move(v));
}

void Filter::search(const std::vector<std::string>& columns, const std::optional<std::string>& text) {
    if (!text || text->empty()) return;
    std::string any;
    for (const auto& c : columns) {
        any += std::string(any.empty() ? "" : " OR ") + "lower(COALESCE(" + c + ", '')) LIKE ? ESCAPE '\\'";
        // Placeholders are positional, so the same pattern is bound once per column.
        params.emplace_back(data::lower_contains_pattern(*text));
    }
    // The parentheses hold the OR terms together. Without them the business condition before them
    // would bind to the first column only, and matches on the others would come from every
    // business.
    sql += " AND (" + any + ")";
}

std::optional<std::string> text_param(const Request& request, std::string_view name, std::size_t max) {
    auto v = request.query_param(name);
    if (!v) return std::nullopt;
    std::string t = *v;
    // For a text of blanks only, nothing is found and the erase clears it all; the next line then
    // works on an empty text, where npos + 1 wraps to 0.
    t.erase(0, t.find_first_not_of(" \t"));
    t.erase(t.find_last_not_of(" \t") + 1);
    if (t.empty()) return std::nullopt;
    if (t.size() > max) throw BadRequest(std::string(name), std::string(name) + " is at most " + std::to_string(max) + " characters");
    return t;
}

Response list_of(const Request& request, data::Session& s, const std::string& select, const std::string& from,
                 const Filter& filter, const std::string& order, const std::function<Json(const data::Row&)>& to_json) {
    // Either parameter alone turns paging on, whatever its value.
    const bool paged = request.query_param("page").has_value() || request.query_param("limit").has_value();
    std::string sql = select + " " + from + filter.sql + " ORDER BY " + order;
    // The paging values go into a copy, because the count below runs with the filter's own
    // parameters and has no placeholders for them.
    std::vector<data::Value> params = filter.params;
    if (paged) {
        const auto p = app::paging(request);
        sql += " LIMIT ? OFFSET ?";
        params.emplace_back(static_cast<std::int64_t>(p.limit));
        params.emplace_back(p.offset());
    } else {
        // An unpaged list stops at 2000 rows, while the total still counts every match and can be
        // larger.
        sql += " LIMIT 2000";
    }
    Json rows = Json::array();
    for (const auto& row : s.query(sql, params)) rows.push_back(to_json(row));
    const std::int64_t total =
        s.query_row("SELECT COUNT(*) " + from + filter.sql, filter.params)->get<std::int64_t>(0);
    return Response::json(app::paged_a(std::move(rows), total));
}

namespace {

// `sql` must take the id first and the business second. A record of another business gives the
// same error as one that does not exist.
std::optional<std::int64_t> ref(data::Session& s, const std::string& sql, std::int64_t business_id, const Json& body,
                                std::string_view field, const char* missing) {
    const auto id = app::optional_id(body, field);
    if (!id) return std::nullopt;
    if (!s.query_row(sql, {*id, business_id})) throw BadRequest(std::string(field), missing);
    return id;
}

}  // namespace

std::optional<std::int64_t> customer_ref(data::Session& s, std::int64_t business_id, const Json& body,
                                         std::string_view field) {
    return ref(s, "SELECT id FROM customers WHERE id = ? AND business_id = ?", business_id, body, field,
               "Customer not found");
}

std::optional<std::int64_t> staff_ref(data::Session& s, std::int64_t business_id, const Json& body,
                                      std::string_view field) {
    return ref(s, "SELECT id FROM users WHERE id = ? AND business_id = ?", business_id, body, field,
               "Staff member not found");
}

std::optional<std::int64_t> unit_ref(data::Session& s, std::int64_t business_id, const Json& body,
                                     std::string_view field) {
    return ref(s, "SELECT id FROM re_units WHERE id = ? AND business_id = ?", business_id, body, field,
               "Unit not found");
}

// A missing business, a null currency and an empty one all fall back to USD.
std::string business_currency(data::Session& s, std::int64_t business_id) {
    auto row = s.query_row("SELECT currency FROM businesses WHERE id = ?", {business_id});
    auto c = row ? row->get_opt<std::string>(0) : std::nullopt;
    return c && !c->empty() ? *c : "USD";
}

std::optional<std::string> optional_currency(const Json& body, std::string_view field) {
    auto code = app::optional_text(body, field, {0, 3});
    if (!code || code->empty()) return std::nullopt;
    // The upper-case form is both checked and returned, so a code sent as "usd" is handled as
    // "USD".
    std::string upper = *code;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto& codes = sales::settings::currency_codes();
    if (std::find(codes.begin(), codes.end(), upper) == codes.end())
        throw BadRequest(std::string(field), std::string(field) + " is not a supported currency");
    return upper;
}

// Empty text is stored as null, so a column filled through here has one form of "no value".
data::Value value_or_null(const std::optional<std::string>& v) {
    return v && !v->empty() ? data::Value(*v) : data::Value(nullptr);
}

data::Value value_or_null(const std::optional<std::int64_t>& v) { return v ? data::Value(*v) : data::Value(nullptr); }

// The id alone decides on null, which suits a LEFT JOIN that found nothing; an id without a name
// gives an empty name.
Json named(const data::Row& row, const std::string& prefix, const char* name_key) {
    const auto id = row.get_opt<std::int64_t>(prefix + "_id");
    if (!id) return nullptr;
    return {{"id", std::to_string(*id)}, {name_key, row.get_opt<std::string>(prefix + "_name").value_or("")}};
}

Json amount_or_null(const data::Row& row, std::string_view column) {
    const auto v = row.get_opt<std::int64_t>(column);
    return v ? money::minor_json(*v) : Json(nullptr);
}

}  // namespace talvora::industries::real_estate
