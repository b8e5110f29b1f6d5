#include "auth/login_throttle.h"

#include <gtest/gtest.h>

namespace tavelo::auth {
namespace {

using std::chrono::seconds;
using Outcome = LoginThrottle::Outcome;

const TimePoint START = TimePoint(seconds(1'767'571'200));

// Runs one attempt to its end; the wait when it was refused.
std::optional<seconds> attempt(LoginThrottle& throttle, std::string_view login,
                               std::string_view address, Outcome outcome, TimePoint at) {
    if (auto wait = throttle.begin(login, address, at)) {
        return wait;
    }
    throttle.finish(login, address, outcome, at);
    return std::nullopt;
}

TEST(LoginThrottle, WaitsGrowAfterTheAccountLimitAndStopAtTheCap) {
    LoginThrottle throttle;
    TimePoint now = START;
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(attempt(throttle, "kho", "10.0.0.1", Outcome::Failure, now)) << i;
    }
    // After the fifth failure even a good attempt waits, from any address.
    EXPECT_EQ(throttle.begin("kho", "10.0.0.2", now), seconds(30));
    EXPECT_EQ(throttle.begin("kho", "10.0.0.1", now + seconds(29) + std::chrono::milliseconds(1)),
              seconds(1));
    // Other accounts are not held up by it.
    EXPECT_FALSE(attempt(throttle, "ban", "10.0.0.1", Outcome::Success, now));

    // Each further failure doubles the wait: 60, 120, … up to 15 minutes.
    const int expected_waits[] = {60, 120, 240, 480, 900, 900};
    for (const int expected : expected_waits) {
        now += *throttle.begin("kho", "10.0.0.3", now);
        EXPECT_FALSE(attempt(throttle, "kho", "10.0.0.3", Outcome::Failure, now));
        EXPECT_EQ(throttle.begin("kho", "10.0.0.3", now), seconds(expected));
    }
    // There is no permanent lock: after the wait a right password gets
    // through and clears the account's record.
    now += seconds(900);
    EXPECT_FALSE(attempt(throttle, "kho", "10.0.0.3", Outcome::Success, now));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(attempt(throttle, "kho", "10.0.0.4", Outcome::Failure, now)) << i;
    }
    EXPECT_FALSE(throttle.begin("kho", "10.0.0.4", now)) << "the count started again";
}

TEST(LoginThrottle, AddressLimitCountsEveryLoginAndSurvivesASuccess) {
    LoginThrottle throttle;
    for (int i = 0; i < 20; ++i) {
        const std::string login = "guess" + std::to_string(i);
        EXPECT_FALSE(attempt(throttle, login, "10.0.0.9", Outcome::Failure, START)) << i;
        if (i == 10) {
            // Signing in to an account of one's own does not wipe the count.
            EXPECT_FALSE(attempt(throttle, "own", "10.0.0.9", Outcome::Success, START));
        }
    }
    EXPECT_EQ(throttle.begin("fresh", "10.0.0.9", START), seconds(30));
    EXPECT_FALSE(throttle.begin("fresh", "10.0.0.10", START));
}

TEST(LoginThrottle, RecordsAreForgottenAfterAQuietPeriod) {
    LoginThrottle throttle;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(attempt(throttle, "kho", "a", Outcome::Failure, START));
    }
    const TimePoint later = START + seconds(15 * 60);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(attempt(throttle, "kho", "a", Outcome::Failure, later)) << i;
    }
    EXPECT_FALSE(throttle.begin("kho", "a", later)) << "four old failures were forgotten";

    // A locked account's right password neither counts nor clears.
    LoginThrottle other;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(attempt(other, "kho", "a", Outcome::Failure, START));
    }
    EXPECT_FALSE(attempt(other, "kho", "a", Outcome::Neither, START));
    EXPECT_FALSE(attempt(other, "kho", "a", Outcome::Failure, START));
    EXPECT_EQ(other.begin("kho", "a", START), seconds(30));
}

// Attempts evaluated at the same time must not get past the limit together.
TEST(LoginThrottle, OnlyOneAttemptAtATimeOnceTheLimitIsNear) {
    LoginThrottle throttle;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(attempt(throttle, "kho", "a", Outcome::Failure, START));
    }
    ASSERT_FALSE(throttle.begin("kho", "a", START)); // the fifth, still running
    EXPECT_EQ(throttle.begin("kho", "b", START), seconds(1));
    throttle.finish("kho", "a", Outcome::Failure, START);
    EXPECT_EQ(throttle.begin("kho", "b", START), seconds(30));

    // Below the limit, parallel attempts are fine.
    LoginThrottle fresh;
    ASSERT_FALSE(fresh.begin("kho", "a", START));
    EXPECT_FALSE(fresh.begin("kho", "b", START));
}

} // namespace
} // namespace tavelo::auth
