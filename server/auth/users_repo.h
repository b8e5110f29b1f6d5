#pragma once
// SQL on the users table. Callers run these inside a transaction of their own.
#include "common/error.h"
#include "core/result.h"
#include "db/connection.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tavelo::auth {

struct NewUser {
    std::string username;
    std::string full_name;
    std::optional<std::string> email;
    std::string role;
    std::string password_hash;
};

Result<std::int64_t, Error> count_users(db::Connection& conn);

/// Inserts an active user and returns its id.
Result<std::int64_t, Error> insert_user(db::Connection& conn, const NewUser& user);

} // namespace tavelo::auth
