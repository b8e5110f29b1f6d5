#pragma once
// SQL on the users table. Callers run these inside a transaction of their own.
// User names and e-mail addresses compare without regard to letter case (the
// columns are COLLATE NOCASE).
#include "common/error.h"
#include "core/result.h"
#include "db/connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavelo::auth {

/// An account as the rest of the server sees it; never with its password.
struct User {
    std::int64_t id = 0;
    std::string username;
    std::string full_name;
    std::optional<std::string> email;
    std::string role;
    bool is_active = true;
    bool operator==(const User&) const = default;
};

struct NewUser {
    std::string username;
    std::string full_name;
    std::optional<std::string> email;
    std::string role;
    std::string password_hash;
};

/// An account with its stored hash, for checking a sign-in.
struct LoginCandidate {
    User user;
    std::string password_hash;
};

Result<std::int64_t, Error> count_users(db::Connection& conn);

/// Inserts an active user and returns its id. `now` is the creation time.
Result<std::int64_t, Error> insert_user(db::Connection& conn, const NewUser& user,
                                        const std::string& now);

Result<std::optional<User>, Error> find_user(db::Connection& conn, std::int64_t id);

/// The account whose user name or e-mail address is `login` (already trimmed
/// and in lower case). A user name match wins over an e-mail match.
Result<std::optional<LoginCandidate>, Error> find_login_candidate(db::Connection& conn,
                                                                  const std::string& login);

/// Every account, by id.
Result<std::vector<User>, Error> all_users(db::Connection& conn);

Result<bool, Error> username_taken(db::Connection& conn, const std::string& username);

/// Whether another account than `except_id` uses this e-mail address.
Result<bool, Error> email_taken(db::Connection& conn, const std::string& email,
                                std::optional<std::int64_t> except_id);

/// Stores full name, e-mail, role and active state (the user name never
/// changes).
Result<void, Error> update_user(db::Connection& conn, const User& user, const std::string& now);

Result<void, Error> set_password_hash(db::Connection& conn, std::int64_t id,
                                      const std::string& password_hash, const std::string& now);

Result<std::int64_t, Error> count_active_admins(db::Connection& conn);

} // namespace tavelo::auth
