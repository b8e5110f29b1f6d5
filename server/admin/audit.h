#pragma once
// The audit log: one entry per create, update or other recorded action, with
// the record's state before and after. Entries are written on the same
// connection and inside the same transaction as the change they describe, so
// a change that is rolled back leaves no entry and a stored change always has
// one.
#include "common/error.h"
#include "core/result.h"
#include "db/connection.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tavelo::admin {

/// The signed-in user a request acts for: whose rights apply and who is
/// named in the audit log.
struct Caller {
    std::int64_t user_id = 0;
    std::string role;
};

struct AuditEntry {
    /// An entity code: "product", "product_group", "uom", "warehouse",
    /// "partner", "user", "purchase_order", "sales_order", "stock_document",
    /// "company".
    std::string entity;
    std::int64_t entity_id = 0;
    /// An action code: "create", "update", "update_logo", …
    std::string action;
    /// The acting user; nothing for the system itself.
    std::optional<std::int64_t> user_id;
    /// What names the record in the log: its code, number or name.
    std::string label;
    /// Null when there is no snapshot on that side.
    nlohmann::json before;
    nlohmann::json after;
};

/// Adds an entry with the current time. Call it inside Database::write.
Result<void, Error> record(db::Connection& conn, const AuditEntry& entry);

} // namespace tavelo::admin
