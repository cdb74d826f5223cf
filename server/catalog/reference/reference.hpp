// Reference data of the catalogue: categories (a tree), suppliers,
// manufacturers and their devices, taxes, miscellaneous charges, device
// conditions and payment accounts. Tables (server/migrations/0055_*):
// categories, suppliers, manufacturers, manufacturer_devices, taxes,
// misc_charges, device_conditions, payment_accounts, each keyed by
// business_id. Besides its routes the module offers the look-ups other
// modules (imports, products) use to tie their rows to this data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/api.hpp"
#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::catalog::reference {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

// The leaf id of a category path such as "Electronics > Phones" in the
// caller's business. Levels are separated by ">", trimmed, blank levels
// skipped, and names match ignoring case (the oldest match wins). With
// `create_missing`, absent levels are created (and audited) on `session`, so
// inside the caller's transaction they commit or roll back with it; without
// it an absent level gives 0. A blank path gives 0. A level longer than 150
// bytes throws BadRequest("category").
std::int64_t resolve_category_path(data::Session& session, const AuthContext& ctx, std::string_view path,
                                   bool create_missing);

// The full path of a category ("Electronics > Phones"), or empty when the id
// is not a category of `business_id`.
std::string category_path(data::Session& session, std::int64_t business_id, std::int64_t category_id);

// The id of the supplier, manufacturer or device condition of that name in
// the caller's business (ignoring case), created (and audited) on `session`
// when there is none. A blank name gives 0; a name longer than 150 bytes
// throws BadRequest naming `field`.
std::int64_t find_or_create_supplier(data::Session& session, const AuthContext& ctx, std::string_view name,
                                     std::string_view field = "supplier");
std::int64_t find_or_create_manufacturer(data::Session& session, const AuthContext& ctx, std::string_view name,
                                         std::string_view field = "manufacturer");
std::int64_t find_or_create_condition(data::Session& session, const AuthContext& ctx, std::string_view name,
                                      std::string_view field = "condition");

}  // namespace talvora::catalog::reference
