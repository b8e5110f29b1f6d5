#include "http/query.h"

#include <gtest/gtest.h>

namespace tavelo::http {
namespace {

TEST(QueryString, DecodesLikeAnHtmlForm) {
    struct Case {
        const char* query;
        const char* key;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        // "+" is a space, but an encoded plus stays a plus: the plus rule runs
        // before percent-decoding, not after.
        {"q=a+b", "q", "a b"},
        {"q=a%2Bb", "q", "a+b"},
        {"q=%C4%91%E1%BB%8F", "q", "\xC4\x91\xE1\xBB\x8F"},
        {"q=50%25+off", "q", "50% off"},
        // The last of repeated keys wins, whatever the order of the others.
        {"page=1&sort=name&page=3", "page", "3"},
        {"all", "all", ""},
        {"q=", "q", ""},
        {"a=b=c", "a", "b=c"},
        // Malformed escapes are kept as sent rather than refused here; the
        // resource decides whether such a value parses.
        {"q=100%", "q", "100%"},
        {"q=%zz1", "q", "%zz1"},
        {"&&q=x&&", "q", "x"},
        {"Q=x", "q", std::nullopt},
        {"", "q", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QueryParams::parse(c.query).get(c.key), c.expected) << c.query;
    }
}

TEST(QueryString, PathSegmentsKeepThePlusSign) {
    EXPECT_EQ(percent_decode("a+b%20c"), "a+b c");
    EXPECT_EQ(form_decode("a+b%20c"), "a b c");
}

} // namespace
} // namespace tavelo::http
