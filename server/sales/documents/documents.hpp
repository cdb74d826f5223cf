// The document template of a business: how its invoices, receipts and
// tickets look, and the footer of each document type.
#pragma once

#include <vector>

#include "core/api/api.hpp"
#include "core/app/route.hpp"

namespace talvora::sales::documents {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

// The stored template made safe: known fields only, each checked; throws
// BadRequest naming the first bad field. Null fields are dropped.
Json validate_template(const Json& body);

}  // namespace talvora::sales::documents
