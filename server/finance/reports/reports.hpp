// The report desk: sales (invoices, repair tickets and refunds), taxes,
// stock, profit and loss, project sales, one product's sales and the
// advanced analytics, each aggregated on the service from stored records of
// the caller's business and active branch over a period. Every figure is a
// sum of exact minor units taken from the rows the report lists.
#pragma once

#include <vector>

#include "core/app/route.hpp"

namespace talvora::finance::reports {

// Every endpoint of this module, under /api/v1; registers the demo seeder.
std::vector<app::Route> routes();

}  // namespace talvora::finance::reports
