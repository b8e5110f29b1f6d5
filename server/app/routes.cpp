#include "routes.h"

#include "health/routes.h"

namespace tavelo::app {

http::Router build_router(Services& services) {
    http::Router router;
    health::add_routes(router, [&db = services.database] { return db.check(); });
    return router;
}

http::AccessGate build_access_gate(Services&) {
    return http::AccessGate();
}

} // namespace tavelo::app
