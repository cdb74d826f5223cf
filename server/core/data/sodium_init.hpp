// Internal: libsodium must be initialised once before any of its calls.
#pragma once

namespace talvora::data::detail {

void ensure_sodium();

}  // namespace talvora::data::detail
