// The route table of product imports, import batches and sheet links.
#include "catalog/imports/handlers.hpp"
#include "catalog/imports/imports.hpp"
#include "catalog/imports/sheet_sync.hpp"

namespace talvora::catalog::imports {

std::vector<app::Route> routes() {
    using app::Access;
    const Access bulk = Access::any_of({"access_bulk_operations"});
    // Reads of the sheet link are for every member of the business (the chip
    // shows to all); changes need "manage_google_sheet_connections", checked
    // by the handlers so that the message names the business rule.
    const Access member = Access::signed_in();
    std::vector<app::Route> table = {
        {"POST", "/api/v1/admin/products/import", bulk, import_products},
        {"GET", "/api/v1/admin/import-batches", bulk, list_batches},
        {"DELETE", "/api/v1/admin/import-batches/:id", bulk, delete_batch},
        {"GET", "/api/v1/admin/google-sheets/status", member, sheets_status},
        {"GET", "/api/v1/admin/google-sheets/auth-url", member, sheets_auth_url},
        {"DELETE", "/api/v1/admin/google-sheets/disconnect", member, sheets_disconnect},
        {"GET", "/api/v1/google-sheets/callback", Access::open(), sheets_callback},
        {"GET", "/api/v1/admin/google-sheets/spreadsheets", member, list_spreadsheets},
        {"GET", "/api/v1/admin/google-sheets/spreadsheets/:id/tabs", member, list_tabs},
        {"GET", "/api/v1/admin/google-sheets/spreadsheets/:id/preview", member, preview_tab},
        {"GET", "/api/v1/admin/google-sheets/connections/:id", member, list_owner_connections},
        {"GET", "/api/v1/admin/google-sheets/module-connections/:module", member, get_module_connection},
        {"POST", "/api/v1/admin/google-sheets/connections", member, save_connection},
        {"DELETE", "/api/v1/admin/google-sheets/connections/:id", member, remove_connection},
        {"POST", "/api/v1/admin/google-sheets/connections/:id/sync", member, sync_connection},
    };
    // Spreadsheets of up to kMaxImportRows rows exceed the JSON body limit:
    // the import takes the upload limit (a CSV file may come as multipart).
    table[0].upload = true;
    static const bool once = [] {
        register_products_target();
        add_sheet_sync_job();
        return true;
    }();
    (void)once;
    return table;
}

}  // namespace talvora::catalog::imports
