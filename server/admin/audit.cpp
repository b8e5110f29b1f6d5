/*
 * Writes one audit_log row per recorded action, stamped with the current UTC time, storing each
 * snapshot as JSON text or as SQL null when that side has none.
 */
#include "admin/audit.h"

#include "common/clock.h"

namespace tavelo::admin {

namespace {

std::optional<std::string> snapshot_text(const nlohmann::json& snapshot) {
    if (snapshot.is_null()) {
        return std::nullopt;
    }
    // Indent -1 gives one-line text, and the replace handler substitutes invalid UTF-8 rather than
    // throwing.
    return snapshot.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

Result<void, Error> record(db::Connection& conn, const AuditEntry& entry) {
    return conn.run("INSERT INTO audit_log (at, user_id, entity, entity_id, action, label, "
                    "before_json, after_json) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    utc_now_iso(), entry.user_id, entry.entity, entry.entity_id, entry.action,
                    entry.label, snapshot_text(entry.before), snapshot_text(entry.after));
}

} // namespace tavelo::admin
