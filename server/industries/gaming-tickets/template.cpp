// The printed gaming ticket's template of the business: every field checked
// against its kind, unknown fields dropped, defaults where none is stored.
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"
#include "industries/gaming-tickets/handlers.hpp"

namespace talvora::industries::gaming_tickets {

namespace {

Json defaults() {
    return {{"style", "classic"},          {"primaryColor", "#2563eb"},     {"fontSize", "medium"},
            {"showLogo", true},            {"showBusinessName", true},      {"showBusinessAddress", false},
            {"showBusinessPhone", false},  {"showBusinessEmail", false},
            {"footerText", "Please keep this ticket until your session ends."}};
}

Json read_config(const Json& body) {
    Json config = defaults();
    if (auto v = app::optional_choice(body, "style", {"classic", "modern", "minimal"})) config["style"] = *v;
    if (auto v = app::optional_choice(body, "fontSize", {"small", "medium", "large"})) config["fontSize"] = *v;
    if (auto v = app::optional_text(body, "primaryColor", {0, 7})) {
        const bool ok = v->size() == 7 && (*v)[0] == '#' &&
                        v->find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!ok) throw BadRequest("primaryColor", "primaryColor must be a colour such as #2563eb");
        config["primaryColor"] = *v;
    }
    for (const char* flag : {"showLogo", "showBusinessName", "showBusinessAddress", "showBusinessPhone", "showBusinessEmail"})
        if (auto v = app::optional_bool(body, flag)) config[flag] = *v;
    if (auto v = app::optional_text(body, "footerText", {0, 500})) config["footerText"] = *v;
    return config;
}

}  // namespace

Response get_template(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    Json config = defaults();
    if (auto row = services.db.query_row("SELECT config FROM gaming_ticket_templates WHERE business_id = ?", {ctx.business_id})) {
        const Json stored = Json::parse(row->get<std::string>(0), nullptr, false);
        if (stored.is_object())
            for (auto& [k, v] : stored.items()) config[k] = v;
    }
    return app::ok({{"config", config}});
}

Response save_template(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    app::business_of(ctx);
    const Json& body = app::object_body(request);
    const Json config = read_config(body.contains("config") && body["config"].is_object() ? body["config"] : body);
    services.db.transaction([&](data::Session& s) {
        const std::string now = data::now_timestamp();
        if (s.execute("UPDATE gaming_ticket_templates SET config = ?, updated_at = ? WHERE business_id = ?",
                      {config.dump(), now, ctx.business_id}) == 0)
            s.execute("INSERT INTO gaming_ticket_templates (business_id, config, updated_at) VALUES (?, ?, ?)",
                      {ctx.business_id, config.dump(), now});
        data::record_audit(s, &ctx, "update", "gaming_ticket_template", ctx.business_id, Json::object(), config,
                           "Gaming ticket template saved");
    });
    return app::ok({{"config", config}}, "Gaming ticket template saved");
}

}  // namespace talvora::industries::gaming_tickets
