// Card document templates; see card_template.hpp.
#include "core/app/card_template.hpp"

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/route.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::app {

namespace {

// Reads and saves one business's card template as a flat JSON object that starts from a full set
// of defaults. A read overlays the stored row on those defaults. A save builds a checked object
// from the request, writes it and an audit entry through one transaction's session, and answers
// with what it wrote. The request must already carry an auth context, since both handlers
// dereference it.
Json defaults(const CardTemplate& t) {
    return {{"style", "classic"},          {"primaryColor", "#2563eb"},     {"fontSize", "medium"},
            {"showLogo", true},            {"showBusinessName", true},      {"showBusinessAddress", false},
            {"showBusinessPhone", false},  {"showBusinessEmail", false},    {"footerText", t.footer}};
}

// Starts from the defaults and not from the stored row, so a field left out of the request goes
// back to its default: sending only fontSize over a stored "modern" style saves "classic".
Json read_config(const Json& body, const CardTemplate& t) {
    Json config = defaults(t);
    if (auto v = optional_choice(body, "style", {"classic", "modern", "minimal"})) config["style"] = *v;
    if (auto v = optional_choice(body, "fontSize", {"small", "medium", "large"})) config["fontSize"] = *v;
    if (auto v = optional_text(body, "primaryColor", {0, 7})) {
        // The search starts at index 1 to skip the '#': "#2563eb" passes, "#25e" fails on length
        // and "#25g3eb" on the g.
        const bool ok = v->size() == 7 && (*v)[0] == '#' &&
                        v->find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!ok) throw BadRequest("primaryColor", "primaryColor must be a colour such as #2563eb");
        config["primaryColor"] = *v;
    }
    for (const char* flag : {"showLogo", "showBusinessName", "showBusinessAddress", "showBusinessPhone", "showBusinessEmail"})
        if (auto v = optional_bool(body, flag)) config[flag] = *v;
    if (auto v = optional_text(body, "footerText", {0, 500})) config["footerText"] = *v;
    return config;
}

}  // namespace

Response get_card_template(Request& request, Services& services, const CardTemplate& t) {
    const std::int64_t business = business_of(*request.auth);
    Json config = defaults(t);
    if (auto row = services.db.query_row(std::string("SELECT config FROM ") + t.table + " WHERE business_id = ?", {business})) {
        // With exceptions off, unreadable text gives a discarded value, which fails the object
        // test below and leaves the defaults standing.
        const Json stored = Json::parse(row->get<std::string>(0), nullptr, false);
        if (stored.is_object())
            for (auto& [k, v] : stored.items()) config[k] = v;
    }
    return ok({{"config", config}});
}

Response save_card_template(Request& request, Services& services, const CardTemplate& t) {
    const AuthContext& ctx = *request.auth;
    const std::int64_t business = business_of(ctx);
    const Json& body = object_body(request);
    // The contains test must come first, because operator[] on a const Json needs the key to
    // exist.
    const Json config = read_config(body.contains("config") && body["config"].is_object() ? body["config"] : body, t);
    services.db.transaction([&](data::Session& s) {
        const std::string now = data::now_timestamp();
        // No updated row means the business has none yet, so the insert follows.
        if (s.execute(std::string("UPDATE ") + t.table + " SET config = ?, updated_at = ? WHERE business_id = ?",
                      {config.dump(), now, business}) == 0)
            s.execute(std::string("INSERT INTO ") + t.table + " (business_id, config, updated_at) VALUES (?, ?, ?)",
                      {business, config.dump(), now});
        data::record_audit(s, &ctx, "update", t.entity, business, Json::object(), config, t.saved);
    });
    return ok({{"config", config}}, t.saved);
}

}  // namespace talvora::app
