// Web mode: any path outside the API is answered from the embedded asset
// table, so a browser gets the same interface as the desktop window.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/api/api.hpp"
#include "talvora/assets/table.hpp"

namespace talvora::http {

class WebAssets {
public:
    explicit WebAssets(const assets::AssetTable& table);

    // The asset for a GET or HEAD of `request` (the start page for interface
    // routes). Scripts and styles under /assets/ are cached for good (their
    // names carry a content hash), everything else is revalidated. A client
    // that accepts brotli gets the stored bytes as they are. Pages carry
    // the content security policy below and may not be framed.
    Response serve(const Request& request) const;

    // The policy of the pages: scripts only from this origin, each script
    // of the table by its recorded digest, the start page's inline scripts
    // by theirs, and the printed documents' "window.print()" buttons;
    // styles and connections from this origin, images from anywhere; no
    // framing.
    const std::string& content_security_policy() const noexcept { return policy_; }

private:
    struct Entry {
        std::string key;
        std::string mime;
        std::string plain;
    };
    std::shared_ptr<const Entry> resolve(const std::string& raw_path) const;

    const assets::AssetTable& table_;
    std::string policy_;
    mutable std::mutex mutex_;
    mutable std::unordered_map<std::string, std::shared_ptr<const Entry>> by_key_;
    mutable std::unordered_map<std::string, std::shared_ptr<const Entry>> by_path_;  // bounded
};

// The digests, in content security policy source form ("'sha256-...'"), of
// the inline scripts of `html` (script elements without a src attribute;
// data blocks such as "application/ld+json" are not scripts and are left out).
std::vector<std::string> inline_script_digests(std::string_view html);

// True when an Accept-Encoding value accepts brotli.
bool accepts_brotli(std::string_view accept_encoding);

}  // namespace talvora::http
