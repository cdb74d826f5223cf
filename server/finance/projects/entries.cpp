// The entry tables of a project: sale lines (e-commerce), call-center days,
// generic category entries, expenses and milestones. Every amount keeps its
// own currency beside the US cents the service computed when it was written
// (an amountInUSD in a body is never taken over). An update lays the body
// over the stored record and validates the whole, so the dollar figures are
// always those of the stored amounts. Changes lock the project first and are
// refused once the project is completed or cancelled.
#include <algorithm>
#include <cmath>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/usd.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "finance/expenses/handlers.hpp"
#include "finance/projects/handlers.hpp"
#include "finance/projects/projects.hpp"

namespace talvora::finance::projects {

namespace {

using Columns = app::resource::Columns;

// Everything that differs between the entry tables outside their columns. The table and order
// texts are joined into SQL as they stand, so they must remain literals from the code.
struct Spec {
    const char* table;
    // The name under which the audit trail files changes to this table.
    const char* entity;
    const char* label;     // messages: "<label> added"
    const char* id_param;  // the path capture of the entry id
    // Every order ends in the id, so rows of the same day keep a fixed sequence.
    const char* order;
};

// The enum value is the array index, so the rows must stand in the order of the Kind values. A new
// kind needs its row here, and a case in entry_json and read.
const Spec& spec(Kind kind) {
    static const Spec specs[] = {
        {"project_incomes", "project_income", "Sale entry", "incomeId", "income_date, id"},
        {"project_call_center_entries", "project_call_center_entry", "Call center entry", "entryId", "entry_date, id"},
        {"project_category_entries", "project_category_entry", "Entry", "entryId", "entry_date, id"},
        {"project_expenses", "project_expense", "Expense", "expenseId", "expense_date, id"},
        {"project_milestones", "project_milestone", "Milestone", "milestoneId", "id"},
    };
    return specs[static_cast<int>(kind)];
}

// An entry may name a staff member by id, carry just a typed name, or have neither, in which case
// the answer is null. A typed name comes out with a null id, and stored_inputs uses that to tell
// the two forms apart.
Json employee_json(const data::Row& row) {
    const auto id = row.get_opt<std::int64_t>("employee_id");
    const auto name = row.get_opt<std::string>("employee_name");
    if (!id && !name) return nullptr;
    return {{"id", id ? app::id_json(*id) : Json(nullptr)}, {"fullName", name.value_or("")}};
}

// Keeps "no amount" apart from an amount of zero: a null column goes out as null.
Json opt_minor(const data::Row& row, const char* column) {
    const auto v = row.get_opt<std::int64_t>(column);
    return v ? money::minor_json(*v) : Json(nullptr);
}

// These are the figures stored at write time. Reading an entry never converts anything again, so
// old entries do not move with the rates.
Json usd_fields(const data::Row& row) {
    return {{"amountInUSD", opt_minor(row, "amount_usd_minor")},
            {"usdRate", app::text_or_null(row, "usd_rate")},
            {"usdRateDate", app::text_or_null(row, "usd_rate_date")}};
}

// The result serves three ends: the answer to the client, the before and after of the audit trail,
// and the base that update_entry lays the body over. An input field must therefore appear here
// under the same name the reader for its kind takes; if it is missing or renamed, an update that
// does not send it would clear the column.
Json entry_json(Kind kind, const data::Row& r) {
    Json out{{"id", app::id_json(r.get<std::int64_t>("id"))},
             {"projectId", app::id_json(r.get<std::int64_t>("project_id"))},
             {"currency", r.get<std::string>("currency")},
             {"createdAt", r.get<std::string>("created_at")}};
    out.update(usd_fields(r));
    switch (kind) {
        case Kind::Income:
            // receivedAmount is what was entered and can be null, while receivedInUSD is what
            // read_income worked out from it and the status. Only the first is an input.
            out.update({{"title", r.get<std::string>("title")},
                        {"amount", money::minor_json(r.get<std::int64_t>("amount_minor"))},
                        {"receivedAmount", opt_minor(r, "received_minor")},
                        {"receivedInUSD", money::minor_json(r.get<std::int64_t>("received_usd_minor"))},
                        {"costInUSD", money::minor_json(r.get<std::int64_t>("cost_usd_minor"))},
                        {"status", r.get<std::string>("status")},
                        {"incomeDate", r.get<std::string>("income_date")},
                        {"paymentMethod", app::text_or_null(r, "payment_method")},
                        {"customerName", app::text_or_null(r, "customer_name")},
                        {"customerOrderNumber", app::text_or_null(r, "customer_order_number")},
                        {"orderNumber", app::text_or_null(r, "order_number")},
                        {"trackingNumber", app::text_or_null(r, "tracking_number")},
                        {"deliveryDate", app::text_or_null(r, "delivery_date")},
                        {"quantity", r.get<std::int64_t>("quantity")},
                        {"itemCost", money::minor_json(r.get<std::int64_t>("item_cost_minor"))},
                        {"itemCostType", r.get<std::string>("item_cost_type")},
                        {"taxAmount", money::minor_json(r.get<std::int64_t>("tax_minor"))},
                        {"taxAmountType", r.get<std::string>("tax_type")},
                        {"cardUsed", app::text_or_null(r, "card_used")},
                        {"notes", app::text_or_null(r, "notes")},
                        {"employee", employee_json(r)}});
            break;
        case Kind::CallCenter:
            // A call-center day has no title; its date stands in for one in messages, see name_of.
            out.update({{"entryDate", r.get<std::string>("entry_date")},
                        {"calls", r.get<std::int64_t>("calls")},
                        {"sale", r.get<std::int64_t>("sale")},
                        {"timeMinutes", r.get<std::int64_t>("time_minutes")},
                        {"pauseMinutes", r.get<std::int64_t>("pause_minutes")},
                        {"talkMinutes", r.get<std::int64_t>("talk_minutes")},
                        {"dispoMinutes", r.get<std::int64_t>("dispo_minutes")},
                        {"deadMinutes", r.get<std::int64_t>("dead_minutes")},
                        {"amount", opt_minor(r, "amount_minor")},
                        {"notes", app::text_or_null(r, "notes")},
                        {"employee", employee_json(r)}});
            break;
        case Kind::CategoryEntry:
            out.update({{"title", r.get<std::string>("title")},
                        {"amount", money::minor_json(r.get<std::int64_t>("amount_minor"))},
                        {"entryDate", r.get<std::string>("entry_date")},
                        {"status", r.get<std::string>("status")},
                        {"notes", app::text_or_null(r, "notes")},
                        {"extraFields", Json::parse(r.get<std::string>("extra_fields"), nullptr, false)},
                        {"employee", employee_json(r)}});
            // The parse runs with exceptions off and marks unreadable text as discarded. Replacing
            // that with an empty object keeps the answer valid JSON and gives a later update an
            // object to check.
            if (out["extraFields"].is_discarded()) out["extraFields"] = Json::object();
            break;
        case Kind::Expense: {
            Json category = nullptr;
            // The name comes from a join, so it is empty when the category row is not found, while
            // the id is still shown.
            if (r.get_opt<std::int64_t>("category_id"))
                category = {{"id", app::id_or_null(r, "category_id")}, {"name", r.get_opt<std::string>("category_name").value_or("")}};
            out.update({{"title", r.get<std::string>("title")},
                        {"amount", money::minor_json(r.get<std::int64_t>("amount_minor"))},
                        {"expenseDate", r.get<std::string>("expense_date")},
                        {"categoryId", app::id_or_null(r, "category_id")},
                        {"category", category},
                        {"notes", app::text_or_null(r, "notes")}});
            break;
        }
        case Kind::Milestone:
            out.update({{"title", r.get<std::string>("title")},
                        {"description", app::text_or_null(r, "description")},
                        {"dueDate", app::text_or_null(r, "due_date")},
                        {"status", r.get<std::string>("status")},
                        {"amount", opt_minor(r, "amount_minor")}});
            break;
    }
    return out;
}

// Both forms use the alias e and take the business and the project as their first two parameters,
// in that order. find adds a third, and entries_json adds the sort order. The left join keeps
// expenses that have no category.
std::string select_sql(Kind kind) {
    if (kind == Kind::Expense)
        return "SELECT e.*, c.name AS category_name FROM project_expenses e "
               "LEFT JOIN expense_categories c ON c.id = e.category_id WHERE e.business_id = ? AND e.project_id = ?";
    return std::string("SELECT e.* FROM ") + spec(kind).table + " e WHERE e.business_id = ? AND e.project_id = ?";
}

// All three ids must match, so an entry id belonging to another project or business finds nothing,
// and the callers answer that as not found.
std::optional<data::Row> find(data::Session& s, Kind kind, std::int64_t business, std::int64_t project, std::int64_t id) {
    return s.query_row(select_sql(kind) + " AND e.id = ?", {business, project, id});
}

// What reading a body needs besides the body.
struct Context {
    // Holds references only, so it must not outlive the session or the project row. It is built on
    // the stack for one request.
    data::Session& s;
    std::int64_t business;
    const data::Row& project;
    // The currency an entry gets when its body names none.
    std::string home_currency;
};

// Absent, null and "" all count as not given. Zero and false are values, and so is a string of
// spaces.
bool blank(const Json& body, std::string_view field) {
    const auto it = body.find(field);
    return it == body.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty());
}

// The limit is the same on both sides of zero. Sale lines are the one kind that asks for negative
// amounts, which lets a return or refund lower the total.
Minor signed_amount(const Json& body, const char* field, bool negative_allowed) {
    return money::require_minor(body, field, negative_allowed ? -money::kMaxAmount : 0, money::kMaxAmount);
}

// A blank field gives no value, while a zero stays a zero; the callers store null for the first
// and 0 for the second.
std::optional<Minor> optional_amount(const Json& body, const char* field, bool negative_allowed = false) {
    if (blank(body, field)) return std::nullopt;
    return signed_amount(body, field, negative_allowed);
}

// Blank means 0, so these columns are never null. Form input may arrive as text, which is parsed
// with no decimals: "12" gives 12, while "-1" is refused.
std::int64_t count(const Json& body, const char* field) {
    if (blank(body, field)) return 0;
    const Json& v = body[field];
    if (v.is_string()) {
        const auto n = money::parse_scaled(v.get<std::string>(), 0);
        if (!n || *n < 0) throw BadRequest(field, std::string(field) + " must be a whole number not below 0");
        return *n;
    }
    return app::require_int(body, field, 0, 1'000'000'000);
}

// The column is set in every case, to null when the field is blank. That lets an update clear a
// text by sending null or "".
void text(Columns& c, const Json& body, const char* field, const char* column, std::size_t max = 255) {
    const auto value = app::optional_text(body, field, {0, max});
    c[column] = value && !value->empty() ? data::Value(*value) : data::Value(nullptr);
}

// An id wins over a typed name. The name is copied from the user row into the entry, so it stays
// as it was at the last write if the user is renamed. Both columns are set on either path, so
// switching from one form to the other leaves nothing behind.
void employee(Columns& c, Context& ctx, const Json& body) {
    const auto id = app::optional_id(body, "employeeId");
    if (id) {
        c["employee_id"] = *id;
        c["employee_name"] = user_name(ctx.s, ctx.business, *id, "employeeId");
        return;
    }
    c["employee_id"] = nullptr;
    text(c, body, "employeeName", "employee_name", 200);
}

// The three columns are filled or nulled together, so an entry never carries a rate without an
// amount.
void usd_columns(Columns& c, const std::optional<Minor>& amount, const std::string& currency) {
    if (!amount) {
        c["amount_usd_minor"] = nullptr;
        c["usd_rate"] = nullptr;
        c["usd_rate_date"] = nullptr;
        return;
    }
    // No day is passed, so the rate does not depend on the date of the entry. Since an update
    // writes these columns again, it also stores the rate found at that moment, even when only a
    // note was changed.
    const auto usd = app::to_usd(*amount, currency);
    c["amount_usd_minor"] = usd.usd;
    c["usd_rate"] = usd.rate;
    c["usd_rate_date"] = usd.rate_date;
}

// A total is taken as it is; a per-unit value is multiplied. 250 per unit for 4 pieces is 1000,
// while a total of 250 stays 250. A product that checked_mul cannot give is refused under the name
// of the field.
Minor line_part(Minor value, const std::string& type, std::int64_t quantity, const char* field) {
    if (type == "total") return value;
    const auto product = money::checked_mul(value, quantity);
    if (!product) throw BadRequest(field, std::string(field) + " is too large for this quantity");
    return *product;
}

// Reads a whole sale line. Every column it owns is set, to a default or null when the field is
// blank, so the same result serves an insert and an update. The cost and received figures are
// worked out here and stored in dollars, which is why project_totals has nothing to convert.
Columns read_income(Context& ctx, const Json& body) {
    Columns c;
    c["title"] = app::require_text(body, "title", {1, 300});
    const Minor amount = signed_amount(body, "amount", true);
    c["amount_minor"] = amount;
    c["income_date"] = app::require_date(body, "incomeDate");
    // The default has an effect beyond the label: a line without a status is Paid, so its whole
    // amount counts as received.
    const std::string status =
        blank(body, "status") ? std::string("Paid")
                              : app::require_choice(body, "status", {"Paid", "Partially Received", "Pending", "Dispatched",
                                                                     "Delivered", "Return", "Refund", "Received"});
    c["status"] = status;
    const std::string currency = expenses::currency_of(body, "currency", ctx.home_currency);
    c["currency"] = currency;
    // Kept as optional because null and zero are stored differently, though both are treated as
    // "nothing entered" when the received figure is worked out.
    const auto received = optional_amount(body, "receivedAmount", true);
    c["received_minor"] = received ? data::Value(*received) : data::Value(nullptr);
    std::int64_t quantity = 1;
    if (!blank(body, "quantity")) {
        const Json& q = body["quantity"];
        // Whole numbers and number texts take this path: "3" and 3 both give 3. Zero is turned
        // into 1, so the multiplication below never wipes out a cost.
        if (q.is_number_integer() || q.is_string()) {
            const auto n = q.is_string() ? money::parse_scaled(q.get<std::string>(), 0) : std::optional<std::int64_t>(q.get<std::int64_t>());
            if (!n || *n < 0 || *n > 1'000'000) throw BadRequest("quantity", "quantity must be a whole number from 1");
            quantity = *n == 0 ? 1 : *n;
        } else if (q.is_number()) {
            const double d = q.get<double>();
            // A number written with a fraction point is accepted when it is whole, so 3.0 gives 3
            // and 2.5 is refused. The range is checked before the cast because converting a double
            // that does not fit the integer type is undefined.
            if (d < 0 || d > 1e6 || d != std::floor(d)) throw BadRequest("quantity", "quantity must be a whole number from 1");
            quantity = d == 0 ? 1 : static_cast<std::int64_t>(d);
        } else {
            throw BadRequest("quantity", "quantity must be a whole number from 1");
        }
    }
    c["quantity"] = quantity;
    const Minor item = optional_amount(body, "itemCost").value_or(0);
    const Minor tax = optional_amount(body, "taxAmount").value_or(0);
    // Per unit is the default for cost and tax alike, so an entered figure is multiplied by the
    // quantity unless the body says "total".
    const std::string item_type = blank(body, "itemCostType") ? "per_unit" : app::require_choice(body, "itemCostType", {"per_unit", "total"});
    const std::string tax_type = blank(body, "taxAmountType") ? "per_unit" : app::require_choice(body, "taxAmountType", {"per_unit", "total"});
    c["item_cost_minor"] = item;
    c["item_cost_type"] = item_type;
    c["tax_minor"] = tax;
    c["tax_type"] = tax_type;
    // An item cost of 250 per unit for 4 pieces plus a tax of 100 in total gives 1000 + 100 =
    // 1100, still in the currency of the entry.
    const Minor cost = money::add_amount(line_part(item, item_type, quantity, "itemCost"),
                                         line_part(tax, tax_type, quantity, "taxAmount"), "itemCost");
    // Received: the amount entered when not zero; nothing yet for a pending
    // payment; else the whole payout.
    Minor got = amount;
    // For an amount of 10000: a received 4000 gives 4000 under any status, Pending with nothing
    // entered gives 0, and Delivered with nothing entered gives 10000.
    if (received && *received != 0) got = *received;
    else if (status == "Pending" || status == "Partially Received") got = 0;
    // Received and cost share this one rate. It is checked before use because it is dereferenced
    // twice below, and a currency without a rate is answered as a fault of the currency field.
    const auto rate = app::micro_rate(currency);
    if (!rate) throw BadRequest("currency", "No exchange rate for " + currency);
    usd_columns(c, amount, currency);
    c["received_usd_minor"] = app::usd_at(got, *rate);
    c["cost_usd_minor"] = app::usd_at(cost, *rate);
    if (!blank(body, "paymentMethod"))
        c["payment_method"] = app::require_choice(body, "paymentMethod", {"Cash", "Bank Transfer", "Card", "Cheque", "Online", "Other"});
    else
        c["payment_method"] = nullptr;
    text(c, body, "customerName", "customer_name", 200);
    text(c, body, "customerOrderNumber", "customer_order_number", 100);
    text(c, body, "orderNumber", "order_number", 100);
    text(c, body, "trackingNumber", "tracking_number", 100);
    text(c, body, "cardUsed", "card_used", 100);
    text(c, body, "notes", "notes", 2000);
    // The blank test comes first so that an empty text clears the date and never reaches the date
    // check.
    c["delivery_date"] = app::value_of(blank(body, "deliveryDate") ? std::nullopt : app::optional_date(body, "deliveryDate"));
    employee(c, ctx, body);
    return c;
}

// Reads one day of call figures. Unlike a sale, its amount is optional and cannot be negative.
Columns read_call_center(Context& ctx, const Json& body) {
    Columns c;
    c["entry_date"] = app::require_date(body, "entryDate");
    // Pairs each wire field with its column. A figure that was not sent is stored as 0.
    for (const auto& [field, column] :
         {std::pair{"calls", "calls"}, std::pair{"sale", "sale"}, std::pair{"timeMinutes", "time_minutes"},
          std::pair{"pauseMinutes", "pause_minutes"}, std::pair{"talkMinutes", "talk_minutes"},
          std::pair{"dispoMinutes", "dispo_minutes"}, std::pair{"deadMinutes", "dead_minutes"}})
        c[column] = count(body, field);
    const std::string currency = expenses::currency_of(body, "currency", ctx.home_currency);
    c["currency"] = currency;
    // A day without income keeps a null amount and null dollar columns, and project_totals skips
    // such rows.
    const auto amount = optional_amount(body, "amount");
    c["amount_minor"] = amount ? data::Value(*amount) : data::Value(nullptr);
    usd_columns(c, amount, currency);
    text(c, body, "notes", "notes", 2000);
    employee(c, ctx, body);
    return c;
}

// Which extra fields are allowed depends on the category of the project, not on the body, so the
// context must hold the row of the project being written.
Columns read_category_entry(Context& ctx, const Json& body) {
    Columns c;
    c["title"] = app::require_text(body, "title", {1, 300});
    const Minor amount = signed_amount(body, "amount", false);
    c["amount_minor"] = amount;
    const std::string currency = expenses::currency_of(body, "currency", ctx.home_currency);
    c["currency"] = currency;
    usd_columns(c, amount, currency);
    c["entry_date"] = app::require_date(body, "entryDate");
    c["status"] = blank(body, "status") ? std::string("Recorded") : app::require_choice(body, "status", {"Recorded", "Paid", "Pending"});
    text(c, body, "notes", "notes", 2000);
    Json extra = Json::object();
    // Bound by reference into the static category table, which outlives the request. The list is
    // empty for categories without extra fields, and then any key is refused.
    const auto& fields = category_of(ctx.project.get<std::string>("category")).extra;
    if (body.contains("extraFields") && !body["extraFields"].is_null()) {
        const Json& given = body["extraFields"];
        if (!given.is_object()) throw BadRequest("extraFields", "extraFields must be an object");
        // On an update the stored extra fields pass through this loop as well, unless the body
        // sends its own extraFields, which replaces the whole object instead of merging key by
        // key.
        for (auto it = given.begin(); it != given.end(); ++it) {
            const auto f = std::find_if(fields.begin(), fields.end(), [&](const ExtraField& x) { return x.key == it.key(); });
            if (f == fields.end()) throw BadRequest("extraFields", "Unknown field " + it.key() + " for this category");
            const Json& v = it.value();
            // A blank value is dropped, so its key is absent from the stored object. An unknown
            // key is refused even with a blank value, since that check comes first.
            if (v.is_null() || v == "") continue;
            if (f->type == "text") {
                if (!v.is_string() || v.get<std::string>().size() > 500)
                    throw BadRequest("extraFields", f->label + " must be a text of at most 500 characters");
                // Text is stored exactly as sent.
                extra[f->key] = v;
                continue;
            }
            double number = 0;
            if (v.is_number()) number = v.get<double>();
            else if (v.is_string()) {
                // stod stops at the first character it cannot use, so "12abc" would read as 12.
                // Comparing the used length with the whole text refuses that. The throw lands in
                // the same catch as the errors of stod itself, so each case gives one message.
                try {
                    std::size_t used = 0;
                    number = std::stod(v.get<std::string>(), &used);
                    if (used != v.get<std::string>().size()) throw std::invalid_argument("trailing");
                } catch (const std::exception&) {
                    throw BadRequest("extraFields", f->label + " must be a number");
                }
            } else throw BadRequest("extraFields", f->label + " must be a number");
            // stod also accepts texts such as "inf" and "nan", which are stopped here. The limit
            // of 1e12 in turn keeps the cast to a 64-bit integer below within its range.
            if (!std::isfinite(number) || std::fabs(number) > 1e12) throw BadRequest("extraFields", f->label + " is out of range");
            if (f->type == "number") {
                // 12.0 passes and is stored as the integer 12, while 12.5 is refused.
                if (number != std::floor(number)) throw BadRequest("extraFields", f->label + " must be a whole number");
                extra[f->key] = static_cast<std::int64_t>(number);
            } else {
                // Every type other than text and number lands here and is rounded to two decimals:
                // 3.456 becomes 346 / 100 = 3.46.
                extra[f->key] = std::round(number * 100) / 100;
            }
        }
    }
    c["extra_fields"] = extra.dump();
    employee(c, ctx, body);
    return c;
}

// Reads a project expense. It has no status and no employee, and its amount must be given and not
// negative.
Columns read_expense(Context& ctx, const Json& body) {
    Columns c;
    c["title"] = app::require_text(body, "title", {1, 300});
    const Minor amount = signed_amount(body, "amount", false);
    c["amount_minor"] = amount;
    const std::string currency = expenses::currency_of(body, "currency", ctx.home_currency);
    c["currency"] = currency;
    usd_columns(c, amount, currency);
    c["expense_date"] = app::require_date(body, "expenseDate");
    const auto category = app::optional_id(body, "categoryId");
    // The category must belong to the same business; an id from another one is answered like a
    // missing one.
    if (category && !ctx.s.query_row("SELECT 1 FROM expense_categories WHERE id = ? AND business_id = ?", {*category, ctx.business}))
        throw BadRequest("categoryId", "Category not found");
    c["category_id"] = category ? data::Value(*category) : data::Value(nullptr);
    text(c, body, "notes", "notes", 2000);
    return c;
}

// Reads a milestone. Both the amount and the due date may be blank; without an amount the
// milestone adds nothing to the totals.
Columns read_milestone(Context& ctx, const Json& body) {
    Columns c;
    c["title"] = app::require_text(body, "title", {1, 300});
    text(c, body, "description", "description", 2000);
    c["due_date"] = app::value_of(blank(body, "dueDate") ? std::nullopt : app::optional_date(body, "dueDate"));
    // The status decides where the money goes: project_totals counts Completed as income and the
    // other two as pending.
    c["status"] = blank(body, "status") ? std::string("Pending") : app::require_choice(body, "status", {"Pending", "In Progress", "Completed"});
    const std::string currency = expenses::currency_of(body, "currency", ctx.home_currency);
    c["currency"] = currency;
    const auto amount = optional_amount(body, "amount");
    c["amount_minor"] = amount ? data::Value(*amount) : data::Value(nullptr);
    usd_columns(c, amount, currency);
    return c;
}

// The one way from a body to columns, used by create, update and import, so all three apply the
// same rules. The readers throw BadRequest and write nothing themselves.
Columns read(Kind kind, Context& ctx, const Json& body) {
    switch (kind) {
        case Kind::Income: return read_income(ctx, body);
        case Kind::CallCenter: return read_call_center(ctx, body);
        case Kind::CategoryEntry: return read_category_entry(ctx, body);
        case Kind::Expense: return read_expense(ctx, body);
        case Kind::Milestone: return read_milestone(ctx, body);
    }
    return {};
}

// The wire fields an update lays the body over: the record's own inputs.
Json stored_inputs(Kind kind, const Json& record) {
    // The dropped fields are those the service works out or answers in nested form.
    // receivedAmount, categoryId and extraFields stay, being inputs in the form the readers take.
    Json out = record;
    for (const char* derived : {"id", "projectId", "createdAt", "amountInUSD", "usdRate", "usdRateDate", "receivedInUSD",
                                "costInUSD", "category", "employee"})
        out.erase(derived);
    // Turns the nested employee back into the flat field it came from. With an id, the reader
    // looks the user up again, so an update refreshes the copied name and is refused if that user
    // is no longer found in the business.
    if (record.contains("employee") && record["employee"].is_object()) {
        if (!record["employee"]["id"].is_null()) out["employeeId"] = record["employee"]["id"];
        else out["employeeName"] = record["employee"]["fullName"];
    }
    (void)kind;
    return out;
}

// Takes the columns by value because it adds the ownership and time columns to its own copy. Both
// times come from one reading of the clock, so a new row has them equal.
std::int64_t insert(data::Session& s, Kind kind, std::int64_t business, std::int64_t project, Columns c) {
    const std::string now = data::now_timestamp();
    c["business_id"] = business;
    c["project_id"] = project;
    c["created_at"] = now;
    c["updated_at"] = now;
    std::string names, marks;
    std::vector<data::Value> params;
    // Names, marks and values grow in the same loop, which keeps each value at its own
    // placeholder. The column names come from the readers and from this function, never from keys
    // of the body.
    for (const auto& [column, value] : c) {
        names += (names.empty() ? "" : ", ") + column;
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(value);
    }
    return s.insert(std::string("INSERT INTO ") + spec(kind).table + " (" + names + ") VALUES (" + marks + ")", params);
}

// The title, or the date for call-center days, which have no title. It is used only in audit
// messages.
std::string name_of(const Json& record) {
    if (record.contains("title") && record["title"].is_string()) return record["title"].get<std::string>();
    if (record.contains("entryDate") && record["entryDate"].is_string()) return record["entryDate"].get<std::string>();
    return {};
}

}  // namespace

// Does not check that the project exists: an unknown one gives an empty array, so list_entries
// looks it up first.
Json entries_json(data::Session& s, Kind kind, std::int64_t business, std::int64_t project) {
    Json out = Json::array();
    for (const auto& row : s.query(select_sql(kind) + " ORDER BY " + spec(kind).order, {business, project}))
        out.push_back(entry_json(kind, row));
    return out;
}

Response list_entries(Kind kind, Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t project = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        // Tells a project without entries, answered with an empty list, from one that is missing
        // or belongs to another business.
        if (!s.query_row("SELECT 1 FROM projects WHERE id = ? AND business_id = ?", {project, business}))
            throw NotFound("Project not found");
        return app::ok(entries_json(s, kind, business, project));
    });
}

namespace {

// Must run inside a transaction of the caller: the lock, the insert and the audit entry belong
// together. The order counts too, since the status has to be read under the lock and the body
// checked before anything is written.
Json add_entry(data::Session& s, Kind kind, const AuthContext& ctx, std::int64_t project, const Json& body,
               const std::string& home) {
    const std::int64_t business = app::business_of(ctx);
    const data::Row p = lock_project(s, business, project);
    require_open(p);
    Context c{s, business, p, home};
    // The reader runs as an argument, so a refused body throws before insert is entered.
    const std::int64_t id = insert(s, kind, business, project, read(kind, c, body));
    // The row is read back so that the answer has the joined category name and the column
    // defaults. It was written with these same ids in this session, so it is there to be found.
    Json after = entry_json(kind, *find(s, kind, business, project, id));
    data::record_audit(s, &ctx, "create", spec(kind).entity, id, Json::object(), after,
                       std::string(spec(kind).label) + " " + name_of(after) + " added");
    return after;
}

}  // namespace

// Lets code outside this file add a sale line through the same lock, checks and audit as the
// handler. The caller opens the transaction and supplies the home currency.
Json add_sale_entry(data::Session& s, const AuthContext& ctx, std::int64_t project, const Json& body,
                    const std::string& home_currency) {
    return add_entry(s, Kind::Income, ctx, project, body, home_currency);
}

Response create_entry(Kind kind, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t project = request.id_param();
    const Json& body = app::object_body(request);
    // The home currency is fetched before the transaction opens, so that lookup does not lengthen
    // the time the project is locked.
    const std::string home = expenses::business_currency(services.db, business);
    const Json entry = services.db.transaction([&](data::Session& s) { return add_entry(s, kind, ctx, project, body, home); });
    return app::ok(entry, std::string(spec(kind).label) + " added", 201);
}

// Works as read, merge, check and write back under the project lock. The merged record goes
// through the same reader as a new entry, so rules that join several fields, such as cost from
// quantity and type, see the final values of all of them.
Response update_entry(Kind kind, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t project = request.id_param();
    const std::int64_t id = request.id_param(spec(kind).id_param);
    const Json& body = app::object_body(request);
    const std::string home = expenses::business_currency(services.db, business);
    const Json entry = services.db.transaction([&](data::Session& s) {
        const data::Row p = lock_project(s, business, project);
        require_open(p);
        const auto current = find(s, kind, business, project, id);
        if (!current) throw NotFound(std::string(spec(kind).label) + " not found");
        const Json before = entry_json(kind, *current);
        Json merged = stored_inputs(kind, before);
        // A body that names an employee in either form drops both stored forms first. Otherwise an
        // entry stored with employeeId 7 and a body with only employeeName would merge into both,
        // and employee() would pick the old id.
        for (auto it = body.begin(); it != body.end(); ++it) {
            if (it.key() == "employeeId" || it.key() == "employeeName") {
                merged.erase("employeeId");
                merged.erase("employeeName");
            }
        }
        // Every key of the body wins, including null, which clears an optional field. Calculated
        // fields such as amountInUSD may get in here too, but no reader looks at them.
        for (auto it = body.begin(); it != body.end(); ++it) merged[it.key()] = it.value();
        Context c{s, business, p, home};
        Columns columns = read(kind, c, merged);
        // Only this time is set; created_at is not among the columns of the readers and keeps its
        // value.
        columns["updated_at"] = data::now_timestamp();
        std::string sets;
        std::vector<data::Value> params;
        for (const auto& [column, value] : columns) {
            sets += (sets.empty() ? "" : ", ") + column + " = ?";
            params.push_back(value);
        }
        // The three ids must follow the column values in exactly the order of the WHERE clause.
        params.emplace_back(id);
        params.emplace_back(project);
        params.emplace_back(business);
        s.execute(std::string("UPDATE ") + spec(kind).table + " SET " + sets + " WHERE id = ? AND project_id = ? AND business_id = ?",
                  params);
        Json after = entry_json(kind, *find(s, kind, business, project, id));
        data::record_audit(s, &ctx, "update", spec(kind).entity, id, before, after,
                           std::string(spec(kind).label) + " " + name_of(after) + " updated");
        return after;
    });
    return app::ok(entry, std::string(spec(kind).label) + " updated");
}

// The entry is read before it is deleted because the audit trail keeps its full content as the
// before state. Deleting is refused on a closed project just like a change.
Response delete_entry(Kind kind, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t project = request.id_param();
    const std::int64_t id = request.id_param(spec(kind).id_param);
    services.db.transaction([&](data::Session& s) {
        const data::Row p = lock_project(s, business, project);
        require_open(p);
        const auto current = find(s, kind, business, project, id);
        if (!current) throw NotFound(std::string(spec(kind).label) + " not found");
        const Json before = entry_json(kind, *current);
        s.execute(std::string("DELETE FROM ") + spec(kind).table + " WHERE id = ? AND project_id = ? AND business_id = ?",
                  {id, project, business});
        data::record_audit(s, &ctx, "delete", spec(kind).entity, id, before, Json::object(),
                           std::string(spec(kind).label) + " " + name_of(before) + " deleted");
    });
    return app::ok(nullptr, std::string(spec(kind).label) + " deleted");
}

// The import batch of one bulk import, answered by the history of its
// module (see batch_module): the rows taken and the rows refused, with the
// first kMaxBatchErrors of their messages.
namespace {

constexpr std::size_t kMaxBatchErrors = 100;

// error_count holds the full number even when fewer messages are kept: 250 refused rows are stored
// as 250 with the first 100 messages. Branch and user ids of 0 are stored as null.
std::int64_t record_batch(data::Session& s, const AuthContext& ctx, Kind kind, std::int64_t project,
                          const std::optional<std::string>& filename, std::size_t taken, const Json& errors) {
    Json kept = Json::array();
    for (std::size_t i = 0; i < errors.size() && i < kMaxBatchErrors; ++i) kept.push_back(errors[i]);
    return s.insert(
        "INSERT INTO import_batches (business_id, branch_id, user_id, module, filename, row_count, error_count, errors, "
        "project_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ctx.business_id, ctx.branch_id ? data::Value(ctx.branch_id) : data::Value(nullptr),
         ctx.user_id ? data::Value(ctx.user_id) : data::Value(nullptr), std::string(batch_module(kind)),
         filename ? data::Value(*filename) : data::Value(nullptr), static_cast<std::int64_t>(taken),
         static_cast<std::int64_t>(errors.size()), kept.dump(), project, data::now_timestamp()});
}

}  // namespace

// The value written to import_batches.module, so renaming one would part old batches from new
// ones. Expenses and milestones give an empty view.
std::string_view batch_module(Kind kind) {
    switch (kind) {
        case Kind::Income: return "sales";
        case Kind::CallCenter: return "call_center_entries";
        case Kind::CategoryEntry: return "category_entries";
        default: return {};
    }
}

// The caller must hold the project lock and have checked that the project is open, since neither
// is done here. Rows are all read first and written afterwards, because each written row needs the
// id of a batch that already records the final counts.
EntryImport import_entry_rows(data::Session& s, const AuthContext& ctx, Kind kind, const data::Row& project,
                              const Json& entries, const std::optional<std::string>& filename,
                              const std::string& home_currency, bool keep_empty) {
    const std::int64_t business = project.get<std::int64_t>("business_id");
    const std::int64_t id = project.get<std::int64_t>("id");
    Context c{s, business, project, home_currency};
    EntryImport out;
    std::vector<Columns> good;
    std::size_t row = 0;
    for (const auto& entry : entries) {
        // Counted before the row is checked, so refused rows use up a number and the numbers match
        // the positions in the list sent.
        ++row;
        try {
            if (!entry.is_object()) throw BadRequest("entries", "Each row must be an object");
            good.push_back(read(kind, c, entry));
            out.written.push_back(row);
        } catch (const ApiError& e) {
            // Only a 400 is about the row itself and is collected. Any other error goes on to the
            // caller and ends the import as a whole.
            if (e.status() != 400) throw;
            out.errors.push_back({{"row", row}, {"field", e.field()}, {"message", e.what()}});
        }
    }
    // With no good row and keep_empty off, the errors are returned and nothing is written, not
    // even a batch.
    if (good.empty() && !keep_empty) return out;
    out.batch = record_batch(s, ctx, kind, id, filename, good.size(), out.errors);
    for (auto& columns : good) {
        // Ties each row to its import. The columns are moved because insert takes its own copy and
        // this list is not used again.
        columns["import_batch_id"] = out.batch;
        insert(s, kind, business, id, std::move(columns));
    }
    // One audit entry covers the whole import and carries the id of the project, since there is no
    // single entry to name.
    if (!good.empty())
        data::record_audit(s, &ctx, "create", spec(kind).entity, id, Json::object(), {{"imported", good.size()}},
                           std::to_string(good.size()) + " entries imported");
    return out;
}

// {"entries": [...], "filename"}: every row is checked; the good ones go in together in
// one transaction and each bad one is answered with its row number (from 1),
// field and message. The import is recorded as an import batch, also when
// every row was refused, so its history shows what went wrong.
Response import_entries(Kind kind, Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t project = request.id_param();
    const Json& body = app::object_body(request);
    const auto it = body.find("entries");
    // The form of the list and its size are checked before the transaction opens, so a request
    // refused for either never locks the project.
    if (it == body.end() || !it->is_array() || it->empty()) throw BadRequest("entries", "entries must be a list of rows");
    if (it->size() > 5000) throw BadRequest("entries", "At most 5000 rows at once");
    const auto named = app::optional_text(body, "filename", {0, 255});
    // An empty file name is treated like a missing one and ends up as null in the batch.
    const std::optional<std::string> filename = named && !named->empty() ? named : std::nullopt;
    const std::string home = expenses::business_currency(services.db, business);
    const Json answer = services.db.transaction([&](data::Session& s) {
        const data::Row p = lock_project(s, business, project);
        require_open(p);
        // keep_empty is on, so a batch is recorded in every case and the batchId in the answer
        // always refers to a real one.
        const EntryImport done = import_entry_rows(s, ctx, kind, p, *it, filename, home, true);
        return Json{{"imported", done.written.size()}, {"errors", done.errors}, {"batchId", app::id_json(done.batch)}};
    });
    return app::ok(answer, std::to_string(answer["imported"].get<std::size_t>()) + " entries imported");
}

// Deletes all the listed sales or none: an id that is not found in this project throws, which
// undoes the deletions before it. Each sale gets its own audit entry with its former content.
Response delete_incomes(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t project = request.id_param();
    const auto ids = expenses::bulk_ids(app::object_body(request));
    services.db.transaction([&](data::Session& s) {
        const data::Row p = lock_project(s, business, project);
        require_open(p);
        for (const std::int64_t id : ids) {
            const auto current = find(s, Kind::Income, business, project, id);
            if (!current) throw NotFound("Sale entry not found");
            const Json before = entry_json(Kind::Income, *current);
            s.execute("DELETE FROM project_incomes WHERE id = ? AND project_id = ? AND business_id = ?", {id, project, business});
            data::record_audit(s, &ctx, "delete", "project_income", id, before, Json::object(),
                               "Sale entry " + name_of(before) + " deleted");
        }
    });
    return app::ok({{"deleted", ids.size()}},
                   std::to_string(ids.size()) + (ids.size() == 1 ? " sale" : " sales") + " deleted");
}

// Only looks and reserves nothing, so it is a hint for the form; another request may still add the
// same number afterwards. When both numbers are sent, the order number is used and the tracking
// number ignored.
Response check_duplicate(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t project = request.id_param();
    const auto order = request.query_param("orderNumber");
    const auto tracking = request.query_param("trackingNumber");
    const bool by_order = order && !order->empty();
    if (!by_order && !(tracking && !tracking->empty()))
        throw BadRequest("orderNumber", "orderNumber or trackingNumber is required");
    return services.db.with_session([&](data::Session& s) {
        if (!s.query_row("SELECT 1 FROM projects WHERE id = ? AND business_id = ?", {project, business}))
            throw NotFound("Project not found");
        // The column is picked from two literals and the number itself is bound as a parameter.
        // The comparison is exact, and among several matches the one with the lowest id is
        // returned.
        const auto row = s.query_row(std::string("SELECT id, income_date, title FROM project_incomes WHERE project_id = ? AND business_id = ? AND ") +
                                         (by_order ? "order_number" : "tracking_number") + " = ? ORDER BY id LIMIT 1",
                                     {project, business, by_order ? *order : *tracking});
        Json existing = nullptr;
        if (row)
            existing = {{"id", app::id_json(row->get<std::int64_t>("id"))},
                        {"incomeDate", row->get<std::string>("income_date")},
                        {"title", row->get<std::string>("title")}};
        return app::ok({{"isDuplicate", row.has_value()}, {"existing", existing}});
    });
}

}  // namespace talvora::finance::projects
