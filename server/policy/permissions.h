#pragma once
// Who may do what: the fixed roles, the permission matrix (resource → action →
// roles) and the price-visibility rule (price kind → roles). The data comes
// from policy/permissions.json, embedded at build time and shared with the
// interface, so this is the only place either side learns the rules.
#include "core/result.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavelo::policy {

struct RoleInfo {
    std::string code;
    std::string label;
};

class Permissions {
  public:
    /// Reads the JSON form of the policy file. Refuses a file whose lists name
    /// a role it does not define, so that a misspelt role cannot quietly grant
    /// or withhold a right.
    static Result<Permissions, std::string> parse(std::string_view json_text);

    /// The policy this server was built with. The file's shape is checked by
    /// the tests and at start (app::run calls check_embedded()); reaching this
    /// with a broken file stops the process.
    static const Permissions& embedded();

    /// The roles in their fixed order (the order of every role list).
    const std::vector<RoleInfo>& roles() const { return m_roles; }
    bool is_role(std::string_view code) const;
    /// The role's place in the fixed order; roles().size() for an unknown code.
    std::size_t role_rank(std::string_view code) const;

    /// Whether the matrix has this (resource, action) at all.
    bool has_right(std::string_view resource, std::string_view action) const;
    /// Whether `role` holds the right. An unknown role, resource or action
    /// holds nothing.
    bool can(std::string_view role, std::string_view resource, std::string_view action) const;

    bool has_price_kind(std::string_view kind) const;
    /// Whether `role` may see figures of the price kind. An unknown role or
    /// kind sees nothing.
    bool can_see_price(std::string_view role, std::string_view kind) const;

    /// Every (resource, action) of the matrix, in name order.
    std::vector<std::pair<std::string, std::string>> rights() const;

  private:
    using RoleSet = std::set<std::string, std::less<>>;
    std::vector<RoleInfo> m_roles;
    std::map<std::string, std::map<std::string, RoleSet, std::less<>>, std::less<>> m_matrix;
    std::map<std::string, RoleSet, std::less<>> m_price_kinds;
};

/// The text of policy/permissions.json as it was at build time.
std::string_view embedded_permissions_text();

/// Parses the embedded policy; the error says what is wrong with the file.
Result<void, std::string> check_embedded();

} // namespace tavelo::policy
