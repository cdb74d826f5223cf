// The flat reference lists (suppliers, manufacturers and their devices,
// taxes, charges, device conditions, payment accounts) share one shape: a
// table of fields, each with a wire name, a column and a kind, and the same
// list, create, update and delete handlers over it. A record may belong to
// an owner record (a device to its manufacturer).
//
// Update rule: a body that carries `name` is a whole edit from a dialog, so
// optional texts it leaves out are cleared; a body without `name` (a status
// switch) changes only what it carries. Null or a blank text clears an
// optional text either way.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::catalog::reference::detail {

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

using Columns = std::map<std::string, data::Value>;

struct Resource {
    std::string table;
    std::string entity;  // audit entity type
    std::string label;   // "Supplier": messages
    std::vector<Field> fields;
    std::vector<std::string> search{};  // columns the `search` parameter looks in
    std::vector<std::string> order{};   // ordering columns
    std::string product_column{};       // products column cleared when a record goes
    std::string owner_column{};         // e.g. "manufacturer_id"
    std::string owner_table{};
    std::string owner_label{};
    // Checks across fields on the record as it will be stored; throws BadRequest.
    void (*check)(const Columns& record) = nullptr;
};

const Resource& suppliers();
const Resource& manufacturers();
const Resource& devices();
const Resource& taxes();
const Resource& misc_charges();
const Resource& device_conditions();
const Resource& payment_accounts();

// `owner` is the owner record's id (0 when the resource has none); the
// handlers check that it belongs to the caller's business.
Response list_records(const Resource& r, Request& request, app::Services& services, std::int64_t owner = 0);
Response create_record(const Resource& r, Request& request, app::Services& services, std::int64_t owner = 0);
Response update_record(const Resource& r, Request& request, app::Services& services);
Response delete_record(const Resource& r, Request& request, app::Services& services);
// DELETE with {"ids": [...]}: all of them in one transaction, or none when
// one is not a record of the caller's business (404).
Response delete_records(const Resource& r, Request& request, app::Services& services);

// The id of the record named `name` (ignoring case), created when absent.
std::int64_t find_or_create_by_name(const Resource& r, data::Session& session, const AuthContext& ctx,
                                    std::string_view name, std::string_view field);

}  // namespace talvora::catalog::reference::detail
