// The service's signing secrets: one master secret, from the setting
// TALVORA_IDENTITY_SECRET or else generated once into <data_dir>/identity.key
// (mode 0600), from which the key of the signed identity tokens and the key
// of the one-time code digests are derived. Never logged.
#pragma once

#include <array>
#include <filesystem>

namespace talvora::session {

using Key = std::array<unsigned char, 32>;

struct Keys {
    Key tokens;  // HMAC-SHA256 of identity and custom tokens
    Key codes;   // keyed BLAKE2b of one-time codes
};

// The keys for a service whose data folder is `data_dir`; read or made on
// the first call, then kept. Every worker on the same folder (or with the
// same TALVORA_IDENTITY_SECRET) gets the same keys. Throws std::runtime_error
// when the key file cannot be read or written.
const Keys& service_keys(const std::filesystem::path& data_dir);

}  // namespace talvora::session
