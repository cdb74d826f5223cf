// Stock moves of sales, refunds and repair parts. Every path that moves stock
// goes through move_stock, so concurrent transactions lock product rows in the
// same (id) order and never deadlock on each other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app/money.hpp"
#include "core/data/database.hpp"

namespace talvora::sales::orders {

struct StockMove {
    std::int64_t product_id = 0;
    money::Milli delta = 0;  // negative: goods leave stock
};

// One UPDATE per product, in ascending id order; moves of the same product
// are added together first.
void move_stock(data::Session& s, std::int64_t business_id, std::vector<StockMove> moves, const std::string& now);

// The same moves for products whose rows the caller's transaction has
// already locked in id order (lock_products): one UPDATE per 16 products.
void move_locked_stock(data::Session& s, std::int64_t business_id, std::vector<StockMove> moves,
                       const std::string& now);

}  // namespace talvora::sales::orders
