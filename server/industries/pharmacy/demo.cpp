// The demo factory's catalogue with batches, and the demo pharmacy's approved
// connection with it (the factory is seeded first).
#include "core/data/timestamp.hpp"
#include "industries/pharmacy/pharmacy.hpp"

namespace talvora::industries::pharmacy {

// Fills a demo factory with medicines and one batch for each, and links a demo pharmacy to a
// factory that already exists. seed_factory enters the batch quantity as the medicine's stock too,
// so the two totals agree from the start. seed_pharmacy looks for a factory business by its
// dashboard, which is why that one has to be there first.
void seed_factory(data::Session& s, std::int64_t business_id) {
    const std::string now = data::now_timestamp();
    struct Medicine {
        const char *name, *composition;
        std::int64_t price_minor, threshold;
        const char* batch;
        std::int64_t quantity;
    };
    // Omeprazole starts with 25 units against a threshold of 30, so the demo has one medicine
    // below its threshold; the other three are well above theirs.
    for (const Medicine& m : {Medicine{"Paracetamol 500mg", "Paracetamol 500mg", 250, 100, "B2026-001", 5000},
                              Medicine{"Amoxicillin 250mg", "Amoxicillin trihydrate 250mg", 780, 50, "B2026-002", 1200},
                              Medicine{"Cetirizine 10mg", "Cetirizine hydrochloride 10mg", 320, 40, "B2026-003", 800},
                              Medicine{"Omeprazole 20mg", "Omeprazole 20mg", 560, 30, "B2026-004", 25}}) {
        const std::int64_t id = s.insert(
            "INSERT INTO factory_medicines (business_id, name, composition, manufacturer, price_minor, stock, "
            "low_stock_threshold, created_at, updated_at) VALUES (?, ?, ?, 'Demo Pharma Works', ?, ?, ?, ?, ?)",
            {business_id, std::string(m.name), std::string(m.composition), m.price_minor, m.quantity, m.threshold, now, now});
        // The quantity is bound twice, as the size of the batch and as what remains of it, since
        // nothing has been sold yet.
        s.execute("INSERT INTO medicine_batches (business_id, medicine_id, batch_number, manufacturing_date, expiry_date, "
                  "quantity, remaining_qty, created_at) VALUES (?, ?, ?, '2026-06-01', '2028-05-31', ?, ?, ?)",
                  {business_id, id, std::string(m.batch), m.quantity, m.quantity, now});
    }
}

void seed_pharmacy(data::Session& s, std::int64_t business_id) {
    // With several factories the one with the lowest id is taken, so the choice is the same on
    // each run over the same data.
    const auto factory = s.query_row("SELECT id FROM businesses WHERE primary_dashboard = 'factory' ORDER BY id LIMIT 1");
    // Without a factory there is nothing to connect to, and the pharmacy is left without a
    // connection.
    if (!factory) return;
    const std::string now = data::now_timestamp();
    s.execute("INSERT INTO business_connections (pharmacy_business_id, factory_business_id, requested_by_business_id, "
              "status, created_at, updated_at) VALUES (?, ?, ?, 'APPROVED', ?, ?)",
              {business_id, factory->get<std::int64_t>("id"), business_id, now, now});
}

}  // namespace talvora::industries::pharmacy
