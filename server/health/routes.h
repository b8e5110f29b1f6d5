#pragma once
// GET health: whether the server can serve, without a token. The desktop
// client calls it to test a server address before signing in.
#include "common/error.h"
#include "core/result.h"
#include "http/router.h"

#include <functional>

namespace tavelo::health {

/// Fails when the database cannot be used.
using DatabaseCheck = std::function<Result<void, Error>()>;

void add_routes(http::Router& router, DatabaseCheck check_database);

} // namespace tavelo::health
