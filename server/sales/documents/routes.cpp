// The route table of the document template.
#include "sales/documents/documents.hpp"
#include "sales/documents/handlers.hpp"

namespace talvora::sales::documents {

std::vector<app::Route> routes() {
    using app::Access;
    return {
        // Every view that prints reads it; only template managers change it.
        {"GET", "/api/v1/admin/invoice-template", Access::signed_in(), get_template},
        // Owners, and holders of "manage_invoices"; checked by the handler, since
        // an owner passes whatever codes they hold.
        {"PUT", "/api/v1/admin/invoice-template", Access::signed_in(), put_template},
    };
}

}  // namespace talvora::sales::documents
