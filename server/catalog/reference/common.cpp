// Helpers shared by the reference-data handlers (see common.hpp).
#include "catalog/reference/common.hpp"

#include <string>

namespace talvora::catalog::reference::detail {

// SQL cannot bind a column name as a parameter, so `column` is joined into the text while both ids
// stay bound.
void clear_product_refs(data::Session& session, std::int64_t business_id, std::string_view column, std::int64_t id) {
    // `column` comes from this module's code only.
    session.execute("UPDATE products SET " + std::string(column) + " = NULL WHERE business_id = ? AND " +
                        std::string(column) + " = ?",
                    {business_id, id});
}

}  // namespace talvora::catalog::reference::detail
