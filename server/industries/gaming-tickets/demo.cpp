// Demo ticket rates of the arcade.
#include "core/data/timestamp.hpp"
#include "core/demo/demo.hpp"
#include "industries/gaming-tickets/handlers.hpp"

namespace talvora::industries::gaming_tickets {

namespace {

// Gives a demo business of kind "arcade" three active rates, priced in minor units. The seeder
// callback runs seed_rates with that business's id; any other kind gets no rows. No currency is
// inserted.
void seed_rates(data::Session& s, std::int64_t business_id) {
    const std::string now = data::now_timestamp();
    struct Rate {
        const char* label;
        std::int64_t minutes, price;
    };
    for (const Rate& r : {Rate{"30 Minutes", 30, 500}, Rate{"1 Hour", 60, 900}, Rate{"2 Hours", 120, 1600}})
        s.insert("INSERT INTO gaming_ticket_rates (business_id, label, duration_minutes, price_minor, is_active, "
                 "created_at, updated_at) VALUES (?, ?, ?, ?, 1, ?, ?)",
                 {business_id, std::string(r.label), r.minutes, r.price, now, now});
}

}  // namespace

void register_demo() {
    // The function-local static runs its initializer once, so repeated calls add one seeder; the
    // comma operator turns that call into a bool.
    static const bool once = (demo::add_seeder([](data::Session& s, const demo::DemoBusiness& b) {
                                  if (b.kind == "arcade") seed_rates(s, b.business_id);
                              }),
                              true);
    (void)once;
}

}  // namespace talvora::industries::gaming_tickets
