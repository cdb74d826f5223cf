// The demo records of the customer book: two customers of the shop.
#include "core/demo/demo.hpp"

#include "sales/customers/handlers.hpp"

namespace talvora::sales::customers {

// Registers a seeder that adds two customers to each demo business of kind "pos" and skips other
// kinds. The function-local static is initialised once, so calling this again, as every call of
// routes() does, adds no second seeder. The comma expression discards add_seeder's result and
// yields true.
void register_demo() {
    static const bool once = (demo::add_seeder([](data::Session& s, const demo::DemoBusiness& b) {
                                  if (b.kind != "pos") return;
                                  s.insert("INSERT INTO customers (business_id, name, phone, email) "
                                           "VALUES (?, 'Ayesha Khan', ?, 'ayesha@example.com')",
                                           {b.business_id, demo::demo_phone(b.business_id, 90)});
                                  s.insert("INSERT INTO customers (business_id, name, phone) VALUES (?, 'Daniel Brooks', ?)",
                                           {b.business_id, demo::demo_phone(b.business_id, 91)});
                              }),
                              true);
    (void)once;
}

}  // namespace talvora::sales::customers
