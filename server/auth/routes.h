#pragma once
// auth/login, auth/me, auth/logout and the users endpoints.
#include "auth/session_service.h"
#include "auth/users_service.h"
#include "http/router.h"

#include <nlohmann/json.hpp>

namespace tavelo::auth {

/// The user record of the answers: id, username, fullName, email, role,
/// isActive. Never the password or its hash.
nlohmann::json user_json(const User& user);

void add_routes(http::Router& router, SessionService& sessions, UsersService& users);

} // namespace tavelo::auth
