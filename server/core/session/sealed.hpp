// Secrets the service must read back later (device passwords, tokens and keys
// of connected stores and spreadsheets), sealed with libsodium's secretbox
// under a key derived per `label` from the service's master secret (kept in
// the data folder, mode 0600; see keys.hpp). The sealed form is hex text
// (nonce + box), safe to store in any column; it is never sent to a client.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/services.hpp"

namespace talvora::session {

std::string seal(const std::filesystem::path& data_dir, std::string_view label, std::string_view plain);
// None when the text was not sealed under this label and folder's key, or
// was altered.
std::optional<std::string> unseal(const std::filesystem::path& data_dir, std::string_view label,
                                  std::string_view sealed);

// The same for a service, whose data folder holds its uploads folder.
inline std::string seal(const app::Services& services, std::string_view label, std::string_view plain) {
    return seal(services.uploads_dir.parent_path(), label, plain);
}
inline std::optional<std::string> unseal(const app::Services& services, std::string_view label,
                                         std::string_view sealed) {
    return unseal(services.uploads_dir.parent_path(), label, sealed);
}

}  // namespace talvora::session
