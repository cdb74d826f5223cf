// What the real-estate handlers share: reference numbers, calendar dates,
// list paging over joined queries, look-ups of the records a body names
// (each scoped to the caller's business) and the JSON of nested records.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::industries::real_estate {

using app::Services;

// The next number of `kind` for the business ("lease", "invoice", ...),
// gapless, under the counter row's write lock until the transaction ends.
std::int64_t next_number(data::Session& s, std::int64_t business_id, std::string_view kind);
// `prefix` followed by the next number, four digits at least: "RE-L-0007".
std::string next_reference(data::Session& s, std::int64_t business_id, std::string_view kind,
                           std::string_view prefix);
// Takes the write lock of the business's counter of `kind` without moving it.
void lock_counter(data::Session& s, std::int64_t business_id, std::string_view kind);

// A calendar date.
struct Date {
    int year = 0, month = 0, day = 0;
    auto operator<=>(const Date&) const = default;
};
std::optional<Date> parse_date(std::string_view text);  // YYYY-MM-DD, a real day
std::string format_date(const Date& d);
Date add_days(const Date& d, int days);
// `months` later, the day clamped to the end of the shorter month.
Date add_months(const Date& d, int months);
int days_in_month(int year, int month);
Date today();

std::string require_date(const Json& body, std::string_view field);
std::optional<std::string> optional_date(const Json& body, std::string_view field);
// A date query parameter (empty or absent gives none); BadRequest otherwise.
std::optional<std::string> date_param(const Request& request, std::string_view name);

std::string lower(std::string text);

// A WHERE clause being built with its bound parameters.
struct Filter {
    std::string sql;
    std::vector<data::Value> params;
    void add(const std::string& condition, std::vector<data::Value> values = {});
    // A search over `columns` (SQL expressions); nothing for a blank text.
    void search(const std::vector<std::string>& columns, const std::optional<std::string>& text);
};

// A list answer {"data": [...], "total": n} of `select` (which ends in its
// FROM and JOINs; the filter follows it), ordered by `order`, paged when the
// query names page or limit.
Response list_of(const Request& request, data::Session& s, const std::string& select, const std::string& from,
                 const Filter& filter, const std::string& order, const std::function<Json(const data::Row&)>& to_json);

// The text of a query parameter, none when absent or blank.
std::optional<std::string> text_param(const Request& request, std::string_view name, std::size_t max = 100);

// The id in `field` of a customer, staff member or unit of the business;
// none when the body leaves it out. BadRequest naming the field otherwise.
std::optional<std::int64_t> customer_ref(data::Session& s, std::int64_t business_id, const Json& body,
                                         std::string_view field);
std::optional<std::int64_t> staff_ref(data::Session& s, std::int64_t business_id, const Json& body,
                                      std::string_view field);
std::optional<std::int64_t> unit_ref(data::Session& s, std::int64_t business_id, const Json& body,
                                     std::string_view field);

// The business's currency code.
std::string business_currency(data::Session& s, std::int64_t business_id);
// A currency code of the supported list; none when absent or blank.
std::optional<std::string> optional_currency(const Json& body, std::string_view field);

data::Value value_or_null(const std::optional<std::string>& v);
data::Value value_or_null(const std::optional<std::int64_t>& v);

// {id, name} from columns `<prefix>_id` and `<prefix>_name`, or null.
Json named(const data::Row& row, const std::string& prefix, const char* name_key = "name");
// A minor-unit amount column as a decimal number, null when absent.
Json amount_or_null(const data::Row& row, std::string_view column);

}  // namespace talvora::industries::real_estate
