#pragma once
// Slows down password guessing. Failed sign-ins are counted per login name
// and per client address; past a limit each further attempt must wait, and
// the wait doubles with every further failure up to a cap. There is no
// permanent lock-out: once the wait is over an attempt is evaluated again, and
// a record is forgotten after a quiet period.
//
// The state lives in memory only. A restart forgets it, which costs an
// attacker a restart per batch of guesses and spares the database a write on
// every failed sign-in.
#include "common/clock.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tavelo::auth {

struct ThrottleLimits {
    /// Failures for one login name before attempts must wait.
    int account_failures = 5;
    /// Failures from one client address, over all login names.
    int address_failures = 20;
    /// The wait after reaching a limit; it doubles with each further failure.
    std::chrono::seconds first_wait{30};
    std::chrono::seconds max_wait{15 * 60};
    /// A record is forgotten this long after its last failure, or after the
    /// end of its last wait when that is later.
    std::chrono::seconds forget_after{15 * 60};
};

class LoginThrottle {
  public:
    explicit LoginThrottle(ThrottleLimits limits = {}) : m_limits(limits) {}

    enum class Outcome {
        Failure, // unknown login or wrong password
        Success, // signed in: the login name's failures are forgotten
        Neither, // evaluated without a verdict on the password (a locked account)
    };

    /// Registers an attempt about to be evaluated. Nothing when it may go
    /// ahead; otherwise the wait in whole seconds (at least 1), and the attempt
    /// must be refused without looking at the password. Once a limit is
    /// reached only one attempt per login name or address is evaluated at a
    /// time, so parallel requests cannot slip extra guesses past the count.
    std::optional<std::chrono::seconds> begin(std::string_view login, std::string_view address,
                                              TimePoint now);

    /// Ends an attempt that begin() let through; must be called exactly once.
    void finish(std::string_view login, std::string_view address, Outcome outcome, TimePoint now);

  private:
    struct Record {
        int failures = 0;
        int in_flight = 0;
        TimePoint last_failure{};
        TimePoint next_allowed{};
    };
    using Table = std::unordered_map<std::string, Record>;

    std::optional<std::chrono::seconds> wait_for(Table& table, std::string_view key, int limit,
                                                 TimePoint now);
    void record_failure(Record& record, int limit, TimePoint now) const;
    bool forgotten(const Record& record, TimePoint now) const;
    void sweep(Table& table, TimePoint now);

    ThrottleLimits m_limits;
    std::mutex m_mutex;
    Table m_accounts;
    Table m_addresses;
};

/// Tables are swept of forgotten records whenever they grow past this size,
/// which bounds the memory an attacker spraying login names can take.
inline constexpr std::size_t THROTTLE_SWEEP_SIZE = 10'000;

} // namespace tavelo::auth
