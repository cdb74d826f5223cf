// The demo restaurant's desk: eight tables and a menu in the four categories.
#include "core/data/timestamp.hpp"
#include "industries/restaurant/restaurant.hpp"

namespace talvora::industries::restaurant {

// Writes the whole demo desk through the session it is given: first the tables, then the menu, all
// stamped with one timestamp. Nothing here checks for rows already present, so a second call for
// the same business sends the same inserts again. No transaction is opened here; whether a failure
// halfway leaves part of the rows behind depends on the caller.
void seed_demo(data::Session& s, std::int64_t business_id) {
    const std::string now = data::now_timestamp();
    struct Table {
        std::int64_t number, seats;
        const char* status;
    };
    // One table starts occupied and one reserved, so a fresh desk shows all three statuses; no
    // order is seeded for the occupied one.
    for (const Table& t : {Table{1, 2, "available"}, Table{2, 2, "available"}, Table{3, 4, "occupied"},
                           Table{4, 4, "available"}, Table{5, 4, "reserved"}, Table{6, 6, "available"},
                           Table{7, 6, "available"}, Table{8, 8, "available"}})
        s.execute("INSERT INTO restaurant_tables (business_id, table_number, capacity, status, created_at, updated_at) "
                  "VALUES (?, ?, ?, ?, ?, ?)",
                  {business_id, t.number, t.seats, std::string(t.status), now, now});
    struct Dish {
        // The description may be null, as Espresso's is. It has to be tested before a std::string
        // is built from it, since constructing one from a null pointer is undefined; the column
        // then gets NULL.
        const char *name, *description, *category;
        std::int64_t price_minor;
    };
    for (const Dish& d : {Dish{"Caesar Salad", "Romaine, parmesan, croutons", "Appetizer", 850},
                          Dish{"Tomato Soup", "With basil and cream", "Appetizer", 650},
                          Dish{"Grilled Salmon", "With lemon butter and greens", "Main Course", 1850},
                          Dish{"Beef Burger", "Cheddar, pickles, fries", "Main Course", 1400},
                          Dish{"Mushroom Risotto", "Arborio rice, parmesan", "Main Course", 1550},
                          Dish{"Chocolate Cake", "Warm, with vanilla ice cream", "Dessert", 700},
                          Dish{"Lemonade", "Fresh, with mint", "Beverage", 350},
                          Dish{"Espresso", nullptr, "Beverage", 250}})
        s.execute("INSERT INTO restaurant_menu_items (business_id, name, description, category, price_minor, "
                  "is_available, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, ?, ?)",
                  {business_id, std::string(d.name),
                   d.description ? data::Value(std::string(d.description)) : data::Value(nullptr),
                   std::string(d.category), d.price_minor, now, now});
}

}  // namespace talvora::industries::restaurant
