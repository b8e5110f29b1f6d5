#include "login_throttle.h"

#include <algorithm>

namespace tavelo::auth {

namespace {

std::chrono::seconds whole_seconds_until(TimePoint until, TimePoint now) {
    const auto wait = std::chrono::ceil<std::chrono::seconds>(until - now);
    return std::max(wait, std::chrono::seconds(1));
}

} // namespace

bool LoginThrottle::forgotten(const Record& record, TimePoint now) const {
    if (record.in_flight > 0) {
        return false;
    }
    const TimePoint quiet_since = std::max(record.last_failure, record.next_allowed);
    return record.failures == 0 || now - quiet_since >= m_limits.forget_after;
}

void LoginThrottle::sweep(Table& table, TimePoint now) {
    if (table.size() < THROTTLE_SWEEP_SIZE) {
        return;
    }
    std::erase_if(table, [&](const auto& entry) { return forgotten(entry.second, now); });
}

std::optional<std::chrono::seconds> LoginThrottle::wait_for(Table& table, std::string_view key,
                                                            int limit, TimePoint now) {
    const auto it = table.find(std::string(key));
    if (it == table.end()) {
        return std::nullopt;
    }
    Record& record = it->second;
    if (forgotten(record, now)) {
        table.erase(it);
        return std::nullopt;
    }
    if (now < record.next_allowed) {
        return whole_seconds_until(record.next_allowed, now);
    }
    if (record.in_flight > 0 && record.failures + record.in_flight >= limit) {
        // Another attempt is being evaluated and could be the one that
        // reaches the limit; this one waits for its verdict.
        return std::chrono::seconds(1);
    }
    return std::nullopt;
}

std::optional<std::chrono::seconds> LoginThrottle::begin(std::string_view login,
                                                         std::string_view address, TimePoint now) {
    std::lock_guard lock(m_mutex);
    const auto account_wait = wait_for(m_accounts, login, m_limits.account_failures, now);
    const auto address_wait = wait_for(m_addresses, address, m_limits.address_failures, now);
    if (account_wait || address_wait) {
        return std::max(account_wait.value_or(std::chrono::seconds(0)),
                        address_wait.value_or(std::chrono::seconds(0)));
    }
    sweep(m_accounts, now);
    sweep(m_addresses, now);
    ++m_accounts[std::string(login)].in_flight;
    ++m_addresses[std::string(address)].in_flight;
    return std::nullopt;
}

void LoginThrottle::record_failure(Record& record, int limit, TimePoint now) const {
    ++record.failures;
    record.last_failure = now;
    if (record.failures < limit) {
        return;
    }
    // 30 s at the limit, then 60 s, 120 s, … up to the cap. The shift is
    // bounded so that a long run of failures cannot overflow it.
    const int doublings = std::min(record.failures - limit, 20);
    const std::chrono::seconds doubled(m_limits.first_wait.count() << doublings);
    const std::chrono::seconds wait = std::min(doubled, m_limits.max_wait);
    record.next_allowed = now + wait;
}

void LoginThrottle::finish(std::string_view login, std::string_view address, Outcome outcome,
                           TimePoint now) {
    std::lock_guard lock(m_mutex);
    Record& account = m_accounts[std::string(login)];
    Record& from = m_addresses[std::string(address)];
    account.in_flight = std::max(account.in_flight - 1, 0);
    from.in_flight = std::max(from.in_flight - 1, 0);

    if (outcome == Outcome::Failure) {
        record_failure(account, m_limits.account_failures, now);
        record_failure(from, m_limits.address_failures, now);
    } else if (outcome == Outcome::Success) {
        // Only the account's count is cleared: a guesser who also holds a
        // valid account of their own must not be able to reset the count of
        // their address by signing in with it.
        account.failures = 0;
        account.next_allowed = {};
    }
    if (account.failures == 0 && account.in_flight == 0) {
        m_accounts.erase(std::string(login));
    }
    if (from.failures == 0 && from.in_flight == 0) {
        m_addresses.erase(std::string(address));
    }
}

} // namespace tavelo::auth
