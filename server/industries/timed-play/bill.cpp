// Session bill arithmetic; see bill.hpp.
#include "industries/timed-play/bill.hpp"

#include "sales/orders/totals.hpp"

namespace talvora::industries::timed_play {

// Turns the length of a session and the items sold during it into the amounts to charge. Seconds
// become started minutes, session_fee prices those by billing type, and the resulting fee or
// charge is passed into one of the two bill functions, which add the items. Texts other than the
// three known ones give no billing type here, and session_fee then charges nothing.
std::optional<Billing> billing_of(const std::string& text) {
    if (text == "per_hour") return Billing::per_hour;
    if (text == "per_minute") return Billing::per_minute;
    if (text == "per_game") return Billing::per_game;
    return std::nullopt;
}

const char* billing_text(Billing b) {
    switch (b) {
        case Billing::per_hour: return "per_hour";
        case Billing::per_minute: return "per_minute";
        case Billing::per_game: return "per_game";
    }
    return "per_hour";
}

// Rounded, not raised to the started minute as billed_minutes is: 90 s give 90 × 1000 ÷ 60 = 1500.
Milli duration_milli(std::int64_t seconds) { return seconds <= 0 ? 0 : money::mul_div_round(seconds, 1000, 60); }

std::int64_t billed_minutes(std::int64_t seconds) { return seconds <= 0 ? 0 : (seconds + 59) / 60; }

Minor session_fee(std::optional<Billing> billing, Minor rate, std::int64_t seconds) {
    if (!billing) return 0;
    switch (*billing) {
        // At a rate of 60000, 61 s bill 2 minutes: 60000 × 2 ÷ 60 = 2000.
        case Billing::per_hour: return money::mul_div_round(rate, billed_minutes(seconds), 60);
        case Billing::per_minute: return money::mul_div_round(rate, billed_minutes(seconds), 1);
        case Billing::per_game: return rate;
    }
    return 0;
}

ItemAmount item_amount(const Item& item) {
    ItemAmount a;
    a.total = money::line_amount(item.unit_price, item.quantity);
    if (item.tax_name && item.tax_excluded) a.tax = money::tax_on_net(a.total, item.tax_rate);
    return a;
}

// Whoever wins, the two shares add up to the bill's total, because exactly one side carries the
// fee.
Minor SnookerBill::share(Side side, Side winner) const {
    return products[side] + tax[side] + (side == winner ? 0 : fee);
}

SnookerBill snooker_bill(Minor fee, const std::vector<Item>& items) {
    SnookerBill b;
    b.fee = fee;
    for (const auto& item : items) {
        // An item with no side is charged to player1, so it still counts in the total.
        const Side side = item.side.value_or(player1);
        const ItemAmount a = item_amount(item);
        b.products[side] += a.total;
        b.tax[side] += a.tax;
    }
    b.total = fee + b.products[0] + b.products[1] + b.tax[0] + b.tax[1];
    return b;
}

ArcadeBill arcade_bill(Minor charge, const std::vector<Item>& items) {
    std::vector<sales::orders::SaleLine> lines;
    for (const auto& item : items)
        lines.push_back({item.unit_price, item.quantity, item.tax_name, item.tax_rate, item.tax_excluded});
    // The charge is not among the lines, so the tax computed here covers the items only.
    const auto totals = sales::orders::compute_totals(lines, {});
    ArcadeBill b;
    b.charge = charge;
    b.items = totals.subtotal;
    b.tax = totals.excluded_tax;
    b.total = charge + totals.computed_total;
    return b;
}

}  // namespace talvora::industries::timed_play
