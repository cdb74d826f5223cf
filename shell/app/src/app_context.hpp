// The application context that talvora-pos builds before it creates anything:
// the fixed application identity, the settings of its one window, the
// embedded asset table and the default window icon.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "talvora/assets/table.hpp"

namespace talvora::shell {

struct AppIdentity {
    std::string_view product_name;
    std::string_view version;
    std::string_view bundle_id;
    std::string_view package_name;
    std::string_view description;
};

inline constexpr AppIdentity kIdentity{
    "Talvora POS", "0.1.0", "com.talvora.pos", "talvora-desktop", "Talvora POS desktop app"};

// Settings of the main window; sizes are logical pixels of the inner area.
// Everything not listed keeps the toolkit's default: no position given (the
// window system places it), not maximized or full screen, decorated, visible,
// focused, frame theme following the system.
struct WindowSettings {
    std::string_view label;
    std::string_view start_page;
    std::string_view title;
    int width;
    int height;
    int min_width;
    int min_height;
    bool resizable;
};

inline constexpr WindowSettings kMainWindow{
    "main", "index.html", "Talvora POS", 1280, 800, 1024, 700, true};

struct WindowIcon {
    int width;
    int height;
    std::span<const std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

struct AppContext {
    const AppIdentity& identity;
    const WindowSettings& window;
    const assets::AssetTable& assets;
    WindowIcon icon;
};

class ContextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The context over `table`. Throws ContextError when the table is not a
// consistent generated table (an entry its own hash cannot find, a key that
// is not an absolute path, contents missing).
AppContext build_app_context(const assets::AssetTable& table);

}  // namespace talvora::shell
