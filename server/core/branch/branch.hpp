// The locations of a business: its main branch and further branches, their
// list, creation, change and removal, and the consolidated figures per
// branch that the multi-branch view shows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "core/app/money.hpp"
#include "core/app/route.hpp"
#include "core/data/database.hpp"

namespace talvora::branch {

// Every endpoint of this module, under /api/v1.
std::vector<app::Route> routes();

// One branch's figures in the consolidated view; money in minor units.
struct BranchFigures {
    money::Minor revenue = 0;  // collected, less refunds
    std::int64_t orders = 0;
    std::int64_t staff = 0;
    std::int64_t products = 0;
    money::Minor stock_value = 0;  // stock on hand at cost
};

// A domain that keeps per-branch records (orders, products...) adds its
// figures to `figures`, keyed by branch id, for the business; records
// without a branch go under key 0 and count for the main branch. Sources are
// registered at start-up, before the service answers requests.
using FiguresSource =
    std::function<void(data::Session&, std::int64_t business_id, std::map<std::int64_t, BranchFigures>& figures)>;
void add_figures_source(FiguresSource source);

}  // namespace talvora::branch
