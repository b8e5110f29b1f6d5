#pragma once
// The one list of every feature's routes and the access rules around them.
// A new feature adds its add_routes call here.
#include "db/database.h"
#include "http/access.h"
#include "http/router.h"

namespace tavelo::app {

struct Services {
    db::Database& database;
};

http::Router build_router(Services& services);

/// Sign-in is not built yet, so no token is accepted: every route except the
/// public ones answers 401.
http::AccessGate build_access_gate(Services& services);

} // namespace tavelo::app
