#pragma once
// The first administrator. A new installation has no accounts and the server
// has no built-in password, so the first start creates `admin` with a password
// the operator chose (TAVELO_ADMIN_PASSWORD) or one generated here and shown
// once on the console.
#include "auth/password.h"
#include "common/error.h"
#include "core/result.h"
#include "db/database.h"

#include <optional>
#include <string>

namespace tavelo::auth {

inline constexpr std::size_t GENERATED_PASSWORD_CHARS = 20;

struct FirstAdmin {
    enum class Outcome {
        AccountsExist,    // nothing was done
        CreatedWithGiven, // created with the operator's password
        CreatedWithGenerated,
    };
    Outcome outcome = Outcome::AccountsExist;
    /// Only for CreatedWithGenerated: the password to show once, then forget.
    std::string generated_password;
};

/// Creates the first administrator when the users table is empty. A given
/// password shorter than MIN_PASSWORD_CHARS is refused and nothing is created.
Result<FirstAdmin, Error> ensure_first_admin(db::Database& db,
                                             const std::optional<std::string>& given_password,
                                             PasswordCost cost = PasswordCost::standard());

} // namespace tavelo::auth
