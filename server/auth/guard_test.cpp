/*
 * Checks authorize against the embedded permission matrix with a table of role and access pairs,
 * each run under a principal whose role alone varies. Every refusal must be a Forbidden error
 * carrying the fixed message.
 */
#include "auth/guard.h"

#include <gtest/gtest.h>

namespace tavelo::auth {
namespace {

using http::Access;

TEST(Guard, GrantsExactlyWhatTheMatrixGivesTheRole) {
    const auto& permissions = policy::Permissions::embedded();
    const Access partner_write =
        Access::any_right({{"partner_supplier", "write"}, {"partner_customer", "write"}});
    // The table includes edge cases: any_right({}) is refused even to admin, signed_in passes a
    // role that holds none of the listed rights, and an empty role is refused.
    const struct {
        const char* role;
        Access access;
        bool allowed;
    } cases[] = {
        {"quan_ly", Access::right("catalog", "write"), true},
        {"thu_kho", Access::right("catalog", "write"), false},
        {"thu_kho", Access::right("receipt", "write"), true},
        {"thu_kho", Access::right("opening_stock", "write"), false},
        {"admin", Access::right("stock_report", "write"), false},
        {"admin", Access::right("warehouse_map", "read"), false},
        {"mua_hang", partner_write, true},
        {"ban_hang", partner_write, true},
        {"thu_kho", partner_write, false},
        {"admin", Access::any_right({}), false},
        {"ke_toan", Access::right("catalog", "read"), false},
        {"ke_toan", partner_write, false},
        {"ke_toan", Access::signed_in(), true},
        {"", Access::right("company", "read"), false},
    };
    for (const auto& c : cases) {
        const http::Principal who{.user_id = 1, .username = "x", .role = c.role, .session_id = 1};
        auto decided = authorize(permissions, who, c.access);
        // Streaming the role names the failing row in the output, though several rows share a
        // role.
        EXPECT_EQ(static_cast<bool>(decided), c.allowed) << c.role;
        if (!decided) {
            EXPECT_EQ(decided.error().kind, ErrorKind::Forbidden);
            EXPECT_EQ(decided.error().message, "Bạn không có quyền thực hiện thao tác này");
        }
    }
}

} // namespace
} // namespace tavelo::auth
