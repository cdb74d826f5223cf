// The bill of a play session in exact minor units: played time, the game fee
// or session charge of its billing type, the items with their tax, the
// snooker split between the two players and the arcade's sale total. Pure
// functions, no I/O; the handlers stamp what these return.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app/money.hpp"

namespace talvora::industries::timed_play {

using money::Basis;
using money::Milli;
using money::Minor;

enum class Desk { snooker, arcade };
enum class Billing { per_hour, per_minute, per_game };

std::optional<Billing> billing_of(const std::string& text);
const char* billing_text(Billing b);

// Played time is counted in whole seconds (a started second is dropped).
// Durations are reported in thousandths of a minute.
Milli duration_milli(std::int64_t seconds);
// Minutes billed: every started minute counts (61 s bill 2 minutes).
std::int64_t billed_minutes(std::int64_t seconds);

// The fee of `seconds` of play: per hour rate × billed minutes ÷ 60 (rounded
// once, half away from zero), per minute rate × billed minutes, per game the
// rate (a snooker session is one game; an arcade session one flat rate). No
// billing type (free play): 0.
Minor session_fee(std::optional<Billing> billing, Minor rate, std::int64_t seconds);

enum Side { player1 = 0, player2 = 1 };

struct Item {
    Minor unit_price = 0;
    Milli quantity = 0;
    std::optional<std::string> tax_name;  // none: untaxed
    Basis tax_rate = 0;
    bool tax_excluded = false;
    std::optional<Side> side;  // snooker only
};

// An item line's amount and the tax it adds: tax on top when the product's
// tax is excluded from its price, none when included (already in the price).
struct ItemAmount {
    Minor total = 0;
    Minor tax = 0;
};
ItemAmount item_amount(const Item& item);

struct SnookerBill {
    Minor fee = 0;
    std::array<Minor, 2> products{0, 0};
    std::array<Minor, 2> tax{0, 0};
    Minor total = 0;  // fee + both products + both taxes
    // What `side` pays once `winner` is known: the loser pays the fee and
    // their own products and tax, the winner their own products and tax.
    Minor share(Side side, Side winner) const;
};
SnookerBill snooker_bill(Minor fee, const std::vector<Item>& items);

struct ArcadeBill {
    Minor charge = 0;       // the session charge
    Minor items = 0;        // Σ item amounts
    Minor tax = 0;          // excluded tax of the items, per tax group (as the checkout)
    Minor total = 0;        // charge + items + tax
};
// Computed with the checkout's own totals, so the invoice the checkout
// writes carries exactly this total.
ArcadeBill arcade_bill(Minor charge, const std::vector<Item>& items);

}  // namespace talvora::industries::timed_play
