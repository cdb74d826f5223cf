// The template of a small printed card document (gaming ticket, rent
// invoice): style, colour, font size, which business details show, and the
// footer. Stored per business as one JSON row in the domain's table; every
// field checked against its kind, unknown fields dropped, defaults where
// none is stored.
#pragma once

#include "core/api/api.hpp"
#include "core/app/services.hpp"

namespace talvora::app {

struct CardTemplate {
    const char* table;        // (business_id PRIMARY KEY, config TEXT, updated_at TEXT), a name from the code
    const char* entity;       // audit entity type
    const char* footer;       // default footerText
    const char* saved;        // the answer's message and the audit text
};

// GET: {"data": {"config": defaults overlaid with the stored config}}.
Response get_card_template(Request& request, Services& services, const CardTemplate& t);
// PUT with the config (or {"config": ...}): validated and stored whole.
Response save_card_template(Request& request, Services& services, const CardTemplate& t);

}  // namespace talvora::app
