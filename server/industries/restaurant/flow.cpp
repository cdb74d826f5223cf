// The order flow and order figures (see flow.hpp).
#include "industries/restaurant/flow.hpp"

#include <stdexcept>

namespace talvora::industries::restaurant {

namespace {

// The builtin reports overflow instead of wrapping, so a total that leaves 64 bits becomes an
// exception and not a wrong figure; create_order turns that into a BadRequest on items.
money::Minor checked_add(money::Minor a, money::Minor b) {
    money::Minor out = 0;
    if (__builtin_add_overflow(a, b, &out)) throw std::overflow_error("order total out of range");
    return out;
}

money::Minor checked_mul(money::Minor a, std::int64_t b) {
    money::Minor out = 0;
    if (__builtin_mul_overflow(a, b, &out)) throw std::overflow_error("order line out of range");
    return out;
}

}  // namespace

// Pending and unknown targets both give an empty list. move_order then runs no UPDATE and answers
// Conflict.
std::vector<std::string> sources_of(std::string_view target) {
    if (target == "Preparing") return {"Pending"};
    if (target == "Ready") return {"Pending", "Preparing"};
    if (target == "Served") return {"Ready"};
    if (target == "Cancelled") return {"Pending", "Preparing", "Ready"};
    return {};
}

Totals order_totals(const std::vector<Line>& lines, money::Basis tax_rate) {
    Totals t;
    // Two portions at 1400 and one at 350 give 2800 + 350 = 3150; with no lines it stays 0.
    for (const auto& line : lines) t.subtotal = checked_add(t.subtotal, checked_mul(line.price, line.quantity));
    t.tax = money::tax_on_net(t.subtotal, tax_rate);
    t.total = checked_add(t.subtotal, t.tax);
    return t;
}

}  // namespace talvora::industries::restaurant
