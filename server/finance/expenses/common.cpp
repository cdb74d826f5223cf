// What the budget and expense handlers share.
#include <algorithm>

#include "core/api/errors.hpp"
#include "core/app/records.hpp"
#include "finance/expenses/handlers.hpp"
#include "sales/settings/settings.hpp"

namespace talvora::finance::expenses {

// A missing business row, a NULL currency and an empty one all end in "USD", so the result is
// never an empty string.
std::string business_currency(data::Database& db, std::int64_t business_id) {
    const auto row = db.query_row("SELECT currency FROM businesses WHERE id = ?", {business_id});
    const auto code = row ? row->get_opt<std::string>(0) : std::nullopt;
    return code && !code->empty() ? *code : "USD";
}

std::string currency_of(const Json& body, std::string_view field, const std::string& fallback) {
    const auto it = body.find(field);
    // Missing, null and "" all take the fallback, which is returned without a check against the
    // currency list; only a code from the body is looked up.
    if (it == body.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty())) return fallback;
    const auto& codes = sales::settings::currency_codes();
    if (!it->is_string() || std::find(codes.begin(), codes.end(), it->get<std::string>()) == codes.end())
        throw BadRequest(std::string(field), "Unknown currency");
    return it->get<std::string>();
}

std::vector<std::int64_t> bulk_ids(const Json& body) {
    const auto it = body.find("ids");
    if (it == body.end() || !it->is_array() || it->empty()) throw BadRequest("ids", "ids must be a list of ids");
    // The limit counts the entries as sent, before duplicates are dropped.
    if (it->size() > 1000) throw BadRequest("ids", "At most 1000 records at once");
    std::vector<std::int64_t> ids;
    for (const auto& v : *it) ids.push_back(app::id_of(v, "ids"));
    // unique removes only neighbouring duplicates, so the sort must come first: [7, 3, 7] becomes
    // [3, 7]. A repeated id would otherwise be handled twice by the caller.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

}  // namespace talvora::finance::expenses
