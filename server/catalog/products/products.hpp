// The product catalogue of a business and its branches: one row per product
// and branch, listed with search and filters, created, changed and deleted
// by the products view and its form.
#pragma once

#include <cstdint>
#include <vector>

#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::catalog::products {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

// Rebuilds the search words of one product from its name, category, SKU and
// barcode. A module that changes those columns directly calls it in the same
// transaction; rows it only inserts are picked up before the next search.
void reindex_product(data::Session& session, std::int64_t product_id);

// Indexes every product of a new import batch, in the importing transaction.
void index_batch(data::Session& session, std::int64_t batch_id);

}  // namespace talvora::catalog::products
