// Support tickets opened from a chat: stored with a reference
// ("TKT-000042"), and the customer, when an e-mail address is known, gets a
// confirmation mail with that reference.
#include <cstdio>

#include <spdlog/spdlog.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/data/timestamp.hpp"
#include "platform/support/handlers.hpp"

namespace talvora::platform::support {

namespace {

// Validates a ticket request, stores the ticket with a readable reference, and mails that
// reference to the customer if an address was given. All fields are checked before the first
// write, so a refused request leaves nothing behind. The row is inserted first, because the
// reference is built from its id, and then updated in the same transaction. The mail follows once
// the ticket is stored, and its failure does not undo the ticket.
constexpr std::string_view kInsert =
    "INSERT INTO support_tickets (title, description, status, priority, image_url, conversation_id, "
    "conversation_type, assigned_to_id, assigned_to_name, customer_id, customer_email, customer_name, created_by, "
    "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr std::string_view kSetRef = "UPDATE support_tickets SET ticket_ref = ? WHERE id = ?";
// Finds a row only if the user exists, is active and belongs to no business, so a shop's own users
// cannot be assigned.
constexpr std::string_view kAssignee =
    "SELECT id FROM users WHERE id = ? AND business_id IS NULL AND is_active = 1";

// Stores an absent field and an empty one alike, as NULL, so the table does not hold two forms of
// "not given".
data::Value or_null(const std::optional<std::string>& v) {
    return v && !v->empty() ? data::Value(*v) : data::Value(nullptr);
}

// Pads to at least six digits without cutting longer ids: 42 gives TKT-000042 and 1234567 gives
// TKT-1234567. The longest 64-bit number takes 20 characters, so the result fits in the buffer.
std::string ticket_ref(std::int64_t id) {
    char text[32];
    std::snprintf(text, sizeof text, "TKT-%06lld", static_cast<long long>(id));
    return text;
}

}  // namespace

Response create_ticket(Request& request, app::Services& services) {
    const Json& body = app::object_body(request);
    const std::string title = app::require_text(body, "title", {1, 200});
    const auto description = app::optional_text(body, "description", {0, 5000});
    // Without a choice in the request a ticket starts as "open", and below with "medium" priority.
    const std::string status =
        app::optional_choice(body, "status", {"open", "in_progress", "resolved", "closed"}).value_or("open");
    const std::string priority = app::optional_choice(body, "priority", {"low", "medium", "high"}).value_or("medium");
    const auto image = app::optional_text(body, "imageUrl", {0, 1000});
    const auto conversation = app::optional_text(body, "conversationId", {0, 200});
    const auto type = app::optional_choice(body, "conversationType", {"admin", "guest"});
    std::optional<std::int64_t> assignee;
    // Missing, null and "" all mean that nobody is assigned. Any other value has to name a user
    // that kAssignee finds.
    if (body.contains("assignedToId") && !body["assignedToId"].is_null() && body["assignedToId"] != "") {
        const Json& v = body["assignedToId"];
        // Accepts 7 and "7" alike. Other types, such as true or 7.5, become an empty text and are
        // refused below, as is -7 because of its sign.
        std::string text = v.is_string() ? v.get<std::string>() : v.is_number_integer() ? std::to_string(v.get<std::int64_t>()) : "";
        // Up to 18 digits always fit in 64 bits, so stoll below cannot fail on a value that is too
        // long.
        if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
            throw BadRequest("assignedToId", "assignedToId must be a member of the platform team");
        assignee = std::stoll(text);
        if (!services.db.query_row(kAssignee, {*assignee}))
            throw BadRequest("assignedToId", "assignedToId must be a member of the platform team");
    }
    const auto assignee_name = app::optional_text(body, "assignedToName", {0, 200});
    const auto customer = app::optional_text(body, "customerId", {0, 200});
    std::optional<std::string> email = app::optional_text(body, "customerEmail", {0, 254});
    if (email && !email->empty()) {
        if (!app::is_email(*email)) throw BadRequest("customerEmail", "customerEmail must be an e-mail address");
    }
    const auto customer_name = app::optional_text(body, "customerName", {0, 200});

    // Insert and update share a transaction, so a failure between them leaves no ticket without a
    // reference.
    const std::string ref = services.db.transaction([&](data::Session& s) {
        // The values must stay in the column order of kInsert. created_by is the signed-in caller,
        // not a field of the request.
        const std::int64_t id = s.insert(
            kInsert, {title, or_null(description), status, priority, or_null(image), or_null(conversation),
                      type ? data::Value(*type) : data::Value(nullptr),
                      assignee ? data::Value(*assignee) : data::Value(nullptr), or_null(assignee_name),
                      or_null(customer), or_null(email), or_null(customer_name), request.auth->user_id,
                      data::now_timestamp()});
        const std::string r = ticket_ref(id);
        s.execute(kSetRef, {r, id});
        return r;
    });
    // Runs after the transaction has returned, so no mail names a ticket that was rolled back.
    if (email && !email->empty()) {
        const std::string hello = customer_name && !customer_name->empty() ? "Hello " + *customer_name + ",\n\n" : "Hello,\n\n";
        // A failed mail is only logged. The ticket is already stored, and an error answer could
        // lead the caller to create it twice.
        try {
            services.mail.send(*email, "Support ticket " + ref + ": " + title,
                               hello + "We have opened support ticket " + ref + " for your request \"" + title +
                                   "\". Our team will reach out soon. Please keep this reference number for "
                                   "follow-ups.\n");
        } catch (const std::exception& e) {
            spdlog::warn("the confirmation of ticket {} could not be sent: {}", ref, e.what());
        }
    }
    return app::ok({{"ticketRef", ref}, {"title", title}, {"status", status}, {"priority", priority}},
                   "Ticket created", 201);
}

}  // namespace talvora::platform::support
