// The category tree of a business: the flat list (the interface builds the
// tree), adding, renaming and moving categories, and deleting one (its
// children become roots). Also the path look-ups other modules use. A move
// is refused when the new parent is the category itself or lies below it;
// sibling names are distinct ignoring case.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalog/reference/common.hpp"
#include "catalog/reference/handlers.hpp"
#include "catalog/reference/reference.hpp"
#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/audit.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::catalog::reference {

namespace {

// Keeps each business's category tree consistent. The writing handlers run their checks, the write
// and the audit entry in one transaction on one session, so a thrown error leaves nothing half
// done. In memory a parent id of 0 stands for a root while the table holds NULL, and the code
// converts between the two at every read and write. The rules on parents and sibling names live in
// helpers that must run before a write, since the insert and update statements do not check them.
// The path look-ups reuse those helpers on the caller's session and open no transaction
// themselves.
constexpr std::size_t kNameMax = 150;
constexpr std::size_t kDescriptionMax = 1000;
constexpr const char* kNotFound = "Category not found";
constexpr const char* kNameTaken = "A category with this name already exists at this level";

// The list query selects these and category_json reads them by name, so this list and kSelect must
// both carry every column that function uses.
const std::vector<std::string> kColumns = {"id", "parent_id", "name", "description", "created_at", "updated_at"};
constexpr std::string_view kSelect =
    "SELECT id, parent_id, name, description, created_at, updated_at FROM categories WHERE id = ? AND business_id = ?";
constexpr std::string_view kInsert =
    "INSERT INTO categories (business_id, parent_id, name, description, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?)";
// Writes all the editable fields at once, so the caller must pass the complete merged record, not
// just the fields that changed.
constexpr std::string_view kUpdate =
    "UPDATE categories SET name = ?, description = ?, parent_id = ?, updated_at = ? WHERE id = ? AND business_id = ?";
constexpr std::string_view kUnparent =
    "UPDATE categories SET parent_id = NULL, updated_at = ? WHERE parent_id = ? AND business_id = ?";
constexpr std::string_view kDelete = "DELETE FROM categories WHERE id = ? AND business_id = ?";
constexpr std::string_view kParents = "SELECT id, parent_id FROM categories WHERE business_id = ?";
// Roots need their own statement because in SQL a comparison with NULL matches no row. The
// ordering makes the lowest id win should several names match.
constexpr std::string_view kSiblingRoot =
    "SELECT id FROM categories WHERE business_id = ? AND parent_id IS NULL AND lower(name) = lower(?) "
    "ORDER BY id LIMIT 1";
constexpr std::string_view kSiblingUnder =
    "SELECT id FROM categories WHERE business_id = ? AND parent_id = ? AND lower(name) = lower(?) "
    "ORDER BY id LIMIT 1";
// The two "Other" statements leave out the row being edited. Their result only tells whether a
// clash exists, so they need no ordering.
constexpr std::string_view kSiblingRootOther =
    "SELECT id FROM categories WHERE business_id = ? AND parent_id IS NULL AND lower(name) = lower(?) AND id <> ? "
    "LIMIT 1";
constexpr std::string_view kSiblingUnderOther =
    "SELECT id FROM categories WHERE business_id = ? AND parent_id = ? AND lower(name) = lower(?) AND id <> ? "
    "LIMIT 1";

// Shared by responses and audit entries, so a field added here shows up in both.
Json category_json(const data::Row& row) {
    return Json{{"id", detail::id_json(row.get<std::int64_t>("id"))},
                {"name", row.get<std::string>("name")},
                {"description", detail::text_or_null(row, "description")},
                {"parentId", detail::id_or_null(row, "parent_id")},
                {"createdAt", row.get<std::string>("created_at")},
                {"updatedAt", row.get<std::string>("updated_at")}};
}

// Filtering by business as well as id makes another business's category look the same as one that
// does not exist.
std::optional<data::Row> find(data::Session& s, std::int64_t id, std::int64_t business_id) {
    return s.query_row(kSelect, {id, business_id});
}

// The id of the child of `parent` (0: a root) called `name`, ignoring case.
std::optional<std::int64_t> sibling(data::Session& s, std::int64_t business_id, std::int64_t parent,
                                    const std::string& name, std::int64_t except = 0) {
    // Two choices pick one of four statements: root or not, and with or without an excluded row.
    // An `except` of 0 means nothing is excluded.
    std::optional<data::Row> row;
    if (except == 0)
        row = parent == 0 ? s.query_row(kSiblingRoot, {business_id, name})
                          : s.query_row(kSiblingUnder, {business_id, parent, name});
    else
        row = parent == 0 ? s.query_row(kSiblingRootOther, {business_id, name, except})
                          : s.query_row(kSiblingUnderOther, {business_id, parent, name, except});
    if (!row) return std::nullopt;
    return row->get<std::int64_t>("id");
}

// Loads the whole tree of the business as id to parent id, with 0 for roots, so that within can
// climb it without a query for each level.
std::map<std::int64_t, std::int64_t> parent_map(data::Session& s, std::int64_t business_id) {
    std::map<std::int64_t, std::int64_t> parents;
    for (const auto& row : s.query(kParents, {business_id}))
        parents[row.get<std::int64_t>("id")] = row.get_opt<std::int64_t>("parent_id").value_or(0);
    return parents;
}

// True when `node` is `ancestor` or lies below it.
bool within(const std::map<std::int64_t, std::int64_t>& parents, std::int64_t node, std::int64_t ancestor) {
    // Remembers the visited ids so that a loop in the stored data ends the climb instead of
    // running forever.
    std::set<std::int64_t> seen;
    // Climbs from `node` towards the root. With 2 under 1 and 3 under 2, within(parents, 3, 1)
    // visits 3, 2 and 1 and returns true, while within(parents, 1, 3) visits 1, reaches 0 and
    // returns false.
    while (node != 0 && seen.insert(node).second) {
        if (node == ancestor) return true;
        auto it = parents.find(node);
        node = it == parents.end() ? 0 : it->second;
    }
    return false;
}

struct Fields {
    std::string name;
    std::optional<std::string> description;
    std::int64_t parent = 0;  // 0: a root
};

// A category body: `name` required, `description` and `parentId` optional.
// On an update (`row` the stored category) a field left out keeps its
// value; null or "" clears the description or makes the category a root.
Fields read_fields(const Json& body, const data::Row* row = nullptr) {
    Fields f;
    // On an update the name may be left out, but once the key is present it has to pass the same
    // check as on create, so a name cannot be cleared.
    f.name = !row || body.contains("name") ? app::require_text(body, "name", {1, kNameMax}) : row->get<std::string>("name");
    // The outer optional tells whether the body carried the key, and the inner one holds the new
    // text or nothing. Testing the outer one first keeps "clear it" apart from "leave it alone".
    auto description = app::clearable_text(body, "description", kDescriptionMax);
    f.description = description ? *description : row ? row->get_opt<std::string>("description") : std::nullopt;
    // A parentId that is present but empty ends as 0, a root. Only a missing key on an update
    // falls back to the stored parent.
    f.parent = !row || body.contains("parentId") ? detail::optional_id(body, "parentId").value_or(0)
                                                 : row->get_opt<std::int64_t>("parent_id").value_or(0);
    return f;
}

// A parent of 0 passes without a query. Other ids must exist in the same business, which stops a
// category from hanging under another business's tree.
void require_parent(data::Session& s, std::int64_t business_id, std::int64_t parent) {
    if (parent != 0 && !find(s, parent, business_id)) throw BadRequest("parentId", "Parent category not found");
}

// Expects the caller to have checked the parent and the sibling name already. Both create_category
// and resolve_category_path do so before calling it.
std::int64_t insert_category(data::Session& s, const AuthContext& ctx, std::int64_t parent, const std::string& name,
                             const std::optional<std::string>& description) {
    // Taken once so that created_at and updated_at are equal on a new row.
    const std::string now = data::now_timestamp();
    const std::int64_t id =
        s.insert(kInsert, {ctx.business_id, parent == 0 ? data::Value(nullptr) : data::Value(parent), name,
                           detail::value_of(description), now, now});
    // Reads the row back on the same session, so the audit entry shows what was stored. The old
    // state is an empty object because nothing existed before.
    data::record_audit(s, &ctx, "create", "category", id, Json::object(), category_json(*find(s, id, ctx.business_id)),
                       "Category added");
    return id;
}

// The levels of "A > B > C", trimmed, blank ones left out.
std::vector<std::string> split_path(std::string_view path) {
    std::vector<std::string> levels;
    std::size_t start = 0;
    // The comparison is <= so that an empty path, or one ending in ">", still gives a last, empty
    // level, which the blank test drops. For "A > B" the passes cover "A " and " B", then start
    // becomes 6, past the size of 5, and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find('>', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view level = path.substr(start, end - start);
        const auto first = level.find_first_not_of(" \t\r\n");
        if (first != std::string_view::npos) {
            const auto last = level.find_last_not_of(" \t\r\n");
            levels.emplace_back(level.substr(first, last - first + 1));
        }
        start = end + 1;
    }
    return levels;
}

}  // namespace

Response list_categories(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    detail::business_of(ctx);
    return services.db.with_session([&](data::Session& s) {
        auto query = data::Query::select("categories", kColumns).scope(ctx);
        query.search({"name", "description"}, request.query_param("search").value_or(""));
        // Names can repeat under different parents, so id breaks the tie and keeps the order
        // stable from page to page.
        query.order_by("name").order_by("id");
        return detail::list_response(request, s, query, category_json);
    });
}

Response create_category(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    detail::business_of(ctx);
    // Parsed before the transaction opens, so an invalid body is refused without touching the
    // database.
    const Fields f = read_fields(app::object_body(request));
    const Json record = services.db.transaction([&](data::Session& s) {
        require_parent(s, ctx.business_id, f.parent);
        // Runs after the parent check and in the same transaction as the insert.
        if (sibling(s, ctx.business_id, f.parent, f.name)) throw Conflict(kNameTaken);
        const std::int64_t id = insert_category(s, ctx, f.parent, f.name, f.description);
        return category_json(*find(s, id, ctx.business_id));
    });
    return app::ok(record, "Category added", 201);
}

Response update_category(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    detail::business_of(ctx);
    const std::int64_t id = request.id_param();
    const Json& body = app::object_body(request);
    const Json record = services.db.transaction([&](data::Session& s) {
        // The fields left out keep the stored values, so the row is locked
        // on PostgreSQL until the write.
        const auto row = s.query_row(std::string(kSelect) + (s.dialect() == data::Dialect::postgres ? " FOR UPDATE" : ""),
                                     {id, ctx.business_id});
        if (!row) throw NotFound(kNotFound);
        // Needs the stored row for the fields left out, so unlike on create the body is read
        // inside the transaction.
        const Fields f = read_fields(body, &*row);
        require_parent(s, ctx.business_id, f.parent);
        // A move to the root cannot form a loop, so the tree is loaded only for a real parent.
        // With 2 under 1 and 3 under 2, moving 1 under 3 is refused because the climb from 3
        // reaches 1.
        if (f.parent != 0 && within(parent_map(s, ctx.business_id), f.parent, id))
            throw BadRequest("parentId", "A category cannot be moved under itself or one of its sub-categories");
        // Passing the category's own id lets it keep its name or change only the case, such as
        // "phones" to "Phones", without clashing with itself.
        if (sibling(s, ctx.business_id, f.parent, f.name, id)) throw Conflict(kNameTaken);
        // Built from the row read before the write. It serves as the old side of the audit entry
        // and for the rename test below.
        const Json before = category_json(*row);
        s.execute(kUpdate, {f.name, detail::value_of(f.description),
                            f.parent == 0 ? data::Value(nullptr) : data::Value(f.parent), data::now_timestamp(), id,
                            ctx.business_id});
        // Products carry their category's name for lists and filters; keep it in step.
        if (before.value("name", "") != f.name)
            s.execute("UPDATE products SET category = ?, search_indexed_at = NULL WHERE business_id = ? AND category_id = ?",
                      {f.name, ctx.business_id, id});
        Json after = category_json(*find(s, id, ctx.business_id));
        data::record_audit(s, &ctx, "update", "category", id, before, after, "Category updated");
        return after;
    });
    return app::ok(record, "Category updated");
}

Response delete_category(Request& request, Services& services) {
    const AuthContext& ctx = *request.auth;
    detail::business_of(ctx);
    const std::int64_t id = request.id_param();
    services.db.transaction([&](data::Session& s) {
        const auto row = find(s, id, ctx.business_id);
        if (!row) throw NotFound(kNotFound);
        // Captured first, because the audit entry is written once the row is gone.
        const Json before = category_json(*row);
        // Children and products are detached before the delete, so neither still points at the
        // category when its row goes. Only direct children change; deeper levels keep their
        // parents and move along with them.
        s.execute(kUnparent, {data::now_timestamp(), id, ctx.business_id});
        detail::clear_product_refs(s, ctx.business_id, "category_id", id);
        s.execute(kDelete, {id, ctx.business_id});
        data::record_audit(s, &ctx, "delete", "category", id, before, Json::object(), "Category deleted");
    });
    return app::ok({{"id", detail::id_json(id)}}, "Category deleted");
}

std::int64_t resolve_category_path(data::Session& session, const AuthContext& ctx, std::string_view path,
                                   bool create_missing) {
    const std::int64_t business_id = detail::business_of(ctx);
    // Holds the id of the level matched last, starting at the root. For "Electronics > Phones", if
    // Electronics is found as 4, Phones is looked up under 4.
    std::int64_t parent = 0;
    for (const std::string& level : split_path(path)) {
        // Checked level by level as the walk goes on, so earlier levels may already have been
        // inserted when this throws; undoing them is up to the caller's transaction.
        if (level.size() > kNameMax)
            throw BadRequest("category", "A category name may have at most 150 characters");
        if (auto id = sibling(session, business_id, parent, level)) {
            parent = *id;
        } else if (create_missing) {
            // The new id becomes the parent for the next level, so a wholly absent path is built
            // from the top down.
            parent = insert_category(session, ctx, parent, level, std::nullopt);
        } else {
            return 0;
        }
    }
    return parent;
}

std::string category_path(data::Session& session, std::int64_t business_id, std::int64_t category_id) {
    std::vector<std::string> names;
    // Ends the climb if the stored parents form a loop, as in within.
    std::set<std::int64_t> seen;
    std::int64_t node = category_id;
    while (node != 0 && seen.insert(node).second) {
        const auto row = find(session, node, business_id);
        // Stops at an id that is not in this business. If that is the starting id, no name is
        // collected and the result is empty.
        if (!row) break;
        names.push_back(row->get<std::string>("name"));
        node = row->get_opt<std::int64_t>("parent_id").value_or(0);
    }
    std::string out;
    // The climb gathered names from leaf to root, so they are joined in reverse.
    for (auto it = names.rbegin(); it != names.rend(); ++it) out += (out.empty() ? "" : " > ") + *it;
    return out;
}

}  // namespace talvora::catalog::reference
