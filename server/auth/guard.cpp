/*
 * authorize lets through any route whose access is neither Right nor AnyRight. Otherwise it allows
 * the request when the role holds at least one listed right, and refuses with forbidden when none
 * match, an empty list included.
 */
#include "guard.h"

namespace tavelo::auth {

Result<void, Error> authorize(const policy::Permissions& permissions,
                              const http::Principal& principal, const http::Access& access) {
    if (access.kind() != http::Access::Kind::Right &&
        access.kind() != http::Access::Kind::AnyRight) {
        return {};
    }
    for (const http::Right& right : access.rights()) {
        if (permissions.can(principal.role, right.resource, right.action)) {
            return {};
        }
    }
    return unexpected(Error::forbidden());
}

http::AccessGate build_access_gate(SessionService& sessions,
                                   const policy::Permissions& permissions) {
    http::AccessGate gate;
    // Both lambdas capture by reference, so sessions and permissions must outlive the returned
    // gate.
    gate.set_authenticator(
        [&sessions](std::string_view token) { return sessions.authenticate(token); });
    gate.set_authorizer([&permissions](const http::Principal& who, const http::Access& access) {
        return authorize(permissions, who, access);
    });
    return gate;
}

} // namespace tavelo::auth
