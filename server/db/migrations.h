#pragma once
// Schema migrations: numbered SQL scripts compiled into the binary and applied
// in order, each in its own transaction together with its version record, so
// the database is always at one whole schema version or the next.
#include "common/error.h"
#include "core/result.h"
#include "db/database.h"

#include <span>
#include <string>
#include <string_view>

namespace tavelo::db {

struct Migration {
    int version;
    std::string_view name; // file name without ".sql", e.g. "0001_accounts"
    std::string_view sql;
};

/// The migrations in db/migrations/, embedded at build time, by version.
std::span<const Migration> embedded_migrations();

struct MigrationOutcome {
    int from_version = 0;
    int to_version = 0;
};

/// Brings the database up to the last migration in `migrations`, which must be
/// numbered 1, 2, 3, … without gaps. A database already past the last known
/// version belongs to a newer server and is refused untouched.
Result<MigrationOutcome, Error> migrate(Database& db, std::span<const Migration> migrations);

/// The version recorded in the database (0 for a new one).
Result<int, Error> schema_version(Database& db);

} // namespace tavelo::db
