// The catalog over HTTP with real sign-in: the partner rule for every role,
// and a product created, searched without accents and read without prices.
#include "app/test_app.h"

#include <gtest/gtest.h>

namespace tavelo::catalog {
namespace {

using app::testing::TestApp;
using nlohmann::json;

// SetUp signs in one user per role, and the checks below walk the roles in this order.
const char* const ROLES[] = {"admin", "quan_ly", "mua_hang", "ban_hang", "thu_kho"};

class CatalogRoutes : public ::testing::Test {
  protected:
    // admin uses the app's own admin token; every other role gets a new user named after the role
    // and a session for it.
    void SetUp() override {
        for (const char* role : ROLES) {
            m_tokens[role] = std::string(role) == "admin"
                                 ? m_app.admin_token()
                                 : m_app.session_for(m_app.add_user(std::string("u.") + role, role));
        }
    }
    app::testing::Answer call(const std::string& role, const std::string& method,
                              const std::string& path, std::optional<json> body = std::nullopt) {
        // at throws for a role SetUp did not create.
        return m_app.call(method, path, body, m_tokens.at(role));
    }

    TestApp m_app;
    std::map<std::string, std::string> m_tokens;
};

// Builds a full partner body with every optional text empty and no payment days; only the code,
// the name and the two type flags vary.
json partner(const std::string& code, bool supplier, bool customer) {
    return {{"code", code},         {"name", "Công ty " + code}, {"isSupplier", supplier},
            {"isCustomer", customer}, {"taxCode", ""},           {"address", ""},
            {"contactName", ""},     {"phone", ""},             {"email", ""},
            {"bankAccount", ""},     {"representative", ""},    {"representativeTitle", ""},
            {"note", ""},            {"isActive", true},        {"paymentDays", nullptr}};
}

TEST_F(CatalogRoutes, PartnerWritesFollowTheTypesEachRoleMayWrite) {
    const auto both = call("admin", "POST", "/partners", partner("BOTH", true, true));
    ASSERT_EQ(both.status, 201) << both.text;
    // This partner is both supplier and customer, so editing it needs write rights on both types.
    const std::string both_path = "/partners/" + std::to_string(both.body["id"].get<int>());

    struct Expected {
        int edit_both, add_supplier, add_customer;
    };
    // From this table: mua_hang may add suppliers and ban_hang may add customers, but neither may
    // edit BOTH, since it is also of the other type. thu_kho may write no partner, and every role
    // may still read it.
    const std::map<std::string, Expected> expected = {
        {"admin", {200, 201, 201}},    {"quan_ly", {200, 201, 201}}, {"mua_hang", {403, 201, 403}},
        {"ban_hang", {403, 403, 201}}, {"thu_kho", {403, 403, 403}},
    };
    for (const char* role : ROLES) {
        const Expected& e = expected.at(role);
        const std::string r(role);
        // Each role creates partners under its own code, NCC- or KH- plus the role, so the creates
        // in the loop never clash on a taken code.
        EXPECT_EQ(call(r, "PATCH", both_path, json{{"note", r}}).status, e.edit_both) << r;
        EXPECT_EQ(call(r, "POST", "/partners", partner("NCC-" + r, true, false)).status,
                  e.add_supplier)
            << r;
        EXPECT_EQ(call(r, "POST", "/partners", partner("KH-" + r, false, true)).status,
                  e.add_customer)
            << r;
        EXPECT_EQ(call(r, "GET", both_path).status, 200) << r;
    }
    const auto refused = call("mua_hang", "PATCH", both_path, json{{"note", "x"}});
    // The refusal carries a fixed user-facing message, not only the 403 status.
    EXPECT_EQ(refused.body["message"], "Bạn không có quyền thực hiện thao tác này");
}

TEST_F(CatalogRoutes, ProductFromCreationToAnAccentlessSearchWithoutPrices) {
    std::vector<int> units;
    // The first unit becomes the base unit, and the other two become alternate units with factors
    // 10 and 240.
    for (const char* name : {"Gói", "Hộp", "Thùng"}) {
        const auto unit = call("quan_ly", "POST", "/uoms", json{{"name", name}});
        ASSERT_EQ(unit.status, 201) << unit.text;
        units.push_back(unit.body["id"]);
    }
    const json body = {{"code", "cp-500"},
                       {"name", "Cà phê rang xay 500g"},
                       {"origin", "Việt Nam"},
                       {"packing", nullptr},
                       {"groupId", nullptr},
                       {"baseUomId", units[0]},
                       {"trackLot", true},
                       {"defaultVatType", "rate"},
                       {"defaultVatRate", "8"},
                       {"minStock", "10"},
                       {"defaultPurchasePrice", "85000"},
                       {"defaultSalePrice", "120000"},
                       {"uoms",
                        {{{"uomId", units[1]}, {"factor", "10"}},
                         {{"uomId", units[2]}, {"factor", "240"}}}}};
    const auto created = call("quan_ly", "POST", "/products", body);
    ASSERT_EQ(created.status, 201) << created.text;
    // The code was sent in lower case and comes back in upper case, so the service normalises
    // codes before saving.
    EXPECT_EQ(created.body["code"], "CP-500");
    EXPECT_EQ(created.body["uoms"].size(), 2u);

    const auto duplicate = call("admin", "POST", "/products", body);
    // The same body again is refused with 422 and one issue on code: the lower-case cp-500 is
    // normalised before the duplicate check and so matches CP-500.
    EXPECT_EQ(duplicate.status, 422);
    EXPECT_EQ(duplicate.body["issues"], json::parse(R"([{"path":"code","message":"Mã đã tồn tại"}])"));

    // q=ca+phe, with + read as a space, finds the accented name, so search matches without
    // accents; thu_kho may read but gets no prices.
    const auto found = call("thu_kho", "GET", "/products?q=ca+phe&pageSize=20&sort=name:asc");
    ASSERT_EQ(found.status, 200) << found.text;
    ASSERT_EQ(found.body["total"], 1);
    EXPECT_EQ(found.body["rows"][0]["defaultPurchasePrice"], nullptr);
    EXPECT_EQ(found.body["rows"][0]["defaultSalePrice"], nullptr);
    const auto path = "/products/" + std::to_string(created.body["id"].get<int>());
    const auto read = call("thu_kho", "GET", path);
    EXPECT_EQ(read.body["defaultPurchasePrice"], nullptr);
    EXPECT_EQ(read.body["trackLot"], true);
    EXPECT_EQ(call("thu_kho", "PATCH", path, json{{"name", "x"}}).status, 403);
    // mua_hang gets the purchase price back as the decimal text it was sent in, 85000.
    EXPECT_EQ(call("mua_hang", "GET", path).body["defaultPurchasePrice"], "85000");
    // A non-numeric groupId filter is rejected with 400.
    EXPECT_EQ(call("admin", "GET", "/products?groupId=x").status, 400);
}

} // namespace
} // namespace tavelo::catalog
