#include "price_fields.h"

namespace tavelo::policy {

namespace {

enum class Change { Null, Remove };

// Walks `path` ("lines[].unitPrice") from `node` and changes the field at its
// end wherever it is present. Parts that do not exist, or are not the object
// or array the path expects, are skipped: a record without lines has no line
// prices to hide.
void change_field(nlohmann::json& node, std::string_view path, Change change) {
    if (!node.is_object()) {
        return;
    }
    const std::size_t dot = path.find('.');
    std::string_view part = path.substr(0, dot);
    const std::string_view rest =
        dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    const bool every = part.ends_with("[]");
    if (every) {
        part.remove_suffix(2);
    }
    const auto member = node.find(part);
    if (member == node.end()) {
        return;
    }
    if (every) {
        if (!member->is_array()) {
            return;
        }
        for (nlohmann::json& element : *member) {
            if (rest.empty()) {
                continue; // "lines[]" alone names no field
            }
            change_field(element, rest, change);
        }
        return;
    }
    if (!rest.empty()) {
        change_field(*member, rest, change);
        return;
    }
    if (change == Change::Null) {
        *member = nullptr;
    } else {
        node.erase(member);
    }
}

void apply(nlohmann::json& value, std::string_view role, std::string_view kind, PriceFields fields,
           const Permissions& permissions, Change change) {
    if (permissions.can_see_price(role, kind)) {
        return;
    }
    for (const std::string_view field : fields) {
        change_field(value, field, change);
    }
}

} // namespace

void mask_hidden_prices(nlohmann::json& answer, std::string_view role, std::string_view kind,
                        PriceFields fields, const Permissions& permissions) {
    apply(answer, role, kind, fields, permissions, Change::Null);
}

void drop_hidden_prices(nlohmann::json& body, std::string_view role, std::string_view kind,
                        PriceFields fields, const Permissions& permissions) {
    apply(body, role, kind, fields, permissions, Change::Remove);
}

} // namespace tavelo::policy
