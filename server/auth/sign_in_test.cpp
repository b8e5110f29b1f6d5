// Sign-in, sessions and the token check, over HTTP against the whole server.
#include "app/test_app.h"
#include "auth/session_service.h"

#include <gtest/gtest.h>
#include <regex>

namespace tavelo::auth {
namespace {

using app::testing::Answer;
using app::testing::TestApp;
using nlohmann::json;
using std::chrono::seconds;

// Every 401 from the token check is expected to carry this message, whether the token was signed
// out, idle too long, malformed or missing.
constexpr const char* EXPIRED = "Phiên đăng nhập đã hết hạn";
constexpr const char* FORBIDDEN = "Bạn không có quyền thực hiện thao tác này";
constexpr const char* PASSWORD = "Mật khẩu kho 01";

// Gives "" when the body is not an object, for example an empty 204 answer, so a comparison fails
// instead of throwing.
std::string message_of(const Answer& answer) {
    return answer.body.is_object() ? answer.body.value("message", "") : std::string();
}

TEST(SignIn, ByUserNameOrEmailIgnoringCaseAndSurroundingSpace) {
    TestApp app;
    // expected_user's fullName has to match what TestApp::add_user stores for this username.
    const std::int64_t id = app.add_user("kho.01", "thu_kho", PASSWORD, "Kho01@Tavelo.vn");
    const json expected_user = {{"id", id},
                                {"username", "kho.01"},
                                {"fullName", "Người dùng kho.01"},
                                {"email", "Kho01@Tavelo.vn"},
                                {"role", "thu_kho"},
                                {"isActive", true}};
    std::set<std::string> tokens;
    // The exact name, an upper-case name with spaces, the email in lower case, and the email in
    // upper case with a tab all have to reach the same account, even though the email is stored in
    // mixed case.
    for (const char* login : {"kho.01", "  KHO.01 ", "kho01@tavelo.vn", "\tKHO01@TAVELO.VN "}) {
        const Answer answer = app.sign_in(login, PASSWORD);
        ASSERT_EQ(answer.status, 200) << login << ": " << answer.text;
        EXPECT_EQ(answer.body["user"], expected_user) << login;
        const std::string token = answer.body["token"];
        // 256 random bits as base64url without padding.
        EXPECT_TRUE(std::regex_match(token, std::regex("[A-Za-z0-9_-]{43}"))) << token;
        tokens.insert(token);

        const Answer me = app.call("GET", "/auth/me", std::nullopt, token);
        EXPECT_EQ(me.status, 200);
        EXPECT_EQ(me.body, expected_user);
    }
    // Four sign-ins, four distinct tokens: the set would be smaller if a token were ever reused.
    EXPECT_EQ(tokens.size(), 4u) << "every sign-in gets a fresh token";
    // The password is taken exactly as typed.
    EXPECT_EQ(app.sign_in("kho.01", std::string(PASSWORD) + " ").status, 401);
    // Differs only in the case of its first letter, because passwords are never case-folded.
    EXPECT_EQ(app.sign_in("kho.01", "mật khẩu kho 01").status, 401);
}

TEST(SignIn, UnknownUserAndWrongPasswordAreAnsweredAlike) {
    TestApp app;
    app.add_user("kho.01", "thu_kho", PASSWORD);
    const Answer wrong = app.sign_in("kho.01", "not the password");
    const Answer unknown = app.sign_in("kho.99", PASSWORD);
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(message_of(wrong), "Tài khoản hoặc mật khẩu không đúng");
    EXPECT_EQ(unknown.status, wrong.status);
    // The full answer texts are compared, not just the statuses, so an unknown name and a wrong
    // password cannot be told apart by their bodies.
    EXPECT_EQ(unknown.text, wrong.text);
}

TEST(SignIn, EmptyFieldsAreRefusedBeforeAnyCheck) {
    TestApp app;
    // In order: an empty login, a login of spaces that trims to empty, an empty password, a
    // non-string login read as empty, and no members at all; each gives 422.
    const json bodies[] = {
        {{"login", ""}, {"password", app::testing::ADMIN_PASSWORD}},
        {{"login", "   "}, {"password", "x"}},
        {{"login", "admin"}, {"password", ""}},
        {{"login", 42}, {"password", "x"}},
        json::object(),
    };
    for (const json& body : bodies) {
        const Answer answer = app.call("POST", "/auth/login", body);
        EXPECT_EQ(answer.status, 422) << body.dump();
        EXPECT_EQ(message_of(answer), "Vui lòng nhập tài khoản và mật khẩu") << body.dump();
    }
    // A request with no body is refused with 400, a different status from the 422 for empty
    // fields.
    const Answer not_json = app.call_with_headers("POST", "/auth/login", std::nullopt, {});
    EXPECT_EQ(not_json.status, 400);
}

TEST(SignIn, LockedAccountIsToldOnlyAfterTheRightPassword) {
    TestApp app;
    const std::int64_t id = app.add_user("kho.01", "thu_kho", PASSWORD);
    ASSERT_EQ(app.call("PATCH", "/users/" + std::to_string(id), json{{"isActive", false}},
                       app.admin_token())
                  .status,
              200);
    const Answer right = app.sign_in("kho.01", PASSWORD);
    // 403 is given only with the right password; the wrong one below still gets the plain 401, so
    // guessing never reveals the lock.
    EXPECT_EQ(right.status, 403);
    EXPECT_EQ(message_of(right), "Tài khoản đã bị khóa. Vui lòng liên hệ quản trị viên");
    const Answer wrong = app.sign_in("kho.01", "not the password");
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(message_of(wrong), "Tài khoản hoặc mật khẩu không đúng");
}

TEST(SignIn, RepeatedFailuresMakeEveryAttemptWaitThenLetItThrough) {
    TestApp app;
    app.add_user("kho.01", "thu_kho", PASSWORD);
    // An existing account and an unknown name are throttled alike, so the
    // throttle does not reveal which names exist either.
    for (const std::string login : {"kho.01", "kho.99"}) {
        // With the throttle limits TestApp uses, five failures for one name make the sixth attempt
        // wait 30 seconds, even with the right password.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(app.sign_in(login, "guess " + std::to_string(i)).status, 401) << login << i;
        }
        const Answer sixth = app.sign_in(login, PASSWORD);
        EXPECT_EQ(sixth.status, 429) << login;
        EXPECT_EQ(message_of(sixth),
                  "Đăng nhập sai quá nhiều lần, vui lòng thử lại sau (thử lại sau 30 giây)");
        // Other spellings of the same login name wait too.
        EXPECT_EQ(app.sign_in(" " + login + " ", PASSWORD).status, 429);
    }
    // One second before the wait ends, the message counts down to 1.
    app.clock().advance(seconds(29));
    EXPECT_EQ(message_of(app.sign_in("kho.01", PASSWORD)),
              "Đăng nhập sai quá nhiều lần, vui lòng thử lại sau (thử lại sau 1 giây)");
    app.clock().advance(seconds(1));
    // Once the wait is over, one attempt gets through; its failure makes the next wait 60 seconds,
    // twice the first.
    EXPECT_EQ(app.sign_in("kho.01", "still guessing").status, 401);
    const Answer doubled = app.sign_in("kho.01", PASSWORD);
    EXPECT_EQ(doubled.status, 429);
    EXPECT_NE(message_of(doubled).find("(thử lại sau 60 giây)"), std::string::npos);

    app.clock().advance(seconds(60));
    // The 60-second wait has passed, so the right password succeeds.
    EXPECT_EQ(app.sign_in("kho.01", PASSWORD).status, 200);
    // The success cleared the account's count.
    EXPECT_EQ(app.sign_in("kho.01", "one more guess").status, 401);
    // A single failure after a success does not throttle, which shows the success reset the count.
    EXPECT_EQ(app.sign_in("kho.01", PASSWORD).status, 200);
}

TEST(SignIn, OneAddressGuessingManyNamesIsSlowedDown) {
    TestApp app;
    app.add_user("kho.01", "thu_kho", PASSWORD);
    // Each name fails only once, so no per-name limit is reached; the twenty failures from one
    // address still make even a correct sign-in for another account wait.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(app.sign_in("name" + std::to_string(i), "guess").status, 401) << i;
    }
    EXPECT_EQ(app.sign_in("kho.01", PASSWORD).status, 429);
    app.clock().advance(seconds(30));
    EXPECT_EQ(app.sign_in("kho.01", PASSWORD).status, 200);
}

TEST(Sessions, SignOutEndsOnlyThatToken) {
    TestApp app;
    app.add_user("kho.01", "thu_kho", PASSWORD);
    // Two sign-ins give the same user two independent sessions.
    const std::string first = app.token("kho.01", PASSWORD);
    const std::string second = app.token("kho.01", PASSWORD);
    const Answer out = app.call("POST", "/auth/logout", std::nullopt, first);
    EXPECT_EQ(out.status, 204);
    EXPECT_TRUE(out.text.empty());

    const Answer replay = app.call("GET", "/auth/me", std::nullopt, first);
    EXPECT_EQ(replay.status, 401);
    EXPECT_EQ(message_of(replay), EXPIRED);
    // Logging out again with the ended token fails at the token check with 401.
    EXPECT_EQ(app.call("POST", "/auth/logout", std::nullopt, first).status, 401);
    EXPECT_EQ(app.call("GET", "/auth/me", std::nullopt, second).status, 200);
}

TEST(Sessions, ExpireAfterThirtyDaysWithoutUseAndSlideWithUse) {
    TestApp app;
    const std::int64_t id = app.add_user("kho.01", "thu_kho", PASSWORD);
    const std::string token = app.token("kho.01", PASSWORD);
    // Reads last_used_at straight from the table and gives "" when there is no row, which the
    // ASSERT_FALSE below catches.
    auto last_used = [&] {
        auto text = app.database().read([&](db::Connection& conn) -> Result<std::string, Error> {
            auto stmt = conn.query("SELECT last_used_at FROM sessions WHERE user_id = ?", id);
            if (!stmt || !stmt->step().value_or(false)) {
                return unexpected(Error::internal("no session"));
            }
            return stmt->text(0);
        });
        return text.value_or("");
    };
    const std::string signed_in_at = last_used();
    ASSERT_FALSE(signed_in_at.empty());

    // last_used_at is written at most once a minute.
    app.clock().advance(seconds(59));
    EXPECT_EQ(app.call("GET", "/auth/me", std::nullopt, token).status, 200);
    EXPECT_EQ(last_used(), signed_in_at);
    // At 60 seconds now − last_used ≥ touch_interval holds, so the session is touched.
    app.clock().advance(seconds(1));
    EXPECT_EQ(app.call("GET", "/auth/me", std::nullopt, token).status, 200);
    EXPECT_NE(last_used(), signed_in_at);

    // Each use moves the end; thirty idle days end it.
    for (int i = 0; i < 3; ++i) {
        // Each 29-day gap is under the 30-day idle limit and well over a minute, so every call
        // succeeds and moves last_used_at forward; the session survives 87 days in all.
        app.clock().advance(std::chrono::hours(29 * 24));
        EXPECT_EQ(app.call("GET", "/auth/me", std::nullopt, token).status, 200) << i;
    }
    // A gap of exactly 30 days meets the ≥ idle_limit test, so the token is refused.
    app.clock().advance(std::chrono::hours(30 * 24));
    const Answer expired = app.call("GET", "/auth/me", std::nullopt, token);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(message_of(expired), EXPIRED);
    // The token check deleted the expired row and did not only refuse it.
    EXPECT_EQ(app.session_count(id), 0) << "the dead session was removed";
}

TEST(Sessions, PasswordResetAndLockingRevokeEveryTokenOfTheUser) {
    TestApp app;
    const std::int64_t kho = app.add_user("kho.01", "thu_kho", PASSWORD);
    const std::int64_t ban = app.add_user("ban.01", "ban_hang", PASSWORD);
    const std::string admin = app.admin_token();
    const std::string kho_a = app.token("kho.01", PASSWORD);
    const std::string kho_b = app.token("kho.01", PASSWORD);
    const std::string ban_a = app.token("ban.01", PASSWORD);

    const Answer reset = app.call("POST", "/users/" + std::to_string(kho) + "/reset-password",
                                  json{{"password", "mật khẩu mới 2026"}}, admin);
    EXPECT_EQ(reset.status, 204);
    EXPECT_EQ(app.call("GET", "/auth/me", std::nullopt, kho_a).status, 401);
    EXPECT_EQ(app.call("GET", "/auth/me", std::nullopt, kho_b).status, 401);
    // The old password stops working at once.
    EXPECT_EQ(app.sign_in("kho.01", PASSWORD).status, 401);
    EXPECT_EQ(app.sign_in("kho.01", "mật khẩu mới 2026").status, 200);

    ASSERT_EQ(
        app.call("PATCH", "/users/" + std::to_string(ban), json{{"isActive", false}}, admin).status,
        200);
    // Locking deletes the sessions immediately, not at the user's next request.
    EXPECT_EQ(app.session_count(ban), 0);
    EXPECT_EQ(app.call("GET", "/auth/me", std::nullopt, ban_a).status, 401);
    // Unlocking does not bring old tokens back.
    ASSERT_EQ(
        app.call("PATCH", "/users/" + std::to_string(ban), json{{"isActive", true}}, admin).status,
        200);
    // Unlocking cannot revive the token, because its row is gone.
    EXPECT_EQ(app.call("GET", "/auth/me", std::nullopt, ban_a).status, 401);
    EXPECT_EQ(app.sign_in("ban.01", PASSWORD).status, 200);

    // An administrator resetting their own password signs themselves out too.
    EXPECT_EQ(app.call("POST", "/users/" + std::to_string(app.admin_id()) + "/reset-password",
                       json{{"password", "quản trị mới 2026"}}, admin)
                  .status,
              204);
    // The admin's own reset revoked the admin's own token as well.
    EXPECT_EQ(app.call("GET", "/auth/me", std::nullopt, admin).status, 401);
}

TEST(Sessions, RoleChangeAppliesToTheNextRequest) {
    TestApp app;
    const std::int64_t id = app.add_user("kho.01", "thu_kho", PASSWORD);
    const std::string token = app.token("kho.01", PASSWORD);
    const std::string path = "/users/" + std::to_string(id);
    const Answer refused = app.call("GET", "/users", std::nullopt, token);
    EXPECT_EQ(refused.status, 403);
    // A role without the user read right gets 403 with FORBIDDEN, which is distinct from the 401
    // EXPIRED answer.
    EXPECT_EQ(message_of(refused), FORBIDDEN);

    ASSERT_EQ(app.call("PATCH", path, json{{"role", "admin"}}, app.admin_token()).status, 200);
    // The same token gains access on the next request, because find_session reads the role on
    // every request.
    EXPECT_EQ(app.call("GET", "/users", std::nullopt, token).status, 200);
    EXPECT_EQ(app.call("GET", "/auth/me", std::nullopt, token).body["role"], "admin");

    ASSERT_EQ(app.call("PATCH", path, json{{"role", "ban_hang"}}, app.admin_token()).status, 200);
    // Lowering the role again removes the access just as quickly.
    EXPECT_EQ(app.call("GET", "/users", std::nullopt, token).status, 403);
}

TEST(Sessions, AuthorizationHeaderForms) {
    TestApp app;
    const std::string token = app.admin_token();
    // The header name and the "Bearer" scheme match in any case; an empty or missing token, an
    // extra character, the Basic scheme or no header at all give 401.
    const std::pair<app::testing::HeaderList, int> cases[] = {
        {{{"authorization", "Bearer " + token}}, 200},
        {{{"Authorization", "Bearer " + token}}, 200},
        {{{"AUTHORIZATION", "bearer " + token}}, 200},
        {{{"Authorization", "Bearer "}}, 401},
        {{{"Authorization", "Bearer"}}, 401},
        {{{"Authorization", "Bearer " + token + "x"}}, 401},
        {{{"Authorization", "Basic YWRtaW46eA=="}}, 401},
        {{}, 401},
    };
    for (const auto& [headers, status] : cases) {
        const Answer answer = app.call_with_headers("GET", "/auth/me", std::nullopt, headers);
        EXPECT_EQ(answer.status, status) << (headers.empty() ? "(none)" : headers[0].second);
        if (status == 401) {
            // Every rejected form gets the same message, so a client cannot tell which check
            // failed.
            EXPECT_EQ(message_of(answer), EXPIRED);
        }
    }
}

TEST(Sessions, RoleOutsideTheKnownOnesMayOnlyReadItselfAndSignOut) {
    TestApp app;
    const std::int64_t id = app.add_user("ke.toan", "thu_kho", PASSWORD);
    // The account is given a role outside the known set; it can still sign in, read itself and
    // sign out, but is refused the users list.
    app.force_role(id, "ke_toan");
    const std::string token = app.token("ke.toan", PASSWORD);
    const Answer me = app.call("GET", "/auth/me", std::nullopt, token);
    EXPECT_EQ(me.status, 200);
    EXPECT_EQ(me.body["role"], "ke_toan");
    EXPECT_EQ(app.call("GET", "/users", std::nullopt, token).status, 403);
    EXPECT_EQ(app.call("POST", "/auth/logout", std::nullopt, token).status, 204);
}

// Passwords and tokens must never be written anywhere in clear: not in the
// database file or its journal, not in the log, not in any answer.
TEST(Secrets, NoPasswordOrTokenInTheDatabaseTheLogOrAnAnswer) {
    TestApp app;
    const std::string first = "Mật-khẩu-đầu-tiên 7391";
    const std::string reset = "Mật-khẩu-đặt-lại 5082";
    const std::int64_t id = app.add_user("kho.01", "thu_kho", first, "kho01@tavelo.vn");
    // tokens[0] is the admin's token and tokens[1] the user's first session.
    std::vector<std::string> tokens = {app.admin_token(), app.token("kho.01", first)};
    EXPECT_EQ(app.sign_in("kho.01", "Sai-mật-khẩu 4417").status, 401);
    EXPECT_EQ(app.call("POST", "/users/" + std::to_string(id) + "/reset-password",
                       json{{"password", reset}}, tokens[0])
                  .status,
              204);
    // The third token comes from signing in by email with the reset password.
    tokens.push_back(app.token("kho01@tavelo.vn", reset));
    // Even a secret a careless client puts in the address stays out of the log.
    EXPECT_EQ(app.call("GET", "/auth/me?token=" + tokens[2], std::nullopt, tokens[2]).status, 200);
    const Answer list = app.call("GET", "/users?all=true", std::nullopt, tokens[0]);
    ASSERT_EQ(list.status, 200);
    for (const json& row : list.body["rows"]) {
        // Each listed row has exactly user_json's six keys.
        EXPECT_EQ(row.size(), 6u) << row.dump();
    }
    EXPECT_EQ(list.text.find("argon2"), std::string::npos);
    // "assword" matches "password" and "Password" alike.
    EXPECT_EQ(list.text.find("assword"), std::string::npos);

    // The log and the stored bytes are read only after the app has stopped.
    app.stop();
    const std::string log = app.log_text();
    const std::string stored = app.stored_bytes();
    EXPECT_NE(log.find(" GET /auth/me 200 "), std::string::npos) << log;
    // This positive check shows the stored bytes really contain the database, so the absence
    // checks below are meaningful.
    EXPECT_NE(stored.find("$argon2id$"), std::string::npos) << "the hashes are in the file";
    EXPECT_EQ(log.find("argon2"), std::string::npos) << "but never in the log";
    for (const std::string& secret : {first, reset, std::string("Sai-mật-khẩu 4417"),
                                      std::string(app::testing::ADMIN_PASSWORD)}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        // Only Argon2id strings are stored, so no plain password may appear in the file.
        EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
    }
    for (const std::string& token : tokens) {
        ASSERT_FALSE(token.empty());
        EXPECT_EQ(log.find(token), std::string::npos) << token;
        // Sessions are stored by the SHA-256 of the token, so the token itself must not appear.
        EXPECT_EQ(stored.find(token), std::string::npos) << token;
    }
}

} // namespace
} // namespace tavelo::auth
