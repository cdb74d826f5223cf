// Repair tickets of the caller's business and active branch: the list with
// its status filter and search, one ticket with its parts, booking (parts
// leave the branch's stock, the customer's ticket count grows, the figures
// are computed here), changes (status within the business's statuses,
// payments that only raise the advance up to the estimated cost, assignment)
// and deletion (parts go back into stock). Technicians see and change only
// the tickets assigned to them. The lock code is returned for the detail
// only.
#include <algorithm>
#include <cstdio>
#include <set>

#include "catalog/repairs/handlers.hpp"
#include "catalog/repairs/totals.hpp"
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/query.hpp"
#include "core/data/timestamp.hpp"
#include "sales/orders/orders.hpp"
#include "sales/orders/stock.hpp"

namespace talvora::catalog::repairs {

namespace {

// Reads go through kSelect or a count on the same table, narrowed by add_scope(), so a ticket
// outside the caller's reach looks the same as a missing one. Booking, changing and deleting each
// run in one transaction that holds the ticket row, its parts, the stock moves, the payment rows,
// the customer's counter and the audit entry. Two stored values tie the steps together:
// advance_minor is the running total that the payment rows add up to, and parts_returned tells
// whether the parts are back in stock. Each handler loads the ticket as JSON before or after its
// writes, for the answer and the log. The invoices list gets its own query, registered once.
constexpr const char* kNotFound = "Ticket not found";

// The text ends in the business condition, so the business id must be the first parameter and
// callers may append only " AND ..." conditions using the alias t. The LEFT JOINs keep tickets
// that have no assignee, manufacturer or device.
constexpr const char* kSelect =
    "SELECT t.id, t.ticket_number, t.customer_id, t.customer_name, t.customer_phone, t.assigned_user_id, "
    "u.name AS assigned_name, t.manufacturer_id, m.name AS manufacturer_name, t.device_id, d.name AS device_name, "
    "d.model AS device_model, t.device_type, t.brand, t.model, t.serial_number, t.physical_location, t.lock_type, "
    "t.lock_code, t.issue, t.accessories, t.priority, t.status, t.parts_total_minor, t.charges_total_minor, "
    "t.tax_minor, t.estimated_cost_minor, t.advance_minor, t.expected_completion, t.notes, t.category_id, t.tax_id, "
    "t.is_tax_excluded, t.warranty_days, t.specifications, t.misc_charges, t.parts_returned, t.created_at, t.updated_at "
    "FROM repair_tickets t LEFT JOIN users u ON u.id = t.assigned_user_id "
    "LEFT JOIN manufacturers m ON m.id = t.manufacturer_id LEFT JOIN manufacturer_devices d ON d.id = t.device_id "
    "WHERE t.business_id = ?";

Json text_or_null(const data::Row& row, const char* column) {
    auto v = row.get_opt<std::string>(column);
    return v ? Json(*v) : Json(nullptr);
}

// Ids leave as decimal strings, so 42 becomes "42"; a NULL column stays null.
Json id_or_null(const data::Row& row, const char* column) {
    auto v = row.get_opt<std::int64_t>(column);
    return v ? Json(std::to_string(*v)) : Json(nullptr);
}

// Parsing runs without exceptions: malformed text gives a discarded value, which is not an array,
// so the result is an empty list and one bad row does not fail the whole answer.
Json parse_list(const std::string& text) {
    Json list = Json::parse(text, nullptr, false);
    return list.is_array() ? list : Json::array();
}

// Stored charges carry cents or hundredths of a percent; the wire carries the
// amount as entered (money or a percentage).
Json charges_json(const std::string& stored) {
    // Both kinds share one scale, so a single conversion serves: a stored 1000 comes out as 10,
    // whether it means 10.00 or 10 %. Keys absent from a stored charge fall back to an empty name,
    // 0 and "fixed".
    Json out = Json::array();
    for (const auto& c : parse_list(stored))
        out.push_back({{"name", c.value("name", "")},
                       {"amount", money::minor_json(c.value("amount", std::int64_t{0}))},
                       {"type", c.value("type", "fixed")}});
    return out;
}

// The row must come from kSelect, whose column names and aliases are read here. The balance is
// computed at each call and not stored: 11000 estimated and 2000 paid give 90.
Json ticket_json(const data::Row& row, bool detail) {
    const money::Minor estimated = row.get<std::int64_t>("estimated_cost_minor");
    const money::Minor advance = row.get<std::int64_t>("advance_minor");
    Json assigned = nullptr;
    // The assignee object depends on the id and the manufacturer and device objects on the joined
    // name, so a ticket can carry an id whose object is null when the join found no row.
    if (auto id = row.get_opt<std::int64_t>("assigned_user_id"))
        assigned = {{"id", std::to_string(*id)}, {"name", row.get_opt<std::string>("assigned_name").value_or("")}};
    Json manufacturer = nullptr;
    if (auto name = row.get_opt<std::string>("manufacturer_name")) manufacturer = {{"name", *name}};
    Json device = nullptr;
    if (auto name = row.get_opt<std::string>("device_name")) device = {{"name", *name}, {"model", text_or_null(row, "device_model")}};
    // NULL and 0 differ here: null means no warranty was stated, 0 means one of no days.
    auto warranty = row.get_opt<std::int64_t>("warranty_days");
    Json t{{"id", std::to_string(row.get<std::int64_t>("id"))},
           {"ticketNumber", row.get<std::string>("ticket_number")},
           {"customerName", row.get<std::string>("customer_name")},
           {"customerPhone", text_or_null(row, "customer_phone")},
           {"customerId", id_or_null(row, "customer_id")},
           {"assignedUser", std::move(assigned)},
           {"assignedUserId", id_or_null(row, "assigned_user_id")},
           {"manufacturerId", id_or_null(row, "manufacturer_id")},
           {"manufacturerRef", std::move(manufacturer)},
           {"deviceId", id_or_null(row, "device_id")},
           {"deviceRef", std::move(device)},
           {"deviceType", text_or_null(row, "device_type")},
           {"brand", text_or_null(row, "brand")},
           {"model", text_or_null(row, "model")},
           {"serialNumber", text_or_null(row, "serial_number")},
           {"physicalLocation", text_or_null(row, "physical_location")},
           {"lockType", text_or_null(row, "lock_type")},
           {"issue", row.get<std::string>("issue")},
           {"accessories", text_or_null(row, "accessories")},
           {"priority", row.get<std::string>("priority")},
           {"status", row.get<std::string>("status")},
           {"partsTotal", money::minor_json(row.get<std::int64_t>("parts_total_minor"))},
           {"chargesTotal", money::minor_json(row.get<std::int64_t>("charges_total_minor"))},
           {"taxAmount", money::minor_json(row.get<std::int64_t>("tax_minor"))},
           {"estimatedCost", money::minor_json(estimated)},
           {"advancePayment", money::minor_json(advance)},
           {"balanceDue", money::minor_json(outstanding(estimated, advance))},
           {"expectedCompletion", text_or_null(row, "expected_completion")},
           {"notes", text_or_null(row, "notes")},
           {"categoryId", id_or_null(row, "category_id")},
           {"taxId", id_or_null(row, "tax_id")},
           {"isTaxExcluded", row.get<std::int64_t>("is_tax_excluded") != 0},
           {"warrantyDays", warranty ? Json(*warranty) : Json(nullptr)},
           {"specifications", parse_list(row.get<std::string>("specifications"))},
           {"miscCharges", charges_json(row.get<std::string>("misc_charges"))},
           {"createdAt", row.get<std::string>("created_at")},
           {"updatedAt", row.get<std::string>("updated_at")}};
    // Only load_json() asks for the detail; the list passes false, and its rows then lack the key
    // altogether.
    if (detail) t["lockCode"] = text_or_null(row, "lock_code");
    return t;
}

// Both the narrowing in add_scope() and the refusal in delete_ticket() depend on this exact role
// name.
bool is_technician(const AuthContext& ctx) { return ctx.role == "technician"; }

// The caller's tickets: business, branch and, for technicians, assignment.
void add_scope(std::string& sql, std::vector<data::Value>& params, const AuthContext& ctx) {
    // Tickets without a branch count as the main branch's. The parentheses keep the OR from
    // loosening the business condition before it.
    if (ctx.branch_is_main) {
        sql += " AND (t.branch_id = ? OR t.branch_id IS NULL)";
    } else {
        sql += " AND t.branch_id = ?";
    }
    // Both variants hold one placeholder, so one value fits either. Parameters are bound by
    // position: those for the SQL already written must be in the list before this call.
    params.emplace_back(ctx.branch_id);
    // The assignment is part of the query, so counts and pages hold only the technician's tickets
    // and nothing has to be filtered afterwards.
    if (is_technician(ctx)) {
        sql += " AND t.assigned_user_id = ?";
        params.emplace_back(ctx.user_id);
    }
}

// Gives nullopt both for an id that does not exist and for one outside the caller's scope; callers
// turn both into the same 404. The values are bound in the order business, ticket, branch and, for
// technicians, user.
std::optional<data::Row> find_ticket(data::Session& s, const AuthContext& ctx, std::int64_t id) {
    std::string sql = std::string(kSelect) + " AND t.id = ?";
    std::vector<data::Value> params{ctx.business_id, id};
    add_scope(sql, params, ctx);
    return s.query_row(sql, params);
}

// Reads the ticket again under the caller's scope, so after a write in the same session it shows
// what was stored, not what was sent. Throws NotFound when the scope yields no row.
Json load_json(data::Session& s, const AuthContext& ctx, std::int64_t id) {
    const auto row = find_ticket(s, ctx, id);
    if (!row) throw NotFound(kNotFound);
    Json t = ticket_json(*row, true);
    Json parts = Json::array();
    // The order by id gives the parts in the order they were booked.
    for (const auto& p : s.query("SELECT id, product_id, product_name, quantity_milli, unit_price_minor "
                                 "FROM repair_ticket_parts WHERE ticket_id = ? ORDER BY id",
                                 {id})) {
        // The name is the copy taken at booking, and product_id may be NULL, so a part can still
        // be shown without a product row. A stored quantity of 2000 goes out as 2.
        parts.push_back({{"id", std::to_string(p.get<std::int64_t>("id"))},
                         {"productId", id_or_null(p, "product_id")},
                         {"product", {{"name", p.get<std::string>("product_name")}}},
                         {"quantity", money::milli_json(p.get<std::int64_t>("quantity_milli"))},
                         {"unitPrice", money::minor_json(p.get<std::int64_t>("unit_price_minor"))}});
    }
    t["products"] = std::move(parts);
    return t;
}

// The record as the activity log keeps it: without the device's lock code.
Json audited(Json ticket) {
    // Works on its own copy, so the caller's JSON keeps the code for the answer. Pass ticket JSON
    // through here before it goes to record_audit().
    ticket.erase("lockCode");
    return ticket;
}

using app::optional_id;

// An id that must name a row of `table` in the business; the message names the field.
std::optional<std::int64_t> owned_id(data::Session& s, const Json& body, std::string_view field, const char* table,
                                     std::int64_t business_id, const char* what) {
    // A field that holds no id gives nullopt without a query. `table` is joined into the SQL text
    // because a placeholder cannot stand for a table name, so pass only literals, never request
    // data.
    auto id = optional_id(body, field);
    if (id && !s.query_row(std::string("SELECT id FROM ") + table + " WHERE id = ? AND business_id = ?", {*id, business_id}))
        throw BadRequest(std::string(field), std::string(what) + " not found");
    return id;
}

// Unlike owned_id(), this also demands an active user, so work cannot be given to a disabled
// account.
std::optional<std::int64_t> assignee(data::Session& s, const Json& body, std::int64_t business_id) {
    auto id = optional_id(body, "assignedUserId");
    if (id && !s.query_row("SELECT id FROM users WHERE id = ? AND business_id = ? AND is_active = 1", {*id, business_id}))
        throw BadRequest("assignedUserId", "Staff member not found");
    return id;
}

// The length test comes first, so the fixed positions can be read, and the digit test comes before
// std::stoi, which would throw on other text. Characters after the tenth are not looked at, so a
// date followed by a time passes too.
bool is_date_text(const std::string& text) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (text[i] < '0' || text[i] > '9') return false;
    const int month = std::stoi(text.substr(5, 2)), day = std::stoi(text.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Missing and empty both give nullopt, which nullable() stores as NULL; an update with an empty
// date therefore clears it. A valid text is returned whole, not cut to its date.
std::optional<std::string> optional_date(const Json& body, std::string_view field) {
    auto text = app::optional_text(body, field, {0, 40});
    if (!text || text->empty()) return std::nullopt;
    if (!is_date_text(*text)) throw BadRequest(std::string(field), std::string(field) + " must be a date (YYYY-MM-DD)");
    return text;
}

// Empty text is stored as NULL, so a column has one form of "nothing" and sending "" clears it.
data::Value nullable(const std::optional<std::string>& text) {
    return text && !text->empty() ? data::Value(*text) : data::Value(nullptr);
}
// Also used for the warranty days, where 0 is a value and is kept.
data::Value nullable(const std::optional<std::int64_t>& id) { return id ? data::Value(*id) : data::Value(nullptr); }

// The comparison is exact, including case: "completed" does not match "Completed". That matters
// because the rules for balances and parts compare the same literal names.
std::string read_status(data::Session& s, const Json& body, std::int64_t business_id) {
    const std::string status = app::require_text(body, "status", {1, 60});
    const auto names = status_names(s, business_id);
    if (std::find(names.begin(), names.end(), status) == names.end())
        throw BadRequest("status", "\"" + status + "\" is not one of the business's ticket statuses");
    return status;
}

// After read_lock() both members are set or both are empty, so a type is not stored without its
// code.
struct Lock {
    std::optional<std::string> type, code;
};

// The phone lock: a passcode of up to 64 characters, or a pattern of distinct
// points 0 to 8 joined by "-".
Lock read_lock(const Json& body) {
    Lock lock;
    lock.type = app::optional_choice(body, "lockType", {"passcode", "pattern"});
    lock.code = app::optional_text(body, "lockCode", {0, 64});
    // An empty code means no lock, so it does not reach the pattern check.
    if (lock.code && lock.code->empty()) lock.code.reset();
    // A code sent without a type is kept as a passcode, which has no format beyond its length.
    if (lock.code && !lock.type) lock.type = "passcode";
    if (lock.type == std::optional<std::string>("pattern") && lock.code) {
        std::set<char> seen;
        const std::string& c = *lock.code;
        bool ok = !c.empty();
        // Even positions must be points and odd ones "-", and a "-" needs something after it.
        // "0-1-2" passes; "0-0-1" stops at index 2, where the insert finds 0 already seen; "9-1"
        // stops at index 0; "0-" stops at index 1.
        for (std::size_t i = 0; ok && i < c.size(); ++i) {
            if (i % 2 == 0) ok = c[i] >= '0' && c[i] <= '8' && seen.insert(c[i]).second;
            else ok = c[i] == '-' && i + 1 < c.size();
        }
        if (!ok) throw BadRequest("lockCode", "A pattern lists distinct points 0 to 8 joined by \"-\"");
    }
    // Drops a type that came without a code, which keeps the pair whole.
    if (!lock.code) lock.type.reset();
    return lock;
}

// Builds the path the client gets with an error: at("products", 0, "quantity") gives
// "products[0].quantity".
std::string at(const char* list, std::size_t i, const char* field) {
    return std::string(list) + "[" + std::to_string(i) + "]." + field;
}

// `line` holds what ticket_totals() needs; the id and name are kept beside it for the part row and
// the stock move.
struct Part {
    std::int64_t product_id = 0;
    std::string name;
    PartLine line;
};

// Parts of the caller's branch; the unit price defaults to the product's price.
std::vector<Part> read_parts(data::Session& s, const Json& body, const AuthContext& ctx) {
    std::vector<Part> parts;
    auto it = body.find("products");
    // A missing or null list means a ticket without parts; any other value that is not an array is
    // an error.
    if (it == body.end() || it->is_null()) return parts;
    if (!it->is_array()) throw BadRequest("products", "products must be a list");
    if (it->size() > 200) throw BadRequest("products", "At most 200 parts per ticket");
    for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& item = (*it)[i];
        if (!item.is_object()) throw BadRequest(at("products", i, "productId"), "Each part must be an object");
        Part p;
        auto id = optional_id(item, "productId");
        if (!id) throw BadRequest(at("products", i, "productId"), "productId is required");
        const auto row = s.query_row("SELECT id, name, price_minor, branch_id FROM products WHERE id = ? AND business_id = ?",
                                     {*id, ctx.business_id});
        // A product without a branch belongs to the main branch, the same rule add_scope() applies
        // to tickets. One of another branch gets the same "Product not found" as an unknown id.
        const auto branch = row ? row->get_opt<std::int64_t>("branch_id") : std::nullopt;
        if (!row || !(branch ? *branch == ctx.branch_id : ctx.branch_is_main))
            throw BadRequest(at("products", i, "productId"), "Product not found");
        p.product_id = *id;
        p.name = row->get<std::string>("name");
        // One unit is assumed when none is sent. Quantities are held in thousandths, so 2 becomes
        // 2000 and 0.5 becomes 500.
        p.line.quantity = money::milli_of(item.contains("quantity") ? item["quantity"] : Json(1), at("products", i, "quantity"));
        if (p.line.quantity <= 0 || p.line.quantity > money::kMaxQuantity)
            throw BadRequest(at("products", i, "quantity"), "quantity must be above 0");
        // A missing or null price falls back to the product's current one. A price of 0 that was
        // sent is kept, which allows a part free of charge.
        p.line.unit_price = item.contains("unitPrice") && !item["unitPrice"].is_null()
                                ? money::minor_of(item["unitPrice"], at("products", i, "unitPrice"))
                                : row->get<std::int64_t>("price_minor");
        if (p.line.unit_price < 0 || p.line.unit_price > money::kMaxUnitPrice)
            throw BadRequest(at("products", i, "unitPrice"), "unitPrice must be 0 or more");
        // The same product may appear twice; each entry then becomes its own part row and its own
        // stock move.
        parts.push_back(std::move(p));
    }
    return parts;
}

// Returns the charges in the order sent, with amounts as integers. Nothing is computed here,
// because a percentage needs the parts total, which is known only later in ticket_totals().
std::vector<Charge> read_charges(const Json& body) {
    std::vector<Charge> charges;
    auto it = body.find("miscCharges");
    if (it == body.end() || it->is_null()) return charges;
    if (!it->is_array()) throw BadRequest("miscCharges", "miscCharges must be a list");
    if (it->size() > 50) throw BadRequest("miscCharges", "At most 50 charges per ticket");
    for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& item = (*it)[i];
        if (!item.is_object()) throw BadRequest(at("miscCharges", i, "name"), "Each charge must be an object");
        Charge c;
        c.name = app::require_text(item, "name", {1, 100});
        // Every type other than "percentage" is taken as a fixed amount.
        c.type = item.value("type", "fixed") == "percentage" ? "percentage" : "fixed";
        // A percentage is read on the money scale: 10 becomes 1000 hundredths of a percent.
        c.amount = money::minor_of(item.contains("amount") ? item["amount"] : Json(nullptr), at("miscCharges", i, "amount"));
        // On that scale 100 % is 10000, so 101 % arrives as 10100 and is refused; a fixed charge
        // is limited like a unit price.
        const money::Minor max = c.type == "percentage" ? 10'000 : money::kMaxUnitPrice;
        if (c.amount < 0 || c.amount > max)
            throw BadRequest(at("miscCharges", i, "amount"),
                             c.type == "percentage" ? "A percentage is between 0 and 100" : "amount must be 0 or more");
        charges.push_back(std::move(c));
    }
    return charges;
}

// Returns JSON text ready for the column. Missing or null gives "[]", so the stored value is an
// array in every case and parse_list() can read it back.
std::string read_specifications(const Json& body) {
    Json out = Json::array();
    auto it = body.find("specifications");
    if (it == body.end() || it->is_null()) return out.dump();
    if (!it->is_array() || it->size() > 50) throw BadRequest("specifications", "specifications must be a list of at most 50");
    for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& item = (*it)[i];
        if (!item.is_object()) throw BadRequest(at("specifications", i, "key"), "Each specification must be an object");
        const auto key = app::optional_text(item, "key", {0, 100});
        // Rows without a key are skipped without an error, so blank lines of a form do no harm;
        // the same applies to a key that is only blanks.
        if (!key || key->empty()) continue;
        out.push_back({{"key", *key}, {"value", app::optional_text(item, "value", {0, 500}).value_or("")}});
    }
    return out.dump();
}

// Counts separately for each business. Call it inside the booking's transaction, so that raising
// the counter, reading it and using the number belong together. The counter only goes up, so
// deleting a ticket does not free its number.
std::int64_t next_number(data::Session& s, std::int64_t business_id) {
    // No row updated means this is the business's first ticket, so the counter starts at 1.
    if (s.execute("UPDATE repair_ticket_counters SET last_number = last_number + 1 WHERE business_id = ?", {business_id}) == 0)
        s.execute("INSERT INTO repair_ticket_counters (business_id, last_number) VALUES (?, 1)", {business_id});
    return s.query_row("SELECT last_number FROM repair_ticket_counters WHERE business_id = ?", {business_id})
        ->get<std::int64_t>("last_number");
}

// Pads to six digits without cutting: 1 gives "TKT-000001" and 1234567 gives "TKT-1234567". The
// buffer has room for every 64-bit value.
std::string ticket_number(std::int64_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "TKT-%06lld", static_cast<long long>(n));
    return text;
}

// `amount` is what came in now, not the total paid so far. The dashboards' report sums these rows
// by day and branch, so passing the running total would count earlier payments again.
void record_payment(data::Session& s, const AuthContext& ctx, std::int64_t ticket, money::Minor amount,
                    const std::string& now) {
    // A booking without an advance and an update without a payment end here and leave no row.
    if (amount <= 0) return;
    s.insert("INSERT INTO repair_ticket_payments (ticket_id, business_id, branch_id, user_id, amount_minor, paid_at) "
             "VALUES (?, ?, ?, ?, ?, ?)",
             {ticket, ctx.business_id, ctx.branch_id, ctx.user_id, amount, now});
}

// Only the name "Completed" is held back; other statuses pass with a balance open. With 11000
// estimated and 2000 paid, the message names 90.00.
void refuse_completion_with_balance(const std::string& status, money::Minor estimated, money::Minor advance) {
    const money::Minor owed = outstanding(estimated, advance);
    if (status == "Completed" && owed > 0)
        throw BadRequest("status", "Cannot mark as Completed — outstanding balance of " + money::minor_text(owed) +
                                       " must be collected first.");
}

}  // namespace

// Builds one condition text with its parameters and uses it for both the count and the page, so
// the total matches the rows.
Response list_tickets(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const app::Paging paging = app::paging(request);
    std::string where;
    // The business id comes first because both queries below open with that condition.
    std::vector<data::Value> params{ctx.business_id};
    add_scope(where, params, ctx);
    // An absent or empty status and the word "all" leave the list unfiltered. The name is not
    // checked against the business's statuses, so an unknown one of up to 60 characters gives an
    // empty list.
    if (auto status = request.query_param("status"); status && !status->empty() && *status != "all") {
        if (status->size() > 60) throw BadRequest("status", "Unknown status");
        where += " AND t.status = ?";
        params.emplace_back(*status);
    }
    if (auto search = request.query_param("search"); search && !search->empty()) {
        if (search->size() > 100) throw BadRequest("search", "search is at most 100 characters");
        std::string pattern = "%";
        for (char c : *search) {
            // Escapes the wildcards of LIKE, so they are searched for as typed: "A_1" becomes
            // "%a\_1%" and does not match "AB1".
            if (c == '%' || c == '_' || c == '\\') pattern += '\\';
            pattern += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        pattern += "%";
        where += " AND (";
        // The OR terms sit in parentheses. Without them a match on a later column would bypass the
        // business and branch conditions in front.
        const char* columns[] = {"t.ticket_number", "t.customer_name", "t.customer_phone", "t.device_type",
                                 "t.brand",         "t.model",         "t.serial_number"};
        for (std::size_t i = 0; i < std::size(columns); ++i) {
            where += std::string(i ? " OR " : "") + "lower(" + columns[i] + ") LIKE ? ESCAPE '\\'";
            // Each column has its own placeholder, so the pattern is bound once per column.
            params.emplace_back(pattern);
        }
        where += ")";
    }
    return services.db.with_session([&](data::Session& s) {
        const std::int64_t total =
            s.query_row("SELECT COUNT(*) FROM repair_tickets t WHERE t.business_id = ?" + where, params)->get<std::int64_t>(0);
        // A copy takes the paging values, because the count query has no placeholders for them.
        auto page = params;
        page.emplace_back(static_cast<std::int64_t>(paging.limit));
        page.emplace_back(paging.offset());
        Json rows = Json::array();
        // The id breaks ties between tickets created at the same moment; without it a ticket could
        // appear on two pages or on none.
        for (const auto& row : s.query(std::string(kSelect) + where + " ORDER BY t.created_at DESC, t.id DESC LIMIT ? OFFSET ?", page))
            rows.push_back(ticket_json(row, false));
        return Response::json(app::paged_a(std::move(rows), total));
    });
}

// The id, the scope and the 404 are all handled by load_json(), which also makes this the read
// that includes the lock code and the parts.
Response get_ticket(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) { return app::ok(load_json(s, ctx, id)); });
}

// Checks that need only the body come first, so a malformed request fails before a transaction is
// opened. Checks that need the database follow inside it, ahead of the first write.
Response create_ticket(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const Json& body = app::object_body(request);
    const std::string customer_name = app::require_text(body, "customerName", {1, 200});
    const auto customer_phone = app::optional_text(body, "customerPhone", {0, 40});
    const std::string issue = app::require_text(body, "issue", {1, 5000});
    const std::string priority =
        app::optional_choice(body, "priority", {"Low", "Normal", "High", "Urgent"}).value_or("Normal");
    const auto device_type = app::optional_text(body, "deviceType", {0, 100});
    const auto brand = app::optional_text(body, "brand", {0, 100});
    const auto model = app::optional_text(body, "model", {0, 100});
    const auto serial = app::optional_text(body, "serialNumber", {0, 100});
    const auto location = app::optional_text(body, "physicalLocation", {0, 200});
    const auto accessories = app::optional_text(body, "accessories", {0, 1000});
    const auto notes = app::optional_text(body, "notes", {0, 5000});
    const auto expected = optional_date(body, "expectedCompletion");
    const Lock lock = read_lock(body);
    const bool tax_excluded = app::optional_bool(body, "isTaxExcluded").value_or(false);
    const auto warranty = app::optional_int(body, "warrantyDays", 0, 36500);
    // Kept optional, because a sent 0 is a real estimate while a missing one means that the
    // computed total is used.
    const auto estimated_sent = money::optional_minor(body, "estimatedCost", 0, money::kMaxAmount);
    const money::Minor advance = money::optional_minor(body, "advancePayment", 0, money::kMaxAmount).value_or(0);
    const std::vector<Charge> charges = read_charges(body);
    const std::string specifications = read_specifications(body);

    // From here on everything belongs together: the number, the ticket, its parts, the stock, the
    // payment, the customer's counter and the log entry.
    const Json ticket = services.db.transaction([&](data::Session& s) {
        const auto customer = owned_id(s, body, "customerId", "customers", ctx.business_id, "Customer");
        const auto user = assignee(s, body, ctx.business_id);
        const auto manufacturer = owned_id(s, body, "manufacturerId", "manufacturers", ctx.business_id, "Manufacturer");
        const auto device = owned_id(s, body, "deviceId", "manufacturer_devices", ctx.business_id, "Device");
        // Checked only when both ids are sent; a device alone has been checked against the
        // business already.
        if (device && manufacturer &&
            !s.query_row("SELECT id FROM manufacturer_devices WHERE id = ? AND manufacturer_id = ?", {*device, *manufacturer}))
            throw BadRequest("deviceId", "The device is not one of the manufacturer's");
        const auto category = owned_id(s, body, "categoryId", "categories", ctx.business_id, "Category");
        const auto tax = owned_id(s, body, "taxId", "taxes", ctx.business_id, "Tax");
        // A null status counts as not sent and gives the initial one, while an empty text is
        // refused by read_status().
        const std::string status = body.contains("status") && !body["status"].is_null()
                                       ? read_status(s, body, ctx.business_id)
                                       : initial_status(s, ctx.business_id);
        const std::vector<Part> parts = read_parts(s, body, ctx);

        money::Basis rate = 0;
        // The row can be read without a check, because owned_id() has just found this tax.
        if (tax) rate = s.query_row("SELECT percentage_bp FROM taxes WHERE id = ?", {*tax})->get<std::int64_t>("percentage_bp");
        std::vector<PartLine> lines;
        for (const auto& p : parts) lines.push_back(p.line);
        const TicketTotals totals = ticket_totals(lines, charges, rate, tax_excluded);
        // A sent estimate replaces the computed total, but the computed parts, charges and tax are
        // stored beside it unchanged, so the three need not add up to the estimate.
        const money::Minor estimated = estimated_sent.value_or(totals.total());
        // Compares with the estimate chosen above: an advance of 500 against the computed 110 is
        // refused.
        if (advance > estimated)
            throw BadRequest("advancePayment", "The advance cannot be more than the estimated cost");
        // Stops a ticket from being booked straight into "Completed" with money still owed.
        refuse_completion_with_balance(status, estimated, advance);

        Json stored_charges = Json::array();
        // Stores the integers, so a 10 % charge is kept as 1000; charges_json() turns it back for
        // the wire.
        for (const auto& c : charges) stored_charges.push_back({{"name", c.name}, {"amount", c.amount}, {"type", c.type}});
        // One time for the ticket, its stock moves, its first payment and the customer's last
        // visit.
        const std::string now = data::now_timestamp();
        // Columns, placeholders and values are matched by position alone, so a new column must be
        // added at the same place in all three. The number is drawn here, after the checks above.
        // parts_returned is not listed and starts at the schema's default.
        const std::int64_t id = s.insert(
            "INSERT INTO repair_tickets (business_id, branch_id, ticket_number, customer_id, customer_name, customer_phone, "
            "assigned_user_id, manufacturer_id, device_id, device_type, brand, model, serial_number, physical_location, "
            "lock_type, lock_code, issue, accessories, priority, status, parts_total_minor, charges_total_minor, tax_minor, "
            "estimated_cost_minor, advance_minor, expected_completion, notes, category_id, tax_id, is_tax_excluded, "
            "warranty_days, specifications, misc_charges, created_by, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {ctx.business_id, ctx.branch_id, ticket_number(next_number(s, ctx.business_id)), nullable(customer),
             customer_name, nullable(customer_phone), nullable(user), nullable(manufacturer), nullable(device),
             nullable(device_type), nullable(brand), nullable(model), nullable(serial), nullable(location),
             nullable(lock.type), nullable(lock.code), issue, nullable(accessories), priority, status, totals.parts,
             totals.charges, totals.tax, estimated, advance, nullable(expected), nullable(notes), nullable(category),
             nullable(tax), std::int64_t{tax_excluded ? 1 : 0}, nullable(warranty), specifications,
             stored_charges.dump(), ctx.user_id, now, now});
        std::vector<sales::orders::StockMove> used;
        for (const auto& p : parts) {
            // Name and price are copied into the row, so later changes to the product do not alter
            // the booked ticket.
            s.insert("INSERT INTO repair_ticket_parts (ticket_id, business_id, product_id, product_name, quantity_milli, "
                     "unit_price_minor) VALUES (?, ?, ?, ?, ?, ?)",
                     {id, ctx.business_id, p.product_id, p.name, p.line.quantity, p.line.unit_price});
            // Negative takes out of stock: 2 units are entered as -2000.
            used.push_back({p.product_id, -p.line.quantity});
        }
        sales::orders::move_stock(s, ctx.business_id, std::move(used), now);
        // The advance is the first payment row, so the rows add up to advance_minor from the
        // start.
        record_payment(s, ctx, id, advance, now);
        // A walk-in has no customer row to count. delete_ticket() takes the count back.
        if (customer)
            s.execute("UPDATE customers SET total_tickets = total_tickets + 1, last_visit = ?, updated_at = ? "
                      "WHERE id = ? AND business_id = ?",
                      {now, now, *customer, ctx.business_id});
        // Loaded after the writes above, so the answer and the log entry show the stored ticket
        // with its number and parts.
        Json after = load_json(s, ctx, id);
        data::record_audit(s, &ctx, "create", "repair_ticket", id, Json::object(), audited(after),
                           "Ticket " + after["ticketNumber"].get<std::string>() + " created");
        return after;
    });
    return app::ok(ticket, "Ticket created", 201);
}

namespace {

// A finished repair used its parts; they never go back to stock.
bool finished(const std::string& status) { return status == "Completed" || status == "Delivered"; }

// Puts the ticket's parts back in stock (back = true) or takes them out again,
// and records which, so each happens once.
void move_parts(data::Session& s, const AuthContext& ctx, std::int64_t id, bool back, const std::string& now) {
    // The flag flips first: of two concurrent requests, only one moves stock.
    if (s.execute("UPDATE repair_tickets SET parts_returned = ? WHERE id = ? AND business_id = ? AND parts_returned = ?",
                  {std::int64_t{back ? 1 : 0}, id, ctx.business_id, std::int64_t{back ? 0 : 1}}) != 1)
        return;
    // Reached only by the request that flipped the flag.
    std::vector<sales::orders::StockMove> moves;
    // Parts without a product have no stock to move and are left out.
    for (const auto& p : s.query("SELECT product_id, quantity_milli FROM repair_ticket_parts "
                                 "WHERE ticket_id = ? AND product_id IS NOT NULL",
                                 {id})) {
        const money::Milli quantity = p.get<std::int64_t>("quantity_milli");
        // The same rows serve both directions: 2000 is added when the parts go back, -2000 when
        // they are taken again.
        moves.push_back({p.get<std::int64_t>("product_id"), back ? quantity : -quantity});
    }
    sales::orders::move_stock(s, ctx.business_id, std::move(moves), now);
}

}  // namespace

// Collects the changed columns, writes them in one UPDATE, then records the payment, moves parts
// if the status calls for it, and logs the change. Fields that are not sent keep their values.
Response update_ticket(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    for (const char* fixed : {"products", "miscCharges", "ticketNumber"})
        if (body.contains(fixed)) throw BadRequest(fixed, std::string(fixed) + " cannot be changed after booking");

    const Json ticket = services.db.transaction([&](data::Session& s) {
        // The row gives the old amounts and the flag as stored, while `before` is the JSON form
        // for the log. Both are read ahead of the writes.
        const auto row = find_ticket(s, ctx, id);
        if (!row) throw NotFound(kNotFound);
        const Json before = load_json(s, ctx, id);
        std::vector<std::string> sets;
        std::vector<data::Value> params;
        // Column and value are added together, so the SET list and the parameters stay in step.
        // The column name goes into the SQL text and must be a literal.
        auto set = [&](const char* column, data::Value value) {
            sets.push_back(std::string(column) + " = ?");
            params.push_back(std::move(value));
        };
        // Presence decides: a missing field is left alone, an empty one clears the column to NULL.
        auto text = [&](const char* field, const char* column, std::size_t max) {
            if (body.contains(field)) set(column, nullable(app::optional_text(body, field, {0, max})));
        };
        // The name and the issue may be changed but not emptied, as at booking.
        if (body.contains("customerName")) set("customer_name", app::require_text(body, "customerName", {1, 200}));
        if (body.contains("issue")) set("issue", app::require_text(body, "issue", {1, 5000}));
        text("customerPhone", "customer_phone", 40);
        text("deviceType", "device_type", 100);
        text("brand", "brand", 100);
        text("model", "model", 100);
        text("serialNumber", "serial_number", 100);
        text("physicalLocation", "physical_location", 200);
        text("accessories", "accessories", 1000);
        text("notes", "notes", 5000);
        if (body.contains("priority"))
            set("priority", app::require_choice(body, "priority", {"Low", "Normal", "High", "Urgent"}));
        if (body.contains("expectedCompletion")) set("expected_completion", nullable(optional_date(body, "expectedCompletion")));
        if (body.contains("warrantyDays")) set("warranty_days", nullable(app::optional_int(body, "warrantyDays", 0, 36500)));
        // Goes through the same check as booking; a request without an id in this field takes the
        // assignment away.
        if (body.contains("assignedUserId")) set("assigned_user_id", nullable(assignee(s, body, ctx.business_id)));

        const money::Minor old_estimated = row->get<std::int64_t>("estimated_cost_minor");
        const money::Minor old_advance = row->get<std::int64_t>("advance_minor");
        // Falls back to the stored figures, so the checks below work whether one amount, both or
        // none was sent.
        const money::Minor estimated =
            money::optional_minor(body, "estimatedCost", 0, money::kMaxAmount).value_or(old_estimated);
        const money::Minor advance = money::optional_minor(body, "advancePayment", 0, money::kMaxAmount).value_or(old_advance);
        // advancePayment is the new total paid. After 20, sending 100.5 means a payment of 80.50,
        // and sending 20 again means none.
        if (advance < old_advance) throw BadRequest("advancePayment", "A payment cannot lower the amount paid");
        // Also catches an estimate lowered below what was paid, such as 19.99 after 20. The
        // message names the amount open before this payment: 110.01 against 110 with 20 paid
        // reports 90.00.
        if (advance > estimated)
            throw BadRequest("advancePayment", "The payment is more than the outstanding " +
                                                   money::minor_text(outstanding(estimated, old_advance)));
        if (estimated != old_estimated) set("estimated_cost_minor", estimated);
        if (advance != old_advance) set("advance_minor", advance);

        std::string status = row->get<std::string>("status");
        if (body.contains("status")) {
            status = read_status(s, body, ctx.business_id);
            set("status", status);
        }
        // Checked on a new estimate as well, so the cost of a "Completed" ticket cannot be raised
        // above what was paid. It uses the new advance, so paying the rest and completing can be
        // one request.
        if (body.contains("status") || estimated != old_estimated) refuse_completion_with_balance(status, estimated, advance);

        const std::string now = data::now_timestamp();
        if (!sets.empty()) {
            set("updated_at", now);
            std::string sql = "UPDATE repair_tickets SET ";
            for (std::size_t i = 0; i < sets.size(); ++i) sql += (i ? ", " : "") + sets[i];
            // The three conditions follow the SET list, so their values must be added after those
            // of the columns, in this order.
            sql += " WHERE id = ? AND business_id = ? AND advance_minor = ?";
            params.emplace_back(id);
            params.emplace_back(ctx.business_id);
            // The value read at the start of the transaction. If another request has raised the
            // advance since, no row matches.
            params.emplace_back(old_advance);
            // The advance guard keeps two concurrent collections from both counting.
            if (s.execute(sql, params) == 0) throw Conflict("The ticket changed meanwhile; reload and try again");
        }
        // Records only the difference, and only once the UPDATE has passed its guard, so a request
        // that lost the race leaves no payment.
        record_payment(s, ctx, id, advance - old_advance, now);
        // Cancelling an unfinished ticket returns its parts; reopening it takes them again.
        const std::string old_status = row->get<std::string>("status");
        // Taken from the row read at the start, like the old status, so the decision below
        // compares the state before this request with the new status.
        const bool returned = row->get<bool>("parts_returned");
        // With 10 units and 2 booked, cancelling brings the stock from 8 to 10, cancelling again
        // changes nothing because the flag is set, and reopening brings it back to 8. A
        // "Delivered" ticket that is cancelled keeps its parts sold.
        if (status == "Cancelled" && !returned && !finished(old_status)) move_parts(s, ctx, id, true, now);
        else if (status != "Cancelled" && returned) move_parts(s, ctx, id, false, now);
        Json after = load_json(s, ctx, id);
        std::string what = "Ticket " + after["ticketNumber"].get<std::string>() + " updated";
        // A change of status takes the log line even if a payment came with it; the payment is
        // then still visible in the logged values.
        if (after["status"] != before["status"])
            what = "Ticket " + after["ticketNumber"].get<std::string>() + " moved from " +
                   before["status"].get<std::string>() + " to " + after["status"].get<std::string>();
        else if (advance > old_advance)
            what = "Payment of " + money::minor_text(advance - old_advance) + " on ticket " +
                   after["ticketNumber"].get<std::string>();
        data::record_audit(s, &ctx, "update", "repair_ticket", id, audited(before), audited(after), what);
        return after;
    });
    return app::ok(ticket, "Ticket updated");
}

// Undoes what booking did to stock and to the customer's counter, then removes the row. The order
// matters, since move_parts() needs the ticket and its part rows to exist.
Response delete_ticket(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    business_of(ctx);
    // Refused for every ticket, including their own, and before the lookup, so the answer is the
    // same whether the id exists or not.
    if (is_technician(ctx)) throw Forbidden("Technicians cannot delete tickets");
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        const auto row = find_ticket(s, ctx, id);
        if (!row) throw NotFound(kNotFound);
        // Taken before the deletion, because afterwards there is nothing left to load for the log
        // or for the customer's id.
        const Json before = load_json(s, ctx, id);
        const std::string now = data::now_timestamp();
        // Parts of an unfinished ticket go back, unless cancelling already returned them.
        if (!row->get<bool>("parts_returned") && !finished(row->get<std::string>("status")))
            move_parts(s, ctx, id, true, now);
        // The condition on total_tickets keeps the counter from going below 0. The last visit is
        // left as it is.
        if (!before["customerId"].is_null())
            s.execute("UPDATE customers SET total_tickets = total_tickets - 1 WHERE id = ? AND business_id = ? "
                      "AND total_tickets > 0",
                      {std::stoll(before["customerId"].get<std::string>()), ctx.business_id});
        // Comes after the parts were moved: the flag is flipped on this row, so without it no
        // stock would return.
        s.execute("DELETE FROM repair_tickets WHERE id = ? AND business_id = ?", {id, ctx.business_id});
        // The empty object stands for "nothing afterwards", as it stands for "nothing before" when
        // a ticket is created.
        data::record_audit(s, &ctx, "delete", "repair_ticket", id, audited(before), Json::object(),
                           "Ticket " + before["ticketNumber"].get<std::string>() + " deleted");
    });
    return app::ok(Json{{"id", std::to_string(id)}}, "Ticket deleted");
}

void register_unified_source() {
    // routes() calls this each time it builds the table. The flag keeps a second call from adding
    // the source again, which would list each ticket twice.
    static bool done = false;
    if (done) return;
    done = true;
    // The invoices list shows a ticket's payment standing, not its workshop status.
    static constexpr const char* kPayStatus =
        "(CASE WHEN t.status = 'Cancelled' THEN 'Cancelled' WHEN t.advance_minor >= t.estimated_cost_minor "
        "THEN 'Paid' WHEN t.advance_minor > 0 THEN 'Partially Paid' ELSE 'Pending' END)";
    // The CASE is tested in order: "Cancelled" wins over all amounts, then paid in full, then in
    // part. With an estimate of 11000, an advance of 10050 is "Partially Paid" and 11000 is
    // "Paid"; an estimate of 0 is "Paid" without a payment.
    sales::orders::add_unified_source(
        "repair", [](data::Session& s, const AuthContext& ctx, const sales::orders::UnifiedFilter& filter) {
            std::string where = " FROM repair_tickets t WHERE t.business_id = ?";
            std::vector<data::Value> params{ctx.business_id};
            // Applies the same scope as the ticket list, so technicians find only their own
            // tickets among the invoices too.
            add_scope(where, params, ctx);
            // The filter compares with the computed standing, so "Paid" finds tickets while a
            // workshop status such as "On Bench" finds none.
            if (filter.status) {
                where += std::string(" AND ") + kPayStatus + " = ?";
                params.emplace_back(*filter.status);
            }
            sales::orders::UnifiedPart part;
            // Counted before the limit is added to the parameters, because the counting text has
            // no placeholder for it. `capped` is passed on so the list can tell a bounded count
            // from an exact one.
            const data::Total counted = data::bounded_count(s, where, params);
            part.total = counted.count;
            part.capped = counted.capped;
            params.emplace_back(filter.limit);
            // Newest first with the id as tie-breaker, the order the ticket list uses, so the
            // limit keeps the latest entries.
            for (const auto& r : s.query(std::string("SELECT t.id, t.ticket_number, t.customer_name, t.estimated_cost_minor, "
                                                     "t.advance_minor, ") +
                                             kPayStatus + " AS pay_status, t.created_at" + where +
                                             " ORDER BY t.created_at DESC, t.id DESC LIMIT ?",
                                         params)) {
                sales::orders::UnifiedEntry e;
                e.id = std::to_string(r.get<std::int64_t>("id"));
                e.type = "repair";
                e.invoice_number = r.get<std::string>("ticket_number");
                e.customer_name = r.get<std::string>("customer_name");
                // The estimate stands as the invoice total and the advance as the amount paid, the
                // same two figures the standing is computed from.
                e.total_minor = r.get<std::int64_t>("estimated_cost_minor");
                e.paid_minor = r.get<std::int64_t>("advance_minor");
                e.status = r.get<std::string>("pay_status");
                e.date = r.get<std::string>("created_at");
                part.entries.push_back(std::move(e));
            }
            return part;
        });
}

}  // namespace talvora::catalog::repairs
