/*
 * Tests the permission policy from three sides. The embedded text must equal the policy file on
 * disk. The server's answers must match a plain nlohmann reading of that file, cell by cell,
 * including for a role the file does not define. Malformed policies must be refused with an error
 * that names the problem.
 */
#include "policy/permissions.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tavelo::policy {
namespace {

// Binary mode compares the exact bytes with no newline translation. A missing file yields an empty
// string, which the caller's ASSERT_FALSE catches.
std::string file_text() {
    std::ifstream in(TAVELO_PERMISSIONS_FILE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The interface reads policy/permissions.json directly; the server must
// enforce exactly the same bytes.
TEST(Permissions, EmbeddedDataIsThePolicyFile) {
    const std::string text = file_text();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(embedded_permissions_text(), text);
    EXPECT_TRUE(check_embedded());
}

// Every cell of the file's matrix, read with a plain JSON parser, against what
// the server's reading of it answers; plus a role outside the five.
TEST(Permissions, AnswersEveryCellOfTheFile) {
    const auto file = nlohmann::json::parse(file_text());
    const Permissions& p = Permissions::embedded();

    std::vector<std::string> codes;
    for (const auto& role : file["roles"]) {
        codes.push_back(role["code"]);
    }
    ASSERT_EQ(p.roles().size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(p.roles()[i].code, codes[i]);
        EXPECT_EQ(p.roles()[i].label, file["roles"][i]["label"]);
        EXPECT_EQ(p.role_rank(codes[i]), i);
    }
    // Adds a code the file does not define, so every later check also confirms that it is denied
    // everywhere.
    codes.push_back("ke_toan");
    EXPECT_FALSE(p.is_role("ke_toan"));

    std::size_t cells = 0;
    for (const auto& [resource, actions] : file["resources"].items()) {
        for (const auto& [action, roles] : actions.items()) {
            EXPECT_TRUE(p.has_right(resource, action));
            for (const std::string& code : codes) {
                // The role list is searched as JSON. Each element is compared with the std::string
                // code, so a listed code means the right is expected.
                const bool listed = std::find(roles.begin(), roles.end(), code) != roles.end();
                EXPECT_EQ(p.can(code, resource, action), listed)
                    << code << " " << action << " " << resource;
                ++cells;
            }
        }
    }
    // Every file pair is checked against every code, so cells equals file pairs × codes. The
    // equality holds only if the server has no (resource, action) pair beyond the file's.
    EXPECT_EQ(p.rights().size() * codes.size(), cells);
    for (const auto& [kind, roles] : file["priceKinds"].items()) {
        for (const std::string& code : codes) {
            const bool listed = std::find(roles.begin(), roles.end(), code) != roles.end();
            EXPECT_EQ(p.can_see_price(code, kind), listed) << code << " " << kind;
        }
    }
    // Checks that names absent from the file's matrix and price kinds grant nothing, even to
    // admin.
    EXPECT_FALSE(p.has_right("catalog", "delete"));
    EXPECT_FALSE(p.can("admin", "catalog", "delete"));
    EXPECT_FALSE(p.can("admin", "warehouse_map", "read"));
    EXPECT_FALSE(p.can_see_price("admin", "secret_price"));
}

TEST(Permissions, BrokenPolicyIsRefusedWithItsReason) {
    // Each case pairs a bad policy with a substring its error must contain. In the last case
    // priceKinds.cost is a plain string rather than a list.
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "not a JSON object"},
        {R"({"resources": {"a": {"read": []}}, "priceKinds": {}})", "\"roles\""},
        {R"({"roles": [{"code": "admin", "label": "A"}, {"code": "admin", "label": "B"}],
             "resources": {"a": {"read": []}}, "priceKinds": {}})",
         "repeated"},
        {R"({"roles": [{"code": "admin", "label": "A"}],
             "resources": {"a": {"read": ["admni"]}}, "priceKinds": {}})",
         "unknown role \"admni\""},
        {R"({"roles": [{"code": "admin", "label": "A"}],
             "resources": {"a": {"read": ["admin"]}}, "priceKinds": {"cost": "admin"}})",
         "priceKinds.cost"},
    };
    for (const auto& [text, reason] : cases) {
        auto parsed = Permissions::parse(text);
        ASSERT_FALSE(parsed) << text;
        EXPECT_NE(parsed.error().find(reason), std::string::npos) << parsed.error();
    }
}

} // namespace
} // namespace tavelo::policy
