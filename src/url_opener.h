#pragma once
// Which addresses a link click may hand to the user's default applications.
// The page script only asks; this check is what decides.
#include <optional>
#include <string>
#include <string_view>

namespace tavelo {

/// The address to open when it is an absolute http, https, mailto or tel
/// address (the scheme in any letter case; http and https need a host),
/// with no white space or control characters; nullopt for anything else.
std::optional<std::string> external_url_to_open(std::string_view url);

} // namespace tavelo
