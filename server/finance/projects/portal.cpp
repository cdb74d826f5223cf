// The client portal. A business grants a project client a login (a user with
// role "project-client" and no password) and the client is mailed a single
// use, expiring invitation to set their own password; the token is kept only
// as its digest. Every portal endpoint scopes to the caller's own client
// record: its projects, its invoices and its payment proofs.
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/auth.hpp"
#include "core/data/timestamp.hpp"
#include "core/http/uploads.hpp"
#include "core/session/handlers.hpp"
#include "finance/projects/handlers.hpp"

namespace talvora::finance::projects {

namespace {

// Runs the login side of the client portal and the endpoints a signed-in client uses. A business
// user grants or revokes a login; granting stores the digest of a one-time token and mails the
// token, and accept_invitation trades that token for a password. Portal requests start from
// own_client, which turns the session's user and business into one client row, and later queries
// filter on that row's id. Payment proofs move an invoice into 'Payment Submitted' and
// reject_proof moves it out again. State changes run in a transaction and put the expected state
// in the UPDATE itself, so a row count of 0 means the step was refused.
constexpr auto kInvitationLife = std::chrono::hours(72);
constexpr const char* kNoPortal = "Your portal access is not active";

// Fills 32 bytes from libsodium's random generator and writes them as 64 hex characters; the
// buffer has 65 places because sodium_bin2hex adds a closing NUL. The text holds only 0-9 and a-f,
// so it can go into a link without escaping.
std::string fresh_token() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 would be where char is signed.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The portal user of a client row when it is active.
std::optional<data::Row> portal_user(data::Session& s, const data::Row& client) {
    // A deactivated login is returned as well, so callers that care must read is_active
    // themselves. A linked user with another role counts as no portal user.
    const auto uid = client.get_opt<std::int64_t>("portal_user_id");
    if (!uid) return std::nullopt;
    return s.query_row("SELECT id, email, is_active FROM users WHERE id = ? AND role = 'project-client'", {*uid});
}

// Loads a client by id within one business and throws NotFound otherwise, so a client of another
// business looks the same as one that does not exist. With lock set, Postgres holds the row until
// the transaction ends; other dialects get the plain SELECT, without the FOR UPDATE clause.
data::Row business_client(data::Session& s, std::int64_t business, std::int64_t id, bool lock) {
    std::string sql = "SELECT * FROM project_clients WHERE id = ? AND business_id = ?";
    if (lock && s.dialect() == data::Dialect::postgres) sql += " FOR UPDATE";
    auto row = s.query_row(sql, {id, business});
    if (!row) throw NotFound("Client not found");
    return *row;
}

// The client record of a signed-in portal user; Forbidden when none is linked.
data::Row own_client(data::Session& s, const AuthContext& ctx) {
    // Both values come from the session and none from the request, so a caller cannot name another
    // client's record.
    auto row = s.query_row("SELECT * FROM project_clients WHERE portal_user_id = ? AND business_id = ?",
                           {ctx.user_id, ctx.business_id});
    if (!row) throw Forbidden(kNoPortal);
    return *row;
}

// Accepts either a full address or a bare key: "/files/abc" and "abc" both give "abc". The key
// must then name an image that this same user uploaded in this business, so nobody can attach
// another person's upload to an invoice.
std::string proof_key(data::Session& s, const std::string& address, const AuthContext& ctx) {
    const auto slash = address.find_last_of('/');
    const std::string key = slash == std::string::npos ? address : address.substr(slash + 1);
    // The format test comes first and short-circuits, so text that is not a storage key never
    // reaches the query.
    if (!http::is_storage_key(key) || !s.query_row("SELECT id FROM uploads WHERE storage_key = ? AND business_id = ? AND user_id = ? "
                               "AND content_type LIKE 'image/%'",
                               {key, ctx.business_id, ctx.user_id}))
        throw BadRequest("proofUrl", "Upload the payment proof image first");
    return key;
}

// Starts from the invoice form the business sees and adapts it for the client. Fields added to
// invoice_json reach clients too unless they are removed here.
Json client_invoice_json(data::Session& s, const data::Row& invoice) {
    Json out = invoice_json(s, invoice);
    // The flag is read from the invoice itself: when it is false the three third-party fields are
    // erased, when it is true they stay. The flag remains in the output either way.
    for (const char* internal : {"thirdPartyEnabled", "thirdPartyPercentage", "thirdPartyAmount"})
        if (!out["showThirdPartyToClient"].get<bool>()) out.erase(internal);
    // Points the client at the proof path under the client API; without a stored key the field is
    // left as invoice_json made it.
    if (invoice.get_opt<std::string>("payment_proof_key"))
        out["paymentProofUrl"] = "/api/v1/client/invoices/" + out["id"].get<std::string>() + "/proof";
    return out;
}

// Does no ownership check of its own: the caller must have looked the invoice up within its scope.
// It takes an optional so that a failed lookup can be passed straight in and end in the same
// NotFound as an invoice without a proof.
Response serve_proof(Services& services, const std::optional<data::Row>& invoice) {
    std::optional<std::string> key;
    std::string type;
    services.db.with_session([&](data::Session& s) {
        if (!invoice) return;
        key = invoice->get_opt<std::string>("payment_proof_key");
        if (key)
            if (auto u = s.query_row("SELECT content_type FROM uploads WHERE storage_key = ?", {*key}))
                type = u->get<std::string>("content_type");
    });
    // One answer covers three cases: no such invoice, no proof on it, or a key whose upload row is
    // gone, which leaves type empty.
    if (!key || type.empty()) throw NotFound("File not found");
    return http::private_file(services.uploads_dir, *key, type);
}

// Deactivates a portal login, spends its open invitations and signs it out.
void close_login(data::Session& s, std::int64_t uid) {
    const std::string now = data::now_timestamp();
    // The user row and the client's portal_user_id both stay, so a later grant finds this login
    // again and reopens it instead of creating a second one.
    s.execute("UPDATE users SET is_active = 0, updated_at = ? WHERE id = ?", {now, uid});
    // The used_at IS NULL test keeps the original time on invitations that were already accepted
    // or replaced.
    s.execute("UPDATE client_portal_invitations SET used_at = ? WHERE user_id = ? AND used_at IS NULL", {now, uid});
    data::revoke_user_tokens(s, uid);
}

}  // namespace

// Reports a revoked login exactly like one that was never granted: hasPortalAccess false and a
// null email. It only reads, so the client row is not locked.
Response portal_status(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        const auto user = portal_user(s, business_client(s, business, id, false));
        const bool active = user && user->get<bool>("is_active");
        return app::ok({{"hasPortalAccess", active}, {"email", active ? Json(user->get<std::string>("email")) : Json()}});
    });
}

// Creates, reopens or re-invites the login of one client. The order matters: lock the client,
// settle the address, find or create the user, spend older invitations, then store and mail the
// new one. Calling it again for an active login with the same address sends a fresh link and
// leaves the current password working.
Response grant_portal(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    // A password in the body is never taken: the client sets their own.
    const auto asked = app::optional_text(body, "email", {0, 254});
    const Json out = services.db.transaction([&](data::Session& s) {
        // The lock makes two grants for one client run one after the other on Postgres; otherwise
        // both could find no login and each insert a user.
        const data::Row client = business_client(s, business, id, true);
        std::string email = lower(asked && !asked->empty() ? *asked : client.get_opt<std::string>("email").value_or(""));
        if (email.empty()) throw BadRequest("email", "This client has no email on file");
        // A light shape test, not full address validation: "a@b" passes, while "Ann <a@b>" fails
        // on the space and the brackets.
        if (email.find('@') == std::string::npos || email.find_first_of(" \r\n\t<>") != std::string::npos)
            throw BadRequest("email", "Enter a valid email address");
        const std::string now = data::now_timestamp();
        std::int64_t uid = 0;
        const auto current = portal_user(s, client);
        // Looks across all users, not just this business, so an address is refused even when its
        // account belongs elsewhere.
        const auto owner = s.query_row("SELECT id FROM users WHERE email = ?", {email});
        // Finding the client's own login is fine. With current id 7, owner 7 passes and owner 9 is
        // a conflict; with no current login, any owner is a conflict.
        if (owner && (!current || owner->get<std::int64_t>("id") != current->get<std::int64_t>("id")))
            throw Conflict("This email already belongs to another account");
        if (current) {
            uid = current->get<std::int64_t>("id");
            // A revoked login, or one moving to another address, opens again only
            // through the new invitation: its old password is dropped.
            const bool reopening = !current->get<bool>("is_active") || current->get<std::string>("email") != email;
            // Both statements take the same three parameters in the same order, so they can share
            // one list. Only the reopening form clears password_hash, which leaves an active user
            // with an unchanged address able to sign in as before.
            s.execute(reopening ? "UPDATE users SET email = ?, is_active = 1, password_hash = NULL, updated_at = ? WHERE id = ?"
                                : "UPDATE users SET email = ?, is_active = 1, updated_at = ? WHERE id = ?",
                      {email, now, uid});
        } else {
            // No password_hash is written and is_verified starts at 0; accept_invitation sets
            // both. The empty permission list means this login carries no staff permission codes.
            uid = s.insert("INSERT INTO users (business_id, name, email, role, permission_codes, is_active, is_verified, "
                           "created_at, updated_at) VALUES (?, ?, ?, 'project-client', '[]', 1, 0, ?, ?)",
                           {business, client.get<std::string>("name"), email, now, now});
            // This link is what own_client searches by, so without it the new user would be
            // refused by the portal endpoints.
            s.execute("UPDATE project_clients SET portal_user_id = ? WHERE id = ?", {uid, id});
        }
        // Spends earlier links before the new one is inserted, so just the newest mail works. Run
        // after the insert, it would spend the new invitation too.
        s.execute("UPDATE client_portal_invitations SET used_at = ? WHERE user_id = ? AND used_at IS NULL", {now, uid});
        // The plain token lives in this call and in the mail; it cannot be read back from the
        // table, so a lost mail needs a new grant.
        const std::string token = fresh_token();
        // accept_invitation hashes the presented token with the same token_digest to find this
        // row, and compares expires_at with now_timestamp() in SQL, so the two timestamp helpers
        // must agree on their format. A link made on Monday at 09:00 stops working on Thursday at
        // 09:00.
        s.insert("INSERT INTO client_portal_invitations (business_id, user_id, token_hash, created_at, expires_at) "
                 "VALUES (?, ?, ?, ?, ?)",
                 {business, uid, data::token_digest(token), now,
                  data::format_timestamp(std::chrono::system_clock::now() + kInvitationLife)});
        const std::string link = services.public_base_url + "/portal-invite/" + token;
        try {
            // Sent inside the transaction, so a mail error leaves it by exception instead of
            // finishing with a login whose owner was never told. The 72 hours in the text are
            // typed by hand and must change together with kInvitationLife.
            services.mail.send(email, "Your client portal invitation",
                               "Hello " + client.get<std::string>("name") +
                                   ",\n\nYou have been given access to your client portal. Set your password "
                                   "here (the link works once, within 72 hours):\n\n" +
                                   link + "\n\nThen sign in with " + email + ".\n");
        } catch (const data::MailError&) {
            throw ApiError(502, "The invitation e-mail could not be sent");
        }
        return Json{{"hasPortalAccess", true}, {"email", email}};
    });
    return app::ok(out, "Portal access granted — welcome email sent");
}

// NotFound is given only when no login is linked; revoking one that is already inactive runs the
// same steps again and succeeds. It locks the same client row as grant_portal, so on Postgres the
// two cannot interleave.
Response revoke_portal(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        const auto user = portal_user(s, business_client(s, business, id, true));
        if (!user) throw NotFound("This client has no portal access");
        close_login(s, user->get<std::int64_t>("id"));
    });
    return app::ok({{"hasPortalAccess", false}, {"email", nullptr}}, "Portal access revoked");
}

// Prepares a client for deletion within the caller's session but does not delete the client row
// itself. The login is deactivated, not removed.
void client_leaving(data::Session& s, const AuthContext& ctx, std::int64_t id) {
    const data::Row client = business_client(s, ctx.business_id, id, true);
    // Any invoice blocks the deletion, whatever its status; LIMIT 1 is enough because only
    // existence matters.
    if (s.query_row("SELECT 1 FROM client_invoices WHERE business_id = ? AND project_client_id = ? LIMIT 1",
                    {ctx.business_id, id}))
        throw Conflict("This client has invoices, so it cannot be deleted: invoice numbers must stay without gaps");
    if (const auto user = portal_user(s, client)) {
        close_login(s, user->get<std::int64_t>("id"));
    }
}

// Works without a signed-in user: the token alone identifies the account, so request.auth is not
// read here.
Response accept_invitation(Request& request, Services& services) {
    const Json& body = app::object_body(request);
    const std::string token = app::require_text(body, "token", {1, 200});
    const std::string password = session::require_password(body, "password");
    // Password hashing is slow by design, so it is done before the transaction opens and does not
    // hold database locks meanwhile.
    const std::string hash = data::hash_password(password);
    services.db.transaction([&](data::Session& s) {
        const std::string now = data::now_timestamp();
        // The read finds the invitation, but the UPDATE after it decides who wins. If two requests
        // carry the same token, both may read the row, yet the used_at IS NULL test lets one
        // change it; the other gets a count of 0 and the same error as an unknown token.
        const auto row = s.query_row(
            "SELECT i.id, i.user_id FROM client_portal_invitations i JOIN users u ON u.id = i.user_id "
            "WHERE i.token_hash = ? AND i.used_at IS NULL AND i.expires_at > ? AND u.is_active = 1",
            {data::token_digest(token), now});
        // Used, expired, revoked and unknown tokens answer alike.
        if (!row || s.execute("UPDATE client_portal_invitations SET used_at = ? WHERE id = ? AND used_at IS NULL",
                              {now, row->get<std::int64_t>("id")}) == 0)
            throw BadRequest("token", "This invitation link is invalid or has expired");
        // Coming in through the mailed link shows that the address is reached, so the user is
        // marked verified together with the password.
        s.execute("UPDATE users SET password_hash = ?, is_verified = 1, updated_at = ? WHERE id = ?",
                  {hash, now, row->get<std::int64_t>("user_id")});
    });
    return app::ok(nullptr, "Password set. You can now sign in.");
}

// The id in the ORDER BY settles invoices created at the same moment, so the list keeps a stable
// order between calls.
Response client_invoices(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    return services.db.with_session([&](data::Session& s) {
        const data::Row client = own_client(s, ctx);
        Json out = Json::array();
        for (const auto& r : s.query("SELECT * FROM client_invoices WHERE business_id = ? AND project_client_id = ? "
                                     "ORDER BY created_at DESC, id DESC",
                                     {ctx.business_id, client.get<std::int64_t>("id")}))
            out.push_back(client_invoice_json(s, r));
        return app::ok(out);
    });
}

// Attaches an uploaded image to one of the caller's invoices and moves it to 'Payment Submitted'.
// The proof is checked before the first write, and the answer is built from the row as stored
// afterwards.
Response submit_proof(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t id = request.id_param();
    const std::string url = app::require_text(app::object_body(request), "proofUrl", {1, 1000});
    const Json out = services.db.transaction([&](data::Session& s) {
        const data::Row client = own_client(s, ctx);
        const std::int64_t cid = client.get<std::int64_t>("id");
        const std::string key = proof_key(s, url, ctx);
        const std::string now = data::now_timestamp();
        // The status test is part of the UPDATE, so there is no gap between checking and changing:
        // a second submission matches no row. Any status except the two listed is accepted, for
        // example 'Draft' or 'Partially Paid'.
        if (s.execute("UPDATE client_invoices SET status = 'Payment Submitted', payment_proof_key = ?, "
                      "payment_submitted_at = ?, updated_at = ? WHERE id = ? AND business_id = ? AND project_client_id = ? "
                      "AND status NOT IN ('Paid', 'Payment Submitted')",
                      {key, now, now, id, ctx.business_id, cid}) == 0) {
            // A count of 0 has two causes; this lookup without the status test tells a missing or
            // foreign invoice from one in the wrong state.
            if (!s.query_row("SELECT 1 FROM client_invoices WHERE id = ? AND business_id = ? AND project_client_id = ?",
                             {id, ctx.business_id, cid}))
                throw NotFound("Invoice not found");
            throw Conflict("This invoice is paid or already awaits review of a payment proof");
        }
        // Reached only after the invoice took the proof, so a refused submission does not touch
        // the upload's flag.
        s.execute("UPDATE uploads SET is_private = 1 WHERE storage_key = ?", {key});
        // Read again to return the new status and times. The dereference relies on the UPDATE
        // having just matched this row in the same transaction.
        return client_invoice_json(
            s, *s.query_row("SELECT * FROM client_invoices WHERE id = ? AND business_id = ?", {id, ctx.business_id}));
    });
    return app::ok(out, "Payment proof submitted! The admin will review and confirm.");
}

// An invoice of another client gives an empty result, which serve_proof answers like a missing
// file. The session is closed before serve_proof opens its own.
Response client_proof(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t id = request.id_param();
    const auto invoice = services.db.with_session([&](data::Session& s) {
        const data::Row client = own_client(s, ctx);
        return s.query_row("SELECT * FROM client_invoices WHERE id = ? AND business_id = ? AND project_client_id = ?",
                           {id, ctx.business_id, client.get<std::int64_t>("id")});
    });
    return serve_proof(services, invoice);
}

// The client id and the invoice id both come from the path and must belong together; a valid
// invoice under the wrong client is not found.
Response business_proof(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t client = request.id_param();
    const std::int64_t id = request.id_param("invoiceId");
    const auto invoice = services.db.with_session([&](data::Session& s) {
        return s.query_row("SELECT * FROM client_invoices WHERE id = ? AND business_id = ? AND project_client_id = ?",
                           {id, business, client});
    });
    return serve_proof(services, invoice);
}

// Clears the proof so that the client can submit another: submit_proof accepts both statuses this
// can set. The uploaded file and its private flag are left alone.
Response reject_proof(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    const std::int64_t client = request.id_param();
    const std::int64_t id = request.id_param("invoiceId");
    const Json out = services.db.transaction([&](data::Session& s) {
        const std::string now = data::now_timestamp();
        // The status before the submission is not stored, so it is derived from the money
        // received: 0 paid gives 'Draft', 2500 minor units paid gives 'Partially Paid'.
        if (s.execute("UPDATE client_invoices SET status = CASE WHEN amount_paid_minor > 0 THEN 'Partially Paid' "
                      "ELSE 'Draft' END, payment_proof_key = NULL, payment_submitted_at = NULL, updated_at = ? "
                      "WHERE id = ? AND business_id = ? AND project_client_id = ? AND status = 'Payment Submitted'",
                      {now, id, business, client}) == 0) {
            if (!s.query_row("SELECT 1 FROM client_invoices WHERE id = ? AND business_id = ? AND project_client_id = ?",
                             {id, business, client}))
                throw NotFound("Invoice not found");
            throw Conflict("No payment proof awaits review on this invoice");
        }
        // The caller is the business, so this is the full invoice form and not the trimmed client
        // one. Searching by id alone is enough because the UPDATE already matched the business and
        // client.
        return invoice_json(s, *s.query_row("SELECT * FROM client_invoices WHERE id = ?", {id}));
    });
    return app::ok(out, "Payment proof rejected");
}

namespace {

// Names each field it sends, so a new project column stays hidden from clients until it is added
// here. The two empty bounds mean the totals have no date range.
Json client_project_json(data::Session& s, const data::Row& p) {
    const Totals t = project_totals(s, p, std::nullopt, std::nullopt);
    return {{"id", app::id_json(p.get<std::int64_t>("id"))},
            {"name", p.get<std::string>("name")},
            {"status", p.get<std::string>("status")},
            {"description", app::text_or_null(p, "description")},
            {"totalIncome", money::minor_json(t.income)},
            {"totalExpense", money::minor_json(t.expense)},
            {"profit", money::minor_json(t.profit)}};
}

data::Rows own_projects(data::Session& s, const AuthContext& ctx) {
    const data::Row client = own_client(s, ctx);
    return s.query("SELECT * FROM projects WHERE business_id = ? AND project_client_id = ? ORDER BY created_at DESC, id DESC",
                   {ctx.business_id, client.get<std::int64_t>("id")});
}

// Copies just the listed keys from each entry. A listed key that an entry lacks is skipped, not
// sent as null: {id, title, note} picked by id, title and dueDate gives {id, title}.
Json pick(const Json& entries, std::initializer_list<const char*> keys) {
    Json out = Json::array();
    for (const Json& e : entries) {
        Json row = Json::object();
        for (const char* k : keys)
            if (e.contains(k)) row[k] = e[k];
        out.push_back(row);
    }
    return out;
}

}  // namespace

Response client_projects(Request& request, Services& services) {
    return services.db.with_session([&](data::Session& s) {
        Json out = Json::array();
        for (const auto& p : own_projects(s, *request.auth)) out.push_back(client_project_json(s, p));
        return app::ok(out);
    });
}

// Adds up all of the client's projects but lists only the five with the highest profit.
Response client_dashboard(Request& request, Services& services) {
    return services.db.with_session([&](data::Session& s) {
        Json projects = Json::array();
        std::int64_t active = 0;
        Minor income = 0, expense = 0, profit = 0;
        for (const auto& p : own_projects(s, *request.auth)) {
            const Totals t = project_totals(s, p, std::nullopt, std::nullopt);
            if (p.get<std::string>("status") == "Active") ++active;
            income = add_usd(income, t.income);
            expense = add_usd(expense, t.expense);
            profit = add_usd(profit, t.profit);
            // Keeps the profit a second time as a plain integer, so the sort compares numbers and
            // does not depend on how minor_json writes money. It is erased again before the
            // answer.
            projects.push_back({{"id", app::id_json(p.get<std::int64_t>("id"))},
                                {"name", p.get<std::string>("name")},
                                {"status", p.get<std::string>("status")},
                                {"profit", money::minor_json(t.profit)},
                                {"income", money::minor_json(t.income)},
                                {"profitMinor", t.profit}});
        }
        // Counted before the cut: a client with eight projects gets totalProjects 8 and five rows.
        const auto total = static_cast<std::int64_t>(projects.size());
        // Highest profit first. The sort is stable, so projects with equal profit keep the
        // newest-first order of own_projects.
        std::stable_sort(projects.begin(), projects.end(),
                         [](const Json& a, const Json& b) { return a["profitMinor"].get<Minor>() > b["profitMinor"].get<Minor>(); });
        Json top = Json::array();
        for (auto& p : projects) {
            if (top.size() == 5) break;
            p.erase("profitMinor");
            top.push_back(p);
        }
        return app::ok({{"totalProjects", total},
                        {"activeProjects", active},
                        {"totalIncomeUSD", money::minor_json(income)},
                        {"totalExpenseUSD", money::minor_json(expense)},
                        {"netProfitUSD", money::minor_json(profit)},
                        {"projects", top}});
    });
}

// The query requires the caller's client id as well as the project id, so another client's project
// answers as not found.
Response client_project(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t id = request.id_param();
    return services.db.with_session([&](data::Session& s) {
        const data::Row client = own_client(s, ctx);
        const auto p = s.query_row("SELECT * FROM projects WHERE id = ? AND business_id = ? AND project_client_id = ?",
                                   {id, ctx.business_id, client.get<std::int64_t>("id")});
        if (!p) throw NotFound("Project not found");
        // This is the form the business sees, so it must not be returned whole; the loop below
        // copies the allowed fields out of it.
        const Json full = project_json(s, *p, project_totals(s, *p, std::nullopt, std::nullopt));
        Json project = Json::object();
        // full is const, so indexing cannot add a missing key: each name listed here has to be one
        // that project_json writes. The pick helper, by contrast, tests for the key first.
        for (const char* k : {"id", "name", "status", "description", "startDate", "endDate", "marketplace", "estimatedBudget",
                              "monthlyRevenuePlan", "accountCode", "isMilestone", "totalIncome", "totalExpense", "profit"})
            project[k] = full[k];
        // Each entry list goes through its own set of allowed keys, so a new field in entries_json
        // does not reach clients by itself. Call centre and category entries, which project_pl
        // returns to the business, are left out here.
        return app::ok(
            {{"project", project},
             {"incomes", pick(entries_json(s, Kind::Income, ctx.business_id, id),
                              {"id", "title", "description", "category", "amount", "amountInUSD", "currency", "incomeDate",
                               "quantity", "itemCost", "itemCostType", "taxAmount", "taxAmountType", "costInUSD"})},
             {"expenses", pick(entries_json(s, Kind::Expense, ctx.business_id, id),
                               {"id", "title", "description", "category", "amount", "amountInUSD", "currency", "expenseDate"})},
             {"milestones", pick(entries_json(s, Kind::Milestone, ctx.business_id, id),
                                 {"id", "title", "dueDate", "amount", "amountInUSD", "currency", "status"})}});
    });
}

}  // namespace talvora::finance::projects
