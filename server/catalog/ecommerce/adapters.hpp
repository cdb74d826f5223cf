// What the store adapters share: the outbound call with the platforms'
// rate-limit answers waited out, and the mapping of refusals to StoreError.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "catalog/ecommerce/connector.hpp"
#include "core/app/outbound.hpp"

namespace talvora::catalog::ecommerce {

namespace outbound = app::outbound;

// The setting `name`, or none when unset or empty.
std::optional<std::string> setting(const char* name);

// Sends `request` to the store called `store`; a 429 or 503 is retried after
// its Retry-After (decimal seconds allowed; 1 s without, at most 10 s) up to
// three tries. A 401 or 403 throws StoreError(bad_credentials) with the
// store's own message, any other non-2xx StoreError with its status, and a
// failed exchange StoreError naming the store's address.
outbound::Response store_call(const outbound::Request& request, const std::string& store);

// The store's JSON answer; StoreError("malformed reply") otherwise.
Json store_json(const outbound::Response& response, const std::string& store);

// "2.50" in a request body.
std::string money_text(money::Minor amount);

std::unique_ptr<Connector> make_shopify(const Json& credentials);
std::unique_ptr<Connector> make_woocommerce(const Json& credentials);

}  // namespace talvora::catalog::ecommerce
