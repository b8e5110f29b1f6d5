/*
 * Turns the JSON permission policy into an ordered role list, a resource → action → role-set
 * matrix and a price-kind → role-set map, then answers lookups against them. parse reads the roles
 * first because every role list in the matrix and in priceKinds is checked against them. embedded
 * parses the built-in text once and keeps it for the life of the process. check_embedded runs the
 * same parse but hands back the error. The maps use std::less<>, so the string_view lookups need
 * no temporary strings.
 */
#include "permissions.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace tavelo::policy {

namespace {

using json = nlohmann::json;

// Checks that `list` is an array of strings that each name one of `roles`, and returns them as a
// set, so ["admin","admin"] becomes one entry. An empty array is accepted and grants nothing.
// `where` begins each error, e.g. "priceKinds.cost must be a list of role codes".
Result<std::set<std::string, std::less<>>, std::string>
read_role_list(const json& list, const std::vector<RoleInfo>& roles, const std::string& where) {
    if (!list.is_array()) {
        return unexpected(where + " must be a list of role codes");
    }
    std::set<std::string, std::less<>> out;
    for (const json& item : list) {
        if (!item.is_string()) {
            return unexpected(where + " must be a list of role codes");
        }
        const auto code = item.get<std::string>();
        bool known = false;
        for (const RoleInfo& role : roles) {
            // A plain scan of every role for each code. The first unknown code stops the whole
            // parse.
            known = known || role.code == code;
        }
        if (!known) {
            return unexpected(where + " names the unknown role \"" + code + "\"");
        }
        out.insert(code);
    }
    return out;
}

} // namespace

Result<Permissions, std::string> Permissions::parse(std::string_view json_text) {
    // With exceptions turned off, text that is not JSON comes back as a discarded value instead of
    // throwing. That case and a non-object top level share one error.
    const json data = json::parse(json_text, nullptr, false);
    if (data.is_discarded() || !data.is_object()) {
        return unexpected(std::string("the policy is not a JSON object"));
    }
    Permissions out;

    // A missing key falls back to a null value, which fails the array check, so a missing "roles"
    // and a wrong-typed one get the same error.
    const json& roles = data.contains("roles") ? data["roles"] : json();
    if (!roles.is_array() || roles.empty()) {
        return unexpected(std::string("\"roles\" must be a non-empty list"));
    }
    for (const json& role : roles) {
        if (!role.is_object() || !role.contains("code") || !role["code"].is_string() ||
            !role.contains("label") || !role["label"].is_string()) {
            return unexpected(std::string("each role needs a text \"code\" and \"label\""));
        }
        const auto code = role["code"].get<std::string>();
        // is_role sees only the roles added so far, which is how a repeated code is caught. The
        // order in which roles are pushed here becomes their rank.
        if (code.empty() || out.is_role(code)) {
            return unexpected("the role code \"" + code + "\" is empty or repeated");
        }
        out.m_roles.push_back({code, role["label"].get<std::string>()});
    }

    const json& resources = data.contains("resources") ? data["resources"] : json();
    if (!resources.is_object() || resources.empty()) {
        return unexpected(std::string("\"resources\" must be a non-empty object"));
    }
    for (const auto& [resource, actions] : resources.items()) {
        if (!actions.is_object()) {
            return unexpected("resource \"" + resource + "\" must map actions to role lists");
        }
        // operator[] creates the resource's entry before its actions are read, so a resource given
        // {} is stored but has no right in has_right or rights().
        auto& entry = out.m_matrix[resource];
        for (const auto& [action, list] : actions.items()) {
            auto granted = read_role_list(list, out.m_roles, resource + "." + action);
            if (!granted) {
                return unexpected(granted.error());
            }
            entry[action] = std::move(*granted);
        }
    }

    // Unlike "resources", priceKinds may be an empty object. A missing key still fails, because
    // null is not an object.
    const json& kinds = data.contains("priceKinds") ? data["priceKinds"] : json();
    if (!kinds.is_object()) {
        return unexpected(std::string("\"priceKinds\" must be an object"));
    }
    for (const auto& [kind, list] : kinds.items()) {
        auto granted = read_role_list(list, out.m_roles, "priceKinds." + kind);
        if (!granted) {
            return unexpected(granted.error());
        }
        out.m_price_kinds[kind] = std::move(*granted);
    }
    return out;
}

// The static is built on the first call only, and that initialisation is thread-safe. A parse
// failure prints its reason and aborts, so callers always get a usable reference.
const Permissions& Permissions::embedded() {
    static const Permissions instance = [] {
        auto parsed = parse(embedded_permissions_text());
        if (!parsed) {
            std::fprintf(stderr, "tavelo-server: the embedded permission policy is broken: %s\n",
                         parsed.error().c_str());
            std::abort();
        }
        return std::move(*parsed);
    }();
    return instance;
}

Result<void, std::string> check_embedded() {
    auto parsed = Permissions::parse(embedded_permissions_text());
    if (!parsed) {
        return unexpected("the embedded permission policy is broken: " + parsed.error());
    }
    return {};
}

bool Permissions::is_role(std::string_view code) const {
    // role_rank answers roles().size() for an unknown code, so "rank below size" means the code is
    // defined.
    return role_rank(code) < m_roles.size();
}

// Returns the first match. parse refuses repeated codes, so it is also the only match.
std::size_t Permissions::role_rank(std::string_view code) const {
    for (std::size_t i = 0; i < m_roles.size(); ++i) {
        if (m_roles[i].code == code) {
            return i;
        }
    }
    return m_roles.size();
}

// True for any listed (resource, action), even one whose role list is empty. can() is the check
// for a specific role.
bool Permissions::has_right(std::string_view resource, std::string_view action) const {
    const auto entry = m_matrix.find(resource);
    return entry != m_matrix.end() && entry->second.find(action) != entry->second.end();
}

bool Permissions::can(std::string_view role, std::string_view resource,
                      std::string_view action) const {
    const auto entry = m_matrix.find(resource);
    if (entry == m_matrix.end()) {
        return false;
    }
    const auto granted = entry->second.find(action);
    return granted != entry->second.end() && granted->second.contains(role);
}

bool Permissions::has_price_kind(std::string_view kind) const {
    return m_price_kinds.find(kind) != m_price_kinds.end();
}

bool Permissions::can_see_price(std::string_view role, std::string_view kind) const {
    const auto entry = m_price_kinds.find(kind);
    return entry != m_price_kinds.end() && entry->second.contains(role);
}

// The std::map order gives pairs sorted by resource, then by action. Actions with empty role lists
// are included, and resources without actions add nothing.
std::vector<std::pair<std::string, std::string>> Permissions::rights() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [resource, actions] : m_matrix) {
        for (const auto& [action, roles] : actions) {
            out.emplace_back(resource, action);
        }
    }
    return out;
}

} // namespace tavelo::policy
