// Product imports, import batches and spreadsheet links.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::catalog::imports {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

// Makes DELETE /admin/import-batches/<id> of a batch of `module` remove the
// rows of `table` (which has business_id and import_batch_id columns) that
// carry the batch's id. "products" and "customers" are known already; other
// modules register theirs from their routes(). Names must be [a-z0-9_]+.
// `guard`, when given, runs in the deleting transaction before anything is
// removed, with the batch's row: it throws to refuse (a missing right, a
// closed owner record) and may take the locks the owner's changes take.
using BatchGuard = std::function<void(data::Session&, const AuthContext&, const data::Row& batch)>;
void add_batch_table(std::string module, std::string table, BatchGuard guard = {});

// A module's stored sheet link, as a sync target sees it.
struct SheetLink {
    std::int64_t id = 0;
    std::int64_t business_id = 0;
    std::int64_t owner_id = 0;  // the record of a per-record link (a project), else 0
    std::string module;
    std::string spreadsheet_name;
};

// What a target wrote of the rows it was given.
struct SheetWrite {
    std::vector<std::int64_t> written;  // the "key" of each row written
    Json errors = Json::array();        // {"row", "tab", "message"} of rows skipped
    std::optional<std::int64_t> batch;  // the import batch the rows belong to
};

// Where a module's sheet rows go. Rows come as objects of field key -> cell
// text (mapped fields only; the "extra" object for a mapping's extra fields),
// with "row" (the sheet row number), "tab" and "key" (a whole number naming
// the row in this call). Each sync passes only rows not written before.
struct SheetTarget {
    // Writes the rows on `s`, within the sync's transaction, through the
    // module's own checks; rows that fail are reported, not written.
    std::function<SheetWrite(data::Session& s, const AuthContext& ctx, const SheetLink& link, const Json& rows)> write;
    // The text that identifies a row across syncs (empty: a digest of its cells).
    std::function<std::string(const Json& row)> identity;
    // For per-record links: whether `owner` is a record of `business`.
    std::function<bool(data::Session& s, std::int64_t business, std::int64_t owner)> owner_exists;
    // For per-record links: throws BadRequest when a saved mapping does not
    // fit the owner (a required field left unmapped, a field it has not).
    std::function<void(data::Session& s, std::int64_t business, std::int64_t owner, const Json& mapping)> check_mapping;
};

// Registers the target of `module` (from the module's routes()); "products"
// is known already.
void add_sheet_target(std::string module, SheetTarget target);

}  // namespace talvora::catalog::imports
