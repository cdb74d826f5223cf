// Signatures of leases. A remote request mails the signer a link that
// carries a random token (32 bytes); only its SHA-256 digest is stored, with
// an expiry, and the link signs once: the UPDATE that records the signature
// requires the request still pending and unexpired, so a second use (or a
// race of two) signs nothing. The signing page sees only that lease. An
// in-person request is signed on the staff member's device by the staff
// endpoint. Each signature keeps the drawn image (a PNG data URL), the typed
// name, the time, the signer's address and the SHA-256 of the lease text as
// signed, so a later change of the lease shows.
#include <chrono>

#include <sodium.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/records.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/auth.hpp"
#include "core/data/timestamp.hpp"
#include "industries/real-estate/handlers.hpp"

namespace talvora::industries::real_estate {

namespace {

// The request e-mail below spells out "expires in 7 days" as plain text, so a change here needs
// the same change in that sentence.
constexpr auto kLinkLifetime = std::chrono::hours(24 * 7);
constexpr auto kInPersonLifetime = std::chrono::hours(2);
// The limit counts characters of the whole data URL, prefix included, not bytes of the picture.
// Base64 spends 4 characters on 3 bytes, so 524288 characters less the 22 of the prefix leave room
// for an image of about 393 kB.
constexpr std::size_t kMaxImage = 512 * 1024;

// 410: the link existed but can no longer sign.
ApiError gone(std::string message) { return ApiError(410, std::move(message)); }

// The 32 bytes become 43 URL-safe characters without padding, so the token fits into a link path
// without escaping. The encoded length macro also counts the terminating NUL, giving a buffer of
// 44, and the return relies on that NUL to build the string.
std::string new_token() {
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    char text[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, raw, sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return text;
}

// Returns the data URL unchanged, ready to be stored, or throws a BadRequest that names the field.
// It looks at the text form only: the prefix, a payload that is not empty, and characters from the
// base64 alphabet.
std::string require_png(const Json& body) {
    const std::string field = "signatureImageDataUrl";
    if (!body.contains(field) || !body[field].is_string()) throw BadRequest(std::string(field), "A drawn signature is required");
    const std::string url = body[field].get<std::string>();
    const std::string prefix = "data:image/png;base64,";
    // The size test comes before the character scan, so an oversized body is refused without being
    // read through.
    if (url.size() > kMaxImage) throw BadRequest(std::string(field), "The signature image is too large");
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // "starts with" test. A URL that is nothing but the prefix is refused too.
    if (url.rfind(prefix, 0) != 0 || url.size() == prefix.size() ||
        url.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=", prefix.size()) !=
            std::string::npos)
        throw BadRequest(std::string(field), "The signature must be a PNG image");
    return url;
}

// Builds the text kept in signer_address: the e-mail, if there is one, then "from" and the remote
// address. Without an e-mail the text starts at "from", and an empty remote address reads "from
// unknown address".
std::string signer_address(const Request& request, const std::optional<std::string>& email) {
    return (email ? *email + " " : std::string()) + "from " +
           (request.remote_address.empty() ? std::string("unknown address") : request.remote_address);
}

// The pending request of a token; throws the page's errors otherwise.
data::Row pending_by_token(data::Session& s, const std::string& token) {
    // The token is hashed before the lookup because the table holds only digests. In-person rows
    // are stored with a NULL digest, which an equality never matches, and the channel condition
    // excludes them as well.
    const auto row = s.query_row("SELECT * FROM re_signature_requests WHERE token_digest = ? AND channel = 'remote'",
                                 {data::token_digest(token)});
    if (!row) throw NotFound("This signing link is not valid.");
    // Status is tested before expiry, so a link that was signed and has since run out is reported
    // as used, not as expired.
    if (row->get<std::string>("status") != "Pending") throw gone("This signing link has already been used.");
    // Timestamps are compared as strings, which works only while their format sorts in time order.
    // A link whose expiry equals the current time counts as expired, in agreement with the strict
    // comparison in record_signature.
    if (row->get<std::string>("expires_at") <= data::now_timestamp()) throw gone("This signing link has expired.");
    return *row;
}

// Records the signature on a pending, unexpired request; false when another
// use won the race or the time ran out.
bool record_signature(data::Session& s, std::int64_t request_id, const std::string& typed_name, const std::string& image,
                      const std::string& address, const std::string& digest) {
    // One reading of the clock serves both as signed_at and as the expiry test, so a stored
    // signing time is always before expires_at.
    const std::string now = data::now_timestamp();
    // The conditions and the change are one statement, so no other use can slip in between check
    // and write. The first use turns the status to Signed; a later one matches no row, the count
    // is 0 and the result is false.
    return s.execute("UPDATE re_signature_requests SET status = 'Signed', typed_name = ?, signature_image = ?, "
                     "signed_at = ?, signer_address = ?, lease_digest = ? WHERE id = ? AND status = 'Pending' AND "
                     "expires_at > ?",
                     {typed_name, image, now, address, digest, request_id, now}) == 1;
}

// Both signing paths call this inside their transaction before they hash the lease text, since a
// lease may have ended after the request was made. A lease missing from this business gets the
// same answer as one that is not active.
void require_active(data::Session& s, std::int64_t business_id, std::int64_t lease_id) {
    const auto lease = s.query_row("SELECT status FROM re_leases WHERE id = ? AND business_id = ?", {lease_id, business_id});
    if (!lease || lease->get<std::string>(0) != "Active") throw Conflict("This lease is no longer active and cannot be signed.");
}

}  // namespace

Response create_signature_request(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    // The result is dropped on purpose: the field may be left out, and the call is here only to
    // check it.
    app::optional_choice(body, "documentType", {"lease"});
    const auto lease_id = app::optional_id(body, "leaseId");
    if (!lease_id) throw BadRequest("leaseId", "leaseId is required");
    const std::string name = app::require_text(body, "signerName", {1, 200});
    const std::string role = app::optional_choice(body, "signerRole", {"tenant", "landlord", "agent"}).value_or("tenant");
    const std::string channel = app::optional_choice(body, "channel", {"remote", "in_person"}).value_or("remote");
    std::optional<std::string> email;
    // The e-mail stays empty for an in-person request. That later decides both the NULL in
    // signer_email and whether a mail goes out.
    if (channel == "remote") email = app::require_email(body, "signerEmail");
    // An empty token marks the in-person channel, and the insert below turns it into a NULL
    // digest.
    const std::string token = channel == "remote" ? new_token() : std::string();
    const auto lifetime = channel == "remote" ? kLinkLifetime : kInPersonLifetime;
    // This string is the only place the raw token goes. It is used in the mail alone, so the
    // unfinished link of an in-person request goes nowhere, and the answer to the caller leaves it
    // out.
    const std::string link = services.public_base_url + "/sign/" + token;
    // The insert, the audit entry and the mail share one transaction, with the mail last. A failed
    // send throws out of the lambda before it returns, so the caller gets an error and not the id
    // of a request nobody was told about.
    const Json out = services.db.transaction([&](data::Session& s) {
        const Json lease = lease_by_id(s, business, *lease_id);
        if (lease["status"] != "Active") throw Conflict("Only an active lease can be signed");
        const std::string now = data::now_timestamp();
        const std::int64_t id = s.insert(
            "INSERT INTO re_signature_requests (business_id, lease_id, signer_name, signer_email, signer_role, channel, "
            "token_digest, expires_at, status, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Pending', ?, ?)",
            {business, *lease_id, name, value_or_null(email), role, channel,
             token.empty() ? data::Value(nullptr) : data::Value(data::token_digest(token)),
             data::format_timestamp(std::chrono::system_clock::now() + lifetime), ctx.user_id, now});
        data::record_audit(s, &ctx, "create", "re_signature_request", id, Json::object(),
                           {{"leaseId", std::to_string(*lease_id)}, {"signerName", name}, {"channel", channel}},
                           "Signature of lease " + lease["referenceNumber"].get<std::string>() + " requested");
        if (email) {
            const auto business_row = s.query_row("SELECT name FROM businesses WHERE id = ?", {business});
            const std::string from = business_row ? business_row->get<std::string>(0) : "Your landlord";
            const std::string ref = lease["referenceNumber"].get<std::string>();
            const std::string text =
                "Hello " + name + ",\n\n" + from + " asks you to sign lease " + ref + " for " +
                lease["unit"]["property"]["title"].get<std::string>() + ".\n\nRead and sign it here:\n" + link +
                "\n\nThe link works once and expires in 7 days.\n";
            // The two failures need different answers: a malformed address is the caller's to
            // correct and is tied to signerEmail, while a delivery failure is a 503 that may pass
            // on a later try.
            try {
                services.mail.send(*email, "Please sign lease " + ref, text);
            } catch (const std::invalid_argument&) {
                throw BadRequest("signerEmail", "signerEmail is not a valid address");
            } catch (const data::MailError&) {
                throw ApiError(503, "The signature e-mail could not be sent; try again later");
            }
        }
        return Json{{"id", std::to_string(id)}};
    });
    return app::ok(out, channel == "remote" ? "Signature request emailed" : "Signature request created", 201);
}

Response sign_in_person(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const std::int64_t id = request.id_param();
    // The image is checked before the transaction opens, so a bad body costs no database work.
    const std::string image = require_png(app::object_body(request));
    services.db.transaction([&](data::Session& s) {
        const auto row = s.query_row("SELECT * FROM re_signature_requests WHERE id = ? AND business_id = ?", {id, business});
        if (!row) throw NotFound("Signature request not found");
        // A remote request can be signed only by whoever holds its link, so staff cannot complete
        // it here.
        if (row->get<std::string>("channel") != "in_person") throw Conflict("This request is signed through its e-mailed link");
        const std::int64_t lease_id = row->get<std::int64_t>("lease_id");
        require_active(s, business, lease_id);
        // No name is typed on this path; the one given when the request was created is stored as
        // typed_name.
        const std::string name = row->get<std::string>("signer_name");
        // The token hash function is reused for the lease text. To compare a lease with its
        // signature later, hash the output of lease_text the same way; changing that function's
        // wording alters the digest even if the lease itself did not change.
        const std::string digest = data::token_digest(lease_text(s, business, lease_id));
        // The UPDATE tells only that nothing matched, so the status read earlier in this
        // transaction picks the message.
        if (!record_signature(s, id, name, image, signer_address(request, std::nullopt) + " (in person)", digest))
            throw Conflict(row->get<std::string>("status") == "Signed" ? "This request is already signed"
                                                                         : "This request has expired; start a new one");
        data::record_audit(s, &ctx, "update", "re_signature_request", id, Json::object(),
                           {{"status", "Signed"}, {"leaseDigest", digest}}, "Lease signed in person by " + name);
    });
    return app::ok(nullptr, "Signature captured");
}

// Reading applies the same token checks as signing but changes nothing, so the page can be opened
// repeatedly until the link is used or expires. The lease need not be active here; its status is
// part of the answer.
Response read_signing_link(Request& request, Services& services) {
    const std::string token = request.params.at("token");
    return services.db.with_session([&](data::Session& s) {
        const data::Row row = pending_by_token(s, token);
        const std::int64_t business = row.get<std::int64_t>("business_id");
        const std::int64_t lease_id = row.get<std::int64_t>("lease_id");
        const Json lease = lease_by_id(s, business, lease_id);
        const auto b = s.query_row("SELECT name FROM businesses WHERE id = ?", {business});
        // Only what the signer needs: no ids of other records, no other signatures.
        return app::ok({{"businessName", b ? b->get<std::string>(0) : ""},
                        {"signerName", row.get<std::string>("signer_name")},
                        {"signerRole", row.get<std::string>("signer_role")},
                        {"expiresAt", row.get<std::string>("expires_at")},
                        {"lease",
                         {{"referenceNumber", lease["referenceNumber"]},
                          {"propertyTitle", lease["unit"]["property"]["title"]},
                          {"unitNumber", lease["unit"]["unitNumber"]},
                          {"tenantName", lease["tenant"].is_object() ? lease["tenant"]["name"] : Json(nullptr)},
                          {"startDate", lease["startDate"]},
                          {"endDate", lease["endDate"]},
                          {"rentAmount", lease["rentAmount"]},
                          {"currency", lease["currency"]},
                          {"billingCycle", lease["billingCycle"]},
                          {"status", lease["status"]}}},
                        {"leaseText", lease_text(s, business, lease_id)}});
    });
}

Response sign_by_link(Request& request, Services& services) {
    const std::string token = request.params.at("token");
    const Json& body = app::object_body(request);
    const std::string typed = app::require_text(body, "typedName", {1, 200});
    const std::string image = require_png(body);
    services.db.transaction([&](data::Session& s) {
        // This check gives a used or expired link its own message. It does not claim the request:
        // of two uses that both pass it, only one gets true from record_signature, and the other
        // ends in the 410 below.
        const data::Row row = pending_by_token(s, token);
        const std::int64_t business = row.get<std::int64_t>("business_id");
        const std::int64_t lease_id = row.get<std::int64_t>("lease_id");
        require_active(s, business, lease_id);
        const std::string digest = data::token_digest(lease_text(s, business, lease_id));
        if (!record_signature(s, row.get<std::int64_t>("id"), typed, image,
                              signer_address(request, row.get_opt<std::string>("signer_email")), digest))
            throw gone("This signing link has already been used.");
        // No user is logged in on this path, so a context is made up for the audit entry. It
        // carries just the business, taken from the request row, and the remote address.
        AuthContext signer;
        signer.business_id = business;
        signer.remote_address = request.remote_address;
        data::record_audit(s, &signer, "update", "re_signature_request", row.get<std::int64_t>("id"), Json::object(),
                           {{"status", "Signed"}, {"leaseDigest", digest}, {"typedName", typed}},
                           "Lease signed through the e-mailed link by " + typed);
    });
    return app::ok(nullptr, "Lease signed");
}

}  // namespace talvora::industries::real_estate
