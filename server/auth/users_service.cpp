/*
 * Carries out the users endpoints by combining the body readers, the users table queries, session
 * removal and audit entries. Body checks and password hashing run before any transaction; the
 * checks that need the database (taken names and addresses, changes to the caller's own account,
 * the last active administrator) run with the write inside one m_db.write call. Every change made
 * there also writes an audit entry in that same call, with before and after snapshots that leave
 * out passwords. Listing reads all accounts once, then filters, sorts and pages them in memory.
 */
#include "users_service.h"

#include "admin/audit.h"
#include "auth/sessions_repo.h"
#include "auth/user_input.h"
#include "common/issues.h"
#include "common/text_fold.h"
#include "policy/permissions.h"

#include <algorithm>

namespace tavelo::auth {

namespace {

Error not_found() {
    return Error::not_found(std::string(USER_NOT_FOUND_MESSAGE));
}

// What the audit log keeps of an account. The password and its hash are
// never part of it: the log is readable by managers, and a hash is still
// something to guess against.
nlohmann::json user_snapshot(const User& user) {
    // A missing address is written as JSON null so that every snapshot has the same five keys.
    return {{"username", user.username},
            {"fullName", user.full_name},
            {"email", user.email ? nlohmann::json(*user.email) : nlohmann::json(nullptr)},
            {"role", user.role},
            {"isActive", user.is_active}};
}

Result<void, Error> audit(db::Connection& conn, const http::Principal& caller,
                          const User& user, std::string action, nlohmann::json before,
                          nlohmann::json after) {
    // A caller whose user_id is 0 or below is recorded with no user id; the label is the account's
    // username.
    return admin::record(conn, {.entity = "user",
                                .entity_id = user.id,
                                .action = std::move(action),
                                .user_id = caller.user_id > 0
                                               ? std::optional<std::int64_t>(caller.user_id)
                                               : std::nullopt,
                                .label = user.username,
                                .before = std::move(before),
                                .after = std::move(after)});
}

bool matches(const User& user, const std::string& folded_q) {
    const auto has = [&](std::string_view text) {
        return fold_for_search(text).find(folded_q) != std::string::npos;
    };
    // folded_q is folded once by the caller; each field is folded on every call and matches when
    // the query occurs anywhere inside it.
    return has(user.username) || has(user.full_name) || (user.email && has(*user.email));
}

// -1, 0 or 1 for one sort field. Full names compare by their folded form
// first, so that "Đặng" sorts among the D's rather than after "Z"; roles in
// the fixed role order.
int compare_field(const User& a, const User& b, std::string_view field) {
    // Uses only <, so it works for strings and role ranks alike.
    auto three_way = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (field == "fullName") {
        const int folded = three_way(fold_for_search(a.full_name), fold_for_search(b.full_name));
        // Falls back to the raw names so that two names that fold to the same text still get a
        // fixed order.
        return folded != 0 ? folded : three_way(a.full_name, b.full_name);
    }
    if (field == "role") {
        const auto& p = policy::Permissions::embedded();
        return three_way(p.role_rank(a.role), p.role_rank(b.role));
    }
    // Any other field name, including one not recognised here, sorts by username.
    return three_way(a.username, b.username);
}

// keys is taken by value, so the default key is added to this copy only; no keys means username
// ascending.
void sort_users(std::vector<User>& users, std::vector<http::SortKey> keys) {
    if (keys.empty()) {
        keys.push_back({"username", false});
    }
    std::stable_sort(users.begin(), users.end(), [&](const User& a, const User& b) {
        for (const http::SortKey& key : keys) {
            const int order = compare_field(a, b, key.field);
            if (order != 0) {
                // Example: order 1 means a sorts after b ascending, so with descending set, a goes
                // first.
                return key.descending ? order > 0 : order < 0;
            }
        }
        // Ties on every key fall back to id, which gives one fixed order for a given set of
        // accounts.
        return a.id < b.id;
    });
}

} // namespace

Result<UserPage, Error> UsersService::list(const http::ListQuery& query) {
    // Accounts number in the tens, so the whole table is read and filtered
    // here, where case and accents can be folded properly.
    auto users = m_db.read([](db::Connection& conn) { return all_users(conn); });
    if (!users) {
        return unexpected(users.error());
    }
    if (!query.q.empty()) {
        const std::string folded_q = fold_for_search(query.q);
        std::erase_if(*users, [&](const User& user) { return !matches(user, folded_q); });
    }
    sort_users(*users, query.sort);

    UserPage page;
    // total counts the rows left after filtering, before the page is cut from them.
    page.total = static_cast<std::int64_t>(users->size());
    // The query's first_row and row_count both take the filtered total, and the page's rows are
    // copies of that slice.
    const auto first = users->begin() + query.first_row(page.total);
    page.rows.assign(first, first + query.row_count(page.total));
    return page;
}

Result<User, Error> UsersService::create(const nlohmann::json& body,
                                         const http::Principal& caller) {
    auto input = read_new_user(body);
    if (!input) {
        return unexpected(input.error());
    }
    // Hashing takes a noticeable moment, so it happens before the write
    // transaction rather than while holding the writer.
    auto hash = hash_password(input->password, m_password_cost);
    if (!hash) {
        return unexpected(hash.error());
    }
    const std::string now = format_utc_iso(m_now());
    return m_db.write([&](db::Connection& conn) -> Result<User, Error> {
        // Both duplicate checks run before the issues are returned, so a taken username and a
        // taken address are reported together.
        IssueList issues;
        auto name_taken = username_taken(conn, input->username);
        if (!name_taken) {
            return unexpected(name_taken.error());
        }
        if (*name_taken) {
            issues.add("username", std::string(USERNAME_TAKEN_MESSAGE));
        }
        // Accounts without an address skip the check, so any number of them may have none.
        if (input->email) {
            auto mail_taken = email_taken(conn, *input->email, std::nullopt);
            if (!mail_taken) {
                return unexpected(mail_taken.error());
            }
            if (*mail_taken) {
                issues.add("email", std::string(EMAIL_TAKEN_MESSAGE));
            }
        }
        if (auto checked = issues.result(); !checked) {
            return unexpected(checked.error());
        }
        NewUser user{.username = input->username,
                     .full_name = input->full_name,
                     .email = input->email,
                     .role = input->role,
                     .password_hash = *hash};
        auto id = insert_user(conn, user, now);
        if (!id) {
            return unexpected(id.error());
        }
        // Built from the input and the new id rather than read back; is_active is true to match
        // the insert.
        User created{.id = *id,
                     .username = input->username,
                     .full_name = input->full_name,
                     .email = input->email,
                     .role = input->role,
                     .is_active = true};
        // A creation has no before state, so before is JSON null.
        if (auto logged = audit(conn, caller, created, "create", nullptr, user_snapshot(created));
            !logged) {
            return unexpected(logged.error());
        }
        return created;
    });
}

Result<User, Error> UsersService::update(std::int64_t id, const nlohmann::json& body,
                                         const http::Principal& caller) {
    auto changes = read_user_changes(body);
    if (!changes) {
        return unexpected(changes.error());
    }
    const std::string now = format_utc_iso(m_now());
    return m_db.write([&](db::Connection& conn) -> Result<User, Error> {
        auto found = find_user(conn, id);
        if (!found) {
            return unexpected(found.error());
        }
        if (!*found) {
            return unexpected(not_found());
        }
        // after starts as a copy of the stored account, and only the members present in the PATCH
        // overwrite it.
        const User before = **found;
        User after = before;
        if (changes->full_name) {
            after.full_name = *changes->full_name;
        }
        if (changes->email) {
            // The inner optional may be empty, which clears the stored address.
            after.email = *changes->email;
        }
        if (changes->role) {
            after.role = *changes->role;
        }
        if (changes->is_active) {
            after.is_active = *changes->is_active;
        }

        IssueList issues;
        // Callers may still change their own name and address, or reactivate themselves, but not
        // change their own role or deactivate themselves.
        if (id == caller.user_id) {
            if (after.role != before.role) {
                issues.add("role", std::string(SELF_PROTECTION_MESSAGE));
            }
            if (!after.is_active && before.is_active) {
                issues.add("isActive", std::string(SELF_PROTECTION_MESSAGE));
            }
        }
        // Clearing the address or keeping it unchanged skips the lookup; a changed address is
        // checked against every other account.
        if (after.email && after.email != before.email) {
            auto taken = email_taken(conn, *after.email, id);
            if (!taken) {
                return unexpected(taken.error());
            }
            if (*taken) {
                issues.add("email", std::string(EMAIL_TAKEN_MESSAGE));
            }
        }
        if (auto checked = issues.result(); !checked) {
            return unexpected(checked.error());
        }

        // The last-administrator check below returns its error after this update has run, so it
        // relies on the write call discarding the transaction's changes when the lambda returns an
        // error.
        if (auto stored = update_user(conn, after, now); !stored) {
            return unexpected(stored.error());
        }
        // Counted after the change, inside the same transaction, so that two
        // administrators demoting each other at once cannot both succeed.
        const bool was_active_admin = before.role == "admin" && before.is_active;
        const bool is_active_admin = after.role == "admin" && after.is_active;
        // Example: the only active admin changing role to "staff" and staying active gives a count
        // of 0 and an error under "role"; deactivating that admin reports under "isActive".
        if (was_active_admin && !is_active_admin) {
            auto admins = count_active_admins(conn);
            if (!admins) {
                return unexpected(admins.error());
            }
            if (*admins == 0) {
                const char* path = after.is_active ? "role" : "isActive";
                return unexpected(Error::invalid({{path, std::string(LAST_ADMIN_MESSAGE)}}));
            }
        }
        // Sessions are removed only on the change from active to inactive, so the account's open
        // sessions end with it.
        if (before.is_active && !after.is_active) {
            if (auto revoked = delete_user_sessions(conn, id); !revoked) {
                return unexpected(revoked.error());
            }
        }
        // The label is after.username, which equals the stored name because updates never change
        // it.
        if (auto logged = audit(conn, caller, after, "update", user_snapshot(before),
                                user_snapshot(after));
            !logged) {
            return unexpected(logged.error());
        }
        return after;
    });
}

Result<void, Error> UsersService::reset_password(std::int64_t id, const nlohmann::json& body,
                                                 const http::Principal& caller) {
    auto password = read_new_password(body);
    if (!password) {
        return unexpected(password.error());
    }
    // An unknown id is answered before the costly hash.
    auto exists = m_db.read([&](db::Connection& conn) { return find_user(conn, id); });
    if (!exists) {
        return unexpected(exists.error());
    }
    if (!*exists) {
        return unexpected(not_found());
    }
    auto hash = hash_password(*password, m_password_cost);
    if (!hash) {
        return unexpected(hash.error());
    }
    const std::string now = format_utc_iso(m_now());
    return m_db.write([&](db::Connection& conn) -> Result<void, Error> {
        // Looked up again inside the write because the earlier read was a separate transaction.
        auto found = find_user(conn, id);
        if (!found) {
            return unexpected(found.error());
        }
        if (!*found) {
            return unexpected(not_found());
        }
        if (auto stored = set_password_hash(conn, id, *hash, now); !stored) {
            // stored already has the lambda's Result<void, Error> type, so it is returned as it
            // is.
            return stored;
        }
        // Every session of the account is removed, including the caller's own when resetting their
        // own password.
        if (auto revoked = delete_user_sessions(conn, id); !revoked) {
            return revoked;
        }
        // Only the moment is recorded, so the entry shows that the password
        // changed and when, and nothing about it.
        return audit(conn, caller, **found, "reset_password", nullptr,
                     {{"passwordChangedAt", now}});
    });
}

} // namespace tavelo::auth
