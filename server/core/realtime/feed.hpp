// Documents the service itself writes for live readers (a kitchen's "orders
// changed" mark, say): a module stores one in its own transaction with
// put_document() and, once committed, calls announce() so the live queries
// on this instance (and, through the relay, on the others) read it again.
// Only the rules table decides who reads such a collection; no client
// writes it. Domains link this light library, not the socket layer.
#pragma once

#include <cstdint>
#include <string>

#include "core/api/api.hpp"
#include "core/data/database.hpp"

namespace talvora::realtime {

class ChangeSink {
public:
    virtual ~ChangeSink() = default;
    // The document collection/id was written; thread-safe, must not block.
    virtual void changed(const std::string& collection, const std::string& id) = 0;
};

// Registers the process-wide sink (null removes it); it must outlive every
// request that announces.
void set_change_sink(ChangeSink* sink);

// Stores `data` as document collection/id of `business_id` (0: of no
// business, as platform support's documents are), creating it or
// replacing its data and raising its version, in the caller's transaction.
void put_document(data::Session& s, const std::string& collection, const std::string& id, std::int64_t business_id,
                  const Json& data);

// Tells the registered sink; a failure is logged and swallowed (the stored
// change stands, readers catch up on their next load).
void announce(const std::string& collection, const std::string& id);

}  // namespace talvora::realtime
