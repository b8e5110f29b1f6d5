// The users endpoints over HTTP: listing, the account rules and their
// messages, and the rules that protect the administrators.
#include "app/test_app.h"
#include "auth/users_service.h"

#include <gtest/gtest.h>

namespace tavelo::auth {
namespace {

using app::testing::Answer;
using app::testing::TestApp;
using nlohmann::json;

// Gathers the "username" of each row of a list answer in answer order, so one equality checks both
// which accounts came back and their order. It expects the body to hold a "rows" array.
std::vector<std::string> usernames(const Answer& answer) {
    std::vector<std::string> out;
    for (const json& row : answer.body["rows"]) {
        out.push_back(row["username"]);
    }
    return out;
}

// The audit entries about users, oldest first, with their snapshots parsed.
json user_audit(db::Database& db) {
    // Reads the table directly instead of through HTTP, so the test sees exactly what the writes
    // left in audit_log. Ordering by id gives the entries in the order they were written.
    auto rows = db.read([](db::Connection& conn) -> Result<json, Error> {
        auto stmt = conn.query("SELECT entity_id, action, user_id, label, before_json, after_json "
                               "FROM audit_log WHERE entity = 'user' ORDER BY id");
        if (!stmt) {
            return unexpected(stmt.error());
        }
        json out = json::array();
        while (*stmt->step()) {
            // before_json and after_json may be NULL, as on a create's "before" or a reset's
            // "before". A NULL becomes JSON null rather than a parse, so expectations can use
            // nullptr.
            const auto snapshot = [&](int column) {
                return stmt->is_null(column) ? json(nullptr) : json::parse(stmt->text(column));
            };
            out.push_back({{"entityId", stmt->int64(0)},
                           {"action", stmt->text(1)},
                           {"userId", stmt->is_null(2) ? json(nullptr) : json(stmt->int64(2))},
                           {"label", stmt->text(3)},
                           {"before", snapshot(4)},
                           {"after", snapshot(5)}});
        }
        return out;
    });
    // A failed read marks the test as failed but still returns an empty array. Later size checks
    // then fail with a message instead of dereferencing an empty Result.
    EXPECT_TRUE(rows) << rows.error().detail;
    return rows ? *rows : json::array();
}

// Gives an empty array when the body is not an object or has no "issues". Success answers and
// non-JSON errors therefore both compare as having no issues.
json issues_of(const Answer& answer) {
    return answer.body.is_object() ? answer.body.value("issues", json::array()) : json::array();
}

// gtest builds a new fixture for each test, so every test starts from its own TestApp. All helpers
// send the administrator token, so these tests run with administrator rights unless they call the
// service directly.
class UsersTest : public ::testing::Test {
  protected:
    Answer post(const json& body) {
        return m_app.call("POST", "/users", body, m_app.admin_token());
    }
    Answer patch(std::int64_t id, const json& body) {
        return m_app.call("PATCH", "/users/" + std::to_string(id), body, m_app.admin_token());
    }
    Answer list(const std::string& query) {
        return m_app.call("GET", "/users" + query, std::nullopt, m_app.admin_token());
    }
    // Sends a complete valid body with one fixed password, which later sign_in and token calls
    // reuse. The e-mail member is sent only when given, so the account's e-mail otherwise stays
    // null. After expecting 201 it returns the new id, or 0 if the answer has none.
    std::int64_t create(const std::string& username, const std::string& full_name,
                        const std::string& role, const std::optional<std::string>& email = {}) {
        json body = {{"username", username},
                     {"fullName", full_name},
                     {"password", "mật khẩu 2026"},
                     {"role", role}};
        if (email) {
            body["email"] = *email;
        }
        const Answer answer = post(body);
        EXPECT_EQ(answer.status, 201) << answer.text;
        return answer.body.value("id", std::int64_t{0});
    }

    TestApp m_app;
};

// The total is five: the four accounts made here plus the existing "admin". The admin's row is
// compared whole to pin the exact members of a listed user.
TEST_F(UsersTest, ListSearchesSortsAndPages) {
    create("kho.01", "Nguyễn Văn Đức", "thu_kho", "duc@tavelo.vn");
    create("ban.01", "Trần Thị Hằng", "ban_hang");
    create("mua.01", "Lê Ánh", "mua_hang", "anh.le@NCC.vn");
    create("quanly", "Đặng Minh", "quan_ly");

    const Answer all = list("");
    ASSERT_EQ(all.status, 200);
    EXPECT_EQ(all.body["total"], 5);
    EXPECT_EQ(usernames(all),
              (std::vector<std::string>{"admin", "ban.01", "kho.01", "mua.01", "quanly"}));
    EXPECT_EQ(all.body["rows"][0], (json{{"id", m_app.admin_id()},
                                         {"username", "admin"},
                                         {"fullName", "Quản trị viên"},
                                         {"email", nullptr},
                                         {"role", "admin"},
                                         {"isActive", true}}));

    // Each case pairs a query string with the expected user names in order. "?q=+++" decodes to
    // spaces only and filters nothing. An unknown sort field such as password_hash falls back to
    // the default order instead of failing. A page past the end gives no rows, and all=true
    // ignores page and pageSize. The role order (admin, quan_ly, mua_hang, ban_hang, thu_kho) is
    // fixed rather than alphabetical.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        // Case and accents are ignored on both sides, over name, full name and e-mail.
        {"?q=duc", {"kho.01"}},
        {"?q=%C4%90%E1%BB%A8C", {"kho.01"}}, // "ĐỨC"
        {"?q=hang", {"ban.01"}},
        {"?q=ncc.VN", {"mua.01"}},
        {"?q=th%E1%BB%8B+h", {"ban.01"}}, // "thị h", with "+" for the space
        {"?q=+++", {"admin", "ban.01", "kho.01", "mua.01", "quanly"}},
        {"?q=nobody", {}},
        // Full names sort by their letters, "Đặng" among the D's.
        {"?sort=fullName", {"quanly", "mua.01", "kho.01", "admin", "ban.01"}},
        {"?sort=fullName:desc", {"ban.01", "admin", "kho.01", "mua.01", "quanly"}},
        // Roles sort in their fixed order.
        {"?sort=role", {"admin", "quanly", "mua.01", "ban.01", "kho.01"}},
        {"?sort=role:desc,username", {"kho.01", "ban.01", "mua.01", "quanly", "admin"}},
        {"?sort=password_hash:desc", {"admin", "ban.01", "kho.01", "mua.01", "quanly"}},
        {"?page=2&pageSize=2", {"kho.01", "mua.01"}},
        {"?page=9&pageSize=2", {}},
        {"?page=2&pageSize=2&all=true", {"admin", "ban.01", "kho.01", "mua.01", "quanly"}},
    };
    for (const auto& [query, expected] : cases) {
        const Answer answer = list(query);
        ASSERT_EQ(answer.status, 200) << query << ": " << answer.text;
        EXPECT_EQ(usernames(answer), expected) << query;
    }
    // total counts every match of the filter, not the rows of the page: "hang" matches one
    // account, so total is 1 even on an empty page 3.
    EXPECT_EQ(list("?q=hang&page=3").body["total"], 1);
    EXPECT_EQ(list("?page=9&pageSize=2").body["total"], 5);
    // A pageSize that is not a number is a 400 naming the parameter. This is stricter than an
    // unknown sort field, which is simply ignored.
    const Answer bad = list("?pageSize=many");
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.body["message"], "Tham số không hợp lệ: pageSize");
}

TEST_F(UsersTest, CreateChecksEachFieldWithTheFormsMessages) {
    create("kho.01", "Kho Một", "thu_kho", "kho01@tavelo.vn");
    const json valid = {{"username", "ban.02"},
                        {"fullName", "Bán Hai"},
                        {"email", "ban02@tavelo.vn"},
                        {"password", "mật khẩu 2026"},
                        {"role", "ban_hang"}};
    auto with = [&](const char* member, json value) {
        json body = valid;
        body[member] = std::move(value);
        return body;
    };
    auto without = [&](const char* member) {
        json body = valid;
        body.erase(member);
        return body;
    };
    const std::string USERNAME_RULE = "Username 3–50 ký tự: chữ, số, . _ -";
    const std::pair<json, json> refused[] = {
        {with("username", "ab"), {{"username", USERNAME_RULE}}},
        {with("username", std::string(51, 'a')), {{"username", USERNAME_RULE}}},
        {with("username", "kho 02"), {{"username", USERNAME_RULE}}},
        {with("username", "kho@02"), {{"username", USERNAME_RULE}}},
        {with("username", "khô.02"), {{"username", USERNAME_RULE}}},
        {with("username", 12345), {{"username", USERNAME_RULE}}},
        {without("username"), {{"username", USERNAME_RULE}}},
        {with("username", "KHO.01"), {{"username", "Tên đăng nhập đã tồn tại"}}},
        {with("fullName", "   "), {{"fullName", "Nhập họ tên"}}},
        {without("fullName"), {{"fullName", "Nhập họ tên"}}},
        {with("email", "ban02"), {{"email", "Email không hợp lệ"}}},
        {with("email", "ban02@tavelo"), {{"email", "Email không hợp lệ"}}},
        {with("email", "ban 02@tavelo.vn"), {{"email", "Email không hợp lệ"}}},
        {with("email", "a@b@tavelo.vn"), {{"email", "Email không hợp lệ"}}},
        {with("email", " KHO01@Tavelo.VN "), {{"email", "Email đã được dùng cho tài khoản khác"}}},
        {with("password", "1234567"), {{"password", "Mật khẩu tối thiểu 8 ký tự"}}},
        {with("password", "mậtkhẩu"), {{"password", "Mật khẩu tối thiểu 8 ký tự"}}},
        {with("password", std::string(129, 'x')), {{"password", "Mật khẩu tối đa 128 ký tự"}}},
        {without("password"), {{"password", "Mật khẩu tối thiểu 8 ký tự"}}},
        {with("role", "ke_toan"), {{"role", "Vai trò không hợp lệ"}}},
        {with("role", "Admin"), {{"role", "Vai trò không hợp lệ"}}},
        {without("role"), {{"role", "Vai trò không hợp lệ"}}},
    };
    // Issues are turned into a path-to-message object, so the comparison ignores their order.
    for (const auto& [body, expected] : refused) {
        const Answer answer = post(body);
        EXPECT_EQ(answer.status, 422) << body.dump();
        json issues = json::object();
        for (const json& issue : issues_of(answer)) {
            issues[issue["path"].get<std::string>()] = issue["message"];
        }
        EXPECT_EQ(issues, expected) << body.dump();
        // With one issue, the top-level message is that issue's own message and not the generic
        // one.
        EXPECT_EQ(answer.body["message"], expected.begin().value()) << body.dump();
    }

    // Three members are sent but four issues come back, because the missing role counts too. With
    // more than one issue, the top-level message becomes the generic form message.
    json everything_wrong = {{"username", "x"}, {"fullName", ""}, {"password", "short"}};
    const Answer several = post(everything_wrong);
    EXPECT_EQ(several.status, 422);
    EXPECT_EQ(issues_of(several).size(), 4u);
    EXPECT_EQ(several.body["message"],
              "Dữ liệu chưa hợp lệ, vui lòng kiểm tra các ô được đánh dấu");

    // Accepted: trimmed, user name in lower case, e-mail optional, password
    // kept exactly (spaces and all, 8 to 128 characters).
    // Members set to the given values; "drop" removes one.
    auto changed = [&](const json& changes, const char* drop = nullptr) {
        json body = valid;
        for (const auto& [member, value] : changes.items()) {
            body[member] = value;
        }
        if (drop != nullptr) {
            body.erase(drop);
        }
        return body;
    };
    // The username is trimmed and lower-cased ("  Ban.02 " becomes "ban.02"). An empty or null
    // e-mail is stored as null. Eight spaces pass as a password because passwords are not trimmed.
    // The 50-character username and 128-character password are the accepted upper bounds.
    const std::pair<json, json> accepted[] = {
        {with("username", "  Ban.02 "),
         {{"username", "ban.02"}, {"fullName", "Bán Hai"}, {"email", "ban02@tavelo.vn"}}},
        {changed({{"username", "ban_03"}, {"fullName", "  Bán Ba  "}, {"email", ""}}),
         {{"username", "ban_03"}, {"fullName", "Bán Ba"}, {"email", nullptr}}},
        {changed({{"username", std::string(50, 'b')}, {"password", "        "}}, "email"),
         {{"username", std::string(50, 'b')}, {"email", nullptr}}},
        {changed({{"username", "ban-04"}, {"email", nullptr}, {"password", std::string(128, 'p')}}),
         {{"username", "ban-04"}, {"email", nullptr}}},
    };
    for (const auto& [body, expected] : accepted) {
        const Answer answer = post(body);
        ASSERT_EQ(answer.status, 201) << body.dump() << " " << answer.text;
        for (const auto& [member, value] : expected.items()) {
            EXPECT_EQ(answer.body[member], value) << member << " of " << body.dump();
        }
        EXPECT_EQ(answer.body["isActive"], true);
        EXPECT_EQ(answer.body["role"], "ban_hang");
    }
    // Signing in with eight spaces proves the password was stored exactly as sent. "BAN.02"
    // signing in shows that sign-in also ignores case in the user name.
    EXPECT_EQ(m_app.sign_in(std::string(50, 'b'), "        ").status, 200);
    EXPECT_EQ(m_app.sign_in("BAN.02", "mật khẩu 2026").status, 200);
}

TEST_F(UsersTest, UpdateChangesOnlyWhatIsSentAndChecksIt) {
    const std::int64_t kho = create("kho.01", "Kho Một", "thu_kho", "kho01@tavelo.vn");
    create("ban.01", "Bán Một", "ban_hang", "ban01@tavelo.vn");

    // Only fullName, email, role and isActive are applied. The username and password in this body
    // are ignored, which the answer and the failed sign-in on the next check confirm.
    const Answer renamed = patch(
        kho,
        {{"fullName", "  Kho Chính "}, {"username", "other"}, {"password", "ignored-password"}});
    ASSERT_EQ(renamed.status, 200) << renamed.text;
    EXPECT_EQ(renamed.body, (json{{"id", kho},
                                  {"username", "kho.01"},
                                  {"fullName", "Kho Chính"},
                                  {"email", "kho01@tavelo.vn"},
                                  {"role", "thu_kho"},
                                  {"isActive", true}}));
    EXPECT_EQ(m_app.sign_in("kho.01", "ignored-password").status, 401);

    // The account's own address in a different case is not a clash with itself. Clearing the
    // e-mail with "" stores null, and it can be set again afterwards.
    EXPECT_EQ(patch(kho, {{"email", "KHO01@tavelo.vn"}}).status, 200) << "its own address";
    EXPECT_EQ(patch(kho, {{"email", ""}}).body["email"], nullptr);
    EXPECT_EQ(patch(kho, {{"email", "kho01@tavelo.vn"}}).body["email"], "kho01@tavelo.vn");

    // A null fullName is refused like an empty one. The string "false" is refused because isActive
    // must be a JSON boolean.
    const std::pair<json, json> refused[] = {
        {{{"email", "Ban01@Tavelo.vn"}}, {{"email", "Email đã được dùng cho tài khoản khác"}}},
        {{{"email", "kho01"}}, {{"email", "Email không hợp lệ"}}},
        {{{"fullName", ""}}, {{"fullName", "Nhập họ tên"}}},
        {{{"fullName", nullptr}}, {{"fullName", "Nhập họ tên"}}},
        {{{"role", "boss"}}, {{"role", "Vai trò không hợp lệ"}}},
        {{{"isActive", "false"}}, {{"isActive", "Trạng thái phải là có hoặc không"}}},
    };
    for (const auto& [body, expected] : refused) {
        const Answer answer = patch(kho, body);
        EXPECT_EQ(answer.status, 422) << body.dump();
        json issues = json::object();
        for (const json& issue : issues_of(answer)) {
            issues[issue["path"].get<std::string>()] = issue["message"];
        }
        EXPECT_EQ(issues, expected) << body.dump();
    }
    // An unknown numeric id gives 404 with the not-found message. A non-numeric id is also a 404,
    // though no message is checked for it.
    const Answer missing = patch(999, {{"fullName", "Ai"}});
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body["message"], "Không tìm thấy tài khoản");
    EXPECT_EQ(m_app.call("PATCH", "/users/abc", json::object(), m_app.admin_token()).status, 404);
}

TEST_F(UsersTest, NobodyLocksOrDemotesThemselves) {
    const std::string self = "Không thể tự khóa hoặc tự hạ quyền tài khoản đang đăng nhập.";
    const std::int64_t me = m_app.admin_id();
    // Each of role and isActive that would lock or demote the caller gets its own issue, and role
    // comes before isActive when both are sent. The check at /auth/me then confirms nothing was
    // applied.
    const std::pair<json, json> refused[] = {
        {{{"isActive", false}}, json::array({{{"path", "isActive"}, {"message", self}}})},
        {{{"role", "quan_ly"}}, json::array({{{"path", "role"}, {"message", self}}})},
        {{{"role", "thu_kho"}, {"isActive", false}},
         json::array(
             {{{"path", "role"}, {"message", self}}, {{"path", "isActive"}, {"message", self}}})},
    };
    for (const auto& [body, issues] : refused) {
        const Answer answer = patch(me, body);
        EXPECT_EQ(answer.status, 422) << body.dump();
        EXPECT_EQ(issues_of(answer), issues) << body.dump();
    }
    const Answer unchanged = m_app.call("GET", "/auth/me", std::nullopt, m_app.admin_token());
    EXPECT_EQ(unchanged.body["role"], "admin");
    EXPECT_EQ(unchanged.body["isActive"], true);
    // Sending one's own values back, as the form does, is fine.
    EXPECT_EQ(
        patch(me, {{"fullName", "Quản trị"}, {"role", "admin"}, {"isActive", true}, {"email", ""}})
            .status,
        200);

    // Another administrator may be locked while this one remains.
    const std::int64_t second = create("admin2", "Quản trị hai", "admin");
    EXPECT_EQ(patch(second, {{"isActive", false}}).status, 200);
}

// The route guard and the self rule leave an administrator only one way to
// remove the last active administrator: a race with another one. The service
// checks inside its write, which is what this drives directly.
TEST_F(UsersTest, TheLastActiveAdministratorStays) {
    const std::int64_t admin = m_app.admin_id();
    const std::int64_t second = create("admin2", "Quản trị hai", "admin");
    // A principal for admin2 is built by hand after admin2 is locked. Calling the service directly
    // with it skips the HTTP layer. Because the caller is not the target, the self rule does not
    // apply either, so only the service's last-administrator check can refuse.
    const http::Principal other{.user_id = second, .username = "admin2", .role = "admin"};
    // Locking admin2 first leaves the existing admin as the only active administrator.
    ASSERT_TRUE(m_app.users().update(
        second, {{"isActive", false}},
        http::Principal{.user_id = admin, .username = "admin", .role = "admin"}));

    const std::pair<json, const char*> last_admin[] = {
        {{{"isActive", false}}, "isActive"},
        {{{"role", "quan_ly"}}, "role"},
    };
    // Both locking and demoting the last active administrator are refused as Invalid. Each gives a
    // single issue under the member that would have removed it.
    for (const auto& [body, path] : last_admin) {
        auto refused = m_app.users().update(admin, body, other);
        ASSERT_FALSE(refused) << body.dump();
        EXPECT_EQ(refused.error().kind, ErrorKind::Invalid);
        ASSERT_EQ(refused.error().issues.size(), 1u);
        EXPECT_EQ(refused.error().issues[0],
                  (Issue{path, "Phải còn ít nhất một quản trị viên đang hoạt động"}));
    }
    const Answer still = m_app.call("GET", "/auth/me", std::nullopt, m_app.admin_token());
    EXPECT_EQ(still.body["role"], "admin");
    EXPECT_EQ(still.body["isActive"], true);
}

// A too-short password is refused and the old one still works. An unknown id gives 404.
TEST_F(UsersTest, ResetPasswordChecksTheNewPassword) {
    const std::int64_t kho = create("kho.01", "Kho Một", "thu_kho");
    const std::string path = "/users/" + std::to_string(kho) + "/reset-password";
    const Answer short_one =
        m_app.call("POST", path, json{{"password", "1234567"}}, m_app.admin_token());
    EXPECT_EQ(short_one.status, 422);
    EXPECT_EQ(issues_of(short_one),
              json::array({{{"path", "password"}, {"message", "Mật khẩu tối thiểu 8 ký tự"}}}));
    EXPECT_EQ(m_app.sign_in("kho.01", "mật khẩu 2026").status, 200) << "unchanged";

    EXPECT_EQ(m_app
                  .call("POST", "/users/999/reset-password", json{{"password", "mật khẩu mới"}},
                        m_app.admin_token())
                  .status,
              404);
    // A successful reset answers 204 with an empty body. The spaces around the new password are
    // kept, so the trimmed form is rejected at sign-in.
    const Answer done =
        m_app.call("POST", path, json{{"password", " mật khẩu mới "}}, m_app.admin_token());
    EXPECT_EQ(done.status, 204);
    EXPECT_TRUE(done.text.empty());
    EXPECT_EQ(m_app.sign_in("kho.01", " mật khẩu mới ").status, 200);
    EXPECT_EQ(m_app.sign_in("kho.01", "mật khẩu mới").status, 401);
}

// Three entries are expected: the create, the update and the reset. The refused create and the
// refused demotion of the admin add nothing.
TEST_F(UsersTest, EveryAccountChangeIsAuditedWithoutThePassword) {
    const std::int64_t kho = create("kho.01", "Kho Một", "thu_kho", "kho@tavelo.vn");
    const std::string id = std::to_string(kho);
    EXPECT_EQ(patch(kho, {{"fullName", "Kho Hai"}, {"email", ""}, {"role", "quan_ly"}}).status,
              200);
    EXPECT_EQ(m_app
                  .call("POST", "/users/" + id + "/reset-password",
                        json{{"password", "mật khẩu mới 2026"}}, m_app.admin_token())
                  .status,
              204);
    // Refused writes leave no entry: a field check, and the last-administrator
    // check, which runs after the change inside the transaction.
    EXPECT_EQ(post({{"username", "kho.01"}, {"fullName", "X"}, {"password", "mật khẩu 2026"},
                    {"role", "thu_kho"}})
                  .status,
              422);
    EXPECT_EQ(patch(m_app.admin_id(), {{"role", "quan_ly"}}).status, 422);

    const json entries = user_audit(m_app.database());
    ASSERT_EQ(entries.size(), 3u) << entries.dump(2);
    // Snapshots hold username, fullName, email, role and isActive only, with no id and nothing
    // about the password. An update stores the whole account before and after the change.
    const json account = {{"username", "kho.01"},
                          {"fullName", "Kho Một"},
                          {"email", "kho@tavelo.vn"},
                          {"role", "thu_kho"},
                          {"isActive", true}};
    json changed = account;
    changed["fullName"] = "Kho Hai";
    changed["email"] = nullptr;
    changed["role"] = "quan_ly";
    EXPECT_EQ(entries[0], (json{{"entityId", kho},
                                {"action", "create"},
                                {"userId", m_app.admin_id()},
                                {"label", "kho.01"},
                                {"before", nullptr},
                                {"after", account}}));
    EXPECT_EQ(entries[1]["action"], "update");
    EXPECT_EQ(entries[1]["before"], account);
    EXPECT_EQ(entries[1]["after"], changed);
    EXPECT_EQ(entries[2]["action"], "reset_password");
    EXPECT_EQ(entries[2]["label"], "kho.01");
    EXPECT_EQ(entries[2]["before"], nullptr);
    // A reset keeps no before snapshot and records only when the password changed. The exact time
    // expected means the test app's clock gives a fixed time.
    EXPECT_EQ(entries[2]["after"], (json{{"passwordChangedAt", "2026-01-05T00:00:00Z"}}));

    // Neither the passwords nor anything of their hashes reach the log.
    const std::string text = entries.dump();
    // Searches the whole dumped log for the password text, a hash scheme's name, and member names
    // for the password and its hash.
    for (const char* secret : {"mật khẩu", "argon2", "\"password\"", "passwordHash"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
}

TEST_F(UsersTest, AFailedAuditEntryUndoesTheAccountChange) {
    const std::int64_t kho = create("kho.01", "Kho Một", "thu_kho");
    // The token is taken before the trigger exists, so it is a live session that a lock or a reset
    // would end.
    const std::string kho_token = m_app.token("kho.01", "mật khẩu 2026");
    // From here on, every insert into audit_log aborts. Each of the next three writes therefore
    // fails at its audit step, after its account change was already made in the same transaction.
    ASSERT_TRUE(m_app.database().write([](db::Connection& conn) {
        return conn.exec("CREATE TRIGGER audit_refused BEFORE INSERT ON audit_log "
                         "BEGIN SELECT RAISE(ABORT, 'audit refused'); END");
    }));

    // A failed audit entry surfaces as a 500, not as a validation error.
    EXPECT_EQ(post({{"username", "ban.01"}, {"fullName", "Bán Một"}, {"password", "mật khẩu 2026"},
                    {"role", "ban_hang"}})
                  .status,
              500);
    EXPECT_EQ(patch(kho, {{"fullName", "Kho Hai"}, {"isActive", false}}).status, 500);
    EXPECT_EQ(m_app
                  .call("POST", "/users/" + std::to_string(kho) + "/reset-password",
                        json{{"password", "mật khẩu mới 2026"}}, m_app.admin_token())
                  .status,
              500);

    // Nothing of the three writes stayed: no new account, the old name and
    // state, the session the lock and the reset would have ended, and the
    // old password.
    EXPECT_EQ(usernames(list("")), (std::vector<std::string>{"admin", "kho.01"}));
    // The old token still works and shows the old name and active state. This proves the lock and
    // the session ending were rolled back with the failed audit.
    const Answer me = m_app.call("GET", "/auth/me", std::nullopt, kho_token);
    EXPECT_EQ(me.status, 200);
    EXPECT_EQ(me.body["fullName"], "Kho Một");
    EXPECT_EQ(me.body["isActive"], true);
    EXPECT_EQ(m_app.sign_in("kho.01", "mật khẩu 2026").status, 200);
}

} // namespace
} // namespace tavelo::auth
