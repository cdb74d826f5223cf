// The linked spreadsheet account of a business (tokens sealed in
// sheet_accounts, refreshed on expiry) and the sync of sheet links: a link's
// tabs are read through the connector, each data row becomes an object of
// the mapped fields, rows written by an earlier sync (sheet_sync_rows, by
// the target's identity of the row or a digest of its cells) are left out,
// and the rest go to the module's target in one transaction that also
// records their keys and the link's last sync. A scheduled job syncs every
// link whose last sync is older than the configured interval.
#include "catalog/imports/sheet_sync.hpp"

#include <ctime>
#include <map>
#include <mutex>
#include <set>

#include <sodium.h>
#include <spdlog/spdlog.h>

#include "catalog/imports/handlers.hpp"
#include "catalog/imports/imports.hpp"
#include "core/api/errors.hpp"
#include "core/app/scheduler.hpp"
#include "core/data/audit.hpp"
#include "core/data/row_lock.hpp"
#include "core/data/timestamp.hpp"
#include "core/session/sealed.hpp"

namespace talvora::catalog::imports {

namespace {

// With this margin a token that expires at 1000 is renewed from 940 on, so one that is about to
// lapse is not handed to a call that would outlive it.
constexpr std::int64_t kRefreshMargin = 60;  // seconds before expiry a token is renewed
constexpr const char* kNotLinked = "No Google account is connected: connect the Google account first";
constexpr const char* kLinkDropped = "Google has ended the account link: connect the Google account again";

std::int64_t now_seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Guards the table below. It is held only while the table is looked up or changed, not while a
// target's own functions run.
std::mutex targets_mutex;
// The table is built on the first call, so it exists whenever a target is registered. This
// function takes no lock itself: callers must hold targets_mutex for as long as they use the
// reference.
std::map<std::string, SheetTarget>& targets() {
    static std::map<std::string, SheetTarget> table;
    return table;
}

// Returns a copy rather than a pointer into the table. The target's functions can then run without
// the lock, and a registration made meanwhile does not change a sync that is already under way.
std::optional<SheetTarget> target_of(const std::string& module) {
    std::lock_guard lock(targets_mutex);
    auto it = targets().find(module);
    if (it == targets().end()) return std::nullopt;
    return it->second;
}

// Goes byte by byte. The cast to unsigned char is needed because tolower is undefined for negative
// values, which plain char can hold for bytes above 127.
std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Declared ahead of its definition because the write function of products_target calls it.
std::string digest(const std::string& text);

// Products come from the file import's path; a row is the same row across
// syncs by its SKU when it has one.
SheetTarget products_target() {
    SheetTarget t;
    // Each row comes with "key" (its position in `rows`), "row" (its number in the sheet) and
    // "tab". The file import knows none of these, so rows are renumbered for it and its answers
    // are translated back through `where`. It runs in the caller's session, so the products and
    // the sync's row keys are committed or rolled back together.
    t.write = [](data::Session& s, const AuthContext& ctx, const SheetLink& link, const Json& rows) {
        Json numbered = Json::array();
        std::map<std::int64_t, std::pair<std::int64_t, std::string>> where;  // import row number -> key, tab
        std::int64_t n = 0;
        for (const auto& row : rows) {
            Json r = row;
            // Import numbers start at 2, as if below a header line: the first row makes n 1 and
            // gets 2, the second gets 3. The same n + 1 is the index into `where`, so both lines
            // must change together.
            r["row"] = ++n + 1;  // numbers the import reports back, mapped to the sheet below
            where[n + 1] = {row["key"].get<std::int64_t>(), row.value("tab", "")};
            // The key and tab must be stored in `where` before they are erased here. They are the
            // sync's own fields and are not passed on as product data.
            r.erase("key");
            r.erase("tab");
            // A row without a SKU gets one from its cells (the sheet's tip promises it).
            if (!r.contains("sku") || !r["sku"].is_string() || r["sku"].get<std::string>().find_first_not_of(" \t") == std::string::npos) {
                std::string code = digest(row.value("tab", "") + "\x1f" + r.dump()).substr(0, 10);
                for (auto& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                r["sku"] = "GS-" + code;
            }
            numbered.push_back(std::move(r));
        }
        // The label falls back to a fixed name when the link has no spreadsheet name, so a sheet
        // called Stock gives "Stock (Google Sheet)".
        const std::string label = (link.spreadsheet_name.empty() ? std::string("Google Sheet") : link.spreadsheet_name) +
                                  " (Google Sheet)";
        ProductImport result = import_product_rows(s, ctx, numbered, label);
        SheetWrite out;
        out.batch = result.batch;
        // The import reports its own numbers, and the sync wants keys back: a reported 2 becomes
        // key 0. A number that was never handed out makes at() throw, which ends the transaction
        // without writing anything.
        for (auto row : result.imported_rows) out.written.push_back(where.at(row).first);
        for (const auto& e : result.errors) {
            // The key doubles as an index into `rows`, because sync_link numbers the rows by their
            // position in that array. It leads back to the row number in the sheet, which is the
            // one users can look up.
            const auto& key = where.at(e.row).first;
            out.errors.push_back({{"row", rows[static_cast<std::size_t>(key)]["row"]},
                                  {"tab", where.at(e.row).second},
                                  {"message", e.message}});
        }
        return out;
    };
    // The SKU is trimmed and lowercased, so " Ab-1 " and "ab-1" both give "sku:ab-1" and count as
    // one row. An empty result tells sync_link to fall back to a digest of the cells.
    t.identity = [](const Json& row) -> std::string {
        auto it = row.find("sku");
        if (it == row.end() || !it->is_string()) return {};
        std::string sku = it->get<std::string>();
        const auto first = sku.find_first_not_of(" \t");
        if (first == std::string::npos) return {};
        // The length is last minus first plus one: in " Ab-1 " the first kept character is at 1
        // and the last at 4, which leaves four characters.
        return "sku:" + lower(sku.substr(first, sku.find_last_not_of(" \t") - first + 1));
    };
    return t;
}

// A 16-byte unkeyed BLAKE2b hash, written as 32 hex digits. Row keys in sheet_sync_rows are built
// from it, so a change to its length or method would make rows synced earlier under a digest key
// look new.
std::string digest(const std::string& text) {
    unsigned char out[16];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr, 0);
    // Two digits for each byte and one more for the terminating zero that sodium_bin2hex writes.
    char hex[sizeof out * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, out, sizeof out);
    return hex;
}

// The tokens are held here unsealed, for the length of one call. expires_at is in seconds since
// the epoch, as it is compared with now_seconds().
struct Account {
    std::string access, refresh;
    std::int64_t expires_at = 0;
};

// Both tokens must unseal for an account to be returned. A missing row and an unreadable one give
// the same empty result, which with_sheet_access answers with kNotLinked. The row itself is left
// in place.
std::optional<Account> load_account(app::Services& services, std::int64_t business) {
    auto row = services.db.query_row(
        "SELECT access_token, refresh_token, expires_at FROM sheet_accounts WHERE business_id = ?", {business});
    if (!row) return std::nullopt;
    auto access = session::unseal(services, kAccessLabel, row->get<std::string>("access_token"));
    auto refresh = session::unseal(services, kRefreshLabel, row->get<std::string>("refresh_token"));
    // Sealed under another data folder's key: as good as no link.
    if (!access || !refresh) return std::nullopt;
    return Account{*access, *refresh, row->get<std::int64_t>("expires_at")};
}

void drop_account(app::Services& services, std::int64_t business) {
    services.db.execute("DELETE FROM sheet_accounts WHERE business_id = ?", {business});
}

// A new access token from the refresh token, stored before use.
std::string renew(app::Services& services, SheetConnector& connector, std::int64_t business, const Account& account) {
    // An account stored without a refresh token works until its access token runs out. Nothing can
    // renew it then, so it is removed and the user is told to connect again.
    if (account.refresh.empty()) {
        drop_account(services, business);
        throw Conflict(kLinkDropped);
    }
    SheetTokens fresh;
    try {
        fresh = connector.refresh(account.refresh);
    } catch (const SheetGrantRefused&) {
        // The account is dropped only when the grant itself is refused. Other faults of the
        // connector pass through to the caller and leave the stored tokens alone, so a later call
        // can try again.
        drop_account(services, business);
        throw Conflict(kLinkDropped);
    }
    std::string sql = "UPDATE sheet_accounts SET access_token = ?, expires_at = ?, updated_at = ?";
    std::vector<data::Value> params{session::seal(services, kAccessLabel, fresh.access_token), fresh.expires_at,
                                    data::now_timestamp()};
    // The refresh token is replaced only when the answer brings a new one; otherwise the stored
    // one stays in use. The statement and its parameters grow side by side, so each added
    // placeholder needs its value added at the same point.
    if (!fresh.refresh_token.empty()) {
        sql += ", refresh_token = ?";
        params.emplace_back(session::seal(services, kRefreshLabel, fresh.refresh_token));
    }
    sql += " WHERE business_id = ?";
    // The business comes last because the WHERE clause is appended last.
    params.emplace_back(business);
    services.db.execute(sql, params);
    return fresh.access_token;
}

SheetGrid read_tab(SheetConnector& connector, const std::string& access, const std::string& spreadsheet,
                   const std::string& tab) {
    // One row more than the import limit is asked for, because the first row of a tab holds the
    // headers and is not imported.
    return connector.values(access, spreadsheet, tab, kMaxImportRows + 1);
}

// The mapped cells of a data row; none when every mapped cell is blank.
std::optional<Json> row_object(const std::vector<std::string>& cells, const Json& mapping) {
    auto cell = [&](const Json& letter) -> std::string {
        if (!letter.is_string() || letter.get<std::string>().size() != 1) return {};
        // The letter A reads index 0 and C reads index 2. A row of two cells has nothing at index
        // 2, so C gives an empty string there. A character below A wraps round to a huge index and
        // reads as blank too.
        const std::size_t at = static_cast<std::size_t>(letter.get<std::string>()[0] - 'A');
        return at < cells.size() ? cells[at] : std::string();
    };
    Json out = Json::object();
    bool any = false;
    for (const auto& [field, letter] : mapping.items()) {
        // The nested fields are read with the same letters as the plain ones. Their empty cells
        // are left out of the object, while "extra" itself is set even when nothing is in it.
        if (field == "extra" && letter.is_object()) {
            Json extra = Json::object();
            for (const auto& [key, l] : letter.items()) {
                std::string text = cell(l);
                if (!text.empty()) {
                    extra[key] = text;
                    any = true;
                }
            }
            out["extra"] = extra;
            continue;
        }
        std::string text = cell(letter);
        // A cell of spaces or line breaks alone does not make the row count as filled.
        if (text.find_first_not_of(" \t\r\n") != std::string::npos) any = true;
        // A mapped plain field is set even when its cell is blank, so all rows of one mapping
        // carry the same plain keys. This text goes into the row's digest later.
        out[field] = std::move(text);
    }
    if (!any) return std::nullopt;
    return out;
}

}  // namespace

// Registering a module a second time replaces its target.
void add_sheet_target(std::string module, SheetTarget target) {
    std::lock_guard lock(targets_mutex);
    targets()[std::move(module)] = std::move(target);
}

bool sheet_owner_exists(data::Session& s, const std::string& module, std::int64_t business, std::int64_t owner) {
    auto target = target_of(module);
    // The answer is false when the module has no target, and also when its target has no owner
    // check. The check runs in the caller's session, so it sees what the caller's transaction has
    // done so far.
    return target && target->owner_exists && target->owner_exists(s, business, owner);
}

void check_sheet_mapping(data::Session& s, const std::string& module, std::int64_t business, std::int64_t owner,
                         const Json& mapping) {
    auto target = target_of(module);
    // A module without a target or without a check accepts any mapping here. A throw from the
    // check ends the caller's transaction.
    if (target && target->check_mapping) target->check_mapping(s, business, owner, mapping);
}

// `call` can run twice, the second time with a renewed token, so it must start from nothing on
// each run and leave no trace of a first, broken one. The Conflict thrown by renew() is not caught
// below and reaches the caller as it is.
Json with_sheet_access(app::Services& services, std::int64_t business,
                       const std::function<Json(SheetConnector&, const std::string&)>& call) {
    auto connector = sheet_connector(services.config, services.public_base_url);
    // Missing settings are reported before a missing account, since without them no account could
    // be connected anyway.
    if (!connector) throw ApiError(503, not_configured_reason(services.config));
    auto account = load_account(services, business);
    if (!account) throw Conflict(kNotLinked);
    try {
        std::string access = account->access;
        // Renewing ahead of time spares a request that would be refused. The stored expiry may
        // still be wrong, so a refusal is handled below as well.
        if (account->expires_at - kRefreshMargin <= now_seconds()) access = renew(services, *connector, business, *account);
        try {
            return call(*connector, access);
        } catch (const SheetTokenExpired&) {
            access = renew(services, *connector, business, *account);
            try {
                // There is one retry only. A provider that refuses even a fresh token would
                // otherwise keep this in a loop of renewals.
                return call(*connector, access);
            } catch (const SheetTokenExpired&) {
                // Thrown inside the outer try, so the SheetFailure handler below turns it into the
                // 502 answer.
                throw SheetFailure("Google refused the account's access even after renewing it: connect the Google account again");
            }
        }
    } catch (const SheetFailure& e) {
        throw ApiError(502, e.what());
    } catch (const SheetGrantRefused& e) {
        throw ApiError(502, e.what());
    }
}

// Tokens are sealed before the transaction opens, so it holds only the lookup and the write. An
// existing row is updated in place and keeps its created_at, while connected_by moves to the user
// who linked the account now.
void store_sheet_account(app::Services& services, std::int64_t business, std::int64_t user, const SheetTokens& tokens,
                         const std::optional<std::string>& email) {
    const data::Value mail = email ? data::Value(email->substr(0, 320)) : data::Value(nullptr);
    const std::string access = session::seal(services, kAccessLabel, tokens.access_token);
    const std::string refresh = session::seal(services, kRefreshLabel, tokens.refresh_token);
    const std::string now = data::now_timestamp();
    services.db.transaction([&](data::Session& s) {
        const bool had = s.query_row("SELECT business_id FROM sheet_accounts WHERE business_id = ?", {business}).has_value();
        if (had)
            s.execute("UPDATE sheet_accounts SET email = ?, access_token = ?, refresh_token = ?, expires_at = ?, "
                      "connected_by = ?, updated_at = ? WHERE business_id = ?",
                      {mail, access, refresh, tokens.expires_at, user, now, business});
        else
            s.execute("INSERT INTO sheet_accounts (business_id, email, access_token, refresh_token, expires_at, "
                      "connected_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                      {business, mail, access, refresh, tokens.expires_at, user, now, now});
    });
}

SyncOutcome sync_link(app::Services& services, std::int64_t business, std::int64_t connection,
                      std::optional<std::int64_t> user) {
    // The business is part of the condition, so the id of another business's link is answered as
    // not found.
    auto link_row = services.db.query_row(
        "SELECT id, module, owner_id, spreadsheet_id, spreadsheet_name, sheet_name, sheet_names, column_mapping, "
        "branch_id, created_by FROM sheet_connections WHERE id = ? AND business_id = ?",
        {connection, business});
    if (!link_row) throw NotFound("Sheet connection not found");
    const std::string module = link_row->get<std::string>("module");
    const auto target = target_of(module);
    if (!target) throw ApiError(503, "Rows of " + module + " cannot be synced from a sheet on this service");

    // A link whose record has gone (a deleted project) goes with it.
    if (const std::int64_t owner = link_row->get<std::int64_t>("owner_id"); owner && target->owner_exists) {
        const bool exists =
            services.db.with_session([&](data::Session& s) { return target->owner_exists(s, business, owner); });
        if (!exists) {
            services.db.execute("DELETE FROM sheet_connections WHERE id = ? AND business_id = ?", {connection, business});
            throw NotFound("The record this sheet was linked to no longer exists");
        }
    }

    SheetLink link;
    link.id = connection;
    link.business_id = business;
    link.owner_id = link_row->get<std::int64_t>("owner_id");
    link.module = module;
    link.spreadsheet_name = link_row->get_opt<std::string>("spreadsheet_name").value_or("");
    const std::string spreadsheet = link_row->get<std::string>("spreadsheet_id");
    // With exceptions turned off, text that does not parse gives a discarded value, which is not
    // an object either. Both cases end as an empty mapping, under which no row is written.
    Json mapping = Json::parse(link_row->get<std::string>("column_mapping"), nullptr, false);
    if (!mapping.is_object()) mapping = Json::object();
    std::vector<std::string> tabs;
    Json names = Json::parse(link_row->get<std::string>("sheet_names"), nullptr, false);
    if (names.is_array())
        for (const auto& n : names)
            if (n.is_string()) tabs.push_back(n.get<std::string>());
    // A link without a list of tabs is read from its single sheet name.
    if (tabs.empty()) tabs.push_back(link_row->get<std::string>("sheet_name"));

    // The sheets first, outside any transaction.
    std::vector<std::pair<std::string, SheetGrid>> grids;
    try {
        with_sheet_access(services, business, [&](SheetConnector& c, const std::string& access) {
            // The function may be run again after a token renewal. Without this, tabs read before
            // the refusal would be in the list twice.
            grids.clear();
            for (const auto& tab : tabs) grids.emplace_back(tab, read_tab(c, access, spreadsheet, tab));
            // The grids leave through the captured vector; with_sheet_access just needs some Json
            // to return.
            return Json();
        });
    } catch (const ApiError& e) {
        // Written on its own, outside any transaction, so that the message stays on the link
        // although the exception goes on to the caller. last_sync_at is not touched, as nothing
        // was synced.
        services.db.execute("UPDATE sheet_connections SET last_sync_error = ? WHERE id = ? AND business_id = ?",
                            {std::string(e.what()), connection, business});
        throw;
    }

    // Row objects and the keys they are known by.
    Json rows = Json::array();
    // Runs parallel to `rows`: keys[i] is the key of rows[i]. Both must grow together.
    std::vector<std::string> keys;
    std::size_t total = 0;
    for (const auto& [tab, grid] : grids) {
        for (std::size_t r = 1; r < grid.size(); ++r) {  // row 1 holds the headers
            auto object = row_object(grid[r], mapping);
            if (!object) continue;
            // Counts the filled rows of all tabs together; blank ones are skipped before this. It
            // throws before the transaction opens, so an oversized sheet writes nothing.
            if (++total > kMaxImportRows)
                throw BadRequest("sheet", "The sheet has more than " + std::to_string(kMaxImportRows) +
                                              " rows: split it across tabs or spreadsheets");
            std::string key = target->identity ? target->identity(*object) : std::string();
            // The digest is taken before "row" and "tab" are added to the object. A row that moves
            // within its tab therefore keeps its key, while one with an edited cell gets a new key
            // and counts as a new row.
            if (key.empty()) key = "row:" + digest(tab + "\x1f" + object->dump());
            (*object)["row"] = static_cast<std::int64_t>(r + 1);
            (*object)["tab"] = tab;
            rows.push_back(std::move(*object));
            keys.push_back(std::move(key));
        }
    }

    AuthContext ctx;
    ctx.business_id = business;
    // Rows are written in the name of the acting user, else of the link's creator, else of user 0.
    ctx.user_id = user.value_or(link_row->get_opt<std::int64_t>("created_by").value_or(0));
    // The role is set here and not looked up, so callers must check permissions before they call
    // sync_link, as sync_connection does with require_manager.
    ctx.role = "admin";
    ctx.branch_id = link_row->get_opt<std::int64_t>("branch_id").value_or(0);
    // A link saved without a branch writes to the main branch of the business. If there is none,
    // the branch stays 0.
    if (!ctx.branch_id)
        if (auto main = services.db.query_row("SELECT id FROM branches WHERE business_id = ? AND is_main = 1", {business}))
            ctx.branch_id = main->get<std::int64_t>("id");

    return services.db.transaction([&](data::Session& s) {
        // The link is looked up again because it may have been removed while the sheets were being
        // read. The lock makes a second sync of the same link wait here until the first has
        // committed.
        if (!data::lock_record(s, "sheet_connections", connection, business) ||
            !s.query_row("SELECT id FROM sheet_connections WHERE id = ? AND business_id = ?", {connection, business}))
            throw NotFound("Sheet connection not found");
        std::set<std::string> known;
        // Must be read after the lock is taken. Read earlier, it could miss keys that another sync
        // was about to commit, and those rows would be written twice.
        for (const auto& row : s.query("SELECT row_key FROM sheet_sync_rows WHERE connection_id = ?", {connection}))
            known.insert(row.get<std::string>("row_key"));
        Json fresh = Json::array();
        std::vector<const std::string*> fresh_keys;
        std::set<std::string> seen;  // the same row twice in one sheet is written once
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // With keys a, b, a, c and b already known, the first a and c go on, with keys 0 and
            // 1. The second a is dropped because insert() reports it as present.
            if (known.count(keys[i]) || !seen.insert(keys[i]).second) continue;
            Json r = rows[i];
            // The key is the row's position in `fresh`, taken before the push. The target returns
            // it for each row it wrote, and it indexes both `fresh` and `fresh_keys`.
            r["key"] = static_cast<std::int64_t>(fresh_keys.size());
            fresh.push_back(std::move(r));
            // Points into `keys`, which must not grow from here on, or the pointers would dangle.
            fresh_keys.push_back(&keys[i]);
        }
        SyncOutcome out;
        if (!fresh.empty()) {
            SheetWrite written = target->write(s, ctx, link, fresh);
            // Only rows the target reports as written are remembered. A row it rejected has no key
            // stored, so the next sync offers it again, for example after the cell has been
            // corrected.
            for (const std::int64_t k : written.written)
                s.execute("INSERT INTO sheet_sync_rows (connection_id, row_key, import_batch_id) VALUES (?, ?, ?)",
                          {connection, *fresh_keys.at(static_cast<std::size_t>(k)),
                           written.batch ? data::Value(*written.batch) : data::Value(nullptr)});
            out.count = static_cast<std::int64_t>(written.written.size());
            out.errors = written.errors;
        }
        out.synced_at = data::now_timestamp();
        // Two rejected rows read "2 rows skipped: " and then the first message. A sync without
        // errors stores null, which clears what an earlier one left.
        const data::Value error = out.errors.empty()
                                      ? data::Value(nullptr)
                                      : data::Value(std::to_string(out.errors.size()) + " row" +
                                                    (out.errors.size() == 1 ? "" : "s") + " skipped: " +
                                                    out.errors[0].value("message", std::string()));
        // A sync from "Sync now" counts as this interval's run too.
        s.execute("UPDATE sheet_connections SET last_sync_at = ?, last_attempt_at = ?, last_sync_error = ?, "
                  "last_sync_count = ? WHERE id = ? AND business_id = ?",
                  {out.synced_at, out.synced_at, error, out.count, connection, business});
        return out;
    });
}

void register_products_target() {
    static std::once_flag once;
    // Later calls do nothing, so the target is registered once however often start-up code asks
    // for it.
    std::call_once(once, [] { add_sheet_target("products", products_target()); });
}

// The job wakes every minute, but each link is run only once per configured interval:
// last_attempt_at decides, and it is moved forward before the sync starts.
void add_sheet_sync_job() {
    app::Job job;
    job.name = "sheet-sync";
    job.every = std::chrono::seconds(60);
    job.run = [](app::Services& services) {
        if (!not_configured_reason(services.config).empty()) return;
        // With an interval of 15 minutes, a run at 12:00 looks for links last attempted before
        // 11:45.
        const std::string due = data::format_timestamp(std::chrono::system_clock::now() -
                                                       std::chrono::minutes(services.config.sheets.sync_minutes));
        // The join leaves out links of businesses without a connected account, which could only
        // fail. A link that was never attempted is due at once.
        const auto links = services.db.query(
            "SELECT c.id, c.business_id FROM sheet_connections c JOIN sheet_accounts a ON a.business_id = c.business_id "
            "WHERE c.last_attempt_at IS NULL OR c.last_attempt_at < ? ORDER BY c.id",
            {due});
        for (const auto& link : links) {
            const std::int64_t id = link.get<std::int64_t>("id");
            // Claimed for this interval, so that another instance (or a failing
            // sheet) does not run it again before the next one.
            if (services.db.execute("UPDATE sheet_connections SET last_attempt_at = ? WHERE id = ? AND "
                                    "(last_attempt_at IS NULL OR last_attempt_at < ?)",
                                    {data::now_timestamp(), id, due}) != 1)
                continue;
            // The fault of one link is logged and the loop goes on to the next. As its attempt is
            // already stamped, the failed link waits for the next interval.
            try {
                // No acting user is passed, so the rows are written in the name of the link's
                // creator.
                sync_link(services, link.get<std::int64_t>("business_id"), id, std::nullopt);
            } catch (const std::exception& e) {
                spdlog::warn("sheet sync of link {}: {}", id, e.what());
            }
        }
    };
    app::add_job(std::move(job));
}

}  // namespace talvora::catalog::imports
