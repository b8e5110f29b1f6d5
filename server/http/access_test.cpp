/*
 * Tests header parsing and the access gate. A table of Authorization values is paired with the
 * token each should yield. A gate is then checked as its authenticator and its authorizer are
 * installed one after the other, showing that each step refuses until it is set up.
 */
#include "http/access.h"

#include <gtest/gtest.h>

namespace tavelo::http {
namespace {

TEST(BearerToken, ReadsTheTokenOrNothing) {
    // Each pair is a header value, or nullopt for an absent header, and the expected token.
    const std::pair<std::optional<std::string_view>, std::optional<std::string>> cases[] = {
        {"Bearer abc.DEF_-1", "abc.DEF_-1"},
        {"bearer abc", "abc"},
        {"BEARER   abc  ", "abc"},
        // The desktop shell sends the scheme with an empty token when it has none.
        {"Bearer ", std::nullopt},
        {"Bearer", std::nullopt},
        {"Basic dXNlcjpwYXNz", std::nullopt},
        {"Bearerabc", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [header, token] : cases) {
        // The streamed text names the failing case, with "(absent)" standing for the nullopt row.
        EXPECT_EQ(bearer_token(header), token) << header.value_or("(absent)");
    }
}

TEST(AccessGate, DeniesWhatIsNotSetUp) {
    AccessGate gate;
    // A public route passes with no header and no authenticator installed.
    EXPECT_TRUE(gate.check(Access::public_route(), std::nullopt));
    auto anonymous = gate.check(Access::signed_in(), "Bearer something");
    ASSERT_FALSE(anonymous);
    EXPECT_EQ(anonymous.error().kind, ErrorKind::Unauthenticated);

    gate.set_authenticator([](std::string_view token) -> Result<Principal, Error> {
        if (token != "good") {
            return unexpected(Error::unauthenticated());
        }
        // The aggregate fields fill in order: user_id 7, then username and role; session_id stays
        // 0.
        return Principal{7, "kho1", "thu_kho"};
    });
    auto signed_in = gate.check(Access::signed_in(), "Bearer good");
    ASSERT_TRUE(signed_in);
    EXPECT_EQ(signed_in->value().user_id, 7);
    EXPECT_EQ(gate.check(Access::signed_in(), "Bearer bad").error().kind,
              ErrorKind::Unauthenticated);
    // A scheme with nothing after it fails in header parsing, before the authenticator is called.
    EXPECT_EQ(gate.check(Access::signed_in(), "Bearer ").error().kind, ErrorKind::Unauthenticated);

    // A right needs an authorizer; without one it is refused, not granted.
    EXPECT_EQ(gate.check(Access::right("user", "write"), "Bearer good").error().kind,
              ErrorKind::Forbidden);
    gate.set_authorizer([](const Principal& who, const Access& access) -> Result<void, Error> {
        // This authorizer grants by resource alone, so any action on stock_document passes for the
        // thu_kho role.
        if (who.role == "thu_kho" && access.resource() == "stock_document") {
            return {};
        }
        return unexpected(Error::forbidden());
    });
    EXPECT_TRUE(gate.check(Access::right("stock_document", "read"), "Bearer good"));
    EXPECT_EQ(gate.check(Access::right("user", "write"), "Bearer good").error().kind,
              ErrorKind::Forbidden);
    // The token is checked before the right, so a bad token is still a 401.
    EXPECT_EQ(gate.check(Access::right("user", "write"), "Bearer bad").error().kind,
              ErrorKind::Unauthenticated);
}

} // namespace
} // namespace tavelo::http
