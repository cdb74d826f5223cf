// The caller's vendor profile. Submitting it with the three legal details
// makes the business live on the marketplace at once; a profile suspended by
// the platform operators cannot be changed. The specialization is assigned
// by the operators: a submission sets it only while none is stored.
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "industries/wholesale/handlers.hpp"

namespace talvora::industries::wholesale {

namespace {

// Reads and saves the vendor profile of the calling business. get_profile returns the row as JSON,
// or null when there is none. submit_profile checks the whole body first, then in one transaction
// reads the row, refuses a suspended profile, inserts or updates, reads the row again and records
// the audit entry. This query serves all three reads, and profile_json relies on its column names,
// so a column added to one must be added to the other.
constexpr std::string_view kSelect =
    "SELECT business_id, business_description, vendor_category, website, phone, address, registration_number, tax_id, "
    "owner_national_id, meta, status, suspension_reason, created_at, updated_at FROM vendor_profiles WHERE business_id = ?";

// A NULL column becomes a JSON null, so the key stays present in the answer.
Json text(const data::Row& row, const char* column) {
    auto v = row.get_opt<std::string>(column);
    return v ? Json(*v) : Json(nullptr);
}

Json profile_json(const data::Row& row) {
    // Stored text that does not parse, or is not an object, shows as an empty object below instead
    // of failing the request.
    Json meta = Json::parse(row.get<std::string>("meta"), nullptr, false);
    return {{"businessId", std::to_string(row.get<std::int64_t>("business_id"))},
            {"businessDescription", text(row, "business_description")},
            {"vendorCategory", text(row, "vendor_category")},
            {"website", text(row, "website")},
            {"phone", text(row, "phone")},
            {"address", text(row, "address")},
            {"registrationNumber", row.get<std::string>("registration_number")},
            {"taxId", row.get<std::string>("tax_id")},
            {"ownerNationalId", row.get<std::string>("owner_national_id")},
            {"meta", meta.is_object() ? meta : Json::object()},
            {"status", row.get<std::string>("status")},
            {"suspensionReason", text(row, "suspension_reason")},
            {"createdAt", row.get<std::string>("created_at")},
            {"updatedAt", row.get<std::string>("updated_at")}};
}

// Absent and empty texts both become NULL. A later submission that leaves out the website, for
// instance, therefore clears the stored one.
data::Value opt(const std::optional<std::string>& v) { return v && !v->empty() ? data::Value(*v) : data::Value(nullptr); }

}  // namespace

// Missing or null input gives an empty object, and submit_profile writes that over the stored
// value, so a caller must send the labels it wants to keep each time.
Json read_meta(const Json& body, std::string_view field) {
    auto it = body.find(field);
    if (it == body.end() || it->is_null()) return Json::object();
    const std::string name(field);
    if (!it->is_object() || it->size() > 20) throw BadRequest(name, name + " must be an object of at most 20 texts");
    Json out = Json::object();
    for (const auto& [key, value] : it->items()) {
        // The string test comes before the length test because get<std::string>() throws its own
        // type error on other JSON values.
        if (key.empty() || key.size() > 100 || !value.is_string() || value.get<std::string>().size() > 300)
            throw BadRequest(name, name + " holds texts of at most 300 characters under labels of at most 100");
        // Entries with an empty text are dropped, though they still count towards the limit of 20
        // above.
        if (!value.get<std::string>().empty()) out[key] = value;
    }
    return out;
}

Response get_profile(Request& request, Services& services) {
    const std::int64_t business = app::business_of(*request.auth);
    return services.db.with_session([&](data::Session& s) {
        const auto row = s.query_row(kSelect, {business});
        return app::ok(row ? profile_json(*row) : Json(nullptr));
    });
}

Response submit_profile(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = app::business_of(ctx);
    const Json& body = app::object_body(request);
    const auto description = app::optional_text(body, "businessDescription", {0, 2000});
    const auto category = app::optional_text(body, "vendorCategory", {0, 100});
    const auto website = app::optional_text(body, "website", {0, 300});
    const auto phone = app::optional_text(body, "phone", {0, 40});
    // An empty phone skips the format check, so a number can be removed by sending an empty text.
    if (phone && !phone->empty() && !app::is_phone(*phone)) throw BadRequest("phone", "Please enter a valid phone number");
    const auto address = app::optional_text(body, "address", {0, 500});
    // The three legal details have a minimum length of 1 and are needed on every submission,
    // updates included.
    const std::string registration = app::require_text(body, "registrationNumber", {1, 200});
    const std::string tax = app::require_text(body, "taxId", {1, 200});
    const std::string national = app::require_text(body, "ownerNationalId", {1, 200});
    const std::string meta = read_meta(body, "meta").dump();
    // Set inside the transaction and read after it, to choose the message and the status code.
    bool created = false;
    const Json saved = services.db.transaction([&](data::Session& s) {
        const std::string now = data::now_timestamp();
        // Read inside the transaction, since this row decides between refusing, inserting and
        // updating, and is also the audit's earlier state.
        const auto before = s.query_row(kSelect, {business});
        if (before && before->get<std::string>("status") == "suspended")
            throw Forbidden("Profile updates are disabled while suspended.");
        if (!before) {
            created = true;
            s.execute("INSERT INTO vendor_profiles (business_id, business_description, vendor_category, website, phone, "
                      "address, registration_number, tax_id, owner_national_id, meta, status, created_at, updated_at) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'active', ?, ?)",
                      {business, opt(description), opt(category), opt(website), opt(phone), opt(address), registration, tax,
                       national, meta, now, now});
        } else {
            // COALESCE keeps a stored category: with "Electronics" stored, submitting "Food"
            // changes nothing. A NULL category can still be filled later. The status is not among
            // the columns set, so an update never reactivates a profile.
            s.execute("UPDATE vendor_profiles SET business_description = ?, vendor_category = COALESCE(vendor_category, ?), "
                      "website = ?, phone = ?, address = ?, registration_number = ?, tax_id = ?, owner_national_id = ?, "
                      "meta = ?, updated_at = ? WHERE business_id = ? AND status <> 'suspended'",
                      {opt(description), opt(category), opt(website), opt(phone), opt(address), registration, tax, national,
                       meta, now, business});
        }
        // Reading the row back makes the answer and the audit entry show what is stored, such as a
        // kept category, not what was sent.
        Json after = profile_json(*s.query_row(kSelect, {business}));
        // Uses the same session as the write, so the entry belongs to the same transaction. A
        // first submission has an empty object as its earlier state.
        data::record_audit(s, &ctx, created ? "create" : "update", "vendor_profile", business,
                           before ? profile_json(*before) : Json::object(), after,
                           created ? "Vendor profile went live" : "Vendor profile updated");
        return after;
    });
    return app::ok(saved, created ? "Your vendor profile is now live on the marketplace!" : "Vendor profile updated",
                   created ? 201 : 200);
}

}  // namespace talvora::industries::wholesale
