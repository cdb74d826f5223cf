// The printed gaming ticket's template of the business (the card template
// kit of core/app with this desk's table and footer).
#include "core/app/card_template.hpp"
#include "industries/gaming-tickets/handlers.hpp"

namespace talvora::industries::gaming_tickets {

namespace {

const app::CardTemplate kTicket{"gaming_ticket_templates", "gaming_ticket_template",
                                "Please keep this ticket until your session ends.", "Gaming ticket template saved"};

}  // namespace

Response get_template(Request& request, Services& services) { return app::get_card_template(request, services, kTicket); }

Response save_template(Request& request, Services& services) {
    return app::save_card_template(request, services, kTicket);
}

}  // namespace talvora::industries::gaming_tickets
