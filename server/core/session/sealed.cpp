/*
 * Encrypts secrets into hex text and back with libsodium's secretbox. Sealing and unsealing both
 * derive their key on the spot from the service's code key and a label, and wipe it after use. The
 * sealed bytes are nonce, authentication tag and ciphertext in that order, so the text carries
 * what unsealing needs except the key. Folder and label must match those used for sealing;
 * otherwise the result is empty, not an exception.
 */
#include "core/session/sealed.hpp"

#include <array>
#include <stdexcept>

#include <sodium.h>

#include "core/session/keys.hpp"

namespace talvora::session {

namespace {

using BoxKey = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Hashes the label under the master-derived key, so different labels give unrelated keys. Calling
// sodium_init again is harmless.
BoxKey key_for(const std::filesystem::path& data_dir, std::string_view label) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    const auto& keys = service_keys(data_dir);
    BoxKey key{};
    crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(label.data()), label.size(),
                       keys.codes.data(), keys.codes.size());
    return key;
}

}  // namespace

std::string seal(const std::filesystem::path& data_dir, std::string_view label, std::string_view plain) {
    auto key = key_for(data_dir, label);
    // A 5-byte secret takes 24 + 16 + 5 = 45 bytes, hence 90 hex digits.
    std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(box.data());
    // A fresh nonce per call, since reusing one under the same key would break the encryption;
    // equal secrets thus seal to different texts.
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), out, key.data());
    sodium_memzero(key.data(), key.size());
    // One byte extra for the NUL that sodium_bin2hex writes, dropped again below.
    std::string hex(box.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), out, box.size());
    hex.pop_back();
    return hex;
}

std::optional<std::string> unseal(const std::filesystem::path& data_dir, std::string_view label,
                                  std::string_view sealed) {
    std::string box(sealed.size() / 2, '\0');
    std::size_t length = 0;
    // Stray characters and an odd digit count fail here. The minimum length keeps the subtractions
    // below from wrapping around.
    if (sodium_hex2bin(reinterpret_cast<unsigned char*>(box.data()), box.size(), sealed.data(), sealed.size(), nullptr,
                       &length, nullptr) != 0 ||
        length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    auto key = key_for(data_dir, label);
    const auto* in = reinterpret_cast<const unsigned char*>(box.data());
    std::string plain(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                              in + crypto_secretbox_NONCEBYTES, length - crypto_secretbox_NONCEBYTES,
                                              in, key.data());
    sodium_memzero(key.data(), key.size());
    if (rc != 0) {
        sodium_memzero(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

}  // namespace talvora::session
