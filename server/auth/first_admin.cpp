/*
 * Creates the first administrator, with the user count, the password choice, the hashing and the
 * insert all run inside one db.write callback. When any account exists it returns the default
 * AccountsExist result and touches nothing. Otherwise it takes the operator's password after a
 * length check, or generates one. It hashes the password at the given cost and inserts an `admin`
 * row. Any error from counting, hashing or inserting is passed back unchanged.
 */
#include "first_admin.h"

#include "auth/password.h"
#include "auth/users_repo.h"
#include "common/clock.h"

namespace tavelo::auth {

Result<FirstAdmin, Error> ensure_first_admin(db::Database& db,
                                             const std::optional<std::string>& given_password,
                                             PasswordCost cost) {
    return db.write([&](db::Connection& conn) -> Result<FirstAdmin, Error> {
        auto users = count_users(conn);
        if (!users) {
            return unexpected(users.error());
        }
        FirstAdmin result;
        if (*users > 0) {
            return result;
        }

        std::string password;
        if (given_password) {
            // The length is counted in characters, not bytes, so a seven-character Vietnamese
            // password of more than eight bytes is still refused.
            if (character_count(*given_password) < MIN_PASSWORD_CHARS) {
                Error e = Error::rule("TAVELO_ADMIN_PASSWORD must be at least " +
                                      std::to_string(MIN_PASSWORD_CHARS) + " characters long");
                return unexpected(std::move(e));
            }
            password = *given_password;
            result.outcome = FirstAdmin::Outcome::CreatedWithGiven;
        } else {
            password = generate_password(GENERATED_PASSWORD_CHARS);
            result.outcome = FirstAdmin::Outcome::CreatedWithGenerated;
        }

        auto hash = hash_password(password, cost);
        if (!hash) {
            return unexpected(hash.error());
        }
        NewUser admin{.username = "admin",
                      .full_name = "Quản trị viên",
                      .email = std::nullopt,
                      .role = "admin",
                      .password_hash = std::move(*hash)};
        if (auto inserted = insert_user(conn, admin, utc_now_iso()); !inserted) {
            return unexpected(inserted.error());
        }
        // A given password is never echoed back. For the other outcomes generated_password stays
        // empty, so only a generated one reaches the caller, who must show it.
        if (result.outcome == FirstAdmin::Outcome::CreatedWithGenerated) {
            result.generated_password = std::move(password);
        }
        return result;
    });
}

} // namespace tavelo::auth
