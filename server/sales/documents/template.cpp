// The document template: read it (the stored object, or none when the
// business has not saved one) and replace it as a whole after checking every
// field. Readers apply the defaults themselves.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "sales/documents/documents.hpp"
#include "sales/documents/handlers.hpp"

namespace talvora::sales::documents {

namespace {

// Checks, stores and returns the single document template of a business. A save passes the
// permission check, then the body is reduced to a checked copy, and only that copy is written,
// logged and sent back. Reading uses the same query and the same parsing of the stored text, so
// both handlers agree on what counts as no template. Errors are thrown before the transaction
// opens, so a refused body does not touch the table.
constexpr std::size_t kFooterMax = 500;

// Keys that take true or false. A key missing from this list falls through validate_template and
// is dropped without an error, so a new switch has to be added here before it can be stored.
constexpr std::array kFlags = {
    "showLogo",          "showBusinessName",       "showBusinessPhone",      "showBusinessEmail",
    "showBusinessAddress", "showCustomerPhone",    "showCustomerEmail",      "showOrderNumber",
    "showOrderDate",     "showPaymentMethod",      "showTaxBreakdown",       "showTermsConditions",
    "ticketShowSerialNumber", "ticketShowAccessories", "ticketShowExpectedCompletion", "ticketShowAssignedTech",
    "ticketShowPriority", "ticketShowPhysicalLocation", "showPrescriptions",
};

// The keys accepted under typeOverrides. Unlike an unknown top-level field, an unknown type here
// is refused.
constexpr std::array kDocumentTypes = {
    "sales", "repair", "medical", "medicalInstallment", "installment", "prescription", "client", "clientInstallment",
};

// Accepts a hash and exactly six hex digits, so "#2563eb" passes while "#12345" and the short form
// "#abc" do not. The length is tested first, so an empty text never reaches text[0].
bool is_hex_colour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return false;
    return std::all_of(text.begin() + 1, text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// The size is a template parameter so that both lists can use it. Comparing through string_view
// matches the characters, not the pointers.
template <std::size_t N>
bool listed(const std::array<const char*, N>& list, std::string_view key) {
    return std::any_of(list.begin(), list.end(), [&](const char* k) { return key == k; });
}

// A business_id of 0 stands for an account without a business; letting it through would read or
// create a template under id 0.
void require_business(const AuthContext& ctx) {
    if (ctx.business_id == 0) throw Forbidden("This action needs a business account");
}

// The business check comes first, so even an admin is refused without one. After that the admin
// role is enough whatever codes are held, and others need manage_invoices.
void require_manager(const AuthContext& ctx) {
    require_business(ctx);
    if (ctx.role == "admin") return;
    if (std::find(ctx.permission_codes.begin(), ctx.permission_codes.end(), "manage_invoices") !=
        ctx.permission_codes.end())
        return;
    throw Forbidden("Invoice template management requires admin access.");
}

constexpr std::string_view kSelect = "SELECT id, config FROM invoice_templates WHERE business_id = ?";

// Parsing with exceptions turned off yields a discarded value for malformed text, which is not an
// object. Such a row therefore reads as null, just like a business without a row.
Json stored_config(const std::optional<data::Row>& row) {
    if (!row) return nullptr;
    const Json parsed = Json::parse(row->get<std::string>("config"), nullptr, false);
    return parsed.is_object() ? parsed : Json(nullptr);
}

}  // namespace

// Builds a new object field by field instead of editing the body, so a field reaches storage only
// through a branch that has checked it.
Json validate_template(const Json& body) {
    if (!body.is_object()) throw BadRequest("body", "The template must be a JSON object");
    Json out = Json::object();
    for (auto it = body.begin(); it != body.end(); ++it) {
        const std::string& key = it.key();
        const Json& value = it.value();
        // Runs before the type checks, so a null showLogo counts as left out and is not refused as
        // a non-boolean.
        if (value.is_null()) continue;
        if (key == "style") {
            out[key] = app::require_choice(body, key, {"classic", "modern", "minimal"});
        } else if (key == "fontSize") {
            out[key] = app::require_choice(body, key, {"small", "medium", "large"});
        } else if (key == "paperSize") {
            out[key] = app::require_choice(body, key, {"a4", "thermal-80", "thermal-58"});
        } else if (key == "primaryColor") {
            if (!value.is_string() || !is_hex_colour(value.get<std::string>()))
                throw BadRequest(key, "primaryColor must be a colour such as #2563eb");
            std::string colour = value.get<std::string>();
            // Colours are stored in lower case: "#AA00ff" becomes "#aa00ff". The parameter is
            // unsigned char because tolower is undefined for negative values.
            std::transform(colour.begin(), colour.end(), colour.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            out[key] = colour;
        } else if (listed(kFlags, key)) {
            if (!value.is_boolean()) throw BadRequest(key, key + " must be true or false");
            out[key] = value;
        } else if (key == "typeOverrides") {
            if (!value.is_object()) throw BadRequest(key, "typeOverrides must be an object");
            Json overrides = Json::object();
            for (auto t = value.begin(); t != value.end(); ++t) {
                const std::string field = "typeOverrides." + t.key();
                // Tested before the null check below, so an unknown type is refused even when its
                // value is null.
                if (!listed(kDocumentTypes, t.key())) throw BadRequest(field, "Unknown document type " + t.key());
                if (t.value().is_null()) continue;
                if (!t.value().is_object()) throw BadRequest(field, field + " must be an object");
                // Only footerMessage is copied, so other fields of a type are dropped. A type
                // without a footer is still kept as an empty object, and an empty footer text is
                // stored as given, distinct from a missing one.
                Json entry = Json::object();
                if (auto footer = t.value().find("footerMessage"); footer != t.value().end() && !footer->is_null()) {
                    if (!footer->is_string()) throw BadRequest(field + ".footerMessage", "The footer message must be text");
                    const std::string text = footer->get<std::string>();
                    // Exactly 500 is accepted; 501 is refused.
                    if (text.size() > kFooterMax)
                        throw BadRequest(field + ".footerMessage", "The footer message is longer than 500 characters");
                    entry["footerMessage"] = text;
                }
                overrides[t.key()] = std::move(entry);
            }
            out[key] = std::move(overrides);
        }
        // Unknown fields are not stored.
    }
    return out;
}

Response get_template(Request& request, app::Services& services) {
    // Both routes require a signed-in user, which this dereference relies on.
    const AuthContext& ctx = *request.auth;
    require_business(ctx);
    return services.db.with_session([&](data::Session& s) {
        return app::ok(Json{{"config", stored_config(s.query_row(kSelect, {ctx.business_id}))}});
    });
}

Response put_template(Request& request, app::Services& services) {
    const AuthContext& ctx = *request.auth;
    require_manager(ctx);
    // The wrapper is opened only when "config" is the sole key and holds an object. With
    // {"config": {...}, "style": "modern"} the body itself is the template, and "config" is
    // dropped as an unknown field.
    const Json& body = app::object_body(request);
    // The whole config, or {"config": {...}}.
    const Json config =
        validate_template(body.contains("config") && body.size() == 1 && body["config"].is_object() ? body["config"] : body);
    const std::string text = config.dump();
    // The lookup, the write and the audit entry share one transaction, so the choice between
    // update and insert and the logged earlier state come from the same view of the row.
    services.db.transaction([&](data::Session& s) {
        const auto row = s.query_row(kSelect, {ctx.business_id});
        const std::string now = data::now_timestamp();
        std::int64_t id = 0;
        Json before = Json::object();
        if (row) {
            id = row->get<std::int64_t>("id");
            before = {{"config", stored_config(row)}};
            // Replaces the config text whole, without merging in old fields, and leaves created_at
            // alone.
            s.execute("UPDATE invoice_templates SET config = ?, updated_at = ? WHERE id = ? AND business_id = ?",
                      {text, now, id, ctx.business_id});
        } else {
            id = s.insert(
                "INSERT INTO invoice_templates (business_id, config, created_at, updated_at) VALUES (?, ?, ?, ?)",
                {ctx.business_id, text, now, now});
        }
        data::record_audit(s, &ctx, row ? "update" : "create", "invoice_template", id, before,
                           Json{{"name", "Invoice template"}, {"config", config}}, "Invoice template saved");
    });
    // Answers with the checked copy, so the caller sees the lower-case colour and the missing
    // unknown fields at once.
    return app::ok(Json{{"config", config}}, "Invoice template saved");
}

}  // namespace talvora::sales::documents
