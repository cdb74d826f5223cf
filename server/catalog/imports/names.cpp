// Reference-data look-ups of imported rows: see names.hpp.
#include "catalog/imports/names.hpp"

#include <algorithm>
#include <cctype>

#include "catalog/reference/reference.hpp"
#include "core/api/errors.hpp"

namespace talvora::catalog::imports {

namespace {

// Turns the category, supplier and manufacturer names of imported rows into ids, asking the
// reference module once per distinct name. The three look-ups share one pattern: take or make a
// cache entry under the lower-cased name, and on a first meeting resolve it inside guarded(). An
// entry left empty means the name was refused, and that answer is cached too.
std::string key_of(const std::string& text) {
    std::string k = text;
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
    return k;
}

// f() on a savepoint: a refusal (bad input) undoes only what f wrote and gives none.
template <class F> auto guarded(data::Session& s, F&& f) -> std::optional<std::invoke_result_t<F&, data::Session&>> {
    try {
        return s.transaction(f);
    } catch (const BadRequest&) {
        // Only BadRequest becomes "none"; other exceptions pass through to the caller's
        // transaction.
        return std::nullopt;
    }
}

}  // namespace

std::optional<CategoryRef> NameResolver::category(const std::string& path) {
    // "Electronics > Phones" and "electronics > phones" share one entry, and the spelling met
    // first is the one that gets resolved.
    auto [it, fresh] = categories_.try_emplace(key_of(path));
    if (!fresh) return it->second;
    auto id = guarded(session_, [&](data::Session& s) {
        return reference::resolve_category_path(s, ctx_, path, true);
    });
    if (id && *id > 0) {
        // The name is read back because the stored leaf may be spelled differently from the path
        // in the sheet.
        auto row = session_.query_row("SELECT name FROM categories WHERE id = ? AND business_id = ?", {*id, ctx_.business_id});
        if (row) it->second = CategoryRef{*id, row->get<std::string>("name")};
    }
    return it->second;
}

std::optional<std::int64_t> NameResolver::supplier(const std::string& name) {
    auto [it, fresh] = suppliers_.try_emplace(key_of(name));
    // The entry starts empty and is filled only on success, so a refused name is not tried again
    // for later rows.
    if (fresh) {
        auto id = guarded(session_, [&](data::Session& s) { return reference::find_or_create_supplier(s, ctx_, name); });
        if (id && *id > 0) it->second = *id;
    }
    return it->second;
}

std::optional<std::int64_t> NameResolver::manufacturer(const std::string& name) {
    auto [it, fresh] = manufacturers_.try_emplace(key_of(name));
    if (fresh) {
        auto id = guarded(session_, [&](data::Session& s) { return reference::find_or_create_manufacturer(s, ctx_, name); });
        if (id && *id > 0) it->second = *id;
    }
    return it->second;
}

}  // namespace talvora::catalog::imports
