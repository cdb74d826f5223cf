// Customers from a linked sheet: each new row of the sheet goes through the
// customer import's checks (a name, a valid phone and e-mail, contacts not
// already in the book), one import batch per sync.
#include "catalog/imports/imports.hpp"
#include "sales/customers/handlers.hpp"

namespace talvora::sales::customers {

namespace {

catalog::imports::SheetWrite write_rows(data::Session& s, const AuthContext& ctx, const catalog::imports::SheetLink& link,
                                        const Json& rows) {
    Json bodies = Json::array();
    for (const auto& row : rows) {
        Json body = Json::object();
        for (const auto& [field, value] : row.items()) {
            if (field == "row" || field == "tab" || field == "key" || !value.is_string()) continue;
            const std::string text = value.get<std::string>();
            if (text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
            body[field] = text.substr(text.find_first_not_of(" \t\r\n"), text.find_last_not_of(" \t\r\n") -
                                                                                 text.find_first_not_of(" \t\r\n") + 1);
        }
        bodies.push_back(std::move(body));
    }
    const std::string label = (link.spreadsheet_name.empty() ? std::string("Google Sheet") : link.spreadsheet_name) + " (Google Sheet)";
    CustomerImport done = import_customer_rows(s, ctx, bodies, label);
    catalog::imports::SheetWrite out;
    out.batch = done.batch;
    for (const std::size_t i : done.written) out.written.push_back(rows[i]["key"].get<std::int64_t>());
    for (const auto& e : done.errors) {
        const Json& row = rows[e["index"].get<std::size_t>()];
        out.errors.push_back({{"row", row["row"]}, {"tab", row.value("tab", "")}, {"message", e.value("message", "")}});
    }
    return out;
}

}  // namespace

void register_sheet_target() {
    catalog::imports::SheetTarget target;
    target.write = write_rows;
    catalog::imports::add_sheet_target("customers", std::move(target));
}

}  // namespace talvora::sales::customers
