// Splits a request target into its decoded path and query parameters.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace talvora::http {

// %XX sequences decoded (a malformed one is kept as it is); with
// `plus_as_space`, "+" becomes a blank (query strings).
std::string percent_decode(std::string_view text, bool plus_as_space = false);

// "/a%20b?x=1&y=%41" -> path "/a b", query {x: "1", y: "A"}. The first
// occurrence of a repeated parameter wins; a fragment is ignored.
void parse_target(std::string_view target, std::string& path, std::map<std::string, std::string>& query);

}  // namespace talvora::http
