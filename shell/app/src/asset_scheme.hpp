// The custom URI scheme that serves the embedded interface to the web views.
#pragma once

#include <webkit2/webkit2.h>

#include "talvora/assets/table.hpp"

namespace talvora::shell {

// Registers kScheme on `context`, secure and CORS-enabled so that its origin
// keeps local storage and may call the service. Every request on kOrigin is
// answered from `table` through talvora::assets::lookup; `table` must outlive
// `context`.
void register_asset_scheme(WebKitWebContext* context, const assets::AssetTable& table);

}  // namespace talvora::shell
