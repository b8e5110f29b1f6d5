#pragma once
// Sign-in, sign-out and the token check behind every request.
//
// A sign-in gives a fresh random token; only its hash is stored. A token ends
// when its user signs out, when an administrator resets the user's password or
// locks the account, or after a period without use (sliding: every use moves
// the end). The user's role and active state are read with the token on every
// request, so a change applies to the very next one.
#include "auth/login_throttle.h"
#include "auth/password.h"
#include "auth/users_repo.h"
#include "common/clock.h"
#include "common/error.h"
#include "core/result.h"
#include "db/database.h"
#include "http/access.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace tavelo::auth {

inline constexpr std::chrono::seconds DEFAULT_SESSION_IDLE_LIMIT{30LL * 24 * 60 * 60};

struct SessionOptions {
    /// A session unused for this long is over.
    std::chrono::seconds idle_limit = DEFAULT_SESSION_IDLE_LIMIT;
    /// last_used_at is written at most this often per session, so that a busy
    /// client does not turn every read into a write.
    std::chrono::seconds touch_interval{60};
    ThrottleLimits throttle;
    PasswordCost password_cost = PasswordCost::standard();
    Now now = system_now;
};

/// The body of auth/login. Members that are missing or not text arrive empty.
struct SignInRequest {
    std::string login;
    std::string password;
};

struct SignIn {
    std::string token;
    User user;
};

inline constexpr std::string_view SIGN_IN_EMPTY_MESSAGE = "Vui lòng nhập tài khoản và mật khẩu";
inline constexpr std::string_view SIGN_IN_WRONG_MESSAGE = "Tài khoản hoặc mật khẩu không đúng";
inline constexpr std::string_view SIGN_IN_LOCKED_MESSAGE =
    "Tài khoản đã bị khóa. Vui lòng liên hệ quản trị viên";
inline constexpr std::string_view SIGN_IN_THROTTLED_MESSAGE =
    "Đăng nhập sai quá nhiều lần, vui lòng thử lại sau";

/// The sign-in name as it is matched: trimmed, ASCII letters in lower case.
std::string normalize_login(std::string_view login);

class SessionService {
  public:
    /// Needs init_password_hashing() first.
    static Result<std::unique_ptr<SessionService>, Error> create(db::Database& db,
                                                                 SessionOptions options);

    /// Checks a sign-in and opens a session. Refusals: 422 for an empty
    /// field, 429 while the login name or address must wait, 401 for an
    /// unknown login or a wrong password alike, 403 for a locked account
    /// (only once the password has proved right).
    Result<SignIn, Error> sign_in(const SignInRequest& request, std::string_view client_address);

    /// The user behind a token. 401 for a token that is unknown, revoked,
    /// idle too long, or whose account is locked; any other failure is not
    /// the token's fault and keeps its own kind.
    Result<http::Principal, Error> authenticate(std::string_view token);

    /// Ends the session the request came with.
    Result<void, Error> sign_out(const http::Principal& principal);

    /// The signed-in user's record, as auth/me answers it.
    Result<User, Error> current_user(const http::Principal& principal);

    /// Opens a session for a user and returns its token. Sign-in calls it
    /// once the password has been checked.
    Result<std::string, Error> open_session(std::int64_t user_id);

  private:
    SessionService(db::Database& db, SessionOptions options, std::string dummy_hash)
        : m_db(db), m_options(std::move(options)), m_throttle(m_options.throttle),
          m_dummy_hash(std::move(dummy_hash)) {}

    db::Database& m_db;
    SessionOptions m_options;
    LoginThrottle m_throttle;
    /// Checked against when the login name is unknown, so that an unknown
    /// name costs the same time as a wrong password and cannot be told apart.
    std::string m_dummy_hash;
};

} // namespace tavelo::auth
