// A factory's medicine catalogue and production batches. A medicine's stock
// is the total of its units: adding a batch adds its quantity, deleting one
// takes away what is left of it, and an approved order takes units from the
// batches that expire first (then from stock kept outside batches), so the
// stock never falls below what the batches hold.
#include <algorithm>
#include <cctype>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"
#include "core/data/update.hpp"
#include "industries/pharmacy/handlers.hpp"

namespace talvora::industries::pharmacy {

namespace {

// Handles a factory's medicines, their batches and the stock figure that ties them together.
// Requests are checked first, by read_fields for medicines and require_date for batch dates, and
// then applied in a transaction that also writes the audit record. The stock changes in
// update_medicine, create_batch, delete_batch and take_stock lock the medicine row before they
// touch its numbers, so they queue up behind one another. Stock may exceed the sum of
// remaining_qty, the difference being units outside batches, but must not drop below it.
constexpr const char* kNotFound = "Medicine not found";
// Upper limit for a medicine's stock, its threshold and the size of a batch. create_batch also
// subtracts from it to see whether a new batch still fits.
constexpr std::int64_t kMaxUnits = 1'000'000'000;
// The business filter is built in, so what callers append can only narrow the result within one
// factory. The business id is therefore the first value to bind.
constexpr std::string_view kSelect =
    "SELECT id, name, composition, manufacturer, price_minor, stock, low_stock_threshold, created_at, updated_at "
    "FROM factory_medicines WHERE business_id = ?";
// SUM over no rows is NULL, and COALESCE turns that into 0 for a medicine without batches. The
// medicine id is bound first here and the business second, the reverse of kSelect.
constexpr std::string_view kBatchUnits =
    "SELECT COALESCE(SUM(remaining_qty), 0) AS n FROM medicine_batches WHERE medicine_id = ? AND business_id = ?";

// Composition, manufacturer and threshold may be NULL in the table and are sent as null. For the
// threshold that keeps "none set" apart from a threshold of 0.
Json medicine_json(const data::Row& row) {
    return {{"id", app::id_json(row.get<std::int64_t>("id"))},
            {"name", row.get<std::string>("name")},
            {"composition", app::text_or_null(row, "composition")},
            {"manufacturer", app::text_or_null(row, "manufacturer")},
            {"price", money::minor_json(row.get<std::int64_t>("price_minor"))},
            {"stock", row.get<std::int64_t>("stock")},
            {"lowStockThreshold", row.get_opt<std::int64_t>("low_stock_threshold")
                                      ? Json(*row.get_opt<std::int64_t>("low_stock_threshold"))
                                      : Json(nullptr)},
            {"createdAt", row.get<std::string>("created_at")},
            {"updatedAt", row.get<std::string>("updated_at")}};
}

// Empty both for an unknown id and for another factory's medicine, so callers answer the two
// alike.
std::optional<data::Row> find(data::Session& s, std::int64_t business, std::int64_t id) {
    return s.query_row(std::string(kSelect) + " AND id = ?", {business, id});
}

std::string today() { return data::today_date(); }

// A calendar date "YYYY-MM-DD" (a longer ISO text keeps its first ten characters).
std::string require_date(const Json& body, const char* field) {
    // The minimum length of ten is what lets the loop and the substr calls below index without
    // further checks. "2026-06-01T08:00:00" is cut to "2026-06-01".
    std::string text = app::require_text(body, field, {10, 40}).substr(0, 10);
    bool ok = true;
    // Positions 4 and 7 must be dashes and the other eight digits. The fixed width with leading
    // zeros is what makes dates compare correctly as plain strings elsewhere.
    for (std::size_t i = 0; i < 10; ++i)
        ok = ok && ((i == 4 || i == 7) ? text[i] == '-' : std::isdigit(static_cast<unsigned char>(text[i])) != 0);
    // std::stoi throws on text that doesn't start with a number, so it runs only once the digits
    // are known to be there.
    if (ok) {
        const int month = std::stoi(text.substr(5, 2)), day = std::stoi(text.substr(8, 2));
        ok = month >= 1 && month <= 12 && day >= 1 && day <= 31;
    }
    if (!ok) throw BadRequest(field, std::string(field) + " must be a date (YYYY-MM-DD)");
    return text;
}

// What a request body asks for, with "not sent" kept apart from "set to null". In the doubly
// optional fields an empty outer value leaves the column alone, while an empty inner one clears
// it.
struct Fields {
    std::optional<std::string> name;
    std::optional<std::optional<std::string>> composition, manufacturer;
    std::optional<money::Minor> price;
    std::optional<std::int64_t> stock;
    std::optional<std::optional<std::int64_t>> threshold;
};

// Serves both create and update. Name and price are required on create; on update a field that
// isn't sent stays empty and update_medicine skips it.
Fields read_fields(const Json& body, bool create) {
    Fields f;
    if (create || body.contains("name")) f.name = app::require_text(body, "name", {1, 200});
    f.composition = app::clearable_text(body, "composition", 500);
    f.manufacturer = app::clearable_text(body, "manufacturer", 200);
    if (create) f.price = money::require_minor(body, "price", 0, money::kMaxUnitPrice);
    else f.price = money::optional_minor(body, "price", 0, money::kMaxUnitPrice);
    f.stock = app::optional_int(body, "stock", 0, kMaxUnits);
    // Three outcomes: no key leaves f.threshold empty, null stores an empty inner value, and a
    // number is checked against 0 to kMaxUnits. The explicit optional types keep the null case
    // from collapsing into "not sent".
    if (auto it = body.find("lowStockThreshold"); it != body.end())
        f.threshold = it->is_null() ? std::optional<std::int64_t>{}
                                    : std::optional<std::int64_t>(app::require_int(body, "lowStockThreshold", 0, kMaxUnits));
    return f;
}

data::Value opt(const std::optional<std::string>& v) { return v ? data::Value(*v) : data::Value(nullptr); }

}  // namespace

Response list_medicines(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        Json rows = app::rows_json(s.query(std::string(kSelect) + " ORDER BY name, id", {business}), medicine_json);
        return app::ok(rows);
    });
}

Response create_medicine(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Fields f = read_fields(app::object_body(request), true);
    const Json created = services.db.transaction([&](data::Session& s) {
        const std::string now = data::now_timestamp();
        // For a new medicine "not sent" and "null" mean the same, so both end as NULL, and a
        // missing stock starts at 0. Stock given here belongs to no batch.
        const std::int64_t id = s.insert(
            "INSERT INTO factory_medicines (business_id, name, composition, manufacturer, price_minor, stock, "
            "low_stock_threshold, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {business, *f.name, opt(f.composition.value_or(std::nullopt)), opt(f.manufacturer.value_or(std::nullopt)),
             *f.price, f.stock.value_or(0),
             f.threshold && *f.threshold ? data::Value(**f.threshold) : data::Value(nullptr), now, now});
        // Read back from the table so the reply and the audit record show the row as stored.
        Json after = medicine_json(*find(s, business, id));
        data::record_audit(s, &ctx, "create", "factory_medicine", id, Json::object(), after, "Medicine " + *f.name + " added");
        return after;
    });
    return app::ok(created, "Medicine added", 201);
}

Response update_medicine(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Fields f = read_fields(app::object_body(request), false);
    const Json updated = services.db.transaction([&](data::Session& s) {
        // Locked before anything is read, so the batch sum and the old values can't be changed by
        // another stock change before the update is written.
        if (!data::lock_record(s, "factory_medicines", id, business)) throw NotFound(kNotFound);
        const auto before = find(s, business, id);
        if (!before) throw NotFound(kNotFound);
        if (f.stock) {
            const std::int64_t in_batches = s.query_row(kBatchUnits, {id, business})->get<std::int64_t>("n");
            // With 60 units left in batches a stock of 60 is accepted and 59 refused. Anything
            // above 60 counts as units outside batches.
            if (*f.stock < in_batches)
                throw BadRequest("stock", "Stock cannot be below the " + std::to_string(in_batches) +
                                              " units left in this medicine's batches");
        }
        // Only the fields that were sent become columns, so the others keep their stored values.
        data::Columns sets;
        if (f.name) sets.emplace_back("name", *f.name);
        if (f.composition) sets.emplace_back("composition", opt(*f.composition));
        if (f.manufacturer) sets.emplace_back("manufacturer", opt(*f.manufacturer));
        if (f.price) sets.emplace_back("price_minor", *f.price);
        if (f.stock) sets.emplace_back("stock", *f.stock);
        if (f.threshold) sets.emplace_back("low_stock_threshold", *f.threshold ? data::Value(**f.threshold) : data::Value(nullptr));
        // A body without any known field is answered with the unchanged medicine; nothing is
        // written and no audit record is made.
        if (sets.empty()) return medicine_json(*before);
        data::update_record(s, "factory_medicines", id, business, sets);
        Json after = medicine_json(*find(s, business, id));
        data::record_audit(s, &ctx, "update", "factory_medicine", id, medicine_json(*before), after,
                           "Medicine " + after["name"].get<std::string>() + " updated");
        return after;
    });
    return app::ok(updated, "Medicine updated");
}

Response delete_medicine(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        const auto before = find(s, business, id);
        // The row is read first because the audit record needs its values after it is gone. The
        // count from DELETE covers the case where another request removed it in between.
        if (!before || s.execute("DELETE FROM factory_medicines WHERE id = ? AND business_id = ?", {id, business}) == 0)
            throw NotFound(kNotFound);
        data::record_audit(s, &ctx, "delete", "factory_medicine", id, medicine_json(*before), Json::object(),
                           "Medicine " + before->get<std::string>("name") + " deleted");
    });
    return app::ok(nullptr, "Medicine deleted");
}

Response list_batches(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        // Tells a medicine that has no batches, which gives an empty list, from one that isn't
        // this factory's, which gives NotFound.
        if (!find(s, business, id)) throw NotFound(kNotFound);
        // Holds a date, not a time, and is compared with expiry_date as text. A batch that expires
        // today isn't yet expired, because the comparison is strictly less; it becomes so
        // tomorrow.
        const std::string now = today();
        Json rows = Json::array();
        for (const auto& b : s.query("SELECT id, batch_number, manufacturing_date, expiry_date, quantity, remaining_qty, "
                                     "created_at FROM medicine_batches WHERE medicine_id = ? AND business_id = ? "
                                     "ORDER BY expiry_date, id",
                                     {id, business}))
            rows.push_back({{"id", app::id_json(b.get<std::int64_t>("id"))},
                            {"medicineId", app::id_json(id)},
                            {"batchNumber", b.get<std::string>("batch_number")},
                            {"manufacturingDate", b.get<std::string>("manufacturing_date")},
                            {"expiryDate", b.get<std::string>("expiry_date")},
                            {"quantity", b.get<std::int64_t>("quantity")},
                            {"remainingQty", b.get<std::int64_t>("remaining_qty")},
                            {"isExpired", b.get<std::string>("expiry_date") < now},
                            {"createdAt", b.get<std::string>("created_at")}});
        return app::ok(rows);
    });
}

Response create_batch(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t medicine = request.id_param();
    const Json& body = app::object_body(request);
    const std::string number = app::require_text(body, "batchNumber", {1, 100});
    const std::string made = require_date(body, "manufacturingDate");
    const std::string expires = require_date(body, "expiryDate");
    // Text comparison is enough, since require_date has put both into YYYY-MM-DD. Equal dates are
    // accepted.
    if (expires < made) throw BadRequest("expiryDate", "The expiry date cannot be before the manufacturing date");
    const std::int64_t quantity = app::require_int(body, "quantity", 1, kMaxUnits);
    const Json created = services.db.transaction([&](data::Session& s) {
        if (!data::lock_record(s, "factory_medicines", medicine, business)) throw NotFound(kNotFound);
        // The limit is tested inside the UPDATE, so check and addition are one step. For a batch
        // of 5,000 the stock may be at most 999,995,000 beforehand, which brings it to exactly
        // 1,000,000,000.
        if (s.execute("UPDATE factory_medicines SET stock = stock + ?, updated_at = ? WHERE id = ? AND business_id = ? "
                      "AND stock <= ?",
                      {quantity, data::now_timestamp(), medicine, business, kMaxUnits - quantity}) == 0) {
            // Zero changed rows has two possible causes. If the medicine is still there, the limit
            // must have stopped the update.
            if (!find(s, business, medicine)) throw NotFound(kNotFound);
            throw BadRequest("quantity", "The medicine's stock would exceed 1,000,000,000 units");
        }
        // Comes after the stock update and in the same transaction, so the medicine's total is
        // raised before the batch that accounts for it appears. A new batch has all its units
        // remaining.
        const std::int64_t id = s.insert(
            "INSERT INTO medicine_batches (business_id, medicine_id, batch_number, manufacturing_date, expiry_date, "
            "quantity, remaining_qty, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {business, medicine, number, made, expires, quantity, quantity, data::now_timestamp()});
        Json after = {{"id", app::id_json(id)}, {"batchNumber", number}, {"manufacturingDate", made},
                      {"expiryDate", expires}, {"quantity", quantity}, {"remainingQty", quantity}};
        data::record_audit(s, &ctx, "create", "medicine_batch", id, Json::object(), after, "Batch " + number + " added");
        return after;
    });
    return app::ok(created, "Batch added", 201);
}

Response delete_batch(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // This first read serves to find the medicine to lock and the batch number for the audit
        // record. Its result isn't relied on for quantities.
        const auto batch = s.query_row(
            "SELECT medicine_id, batch_number FROM medicine_batches WHERE id = ? AND business_id = ?", {id, business});
        if (!batch) throw NotFound("Batch not found");
        const std::int64_t medicine = batch->get<std::int64_t>("medicine_id");
        // The medicine first, then the batch: the order every stock change takes.
        data::lock_record(s, "factory_medicines", medicine, business);
        // Read only now, under the medicine's lock: an order may have taken units from the batch,
        // or another request deleted it, since the first read.
        const auto left = s.query_row("SELECT remaining_qty FROM medicine_batches WHERE id = ? AND business_id = ?",
                                      {id, business});
        if (!left) throw NotFound("Batch not found");
        const std::int64_t remaining = left->get<std::int64_t>("remaining_qty");
        s.execute("DELETE FROM medicine_batches WHERE id = ? AND business_id = ?", {id, business});
        // Only the units still left are taken off, as the sold ones had already left the stock.
        // Stock 100 with 30 remaining becomes 70; the CASE stops at 0, so stock 20 with 30
        // remaining gives 0, not -10.
        s.execute("UPDATE factory_medicines SET stock = CASE WHEN stock > ? THEN stock - ? ELSE 0 END, updated_at = ? "
                  "WHERE id = ? AND business_id = ?",
                  {remaining, remaining, data::now_timestamp(), medicine, business});
        data::record_audit(s, &ctx, "delete", "medicine_batch", id,
                           {{"batchNumber", batch->get<std::string>("batch_number")}, {"remainingQty", remaining}},
                           Json::object(), "Batch " + batch->get<std::string>("batch_number") + " deleted");
    });
    return app::ok(nullptr, "Batch deleted");
}

// Opens no transaction of its own: the total and the batches are changed by separate statements,
// and the caller's transaction is what holds them together.
void take_stock(data::Session& s, std::int64_t business_id, std::int64_t id, std::int64_t quantity) {
    // The result isn't checked here, because find right after it detects a missing medicine and
    // raises the Conflict.
    data::lock_record(s, "factory_medicines", id, business_id);
    const auto medicine = find(s, business_id, id);
    if (!medicine) throw Conflict("A medicine of this order is no longer in the catalogue");
    const std::string name = medicine->get<std::string>("name");
    // The stock >= ? condition keeps the total from going negative: the row changes only if the
    // whole quantity is there, and there is no partial delivery. The figure in the error message
    // comes from the row read above.
    if (s.execute("UPDATE factory_medicines SET stock = stock - ?, updated_at = ? WHERE id = ? AND business_id = ? "
                  "AND stock >= ?",
                  {quantity, data::now_timestamp(), id, business_id, quantity}) == 0)
        throw Conflict("Not enough stock of " + name + ": " + std::to_string(medicine->get<std::int64_t>("stock")) +
                       " left, " + std::to_string(quantity) + " ordered");
    // Units still to be assigned to batches. With 30 and 50 remaining, an order of 60 takes 30
    // from the first batch and 30 from the second, leaving 20 there.
    std::int64_t left = quantity;
    // Batches still in date come first, the earliest expiry leading, and those past their date are
    // used only after them. The id decides between equal dates, so the order is fixed.
    for (const auto& b : s.query("SELECT id, remaining_qty FROM medicine_batches WHERE medicine_id = ? AND business_id = ? "
                                 "AND remaining_qty > 0 ORDER BY CASE WHEN expiry_date < ? THEN 1 ELSE 0 END, expiry_date, id",
                                 {id, business_id, today()})) {
        if (left == 0) break;
        // Never more than the batch holds, so remaining_qty can't go below 0. If `left` is still
        // above 0 after the last batch, those units come from stock outside batches, and the total
        // was already reduced for them.
        const std::int64_t take = std::min(left, b.get<std::int64_t>("remaining_qty"));
        s.execute("UPDATE medicine_batches SET remaining_qty = remaining_qty - ? WHERE id = ?",
                  {take, b.get<std::int64_t>("id")});
        left -= take;
    }
}

}  // namespace talvora::industries::pharmacy
