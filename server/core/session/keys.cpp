// Loading or creating the master secret and deriving the keys (see keys.hpp).
#include "core/session/keys.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include <sodium.h>

namespace talvora::session {

namespace {

// Supplies the service's two keys, both derived from one master secret, and caches them per data
// folder for the life of the process. On the first request for a folder, service_keys has
// make_keys take the master from the environment or, failing that, from the key file. The file is
// created when missing and then read back, so processes sharing a folder end up with the same
// secret.
constexpr const char* kKeyFile = "identity.key";

// A hash of the label keyed with the master, so each label gives its own key. Changing a label
// changes the key and voids what was made with the old one.
Key derive(const Key& master, std::string_view label) {
    Key out;
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(label.data()), label.size(),
                       master.data(), master.size());
    return out;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 64 hex digits into a key; false when the text is not that.
bool parse_hex_key(std::string text, Key& out) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    std::size_t length = 0;
    if (text.size() != out.size() * 2) return false;
    // With no end pointer given, sodium_hex2bin fails at the first character that is not a hex
    // digit.
    return sodium_hex2bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr) == 0 &&
           length == out.size();
}

// Writes a new random secret unless another process got there first (the
// file appears whole through link(), which fails when it exists), then reads
// whichever secret is in the file.
Key file_secret(const std::filesystem::path& data_dir) {
    std::filesystem::create_directories(data_dir);
    const auto path = data_dir / kKeyFile;
    // Only a shortcut: two processes may both get past it, and link() below settles which secret
    // stays.
    if (!std::filesystem::exists(path)) {
        Key fresh;
        randombytes_buf(fresh.data(), fresh.size());
        char hex[sizeof(Key) * 2 + 1];
        sodium_bin2hex(hex, sizeof hex, fresh.data(), fresh.size());
        sodium_memzero(fresh.data(), fresh.size());

        // The random suffix gives each process its own temporary file, in the same folder because
        // link() cannot cross file systems.
        unsigned char suffix[8];
        randombytes_buf(suffix, sizeof suffix);
        char suffix_hex[sizeof suffix * 2 + 1];
        sodium_bin2hex(suffix_hex, sizeof suffix_hex, suffix, sizeof suffix);
        const auto temp = data_dir / ("." + std::string(kKeyFile) + "." + suffix_hex);

        // O_EXCL refuses a file that already exists, and 0600 limits access to the owner.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) throw std::runtime_error("cannot create " + temp.string() + ": " + std::strerror(errno));
        std::string line = std::string(hex) + "\n";
        sodium_memzero(hex, sizeof hex);
        // A short write counts as failure. The fsync comes before link(), so the final name is not
        // given to data still waiting to be written.
        const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
        sodium_memzero(line.data(), line.size());
        ::close(fd);
        if (!written) {
            ::unlink(temp.c_str());
            throw std::runtime_error("cannot write " + temp.string());
        }
        const int linked = ::link(temp.c_str(), path.c_str());
        // Saved at once because unlink may overwrite errno.
        const int link_errno = errno;
        ::unlink(temp.c_str());
        // EEXIST means another process was first; its secret is the one read below.
        if (linked != 0 && link_errno != EEXIST)
            throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(link_errno));
    }
    std::string text = read_file(path);
    Key secret;
    const bool parsed = parse_hex_key(text, secret);
    // Wiped before the result is tested, so the failing path clears it too.
    sodium_memzero(text.data(), text.size());
    if (!parsed) throw std::runtime_error(path.string() + " does not hold a key (64 hex digits)");
    return secret;
}

Keys make_keys(const std::filesystem::path& data_dir) {
    // Must precede the random and hash calls. A positive result means already initialised, so only
    // a negative one is an error.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    Key master;
    const char* setting = std::getenv("TALVORA_IDENTITY_SECRET");
    // An empty variable counts as unset. A set one wins, and the key file is then neither read nor
    // created.
    if (setting && *setting) {
        // Hashing brings a setting of any length to the size of a key.
        crypto_generichash(master.data(), master.size(), reinterpret_cast<const unsigned char*>(setting),
                           std::strlen(setting), nullptr, 0);
    } else {
        master = file_secret(data_dir);
    }
    Keys keys{derive(master, "talvora identity tokens"), derive(master, "talvora one-time codes")};
    sodium_memzero(master.data(), master.size());
    return keys;
}

}  // namespace

const Keys& service_keys(const std::filesystem::path& data_dir) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Keys>> loaded;
    std::lock_guard lock(mutex);
    // "data" and "./data" give the same entry, so one folder is not loaded twice under two
    // spellings.
    const std::string folder = std::filesystem::absolute(data_dir).lexically_normal().string();
    auto& slot = loaded[folder];
    // If make_keys throws, the slot stays empty and the next call tries again. Once filled it is
    // kept, so a later change of the secret takes effect only after a restart.
    if (!slot) slot = std::make_unique<Keys>(make_keys(data_dir));
    // The reference stays valid after the lock is released, because entries are not removed or
    // replaced.
    return *slot;
}

}  // namespace talvora::session
