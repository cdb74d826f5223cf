// Stock moves in product id order; see stock.hpp.
#include "sales/orders/stock.hpp"

#include <algorithm>

namespace talvora::sales::orders {

namespace {

// The moves by product, in id order, each product's deltas added together;
// products whose moves cancel out are left out.
std::vector<StockMove> merged(std::vector<StockMove> moves) {
    std::sort(moves.begin(), moves.end(),
              [](const StockMove& a, const StockMove& b) { return a.product_id < b.product_id; });
    std::vector<StockMove> out;
    for (std::size_t i = 0; i < moves.size();) {
        const std::int64_t product = moves[i].product_id;
        money::Milli delta = 0;
        for (; i < moves.size() && moves[i].product_id == product; ++i) delta += moves[i].delta;
        if (delta != 0) out.push_back({product, delta});
    }
    return out;
}

constexpr std::size_t kStockChunk = 16;

}  // namespace

void move_stock(data::Session& s, std::int64_t business_id, std::vector<StockMove> moves, const std::string& now) {
    for (const auto& m : merged(std::move(moves)))
        s.execute("UPDATE products SET stock_milli = stock_milli + ?, updated_at = ? WHERE id = ? AND business_id = ?",
                  {m.delta, now, m.product_id, business_id});
}

void move_locked_stock(data::Session& s, std::int64_t business_id, std::vector<StockMove> moves,
                       const std::string& now) {
    const std::vector<StockMove> all = merged(std::move(moves));
    for (std::size_t start = 0; start < all.size(); start += kStockChunk) {
        const std::size_t n = std::min(kStockChunk, all.size() - start);
        // Padded to a power of two with the last move again (the first WHEN
        // that matches wins, and an id twice in IN is one row), so a few
        // statement texts serve every cart.
        std::size_t width = 1;
        while (width < n) width *= 2;
        std::string sql = "UPDATE products SET stock_milli = stock_milli + CASE id";
        std::vector<data::Value> params;
        for (std::size_t i = 0; i < width; ++i) {
            const auto& m = all[start + std::min(i, n - 1)];
            sql += " WHEN ? THEN ?";
            params.emplace_back(m.product_id);
            params.emplace_back(m.delta);
        }
        sql += " ELSE 0 END, updated_at = ? WHERE business_id = ? AND id IN (";
        params.emplace_back(now);
        params.emplace_back(business_id);
        for (std::size_t i = 0; i < width; ++i) {
            sql += i ? ", ?" : "?";
            params.emplace_back(all[start + std::min(i, n - 1)].product_id);
        }
        sql += ")";
        s.execute(sql, params);
    }
}

}  // namespace talvora::sales::orders
