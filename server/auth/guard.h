#pragma once
// The access gate every request passes: the token check of the sessions and
// the rights check of the permission matrix. This is the one place rights are
// decided; routes only declare which right they need.
#include "auth/session_service.h"
#include "http/access.h"
#include "policy/permissions.h"

namespace tavelo::auth {

/// Allows a principal a route's (resource, action) exactly when the matrix
/// grants it to their role; for an any_right route, when it grants at least
/// one of the listed rights. A role outside the matrix's roles holds no right,
/// and a (resource, action) the matrix does not have is refused to everyone.
Result<void, Error> authorize(const policy::Permissions& permissions,
                              const http::Principal& principal, const http::Access& access);

http::AccessGate
build_access_gate(SessionService& sessions,
                  const policy::Permissions& permissions = policy::Permissions::embedded());

} // namespace tavelo::auth
