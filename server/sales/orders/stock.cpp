// Stock moves in product id order; see stock.hpp.
#include "sales/orders/stock.hpp"

#include <algorithm>

namespace talvora::sales::orders {

void move_stock(data::Session& s, std::int64_t business_id, std::vector<StockMove> moves, const std::string& now) {
    std::sort(moves.begin(), moves.end(),
              [](const StockMove& a, const StockMove& b) { return a.product_id < b.product_id; });
    for (std::size_t i = 0; i < moves.size();) {
        const std::int64_t product = moves[i].product_id;
        money::Milli delta = 0;
        for (; i < moves.size() && moves[i].product_id == product; ++i) delta += moves[i].delta;
        if (delta == 0) continue;
        s.execute("UPDATE products SET stock_milli = stock_milli + ?, updated_at = ? WHERE id = ? AND business_id = ?",
                  {delta, now, product, business_id});
    }
}

}  // namespace talvora::sales::orders
