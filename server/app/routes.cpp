/*
 * Puts every feature's routes on one router over the shared services and builds the access gate
 * from the session service. The health check captures the Database by reference, so the Database
 * must outlive the router.
 */
#include "routes.h"

#include "admin/routes.h"
#include "auth/guard.h"
#include "auth/routes.h"
#include "catalog/routes.h"
#include "health/routes.h"

namespace tavelo::app {

http::Router build_router(Services& services) {
    http::Router router;
    health::add_routes(router, [&db = services.database] { return db.check(); });
    auth::add_routes(router, services.sessions, services.users);
    admin::add_company_routes(router, services.database);
    catalog::add_routes(router, services.database);
    return router;
}

http::AccessGate build_access_gate(Services& services) {
    return auth::build_access_gate(services.sessions);
}

} // namespace tavelo::app
