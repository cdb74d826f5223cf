// Who may manage staff and which permission codes they may hand out. The
// owner of a business may grant any code the business has enabled (every
// code when it enables all); any other manager only the codes they hold
// themselves, and only to accounts whose codes they hold too. Pure
// functions over the caller's AuthContext.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/api/api.hpp"

namespace talvora::people::staff {

using Codes = std::vector<std::string>;

// Every business permission code a role or an account may carry.
const Codes& business_codes();
bool is_business_code(std::string_view code);

// The owner of the caller's business (operators entering a business act as it).
bool is_owner(const AuthContext& ctx);
bool holds(const AuthContext& ctx, std::string_view code);
// Owner, or a business member holding one of `codes`.
bool owner_or_any(const AuthContext& ctx, std::initializer_list<std::string_view> codes);
// Forbidden unless owner_or_any; Forbidden outside a business.
void require(const AuthContext& ctx, std::initializer_list<std::string_view> codes);

// A permission-code list field: an array of known business codes, kept in
// order without duplicates. Throws BadRequest(field) otherwise.
Codes read_codes(const Json& value, std::string_view field);

// Forbidden when the caller may not grant every code of `added`: a code the
// business has not enabled, or (for a non-owner) one the caller lacks.
void check_grant(const AuthContext& ctx, const Codes& added);
// Forbidden when a non-owner caller manages an account or role holding a
// code the caller lacks.
void check_within(const AuthContext& ctx, const Codes& target_codes);

// a ∪ b, keeping a's order then b's new codes.
Codes merged(Codes a, const Codes& b);
// a without the codes of b.
Codes without(const Codes& a, const Codes& b);
// Codes of `after` not in `before`.
Codes added_codes(const Codes& before, const Codes& after);

Json codes_json(const Codes& codes);

}  // namespace talvora::people::staff
