/*
 * Extracts a bearer token from an Authorization header value and runs the route access check.
 * Public routes pass with no principal. Any other route needs a token that the authenticator
 * accepts, and Right and AnyRight routes then also need the authorizer's consent, which is
 * consulted after the authenticator.
 */
#include "access.h"

#include <cctype>

namespace tavelo::http {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Strips only spaces and tabs from both ends, so "  Bearer x " becomes "Bearer x".
std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

std::optional<std::string> bearer_token(std::optional<std::string_view> header_value) {
    if (!header_value) {
        return std::nullopt;
    }
    const std::string_view value = trim(*header_value);
    constexpr std::string_view SCHEME = "bearer";
    if (value.size() < SCHEME.size()) {
        return std::nullopt;
    }
    // The scheme name is case-insensitive; the token itself is not.
    for (std::size_t i = 0; i < SCHEME.size(); ++i) {
        // Casting to unsigned char keeps tolower defined for bytes above 0x7f.
        if (std::tolower(static_cast<unsigned char>(value[i])) != SCHEME[i]) {
            return std::nullopt;
        }
    }
    const std::string_view rest = value.substr(SCHEME.size());
    if (!rest.empty() && !is_blank(rest.front())) {
        return std::nullopt; // "Bearerabc" is another scheme, not a token
    }
    const std::string_view token = trim(rest);
    if (token.empty()) {
        return std::nullopt;
    }
    return std::string(token);
}

Result<std::optional<Principal>, Error>
AccessGate::check(const Access& access,
                  std::optional<std::string_view> authorization_header) const {
    if (access.kind() == Access::Kind::Public) {
        return std::optional<Principal>();
    }
    const auto token = bearer_token(authorization_header);
    // A missing token and a missing authenticator both give Unauthenticated, so a signed-in route
    // is never open by default.
    if (!token || !m_authenticator) {
        return unexpected(Error::unauthenticated());
    }
    auto principal = m_authenticator(*token);
    if (!principal) {
        return unexpected(principal.error());
    }
    // SignedIn routes stop after authentication; only the two right kinds reach the authorizer.
    if (access.kind() == Access::Kind::Right || access.kind() == Access::Kind::AnyRight) {
        if (!m_authorizer) {
            return unexpected(Error::forbidden());
        }
        if (auto allowed = m_authorizer(*principal, access); !allowed) {
            return unexpected(allowed.error());
        }
    }
    return std::optional<Principal>(std::move(*principal));
}

} // namespace tavelo::http
