// What the handlers of this module share: the record wire forms of
// core/app/records.hpp and the clearing of product references to a deleted
// record.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::catalog::reference::detail {

using app::business_of;
using app::id_json;
using app::id_of;
using app::id_or_null;
using app::insert_unless_taken;
using app::list_response;
using app::optional_id;
using app::text_or_null;
using app::value_of;

// After deleting a record of this module: products of the business that
// pointed at it (products.<column> = id) lose the reference.
void clear_product_refs(data::Session& session, std::int64_t business_id, std::string_view column, std::int64_t id);

}  // namespace talvora::catalog::reference::detail
