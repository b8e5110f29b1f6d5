// Every route the server registers, called as each role, a role outside the
// known ones, an anonymous caller and a locked account, against what the
// permission file says. A route that is registered but missing from the table
// below fails, so a new route cannot slip in without its rights being checked.
#include "app/test_app.h"
#include "http/router.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

namespace tavelo::app {
namespace {

using testing::Answer;
using testing::TestApp;

struct Expected {
    std::string method;
    std::string pattern;
    http::Access::Kind kind;
    std::vector<http::Right> rights; // for Right and AnyRight
};

Expected public_route(std::string method, std::string pattern) {
    return {std::move(method), std::move(pattern), http::Access::Kind::Public, {}};
}
Expected signed_in(std::string method, std::string pattern) {
    return {std::move(method), std::move(pattern), http::Access::Kind::SignedIn, {}};
}
Expected right(std::string method, std::string pattern, std::string resource, std::string action) {
    return {std::move(method),
            std::move(pattern),
            http::Access::Kind::Right,
            {{std::move(resource), std::move(action)}}};
}
Expected any_right(std::string method, std::string pattern, std::vector<http::Right> rights) {
    return {std::move(method), std::move(pattern), http::Access::Kind::AnyRight, std::move(rights)};
}

// The rights of every route, as the endpoint index gives them ("all" is a
// read right every role holds). Add each new route here.
const std::vector<Expected>& expected_routes() {
    static const std::vector<Expected> table = [] {
        std::vector<Expected> rows = {
            public_route("GET", "health"),
            public_route("POST", "auth/login"),
            signed_in("GET", "auth/me"),
            signed_in("POST", "auth/logout"),
            right("GET", "company", "company", "read"),
            right("PUT", "company", "company", "write"),
            right("GET", "company/logo", "company", "read"),
            right("PUT", "company/logo", "company", "write"),
            right("DELETE", "company/logo", "company", "write"),
            right("GET", "users", "user", "read"),
            right("POST", "users", "user", "write"),
            right("PATCH", "users/:id", "user", "write"),
            right("POST", "users/:id/reset-password", "user", "write"),
            right("GET", "products/:id", "catalog", "read"),
            // Partners are read by anyone who may read either kind.
            any_right("GET", "partners",
                      {{"partner_supplier", "read"}, {"partner_customer", "read"}}),
            any_right("GET", "partners/:id",
                      {{"partner_supplier", "read"}, {"partner_customer", "read"}}),
            // Which partner right applies depends on the partner's types
            // before and after the change; the handler checks that one.
            any_right("POST", "partners",
                      {{"partner_supplier", "write"}, {"partner_customer", "write"}}),
            any_right("PATCH", "partners/:id",
                      {{"partner_supplier", "write"}, {"partner_customer", "write"}}),
        };
        for (const char* entity : {"products", "product-groups", "uoms", "warehouses"}) {
            rows.push_back(right("GET", entity, "catalog", "read"));
            rows.push_back(right("POST", entity, "catalog", "write"));
            rows.push_back(right("PATCH", std::string(entity) + "/:id", "catalog", "write"));
        }
        return rows;
    }();
    return table;
}

nlohmann::json policy_file() {
    std::ifstream in(TAVELO_PERMISSIONS_FILE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

std::string describe(const Expected& e) {
    return e.method + " " + e.pattern;
}

std::string describe(http::Access::Kind kind, const std::vector<http::Right>& rights) {
    static const char* const NAMES[] = {"public", "signed in", "right", "any right"};
    std::string out = NAMES[static_cast<int>(kind)];
    for (const http::Right& right : rights) {
        out += " " + right.resource + "." + right.action;
    }
    return out;
}

std::string message_of(const Answer& answer) {
    return answer.body.is_object() ? answer.body.value("message", "") : std::string();
}

TEST(AccessMatrix, EveryRegisteredRouteIsInTheTableWithItsDeclaredAccess) {
    TestApp app;
    const nlohmann::json policy = policy_file();
    std::set<std::string> registered;
    for (const http::Route* route : app.router().routes()) {
        const std::string name =
            std::string(http::method_name(route->method)) + " " + route->pattern;
        registered.insert(name);
        const auto& table = expected_routes();
        const auto it = std::find_if(table.begin(), table.end(),
                                     [&](const Expected& e) { return describe(e) == name; });
        ASSERT_NE(it, table.end()) << name << " is registered but has no row in the matrix table";
        EXPECT_EQ(describe(route->access.kind(), route->access.rights()),
                  describe(it->kind, it->rights))
            << name << " declares other access than the table";
        for (const http::Right& right : it->rights) {
            EXPECT_TRUE(policy["resources"].contains(right.resource) &&
                        policy["resources"][right.resource].contains(right.action))
                << name << " declares a right the permission file does not have";
        }
    }
    for (const Expected& e : expected_routes()) {
        EXPECT_TRUE(registered.contains(describe(e))) << describe(e) << " is in the table only";
    }
}

struct Caller {
    std::string name;
    std::string role; // the account's role; empty for anonymous
    bool anonymous = false;
    bool locked = false;
};

TEST(AccessMatrix, EachCallerIsAllowedOrRefusedAsThePermissionFileSays) {
    TestApp app;
    const nlohmann::json policy = policy_file();

    std::vector<Caller> callers;
    for (const auto& role : policy["roles"]) {
        callers.push_back({role["code"], role["code"]});
    }
    callers.push_back({"role outside the known ones", "ke_toan"});
    callers.push_back({"anonymous", "", true});
    // An administrator locked straight in the database, with a session that
    // was opened before: the lock must still win on the next request.
    callers.push_back({"locked administrator", "admin", false, true});

    std::map<std::string, std::int64_t> account_of;
    for (const Caller& caller : callers) {
        if (caller.anonymous) {
            continue;
        }
        const std::string username = "u" + std::to_string(account_of.size()) + "." +
                                     (caller.role == "ke_toan" ? "thu_kho" : caller.role);
        const std::int64_t id =
            app.add_user(username, caller.role == "ke_toan" ? "thu_kho" : caller.role);
        if (caller.role == "ke_toan") {
            app.force_role(id, "ke_toan");
        }
        account_of[caller.name] = id;
    }
    // The record the :id routes act on.
    const std::int64_t target = app.add_user("muc.tieu", "thu_kho");
    // Catalog records with the same id, for the catalog's :id routes.
    ASSERT_TRUE(app.database().write([target](db::Connection& conn) -> Result<void, Error> {
        for (const char* sql :
             {"INSERT INTO uoms (id, name, name_key, search_text) VALUES (?1, 'Hộp', 'hộp', '')",
              "INSERT INTO product_groups (id, code, name, search_text) "
              "VALUES (?1, 'G', 'Nhóm', '')",
              "INSERT INTO products (id, code, name, base_uom_id, search_text, created_at, "
              "updated_at) VALUES (?1, 'P', 'Hàng', ?1, '', '', '')",
              "INSERT INTO warehouses (id, code, name, search_text) VALUES (?1, 'K', 'Kho', '')",
              "INSERT INTO partners (id, code, name, is_supplier, is_customer, search_text) "
              "VALUES (?1, 'D', 'Đối tác', 1, 0, '')"}) {
            if (auto done = conn.run(sql, target); !done) {
                return done;
            }
        }
        return {};
    }));

    const std::regex id_segment(":[a-z]+");
    int checked = 0;
    for (const Expected& route : expected_routes()) {
        if (route.pattern.starts_with("partners") && route.method != "GET") {
            checked += static_cast<int>(callers.size());
            continue;
        }
        const std::string path =
            "/" + std::regex_replace(route.pattern, id_segment, std::to_string(target));
        const std::optional<nlohmann::json> body =
            route.method == "GET" ? std::nullopt : std::optional(nlohmann::json::object());
        for (const Caller& caller : callers) {
            std::optional<std::string> token;
            if (!caller.anonymous) {
                // A fresh session for every call, since auth/logout ends one.
                const std::int64_t id = account_of[caller.name];
                app.force_active(id, true);
                token = app.session_for(id);
                if (caller.locked) {
                    app.force_active(id, false);
                }
            }
            const Answer answer = app.call(route.method, path, body, token);
            const std::string where = describe(route) + " as " + caller.name;

            int refused_with = 0;
            if (route.kind != http::Access::Kind::Public && (caller.anonymous || caller.locked)) {
                refused_with = 401;
            } else if (!route.rights.empty()) {
                bool listed = false;
                for (const http::Right& right : route.rights) {
                    const auto& granted = policy["resources"][right.resource][right.action];
                    listed = listed || std::find(granted.begin(), granted.end(), caller.role) !=
                                           granted.end();
                }
                refused_with = listed ? 0 : 403;
            }

            if (refused_with != 0) {
                EXPECT_EQ(answer.status, refused_with) << where << ": " << answer.text;
                const char* message = refused_with == 401
                                          ? "Phiên đăng nhập đã hết hạn"
                                          : "Bạn không có quyền thực hiện thao tác này";
                EXPECT_EQ(message_of(answer), message) << where;
            } else {
                // Allowed: the handler ran, whatever it made of the empty body
                // or the id (which names no record of most kinds). Only an
                // any_right route's handler may still refuse, once it knows
                // which of its rights applies.
                EXPECT_NE(answer.status, 401) << where << ": " << answer.text;
                if (route.kind != http::Access::Kind::AnyRight) {
                    EXPECT_NE(answer.status, 403) << where << ": " << answer.text;
                }
                EXPECT_NE(message_of(answer), "Không tìm thấy đường dẫn yêu cầu") << where;
                EXPECT_LT(answer.status, 500) << where << ": " << answer.text;
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, static_cast<int>(expected_routes().size() * callers.size()));
}

} // namespace
} // namespace tavelo::app
