/*
 * Checks how Router picks a route for a method and a list of path segments. Literal segments win
 * over :id whatever the registration order, and :id takes only positive 64-bit integers. A known
 * path with another method gives MethodNotAllowed with the allowed methods, and anything else is
 * UnknownPath. The handlers never run: a match is identified by its pattern and method.
 */
#include "http/context.h"
#include "http/router.h"

#include <gtest/gtest.h>

namespace tavelo::http {
namespace {

// The name is captured by value, so the handler stays valid after the caller's string is gone.
Handler answer(std::string name) {
    return [name](Context&) -> Result<Reply, Error> { return Reply::json({{"route", name}}); };
}

// Every test route needs a signed-in caller, which matching ignores; only method and pattern
// decide.
Route route(Method method, std::string pattern, std::string name) {
    return Route{.method = method,
                 .pattern = std::move(pattern),
                 .access = Access::signed_in(),
                 .handler = answer(name)};
}

// Calls value() on the split, so it is only for paths split_path accepts; malformed paths go to
// split_path directly.
std::vector<std::string> segments(std::string_view path) {
    return split_path(path).value();
}

// The literal routes are registered on both sides of the id routes, since a
// router that takes the first match would pass with one order only.
Router sample_router() {
    Router router;
    router.add(route(Method::Get, "stock-documents/:id", "document"));
    router.add(route(Method::Get, "stock-documents/suggest-lots", "suggest"));
    router.add(route(Method::Patch, "stock-documents/:id", "patch"));
    router.add(route(Method::Delete, "stock-documents/:id", "delete"));
    router.add(route(Method::Get, "audit-logs/users", "audit-users"));
    router.add(route(Method::Get, "audit-logs/:id", "audit-entry"));
    router.add(route(Method::Post, "sales-orders/:id/confirm", "confirm"));
    return router;
}

// Any outcome other than Found becomes "-", so a wrong outcome shows as a readable string mismatch
// and match.route is not touched.
std::string route_name(const RouteMatch& match) {
    if (match.outcome != RouteMatch::Outcome::Found) {
        return "-";
    }
    return match.route->pattern + " " + std::string(method_name(match.route->method));
}

TEST(Router, LiteralSegmentBeatsIdInEitherRegistrationOrder) {
    const Router router = sample_router();
    EXPECT_EQ(route_name(router.match(Method::Get, segments("/stock-documents/suggest-lots"))),
              "stock-documents/suggest-lots GET");
    EXPECT_EQ(route_name(router.match(Method::Get, segments("/audit-logs/users"))),
              "audit-logs/users GET");

    // The id is parsed before it reaches params, so 42 compares as a number, not as text.
    const RouteMatch by_id = router.match(Method::Get, segments("/stock-documents/42"));
    EXPECT_EQ(route_name(by_id), "stock-documents/:id GET");
    ASSERT_EQ(by_id.params.size(), 1u);
    EXPECT_EQ(by_id.params[0].name, "id");
    EXPECT_EQ(by_id.params[0].value, 42);

    const RouteMatch nested = router.match(Method::Post, segments("/sales-orders/7/confirm"));
    EXPECT_EQ(route_name(nested), "sales-orders/:id/confirm POST");
    EXPECT_EQ(nested.params.at(0).value, 7);
}

TEST(Router, OnlyPositive64BitIntegersAreIds) {
    const Router router = sample_router();
    // Leading zeros pass ("007"). Zero, signs, fractions, exponents and anything above
    // 9223372036854775807, the largest signed 64-bit value, are not ids.
    const std::pair<const char*, bool> cases[] = {
        {"/stock-documents/1", true},
        {"/stock-documents/9223372036854775807", true},
        {"/stock-documents/007", true},
        {"/stock-documents/0", false},
        {"/stock-documents/-1", false},
        {"/stock-documents/9223372036854775808", false},
        {"/stock-documents/99999999999999999999999", false},
        {"/stock-documents/1.5", false},
        {"/stock-documents/1e3", false},
        {"/stock-documents/abc", false},
        {"/stock-documents/%31", true}, // "%31" is "1" once decoded
        {"/stock-documents/+1", false},
    };
    // A segment that is not an id leaves no pattern matching, so the outcome is UnknownPath, not
    // MethodNotAllowed.
    for (const auto& [path, found] : cases) {
        const RouteMatch match = router.match(Method::Get, segments(path));
        EXPECT_EQ(match.outcome,
                  found ? RouteMatch::Outcome::Found : RouteMatch::Outcome::UnknownPath)
            << path;
    }
}

TEST(Router, KnownPathWithOtherMethodListsWhatItAllows) {
    const Router router = sample_router();
    const RouteMatch put = router.match(Method::Put, segments("/stock-documents/5"));
    EXPECT_EQ(put.outcome, RouteMatch::Outcome::MethodNotAllowed);
    // The allowed methods are compared as an exact vector, so their order counts.
    EXPECT_EQ(put.allowed, (std::vector<Method>{Method::Get, Method::Patch, Method::Delete}));

    // The literal route decides alone: an id-only method does not leak onto it.
    const RouteMatch patch_literal =
        router.match(Method::Patch, segments("/stock-documents/suggest-lots"));
    EXPECT_EQ(patch_literal.outcome, RouteMatch::Outcome::MethodNotAllowed);
    EXPECT_EQ(patch_literal.allowed, (std::vector<Method>{Method::Get}));

    // A method the router does not know at all (TRACE) also finds the path.
    EXPECT_EQ(router.match(std::nullopt, segments("/audit-logs/users")).outcome,
              RouteMatch::Outcome::MethodNotAllowed);
}

TEST(Router, UnknownAndMalformedPaths) {
    const Router router = sample_router();
    // Too few or too many segments match nothing, including a literal route followed by an extra
    // segment.
    for (const char* path :
         {"/stock-documents", "/stock-documents/5/lines", "/nothing", "/audit-logs/users/1"}) {
        EXPECT_EQ(router.match(Method::Get, segments(path)).outcome,
                  RouteMatch::Outcome::UnknownPath)
            << path;
    }
    // split_path refuses an empty path, a missing leading slash, an empty segment and a trailing
    // slash.
    for (const char* path :
         {"", "stock-documents/5", "/stock-documents//5", "/stock-documents/5/", "//"}) {
        EXPECT_FALSE(split_path(path)) << path;
    }
    // Decoding happens after splitting, so an encoded slash stays inside its segment.
    EXPECT_EQ(segments("/a%2Fb/c"), (std::vector<std::string>{"a/b", "c"}));
}

} // namespace
} // namespace tavelo::http
