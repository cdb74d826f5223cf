// Client invoices: lines, tax and a third party's cut in exact minor units,
// numbered per business from one upserted counter, optionally split into
// installments whose last row takes the remainder so they always sum to the
// total. Payments go through one conditional UPDATE, so concurrent
// confirmations can never take an invoice past its total.
#include <map>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/timestamp.hpp"
#include "finance/projects/handlers.hpp"

namespace talvora::finance::projects {

namespace {

constexpr const char* kNotFound = "Invoice not found";

// Yields 1 for a business's first invoice and the previous number plus one after that, so the
// statement returns a row in both cases. It runs inside create_invoice's transaction, which ties
// the number to the invoice that uses it.
constexpr std::string_view kCounterNext =
    "INSERT INTO client_invoice_counters (business_id, last_number) VALUES (?, 1) ON CONFLICT (business_id) "
    "DO UPDATE SET last_number = client_invoice_counters.last_number + 1 RETURNING last_number";
// Adds a payment unless it would pass the total; the status follows.
constexpr std::string_view kAddPayment =
    "UPDATE client_invoices SET amount_paid_minor = amount_paid_minor + ?, "
    "status = CASE WHEN amount_paid_minor + ? >= total_minor THEN 'Paid' ELSE 'Partially Paid' END, updated_at = ? "
    "WHERE id = ? AND business_id = ? AND amount_paid_minor + ? <= total_minor";

// One installment as it will be stored; its number is its position in InvoiceDraft::installments,
// counted from 1.
struct InstallmentDraft {
    Minor amount = 0;
    std::string due_date;
};

// A checked request body with its amounts worked out, built by read_invoice before a transaction
// opens. Create and update both write every field of it, so a field left out of an update goes
// back to its default instead of keeping the stored value.
struct InvoiceDraft {
    Json lines = Json::array();
    std::optional<std::string> notes;
    // Percentages in hundredths of a percent: 750 stands for 7.5 and 10'000 for 100.
    money::Basis tax = 0, third_party = 0;
    // total is subtotal plus tax_amount. The cut is a share of total, recorded beside it and not
    // taken off it.
    Minor subtotal = 0, tax_amount = 0, total = 0, cut = 0;
    // Empty when the body names no currency; currency_prefix then falls back to the business's
    // own.
    std::string currency;
    bool third_party_enabled = false, show_third_party = false, installments_enabled = false, send = false;
    // Empty unless installments_enabled; otherwise 2 to 24 rows that sum to total.
    std::vector<InstallmentDraft> installments;
};

// Reads a percentage with the same two-decimal parser as money, so "7.5" becomes 750 and needs no
// floating point. `field` names the body key in the errors.
money::Basis percent_of(const Json& body, const char* field) {
    const auto it = body.find(field);
    // A form that leaves the box empty sends "" or null; both count as no percentage, the same as
    // a missing key.
    if (it == body.end() || it->is_null() || *it == "") return 0;
    const money::Basis v = money::minor_of(*it, field);
    if (v < 0 || v > 10'000) throw BadRequest(field, std::string(field) + " must be between 0 and 100");
    return v;
}

}  // namespace

// Rows 1..n-1 keep their amounts (an even share when left out); the last is
// the remainder, so the rows sum to `total` exactly.
std::vector<Minor> split_installments(Minor total, const std::vector<std::optional<Minor>>& asked) {
    // The size is the divisor of the even share, so `asked` must hold at least one row;
    // read_invoice passes two or more.
    const auto n = static_cast<std::int64_t>(asked.size());
    // The share comes from the whole total, not from what the given amounts leave over. For 1000
    // with 400 asked, then a blank, then a last row, the share is 333, so the rows become 400, 333
    // and 267.
    const Minor share = money::mul_div_round(total, 1, n);
    std::vector<Minor> out;
    Minor taken = 0;
    // Stops before the last row, whose asked amount is therefore not read: a caller who sends one
    // that disagrees with the total gets the remainder instead of an error. 1000 over three blank
    // rows gives 333, 333 and 334.
    for (std::int64_t i = 0; i + 1 < n; ++i) {
        const Minor amount = asked[i].value_or(share);
        // Also catches an even share that rounds down to 0, such as a total of 1 over three rows.
        if (amount <= 0) throw BadRequest("installments", "Every installment must be above 0");
        taken = money::add_amount(taken, amount, "installments");
        out.push_back(amount);
    }
    const Minor last = total - taken;
    // Refuses an exact match too: rows that already use up the total would leave a last
    // installment of 0.
    if (last <= 0) throw BadRequest("installments", "Installments add up to more than the invoice total");
    out.push_back(last);
    return out;
}

namespace {

// Turns the body into an InvoiceDraft or throws BadRequest naming the field at fault. It touches
// no database, so bad input is refused before an invoice number is taken or a row is locked.
InvoiceDraft read_invoice(const Json& body) {
    InvoiceDraft d;
    const auto items = body.find("lineItems");
    if (items == body.end() || !items->is_array()) throw BadRequest("lineItems", "lineItems must be a list");
    for (const Json& line : *items) {
        if (!line.is_object()) throw BadRequest("lineItems", "Every line needs a description and an amount");
        const auto text = app::optional_text(line, "description", {0, 500}).value_or("");
        // A line with a blank description is dropped along with its amount, which is neither
        // checked nor added to the subtotal. This lets a form send its unused rows.
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        // A described line without an amount is kept at 0, so it can serve as a remark on the
        // invoice.
        const Minor amount = line.contains("amount") && !line["amount"].is_null() && line["amount"] != ""
                                 ? money::bounded_amount(money::minor_of(line["amount"], "lineItems"), "lineItems")
                                 : 0;
        if (amount < 0) throw BadRequest("lineItems", "Line amounts must not be negative");
        d.subtotal = money::add_amount(d.subtotal, amount, "lineItems");
        // The amount is stored in its JSON form, not as minor units; mail_invoice reads it back
        // through money::minor_of, so the two must stay in step.
        d.lines.push_back({{"description", text}, {"amount", money::minor_json(amount)}});
    }
    // Checked after the loop because a list made up of blank lines is not empty in the request but
    // leaves nothing to bill.
    if (d.lines.empty()) throw BadRequest("lineItems", "Add at least one line item with a description.");
    d.notes = app::optional_text(body, "notes", {0, 4000});
    // An empty note is stored as NULL, so mail_invoice adds no blank paragraph for it.
    if (d.notes && d.notes->empty()) d.notes.reset();
    d.tax = percent_of(body, "taxRate");
    d.tax_amount = money::tax_on_net(d.subtotal, d.tax);
    d.total = money::add_amount(d.subtotal, d.tax_amount, "lineItems");
    // Later steps rely on a positive total. With a total of 0, update_invoice would find paid
    // equal to total and mark an invoice Paid that nobody has paid.
    if (d.total <= 0) throw BadRequest("lineItems", "The invoice total must be above 0");
    // An empty code passes and stays empty. Anything else must be exactly three capital letters:
    // "eur" and "EU" are both refused, and there is no check against a list of real currencies.
    if (const auto code = app::optional_text(body, "currency", {0, 3}); code && !code->empty()) {
        for (const char ch : *code)
            if (ch < 'A' || ch > 'Z') throw BadRequest("currency", "currency must be a three-letter code");
        if (code->size() != 3) throw BadRequest("currency", "currency must be a three-letter code");
        d.currency = *code;
    }
    d.third_party_enabled = app::optional_bool(body, "thirdPartyEnabled").value_or(false);
    // With the third party switched off, the percentage is ignored without being checked, so a
    // leftover value in the form cannot fail the request.
    d.third_party = d.third_party_enabled ? percent_of(body, "thirdPartyPercentage") : 0;
    // The cut is taken from the total with tax included: a total of 21500 at 10 percent (1000)
    // gives 21500 * 1000 / 10000 = 2150.
    d.cut = money::mul_div_round(d.total, d.third_party, 10'000);
    // Can be true only along with third_party_enabled, so the mail does not print a cut for an
    // invoice that has none.
    d.show_third_party = d.third_party_enabled && app::optional_bool(body, "showThirdPartyToClient").value_or(false);
    d.send = app::optional_bool(body, "sendToClient").value_or(false);
    d.installments_enabled = app::optional_bool(body, "installmentsEnabled").value_or(false);
    // When the flag is off, any rows in the body are ignored and the list stays empty, which makes
    // write_installments remove the stored ones.
    if (d.installments_enabled) {
        const auto rows = body.find("installments");
        if (rows == body.end() || !rows->is_array() || rows->size() < 2 || rows->size() > 24)
            throw BadRequest("installments", "Split into 2 to 24 installments");
        // Amounts and dates are collected side by side and joined by index below; each row adds
        // one entry to both, so they stay the same length.
        std::vector<std::optional<Minor>> asked;
        std::vector<std::string> dates;
        for (const Json& row : *rows) {
            if (!row.is_object()) throw BadRequest("installments", "Every installment needs an amount and a due date");
            // An empty optional means "no amount given" and gets the even share; an explicit 0 is
            // kept as 0 and refused by split_installments unless it is in the last row.
            asked.push_back(row.contains("amount") && !row["amount"].is_null() && row["amount"] != ""
                                ? std::optional<Minor>(money::minor_of(row["amount"], "installments"))
                                : std::nullopt);
            // Only the first ten characters count, so a full timestamp such as
            // "2030-05-01T00:00:00Z" is read as 2030-05-01.
            const auto due = row.contains("dueDate") && row["dueDate"].is_string()
                                 ? app::calendar_date(row["dueDate"].get<std::string>().substr(0, 10))
                                 : std::nullopt;
            if (!due) throw BadRequest("installments", "Please set a due date for all installments.");
            dates.push_back(*due);
        }
        const auto amounts = split_installments(d.total, asked);
        for (std::size_t i = 0; i < amounts.size(); ++i) d.installments.push_back({amounts[i], dates[i]});
    }
    return d;
}

// The business is part of the lookup, so another business's client gives the same NotFound as one
// that does not exist. Handlers call it first to tie the client id in the path to the caller.
data::Row client_row(data::Session& s, std::int64_t business, std::int64_t client) {
    auto row = s.query_row("SELECT * FROM project_clients WHERE id = ? AND business_id = ?", {client, business});
    if (!row) throw NotFound("Client not found");
    return *row;
}

// Matches the invoice, business and client together, so an invoice reached through the wrong
// client comes back as empty. The caller decides how to answer that.
std::optional<data::Row> invoice_row(data::Session& s, std::int64_t business, std::int64_t client, std::int64_t id,
                                     bool lock) {
    std::string sql = "SELECT * FROM client_invoices WHERE id = ? AND business_id = ? AND project_client_id = ?";
    // Holds the row until the transaction ends, so a payment cannot change the paid sum between a
    // caller's read and its write. The clause is added for Postgres alone.
    if (lock && s.dialect() == data::Dialect::postgres) sql += " FOR UPDATE";
    return s.query_row(sql, {id, business, client});
}

// Marks unpaid installments paid, in order, while what was paid covers them.
void settle_installments(data::Session& s, std::int64_t invoice, Minor paid, const std::string& now) {
    // Starts from the rows already marked Paid, wherever they stand, because pay_installment can
    // settle them out of order. The whole paid sum is then compared with them, not just the newest
    // payment.
    Minor covered = 0;
    const auto rows = s.query(
        "SELECT id, amount_minor, status FROM client_installments WHERE invoice_id = ? ORDER BY installment_number", {invoice});
    for (const auto& r : rows)
        if (r.get<std::string>("status") == "Paid") covered += r.get<std::int64_t>("amount_minor");
    for (const auto& r : rows) {
        if (r.get<std::string>("status") == "Paid") continue;
        const Minor amount = r.get<std::int64_t>("amount_minor");
        // Stops at the first row the money does not cover, even if a smaller one follows. With
        // rows of 300, 300 and 400 and 650 paid, the first two are marked and the remaining 50
        // waits for a later payment.
        if (covered + amount > paid) break;
        covered += amount;
        s.execute("UPDATE client_installments SET status = 'Paid', paid_at = ? WHERE id = ? AND status <> 'Paid'",
                  {now, r.get<std::int64_t>("id")});
    }
}

// Rows keep their id, and a paid row whose amount stays keeps its payment
// date; a row whose amount changes is open again until payments cover it.
void write_installments(data::Session& s, std::int64_t business, std::int64_t invoice, const InvoiceDraft& d) {
    // The stored rows by number, read before anything changes, so that each new row can be
    // compared with the old amount under the same number.
    std::map<std::int64_t, std::pair<std::int64_t, Minor>> kept;  // number -> id, amount
    for (const auto& r : s.query("SELECT id, installment_number, amount_minor FROM client_installments WHERE invoice_id = ?",
                                 {invoice}))
        kept[r.get<std::int64_t>("installment_number")] = {r.get<std::int64_t>("id"), r.get<std::int64_t>("amount_minor")};
    const auto count = static_cast<std::int64_t>(d.installments.size());
    // Drops the rows past the new count. With installments switched off the count is 0, and all of
    // the invoice's rows go.
    s.execute("DELETE FROM client_installments WHERE invoice_id = ? AND installment_number > ?", {invoice, count});
    std::int64_t number = 0;
    for (const auto& row : d.installments) {
        // Numbers start at 1, so the counter is raised before the lookup.
        const auto old = kept.find(++number);
        if (old == kept.end())
            s.insert("INSERT INTO client_installments (business_id, invoice_id, installment_number, amount_minor, due_date, "
                     "status) VALUES (?, ?, ?, ?, ?, 'Pending')",
                     {business, invoice, number, row.amount, row.due_date});
        else if (old->second.second == row.amount)
            s.execute("UPDATE client_installments SET due_date = ? WHERE id = ?", {row.due_date, old->second.first});
        else
            s.execute("UPDATE client_installments SET amount_minor = ?, due_date = ?, status = 'Pending', paid_at = NULL "
                      "WHERE id = ?",
                      {row.amount, row.due_date, old->second.first});
    }
}

// "EUR " for an invoice in euros; the business currency's code for one without a currency.
std::string currency_prefix(data::Session& s, std::int64_t business, const data::Row& invoice) {
    std::string code = invoice.get<std::string>("currency");
    if (code.empty())
        if (const auto row = s.query_row("SELECT currency FROM businesses WHERE id = ?", {business}))
            code = row->get_opt<std::string>(0).value_or("");
    // With no code on the invoice or the business, the prefix is empty and amounts are printed as
    // bare numbers.
    return code.empty() ? std::string() : code + " ";
}

// `field` is the request field to blame: "sendToClient" when an invoice is mailed, "email" for a
// receipt.
std::string client_email(const data::Row& client, const char* field) {
    const auto email = client.get_opt<std::string>("email");
    if (!email || email->empty()) throw BadRequest(field, "This client has no email on file");
    return *email;
}

// Sends one mail to a client; a refused address is the caller's 400, a failed send a 502.
void mail_client(Services& services, const std::string& to, const std::string& subject, const std::string& text,
                 const char* field, const char* what) {
    try {
        // A failure throws out of the caller's lambda, so create_invoice and update_invoice reach
        // the line that sets sent_to_client_at only after send has returned.
        services.mail.send(to, subject, text);
    } catch (const std::invalid_argument&) {
        throw BadRequest(field, "The client's email address cannot receive mail");
    } catch (const data::MailError&) {
        throw ApiError(502, std::string("The ") + what + " e-mail could not be sent");
    }
}

// Builds the mail from the stored row, not the draft, so the client gets the number, lines and
// totals that were written. Call it after the insert or update, with a freshly read row.
void mail_invoice(data::Session& s, Services& services, std::int64_t business, const data::Row& client,
                  const data::Row& invoice) {
    const std::string email = client_email(client, "sendToClient");
    const std::string prefix = currency_prefix(s, business, invoice);
    std::string text = "Dear " + client.get<std::string>("name") + ",\n\nInvoice #" +
                       std::to_string(invoice.get<std::int64_t>("invoice_number")) + "\n\n";
    for (const Json& line : Json::parse(invoice.get<std::string>("line_items")))
        text += "  " + line["description"].get<std::string>() + ": " + prefix +
                money::minor_text(money::minor_of(line["amount"], "amount")) + "\n";
    // Without tax the subtotal equals the total, so both lines are left out.
    if (invoice.get<std::int64_t>("tax_basis") > 0)
        text += "\nSubtotal: " + prefix + money::minor_text(invoice.get<std::int64_t>("subtotal_minor")) +
                "\nTax: " + prefix + money::minor_text(invoice.get<std::int64_t>("tax_minor"));
    text += "\nTotal: " + prefix + money::minor_text(invoice.get<std::int64_t>("total_minor")) + "\n";
    // Shown for information under the total; the total printed above is not reduced by it.
    if (invoice.get<std::int64_t>("show_third_party"))
        text += "3rd party cut: -" + prefix + money::minor_text(invoice.get<std::int64_t>("third_party_minor")) + "\n";
    if (const auto notes = invoice.get_opt<std::string>("notes")) text += "\n" + *notes + "\n";
    text += "\nThank you for your business. We look forward to working with you.\n";
    mail_client(services, email, "Invoice #" + std::to_string(invoice.get<std::int64_t>("invoice_number")), text,
                "sendToClient", "invoice");
}

}  // namespace

// The invoice as the API returns it. It runs one query of its own for the installments, so listing
// many invoices costs one more query for each.
Json invoice_json(data::Session& s, const data::Row& r) {
    const std::int64_t id = r.get<std::int64_t>("id");
    const Minor total = r.get<std::int64_t>("total_minor");
    const Minor cut = r.get<std::int64_t>("third_party_minor");
    Json installments = Json::array();
    for (const auto& i : s.query("SELECT * FROM client_installments WHERE invoice_id = ? ORDER BY installment_number", {id}))
        installments.push_back({{"id", app::id_json(i.get<std::int64_t>("id"))},
                                {"installmentNumber", i.get<std::int64_t>("installment_number")},
                                {"amount", money::minor_json(i.get<std::int64_t>("amount_minor"))},
                                {"dueDate", app::text_or_null(i, "due_date")},
                                {"status", i.get<std::string>("status")},
                                {"paidAt", app::text_or_null(i, "paid_at")}});
    // The balance is worked out here from total and paid and not stored, so there is no second
    // figure to keep in step.
    const Minor paid = r.get<std::int64_t>("amount_paid_minor");
    return {{"id", app::id_json(id)},
            {"invoiceNumber", r.get<std::int64_t>("invoice_number")},
            {"projectClientId", app::id_json(r.get<std::int64_t>("project_client_id"))},
            {"status", r.get<std::string>("status")},
            {"lineItems", Json::parse(r.get<std::string>("line_items"))},
            {"notes", r.get_opt<std::string>("notes").value_or("")},
            {"taxRate", money::minor_json(r.get<std::int64_t>("tax_basis"))},
            {"subtotal", money::minor_json(r.get<std::int64_t>("subtotal_minor"))},
            {"taxAmount", money::minor_json(r.get<std::int64_t>("tax_minor"))},
            {"total", money::minor_json(total)},
            {"currency", r.get<std::string>("currency")},
            {"thirdPartyEnabled", r.get<std::int64_t>("third_party_enabled") != 0},
            {"thirdPartyPercentage", money::minor_json(r.get<std::int64_t>("third_party_basis"))},
            {"thirdPartyAmount", money::minor_json(cut)},
            {"showThirdPartyToClient", r.get<std::int64_t>("show_third_party") != 0},
            {"installmentsEnabled", r.get<std::int64_t>("installments_enabled") != 0},
            {"installments", installments},
            {"amountPaid", money::minor_json(paid)},
            {"balance", money::minor_json(total - paid)},
            {"sentToClientAt", app::text_or_null(r, "sent_to_client_at")},
            {"paymentProofUrl", r.get_opt<std::string>("payment_proof_key")
                                    ? Json("/api/v1/admin/project-clients/" +
                                           std::to_string(r.get<std::int64_t>("project_client_id")) + "/invoices/" +
                                           std::to_string(id) + "/proof")
                                    : Json()},
            {"paymentSubmittedAt", app::text_or_null(r, "payment_submitted_at")},
            {"createdAt", r.get<std::string>("created_at")},
            {"updatedAt", r.get<std::string>("updated_at")}};
}

Response list_invoices(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t client = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        // Called for its check alone: an unknown client gives NotFound, not an empty list.
        client_row(s, business, client);
        Json out = Json::array();
        for (const auto& r : s.query("SELECT * FROM client_invoices WHERE business_id = ? AND project_client_id = ? "
                                     "ORDER BY created_at DESC, id DESC",
                                     {business, client}))
            out.push_back(invoice_json(s, r));
        return app::ok(out);
    });
}

// The number, invoice, installments and optional mail share one transaction. The invoice starts as
// Draft, and mailing it sets sent_to_client_at without changing the status.
Response create_invoice(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t client_id = request.id_param();
    const InvoiceDraft d = read_invoice(app::object_body(request));
    const Json out = services.db.transaction([&](data::Session& s) {
        const data::Row client = client_row(s, business, client_id);
        // Updating the counter row makes other creates and deletes for the same business wait
        // until this transaction ends, so two invoices cannot get the same number.
        const std::int64_t number = s.query_row(kCounterNext, {business})->get<std::int64_t>(0);
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO client_invoices (business_id, project_client_id, invoice_number, status, line_items, notes, "
            "tax_basis, subtotal_minor, tax_minor, total_minor, currency, third_party_enabled, third_party_basis, "
            "third_party_minor, show_third_party, installments_enabled, created_at, updated_at) "
            "VALUES (?, ?, ?, 'Draft', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {business, client_id, number, d.lines.dump(), app::value_of(d.notes), d.tax, d.subtotal, d.tax_amount,
             d.total, d.currency, std::int64_t{d.third_party_enabled}, d.third_party, d.cut,
             std::int64_t{d.show_third_party}, std::int64_t{d.installments_enabled}, now, now});
        write_installments(s, business, id, d);
        auto row = *invoice_row(s, business, client_id, id, false);
        if (d.send) {
            // Mailed before the transaction ends, so a client without an email or a failed send
            // makes the whole request fail instead of leaving an invoice that was meant to go out.
            mail_invoice(s, services, business, client, row);
            s.execute("UPDATE client_invoices SET sent_to_client_at = ? WHERE id = ?", {now, id});
            // Read again so the answer carries the new sent_to_client_at.
            row = *invoice_row(s, business, client_id, id, false);
        }
        return invoice_json(s, row);
    });
    return app::ok(out, "Invoice created", 201);
}

// Replaces the content of an invoice but keeps its number, its client and what has been paid.
// Status and installments are then brought in line with the new total.
Response update_invoice(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t client_id = request.id_param();
    const std::int64_t id = request.id_param("invoiceId");
    const InvoiceDraft d = read_invoice(app::object_body(request));
    const Json out = services.db.transaction([&](data::Session& s) {
        const data::Row client = client_row(s, business, client_id);
        // Locked because the paid sum read here decides the status written below; a payment
        // landing in between would be judged against the old total.
        const auto current = invoice_row(s, business, client_id, id, true);
        if (!current) throw NotFound(kNotFound);
        const Minor paid = current->get<std::int64_t>("amount_paid_minor");
        // A total equal to the paid sum is allowed and closes the invoice; a lower one would leave
        // a negative balance.
        if (d.total < paid) throw Conflict("The new total is below what the client has already paid");
        const std::string now = data::now_timestamp();
        std::string status = current->get<std::string>("status");
        // Raising a paid invoice from 1000 to 1200 makes it Partially Paid, and lowering the total
        // to the paid sum makes it Paid. In other cases the stored status stays.
        if (paid == d.total) status = "Paid";
        else if (status == "Paid") status = paid > 0 ? "Partially Paid" : "Draft";
        s.execute("UPDATE client_invoices SET line_items = ?, notes = ?, tax_basis = ?, subtotal_minor = ?, tax_minor = ?, "
                  "total_minor = ?, currency = ?, third_party_enabled = ?, third_party_basis = ?, third_party_minor = ?, "
                  "show_third_party = ?, installments_enabled = ?, status = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                  {d.lines.dump(), app::value_of(d.notes), d.tax, d.subtotal, d.tax_amount, d.total, d.currency,
                   std::int64_t{d.third_party_enabled}, d.third_party, d.cut, std::int64_t{d.show_third_party},
                   std::int64_t{d.installments_enabled}, status, now, id, business});
        write_installments(s, business, id, d);
        // Must follow write_installments, which reopens rows whose amount changed. With 500 paid
        // and rows changed from 500 and 500 to 400 and 800, the first is reopened there and marked
        // Paid again here, while the second stays open.
        settle_installments(s, id, paid, now);
        auto row = *invoice_row(s, business, client_id, id, false);
        if (d.send) {
            mail_invoice(s, services, business, client, row);
            s.execute("UPDATE client_invoices SET sent_to_client_at = ? WHERE id = ?", {now, id});
            row = *invoice_row(s, business, client_id, id, false);
        }
        return invoice_json(s, row);
    });
    return app::ok(out, "Invoice updated");
}

// Numbers stay gapless: only the business's latest invoice may go, and its
// number is handed out again. The counter row is updated first (as creation
// does), so a delete and a create never cross.
Response delete_invoice(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t client_id = request.id_param();
    const std::int64_t id = request.id_param("invoiceId");
    services.db.transaction([&](data::Session& s) {
        const auto row = invoice_row(s, business, client_id, id, false);
        if (!row) throw NotFound(kNotFound);
        const std::int64_t number = row->get<std::int64_t>("invoice_number");
        // The check and the step back are one statement. With the counter at 7, deleting invoice 7
        // sets it to 6 and the next invoice is 7 again; deleting invoice 5 matches no row and is
        // refused.
        if (s.execute("UPDATE client_invoice_counters SET last_number = last_number - 1 WHERE business_id = ? AND "
                      "last_number = ?",
                      {business, number}) == 0)
            throw Conflict("Only the latest invoice can be deleted, so invoice numbers run without gaps. Invoice #" +
                           std::to_string(number) + " is not the latest.");
        s.execute("DELETE FROM client_invoices WHERE id = ? AND business_id = ?", {id, business});
    });
    return app::ok(nullptr, "Invoice deleted");
}

namespace {

// Adds `amount` to the invoice or refuses; returns the updated row.
void add_payment(data::Session& s, std::int64_t business, std::int64_t client, std::int64_t id, Minor amount,
                 std::optional<std::int64_t> installment, const std::optional<std::string>& note, std::int64_t user,
                 const std::string& now) {
    // The amount is bound three times: for the new sum, for the status and for the limit. SQL
    // reads the old amount_paid_minor in all of them, so with 600 of 1000 paid, 400 gives Paid
    // while 401 matches no row.
    if (s.execute(kAddPayment, {amount, amount, now, id, business, amount}) == 0) {
        // No row changed means either that the invoice is gone or that the amount is too high; the
        // row is read again to tell which and to quote the balance.
        const auto row = invoice_row(s, business, client, id, false);
        if (!row) throw NotFound(kNotFound);
        const Minor balance = row->get<std::int64_t>("total_minor") - row->get<std::int64_t>("amount_paid_minor");
        throw Conflict(balance == 0 ? "This invoice is already paid in full"
                                    : "The payment is more than the balance of " + money::minor_text(balance));
    }
    // Written only once the invoice has accepted the amount, so a refused payment leaves no entry.
    // installment_id is NULL for a payment not made against one installment.
    s.insert("INSERT INTO client_invoice_payments (business_id, invoice_id, installment_id, amount_minor, note, "
             "recorded_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {business, id, installment ? data::Value(*installment) : data::Value(nullptr), amount,
              app::value_of(note), user, now});
}

}  // namespace

Response record_payment(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t client_id = request.id_param();
    const std::int64_t id = request.id_param("invoiceId");
    const Json& body = app::object_body(request);
    // At least one minor unit: a zero or negative amount would pass the limit in the UPDATE and
    // could lower the paid sum.
    const Minor amount = money::require_minor(body, "amount", 1, money::kMaxAmount);
    auto note = app::optional_text(body, "note", {0, 500});
    if (note && note->empty()) note.reset();
    const Json out = services.db.transaction([&](data::Session& s) {
        client_row(s, business, client_id);
        // This check ties the invoice to the client in the path; the UPDATE in add_payment matches
        // on invoice and business alone.
        if (!invoice_row(s, business, client_id, id, false)) throw NotFound(kNotFound);
        const std::string now = data::now_timestamp();
        add_payment(s, business, client_id, id, amount, std::nullopt, note, ctx.user_id, now);
        const auto row = *invoice_row(s, business, client_id, id, false);
        // Uses the sum read back after the UPDATE, so earlier part payments count too: 200 and
        // then 100 together settle an installment of 300.
        settle_installments(s, id, row.get<std::int64_t>("amount_paid_minor"), now);
        return invoice_json(s, row);
    });
    return app::ok(out, "Payment recorded");
}

// Pays one installment in full. The amount comes from the stored row, not from the request, and
// installments may be paid in any order.
Response pay_installment(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t client_id = request.id_param();
    const std::int64_t id = request.id_param("invoiceId");
    const std::int64_t installment = request.id_param("installmentId");
    const Json out = services.db.transaction([&](data::Session& s) {
        client_row(s, business, client_id);
        if (!invoice_row(s, business, client_id, id, false)) throw NotFound(kNotFound);
        const auto row = s.query_row("SELECT amount_minor FROM client_installments WHERE id = ? AND invoice_id = ?",
                                     {installment, id});
        if (!row) throw NotFound("Installment not found");
        const std::string now = data::now_timestamp();
        // The status condition lets one of two simultaneous requests through; the other changes no
        // row and gets the Conflict, so the payment is not added twice. It runs before add_payment
        // and relies on the transaction to undo the mark if the payment is refused.
        if (s.execute("UPDATE client_installments SET status = 'Paid', paid_at = ? WHERE id = ? AND invoice_id = ? AND "
                      "status <> 'Paid'",
                      {now, installment, id}) == 0)
            throw Conflict("This installment is already paid");
        add_payment(s, business, client_id, id, row->get<std::int64_t>("amount_minor"), installment, std::nullopt,
                    ctx.user_id, now);
        return invoice_json(s, *invoice_row(s, business, client_id, id, false));
    });
    return app::ok(out, "Installment paid");
}

// Writes nothing to the database, so a receipt can be mailed again as often as needed.
Response mail_receipt(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t client_id = request.id_param();
    const std::int64_t id = request.id_param("invoiceId");
    const std::int64_t installment = request.id_param("installmentId");
    const std::string to = services.db.with_session([&](data::Session& s) {
        const data::Row client = client_row(s, business, client_id);
        const auto invoice = invoice_row(s, business, client_id, id, false);
        if (!invoice) throw NotFound(kNotFound);
        const auto row = s.query_row("SELECT * FROM client_installments WHERE id = ? AND invoice_id = ?", {installment, id});
        if (!row) throw NotFound("Installment not found");
        if (row->get<std::string>("status") != "Paid") throw Conflict("This installment is not paid yet");
        const std::string email = client_email(client, "email");
        const std::string prefix = currency_prefix(s, business, *invoice);
        const auto shop = s.query_row("SELECT name FROM businesses WHERE id = ?", {business});
        const std::string number = std::to_string(row->get<std::int64_t>("installment_number"));
        const std::string invoice_number = std::to_string(invoice->get<std::int64_t>("invoice_number"));
        // These are the invoice's figures at the time of mailing, so a receipt sent late also
        // counts payments made after this installment.
        const Minor total = invoice->get<std::int64_t>("total_minor");
        const Minor paid = invoice->get<std::int64_t>("amount_paid_minor");
        // Dates are cut to their first ten characters, which drops the time from paid_at; a
        // missing date prints as a dash.
        std::string text = "Dear " + client.get<std::string>("name") + ",\n\nWe received your payment of installment #" +
                           number + " of invoice #" + invoice_number + ".\n\n  Amount: " + prefix +
                           money::minor_text(row->get<std::int64_t>("amount_minor")) + "\n  Due date: " +
                           row->get_opt<std::string>("due_date").value_or("—").substr(0, 10) + "\n  Paid on: " +
                           row->get_opt<std::string>("paid_at").value_or("—").substr(0, 10) + "\n  Invoice total: " +
                           prefix + money::minor_text(total) + "\n  Paid so far: " + prefix + money::minor_text(paid) +
                           "\n  Pending: " + prefix + money::minor_text(total - paid) +
                           "\n\nThank you for your payment. Please make remaining installments on time.\n";
        if (shop) text += "\n" + shop->get<std::string>("name") + "\n";
        mail_client(services, email, "Receipt for installment #" + number + " of invoice #" + invoice_number, text,
                    "email", "receipt");
        return email;
    });
    return app::ok({{"sentTo", to}}, "Receipt mailed to " + to);
}

// Adds up all invoices of the business, drafts included, with one entry per currency since amounts
// in different currencies cannot be summed. Invoices without a currency are grouped under an empty
// key.
Response invoice_summary(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        std::map<std::string, std::pair<Minor, Minor>> sums;
        for (const auto& r : s.query("SELECT currency, total_minor, amount_paid_minor FROM client_invoices "
                                     "WHERE business_id = ?",
                                     {business})) {
            // The first invoice in a currency creates its pair at 0 and 0; both names refer into
            // the map, so the additions below change the stored sums.
            auto& [earning, paid] = sums[r.get<std::string>("currency")];
            earning = add_usd(earning, r.get<std::int64_t>("total_minor"));
            paid = add_usd(paid, r.get<std::int64_t>("amount_paid_minor"));
        }
        Json by = Json::object();
        for (const auto& [code, v] : sums)
            by[code] = {{"earning", money::minor_json(v.first)},
                        {"paid", money::minor_json(v.second)},
                        {"pending", money::minor_json(v.first - v.second)}};
        return app::ok({{"byCurrency", by}});
    });
}

}  // namespace talvora::finance::projects
