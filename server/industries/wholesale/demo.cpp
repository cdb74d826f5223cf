// The demo vendor: a live profile whose specialization is the demo shop's
// category (so the shop's counter finds its listings) and four listings,
// two with bulk tiers.
#include "core/data/timestamp.hpp"
#include "industries/wholesale/wholesale.hpp"

namespace talvora::industries::wholesale {

// Inserts one active vendor profile and four listings for the given business, all through the
// caller's session, so any transaction around the seeding is the caller's. The profile copies its
// category from an existing shop, which makes the lookup the first step. One timestamp is taken up
// front and shared by all the rows as both creation and update time.
void seed_vendor(data::Session& s, std::int64_t business_id) {
    const std::string now = data::now_timestamp();
    // With several 'pos' businesses the lowest id wins. When there is none, or its category is
    // NULL, the profile's vendor_category is stored as NULL.
    const auto shop = s.query_row("SELECT business_category FROM businesses WHERE primary_dashboard = 'pos' ORDER BY id LIMIT 1");
    const auto category = shop ? shop->get_opt<std::string>("business_category") : std::nullopt;
    s.execute("INSERT INTO vendor_profiles (business_id, business_description, vendor_category, phone, address, "
              "registration_number, tax_id, owner_national_id, meta, status, created_at, updated_at) "
              "VALUES (?, 'Bulk accessories and supplies for shops', ?, NULL, '1 Market Street', 'REG-100200', 'TAX-300400', "
              "'ID-500600', '{}', 'active', ?, ?)",
              {business_id, category ? data::Value(*category) : data::Value(nullptr), now, now});
    // Amounts are in minor units, and tiers is JSON text that goes into price_tiers as it stands,
    // with "[]" for no tiers.
    struct Listing {
        const char *name, *description, *category, *unit;
        std::int64_t base_minor, moq, stock;
        const char* tiers;
        std::int64_t delivery_minor;
    };
    // A delivery charge of 0 is written as NULL: the cable stores 500, the screen protectors store
    // NULL.
    for (const Listing& l :
         {Listing{"USB-C Charging Cable", "1 m braided cable, 60 W", "Accessories", "piece", 300, 20, 2000,
                  R"([{"minQty":50,"discountBasis":500},{"minQty":200,"discountBasis":1000}])", 500},
          Listing{"Screen Protector Pack", "Tempered glass, 10 per box", "Accessories", "box", 1500, 5, 300,
                  R"([{"minQty":20,"discountBasis":750}])", 0},
          Listing{"Wireless Earbuds", "Bluetooth 5.3 with charging case", "Audio", "piece", 1800, 10, 400, "[]", 1000},
          Listing{"Thermal Receipt Paper", "80 mm rolls, 50 per carton", "Supplies", "carton", 4200, 1, 120, "[]", 0}})
        s.execute("INSERT INTO vendor_listings (business_id, product_name, description, category, base_price_minor, unit, "
                  "moq, price_tiers, meta, is_active, stock, delivery_charge_minor, delivery_payment_methods, created_at, "
                  "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '{}', 1, ?, ?, 'both', ?, ?)",
                  {business_id, std::string(l.name), std::string(l.description), std::string(l.category), l.base_minor,
                   std::string(l.unit), l.moq, std::string(l.tiers), l.stock,
                   l.delivery_minor ? data::Value(l.delivery_minor) : data::Value(nullptr), now, now});
}

}  // namespace talvora::industries::wholesale
