// Medical invoices of a patient and their installments. The service keeps
// every figure in cents: subtotal = the sum of the lines, tax = subtotal ×
// rate rounded to a cent, total = subtotal + tax. Installments always sum to
// the total: rows 1 to n − 1 keep their amounts (an even split when none is
// sent) and the last takes the remainder. A paid installment is never paid
// twice, so what is collected never exceeds the total; paying the last one
// marks the invoice "Paid". Changes lock the invoice row.
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/money.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"
#include "core/data/update.hpp"
#include "industries/medical/clinic_rules.hpp"
#include "industries/medical/handlers.hpp"

namespace talvora::industries::medical {

namespace {

// Checks and converts the request body first, then does the database work that depends on it.
// read_figures derives the amounts from the sent lines, so a client never supplies a subtotal, tax
// or total. find is the gate to a single invoice: it filters by business, and the installment
// queries lean on that check because most of them filter by invoice id alone. Saving a plan and
// paying an installment both lock the invoice before they look at what is paid, so such requests
// on one invoice run one after the other.
constexpr const char* kNotFound = "Invoice not found";
// Counted on the list as sent, before rows without a description are dropped.
constexpr std::size_t kMaxLines = 200;
// Ends inside its WHERE clause with one open placeholder: callers append further AND conditions,
// and the business id must be their first parameter.
constexpr std::string_view kSelect =
    "SELECT i.id, i.patient_id, p.name AS patient_name, i.line_items, i.subtotal_minor, i.tax_rate, i.tax_minor, "
    "i.total_minor, i.status, i.installments_enabled, i.notes, i.currency, i.created_at FROM medical_invoices i "
    "JOIN medical_patients p ON p.id = i.patient_id WHERE i.business_id = ?";
// What a client may set by hand on create or update; save_installments and pay_installment write
// the status without consulting this list.
const std::initializer_list<std::string_view> kStatuses = {"Draft", "Paid", "Partially Paid"};

// Expects a row with the columns of kSelect. Ids go out as strings, so a 64-bit value survives
// clients that hold numbers as doubles.
Json invoice_json(const data::Row& row) {
    Json lines = Json::array();
    // The false turns parse exceptions off: text that is not valid JSON gives a discarded value,
    // is_array then fails, and the invoice goes out with an empty line list instead of failing the
    // request.
    const Json stored = Json::parse(row.get<std::string>("line_items"), nullptr, false);
    if (stored.is_array())
        for (const auto& l : stored)
            lines.push_back({{"description", l.value("description", "")},
                             {"amount", money::minor_json(l.value("amountMinor", std::int64_t{0}))}});
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"patient",
             {{"id", std::to_string(row.get<std::int64_t>("patient_id"))}, {"name", row.get<std::string>("patient_name")}}},
            {"lineItems", lines},
            {"subtotal", money::minor_json(row.get<std::int64_t>("subtotal_minor"))},
            {"taxRate", money::minor_json(row.get<std::int64_t>("tax_rate"))},
            {"taxAmount", money::minor_json(row.get<std::int64_t>("tax_minor"))},
            {"total", money::minor_json(row.get<std::int64_t>("total_minor"))},
            {"status", row.get<std::string>("status")},
            {"installmentsEnabled", row.get<bool>("installments_enabled")},
            {"notes", row.get_opt<std::string>("notes").value_or("")},
            {"currency", text_json(row, "currency")},
            {"createdAt", row.get<std::string>("created_at")}};
}

// None means either an unknown id or an invoice of another business, so callers answer both cases
// with the same NotFound.
std::optional<data::Row> find(data::Session& s, std::int64_t business, std::int64_t id) {
    return s.query_row(std::string(kSelect) + " AND i.id = ?", {business, id});
}

// A query feeding this must select all six columns, due_date and paid_at included.
Json installment_json(const data::Row& row) {
    return {{"id", std::to_string(row.get<std::int64_t>("id"))},
            {"installmentNumber", row.get<std::int64_t>("installment_number")},
            {"amount", money::minor_json(row.get<std::int64_t>("amount_minor"))},
            {"dueDate", row.get<std::string>("due_date")},
            {"status", row.get<std::string>("status")},
            {"paidAt", text_json(row, "paid_at")}};
}

// Filters by invoice id alone, so the caller must first have found the invoice under its own
// business.
Json installments_of(data::Session& s, std::int64_t invoice) {
    Json rows = app::rows_json(s.query("SELECT id, installment_number, amount_minor, due_date, status, paid_at "
                                   "FROM medical_installments WHERE invoice_id = ? ORDER BY installment_number",
                                   {invoice}), installment_json);
    return rows;
}

// Figures computed together and stored together, so a row never mixes a new subtotal with an old
// tax or total.
struct Figures {
    std::string lines;  // stored JSON
    money::Minor subtotal = 0, tax = 0, total = 0;
    money::Basis rate = 0;
};

// The lines with a description, their sum, the tax and the total.
Figures read_figures(const Json& body) {
    auto it = body.find("lineItems");
    if (it == body.end() || !it->is_array()) throw BadRequest("lineItems", "lineItems must be a list");
    if (it->size() > kMaxLines) throw BadRequest("lineItems", "At most 200 line items");
    Figures f;
    Json lines = Json::array();
    for (const auto& l : *it) {
        if (!l.is_object()) throw BadRequest("lineItems", "Each line item must be an object");
        const std::string description = app::optional_text(l, "description", {0, 500}).value_or("");
        // Skipped before its amount is read: a blank row neither adds to the subtotal nor fails
        // the request over a bad amount.
        if (description.empty()) continue;
        // A missing or null amount counts as 0, so a line may be listed without a charge.
        const money::Minor amount = l.contains("amount") && !l.at("amount").is_null()
                                        ? money::minor_of(l.at("amount"), "lineItems.amount")
                                        : 0;
        if (amount < 0) throw BadRequest("lineItems.amount", "An amount cannot be negative");
        // Only kept lines are summed: 10000 and 5000 cents give a subtotal of 15000.
        f.subtotal = money::add_amount(f.subtotal, money::bounded_amount(amount, "lineItems.amount"), "lineItems");
        // The key amountMinor must match the one invoice_json reads; with another name, each line
        // would be shown with an amount of 0.
        lines.push_back({{"description", description}, {"amountMinor", amount}});
    }
    // Covers an empty list as well as one whose rows were all skipped.
    if (lines.empty()) throw BadRequest("lineItems", "Add at least one line item with a description.");
    // An absent rate means no tax: a subtotal of 15000 then gives tax 0 and total 15000.
    f.rate = money::optional_minor(body, "taxRate", 0, 10'000).value_or(0);
    // Rounded once on the whole subtotal, not line by line, so small rounding differences cannot
    // pile up with the number of lines.
    f.tax = money::bounded_amount(money::tax_on_net(f.subtotal, f.rate), "taxRate");
    f.total = money::add_amount(f.subtotal, f.tax, "lineItems");
    f.lines = lines.dump();
    return f;
}

// Absent, null or blank gives a null currency, which is accepted. Otherwise the code must be
// exactly three capital letters, so "usd" is refused rather than converted; it is not looked up in
// a list of currencies.
data::Value read_currency(const Json& body) {
    const data::Value code = text_value(body, "currency", 3);
    if (auto* c = std::get_if<std::string>(&code)) {
        const bool iso = c->size() == 3 && std::all_of(c->begin(), c->end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
        if (!iso) throw BadRequest("currency", "currency must be an ISO code such as USD");
    }
    return code;
}

// COUNT returns one row even when nothing matches, so the result is dereferenced without a check.
// Callers hold the invoice lock, which pay_installment takes too, so the count stays true until
// they commit.
std::int64_t paid_count(data::Session& s, std::int64_t invoice) {
    return s.query_row("SELECT COUNT(*) FROM medical_installments WHERE invoice_id = ? AND status = 'Paid'", {invoice})
        ->get<std::int64_t>(0);
}

}  // namespace

Response list_invoices(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    std::string where;
    std::vector<data::Value> params{business};
    // An empty patientId is treated as no filter. The placeholder added here comes after the one
    // in kSelect, so its value is appended after the business id.
    if (auto patient = request.query_param("patientId"); patient && !patient->empty()) {
        where = " AND i.patient_id = ?";
        params.emplace_back(app::id_of(Json(*patient), "patientId"));
    }
    // Newest first, so the cap keeps the 2000 latest invoices when a business has more.
    Json rows = app::rows_json(services.db.query(std::string(kSelect) + where + " ORDER BY i.id DESC LIMIT 2000", params), invoice_json);
    return app::ok(rows);
}

Response create_invoice(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    // The figures, status, notes and currency are checked before the transaction opens; only the
    // patient check waits inside, since it needs a query.
    const Figures f = read_figures(body);
    const std::string status = app::optional_choice(body, "status", kStatuses).value_or("Draft");
    const data::Value notes = text_value(body, "notes", 2000);
    const data::Value currency = read_currency(body);
    const Json out = services.db.transaction([&](data::Session& s) {
        const data::Value patient = ref_value(s, body, "patientId", "medical_patients", business, "Patient");
        // ref_value reports an absent id as null, not as an error, so the field is made mandatory
        // here.
        if (std::holds_alternative<std::nullptr_t>(patient)) throw BadRequest("patientId", "patientId is required");
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO medical_invoices (business_id, patient_id, line_items, subtotal_minor, tax_rate, tax_minor, "
            "total_minor, status, notes, currency, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {business, patient, f.lines, f.subtotal, f.rate, f.tax, f.total, status, notes, currency, now, now});
        audit(s, ctx, "create", "medical_invoice", id, "Medical invoice created for " + money::minor_text(f.total));
        // Read back within the transaction to pick up the patient's name from the join; the row
        // was just inserted for a patient that was found, so find has a result.
        return invoice_json(*find(s, business, id));
    });
    return app::ok(out, "Invoice created", 201);
}

Response update_invoice(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    std::optional<Figures> f;
    // The figures are replaced as a set, so either field sends the body through read_figures,
    // which needs lineItems and counts an absent taxRate as 0.
    if (body.contains("lineItems") || body.contains("taxRate")) f = read_figures(body);
    const auto status = app::optional_choice(body, "status", kStatuses);
    const Json out = services.db.transaction([&](data::Session& s) {
        // Locked before the read, so the total and the paid count examined below cannot be changed
        // by a plan or payment running at the same time.
        if (!data::lock_record(s, "medical_invoices", id, business)) throw NotFound(kNotFound);
        const auto before = find(s, business, id);
        if (!before) throw NotFound(kNotFound);
        data::Columns sets;
        if (f) {
            // An edit that keeps the total leaves the plan alone, even with paid rows: moving 1000
            // cents from one line to another of a 15000 invoice changes no installment.
            if (f->total != before->get<std::int64_t>("total_minor")) {
                // Installments must keep summing to the total: unpaid ones go and are sent again.
                if (paid_count(s, id) > 0)
                    throw Conflict("This invoice has paid installments; its total cannot change");
                // Reached only when nothing is paid, so no record of a payment is lost.
                s.execute("DELETE FROM medical_installments WHERE invoice_id = ?", {id});
            }
            sets.insert(sets.end(), {{"line_items", f->lines},
                                     {"subtotal_minor", f->subtotal},
                                     {"tax_rate", f->rate},
                                     {"tax_minor", f->tax},
                                     {"total_minor", f->total}});
        }
        if (status) sets.emplace_back("status", *status);
        // The presence of the key decides, not its value: null or blank clears the notes, while an
        // absent key leaves them as they are. The currency below works the same way.
        if (body.contains("notes")) sets.emplace_back("notes", text_value(body, "notes", 2000));
        if (body.contains("currency")) sets.emplace_back("currency", read_currency(body));
        data::update_record(s, "medical_invoices", id, business, sets);
        audit(s, ctx, "update", "medical_invoice", id, "Medical invoice updated");
        return invoice_json(*find(s, business, id));
    });
    return app::ok(out, "Invoice updated");
}

Response delete_invoice(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        // The delete is its own ownership check: zero affected rows means the id is unknown or
        // belongs to another business.
        if (s.execute("DELETE FROM medical_invoices WHERE id = ? AND business_id = ?", {id, business}) == 0)
            throw NotFound(kNotFound);
        audit(s, ctx, "delete", "medical_invoice", id, "Medical invoice deleted");
    });
    return app::ok(nullptr, "Invoice deleted");
}

Response list_installments(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        if (!find(s, business, id)) throw NotFound(kNotFound);
        return app::ok(installments_of(s, id));
    });
}

Response save_installments(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    auto it = body.find("installments");
    // The same range as in split_installments. Raising it here alone would let a long list reach
    // that function, which throws invalid_argument instead of a BadRequest.
    if (it == body.end() || !it->is_array() || it->empty() || it->size() > 24)
        throw BadRequest("installments", "installments must be a list of 1 to 24 rows");
    // An empty amount means the client sent none and the even share applies; due holds a date
    // already checked by date_value.
    struct Row {
        std::optional<money::Minor> amount;
        std::string due;
    };
    std::vector<Row> rows;
    for (const auto& r : *it) {
        if (!r.is_object()) throw BadRequest("installments", "Each installment must be an object");
        Row row;
        if (r.contains("amount") && !r.at("amount").is_null())
            row.amount = money::minor_of(r.at("amount"), "installments.amount");
        if (row.amount && *row.amount < 0) throw BadRequest("installments.amount", "An amount cannot be negative");
        const data::Value due = date_value(r, "dueDate");
        // date_value throws on a malformed date but returns null for an absent one, so the missing
        // case is caught here and the std::get below finds a string.
        if (std::holds_alternative<std::nullptr_t>(due))
            throw BadRequest("installments.dueDate", "Please set a due date for all installments.");
        row.due = std::get<std::string>(due);
        rows.push_back(std::move(row));
    }
    const Json out = services.db.transaction([&](data::Session& s) {
        if (!data::lock_record(s, "medical_invoices", id, business)) throw NotFound(kNotFound);
        const auto invoice = find(s, business, id);
        if (!invoice) throw NotFound(kNotFound);
        // Saving replaces the whole plan, so it is refused once a row is paid; the delete below
        // would erase that payment.
        if (paid_count(s, id) > 0) throw Conflict("This invoice has paid installments; they cannot be replaced");
        const money::Minor total = invoice->get<std::int64_t>("total_minor");
        // Shares come from the whole total, not from what the sent amounts leave. A total of 10000
        // over three rows gives 3333, 3333 and 3334; if the first row sends 5000, the plan becomes
        // 5000, 3333 and 1667.
        const auto even = split_installments(total, static_cast<int>(rows.size()));
        std::vector<money::Minor> amounts;
        money::Minor taken = 0;
        // Stops before the last row, whose sent amount is not used because the remainder replaces
        // it. With a single row the loop does not run and that row takes the full total.
        for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
            amounts.push_back(rows[i].amount.value_or(even[i]));
            taken = money::add_amount(taken, amounts.back(), "installments.amount");
        }
        // Keeps the remainder from going negative; a sum equal to the total is allowed and leaves
        // 0 for the last row.
        if (taken > total) throw BadRequest("installments.amount", "The installments add up to more than the invoice total");
        amounts.push_back(total - taken);
        s.execute("DELETE FROM medical_installments WHERE invoice_id = ?", {id});
        // No status is named, so new rows start with the column's default; pay_installment only
        // updates rows that are 'Pending'.
        for (std::size_t i = 0; i < rows.size(); ++i)
            s.execute("INSERT INTO medical_installments (business_id, invoice_id, installment_number, amount_minor, "
                      "due_date) VALUES (?, ?, ?, ?, ?)",
                      {business, id, static_cast<std::int64_t>(i + 1), amounts[i], rows[i].due});
        s.execute("UPDATE medical_invoices SET installments_enabled = 1, status = 'Partially Paid', updated_at = ? "
                  "WHERE id = ? AND business_id = ?",
                  {data::now_timestamp(), id, business});
        audit(s, ctx, "update", "medical_invoice", id,
              "Medical invoice split into " + std::to_string(rows.size()) + " installments");
        return installments_of(s, id);
    });
    return app::ok(out, "Installments saved", 201);
}

Response pay_installment(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const std::int64_t installment = request.id_param("installmentId");
    const Json out = services.db.transaction([&](data::Session& s) {
        // The lock is on the invoice, not the installment, so payments of two different
        // installments also wait for each other. Otherwise both could miss the other's payment in
        // the sum and in the all_paid count.
        if (!data::lock_record(s, "medical_invoices", id, business)) throw NotFound(kNotFound);
        const auto invoice = find(s, business, id);
        if (!invoice) throw NotFound(kNotFound);
        // Matching invoice_id ties the installment to the invoice whose business was just checked.
        const auto row = s.query_row("SELECT id, installment_number, amount_minor, status FROM medical_installments "
                                     "WHERE id = ? AND invoice_id = ?",
                                     {installment, id});
        if (!row) throw NotFound("Installment not found");
        if (row->get<std::string>("status") == "Paid") throw Conflict("This installment is already paid");
        // SUM over no rows is NULL, so COALESCE lets the first payment start from 0.
        const money::Minor paid =
            s.query_row("SELECT COALESCE(SUM(amount_minor), 0) FROM medical_installments WHERE invoice_id = ? "
                        "AND status = 'Paid'",
                        {id})
                ->get<std::int64_t>(0);
        // With a total of 10000 and 8333 paid, an installment of 1667 reaches exactly 10000 and
        // passes; 1668 would be refused.
        if (money::add_amount(paid, row->get<std::int64_t>("amount_minor"), "amount") >
            invoice->get<std::int64_t>("total_minor"))
            throw Conflict("The payment exceeds what is owed on this invoice");
        const std::string now = data::now_timestamp();
        s.execute("UPDATE medical_installments SET status = 'Paid', paid_at = ? WHERE id = ? AND status = 'Pending'",
                  {now, installment});
        // Must follow the update: counted earlier, the installment being paid would still be open
        // and the result could never be zero.
        const bool all_paid =
            s.query_row("SELECT COUNT(*) FROM medical_installments WHERE invoice_id = ? AND status <> 'Paid'", {id})
                ->get<std::int64_t>(0) == 0;
        s.execute("UPDATE medical_invoices SET status = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                  {std::string(all_paid ? "Paid" : "Partially Paid"), now, id, business});
        audit(s, ctx, "update", "medical_invoice", id,
              "Installment #" + std::to_string(row->get<std::int64_t>("installment_number")) + " of " +
                  money::minor_text(row->get<std::int64_t>("amount_minor")) + " paid");
        // Fetched again because the earlier row predates the payment and lacks due_date and
        // paid_at.
        const auto paid_row = s.query_row("SELECT id, installment_number, amount_minor, due_date, status, paid_at "
                                          "FROM medical_installments WHERE id = ?",
                                          {installment});
        return Json{{"allPaid", all_paid}, {"installment", installment_json(*paid_row)}};
    });
    return app::ok(out, "Installment paid");
}

}  // namespace talvora::industries::medical
