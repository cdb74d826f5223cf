// The handlers of the products module and the pieces they share; routes.cpp
// puts the handlers in the route table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/api/api.hpp"
#include "core/app/services.hpp"
#include "core/data/database.hpp"

namespace talvora::catalog::products {

using app::Services;

// handlers.cpp
Response list_products(Request& request, Services& services);
Response get_product(Request& request, Services& services);
Response create_product(Request& request, Services& services);
Response update_product(Request& request, Services& services);
Response delete_product(Request& request, Services& services);
Response bulk_delete_products(Request& request, Services& services);

// record.cpp: the body of a create or update as column changes.
struct Changes {
    std::vector<std::pair<std::string, data::Value>> columns;  // column -> new value
    Json extra = Json::object();  // industry fields: key -> value, null removes
    bool has(std::string_view column) const;
    const data::Value* find(std::string_view column) const;
    void set(std::string column, data::Value value);
};

// Reads and checks every field of `body`; BadRequest names the first bad one.
// On create the name is required and the status defaults to "active".
Changes read_changes(const Json& body, bool creating);

// The product record of the wire from a row selected with select_columns().
Json product_json(const data::Row& row);
// The merged industry fields of a stored `extra` text and a patch.
std::string merged_extra(std::string_view stored, const Json& patch);

// The SELECT list and joins of a product row (reference names joined when
// the reference tables exist), for "... FROM products p <joins>".
std::string select_sql(data::Session& session);

// search.cpp
// The lower-case words of `text` (ASCII and Latin-1 capitals folded): runs of letters, digits and any non-ASCII
// bytes, each cut to at most 32 bytes on a character boundary.
std::vector<std::string> search_words(std::string_view text);
// The lower-case whole text (at most 64 bytes) that a search also looks up,
// so an SKU made only of punctuation is still found.
std::string whole_term(std::string_view text);
// Indexes the business's rows that have never been indexed.
void index_pending(data::Session& session, std::int64_t business_id);

// reference.cpp
// True when the reference tables (categories, suppliers, manufacturers,
// taxes) exist in this database.
bool has_reference_tables(data::Session& session);

// demo.cpp: registers the demo records of this module with --seed-demo.
void register_demo();

}  // namespace talvora::catalog::products
