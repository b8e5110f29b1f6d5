#include "session_service.h"

#include "auth/sessions_repo.h"
#include "auth/tokens.h"

namespace tavelo::auth {

namespace {

Error wrong_credentials() {
    Error e = Error::unauthenticated();
    e.message = std::string(SIGN_IN_WRONG_MESSAGE);
    return e;
}

Error throttled(std::chrono::seconds wait) {
    return Error::too_many_requests(std::string(SIGN_IN_THROTTLED_MESSAGE) + " (thử lại sau " +
                                    std::to_string(wait.count()) + " giây)");
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

/// Reports the outcome of a sign-in attempt to the throttle however the
/// attempt ends, early returns included.
class AttemptScope {
  public:
    AttemptScope(LoginThrottle& throttle, std::string_view login, std::string_view address,
                 const Now& now)
        : m_throttle(throttle), m_login(login), m_address(address), m_now(now) {}
    ~AttemptScope() { m_throttle.finish(m_login, m_address, m_outcome, m_now()); }
    AttemptScope(const AttemptScope&) = delete;
    AttemptScope& operator=(const AttemptScope&) = delete;

    void set(LoginThrottle::Outcome outcome) { m_outcome = outcome; }

  private:
    LoginThrottle& m_throttle;
    std::string_view m_login;
    std::string_view m_address;
    const Now& m_now;
    LoginThrottle::Outcome m_outcome = LoginThrottle::Outcome::Neither;
};

} // namespace

std::string normalize_login(std::string_view login) {
    while (!login.empty() && is_space(login.front())) {
        login.remove_prefix(1);
    }
    while (!login.empty() && is_space(login.back())) {
        login.remove_suffix(1);
    }
    std::string out(login);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

Result<std::unique_ptr<SessionService>, Error> SessionService::create(db::Database& db,
                                                                      SessionOptions options) {
    // Hashed with the same cost as real accounts, so verifying against it
    // takes as long as verifying a real password.
    auto dummy = hash_password(generate_password(24), options.password_cost);
    if (!dummy) {
        return unexpected(dummy.error());
    }
    return std::unique_ptr<SessionService>(
        new SessionService(db, std::move(options), std::move(*dummy)));
}

Result<SignIn, Error> SessionService::sign_in(const SignInRequest& request,
                                              std::string_view client_address) {
    const std::string login = normalize_login(request.login);
    // The password is taken exactly as typed: an all-space password is a
    // password, not an empty field.
    if (login.empty() || request.password.empty()) {
        return unexpected(Error::rule(std::string(SIGN_IN_EMPTY_MESSAGE)));
    }
    // A waiting attempt is refused before anything else, so it costs neither
    // a database read nor a password hash.
    if (const auto wait = m_throttle.begin(login, client_address, m_options.now())) {
        return unexpected(throttled(*wait));
    }
    AttemptScope attempt(m_throttle, login, client_address, m_options.now);

    auto candidate =
        m_db.read([&](db::Connection& conn) { return find_login_candidate(conn, login); });
    if (!candidate) {
        return unexpected(candidate.error());
    }
    // The password is checked even when the login is unknown, and before the
    // account's state is looked at, so that neither the answer nor its timing
    // tells whether an account exists or is locked.
    const std::string& hash = *candidate ? (*candidate)->password_hash : m_dummy_hash;
    const bool password_ok = verify_password(request.password, hash);
    if (!*candidate || !password_ok) {
        attempt.set(LoginThrottle::Outcome::Failure);
        return unexpected(wrong_credentials());
    }
    const User& user = (*candidate)->user;
    if (!user.is_active) {
        return unexpected(Error::forbidden(std::string(SIGN_IN_LOCKED_MESSAGE)));
    }
    auto token = open_session(user.id);
    if (!token) {
        return unexpected(token.error());
    }
    attempt.set(LoginThrottle::Outcome::Success);
    return SignIn{std::move(*token), user};
}

Result<std::string, Error> SessionService::open_session(std::int64_t user_id) {
    std::string token = new_session_token();
    const TimePoint now = m_options.now();
    const std::string cutoff = format_utc_iso(now - m_options.idle_limit);
    auto stored = m_db.write([&](db::Connection& conn) -> Result<void, Error> {
        // Sessions that can no longer be used are cleared out here, so the
        // table holds only live ones without a separate clean-up task.
        if (auto cleared = delete_idle_sessions(conn, cutoff); !cleared) {
            return cleared;
        }
        return insert_session(conn, user_id, token_hash(token), format_utc_iso(now));
    });
    if (!stored) {
        return unexpected(stored.error());
    }
    return token;
}

Result<http::Principal, Error> SessionService::authenticate(std::string_view token) {
    const std::string hash = token_hash(token);
    auto found = m_db.read([&](db::Connection& conn) { return find_session(conn, hash); });
    if (!found) {
        return unexpected(found.error());
    }
    if (!*found) {
        return unexpected(Error::unauthenticated());
    }
    const SessionRow& session = **found;
    const TimePoint now = m_options.now();
    const auto last_used = parse_utc_iso(session.last_used_at);

    if (!last_used || now - *last_used >= m_options.idle_limit) {
        // The token is refused whether or not this clean-up succeeds.
        (void)m_db.write(
            [&](db::Connection& conn) { return delete_session(conn, session.session_id); });
        return unexpected(Error::unauthenticated());
    }
    if (!session.user.is_active) {
        // Locking revokes the tokens already; this covers an account locked
        // by any other path.
        (void)m_db.write(
            [&](db::Connection& conn) { return delete_user_sessions(conn, session.user.id); });
        return unexpected(Error::unauthenticated());
    }
    if (now - *last_used >= m_options.touch_interval) {
        // A failed touch does not fail the request: the session stays valid
        // and the next request tries again.
        (void)m_db.write([&](db::Connection& conn) {
            return touch_session(conn, session.session_id, format_utc_iso(now));
        });
    }
    return http::Principal{.user_id = session.user.id,
                           .username = session.user.username,
                           .role = session.user.role,
                           .session_id = session.session_id};
}

Result<void, Error> SessionService::sign_out(const http::Principal& principal) {
    return m_db.write(
        [&](db::Connection& conn) { return delete_session(conn, principal.session_id); });
}

Result<User, Error> SessionService::current_user(const http::Principal& principal) {
    auto user = m_db.read([&](db::Connection& conn) { return find_user(conn, principal.user_id); });
    if (!user) {
        return unexpected(user.error());
    }
    if (!*user) {
        return unexpected(Error::unauthenticated());
    }
    return std::move(**user);
}

} // namespace tavelo::auth
