// Product imports, import batches and spreadsheet links.
#pragma once

#include <functional>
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

}  // namespace talvora::catalog::imports
