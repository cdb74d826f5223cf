// The declared-resource kit: a record list described by a table of fields,
// each with a wire name, a column and a kind, served by the same list, get,
// create, update, delete and bulk delete handlers. The handlers validate
// every body against the table (400 naming the field), scope every row to
// the caller's business (and to the active branch for per-branch lists),
// search and page lists, and write create, update and delete to the
// activity log. A record may belong to an owner record (a device to its
// manufacturer). A domain with rules of its own keeps its own handlers and
// uses these pieces only where they fit.
//
// Update rule: a field left out of the body is unchanged; null or a blank
// text clears an optional field (a choice or flag goes back to its
// fallback, an amount to 0); a required field cannot be cleared (400 naming
// it).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/api.hpp"
#include "core/app/route.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::app::resource {

enum class Kind {
    Text,     // trimmed text
    Email,    // text matching the e-mail pattern
    Phone,    // text passing is_phone
    Choice,   // one of `choices`
    Flag,     // boolean, stored 0/1
    Percent,  // 0..100 with two decimals, stored in hundredths of a percent
    Amount,   // money, stored in minor units, not negative
};

struct Field {
    std::string key;     // JSON name
    std::string column;  // stored column
    Kind kind = Kind::Text;
    bool required = false;
    std::size_t max = 255;               // texts: bytes
    std::vector<std::string> choices{};  // Choice
    std::string fallback{};              // Choice and Flag ("1"/"0"): value on create when left out
};

// A column of another table that points at this resource's records.
struct Link {
    std::string table;
    std::string column;
};

using Columns = std::map<std::string, data::Value>;

struct Resource {
    std::string table;
    std::string entity;  // audit entity type
    std::string label;   // "Supplier": messages
    std::vector<Field> fields;
    std::vector<std::string> search{};  // columns the `search` parameter looks in
    std::vector<std::string> order{};   // ordering columns
    std::vector<Link> cleared_on_delete{};  // references set to NULL when a record goes
    std::string owner_column{};         // e.g. "manufacturer_id"
    std::string owner_table{};
    std::string owner_label{};
    bool per_branch = false;  // rows carry branch_id and belong to the active branch
    // Checks across fields on the record as it will be stored; throws BadRequest.
    void (*check)(const Columns& record) = nullptr;
    // Runs in the delete's transaction before a record goes; throws to refuse.
    void (*before_delete)(data::Session& s, const AuthContext& ctx, std::int64_t id) = nullptr;
};

// `owner` is the owner record's id (0 when the resource has none); the
// handlers check that it belongs to the caller's business.
Response list_records(const Resource& r, Request& request, Services& services, std::int64_t owner = 0);
Response get_record(const Resource& r, Request& request, Services& services);
Response create_record(const Resource& r, Request& request, Services& services, std::int64_t owner = 0);
Response update_record(const Resource& r, Request& request, Services& services);
Response delete_record(const Resource& r, Request& request, Services& services);
// DELETE with {"ids": [...]}: all of them in one transaction, or none when
// one is not a record of the caller's business (404).
Response delete_records(const Resource& r, Request& request, Services& services);

// The id of the record named `name` (ignoring case), created when absent.
std::int64_t find_or_create_by_name(const Resource& r, data::Session& session, const AuthContext& ctx,
                                    std::string_view name, std::string_view field);

// Which routes `add_routes` declares besides list, create, update and delete.
struct RouteSet {
    bool get = false;   // GET <base>/:id
    bool bulk = false;  // DELETE <base>/bulk
};

// The routes of a resource under `base` ("/api/v1/admin/taxes"): reads need
// `read`, changes `write`. `r` must outlive the routes (a static table).
void add_routes(std::vector<Route>& out, const std::string& base, const Resource& r, const Access& read,
                const Access& write, RouteSet extra = {});

}  // namespace talvora::app::resource
