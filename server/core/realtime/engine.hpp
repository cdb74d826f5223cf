// The document operations behind the socket: get, one-shot queries, create,
// set (replace or merge), update by field paths, delete, and live queries,
// each checked against the access table. A write reads the document,
// applies the operation (sentinels included) and stores it only if nobody
// wrote in between, else starts again from the new state; so concurrent
// array unions and removals never lose each other's entries.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/realtime/document.hpp"
#include "core/realtime/hub.hpp"
#include "core/realtime/principal.hpp"
#include "core/realtime/query.hpp"
#include "core/realtime/rules.hpp"
#include "core/realtime/store.hpp"
#include "core/realtime/values.hpp"

namespace talvora::realtime {

class Engine {
public:
    Engine(Store& store, Hub& hub);

    // Errors: Forbidden (the rules refuse), BadRequest (malformed path or
    // data), NotFound (update of a missing document), Conflict (a document
    // that keeps changing under the write).
    std::optional<Doc> get(const Principal& who, const Path& doc);
    std::vector<Doc> query(const Principal& who, const Path& collection, const Query& query);
    Doc create(const Principal& who, const Path& collection, const Json& data);
    Doc set(const Principal& who, const Path& doc, const Json& data, bool merge);
    Doc update(const Principal& who, const Path& doc, const Json& data);
    void remove(const Principal& who, const Path& doc);

    // Starts a live query on a collection or a document (see Hub::subscribe).
    void subscribe(const Principal& who, const std::shared_ptr<Client>& client, std::int64_t id, const Path& path,
                   const Query& query);
    void unsubscribe(const Client* client, const Path& path, std::int64_t id);

private:
    struct Target {
        const Rule* rule;
        std::optional<Doc> parent;
    };
    Target target(const Path& path);
    std::function<bool(const Doc&)> reader(const Principal& who, const Target& t) const;
    // A listing of a sub-collection needs read access to it as a whole.
    void check_collection(const Principal& who, const Target& t, const Path& collection) const;
    Doc write(const Principal& who, const Path& doc, const Json& data, WriteMode mode, bool must_exist,
              bool must_not_exist);

    Store& store_;
    Hub& hub_;
    std::unique_ptr<Directory> directory_;
};

}  // namespace talvora::realtime
