// The field tables of the flat reference lists (resources.cpp), served by
// the resource kit of core/app/resource.hpp.
#pragma once

#include "core/app/resource.hpp"

namespace talvora::catalog::reference::detail {

using app::resource::Resource;

const Resource& suppliers();
const Resource& manufacturers();
const Resource& devices();
const Resource& taxes();
const Resource& misc_charges();
const Resource& device_conditions();
const Resource& payment_accounts();

}  // namespace talvora::catalog::reference::detail
