/*
 * Tests masking and dropping of price fields against the embedded policy, with the role codes the
 * tests use. A purchase-order record with line items is masked for roles the tests expect to be
 * denied or allowed. List answers, nested members and wrong-shaped members are exercised. Write
 * bodies are expected to lose only the denied price fields.
 */
#include "policy/price_fields.h"

#include <gtest/gtest.h>

namespace tavelo::policy {
namespace {

using json = nlohmann::json;

// Each call parses a fresh record, so a masked copy can be compared with an untouched one.
json purchase_order() {
    return json::parse(R"({
        "id": 4, "number": "DM25-0001", "totalAmount": "1200000", "discountPct": null,
        "lines": [
            {"productId": 1, "qty": "2", "unitPrice": "500000", "amount": "1000000"},
            {"productId": 2, "qty": "1", "unitPrice": "200000", "amount": "200000"}
        ]})");
}

// otherCosts is absent from the record and discountPct is already null. This shows that masking
// adds no keys and leaves existing nulls as they are.
constexpr std::string_view PURCHASE_ORDER_PRICES[] = {"totalAmount", "discountPct", "otherCosts",
                                                      "lines[].unitPrice", "lines[].amount"};

TEST(PriceFields, AnswersShowNullWhereTheRoleMayNotSee) {
    json hidden = purchase_order();
    // The test expects thu_kho to be denied purchase_price. Present fields become null, while qty
    // and number keep their values.
    mask_hidden_prices(hidden, "thu_kho", "purchase_price", PURCHASE_ORDER_PRICES);
    EXPECT_TRUE(hidden["totalAmount"].is_null());
    EXPECT_FALSE(hidden.contains("otherCosts")); // absent stays absent
    for (const json& line : hidden["lines"]) {
        EXPECT_TRUE(line["unitPrice"].is_null());
        EXPECT_TRUE(line["amount"].is_null());
        EXPECT_FALSE(line["qty"].is_null());
    }
    EXPECT_EQ(hidden["number"], "DM25-0001");

    // These roles are expected to see purchase_price, so masking must leave the record identical.
    for (const char* role : {"admin", "quan_ly", "mua_hang"}) {
        json shown = purchase_order();
        mask_hidden_prices(shown, role, "purchase_price", PURCHASE_ORDER_PRICES);
        EXPECT_EQ(shown, purchase_order()) << role;
    }
    // A role outside the five sees no price at all.
    json unknown = purchase_order();
    // An undefined role is denied every price kind, so even the second line's unitPrice becomes
    // null.
    mask_hidden_prices(unknown, "ke_toan", "purchase_price", PURCHASE_ORDER_PRICES);
    EXPECT_TRUE(unknown["lines"][1]["unitPrice"].is_null());
}

TEST(PriceFields, ListAnswersAndNestedMembers) {
    json list = {
        {"rows", json::array({{{"code", "A"}, {"value", "10"}, {"totals", {{"value", "3"}}}},
                              {{"code", "B"}, {"value", "20"}}})},
        {"total", 2}};
    // "rows[].totals.value" walks into every row and then into its totals object. The second row
    // has no totals and is skipped.
    mask_hidden_prices(list, "mua_hang", "cost", {"rows[].value", "rows[].totals.value"});
    EXPECT_TRUE(list["rows"][0]["value"].is_null());
    EXPECT_TRUE(list["rows"][0]["totals"]["value"].is_null());
    EXPECT_TRUE(list["rows"][1]["value"].is_null());
    EXPECT_EQ(list["total"], 2);

    // Members of the wrong shape are left alone rather than failing.
    json odd = {{"lines", "not a list"}, {"totals", 5}};
    // "lines" is not an array and "totals" is not an object, so both paths end early and the
    // record is unchanged.
    mask_hidden_prices(odd, "thu_kho", "cost", {"lines[].unitCost", "totals.value"});
    EXPECT_EQ(odd, (json{{"lines", "not a list"}, {"totals", 5}}));
}

TEST(PriceFields, WritesDropWhatTheRoleMayNotSet) {
    json body = {{"note", "x"},
                 {"lines", json::array({{{"qty", "3"}, {"unitPrice", "9"}, {"discountPct", "1"}},
                                        {{"qty", "4"}}})}};
    constexpr std::string_view receipt_prices[] = {"lines[].unitPrice", "lines[].discountPct"};
    json kept = body;
    // mua_hang is allowed, so the body must come back unchanged.
    drop_hidden_prices(kept, "mua_hang", "purchase_price", receipt_prices);
    EXPECT_EQ(kept, body);

    // For thu_kho the keys are removed, not nulled. The second line had no price keys and stays
    // {"qty":"4"}.
    drop_hidden_prices(body, "thu_kho", "purchase_price", receipt_prices);
    EXPECT_EQ(body,
              (json{{"note", "x"}, {"lines", json::array({{{"qty", "3"}}, {{"qty", "4"}}})}}));
}

} // namespace
} // namespace tavelo::policy
