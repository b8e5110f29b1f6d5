#pragma once
// Price figures a role may not see. Reads answer them as null, and writes
// ignore them, so that a role without the right can neither learn a price nor
// set one, and the client's "key left out means keep" rule keeps working.
#include "policy/permissions.h"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

namespace tavelo::policy {

/// A price field is named by its member path in the JSON record: a member
/// ("totalAmount"), a nested member ("totals.value"), or "[]" after an array
/// member for the same field in every element ("lines[].unitPrice",
/// "rows[].lines[].amount" for a list answer). A resource keeps its list as a
/// constant array: `constexpr std::string_view PRODUCT_SALE_PRICES[] = {...};`
using PriceFields = std::span<const std::string_view>;

/// In an answer: sets every listed field that is present to null when `role`
/// may not see prices of `kind`. Nothing changes for a role that may.
void mask_hidden_prices(nlohmann::json& answer, std::string_view role, std::string_view kind,
                        PriceFields fields,
                        const Permissions& permissions = Permissions::embedded());

/// In a write body: removes every listed field when `role` may not see prices
/// of `kind`, so that the stored value is kept as if the key had been left
/// out. The request is not refused.
void drop_hidden_prices(nlohmann::json& body, std::string_view role, std::string_view kind,
                        PriceFields fields,
                        const Permissions& permissions = Permissions::embedded());

inline void mask_hidden_prices(nlohmann::json& answer, std::string_view role, std::string_view kind,
                               std::initializer_list<std::string_view> fields,
                               const Permissions& permissions = Permissions::embedded()) {
    mask_hidden_prices(answer, role, kind, PriceFields(fields.begin(), fields.size()), permissions);
}

inline void drop_hidden_prices(nlohmann::json& body, std::string_view role, std::string_view kind,
                               std::initializer_list<std::string_view> fields,
                               const Permissions& permissions = Permissions::embedded()) {
    drop_hidden_prices(body, role, kind, PriceFields(fields.begin(), fields.size()), permissions);
}

} // namespace tavelo::policy
