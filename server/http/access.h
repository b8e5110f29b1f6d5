#pragma once
// Who may call a route, and the one place where that is checked. Every route
// declares its Access when it is registered (there is no default), and the
// dispatcher asks the AccessGate before the handler runs, so a route cannot
// forget its check and new rules are added here, not in handlers.
#include "common/error.h"
#include "core/result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavelo::http {

class Access {
  public:
    enum class Kind {
        Public,   // no token needed
        SignedIn, // any signed-in user
        Right,    // a signed-in user holding (resource, action)
    };

    static Access public_route() { return Access(Kind::Public, {}, {}); }
    static Access signed_in() { return Access(Kind::SignedIn, {}, {}); }
    static Access right(std::string resource, std::string action) {
        return Access(Kind::Right, std::move(resource), std::move(action));
    }

    Kind kind() const { return m_kind; }
    const std::string& resource() const { return m_resource; }
    const std::string& action() const { return m_action; }

  private:
    Access(Kind kind, std::string resource, std::string action)
        : m_kind(kind), m_resource(std::move(resource)), m_action(std::move(action)) {}

    Kind m_kind;
    std::string m_resource;
    std::string m_action;
};

/// The signed-in user behind a request. The role is read on every request, so
/// a role change applies to the very next one.
struct Principal {
    std::int64_t user_id = 0;
    std::string username;
    std::string role;
};

/// The token of an Authorization header value, or nothing when the header is
/// absent, of another scheme, or "Bearer " with nothing after it (the desktop
/// shell sends that when it has no token).
std::optional<std::string> bearer_token(std::optional<std::string_view> header_value);

/// Finds the user of a token. It answers Unauthenticated for a token it does
/// not accept; 401 is reserved for token problems.
using Authenticator = std::function<Result<Principal, Error>(std::string_view token)>;

/// Decides whether a user holds a route's right; answers Forbidden when not.
using Authorizer = std::function<Result<void, Error>(const Principal&, const Access&)>;

class AccessGate {
  public:
    void set_authenticator(Authenticator authenticator) {
        m_authenticator = std::move(authenticator);
    }
    void set_authorizer(Authorizer authorizer) { m_authorizer = std::move(authorizer); }

    /// Checks a request against a route's access. Public routes give no
    /// principal. Without an authenticator no token is accepted, and without
    /// an authorizer no right is granted: what is not set up is denied.
    Result<std::optional<Principal>, Error>
    check(const Access& access, std::optional<std::string_view> authorization_header) const;

  private:
    Authenticator m_authenticator;
    Authorizer m_authorizer;
};

} // namespace tavelo::http
