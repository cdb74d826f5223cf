// The field tables of the flat reference lists and the look-ups by name
// that other modules use.
#include <string>

#include "catalog/reference/reference.hpp"
#include "core/api/errors.hpp"
#include "catalog/reference/resources.hpp"
#include "core/app/resource.hpp"

namespace talvora::catalog::reference {

namespace detail {

using app::resource::Columns;
using app::resource::Kind;

namespace {

// A percentage charge is at most 100 %.
void check_charge(const Columns& record) {
    // Looks up stored column names, not the JSON keys, so the amount is found under
    // "amount_minor". Renaming either column in misc_charges() without changing it here would
    // silently switch the check off.
    const auto type = record.find("type");
    const auto amount = record.find("amount_minor");
    // With either column absent there is nothing to compare, so the record passes.
    if (type == record.end() || amount == record.end()) return;
    // get_if gives a null pointer when the value holds another type, such as NULL, and the test
    // below then lets the record through.
    const auto* kind = std::get_if<std::string>(&type->second);
    const auto* value = std::get_if<std::int64_t>(&amount->second);
    // Percentages are counted in hundredths here: 12.5% is 1250 and 100% is 10000, which is still
    // allowed, while 10001 is refused. A fixed charge of 10001 passes, because the limit applies
    // to the percentage type alone.
    if (kind && value && *kind == "percentage" && *value > 10'000)
        throw BadRequest("amount", "A percentage charge cannot be more than 100%");
}

}  // namespace

// Entries are given by position: table, audit entity, label, fields, searched columns, ordering
// columns, then the product references. A value in the wrong place may still compile, so keep the
// order when editing.
const Resource& suppliers() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and no other static can see it before it is ready. The other tables here work the same
    // way.
    static const Resource r{
        "suppliers",
        "supplier",
        "Supplier",
        {{"name", "name", Kind::Text, true, 150},
         {"email", "email", Kind::Email, false, 254},
         {"phone", "phone", Kind::Phone, false, 32},
         {"address", "address", Kind::Text, false, 500},
         {"notes", "notes", Kind::Text, false, 2000}},
        {"name", "email", "phone", "address"},
        {"name"},
        {{"products", "supplier_id"}}};
    return r;
}

// Product rows refer to this table through manufacturer_id, and so do the rows of devices(), which
// name it as their owner table.
const Resource& manufacturers() {
    static const Resource r{"manufacturers",
                            "manufacturer",
                            "Manufacturer",
                            {{"name", "name", Kind::Text, true, 150},
                             {"phone", "phone", Kind::Phone, false, 32},
                             {"email", "email", Kind::Email, false, 254},
                             {"address", "address", Kind::Text, false, 500}},
                            {"name", "phone", "email"},
                            {"name"},
                            {{"products", "manufacturer_id"}}};
    return r;
}

// The three last entries tie each device to its manufacturer: the owner column, the owner table
// and the label. The empty braces before them hold the place of the product references, as none
// are declared for devices.
const Resource& devices() {
    static const Resource r{"manufacturer_devices",
                            "device",
                            "Device",
                            {{"name", "name", Kind::Text, true, 150},
                             {"model", "model", Kind::Text, false, 150},
                             {"deviceType", "device_type", Kind::Text, false, 100}},
                            {"name", "model", "device_type"},
                            {"name"},
                            {},
                            "manufacturer_id",
                            "manufacturers",
                            "Manufacturer"};
    return r;
}

// The wire name and the column differ for percentage and isActive, so code working on stored
// records has to use percentage_bp and is_active. A tax created without isActive starts active
// through the fallback "1".
const Resource& taxes() {
    static const Resource r{"taxes",
                            "tax",
                            "Tax",
                            {{"name", "name", Kind::Text, true, 100},
                             {"percentage", "percentage_bp", Kind::Percent, true},
                             {"isActive", "is_active", Kind::Flag, false, 0, {}, "1"}},
                            {"name"},
                            {},
                            {{"products", "tax_id"}}};
    return r;
}

// A charge created without a type counts as "fixed", so the 100% limit does not apply to it. The
// empty entries and the false near the end only fill the positions before check_charge, which has
// to come last.
const Resource& misc_charges() {
    static const Resource r{"misc_charges",
                            "misc_charge",
                            "Charge",
                            {{"name", "name", Kind::Text, true, 150},
                             {"amount", "amount_minor", Kind::Amount, true},
                             {"type", "type", Kind::Choice, false, 0, {"fixed", "percentage"}, "fixed"},
                             {"isActive", "is_active", Kind::Flag, false, 0, {}, "1"},
                             {"description", "description", Kind::Text, false, 1000}},
                            {"name", "description"},
                            {},
                            {},
                            "",
                            "",
                            "",
                            false,
                            check_charge};
    return r;
}

// The list stops after the ordering columns; the entries left out, product references and owner
// among them, keep their defaults.
const Resource& device_conditions() {
    static const Resource r{"device_conditions",
                            "device_condition",
                            "Condition",
                            {{"name", "name", Kind::Text, true, 100},
                             {"description", "description", Kind::Text, false, 1000}},
                            {"name", "description"},
                            {"name"}};
    return r;
}

// The only table here without a `name` field: an account is described by its bank name, title and
// number, which are also the searched columns. The type has no fallback and is required, so a new
// account must state "bank" or "wallet".
const Resource& payment_accounts() {
    static const Resource r{"payment_accounts",
                            "payment_account",
                            "Payment account",
                            {{"type", "type", Kind::Choice, true, 0, {"bank", "wallet"}},
                             {"bankName", "bank_name", Kind::Text, true, 100},
                             {"accountTitle", "account_title", Kind::Text, true, 150},
                             {"accountNumber", "account_number", Kind::Text, true, 64},
                             {"iban", "iban", Kind::Text, false, 64},
                             {"isActive", "is_active", Kind::Flag, false, 0, {}, "1"}},
                            {"bank_name", "account_title", "account_number"},
                            {}};
    return r;
}

}  // namespace detail

// This and the two functions below differ only in the table they pass on. The matching and
// creating happen in the shared function on the caller's session, so a created record belongs to
// whatever transaction is open there.
std::int64_t find_or_create_supplier(data::Session& session, const AuthContext& ctx, std::string_view name,
                                     std::string_view field) {
    return app::resource::find_or_create_by_name(detail::suppliers(), session, ctx, name, field);
}

std::int64_t find_or_create_manufacturer(data::Session& session, const AuthContext& ctx, std::string_view name,
                                         std::string_view field) {
    return app::resource::find_or_create_by_name(detail::manufacturers(), session, ctx, name, field);
}

// Names created this way fall under the device_conditions() table, where the limit is 100 rather
// than the 150 of suppliers and manufacturers.
std::int64_t find_or_create_condition(data::Session& session, const AuthContext& ctx, std::string_view name,
                                      std::string_view field) {
    return app::resource::find_or_create_by_name(detail::device_conditions(), session, ctx, name, field);
}

}  // namespace talvora::catalog::reference
