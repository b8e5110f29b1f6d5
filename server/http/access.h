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
#include <vector>

namespace tavelo::http {

/// A cell of the permission matrix (policy/permissions.json).
struct Right {
    std::string resource;
    std::string action;
    bool operator==(const Right&) const = default;
};

/// The kinds of access a route can declare:
///  - public_route(): no token (health, auth/login);
///  - signed_in(): any valid token, whatever the role; only auth/me and
///    auth/logout, since a role outside the known ones may use nothing else;
///  - right(resource, action): a cell of the permission matrix. Routes every
///    role may use, such as reading the catalogue, still declare their right,
///    so that an unknown role is refused;
///  - any_right({...}): a user holding at least one of the rights, for routes
///    whose exact right depends on the record or the body (a partner's types,
///    a stock document's kind); the gate refuses everyone else and the handler
///    then checks the one that applies.
class Access {
  public:
    enum class Kind { Public, SignedIn, Right, AnyRight };

    static Access public_route() { return Access(Kind::Public, {}); }
    static Access signed_in() { return Access(Kind::SignedIn, {}); }
    static Access right(std::string resource, std::string action) {
        return Access(Kind::Right, {{std::move(resource), std::move(action)}});
    }
    static Access any_right(std::vector<Right> rights) {
        return Access(Kind::AnyRight, std::move(rights));
    }

    Kind kind() const { return m_kind; }
    /// The rights a Right or AnyRight route accepts; empty for the others.
    const std::vector<Right>& rights() const { return m_rights; }
    /// The resource and action of a Right route; empty for the others.
    const std::string& resource() const {
        return m_kind == Kind::Right ? m_rights[0].resource : m_none;
    }
    const std::string& action() const {
        return m_kind == Kind::Right ? m_rights[0].action : m_none;
    }

  private:
    Access(Kind kind, std::vector<Right> rights) : m_kind(kind), m_rights(std::move(rights)) {}

    Kind m_kind;
    std::vector<Right> m_rights;
    std::string m_none;
};

/// The signed-in user behind a request. The role is read on every request, so
/// a role change applies to the very next one.
struct Principal {
    std::int64_t user_id = 0;
    std::string username;
    std::string role;
    /// The sign-in session the token belongs to, so sign-out can end it.
    std::int64_t session_id = 0;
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
