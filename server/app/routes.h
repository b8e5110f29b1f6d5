#pragma once
// The one list of every feature's routes and the access rules around them.
// A new feature adds its add_routes call here.
#include "auth/session_service.h"
#include "auth/users_service.h"
#include "db/database.h"
#include "http/access.h"
#include "http/router.h"

namespace tavelo::app {

struct Services {
    db::Database& database;
    auth::SessionService& sessions;
    auth::UsersService& users;
};

http::Router build_router(Services& services);

/// Tokens are checked by the sessions, rights by the permission matrix.
http::AccessGate build_access_gate(Services& services);

} // namespace tavelo::app
